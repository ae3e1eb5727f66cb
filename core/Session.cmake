# The session manager: login, re-login and logoff through the account contract.
get_target_property(_korv_core_sources core SOURCES)
if(NOT "kxSessionManager.cpp" IN_LIST _korv_core_sources)
  target_sources(core PRIVATE kxSessionManager.cpp kxSessionManager.h)
endif()
target_link_libraries(core PUBLIC contracts_accounts)
