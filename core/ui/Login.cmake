# The login dialog and the connection options page.
target_sources(core_widgets PRIVATE
  fConnectionOptions.cpp fConnectionOptions.h fConnectionOptions.ui
  fLogin.cpp fLogin.h fLogin.ui
  uServerChoice.cpp uServerChoice.h
)
