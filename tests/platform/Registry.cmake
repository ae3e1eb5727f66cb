# Tests of the registry layer: korv_add_test(...)
