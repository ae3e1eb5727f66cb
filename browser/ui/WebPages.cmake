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
# korv shows its pages on the web engine; nothing else in browser_widgets
# loads it.
target_link_libraries(korv PRIVATE platform_webengine)
# The local home page ("/LocalHomepage") beside the program.
add_custom_target(korv_homepage
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/browser/Homepage $<TARGET_FILE_DIR:korv>/Homepage
  VERBATIM)
add_dependencies(korv korv_homepage)
