# The product and document pages against the embedded test services.
korv_add_test(test_browser_productpages
  SOURCES ProductPagesTest.cpp ../core/QStringPrinter.h
  LIBS browser_widgets testsvc Qt6::Test
  TIMEOUT 120)
add_dependencies(test_browser_productpages KXHarbor25)
target_include_directories(test_browser_productpages PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
target_compile_definitions(test_browser_productpages PRIVATE KXHARBOR_DLL="$<TARGET_FILE:KXHarbor25>")
