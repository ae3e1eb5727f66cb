# Tests of the remoting units of the core.
korv_add_test(test_core_remoting SOURCES ROFuncsTest.cpp LIBS core)
