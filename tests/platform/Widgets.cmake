# Tests of the user-interface pieces: korv_add_test(...)

korv_add_test(test_platform_widgets
  SOURCES
    widgets/BarManagerTest.cpp
    widgets/CrashReporterTest.cpp
    widgets/DataGridTest.cpp
    widgets/DesktopAlertTest.cpp
    widgets/FixedPageReportLinkTest.cpp
    widgets/GridExportTest.cpp
    widgets/GridFilterTest.cpp
    widgets/GridGroupingTest.cpp
    widgets/GridTestSupport.h
    widgets/ImageManifestTest.cpp
    widgets/NavigationBarTest.cpp
    widgets/PanelsTest.cpp
    widgets/RibbonTest.cpp
    widgets/SchedulerTest.cpp
    widgets/TaskDialogTest.cpp
    widgets/VerticalGridTest.cpp
    widgets/WidgetTestSupport.h
  LIBS platform_widgets Qt6::Test Qt6::Xml
  TIMEOUT 60)
