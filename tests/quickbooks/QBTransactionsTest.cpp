#include "QBDemoCompany.h"
#include "QBStandInFixture.h"
#include "ibqErrors.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBReceivedPayments.h"
#include "uQBTransactions.h"

using namespace korv;
using korv::testsvc::TQBStandIn;
namespace demo = korv::testsvc::qbdemo;

namespace {

// Gives a date without a time of day. Where a test passes plain 0 instead, that end of the range
// is left open.
TDateTime Day(int year, int month, int day)
{
    return ToDate(QDate(year, month, day));
}

constexpr Currency Money(double amount)
{
    // Currency is handed ten-thousandths, so Money(398) passes 3980000.
    return Currency(amount * 10000);
}

} // namespace

// Needs no company file, since BuildQuery is called here without a list or a connection. The cases
// fix the precedence: number, then customer, then dates, with the type filter following whichever
// was chosen.
TEST(QBTransactionQuery, OneFilterTheFirstThatApplies)
{
    using L = TQBTransactionList;
    const QString head = QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.0\"?><QBXML>"
                                        "<QBXMLMsgsRq onError=\"stopOnError\"><TransactionQueryRq>");
    const QString includes = QStringLiteral("<IncludeRetElement>TxnID</IncludeRetElement><IncludeRetElement>TxnType"
                                            "</IncludeRetElement><IncludeRetElement>TxnDate</IncludeRetElement>"
                                            "<IncludeRetElement>EntityRef</IncludeRetElement><IncludeRetElement>"
                                            "RefNumber</IncludeRetElement><IncludeRetElement>Amount</IncludeRetElement>"
                                            "<IncludeRetElement>Memo</IncludeRetElement></TransactionQueryRq></QBXMLMsgsRq></QBXML>");
    // Sent for type 0 and also for a type outside the known ones, as the case with 7 shows. Types
    // 2 and 3 narrow it to SalesOrder and Invoice.
    const QString all = QStringLiteral("<TransactionTypeFilter><TxnTypeFilter>Estimate</TxnTypeFilter><TxnTypeFilter>"
                                       "SalesOrder</TxnTypeFilter><TxnTypeFilter>Invoice</TxnTypeFilter>"
                                       "</TransactionTypeFilter>");
    const QString invoices = QStringLiteral("<TransactionTypeFilter><TxnTypeFilter>Invoice</TxnTypeFilter>"
                                            "</TransactionTypeFilter>");
    // BuildQuery takes the number first and the customer second, while Populate takes the type
    // first and the number last; mixing them up still compiles, as both are strings.
    struct Case {
        const char *name;
        QString query;
        QString filter;
    } cases[] = {
        {"number wins over customer", L::BuildQuery("3001", "Smith & Sons", Day(2010, 1, 1), 0, 3),
         "<RefNumber>3001</RefNumber>" + invoices},
        {"customer escaped", L::BuildQuery("", "Smith & Sons", Day(2010, 1, 1), 0, 0),
         "<TransactionEntityFilter><FullName>Smith &amp; Sons</FullName></TransactionEntityFilter>" + all},
        {"from date only", L::BuildQuery("", "", Day(2010, 3, 2), 0, 7),
         "<TransactionDateRangeFilter><FromTxnDate>2010-03-02</FromTxnDate></TransactionDateRangeFilter>" + all},
        {"both dates", L::BuildQuery("", "", Day(2010, 3, 2), Day(2010, 3, 4), 2),
         "<TransactionDateRangeFilter><FromTxnDate>2010-03-02</FromTxnDate><ToTxnDate>2010-03-04</ToTxnDate>"
         "</TransactionDateRangeFilter><TransactionTypeFilter><TxnTypeFilter>SalesOrder</TxnTypeFilter>"
         "</TransactionTypeFilter>"},
        {"nothing: no filter, all three types", L::BuildQuery("", "", 0, 0, 0), all},
    };
    // The whole text is compared, so the order of the filters and of the requested elements counts
    // as well.
    for (const Case &c : cases)
        EXPECT_EQ(c.query, head + c.filter + includes) << c.name;
}

TEST_F(QBStandInTest, TransactionsOfEachTypeWithTheirMemo)
{
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBTransactionList list;
    list.SetConnection(&connection);
    // Type 0 with no customer, dates or number asks for the complete list.
    list.Populate(0, QString(), 0, 0, QString());
    QStringList types;
    for (int i = 0; i < list.Count(); ++i)
        types << list.GetItem(i)->TxnType;
    // The total is the sum of the three counts below: 6 + 13 + 42 = 61. It is asserted first, and
    // on failure the types read are printed.
    ASSERT_EQ(list.Count(), 61) << types.join(",").toStdString();
    EXPECT_EQ(types.count("Estimate"), 6);
    EXPECT_EQ(types.count("Work Order"), 13);
    EXPECT_EQ(types.count("Invoice"), 42);
    // One Populate makes exactly one request. The last number in a log entry is the version in the
    // query's own qbxml header, here 4.0; the one before it is the component's.
    EXPECT_EQ(Log(), QStringList({"TransactionQueryRq 4.1 4.0"}));

    // The same day at both ends shows that the range includes its bounds. Type 2 is SalesOrder in
    // the query, but its items read "Work Order".
    list.Populate(2, QString(), Day(2010, 3, 2), Day(2010, 3, 2), QString());
    ASSERT_EQ(list.Count(), 1);
    const uQBTransactions::TQBTransaction &order = *list.GetItem(0);
    EXPECT_EQ(order.TxnID, demo::SalesOrderOpen);
    EXPECT_EQ(order.TxnType, "Work Order");
    EXPECT_EQ(order.RefNumber, "2001");
    EXPECT_EQ(order.EntityListID, demo::CustomerJones);
    EXPECT_EQ(order.EntityName, "Jill Jones");
    EXPECT_EQ(order.TxnDate, Day(2010, 3, 2));
    EXPECT_EQ(order.Amount, Money(398));
    EXPECT_EQ(order.Memo, "Install Tue 9:00");

    list.Populate(0, QStringLiteral("Smith & Sons"), 0, 0, QString());
    EXPECT_EQ(list.Count(), 3);
    // Invoice 3004 belongs to another customer than the one named, so a query that combined both
    // filters would find nothing.
    list.Populate(3, QStringLiteral("Smith & Sons"), 0, 0, QStringLiteral("3004"));
    ASSERT_EQ(list.Count(), 1) << "the number wins over the customer";
    EXPECT_EQ(list.GetItem(0)->EntityName, "4 Wheel Outfitters");
    list.Populate(0, QString(), 0, 0, QStringLiteral("9999"));
    EXPECT_EQ(list.Count(), 0) << "nothing found is no error";
}

TEST_F(QBStandInTest, ATransactionQueryThatFailsLeavesTheListEmpty)
{
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBTransactionList list;
    list.SetConnection(&connection);
    // Filled successfully first, so that the zero count at the end proves the failed call dropped
    // the old items.
    list.Populate(0, QString(), 0, 0, QString());
    TQBStandIn::InjectError(m_file, QStringLiteral("TransactionQueryRq"), 606, QStringLiteral("injected"));
    EXPECT_THROW(list.Populate(0, QString(), 0, 0, QString()), EIBizQB);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(QBStandInTest, ReceivedPaymentsWithTheirInvoicesAndCard)
{
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBReceivedPaymentList list;
    list.SetConnection(&connection);
    list.Populate(QString(), QString(), 0, 0);
    ASSERT_EQ(list.Count(), 3);
    // The log is searched rather than compared whole, so requests beside the payment query do not
    // matter here.
    EXPECT_TRUE(Log().contains("ReceivePaymentQueryRq 4.1 4.1"));

    const TQBReceivedPayment &card = *list.GetItem(0);
    EXPECT_EQ(card.TxnID, demo::PaymentByCard);
    EXPECT_EQ(card.CustomerName, "Smith & Sons");
    EXPECT_EQ(card.PaymentMethodName, "Visa");
    EXPECT_EQ(card.PaymentMethodListID, demo::PaymentVisa);
    EXPECT_EQ(card.TotalAmount, Money(150));
    EXPECT_EQ(card.Charge->Amount, Money(150));
    EXPECT_EQ(card.Charge->CardNumber, "xxxxxxxxxxxx1111");
    EXPECT_EQ(card.Charge->ExpirationMonth, 12);
    EXPECT_EQ(card.Charge->ExpirationYear, 2030);
    EXPECT_EQ(card.Charge->NameOnCard, "Bob Smith");
    EXPECT_EQ(card.Charge->StreetAddress, "12 Main St");
    EXPECT_EQ(card.Charge->PostalCode, "97205");
    ASSERT_EQ(card.InvoicePayments->Count(), 1);
    EXPECT_EQ(card.AmountDue, Money(150));

    const TQBReceivedPayment &check = *list.GetItem(1);
    EXPECT_EQ(check.TxnID, demo::PaymentByCheck);
    EXPECT_EQ(check.RefNumber, "1045");
    EXPECT_EQ(check.TxnDate, Day(2010, 3, 10));
    EXPECT_EQ(check.Memo, QString()) << "not among the elements asked for";
    // A payment by check has a Charge object too, only with empty fields, so it can be read
    // without a test for null.
    EXPECT_EQ(check.Charge->CardNumber, QString());
    ASSERT_EQ(check.InvoicePayments->Count(), 2);
    const TQBInvoicePayment &first = *check.InvoicePayments->GetItem(0);
    EXPECT_EQ(first.TxnID, demo::InvoiceWheelLabor);
    EXPECT_EQ(first.RefNumber, "3003");
    EXPECT_EQ(first.TxnDate, Day(2010, 3, 8));
    EXPECT_EQ(first.Amount, Money(100));
    EXPECT_EQ(first.BalanceRemaining, Money(100)) << "the balance before this payment";
    EXPECT_EQ(check.InvoicePayments->GetItem(1)->BalanceRemaining, Money(80));
    // The sum of the balances before the payment: 100 + 80 = 180.
    EXPECT_EQ(check.AmountDue, Money(180));
}

// Each case is checked twice, by the text of its query and by the payments it finds. In the
// customer case the from date would shut out the card payment, which the case "to date only" finds
// up to March 5; it is found because the customer filter displaces the dates.
TEST_F(QBStandInTest, ReceivedPaymentFilters)
{
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBReceivedPaymentList list;
    list.SetConnection(&connection);
    struct Case {
        const char *name;
        QString fullName, refNumber;
        TDateTime from, to;
        QStringList ids;
        QString filter;
    } cases[] = {
        {"number over customer", "Smith & Sons", "1045", 0, 0, {demo::PaymentByCheck}, "<RefNumber>1045</RefNumber>"},
        {"customer", "Smith & Sons", "", Day(2010, 3, 9), 0, {demo::PaymentByCard},
         "<EntityFilter><FullName>Smith &amp; Sons</FullName></EntityFilter>"},
        {"dates", "", "", Day(2010, 3, 6), Day(2010, 3, 31), {demo::PaymentByCheck},
         "<TxnDateRangeFilter><FromTxnDate>2010-03-06</FromTxnDate><ToTxnDate>2010-03-31</ToTxnDate>"
         "</TxnDateRangeFilter>"},
        {"to date only", "", "", 0, Day(2010, 3, 5), {demo::PaymentByCard},
         "<TxnDateRangeFilter><ToTxnDate>2010-03-05</ToTxnDate></TxnDateRangeFilter>"},
        {"unknown number", "", "777", 0, 0, {}, "<RefNumber>777</RefNumber>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The filter must stand directly between the request's opening tag and the first requested
        // element, so a second filter beside it would fail the test. BuildQuery takes number
        // before customer, Populate the reverse.
        EXPECT_TRUE(list.BuildQuery(c.refNumber, c.fullName, c.from, c.to)
                        .contains("<ReceivePaymentQueryRq>" + c.filter + "<IncludeRetElement>TxnID<"));
        list.Populate(c.fullName, c.refNumber, c.from, c.to);
        QStringList ids;
        for (int i = 0; i < list.Count(); ++i)
            ids << list.GetItem(i)->TxnID;
        // Compares the order of the payments as well as their ids; an unknown number gives an
        // empty list and no exception.
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(QBStandInTest, APartPaymentReadsTheBalanceBeforeIt)
{
    // 100 received, 60 of it applied to an invoice that is left with 40.
    TQBStandIn::RunSql(m_file, QStringLiteral(
        "INSERT INTO txns (kind, txn_id, ref_number, customer_id, txn_date, body) VALUES ('ReceivePayment', "
        "'T-PART', 'P1', '%1', '2011-05-01', '<TxnDate>2011-05-01</TxnDate><RefNumber>P1</RefNumber><TotalAmount>"
        "100.00</TotalAmount><AppliedToTxnRet><TxnID>%2</TxnID><TxnType>Invoice</TxnType><TxnDate>2010-03-06</TxnDate>"
        "<RefNumber>3002</RefNumber><BalanceRemaining>40.00</BalanceRemaining><Amount>60.00</Amount>"
        "</AppliedToTxnRet>')")
        .arg(QLatin1StringView(demo::CustomerJones), QLatin1StringView(demo::InvoiceUnpaid)));
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBReceivedPaymentList list;
    list.SetConnection(&connection);
    list.Populate(QString(), QStringLiteral("P1"), 0, 0);
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(list.GetItem(0)->InvoicePayments->Count(), 1);
    EXPECT_EQ(list.GetItem(0)->InvoicePayments->GetItem(0)->Amount, Money(60));
    // The answer states the balance after the payment, so the applied amount is added back: 40 +
    // 60 = 100.
    EXPECT_EQ(list.GetItem(0)->InvoicePayments->GetItem(0)->BalanceRemaining, Money(100));
    EXPECT_EQ(list.GetItem(0)->AmountDue, Money(100));
}

TEST_F(QBStandInTest, ACompanyFileWithoutQBXML41GetsThePaymentQueryAt30)
{
    // Set before the list first turns to the file, since the version found there decides how the
    // query is built.
    TQBStandIn::SetHighestVersion(m_file, QStringLiteral("3.0"));
    TQBConnection connection;
    connection.SetConnectionString(Connection());
    TQBReceivedPaymentList list;
    list.SetConnection(&connection);
    const QString query = list.BuildQuery(QString(), QString(), 0, 0);
    EXPECT_TRUE(query.contains("<?qbxml version=\"3.0\"?>"));
    EXPECT_FALSE(query.contains("IncludeRetElement"));
    // Drops whatever building the query above may have logged, so that the comparison below sees
    // the requests of Populate alone.
    TQBStandIn::ClearRequestLog(m_file);
    list.Populate(QString(), QString(), 0, 0);
    ASSERT_EQ(list.Count(), 3);
    // The component keeps its own default version.
    EXPECT_EQ(Log(), QStringList({"ReceivePaymentQueryRq 2.0 3.0"}));
    // The same payment has an empty memo when the query goes out at 4.1, where the wanted elements
    // are named.
    EXPECT_EQ(list.GetItem(1)->Memo, "Check 1045") << "without IncludeRetElement every element comes";
}
