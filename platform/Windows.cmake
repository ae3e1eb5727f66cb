# Sources of the windows layer: target_sources(platform PRIVATE ...)
