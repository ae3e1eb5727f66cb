# The vehicle category tree: its logic, and the frame in the main window
# against the test services (the data module tests' server library).
korv_add_test(test_browser_vehicletree
  SOURCES VehicleTreeTest.cpp
  LIBS browser)

korv_add_test(test_browser_vehicleframe
  SOURCES VehicleCategoriesTest.cpp
  LIBS browser_widgets testsvc_accounts Qt6::Test
  TIMEOUT 120)
add_dependencies(test_browser_vehicleframe VehicleDataServer)
target_compile_definitions(test_browser_vehicleframe PRIVATE VEHICLE_TREE_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
target_include_directories(test_browser_vehicleframe PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
