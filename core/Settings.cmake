# Sources of the settings units: target_sources(core|core_widgets PRIVATE ...)
