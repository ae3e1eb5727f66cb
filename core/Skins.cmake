# Skin names and the seasonal rule.
target_sources(core PRIVATE
  uSkins.cpp uSkins.h
)
