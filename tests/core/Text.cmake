# Tests of the text units: korv_add_test(...)
