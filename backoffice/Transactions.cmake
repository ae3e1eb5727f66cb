# Transactions: the transactions page's search through the transaction query
# or the integrator's object search.
target_sources(backoffice PRIVATE
  uTransactionRows.cpp uTransactionRows.h
)
