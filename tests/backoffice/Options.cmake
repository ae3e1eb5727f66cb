# The sales and scheduling options dialog and its frames, offscreen.
korv_add_test(test_backoffice_options
  SOURCES SchedulingFixture.h OptionsTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_options PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
