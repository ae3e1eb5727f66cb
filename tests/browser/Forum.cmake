korv_add_test(test_browser_forum
  SOURCES ForumPostTest.cpp
  LIBS browser)
