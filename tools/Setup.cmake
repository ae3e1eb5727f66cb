# Set-up tools used by setup.sh.

# korv-setup writes the machine-wide settings once and, on request, the
# sample user's login entry (encrypted with the core's string cipher).
# It links no client code: the machine-wide settings and the string cipher
# come from the platform, the sample user from the test services.
add_executable(korv-setup setup/MachineSetup.cpp)
target_link_libraries(korv-setup PRIVATE platform testsvc_accounts chat Qt6::Core)
korv_service_target(korv-setup)
