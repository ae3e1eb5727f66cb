# Tests of start-up, the main window and its page shell, the page base
# classes, the splash and the small visual components.
korv_add_test(test_core_mainwindow
  SOURCES
    ApplicationDataTest.cpp
    ComponentsTest.cpp
    MainWindowTest.cpp
    MainWindowActionsTest.cpp
    MainWindowTestPages.h
    StartupTest.cpp
  LIBS core_widgets Qt6::Test
  TIMEOUT 60)

# The vehicle selector bar, and the vehicles it shows, against the test
# services of the data module's tests as a server library.
korv_add_test(test_core_selectors
  SOURCES SelectorBarTest.cpp
  LIBS core_widgets testsvc Qt6::Test
  TIMEOUT 120)
add_dependencies(test_core_selectors VehicleDataServer)
target_compile_definitions(test_core_selectors PRIVATE VEHICLES_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")

# The data module's structures, vehicle values, vehicles shown, history,
# recent vehicles and favourites, and its two dialogs, against the test
# services as a server library.
korv_add_server_library(VehicleDataServer SOURCES VehicleDataServerLibrary.cpp
    ${PROJECT_SOURCE_DIR}/tests/contracts/catalog/CatalogControl.cpp
  LIBS testsvc_accounts testsvc_vehicles testsvc_tables testsvc_catalog)
target_include_directories(VehicleDataServer PRIVATE ${PROJECT_SOURCE_DIR}/tests/contracts/catalog)
korv_add_test(test_core_vehicledata
  SOURCES VehicleDataTest.cpp
  LIBS core_widgets testsvc_accounts Qt6::Test
  TIMEOUT 120)
add_dependencies(test_core_vehicledata VehicleDataServer)
target_compile_definitions(test_core_vehicledata PRIVATE VEHICLE_DATA_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
