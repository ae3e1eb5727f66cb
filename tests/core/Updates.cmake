# Tests of the update contract, the test update service, the update wizard
# and the data module's update check, against a server library with the
# account and update services and the HTTP host in the test process.
korv_add_server_library(UpdateServer SOURCES UpdateServerLibrary.cpp LIBS testsvc_accounts testsvc_updates)

korv_add_test(test_core_updates
  SOURCES UpdatesTest.cpp UpdateContractTest.cpp
  LIBS core_widgets testsvc Qt6::Test
  TIMEOUT 60)
add_dependencies(test_core_updates UpdateServer)
target_include_directories(test_core_updates PRIVATE ${PROJECT_SOURCE_DIR}/tests/contracts)
target_compile_definitions(test_core_updates PRIVATE UPDATE_SERVER_DLL="$<TARGET_FILE:UpdateServer>")
