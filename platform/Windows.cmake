# Sources of the windows layer: target_sources(platform PRIVATE ...)
target_sources(platform PRIVATE
  OSError.cpp OSError.h
  ShellFiles.cpp ShellFiles.h
  ShellFolders.cpp ShellFolders.h
  WindowsFacts.cpp WindowsFacts.h
)
