# Receiving payments: spreading a payment over open invoices, the card
# secrets of a charge, the charge journal, the receipt's totals and the
# payment search.
target_sources(backoffice PRIVATE
  uCardSecret.cpp uCardSecret.h
  uChargeJournal.cpp uChargeJournal.h
  uPaymentApplication.cpp uPaymentApplication.h
  uPaymentReceipt.cpp uPaymentReceipt.h
  uPaymentSave.cpp uPaymentSave.h
  uPaymentSearch.cpp uPaymentSearch.h
)
target_link_libraries(backoffice PRIVATE SQLite::SQLite3)
