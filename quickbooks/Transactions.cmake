# Transactions and received payments, and card charging through the
# merchant service.
target_sources(quickbooks PRIVATE
  uQBTransactions.cpp uQBTransactions.h
  uQBReceivedPayments.cpp uQBReceivedPayments.h
  uQBCCAuthorize.cpp uQBCCAuthorize.h
)
