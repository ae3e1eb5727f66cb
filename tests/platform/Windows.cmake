# Tests of the windows layer: korv_add_test(...)
korv_add_test(test_platform_windows SOURCES WindowsLayerTest.cpp LIBS platform)
