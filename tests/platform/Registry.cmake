# Tests of the registry layer: korv_add_test(...)
add_executable(registry_test_helper RegistryTestHelper.cpp)
target_link_libraries(registry_test_helper PRIVATE platform)

korv_add_test(test_platform_registry SOURCES RegFileTest.cpp RegistryTest.cpp LIBS platform)
add_dependencies(test_platform_registry registry_test_helper)
target_compile_definitions(test_platform_registry PRIVATE
  KORV_REGISTRY_TEST_HELPER="$<TARGET_FILE:registry_test_helper>")
