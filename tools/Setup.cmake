# Set-up tools used by setup.sh.

# korv-setup writes the machine-wide settings once. It needs only the
# registry layer and the names in core/MachineSettings.h, not the core library.
add_executable(korv-setup setup/MachineSetup.cpp)
target_include_directories(korv-setup PRIVATE ${PROJECT_SOURCE_DIR}/core)
target_link_libraries(korv-setup PRIVATE platform Qt6::Core)
