# Customers: the customer picker and page, the customer form and the
# transaction search frame.
target_sources(backoffice_widgets PRIVATE
  uDropDownEdit.cpp uDropDownEdit.h
  fCustomerSelect.cpp fCustomerSelect.h
  fCustomers.cpp fCustomers.h
  fCreateCustomer.cpp fCreateCustomer.h
  fTransactionSelect.cpp fTransactionSelect.h
  uScheduleCustomerPicker.cpp uScheduleCustomerPicker.h
)
