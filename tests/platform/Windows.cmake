# Tests of the windows layer: korv_add_test(...)
