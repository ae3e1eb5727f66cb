# Tests of the remoting units of the core: korv_add_test(...)
