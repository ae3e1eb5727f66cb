# Reports: the installer report (table and chart) with its settings, and the
# payment and transaction reports' settings.
target_sources(backoffice_widgets PRIVATE
  uChartReportLink.cpp uChartReportLink.h
  fInstallerReport.cpp fInstallerReport.h
  fInstallerReportSettings.cpp fInstallerReportSettings.h
)
target_link_libraries(backoffice_widgets PUBLIC Qt6::Charts)
