# The printed work orders, invoices and quotes.
target_sources(backoffice_widgets PRIVATE
  fBasePrintPage.cpp fBasePrintPage.h
  fWorkOrderPrintPage.cpp fWorkOrderPrintPage.h
  fInvoicePrintPage.cpp fInvoicePrintPage.h
  fEstimatePrintPage.h
  fWorkOrderPrint.cpp fWorkOrderPrint.h
  fInvoicePrint.cpp fInvoicePrint.h
  fEstimatePrint.cpp fEstimatePrint.h
)
