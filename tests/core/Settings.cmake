# Tests of the settings units: korv_add_test(...)
