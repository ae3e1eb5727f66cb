# Sources of the settings units: target_sources(core|core_widgets PRIVATE ...)
target_sources(core PRIVATE
  MachineSettings.cpp MachineSettings.h
  qelRegFuncs.cpp qelRegFuncs.h
  qelSettings.cpp qelSettings.h
)
