# Receiving payments against the QuickBooks stand-in (in process) and the
# merchant test service (over HTTP).
korv_add_test(test_backoffice_payments
  SOURCES PaymentsTest.cpp
  LIBS backoffice testsvc_quickbooks testsvc_merchant testsvc
  TIMEOUT 120)
target_include_directories(test_backoffice_payments PRIVATE ${PROJECT_SOURCE_DIR}/tests/quickbooks)

# The payment windows offscreen against the stand-in and the merchant test
# service.
korv_add_test(test_backoffice_payment_windows
  SOURCES SchedulingFixture.h PaymentWindowsTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_merchant testsvc_catalog testsvc Qt6::Test
  TIMEOUT 180)
target_include_directories(test_backoffice_payment_windows PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
  ${PROJECT_SOURCE_DIR}/tests/quickbooks)
