# The product and document pages.
target_sources(browser_widgets PRIVATE
  fDocuments.cpp fDocuments.h
  fDocumentsBase.cpp fDocumentsBase.h
  fProducts.cpp fProducts.h
  fProductsBase.cpp fProductsBase.h
)
target_sources(browser_widgets PRIVATE
  uBrowseGridPage.cpp uBrowseGridPage.h
)
