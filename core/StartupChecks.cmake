# Start-up checks and the core's view of QuickBooks.
target_sources(core PRIVATE
  QuickBooksStatus.cpp QuickBooksStatus.h
  StartupChecks.cpp StartupChecks.h
)
