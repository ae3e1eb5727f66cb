# Set-up tools used by setup.sh.

# korv-setup writes the machine-wide settings once and, on request, the
# sample user's login entry (encrypted with the core's string cipher).
# It links no client code: the machine-wide settings and the string cipher
# come from the platform, the sample user from the test services.
add_executable(korv-setup setup/MachineSetup.cpp setup/SampleInstalls.cpp setup/SampleInstalls.h)
target_link_libraries(korv-setup PRIVATE platform testsvc_accounts testsvc_quickbooks testsvc_sampledata chat Qt6::Core Qt6::Gui)
# Where the QuickBooks stand-in's library and idle program lie, from this tool.
file(RELATIVE_PATH korv_qb_standin_dir "${CMAKE_CURRENT_BINARY_DIR}" "${PROJECT_BINARY_DIR}/testsvc/quickbooks")
target_compile_definitions(korv-setup PRIVATE KORV_QB_STANDIN_DIR="${korv_qb_standin_dir}")
korv_service_target(korv-setup)
