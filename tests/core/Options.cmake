# Tests of the options dialog and its pages, driving the real widgets; the
# internet check passes and the login counts as done.
korv_add_test(test_core_options
  SOURCES OptionsTest.cpp MainWindowStartupSeams.cpp MainWindowTestPages.h
  LIBS core_widgets Qt6::Test
  TIMEOUT 60)

# The product page against the test product service, as a server library.
korv_add_test(test_product_options
  SOURCES ProductOptionsTest.cpp MainWindowStartupSeams.cpp MainWindowTestPages.h
  LIBS core_widgets testsvc Qt6::Test
  TIMEOUT 60)
add_dependencies(test_product_options CatalogServer)
target_compile_definitions(test_product_options PRIVATE CATALOG_SERVER_DLL="$<TARGET_FILE:CatalogServer>")
