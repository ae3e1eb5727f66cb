# The printed work orders, invoices and quotes against the QuickBooks
# stand-in, printed to PDF through the printing seams.
korv_add_test(test_backoffice_printforms
  SOURCES SchedulingFixture.h PrintFormsTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_printforms PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
