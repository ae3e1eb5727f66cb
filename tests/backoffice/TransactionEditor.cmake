# The transaction editor offscreen against the QuickBooks stand-in and the
# scheduling test service.
korv_add_test(test_backoffice_transaction_editor
  SOURCES SchedulingFixture.h TransactionEditorTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 180)
target_include_directories(test_backoffice_transaction_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
