# The update service's contract client and the update wizard.
target_link_libraries(core PUBLIC contracts_updates)
target_sources(core_widgets PRIVATE
  fUpdate.cpp fUpdate.h fUpdate.ui
)
