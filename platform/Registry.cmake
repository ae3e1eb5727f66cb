# Sources of the registry layer: target_sources(platform PRIVATE ...)
target_sources(platform PRIVATE
  RegFile.cpp RegFile.h
  Registry.cpp Registry.h
  RegistryHive.cpp RegistryHive.h
)
