# The vehicle selection, browse and information pages in the main window,
# against the test services of the data module's tests as a server library.
korv_add_test(test_browser_vehiclepages
  SOURCES VehiclePagesTest.cpp InfoPageTest.cpp VehiclePagesScreens.cpp VehiclePagesFixture.h
  LIBS browser_widgets testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_vehiclepages PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
add_dependencies(test_browser_vehiclepages VehicleDataServer)
target_compile_definitions(test_browser_vehiclepages PRIVATE VEHICLES_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
