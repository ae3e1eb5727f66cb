# Tests of the server list, the login dialog, the connection options page and
# the data module's start-up and login, against the test account service as
# a server library.
korv_add_server_library(LoginServer SOURCES LoginServerLibrary.cpp LIBS testsvc_accounts)

korv_add_test(test_core_login
  SOURCES LoginTest.cpp ServerManagerTest.cpp
  LIBS core_widgets testsvc_accounts
  TIMEOUT 60)
add_dependencies(test_core_login LoginServer)
target_compile_definitions(test_core_login PRIVATE LOGIN_SERVER_DLL="$<TARGET_FILE:LoginServer>")

# The main-window tests run with the internet check passed and the login done.
target_sources(test_core_mainwindow PRIVATE MainWindowStartupSeams.cpp)
