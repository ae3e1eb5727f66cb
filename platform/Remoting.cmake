# Sources of the remoting layer: target_sources(platform PRIVATE ...)
