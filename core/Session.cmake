# The session manager: login, re-login and logoff through the account contract.
# The application context owns it with the settings, and runs the login flow.
# TkxServiceCall is the one way to call a service: the session manager's own
# calls, the update check and the vehicle, document, product, forum,
# scheduling and chat clients to come.
target_sources(core PRIVATE
  kxApplicationContext.cpp kxApplicationContext.h
  kxServiceCall.cpp kxServiceCall.h
  kxSessionManager.cpp kxSessionManager.h
)
target_link_libraries(core PUBLIC contracts_accounts)
