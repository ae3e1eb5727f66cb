# Reports: the installer report's table, chart and export against the
# scheduling test service and the QuickBooks stand-in, offscreen.
korv_add_test(test_backoffice_reports
  SOURCES SchedulingFixture.h ReportsTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_reports PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
