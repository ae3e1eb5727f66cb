# The server list.
target_sources(core PRIVATE
  kxServerManager.cpp kxServerManager.h
)
