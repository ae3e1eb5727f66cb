# The update wizard.
target_sources(core_widgets PRIVATE
  fUpdate.cpp fUpdate.h fUpdate.ui
)
