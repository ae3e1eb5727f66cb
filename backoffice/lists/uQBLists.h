#pragma once

// The QuickBooks lists the back office keeps: each is made at its first use
// over the shared connection, refreshed after the time-out of its kind, and
// filled by its Populate function, which logs its duration as a remote call.

#include "DateTime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace korv {

class TkxApplicationContext;
class TQuickBooksConnection;
class TQBCCAuthorize;
class TQBCCCharge;
class TQBClassList;
class TQBCustomerCache;
class TQBCustomerCacheList;
class TQBCustomerMessageList;
class TQBCustomerTypeList;
class TQBDateDrivenTermList;
class TQBEmployeeList;
class TQBInventoryGroup;
class TQBInventoryGroupList;
class TQBInventoryItemList;
class TQBItemSalesTaxList;
class TQBPaymentMethodList;
class TQBPriceLevelList;
class TQBReceivedPaymentList;
class TQBSalesOrderList;
class TQBSalesRepList;
class TQBSalesTaxCodeList;
class TQBShipMethodList;
class TQBStandardTermList;
namespace uQBTransactions {
class TQBTransactionList;
}
class TibqCustomer;

class TQBLists {
public:
    // tick is the owner's, which may change it later.
    TQBLists(TkxApplicationContext &context, TQuickBooksConnection &connection,
             const std::function<std::uint32_t()> &tick);
    ~TQBLists();
    TQBLists(const TQBLists &) = delete;
    TQBLists &operator=(const TQBLists &) = delete;

    TQBCustomerCacheList *GetCustomerCache();
    TQBInventoryItemList *GetInventoryItems();
    TQBInventoryGroupList *GetInventoryGroups();
    TQBDateDrivenTermList *GetDateDrivenTerms();
    TQBStandardTermList *GetStandardTerms();
    TQBSalesRepList *GetSalesReps();
    TQBSalesTaxCodeList *GetSalesTaxCodes();
    TQBItemSalesTaxList *GetItemSalesTaxes();
    TQBCustomerMessageList *GetCustomerMessages();
    TQBPaymentMethodList *GetPaymentMethods();
    // Always a list; it stays empty while the company file does not accept
    // qbXML 4.1.
    TQBPriceLevelList *GetPriceLevels();
    TQBCustomerTypeList *GetCustomerTypes();
    TQBEmployeeList *GetEmployees();
    TQBClassList *GetClasses();
    TQBShipMethodList *GetShipMethods();
    TQBSalesOrderList *GetSalesOrders();
    uQBTransactions::TQBTransactionList *GetTransactions();
    TQBReceivedPaymentList *GetReceivedPayments();
    TQBCCAuthorize *GetCardAuthorizer();

    // The refresh intervals from the time-out settings.
    void ApplyTimeOuts();
    // Throws every cached list away; each is made and read again at its next use.
    void RecycleQBData();
    // How many times RecycleQBData threw the lists away: whatever was read
    // from them under another count is gone.
    int RecycleCount() const { return m_recycleCount; }
    TQBCustomerCache *PopulateCustomers(const QString &name);
    TQBCustomerCache *PopulateCustomerRange(const QString &fromName, const QString &toName);
    void PopulateInventoryItems();
    void PopulateItemSalesTaxes();
    void PopulateInventoryGroups();
    void PopulateDateDrivenTerms();
    void PopulateStandardTerms();
    void PopulateSalesReps();
    void PopulateSalesTaxCodes();
    void PopulateCustomerMessages();
    void PopulatePaymentMethods();
    void PopulatePriceLevels();
    void PopulateCustomerTypes();
    void PopulateShipMethods();
    void PopulateClasses();
    void PopulateEmployees();
    void PopulateSalesOrders(TDateTime fromDate, TDateTime toDate);

    void SaveCustomerCard(const QString &customerListId, const TQBCCCharge &charge);
    void LoadCustomerInto(const QString &customerListId, TibqCustomer &customer);
    // The group of that ListID (the callers hold ListIDs).
    TQBInventoryGroup *FindItemGroup(const QString &listId);

    // The transactions, payments and card authorizer go before the others.
    void ReleaseTransactionLists();

private:
    template <class T> T *TimedList(std::unique_ptr<T> &list, quint32 interval, bool connect = true);
    void LogElapsed(const QString &label, std::uint32_t start);
    template <class F> void Refill(const QString &label, F &&fill);
    void FreeQBLists();

    TkxApplicationContext &m_context;
    TQuickBooksConnection &m_connection;
    const std::function<std::uint32_t()> &m_tick;
    std::unique_ptr<TQBCustomerCacheList> m_customerCache;
    std::unique_ptr<TQBInventoryItemList> m_inventoryItems;
    std::unique_ptr<TQBInventoryGroupList> m_inventoryGroups;
    std::unique_ptr<TQBDateDrivenTermList> m_dateDrivenTerms;
    std::unique_ptr<TQBStandardTermList> m_standardTerms;
    std::unique_ptr<TQBSalesRepList> m_salesReps;
    std::unique_ptr<TQBSalesTaxCodeList> m_salesTaxCodes;
    std::unique_ptr<TQBItemSalesTaxList> m_itemSalesTaxes;
    std::unique_ptr<TQBCustomerMessageList> m_customerMessages;
    std::unique_ptr<TQBPaymentMethodList> m_paymentMethods;
    std::unique_ptr<TQBPriceLevelList> m_priceLevels;
    std::unique_ptr<TQBCustomerTypeList> m_customerTypes;
    std::unique_ptr<TQBEmployeeList> m_employees;
    std::unique_ptr<TQBClassList> m_classes;
    std::unique_ptr<TQBShipMethodList> m_shipMethods;
    std::unique_ptr<TQBSalesOrderList> m_salesOrders;
    std::unique_ptr<uQBTransactions::TQBTransactionList> m_transactions;
    std::unique_ptr<TQBReceivedPaymentList> m_receivedPayments;
    std::unique_ptr<TQBCCAuthorize> m_cardAuthorizer;
    int m_recycleCount = 0;
};

} // namespace korv
