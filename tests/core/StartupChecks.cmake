# Tests of the start-up checks, desktop alerts, the first-activation message,
# grid layouts and the grid drawing helpers.
korv_add_test(test_core_startupchecks
  SOURCES
    StartupChecksTest.cpp
    GridLayoutTest.cpp
    SearchPanelTest.cpp
  LIBS core_widgets Qt6::Test
  TIMEOUT 60)

# The start-up checks once more on a screen set to large fonts.
add_test(NAME StartupChecksTest.LargeFontsScreen
  COMMAND test_core_startupchecks --gtest_filter=StartupChecksTest.TheScreenFactsSeeTheScreensLargeFonts)
set_tests_properties(StartupChecksTest.LargeFontsScreen PROPERTIES TIMEOUT 60 ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/large-fonts-screen.json;KORV_EXPECT_SCREEN_DPI=120")
