# Sources of the registry layer: target_sources(platform PRIVATE ...)
target_sources(platform PRIVATE
  RegFile.cpp RegFile.h
  Registry.cpp Registry.h
  RegistryHive.cpp RegistryHive.h
)
# The machine-wide settings that the set-up writes and the programs and test
# services read.
target_sources(platform PRIVATE MachineSettings.cpp MachineSettings.h)
