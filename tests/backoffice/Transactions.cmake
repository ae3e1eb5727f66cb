# Transactions: the transactions page against the QuickBooks stand-in,
# offscreen.
korv_add_test(test_backoffice_transactions
  SOURCES SchedulingFixture.h TransactionsTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_transactions PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
