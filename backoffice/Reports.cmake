# Reports: the installer report's rows, chart data and date spans.
target_sources(backoffice PRIVATE
  uInstallerReport.cpp uInstallerReport.h
)
