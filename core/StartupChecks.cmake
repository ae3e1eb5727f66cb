# Start-up checks, desktop alerts, grid layouts and grid drawing helpers of
# the central data module, and the core's view of QuickBooks.
target_sources(core PRIVATE
  QuickBooksStatus.cpp QuickBooksStatus.h
  StartupChecks.cpp StartupChecks.h
)
target_sources(core_widgets PRIVATE
  GridDrawing.cpp GridDrawing.h
)
