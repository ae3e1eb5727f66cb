# (filled by the StartupChecks work)
