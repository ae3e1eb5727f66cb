/*
 * Owns the lists read from the QuickBooks company file and builds each one when its getter is
 * first called. The getters of the refreshable lists go through TimedList, which sets interval and
 * connection; the Populate methods run their reading through Refill, which shows the busy cursor
 * and logs the time taken. The getters hand out plain pointers while the lists stay owned here, so
 * such a pointer ends with FreeQBLists or RecycleQBData. Transactions, received payments and the
 * card authorizer live apart from these and end with ReleaseTransactionLists.
 */
#include "uQBLists.h"

#include "PrivateMessage.h"
#include "ibqComponents.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "uProgramTitle.h"
#include "uQBCCAuthorize.h"
#include "uQBClasses.h"
#include "uQBConnection.h"
#include "uQBCustomerMessages.h"
#include "uQBCustomerTypes.h"
#include "uQBCustomers.h"
#include "uQBDateDrivenTerms.h"
#include "uQBEmployees.h"
#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"
#include "uQBItemSalesTaxes.h"
#include "uQBPaymentMethods.h"
#include "uQBPriceLevels.h"
#include "uQBReceivedPayments.h"
#include "uQBSalesOrders.h"
#include "uQBSalesReps.h"
#include "uQBSalesTaxCodes.h"
#include "uQBShipMethods.h"
#include "uQBStandardTerms.h"
#include "uQBTransactions.h"
#include "uQuickBooksConnection.h"
#include "uSettingKeys.h"

namespace korv {

using uQBTransactions::TQBTransactionList;

namespace {

// The list intervals are ints; the largest setting stays the largest interval.
int Interval(quint32 milliseconds)
{
    // A setting above the limit would turn negative as an int: 4294967295 becomes 2147483647
    // instead of -1.
    return int(qMin<quint32>(milliseconds, 2147483647u));
}

using Busy = BusyCursorScope;

} // namespace

TQBLists::TQBLists(TkxApplicationContext &context, TQuickBooksConnection &connection,
                   const std::function<std::uint32_t()> &tick)
    : m_context(context), m_connection(connection), m_tick(tick)
{
}

TQBLists::~TQBLists()
{
    ReleaseTransactionLists();
    FreeQBLists();
}

void TQBLists::ReleaseTransactionLists()
{
    m_cardAuthorizer.reset();
    m_transactions.reset();
    m_receivedPayments.reset();
}

// Interval and connect count only at the call that builds the list; later calls return it as it
// is. An interval of 0 keeps the list's own default, and connect false leaves the list without a
// connection until it is freed and built anew. A changed setting reaches an existing list through
// ApplyTimeOuts.
template <class T> T *TQBLists::TimedList(std::unique_ptr<T> &list, quint32 interval, bool connect)
{
    if (!list) {
        // The list is kept only once it has its connection, so that a
        // missing configuration is met again at the next call.
        auto made = std::make_unique<T>();
        if (interval)
            made->SetRefreshInterval(Interval(interval));
        if (connect)
            made->SetConnection(m_connection.GetQBConnection());
        list = std::move(made);
    }
    return list.get();
}

// Customers, inventory items and inventory groups follow the primary interval, the other timed
// lists the secondary one. ApplyTimeOuts repeats this split, so a list moved from one to the other
// has to be changed in both places.
TQBCustomerCacheList *TQBLists::GetCustomerCache()
{
    return TimedList(m_customerCache, m_connection.GetPrimaryTimeOut());
}
TQBInventoryItemList *TQBLists::GetInventoryItems()
{
    return TimedList(m_inventoryItems, m_connection.GetPrimaryTimeOut());
}
TQBInventoryGroupList *TQBLists::GetInventoryGroups()
{
    return TimedList(m_inventoryGroups, m_connection.GetPrimaryTimeOut());
}
TQBDateDrivenTermList *TQBLists::GetDateDrivenTerms()
{
    return TimedList(m_dateDrivenTerms, m_connection.GetSecondaryTimeOut());
}
TQBStandardTermList *TQBLists::GetStandardTerms()
{
    return TimedList(m_standardTerms, m_connection.GetSecondaryTimeOut());
}
TQBSalesRepList *TQBLists::GetSalesReps()
{
    return TimedList(m_salesReps, m_connection.GetSecondaryTimeOut());
}
TQBSalesTaxCodeList *TQBLists::GetSalesTaxCodes()
{
    return TimedList(m_salesTaxCodes, m_connection.GetSecondaryTimeOut());
}
TQBItemSalesTaxList *TQBLists::GetItemSalesTaxes()
{
    return TimedList(m_itemSalesTaxes, m_connection.GetSecondaryTimeOut());
}
TQBCustomerMessageList *TQBLists::GetCustomerMessages()
{
    return TimedList(m_customerMessages, m_connection.GetSecondaryTimeOut());
}
TQBPaymentMethodList *TQBLists::GetPaymentMethods()
{
    return TimedList(m_paymentMethods, m_connection.GetSecondaryTimeOut());
}
TQBPriceLevelList *TQBLists::GetPriceLevels()
{
    // Without qbXML 4.1 the list has no connection and so stays empty: its
    // callers need no separate case for an older company file.
    if (!m_priceLevels) {
        // The version is asked only while the list is not built, so the answer holds until
        // FreeQBLists. TimedList stores the list in m_priceLevels itself, which is why its result
        // is not used.
        const bool supported = m_connection.GetQBConnection()->SupportsVersion41();
        TimedList(m_priceLevels, m_connection.GetSecondaryTimeOut(), supported);
    }
    return m_priceLevels.get();
}
TQBCustomerTypeList *TQBLists::GetCustomerTypes()
{
    return TimedList(m_customerTypes, m_connection.GetSecondaryTimeOut());
}
TQBEmployeeList *TQBLists::GetEmployees()
{
    // Without a configured QuickBooks the connection is not asked for, so the caller still gets a
    // list, one without a connection.
    return TimedList(m_employees, m_connection.GetSecondaryTimeOut(), m_connection.IsQuickBooksConfigured());
}
TQBClassList *TQBLists::GetClasses()
{
    return TimedList(m_classes, m_connection.GetSecondaryTimeOut());
}
TQBShipMethodList *TQBLists::GetShipMethods()
{
    // With 0 no interval is set; ApplyTimeOuts likewise leaves out ship methods and sales orders.
    return TimedList(m_shipMethods, 0);
}
TQBSalesOrderList *TQBLists::GetSalesOrders()
{
    return TimedList(m_salesOrders, 0);
}

TQBTransactionList *TQBLists::GetTransactions()
{
    if (!m_transactions) {
        // Built in a local first: when the connection cannot be had and throws, m_transactions
        // stays null and the next call tries again. GetReceivedPayments keeps to the same order.
        auto list = std::make_unique<TQBTransactionList>();
        list->SetConnection(m_connection.GetQBConnection());
        m_transactions = std::move(list);
    }
    return m_transactions.get();
}

TQBReceivedPaymentList *TQBLists::GetReceivedPayments()
{
    if (!m_receivedPayments) {
        auto list = std::make_unique<TQBReceivedPaymentList>();
        list->SetConnection(m_connection.GetQBConnection());
        m_receivedPayments = std::move(list);
    }
    return m_receivedPayments.get();
}

TQBCCAuthorize *TQBLists::GetCardAuthorizer()
{
    if (!m_cardAuthorizer) {
        m_cardAuthorizer = std::make_unique<TQBCCAuthorize>();
        m_cardAuthorizer->SetRegistryKey(QString::fromUtf16(ProgramKey) + QStringLiteral("QBMS\\"));
        m_cardAuthorizer->SetApplicationLogin(QString());
        m_cardAuthorizer->SetApplicationId(QString());
    }
    return m_cardAuthorizer.get();
}

void TQBLists::ApplyTimeOuts()
{
    // Going through the getters builds every list named here that does not exist yet, so this call
    // may need the QuickBooks connection. An exception from one getter leaves the lists after it
    // with their former interval.
    const int primary = Interval(m_connection.GetPrimaryTimeOut());
    const int secondary = Interval(m_connection.GetSecondaryTimeOut());
    GetCustomerCache()->SetRefreshInterval(primary);
    GetInventoryItems()->SetRefreshInterval(primary);
    GetInventoryGroups()->SetRefreshInterval(primary);
    GetDateDrivenTerms()->SetRefreshInterval(secondary);
    GetStandardTerms()->SetRefreshInterval(secondary);
    GetSalesReps()->SetRefreshInterval(secondary);
    GetSalesTaxCodes()->SetRefreshInterval(secondary);
    GetItemSalesTaxes()->SetRefreshInterval(secondary);
    GetCustomerMessages()->SetRefreshInterval(secondary);
    GetPaymentMethods()->SetRefreshInterval(secondary);
    GetPriceLevels()->SetRefreshInterval(secondary);
    GetCustomerTypes()->SetRefreshInterval(secondary);
    GetEmployees()->SetRefreshInterval(secondary);
    GetClasses()->SetRefreshInterval(secondary);
}

// Pointers taken from the getters before this call must not be used afterwards. The next getter
// call builds a new list with the intervals then in force.
void TQBLists::FreeQBLists()
{
    m_inventoryItems.reset();
    m_employees.reset();
    m_salesOrders.reset();
    m_dateDrivenTerms.reset();
    m_standardTerms.reset();
    m_salesReps.reset();
    m_salesTaxCodes.reset();
    m_itemSalesTaxes.reset();
    m_customerMessages.reset();
    m_paymentMethods.reset();
    m_priceLevels.reset();
    m_customerTypes.reset();
    m_shipMethods.reset();
    m_customerCache.reset();
    m_inventoryGroups.reset();
    m_classes.reset();
}

void TQBLists::RecycleQBData()
{
    const Busy busy;
    FreeQBLists();
    // Raised once the lists are gone, so a count that differs from a remembered one means that
    // pointers taken back then are dead. Calling FreeQBLists directly does not raise it.
    ++m_recycleCount;
}

void TQBLists::LogElapsed(const QString &label, std::uint32_t start)
{
    // The difference is taken in 32 unsigned bits, so it stays right when the tick counter wraps:
    // a start of 4294967290 and a present tick of 10 give 16.
    m_context.LogRemoteCall(ProgramBaseName() + label, -1, qint64(std::uint32_t(m_tick() - start)));
}

// Runs one reading and logs its time whether it succeeds or throws; the exception then goes on to
// the caller. The getter is called inside fill, so the time also covers building and connecting a
// list on first use.
template <class F> void TQBLists::Refill(const QString &label, F &&fill)
{
    const Busy busy;
    const std::uint32_t start = m_tick();
    try {
        fill();
    } catch (...) {
        LogElapsed(label, start);
        throw;
    }
    LogElapsed(label, start);
}

TQBCustomerCache *TQBLists::PopulateCustomers(const QString &name)
{
    // Refill returns nothing, so the lambda leaves its result in this local.
    TQBCustomerCache *cache = nullptr;
    Refill(QStringLiteral(":SchedulingData.PopulateCustomers"),
           [&] { cache = GetCustomerCache()->GetStartsWithCache(name); });
    return cache;
}

TQBCustomerCache *TQBLists::PopulateCustomerRange(const QString &fromName, const QString &toName)
{
    TQBCustomerCache *cache = nullptr;
    Refill(QStringLiteral(":SchedulingData.PopulateCustomerRange"),
           [&] { cache = GetCustomerCache()->GetRangeCache(fromName, toName); });
    return cache;
}

void TQBLists::PopulateInventoryItems()
{
    Refill(QStringLiteral(":SchedulingData.PopulateInventoryItems"), [&] { GetInventoryItems()->Populate(false); });
}
void TQBLists::PopulateItemSalesTaxes()
{
    Refill(QStringLiteral(":SchedulingData.PopulateInventoryItems"), [&] { GetItemSalesTaxes()->Populate(); });
}
void TQBLists::PopulateInventoryGroups()
{
    Refill(QStringLiteral(":SchedulingData.PopulateInventoryGroups"), [&] { GetInventoryGroups()->Populate(); });
}
void TQBLists::PopulateDateDrivenTerms()
{
    Refill(QStringLiteral(":SchedulingData.PopulateDateDrivenTerms"), [&] { GetDateDrivenTerms()->Populate(); });
}
void TQBLists::PopulateStandardTerms()
{
    Refill(QStringLiteral(":SchedulingData.PopulateStandardTerms"), [&] { GetStandardTerms()->Populate(); });
}
void TQBLists::PopulateSalesReps()
{
    Refill(QStringLiteral(":SchedulingData.PopulateSalesReps"), [&] { GetSalesReps()->Populate(); });
}
void TQBLists::PopulateSalesTaxCodes()
{
    Refill(QStringLiteral(":SchedulingData.PopulateSalesTaxCodes"), [&] { GetSalesTaxCodes()->Populate(); });
}
void TQBLists::PopulateCustomerMessages()
{
    Refill(QStringLiteral(":SchedulingData.PopulateCustomerMessages"), [&] { GetCustomerMessages()->Populate(); });
}
void TQBLists::PopulatePaymentMethods()
{
    Refill(QStringLiteral(":SchedulingData.PopulatePaymentMethods"), [&] { GetPaymentMethods()->Populate(); });
}
void TQBLists::PopulatePriceLevels()
{
    Refill(QStringLiteral(":SchedulingData.PopulatePriceLevels"), [&] {
        TQBPriceLevelList *list = GetPriceLevels();
        // Without qbXML 4.1 there is nothing to read.
        if (list->Connection())
            list->Populate();
    });
}
void TQBLists::PopulateCustomerTypes()
{
    Refill(QStringLiteral(":SchedulingData.PopulateCustomerTypes"), [&] { GetCustomerTypes()->Populate(); });
}
void TQBLists::PopulateShipMethods()
{
    Refill(QStringLiteral(":SchedulingData.PopulateShipMethods"), [&] { GetShipMethods()->Populate(); });
}
void TQBLists::PopulateClasses()
{
    Refill(QStringLiteral(":SchedulingData.PopulateClasses"), [&] { GetClasses()->Populate(); });
}
void TQBLists::PopulateEmployees()
{
    // Tested before Refill, so that an unconfigured program neither reads through an unconnected
    // list nor logs a call.
    if (!m_connection.IsQuickBooksConfigured())
        return;
    Refill(QStringLiteral(":SchedulingData.PopulateEmployees"), [&] { GetEmployees()->Populate(); });
}
void TQBLists::PopulateSalesOrders(TDateTime fromDate, TDateTime toDate)
{
    Refill(QStringLiteral(":SchedulingData.PopulateSalesOrders"),
           [&] { GetSalesOrders()->Populate(fromDate, toDate); });
}

void TQBLists::SaveCustomerCard(const QString &customerListId, const TQBCCCharge &charge)
{
    const Busy busy;
    TibqCustomer customer;
    customer.QBConnectionString = m_connection.GetQBConnection()->ConnectionString();
    customer.QBXMLVersion = QStringLiteral("3.0");
    // The customer is read before the card is set, so that Update works from its current
    // EditSequence rather than from one the cache may have kept too long.
    customer.GetCustomer(customerListId);
    customer.SetProperty(QStringLiteral("CreditCardAddress"), charge.StreetAddress);
    customer.SetProperty(QStringLiteral("CreditCardExpMonth"), QString::number(charge.ExpirationMonth));
    // The year is passed on as it stands, without the step from 27 to 2027 that CardExpirationYear
    // makes for the customer form.
    customer.SetProperty(QStringLiteral("CreditCardExpYear"), QString::number(charge.ExpirationYear));
    customer.SetProperty(QStringLiteral("CreditCardNumber"), charge.CardNumber);
    customer.SetProperty(QStringLiteral("CreditCardPostalCode"), charge.PostalCode);
    customer.SetProperty(QStringLiteral("NameOnCard"), charge.NameOnCard);
    customer.Update();
    // Reached only when Update did not throw, so a refused card leaves the cached customer
    // unchanged.
    if (TQBCustomer *cached = GetCustomerCache()->FindByListID(customerListId))
        cached->LoadFromXML(customer.QBResponseAggregate());
}

void TQBLists::LoadCustomerInto(const QString &customerListId, TibqCustomer &customer)
{
    // A cached customer spares the request to QuickBooks, but may be older than the company file.
    // The component gets no connection string on this path, so a caller who wants to send
    // something with it has to set one.
    if (TQBCustomer *cached = GetCustomerCache()->FindByListID(customerListId)) {
        customer.SetQBResponseAggregate(cached->SaveToXML());
        return;
    }
    customer.QBConnectionString = m_connection.GetConnectionString();
    customer.GetCustomer(customerListId);
}

TQBInventoryGroup *TQBLists::FindItemGroup(const QString &listId)
{
    // The pointer stays good across the refill, because PopulateInventoryGroups fills this same
    // list object. Only a list that is no longer fresh is read again. The ListID is compared
    // without regard to case, and an id that is not found gives null.
    TQBInventoryGroupList *groups = GetInventoryGroups();
    if (!groups->IsFresh())
        PopulateInventoryGroups();
    for (int i = 0; i < groups->Count(); ++i)
        if (groups->GetItem(i)->ListID.compare(listId, Qt::CaseInsensitive) == 0)
            return groups->GetItem(i);
    return nullptr;
}

} // namespace korv
