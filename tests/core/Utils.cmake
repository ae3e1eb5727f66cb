# Tests of the utils units: korv_add_test(...)
korv_add_test(test_core_utils
  SOURCES MiscFuncsTest.cpp EditFuncsTest.cpp VistaFuncsTest.cpp
  LIBS core_widgets)
