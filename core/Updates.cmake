# The update service's contract client.
target_link_libraries(core PUBLIC contracts_updates)
