# Customers: the address rule and the customer form's load and save.
target_sources(backoffice PRIVATE
  uCustomerAddress.cpp uCustomerAddress.h
  uCustomerEditor.cpp uCustomerEditor.h
  uTransactionSearch.h
)
