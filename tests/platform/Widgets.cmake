# Tests of the user-interface pieces: korv_add_test(...)

# The common test main sets up the icon theme (widgets/IconTheme.h).
target_link_libraries(korv_testmain PUBLIC platform_widgets)

korv_add_test(test_platform_widgets
  SOURCES
    widgets/CrashReporterTest.cpp
    widgets/DataGridTest.cpp
    widgets/DesktopAlertTest.cpp
    widgets/ImageManifestTest.cpp
    widgets/NavigationBarTest.cpp
    widgets/PanelsTest.cpp
    widgets/RibbonTest.cpp
    widgets/TaskDialogTest.cpp
    widgets/WidgetTestSupport.h
  LIBS platform_widgets Qt6::Test
  TIMEOUT 60)
