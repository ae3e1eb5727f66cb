#include "QBDemoCompany.h"
#include "QBStandInFixture.h"
#include "uQBClasses.h"
#include "uQBConnection.h"
#include "uQBCustomerMessages.h"
#include "uQBCustomerTypes.h"
#include "uQBDateDrivenTerms.h"
#include "uQBEmployees.h"
#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"
#include "uQBItemSalesTaxes.h"
#include "uQBPaymentMethods.h"
#include "uQBPriceLevels.h"
#include "uQBSalesOrders.h"
#include "uQBSalesReps.h"
#include "uQBSalesTaxCodes.h"
#include "uQBShipMethods.h"
#include "uQBStandardTerms.h"

#include <QDate>

using namespace korv;
using korv::testsvc::TQBStandIn;
namespace demo = korv::testsvc::qbdemo;

namespace {

class QBListsTest : public QBStandInTest {
protected:
    void SetUp() override
    {
        QBStandInTest::SetUp();
        m_connection.SetConnectionString(Connection());
    }
    // Works for a list type that has SetConnection and a Populate without arguments; sales orders
    // need a date range and are filled by hand. The connection must be set first, since Populate
    // sends through it.
    template <class TList> void Fill(TList &list)
    {
        list.SetConnection(&m_connection);
        list.Populate();
    }

    // A row that fails its strict conversion, sorted after the good ones:
    // the refill raises naming list, field and text, and leaves the list
    // empty and stale; without the row the next use asks once and fills it.
    template <class TList>
    void CheckStrictField(TList &list, const char *kind, const char *body, const char *message)
    {
        list.SetConnection(&m_connection);
        // The name Zz puts the row last and is also how it is found again for deletion. Kind and
        // body go into the SQL between single quotes, so neither may contain one. Both are filled
        // in by a single arg call, so a percent sign in the body is not taken for a placeholder.
        TQBStandIn::RunSql(m_file, QStringLiteral("INSERT INTO lists (kind, list_id, name, full_name, body) VALUES "
                                                  "('%1', '8000FFFF-1262304000', 'Zz', 'Zz', '%2')")
                                       .arg(QLatin1StringView(kind), QLatin1StringView(body)));
        // Caught by hand because the message is compared too, which EXPECT_THROW cannot do.
        try {
            list.Populate();
            ADD_FAILURE() << "no error";
        } catch (const EQBConversionError &e) {
            EXPECT_EQ(e.Message(), QLatin1StringView(message));
        }
        EXPECT_FALSE(list.IsFresh());
        // The good rows came before the bad one, so an empty list shows that rows already read are
        // dropped: for the sales tax codes 0, not 2.
        EXPECT_EQ(list.Count(), 0);
        TQBStandIn::RunSql(m_file, QStringLiteral("DELETE FROM lists WHERE name = 'Zz'"));
        // Cleared so that the size checked below counts the requests of the next Populate alone.
        TQBStandIn::ClearRequestLog(m_file);
        list.Populate();
        EXPECT_TRUE(list.IsFresh());
        EXPECT_EQ(Log().size(), 1);
    }

    TFakeTimers m_timers;
    TQBConnection m_connection;
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
template <class TList> QStringList ListNames(const TList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetItem(i)->Name;
    return names;
}

} // namespace

TEST_F(QBListsTest, EveryListIsFilledByItsRow)
{
    struct Case {
        const char *request; // the request kind, version and text version in the stand-in's log
        // Each row fills a different list type, so the row holds a function and not a list. An
        // ASSERT inside it leaves that function only; the loop still checks the log and goes on to
        // the next row.
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"DateDrivenTermsQueryRq 2.0 2.0",
         [this] {
             TQBDateDrivenTermList list;
             Fill(list);
             ASSERT_EQ(list.Count(), 1);
             EXPECT_EQ(list.GetItem(0)->Name, "15th of month");
             EXPECT_EQ(list.GetItem(0)->DayOfMonthDue, 15);
             EXPECT_EQ(list.GetItem(0)->DueNextMonthDays, 5);
             EXPECT_EQ(list.GetItem(0)->DiscountDayOfMonth, 5);
             EXPECT_DOUBLE_EQ(list.GetItem(0)->DiscountPct, 1.5);
         }},
        {"StandardTermsQueryRq 2.0 2.0",
         [this] {
             TQBStandardTermList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Due on receipt", "Net 30", "Special order"}));
             EXPECT_EQ(list.GetItem(1)->StdDueDays, 30);
             EXPECT_EQ(list.GetItem(1)->StdDiscountDays, 10);
             EXPECT_DOUBLE_EQ(list.GetItem(1)->DiscountPct, 2);
             EXPECT_EQ(list.GetItem(2)->ListID, demo::TermsSpecialOrder);
             // These fields convert leniently: an empty or unreadable text becomes 0 and the
             // refill goes on. IsTaxable and TaxRate are strict and stop it, as a later test
             // shows.
             EXPECT_EQ(list.GetItem(2)->StdDueDays, 0) << "an empty text";
             EXPECT_DOUBLE_EQ(list.GetItem(2)->DiscountPct, 0) << "not a number";
         }},
        {"SalesRepQueryRq 2.0 2.0",
         [this] {
             TQBSalesRepList list;
             Fill(list);
             ASSERT_EQ(list.Count(), 1);
             EXPECT_EQ(list.GetItem(0)->ListID, demo::SalesRepTom);
             EXPECT_EQ(list.GetItem(0)->Initial, "TT");
             EXPECT_EQ(list.GetItem(0)->FullName, "Tom Tech");
             EXPECT_TRUE(list.GetItem(0)->IsActive);
         }},
        {"SalesTaxCodeQueryRq 2.0 2.0",
         [this] {
             TQBSalesTaxCodeList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Non", "Tax"}));
             EXPECT_FALSE(list.GetItem(0)->IsTaxable);
             EXPECT_TRUE(list.GetItem(1)->IsTaxable);
             EXPECT_EQ(list.GetItem(1)->Desc, "Taxable Sales");
         }},
        {"ItemSalesTaxQueryRq 2.0 2.0",
         [this] {
             TQBItemSalesTaxList list;
             Fill(list);
             ASSERT_EQ(list.Count(), 1);
             EXPECT_EQ(list.GetItem(0)->Name, "State Tax");
             EXPECT_EQ(list.GetItem(0)->ItemDesc, "Oregon sales tax");
             EXPECT_DOUBLE_EQ(list.GetItem(0)->TaxRate, 7.25);
             EXPECT_EQ(list.GetItem(0)->TaxVendorFullName, "Oregon Dept. of Revenue");
         }},
        {"CustomerMsgQueryRq 2.0 2.0",
         [this] {
             TQBCustomerMessageList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Please drive safely!", "Thank you for your business."}));
         }},
        {"ClassQueryRq 2.0 2.0",
         [this] {
             TQBClassList list;
             Fill(list);
             // Not sorted by Name, which would put Audio first: a child class follows its parent.
             EXPECT_EQ(ListNames(list), QStringList({"Install", "Audio", "Security"}));
             const TQBClass *audio = list.GetItem(list.IndexOfListID(QString::fromLatin1(demo::ClassInstallAudio).toLower()));
             EXPECT_EQ(audio->FullName, "Install:Audio");
             EXPECT_EQ(audio->Sublevel, 1);
             EXPECT_EQ(audio->ParentRef.ListID, demo::ClassInstall);
             EXPECT_EQ(audio->ParentRef.FullName, "Install");
             EXPECT_EQ(list.GetItem(0)->Sublevel, 0);
             // A top-level class has an empty parent reference and sublevel 0; Audio, one step
             // down, has 1.
             EXPECT_TRUE(list.GetItem(0)->ParentRef.ListID.isEmpty());
             EXPECT_EQ(list.IndexOfListID(QStringLiteral("80000099-1262304000")), -1);
         }},
        {"PaymentMethodQueryRq 2.0 2.0",
         [this] {
             TQBPaymentMethodList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Cash", "Check", "MasterCard", "Visa"}));
         }},
        {"CustomerTypeQueryRq 2.0 2.0",
         [this] {
             TQBCustomerTypeList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Dealer", "Retail"}));
         }},
        {"PriceLevelQueryRq 4.1 4.1",
         [this] {
             TQBPriceLevelList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Dealer 10% off"}));
         }},
        {"ShipMethodQueryRq 2.0 2.0",
         [this] {
             TQBShipMethodList list;
             Fill(list);
             EXPECT_EQ(ListNames(list), QStringList({"Customer Pickup", "UPS"}));
         }},
        {"EmployeeQueryRq 2.1 2.1",
         [this] {
             TQBEmployeeList list;
             Fill(list);
             ASSERT_EQ(list.Count(), 3);
             // Employees are read through named properties, where the lists above have fields.
             EXPECT_EQ(list.GetItem(0)->Property("EmployeeName"), "Ana Installer");
             EXPECT_EQ(list.GetItem(1)->Property("EmployeeId"), demo::EmployeeTech);
         }},
        {"SalesOrderQueryRq 2.1 2.1",
         [this] {
             TQBSalesOrderList list;
             list.SetConnection(&m_connection);
             list.Populate(ToDate(QDate(2010, 3, 1)), ToDate(QDate(2010, 3, 31)));
             // The dates go out in year-month-day form, whatever type Populate takes them as.
             EXPECT_TRUE(m_requests.last().contains(
                 "<TxnDateRangeFilter><FromTxnDate>2010-03-01</FromTxnDate><ToTxnDate>2010-03-31</ToTxnDate>"));
             EXPECT_EQ(list.Count(), 3);
             EXPECT_EQ(list.IndexOfTxnID(QString::fromLatin1(demo::SalesOrderClosed).toLower()), 1);
             EXPECT_EQ(list.GetItem(0)->ItemCount(), 1);
             EXPECT_EQ(list.IndexOfTxnID(QStringLiteral("1-1")), -1);
             // A second range replaces the first: the three orders of March are gone, not kept
             // beside an empty April.
             list.Populate(ToDate(QDate(2010, 4, 1)), ToDate(QDate(2010, 4, 30)));
             EXPECT_EQ(list.Count(), 0);
         }},
    };
    // Asks the 4.1 question now, before the log is first cleared. Otherwise the price levels would
    // send it during their own row, and its CompanyQueryRq entry would fail the comparison of log
    // lines below.
    m_connection.SupportsVersion41();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        TQBStandIn::ClearRequestLog(m_file);
        c.fill();
        // Needed because the loop below would pass on an empty log. A row may send several
        // requests, as the sales orders do with two ranges, but they must be of the same kind and
        // versions.
        EXPECT_FALSE(Log().isEmpty());
        for (const QString &line : Log())
            EXPECT_EQ(line, QLatin1StringView(c.request));
    }
}

TEST_F(QBListsTest, PriceLevelsWithout41AskNothingMore)
{
    // Just below 4.1, and set before the connection has asked, so the price levels find that they
    // are not supported.
    TQBStandIn::SetHighestVersion(m_file, QStringLiteral("4.0"));
    TQBPriceLevelList list;
    Fill(list);
    EXPECT_EQ(list.Count(), 0);
    // A list that this version cannot supply counts as filled, though empty. The log holds the
    // version question and no price level query.
    EXPECT_TRUE(list.IsFresh());
    EXPECT_EQ(Log(), QStringList({"CompanyQueryRq 4.1 4.1"}));
}

TEST_F(QBListsTest, EmployeesRefusedByQuickBooksLeaveTheListEmpty)
{
    TQBStandIn::SetEmployeeAccess(m_file, false);
    TQBEmployeeList list;
    // A refusal of access is taken as an empty list and not passed on; the log shows that the
    // query was really sent.
    EXPECT_NO_THROW(Fill(list));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Log(), QStringList({"EmployeeQueryRq 2.1 2.1"}));
    // Other errors pass on.
    TQBStandIn::InjectError(m_file, QStringLiteral("EmployeeQueryRq"), 606, QStringLiteral("injected"));
    // Only the refusal is swallowed: an injected error 606 reaches the caller as an exception.
    EXPECT_THROW(list.Populate(), EibqObjSearch);
    // An installer typed by the user.
    TibqEmployee *added = list.AddNew();
    // The failed refill left no rows behind, so the added employee is the first.
    EXPECT_EQ(list.GetItem(0), added);
}

TEST_F(QBListsTest, AStrictFieldStopsTheRefillWhichLeavesTheListEmptyAndStale)
{
    {
        SCOPED_TRACE("IsTaxable");
        TQBSalesTaxCodeList codes;
        CheckStrictField(codes, "SalesTaxCode", "<IsTaxable>maybe</IsTaxable>",
                         "The sales tax codes could not be read: IsTaxable \"maybe\" is not a Boolean.");
        // The list was filled again after the bad row was deleted, so the good rows are back.
        EXPECT_EQ(codes.Count(), 2);
    }
    {
        SCOPED_TRACE("TaxRate");
        TQBItemSalesTaxList taxes;
        // A decimal comma is refused outright; the text is not cut to 7 or read in some other way.
        CheckStrictField(taxes, "ItemSalesTax", "<TaxRate>7,5</TaxRate>",
                         "The sales tax items could not be read: TaxRate \"7,5\" is not a number.");
        EXPECT_EQ(taxes.Count(), 1);
    }
}

TEST_F(QBListsTest, ARefillAskedForAgainWhileItRunsSendsNothing)
{
    TQBSalesRepList reps;
    TQBInventoryItemList items;
    TQBInventoryGroupList groups;
    reps.SetConnection(&m_connection);
    items.SetConnection(&m_connection);
    groups.SetConnection(&m_connection);
    // Settled before the hook is set, so the version question stands first in the log and the hook
    // sees the list queries alone.
    m_connection.SupportsVersion41();
    // Called while a request is being served, so the Populate in it starts inside the one that
    // sent the request. If the inner call sent a query, the hook would run again for it and the
    // calls would nest without end.
    m_onRequest = [&](const QString &text) {
        if (text.contains("<SalesRepQueryRq>"))
            reps.Populate();
        else if (text.contains("<ItemQueryRq>"))
            items.Populate(false);
        else if (text.contains("<ItemGroupQueryRq>"))
            groups.Populate();
    };
    reps.Populate();
    items.Populate(false);
    groups.Populate();
    // One entry for each list: the inner calls added none.
    EXPECT_EQ(Log(), QStringList({"CompanyQueryRq 4.1 4.1", "SalesRepQueryRq 2.0 2.0", "ItemQueryRq 4.1 4.0",
                                  "ItemGroupQueryRq 4.1 4.0"}));
    // The inner call must not disturb the outer one either: rows are neither lost nor doubled, and
    // each list ends up fresh.
    EXPECT_EQ(reps.Count(), 1);
    EXPECT_EQ(items.Count(), 26);
    EXPECT_EQ(groups.Count(), 3);
    EXPECT_TRUE(reps.IsFresh() && items.IsFresh() && groups.IsFresh());
}
