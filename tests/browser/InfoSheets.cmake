# The vehicle information page's Documents, Products and Community sheets
# from the vehicle category tree, against the test services as a server
# library.
korv_add_test(test_browser_infosheets
  SOURCES InfoSheetsTest.cpp TranslatePanelKeysTest.cpp VehiclePagesFixture.h
  LIBS browser_widgets testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_infosheets PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
add_dependencies(test_browser_infosheets VehicleDataServer)
target_compile_definitions(test_browser_infosheets PRIVATE VEHICLES_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
