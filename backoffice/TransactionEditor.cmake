# The transaction header's QuickBooks work.
target_sources(backoffice PRIVATE
  uScheduledTransaction.cpp uScheduledTransaction.h
)
