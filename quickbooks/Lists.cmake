# The cached QuickBooks lists: customers by bucket, items and item groups,
# and the lists the object search fills (one shared refill).
target_sources(quickbooks PRIVATE
  uQBCustomers.cpp uQBCustomers.h
  uQBInventoryItems.cpp uQBInventoryItems.h
  uQBInventoryGroups.cpp uQBInventoryGroups.h
  uQBSearchList.cpp uQBSearchList.h
  uQBDateDrivenTerms.cpp uQBDateDrivenTerms.h
  uQBStandardTerms.cpp uQBStandardTerms.h
  uQBSalesReps.cpp uQBSalesReps.h
  uQBSalesTaxCodes.cpp uQBSalesTaxCodes.h
  uQBItemSalesTaxes.cpp uQBItemSalesTaxes.h
  uQBCustomerMessages.h
  uQBClasses.cpp uQBClasses.h
  uQBPaymentMethods.h
  uQBCustomerTypes.h
  uQBPriceLevels.h
  uQBShipMethods.h
  uQBEmployees.h
  uQBSalesOrders.cpp uQBSalesOrders.h
)
