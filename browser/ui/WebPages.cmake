# The home and preview pages with their embedded browser, the translate
# panel's frame, the about box and the system information window.
target_sources(browser_widgets PRIVATE
  uWebBrowserEx.cpp uWebBrowserEx.h
  fHome.cpp fHome.h
  fPreview.cpp fPreview.h
  fTranslate.cpp fTranslate.h
  fAbout.cpp fAbout.h
  fSystemInfo.cpp fSystemInfo.h
)
find_package(Qt6 6.4 REQUIRED COMPONENTS PdfWidgets)
target_link_libraries(browser_widgets PUBLIC Qt6::PdfWidgets)
