# Tests of the utils units: korv_add_test(...)
