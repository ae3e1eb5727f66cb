# Skins and interface styles: skin names and the seasonal rule (logic), the
# program-wide look controller (widgets).
target_sources(core PRIVATE
  uSkins.cpp uSkins.h
)
target_sources(core_widgets PRIVATE
  LookController.cpp LookController.h
)
