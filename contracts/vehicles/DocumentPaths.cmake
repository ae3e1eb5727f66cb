# Local copies of documents and images, and their download.
target_sources(vehicles PRIVATE
  kxDocumentPaths.cpp kxDocumentPaths.h
  qelMsiFuncs.cpp qelMsiFuncs.h
)
