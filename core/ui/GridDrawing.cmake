# Grid drawing helpers of the central data module.
target_sources(core_widgets PRIVATE
  GridDrawing.cpp GridDrawing.h
)
