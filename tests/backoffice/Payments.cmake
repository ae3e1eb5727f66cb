# Receiving payments against the QuickBooks stand-in (in process) and the
# merchant test service (over HTTP).
korv_add_test(test_backoffice_payments
  SOURCES PaymentsTest.cpp
  LIBS backoffice testsvc_quickbooks testsvc_merchant testsvc
  TIMEOUT 120)
target_include_directories(test_backoffice_payments PRIVATE ${PROJECT_SOURCE_DIR}/tests/quickbooks)
