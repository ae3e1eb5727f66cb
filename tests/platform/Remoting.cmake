# Tests of the remoting layer: korv_add_test(...)
