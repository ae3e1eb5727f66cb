# The pickers, the line model and the line-items, job and technician frames
# against the QuickBooks stand-in and the scheduling test service.
korv_add_test(test_backoffice_lines
  SOURCES SchedulingFixture.h LineModelFixture.h SelectPagesTest.cpp TransactionLinesTest.cpp TransactionItemsFrameTest.cpp InstallerSelectTest.cpp ScheduledJobTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_lines PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
  ${PROJECT_SOURCE_DIR}/tests/platform/widgets)
