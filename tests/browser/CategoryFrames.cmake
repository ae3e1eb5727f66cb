# The frames of the catalogue trees, the installs and the vehicle favourites
# against the test services of the data module's tests.
korv_add_test(test_browser_catalogframes
  SOURCES CategoryFramesTest.cpp
  LIBS browser_widgets testsvc_accounts Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_catalogframes PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
add_dependencies(test_browser_catalogframes VehicleDataServer)
target_compile_definitions(test_browser_catalogframes PRIVATE VEHICLE_DATA_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
