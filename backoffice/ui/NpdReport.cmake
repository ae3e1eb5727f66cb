# The weekly sales report's dialog.
target_sources(backoffice_widgets PRIVATE
  fNPDReport.cpp fNPDReport.h
)
