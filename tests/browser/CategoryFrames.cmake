# The category frames, offscreen.
korv_add_test(test_browser_categoryframes
  SOURCES CategoriesBaseTest.cpp
  LIBS browser_widgets Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_categoryframes PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
