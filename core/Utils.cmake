# Sources of the utils units: target_sources(core|core_widgets PRIVATE ...)
