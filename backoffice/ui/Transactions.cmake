# Transactions: the transactions page and its navigation group.
target_sources(backoffice_widgets PRIVATE
  fTransactions.cpp fTransactions.h
)
