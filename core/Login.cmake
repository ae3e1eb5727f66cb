# The server list, the login dialog and the connection options page.
#
# They log in through the session manager over the account contract; while
# no other fragment builds those, they are added here.
if(NOT TARGET contracts_accounts)
  add_subdirectory(${PROJECT_SOURCE_DIR}/contracts/accounts ${PROJECT_BINARY_DIR}/contracts/accounts)
endif()
get_target_property(_korv_core_sources core SOURCES)
if(NOT "kxSessionManager.cpp" IN_LIST _korv_core_sources)
  target_sources(core PRIVATE kxSessionManager.cpp kxSessionManager.h)
endif()
target_link_libraries(core PUBLIC contracts_accounts)

target_sources(core PRIVATE
  kxServerManager.cpp kxServerManager.h
)
target_sources(core_widgets PRIVATE
  fConnectionOptions.cpp fConnectionOptions.h fConnectionOptions.ui
  fLogin.cpp fLogin.h fLogin.ui
)
