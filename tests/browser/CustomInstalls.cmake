# The custom installs on disk.
korv_add_test(test_browser_custominstalls
  SOURCES CustomInstallsTest.cpp
  LIBS browser)
target_include_directories(test_browser_custominstalls PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)

# The custom-install frames, page and Installs sheet in the main window,
# against the test services of the data module's tests as a server library.
korv_add_test(test_browser_custominstallframes
  SOURCES CustomInstallsFramesTest.cpp VehiclePagesFixture.h
  LIBS browser_widgets testsvc Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_custominstallframes PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
add_dependencies(test_browser_custominstallframes VehicleDataServer)
target_compile_definitions(test_browser_custominstallframes PRIVATE
  VEHICLES_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
