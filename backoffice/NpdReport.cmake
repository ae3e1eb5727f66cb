# The weekly sales report: built from QuickBooks, zipped and uploaded.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_sources(backoffice PRIVATE
  uQBNPDReport.cpp uQBNPDReport.h
  uNPDUpload.cpp uNPDUpload.h
)
target_link_libraries(backoffice PRIVATE CURL::libcurl PkgConfig::LIBZIP)
