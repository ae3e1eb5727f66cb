# Customers: the address rule, the customer form's load and save against the
# QuickBooks stand-in, and the picker, page, form and transaction select
# frame offscreen.
korv_add_test(test_backoffice_customers
  SOURCES SchedulingFixture.h CustomerAddressTest.cpp CustomerEditorTest.cpp
  LIBS backoffice testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_customers PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

korv_add_test(test_backoffice_customer_windows
  SOURCES SchedulingFixture.h CustomersTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_customer_windows PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
