# The scheduler page's search bar, result grid and month calendar against
# the scheduling test service and the QuickBooks stand-in, offscreen.
korv_add_test(test_backoffice_schedule_search
  SOURCES SchedulingFixture.h SchedulePageFixture.h ScheduleSearchTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_schedule_search PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
  ${PROJECT_SOURCE_DIR}/tests/platform/widgets)
