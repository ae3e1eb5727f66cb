# Per-user settings (the machine-wide ones are read by the platform).
target_sources(core PRIVATE
  qelRegFuncs.cpp qelRegFuncs.h
  qelSettings.cpp qelSettings.h
  uSettingKeys.h
)
