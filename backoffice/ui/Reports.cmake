# Reports: the installer report (table and chart) with its settings, and the
# payment and transaction reports with theirs.
target_sources(backoffice_widgets PRIVATE
  uChartReportLink.cpp uChartReportLink.h
  uReportOutput.cpp uReportOutput.h
  fInstallerReport.cpp fInstallerReport.h
  fInstallerReportSettings.cpp fInstallerReportSettings.h
  fListReportPage.cpp fListReportPage.h
  fListReportSettings.cpp fListReportSettings.h
)
target_link_libraries(backoffice_widgets PUBLIC Qt6::Charts)
