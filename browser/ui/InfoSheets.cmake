# The vehicle information page's Documents, Products and Community sheets.
target_sources(browser_widgets PRIVATE
  fDocumentsInfo.cpp fDocumentsInfo.h
  fProductsInfo.cpp fProductsInfo.h
  uInfoSheetHost.cpp uInfoSheetHost.h
)
