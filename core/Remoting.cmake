# The remoting units of the core: the shared channel, message and envelope.
target_sources(core PRIVATE
  qelROFuncs.cpp qelROFuncs.h
  uServerWideEncryption.cpp uServerWideEncryption.h
)
