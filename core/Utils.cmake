# Program, file and folder helpers.
target_sources(core PRIVATE
  qelMiscFuncs.cpp qelMiscFuncs.h
)
