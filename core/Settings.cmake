# Machine-wide and per-user settings.
target_sources(core PRIVATE
  MachineSettings.cpp MachineSettings.h
  qelRegFuncs.cpp qelRegFuncs.h
  qelSettings.cpp qelSettings.h
  uSettingKeys.h
)
