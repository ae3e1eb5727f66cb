# Skins and interface styles: names, the seasonal rule, the look controller
# and the skin menus of the real main window.
korv_add_test(test_core_skins
  SOURCES SkinsTest.cpp MainWindowStartupSeams.cpp
  LIBS core_widgets
  TIMEOUT 60)
