# The QuickBooks pickers, the line-items grid, the job and technician frames.
target_sources(backoffice_widgets PRIVATE
  uSelectTree.cpp uSelectTree.h
  fSelectGridBase.cpp fSelectGridBase.h
  fTaxCodeSelect.cpp fTaxCodeSelect.h
  fSalesTaxSelect.cpp fSalesTaxSelect.h
  fSalesRepSelect.cpp fSalesRepSelect.h
  fClassSelect.cpp fClassSelect.h
  fInventorySelect.cpp fInventorySelect.h
)
target_sources(backoffice_widgets PRIVATE
  fTransactionItems.cpp fTransactionItems.h
)
target_sources(backoffice_widgets PRIVATE
  fInstallerSelect.cpp fInstallerSelect.h
)
target_sources(backoffice_widgets PRIVATE
  fScheduledJob.cpp fScheduledJob.h
)
target_sources(backoffice_widgets PRIVATE
  fDefaultInstallers.cpp fDefaultInstallers.h
)
