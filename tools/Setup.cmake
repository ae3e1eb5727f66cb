# Set-up tools used by setup.sh.

# korv-setup writes the machine-wide settings once and, on request, the
# sample user's login entry (encrypted with the core's string cipher).
add_executable(korv-setup setup/MachineSetup.cpp)
target_include_directories(korv-setup PRIVATE ${PROJECT_SOURCE_DIR}/testsvc/accounts)
target_link_libraries(korv-setup PRIVATE core platform Qt6::Core)
