# Tests of the options dialog and its pages, driving the real widgets; the
# internet check passes and the login counts as done.
korv_add_test(test_core_options
  SOURCES OptionsTest.cpp MainWindowStartupSeams.cpp MainWindowTestPages.h
  LIBS core_widgets Qt6::Test
  TIMEOUT 60)
