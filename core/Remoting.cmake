# Sources of the remoting units of the core: target_sources(core PRIVATE ...)
