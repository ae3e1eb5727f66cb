# The attribute grid and the tabular wiring groups of the information page,
# offscreen against the test services (a server library, and an HTTP host
# for the pictures); the rules they compute without a window.
korv_add_test(test_browser_attributegrid
  SOURCES AttributeGridTest.cpp TabularGroupsTest.cpp AttributeGridFixture.h AttributeGridScreens.cpp
  LIBS browser_widgets testsvc testsvc_vehicles Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_attributegrid PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
add_dependencies(test_browser_attributegrid VehicleDataServer)
target_compile_definitions(test_browser_attributegrid PRIVATE VEHICLES_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
