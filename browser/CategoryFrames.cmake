# The category frames' node data.
target_sources(browser PRIVATE
  uInstallChange.h
  uCategoryFrames.cpp uCategoryFrames.h
)
target_link_libraries(browser PUBLIC vehicles catalog)
