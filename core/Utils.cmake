# Sources of the utils units: target_sources(core|core_widgets PRIVATE ...)
target_sources(core PRIVATE
  qelMiscFuncs.cpp qelMiscFuncs.h
)
target_sources(core_widgets PRIVATE
  qelEditFuncs.cpp qelEditFuncs.h
  qelGridEditFuncs.cpp qelGridEditFuncs.h
  qelVistaFuncs.cpp qelVistaFuncs.h
)
