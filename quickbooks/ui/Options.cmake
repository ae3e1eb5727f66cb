# The set-up wizard and the option frames.
target_sources(quickbooks_widgets PRIVATE
  fQuickBooksWizard.cpp fQuickBooksWizard.h fQuickBooksWizard.ui
  fQuickBooksOptions.cpp fQuickBooksOptions.h fQuickBooksOptions.ui
  fQuickBooksGeneralOptions.cpp fQuickBooksGeneralOptions.h fQuickBooksGeneralOptions.ui
  fQuickBooksAdvancedOptions.cpp fQuickBooksAdvancedOptions.h fQuickBooksAdvancedOptions.ui
  fQuickBooksTimeOutOptions.cpp fQuickBooksTimeOutOptions.h fQuickBooksTimeOutOptions.ui
  fRemoteConnection.cpp fRemoteConnection.h fRemoteConnection.ui
)
