# Tests of start-up, the main window and its page shell, the page base
# classes, the splash and the small visual components.
korv_add_test(test_core_mainwindow
  SOURCES
    ApplicationDataTest.cpp
    ComponentsTest.cpp
    MainWindowTest.cpp
    MainWindowTestPages.h
    StartupTest.cpp
  LIBS core_widgets Qt6::Test
  TIMEOUT 60)
