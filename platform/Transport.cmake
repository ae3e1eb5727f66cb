# Sources of the transport layer: target_sources(platform PRIVATE ...)
