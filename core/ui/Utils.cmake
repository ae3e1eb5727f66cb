# Edit commands and the Vista-era dialog helpers.
target_sources(core_widgets PRIVATE
  qelEditFuncs.cpp qelEditFuncs.h
  qelGridEditFuncs.cpp qelGridEditFuncs.h
  qelVistaFuncs.cpp qelVistaFuncs.h
)
