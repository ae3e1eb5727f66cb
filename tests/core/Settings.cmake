# Tests of the settings units: korv_add_test(...)
korv_add_test(test_core_settings SOURCES SettingsTest.cpp MachineSettingsTest.cpp LIBS core testsvc_accounts testsvc_quickbooks)
add_dependencies(test_core_settings korv korv-setup)
target_compile_definitions(test_core_settings PRIVATE
  KORV_SETUP_TOOL="$<TARGET_FILE:korv-setup>"
  KORV_PROGRAM="$<TARGET_FILE:korv>")
# korv-setup killed at random moments, then run to the end, leaves whole
# files; by hand with more runs: tools/setup-kill-loop.sh <korv-setup> 30.
add_test(NAME setup_kill_loop COMMAND bash "${PROJECT_SOURCE_DIR}/tools/setup-kill-loop.sh" "$<TARGET_FILE:korv-setup>" 5)
set_tests_properties(setup_kill_loop PROPERTIES TIMEOUT 120)
