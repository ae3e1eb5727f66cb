# The session manager: login, re-login and logoff through the account contract.
target_sources(core PRIVATE kxSessionManager.cpp kxSessionManager.h)
target_link_libraries(core PUBLIC contracts_accounts)
