# Tests of the settings units: korv_add_test(...)
korv_add_test(test_core_settings SOURCES SettingsTest.cpp MachineSettingsTest.cpp LIBS core testsvc_accounts)
add_dependencies(test_core_settings korv korv-setup)
target_compile_definitions(test_core_settings PRIVATE
  KORV_SETUP_TOOL="$<TARGET_FILE:korv-setup>"
  KORV_PROGRAM="$<TARGET_FILE:korv>")
