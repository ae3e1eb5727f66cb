# What the product and document pages list.
target_sources(browser PRIVATE
  uDocumentRows.cpp uDocumentRows.h
  uProductRows.cpp uProductRows.h
)
target_link_libraries(browser PUBLIC vehicles catalog)
