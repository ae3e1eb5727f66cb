# The document category tree with its document lists and searches.
target_sources(vehicles PRIVATE
  kxDocumentStructure.cpp kxDocumentStructure.h
)
