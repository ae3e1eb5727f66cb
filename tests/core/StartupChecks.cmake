# Tests of the start-up checks, desktop alerts, the first-activation message,
# grid layouts and the grid drawing helpers.
korv_add_test(test_core_startupchecks
  SOURCES
    StartupChecksTest.cpp
    GridLayoutTest.cpp
    SearchPanelTest.cpp
  LIBS core_widgets Qt6::Test
  TIMEOUT 60)
