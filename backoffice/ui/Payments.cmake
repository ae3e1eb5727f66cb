# Receiving payments: the apply-payments frame and its dialogs, the
# "Receive Payments" window, the charge journal's dialogs, the receipt, and
# the payments page with its search frame.
target_sources(backoffice_widgets PRIVATE
  uCardNumberEdit.cpp uCardNumberEdit.h
  uCustomerDropDown.cpp uCustomerDropDown.h
  uChargeJournalDialogs.cpp uChargeJournalDialogs.h
  fChargeCard.cpp fChargeCard.h
  fApplyPayments.cpp fApplyPayments.h
  fPaymentPrintPage.cpp fPaymentPrintPage.h
  fPaymentPrint.cpp fPaymentPrint.h
)
target_sources(backoffice_widgets PRIVATE
  fReceivePayments.cpp fReceivePayments.h
  fPayments.cpp fPayments.h
  fPaymentSelect.cpp fPaymentSelect.h
)
