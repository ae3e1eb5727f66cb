# Sources of the registry layer: target_sources(platform PRIVATE ...)
