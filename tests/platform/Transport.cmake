# Tests of the transport layer: korv_add_test(...)
