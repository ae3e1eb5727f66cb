# The weekly sales report: the file, the zip, the upload to a pyftpdlib
# server the tests start, and the dialog.
korv_add_test(test_backoffice_npdreport
  SOURCES SchedulingFixture.h NpdReportTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_backoffice_npdreport PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(test_backoffice_npdreport PRIVATE
  NPD_FTP_SERVER="${PROJECT_SOURCE_DIR}/testsvc/npdftp/npd_ftp_server.py")
