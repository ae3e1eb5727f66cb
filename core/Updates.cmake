# The update service's contract client and the check the start-up and the
# wizard share.
target_link_libraries(core PUBLIC contracts_updates)
target_sources(core PRIVATE uUpdateCheck.cpp uUpdateCheck.h)
