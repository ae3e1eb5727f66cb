# Grid drawing helpers of the central data module.
target_sources(core_widgets PRIVATE
  GridDrawing.cpp GridDrawing.h
)
# The highlight delegate and the search bar of the browse pages.
target_sources(core_widgets PRIVATE
  GridHighlightDelegate.cpp GridHighlightDelegate.h
  uSearchPanel.cpp uSearchPanel.h
)
