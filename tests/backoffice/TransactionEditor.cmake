# The transaction editor offscreen against the QuickBooks stand-in and the
# scheduling test service.
korv_add_test(test_backoffice_transaction_editor
  SOURCES SchedulingFixture.h TransactionEditorTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 180)
target_include_directories(test_backoffice_transaction_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

# The transaction header's QuickBooks work against the stand-in and the
# scheduling test service; the header frame and the work order lookup
# offscreen.
korv_add_test(test_backoffice_transaction_header
  SOURCES SchedulingFixture.h ScheduledTransactionTest.cpp
  LIBS backoffice testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_transaction_header PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
korv_add_test(test_backoffice_transaction_frame
  SOURCES SchedulingFixture.h ScheduledTransactionFrameTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 180)
target_include_directories(test_backoffice_transaction_frame PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
