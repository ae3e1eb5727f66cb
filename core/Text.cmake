# Sources of the text units: target_sources(core|core_widgets PRIVATE ...)
