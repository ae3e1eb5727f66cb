# The server list.
target_sources(core PRIVATE
  kxServerManager.cpp kxServerManager.h
)
# Which server and account korv logs in with.
target_sources(core PRIVATE
  uServiceLocation.cpp uServiceLocation.h
)
