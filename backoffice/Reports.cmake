# Reports: the installer report's rows, chart data and date spans; the
# transaction report's search.
target_sources(backoffice PRIVATE
  uInstallerReport.cpp uInstallerReport.h
  uTransactionReport.cpp uTransactionReport.h
)
