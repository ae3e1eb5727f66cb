/*
 * Runs the customer, transaction, payment, company and search components against TQBStandIn, which
 * answers from a company file holding demo data. A component takes properties, sends a request on
 * Add, Update, Get or Search, and then holds the values of the answer, so the tests read results
 * from the object that made the call. Refusals come as exceptions whose number CodeOf returns.
 * Some tests go round the components: they hand request text to Serve, or change the state of the
 * file through static calls of TQBStandIn. Connection(), Log() and m_file come from the fixture.
 */
#include "FileSizeLimit.h"
#include "QBDemoCompany.h"
#include "QBStandInFixture.h"
#include "ibqComponents.h"
#include "uQBMoney.h"

#include <QDir>
#include <QLocale>

#include <QFile>
#include <QSet>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

using namespace korv;
using korv::testsvc::TQBStandIn;
namespace demo = korv::testsvc::qbdemo;

namespace {

// E is named by the caller and F deduced. The message must begin with the code and a colon, as in
// "702: ", so each use checks the format too. Returns 0 if nothing was raised; exceptions of other
// types pass through.
template <class E, class F> int CodeOf(F &&call)
{
    try {
        call();
    } catch (const E &e) {
        EXPECT_TRUE(e.Message().startsWith(QString::number(e.Code()) + QStringLiteral(": "))) << qPrintable(e.Message());
        return e.Code();
    }
    return 0;
}

// Whether a writer holds the company file: SQLite refuses a second write
// lock at once when asked not to wait. Never raises.
bool WriterHoldsFile(const QString &file)
{
    sqlite3 *db = nullptr;
    // No busy timeout is set on this connection, so a held lock is reported at once.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // BEGIN IMMEDIATE asks for the write lock without writing. If it is granted, the
        // transaction is rolled back straight away, so that the probe does not hold up the
        // writers. The result of ROLLBACK is not kept, and rc still tells how the lock request
        // went.
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // SQLite may hand out a handle even when opening fails, so it is closed on both paths; closing
    // a null handle does nothing.
    sqlite3_close(db);
    // Only a busy answer counts as held. A file that cannot be opened gives false as well.
    return rc == SQLITE_BUSY;
}

} // namespace

TEST_F(QBStandInTest, CustomerAddChangeAndRefusals)
{
    TibqCustomer customer;
    customer.QBConnectionString = Connection();
    customer.QBXMLVersion = QStringLiteral("4.1");
    // A name is given as plain text, ampersand included, while BillingAddress below takes
    // ready-made XML elements.
    customer.SetProperty("CustomerName", "Baker & Co");
    customer.Config("FirstName=Ann");
    customer.Config("LastName=Baker");
    customer.SetProperty("BillingAddress", "<Addr1>Ann Baker</Addr1><Addr2>1 Oak St</Addr2>");
    customer.SetProperty("TermsId", "80000060-1262304000");
    // Cents, so 150000 is a limit of 1500.00.
    customer.SetCents("CreditLimit", 150000);
    // Places raw XML after the CreditLimit element, for a field the component is not given as a
    // property here. The answer proves that it arrived, since PreferredPaymentMethodName reads
    // "Check".
    customer.Config(QStringLiteral("AppendAfter:CreditLimit=<PreferredPaymentMethodRef><ListID>%1</ListID>"
                                   "</PreferredPaymentMethodRef>")
                        .arg(QLatin1StringView(demo::PaymentCheck)));
    customer.Add();
    const QString id = customer.Property("CustomerId");
    EXPECT_FALSE(id.isEmpty());
    // Only the id of the terms was set; the name comes from the answer to Add.
    EXPECT_EQ(customer.Property("TermsName"), "Net 30");
    EXPECT_EQ(customer.Property("PreferredPaymentMethodName"), "Check");
    EXPECT_EQ(customer.Cents("CreditLimit"), 150000);
    EXPECT_EQ(customer.Config("LastName"), "Baker");

    // Change it through a second reader; the first one's EditSequence is then stale.
    TibqCustomer other;
    other.QBConnectionString = Connection();
    other.GetCustomer(id);
    other.SetProperty("Phone", "5035550999");
    other.Update();
    EXPECT_EQ(other.Property("Phone"), "5035550999");
    customer.SetProperty("Phone", "1");
    // The other reader's update gave the record a new EditSequence, so this one is refused with
    // 3200 and the phone number stays as the other reader set it.
    EXPECT_EQ(CodeOf<EibqCustomer>([&] { customer.Update(); }), 3200);

    TibqCustomer nameless;
    nameless.QBConnectionString = Connection();
    EXPECT_EQ(CodeOf<EibqCustomer>([&] { nameless.Add(); }), 201);
    // The four requests are the Add, the GetCustomer, the update that worked and the stale one
    // that was refused. The nameless Add fails with 201 before it is sent and leaves no entry.
    EXPECT_EQ(Log().size(), 4) << "a customer without a name is not sent";

    TibqCustomer twin;
    twin.QBConnectionString = Connection();
    twin.SetProperty("CustomerName", "Smith & Sons");
    try {
        twin.Add();
        FAIL();
    } catch (const EibqCustomer &e) {
        // The demo company already has a customer of this name, and names must be unique. The
        // message shows the name with a plain ampersand, not its XML escape.
        EXPECT_EQ(e.Code(), 805);
        EXPECT_TRUE(e.Message().contains("\"Smith & Sons\" of the list element")) << qPrintable(e.Message());
    }

    TQBStandIn::SetEditedInQuickBooks(m_file, id, true);
    other.SetProperty("Fax", "1");
    // This reader made the latest change, so its EditSequence is current. The refusal comes from
    // the record being open for editing, which has its own code, 809.
    EXPECT_EQ(CodeOf<EibqCustomer>([&] { other.Update(); }), 809);
    EXPECT_EQ(CodeOf<EibqCustomer>([&] { other.GetCustomer("80000099-1262304000"); }), 702);
}

TEST_F(QBStandInTest, CharactersXmlCannotCarryBecomeBlanksInNamesAndMemos)
{
    const struct {
        const char *name;
        QString bad;
    } cases[] = {
        {"U+0001", QString(QChar(0x0001))},
        {"vertical tab", QString(QChar(0x000B))},
        {"U+001F", QString(QChar(0x001F))},
        {"U+FFFE", QString(QChar(0xFFFE))},
        {"U+FFFF", QString(QChar(0xFFFF))},
        {"lone high surrogate", QString(QChar(0xD83D))},
        {"lone low surrogate", QString(QChar(0xDE97))},
        {"pair reversed", QString(QChar(0xDE97)) + QChar(0xD83D)},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every bad character turns into a blank, so without a running number several cases would
        // give the same name and be refused as duplicates.
        const QString number = QString::number(++n);
        TibqCustomer customer;
        customer.QBConnectionString = Connection();
        customer.SetProperty("CustomerName", "Ann" + c.bad + "Baker " + number);
        customer.Add();
        TibqCustomer read;
        read.QBConnectionString = Connection();
        read.GetCustomer(customer.Property("CustomerId"));
        // One blank stands for each UTF-16 unit. A lone surrogate gives one blank, and the
        // reversed pair, being two units, gives two.
        const QString blanks(c.bad.size(), u' ');
        EXPECT_EQ(read.Property("CustomerName"), "Ann" + blanks + "Baker " + number);

        // The payment names the customer as it was typed, and its memo holds the character too.
        TibqReceivePayment payment;
        payment.QBConnectionString = Connection();
        payment.SetProperty("CustomerName", "Ann" + c.bad + "Baker " + number);
        payment.SetCents("Amount", 1000);
        payment.SetProperty("TransactionDate", "2010-04-02");
        payment.SetProperty("Memo", "Paid" + c.bad + "in full");
        payment.Add();
        EXPECT_EQ(payment.Property("Memo"), "Paid" + blanks + "in full");
        // The name typed with the bad character finds the customer stored with blanks, because the
        // payment's name is changed in the same way.
        EXPECT_EQ(payment.Property("CustomerId"), customer.Property("CustomerId"));
    }

    // A character beyond the first plane, written as its pair, stays.
    TibqCustomer emoji;
    emoji.QBConnectionString = Connection();
    emoji.SetProperty("CustomerName", QString::fromUtf8("Caf\u00e9 \U0001F697"));
    emoji.Add();
    EXPECT_EQ(emoji.Property("CustomerName"), QString::fromUtf8("Caf\u00e9 \U0001F697"));
}

TEST_F(QBStandInTest, TransactionsWithLinesRoundTripAtEveryVersionTheyUse)
{
    // A default-constructed QLocale takes the default in force now, which is put back at the end
    // of the test.
    const QLocale before;
    // German writes a comma before the decimals. Quantities and amounts in requests must keep the
    // point whatever the default locale is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const QString &version : {QStringLiteral("3.0"), QStringLiteral("4.1")}) {
        SCOPED_TRACE(qPrintable(version));
        TibqEstimate estimate;
        TibqSalesOrder order;
        TibqInvoice invoice;
        // The three kinds share their base class, so one body fills and checks them all.
        for (TibqTransaction *t : std::initializer_list<TibqTransaction *>{&estimate, &order, &invoice}) {
            t->QBConnectionString = Connection();
            t->QBXMLVersion = version;
            t->SetProperty("CustomerId", QLatin1StringView(demo::CustomerSmith));
            t->Config(QStringLiteral("ClassId=%1").arg(QLatin1StringView(demo::ClassInstallAudio)));
            t->SetProperty("TransactionDate", "2010-04-01");
            t->SetProperty("Memo", "Dash kit & harness");
            // Makes room for two lines before they are addressed by index.
            t->SetItemCount(2);
            t->SetItemProperty(0, "ItemId", QLatin1StringView(demo::ItemRemoteStarter));
            t->Config(QStringLiteral("Items[0].Quantity=%1").arg(FormatQBDecimal(2)));
            t->SetItemCents(0, "ItemRate", 19900);
            t->SetItemProperty(1, "ItemId", QLatin1StringView(demo::ItemInstallLabor));
            t->Config(QStringLiteral("Items[1].Quantity=%1").arg(FormatQBDecimal(1.5)));
            t->SetItemCents(1, "ItemRate", 7500);
            t->Add();
            EXPECT_FALSE(t->Property("TxnId").isEmpty());
            EXPECT_EQ(t->Config("Items[0].Quantity"), "2.00");
            EXPECT_EQ(t->ItemProperty(0, "ItemName"), "Remote Starter RS-200");
            // The amount of a line is worked out from quantity and rate: 1.5 times 75.00 is
            // 112.50, or 11250 cents.
            EXPECT_EQ(t->ItemCents(1, "ItemAmount"), 11250);
            // The first line is 2 times 199.00, or 398.00; with the 112.50 of the second the
            // subtotal is 510.50.
            EXPECT_EQ(t->Cents("Subtotal"), 39800 + 11250);
            EXPECT_EQ(t->Config("ClassName"), "Install:Audio");
            EXPECT_EQ(t->Property("Memo"), "Dash kit & harness");
        }
        // Read back by id, change a line, update.
        TibqSalesOrder reread;
        reread.QBConnectionString = Connection();
        reread.Get(order.Property("TxnId"));
        EXPECT_EQ(reread.ItemCount(), 2);
        reread.Config("Items[1].Quantity=3.00");
        // The amount read back belongs to the old quantity. Emptying it lets a new one be worked
        // out from the rate: 3 times 75.00 is 225.00.
        reread.SetItemProperty(1, "ItemAmount", QString());
        reread.Update();
        EXPECT_EQ(reread.ItemCents(1, "ItemAmount"), 22500);
    }
    QLocale::setDefault(before);
    EXPECT_TRUE(Log().contains("EstimateAddRq 3.0 3.0"));
    EXPECT_TRUE(Log().contains("InvoiceAddRq 4.1 4.1"));
}

TEST_F(QBStandInTest, QuantityOnSalesOrderCountsEveryOpenOrder)
{
    // Reads the figure from a fresh item search on each call, so that it reflects the file at that
    // moment. The item is built from the first result and needs no request of its own.
    const auto onOrder = [this] {
        TibqObjSearch search;
        search.QBConnectionString = Connection();
        search.QueryType = TibqObjSearch::qtItems;
        search.NameStartsWith = QStringLiteral("Remote Starter");
        search.Search();
        TibqQBObject item;
        item.SetQBResponseAggregate(search.ResultAggregate(0));
        return item.Property("QuantityOnSalesOrder").toInt();
    };
    EXPECT_EQ(onOrder(), 2) << "the open order counts, the closed and invoiced ones do not";
    TibqSalesOrder order;
    order.QBConnectionString = Connection();
    order.Get(QLatin1StringView(demo::SalesOrderOpen));
    order.Config("Items[0].Quantity=5");
    // The old amount is cleared so that it does not contradict the new quantity.
    order.SetItemProperty(0, "ItemAmount", QString());
    order.Update();
    // The new quantity takes the place of the old 2. A sum of 7 would mean that the order was
    // counted twice.
    EXPECT_EQ(onOrder(), 5) << "the order being edited counts with its new quantity";
}

TEST_F(QBStandInTest, AnInvoiceLinkedToAnOrderOnlyOnce)
{
    // Builds the invoice with the general object, whose properties bear the element names of the
    // request and may hold XML. An error passes out of the lambda, which is what lets CodeOf catch
    // it.
    const auto link = [this](const char *order) {
        TibqQBObject object;
        object.QBConnectionString = Connection();
        object.QBXMLVersion = QStringLiteral("6.0");
        object.ObjectType = QStringLiteral("Txn");
        object.ObjectName = QStringLiteral("Invoice");
        object.SetProperty("CustomerRef", "<FullName>Jill Jones</FullName>");
        object.SetProperty("LinkToTxnID", QLatin1StringView(order));
        object.Add();
        return object.Property("TxnID");
    };
    // This first link succeeds and uses up the open order, so the order of these three checks
    // matters.
    EXPECT_FALSE(link(demo::SalesOrderOpen).isEmpty());
    EXPECT_EQ(CodeOf<EibqQBObject>([&] { link(demo::SalesOrderOpen); }), 810);
    // This order was already invoiced in the demo data, so even its first link here is refused.
    EXPECT_EQ(CodeOf<EibqQBObject>([&] { link(demo::SalesOrderInvoiced); }), 810);
}

TEST_F(QBStandInTest, EachSearchKind)
{
    struct Case {
        int type;
        const char *special;
        int count;
    };
    // The counts are those of the demo company and change with its data. The second member is used
    // by qtSpecial searches, which name the list they want; the other kinds leave it empty.
    const Case cases[] = {
        {TibqObjSearch::qtCustomers, "", 21},  {TibqObjSearch::qtItems, "", 28},
        {TibqObjSearch::qtEmployees, "", 3},   {TibqObjSearch::qtEstimates, "", 6},
        {TibqObjSearch::qtInvoices, "", 42},   {TibqObjSearch::qtSalesOrders, "", 13},
        {TibqObjSearch::qtPriceLevels, "", 1}, {TibqObjSearch::qtCustomerTypes, "", 2},
        {TibqObjSearch::qtPaymentMethods, "", 4}, {TibqObjSearch::qtShipMethods, "", 2},
        {TibqObjSearch::qtSpecial, "SalesRep", 1}, {TibqObjSearch::qtSpecial, "StandardTerms", 3},
        {TibqObjSearch::qtSpecial, "DateDrivenTerms", 1}, {TibqObjSearch::qtSpecial, "SalesTaxCode", 2},
        {TibqObjSearch::qtSpecial, "ItemSalesTax", 1}, {TibqObjSearch::qtSpecial, "CustomerMsg", 2},
        {TibqObjSearch::qtSpecial, "Class", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.special);
        TibqObjSearch search;
        search.QBConnectionString = Connection();
        // Every kind must already work at this low version.
        search.QBXMLVersion = QStringLiteral("2.1");
        search.QueryType = c.type;
        search.SpecialQueryType = QLatin1StringView(c.special);
        search.Search();
        EXPECT_EQ(search.ResultCount(), c.count);
    }

    TibqObjSearch search;
    search.QBConnectionString = Connection();
    search.QueryType = TibqObjSearch::qtCustomers;
    search.ActiveStatus = TibqObjSearch::asActiveOnly;
    // The end of the range lies before every name starting with "A", so names beginning with a
    // digit are left, such as the one checked below.
    search.NameRangeEnd = QStringLiteral("A");
    search.Search();
    // Stops the test if there are fewer results, before one is read by index.
    ASSERT_EQ(search.ResultCount(), 3) << "names before \"A\"";
    EXPECT_TRUE(search.ResultAggregate(1).contains("4 Wheel Outfitters"));

    // Reset drops the criteria of the last search but keeps the connection string, which is not
    // set again below.
    search.Reset();
    search.QueryType = TibqObjSearch::qtInvoices;
    search.EntityName = QStringLiteral("Jill Jones");
    search.PaidStatus = TibqObjSearch::psUnpaid;
    search.Search();
    ASSERT_EQ(search.ResultCount(), 1);
    TibqInvoice invoice;
    // Fills an invoice from the search result without a connection; its fields are read from the
    // text.
    invoice.SetQBResponseAggregate(search.ResultAggregate(0));
    EXPECT_EQ(invoice.Cents("BalanceRemaining"), 15000);

    // Transaction searches by customer or number that find nothing: 702; date searches: nothing.
    search.Reset();
    search.QueryType = TibqObjSearch::qtSalesOrders;
    search.RefNumber = QStringLiteral("9999");
    // A search by number that matches nothing is an error, 702, whereas the date search further
    // down ends normally with no results.
    EXPECT_EQ(CodeOf<EibqObjSearch>([&] { search.Search(); }), 702);
    search.Reset();
    search.QueryType = TibqObjSearch::qtInvoices;
    search.EntityName = QStringLiteral("Allen Audio");
    EXPECT_EQ(CodeOf<EibqObjSearch>([&] { search.Search(); }), 702);
    search.Reset();
    search.QueryType = TibqObjSearch::qtSalesOrders;
    search.TransactionDateStart = QStringLiteral("2011-01-01");
    search.TransactionDateEnd = QStringLiteral("2011-12-31");
    search.Search();
    EXPECT_EQ(search.ResultCount(), 0);

    TQBStandIn::SetEmployeeAccess(m_file, false);
    search.Reset();
    search.QueryType = TibqObjSearch::qtEmployees;
    // Access to employee data has been turned off for the file, so the same search that found
    // three employees is refused with 817.
    EXPECT_EQ(CodeOf<EibqObjSearch>([&] { search.Search(); }), 817);
}

TEST_F(QBStandInTest, ConnectionRefusalsAndInjectedCodes)
{
    // Gives 0 when the company can be read and the code of the refusal otherwise. A new component
    // is made for each call, so no connection is carried over from one check to the next.
    const auto probe = [this](const QString &connection, const QString &version = QStringLiteral("2.0")) {
        TibqCompany company;
        company.QBConnectionString = connection;
        company.QBXMLVersion = version;
        return CodeOf<EibqCompany>([&] { company.GetCompanyInfo(); });
    };
    // A version beyond those supported is refused with its own code.
    EXPECT_EQ(probe(Connection(), QStringLiteral("14.0")), 751);

    for (const int code : {606, 851, 602, 809}) {
        // Each injection replaces the one before and stays in force until it is cleared.
        TQBStandIn::InjectError(m_file, QStringLiteral("CompanyQueryRq"), code, QStringLiteral("injected"));
        EXPECT_EQ(probe(Connection()), code);
    }
    // Code 0 ends the injection; the checks that follow would otherwise still meet 809.
    TQBStandIn::InjectError(m_file, QStringLiteral("CompanyQueryRq"), 0, QString());

    TQBStandIn::SetDialogOpen(m_file, true);
    // An open dialog makes the request fail with 608, and it is closed again before the next
    // check.
    EXPECT_EQ(probe(Connection()), 608);
    TQBStandIn::SetDialogOpen(m_file, false);

    TQBStandIn::SetAllowEveryApplication(m_file, false);
    // The first try of an unknown application is refused, and the name is known from then on, so
    // the very same call succeeds next time.
    EXPECT_EQ(probe(Connection(QStringLiteral("Newcomer"))), 611);
    EXPECT_EQ(probe(Connection(QStringLiteral("Newcomer"))), 0) << "allowed from the next try";
    TQBStandIn::SetAllowEveryApplication(m_file, true);

    // A kept connection holds its file; another file is refused meanwhile.
    TibqQBObject kept;
    kept.QBConnectionString = Connection();
    // Opens the connection explicitly, so that it outlives a single request and keeps its file in
    // use.
    kept.OpenQBConnection();
    const QString otherFile = m_file + QStringLiteral(".other.qbw");
    TQBStandIn::SeedDemoCompany(otherFile);
    EXPECT_EQ(probe(QStringLiteral("ApplicationName = \"KORV\" CompanyFile = \"%1\"").arg(otherFile)), 602);
    // Releases the first file; the same probe of the other one now works, which shows that the
    // refusal came from the kept connection.
    kept.CloseQBConnection();
    EXPECT_EQ(probe(QStringLiteral("ApplicationName = \"KORV\" CompanyFile = \"%1\"").arg(otherFile)), 0);
}

TEST_F(QBStandInTest, PaymentsApplyToInvoicesAndAddressesSplit)
{
    TibqReceivePayment payment;
    payment.QBConnectionString = Connection();
    payment.QBXMLVersion = QStringLiteral("4.1");
    payment.SetProperty("CustomerName", "Jill Jones");
    // Cents here, while the PaymentAmount in the XML below is a decimal; both say 100.00.
    payment.SetCents("Amount", 10000);
    payment.SetProperty("PaymentMethodId", QLatin1StringView(demo::PaymentCheck));
    payment.SetProperty("TransactionDate", "2010-04-02");
    payment.SetProperty("RefNumber", "1234");
    // With atCustom the payment goes to the invoices listed in AppliedToTransactionDetails, by the
    // amounts given there.
    payment.ApplyTo = TibqReceivePayment::atCustom;
    payment.Config(QStringLiteral("AppliedToTransactionDetails=<AppliedToTxnAdd><TxnID>%1</TxnID><PaymentAmount>100.00"
                                  "</PaymentAmount></AppliedToTxnAdd>")
                       .arg(QLatin1StringView(demo::InvoiceUnpaid)));
    payment.Add();
    EXPECT_FALSE(payment.Property("TxnId").isEmpty());

    TibqInvoice invoice;
    invoice.QBConnectionString = Connection();
    invoice.Get(QLatin1StringView(demo::InvoiceUnpaid));
    // The invoice had 150.00 open, and 100.00 of it is now paid, which leaves 50.00. The applied
    // amount is reported as a negative figure.
    EXPECT_EQ(invoice.Cents("BalanceRemaining"), 5000);
    EXPECT_EQ(invoice.Cents("AppliedAmount"), -10000);

    TibqCustomer customer;
    customer.QBConnectionString = Connection();
    customer.GetCustomer(QLatin1StringView(demo::CustomerSmith));
    TibqAddress address;
    // An address property is a piece of XML. TibqAddress splits it into fields, and the same
    // object takes the company's address further down.
    address.SetQBResponseAggregate(customer.Property("BillingAddress"));
    EXPECT_EQ(address.Property("Addr1"), "Smith & Sons");
    EXPECT_EQ(address.Property("City"), "Portland");
    EXPECT_EQ(customer.Property("CreditCardNumber"), "4111111111111111");

    TibqCompany company;
    company.QBConnectionString = Connection();
    company.GetCompanyInfo();
    EXPECT_EQ(company.Property("CompanyName"), QLatin1StringView(demo::CompanyName));
    address.SetQBResponseAggregate(company.Property("Address"));
    EXPECT_EQ(address.Property("PostalCode"), "97201");
}

TEST_F(QBStandInTest, NewTransactionsAreNumberedAfterTheHighestNumberOfTheirKind)
{
    // Adds an invoice, order or estimate with one line and returns the number it was stored under.
    // An empty number asks the file to choose one.
    const auto add = [this](TibqTransaction &t, const QString &number) {
        t.QBConnectionString = Connection();
        t.QBXMLVersion = QStringLiteral("4.1");
        t.SetProperty("CustomerId", QLatin1StringView(demo::CustomerJones));
        t.SetProperty("RefNumber", number);
        t.SetItemProperty(0, "ItemId", QLatin1StringView(demo::ItemX100));
        t.Config(QStringLiteral("Items[0].Quantity=1"));
        t.Add();
        return t.Property("RefNumber");
    };
    // The demo company's highest numbers: estimate 5207, sales order 5210, invoice 5206.
    const struct {
        const char *Kind;
        std::function<std::unique_ptr<TibqTransaction>()> Make;
        const char *Next;
    } kinds[] = {
        {"Estimate", [] { return std::make_unique<TibqEstimate>(); }, "5208"},
        {"SalesOrder", [] { return std::make_unique<TibqSalesOrder>(); }, "5211"},
        {"Invoice", [] { return std::make_unique<TibqInvoice>(); }, "5207"},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.Kind);
        auto first = kind.Make(), second = kind.Make(), typed = kind.Make(), afterTyped = kind.Make();
        const QString one = add(*first, QString());
        // Numbers are counted for each kind separately: estimates and invoices continue from their
        // own highest number, not from a common one.
        EXPECT_EQ(one, QLatin1StringView(kind.Next));
        EXPECT_EQ(add(*second, QString()), QString::number(one.toLongLong() + 1)) << "consecutive";
        EXPECT_EQ(add(*typed, "W-77"), "W-77") << "a typed number is kept";
        // A deleted transaction's number is not handed out again.
        TQBStandIn::RunSql(m_file, QStringLiteral("DELETE FROM txns WHERE txn_id = '%1'").arg(first->Property("TxnId")));
        // For estimates the first was 5208 and the second 5209. The deleted 5208 is not filled
        // again, and W-77 does not disturb the count, so the next is 5210.
        EXPECT_EQ(add(*afterTyped, QString()), QString::number(one.toLongLong() + 2));
        // Read back, the number is the one the answer gave.
        auto reread = kind.Make();
        reread->QBConnectionString = Connection();
        // Taken from the second transaction, because the first has been deleted from the file.
        reread->Get(second->Property("TxnId"));
        EXPECT_EQ(reread->Property("RefNumber"), second->Property("RefNumber"));
    }
    // The transactions list (the Transactions page's "Item Number") finds the new invoice by its number.
    const auto listed = TQBStandIn::Serve(
        {m_file, QStringLiteral("KORV"), QStringLiteral("4.1"), {},
         QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                        "<TransactionQueryRq><RefNumber>5208</RefNumber><TransactionTypeFilter><TxnTypeFilter>Invoice"
                        "</TxnTypeFilter></TransactionTypeFilter></TransactionQueryRq></QBXMLMsgsRq></QBXML>")});
    // The demo invoices end at 5206. The loop stored 5207, which it deleted, and then 5208, the
    // one searched for. The type filter keeps other kinds with the same number out of the count.
    EXPECT_EQ(listed.Text.count(QStringLiteral("<TransactionRet>")), 1) << qPrintable(listed.Text);
}

TEST_F(QBStandInTest, ARefusedPaymentLeavesEveryInvoiceAsItWas)
{
    // EditSequence is compared along with the amounts, so that a change which was written and then
    // taken back by a second write would show as well.
    const auto invoiceState = [this] {
        TibqInvoice invoice;
        invoice.QBConnectionString = Connection();
        invoice.Get(QLatin1StringView(demo::InvoiceUnpaid));
        return std::make_tuple(invoice.Cents("BalanceRemaining"), invoice.Cents("AppliedAmount"),
                               invoice.Property("EditSequence"));
    };
    // Asks for all payments through Serve and counts the elements in the answer, since a payment
    // could be stored without touching an invoice.
    const auto paymentCount = [this] {
        const auto reply = TQBStandIn::Serve(
            {m_file, QStringLiteral("KORV"), QStringLiteral("4.1"), {},
             QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq "
                            "onError=\"stopOnError\"><ReceivePaymentQueryRq/></QBXMLMsgsRq></QBXML>")});
        EXPECT_EQ(reply.Error, 0);
        return reply.Text.count(QStringLiteral("<ReceivePaymentRet>"));
    };
    const auto before = invoiceState();
    const auto paymentsBefore = paymentCount();
    // The comparison below rests on this invoice having 150.00 open to begin with.
    ASSERT_EQ(std::get<0>(before), 15000);
    // 10.00 to an open invoice, 20.00 to an id the file does not hold; sent twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TibqReceivePayment payment;
        payment.QBConnectionString = Connection();
        payment.QBXMLVersion = QStringLiteral("4.1");
        payment.SetProperty("CustomerName", "Jill Jones");
        // Matches the sum of the two parts, 10.00 and 20.00, so the total gives no reason for a
        // refusal.
        payment.SetCents("Amount", 3000);
        payment.SetProperty("TransactionDate", "2010-04-02");
        payment.ApplyTo = TibqReceivePayment::atCustom;
        // The valid invoice comes first in the list. Anything applied to it must be undone when
        // the second id turns out to be unknown.
        payment.Config(QStringLiteral("AppliedToTransactionDetails=<AppliedToTxnAdd><TxnID>%1</TxnID><PaymentAmount>10.00"
                                      "</PaymentAmount></AppliedToTxnAdd><AppliedToTxnAdd><TxnID>99999-1262304000</TxnID>"
                                      "<PaymentAmount>20.00</PaymentAmount></AppliedToTxnAdd>")
                           .arg(QLatin1StringView(demo::InvoiceUnpaid)));
        // 702 is the code for an id that is not in the file. A second identical try gives the same
        // answer, so the first left nothing that changes the outcome.
        EXPECT_EQ(CodeOf<EibqReceivePayment>([&] { payment.Add(); }), 702) << attempt;
    }
    EXPECT_EQ(invoiceState(), before);
    EXPECT_EQ(paymentCount(), paymentsBefore) << "no payment stored";
}

TEST_F(QBStandInTest, TwoWritersAtOnceBothSucceed)
{
    // korv and "korv-quickbooks send" adding invoices to one file at the same time.
    const auto invoiceAdd = [](int lines) {
        // By name: each is a search of the item list.
        const QString line = QStringLiteral("<InvoiceLineAdd><ItemRef><FullName>audio:amplifiers:x100</FullName></ItemRef>"
                                            "<Quantity>1</Quantity></InvoiceLineAdd>");
        // Builds an invoice request with the given number of equal lines.
        return QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.1\"?><QBXML><QBXMLMsgsRq "
                              "onError=\"stopOnError\"><InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID>"
                              "</CustomerRef>%2</InvoiceAdd></InvoiceAddRq></QBXMLMsgsRq></QBXML>")
            .arg(QLatin1StringView(demo::CustomerJones), line.repeated(lines));
    };
    // Returns a failure as text, so the threads merely collect replies and the checks are made
    // later on the main thread.
    const auto serve = [this](const QString &text) {
        const auto reply = TQBStandIn::Serve({m_file, QStringLiteral("KORV"), QStringLiteral("4.1"), {}, text});
        return reply.Error == 0 ? reply.Text : QStringLiteral("ERROR ") + reply.Text;
    };
    QStringList replies;

    // A long invoice's items are looked up one by one inside its frame, which
    // holds the file from its start; the second writer comes while that goes
    // on and waits for it. (Its request log line shows only once it commits.)
    // Long enough to be seen, short enough that the second one's wait (5
    // seconds at most) covers it under a sanitizer on a busy machine.
    constexpr int LongInvoiceLines = 100;
    QString longReply;
    std::atomic<bool> longDone = false;
    // The thread writes longReply before it sets the flag. The main thread reads the flag while
    // waiting, but the reply only after join.
    std::jthread longWriter([&] {
        longReply = serve(invoiceAdd(LongInvoiceLines));
        longDone = true;
    });
    bool held = false;
    // Ends when the lock is seen or the long writer has finished. In the second case held stays
    // false and the check below reports that the two did not overlap.
    while (!longDone && !(held = WriterHoldsFile(m_file)))
        std::this_thread::yield();
    EXPECT_TRUE(held) << "the first writer was not seen holding the file";
    // Sent while the long invoice is being written; it must wait for the lock and then succeed,
    // not fail as busy.
    replies << serve(invoiceAdd(1));
    longWriter.join();
    replies << longReply;

    // And many small ones side by side.
    constexpr int PerWriter = 10;
    // Each thread appends to a list of its own, so the lists need no lock.
    QStringList sideBySide[2];
    const auto writer = [&](QStringList &out) {
        for (int i = 0; i < PerWriter; ++i)
            out << serve(invoiceAdd(1));
    };
    // A thread copies its arguments; std::ref makes it fill the list declared here.
    std::jthread first(writer, std::ref(sideBySide[0]));
    std::jthread second(writer, std::ref(sideBySide[1]));
    // A jthread would join by itself only at the end of the test, but the lists are read right
    // after this.
    first.join();
    second.join();
    replies << sideBySide[0] << sideBySide[1];

    QSet<QString> numbers;
    for (const QString &reply : replies) {
        EXPECT_TRUE(reply.contains("statusCode=\"0\"")) << qPrintable(reply.left(300));
        const qsizetype at = reply.indexOf("<RefNumber>");
        // Cuts from the opening tag to the closing one. The tag stays in the text, which does no
        // harm to the comparison.
        numbers.insert(reply.mid(at, reply.indexOf("</RefNumber>", at) - at));
    }
    // There are 22 replies: the long invoice, the one that waited, and ten from each of the two
    // threads. Two writers that drew the same number would make the set smaller.
    EXPECT_EQ(numbers.size(), replies.size()) << "every invoice has a number of its own";
}

// A disk that fills while the demo company is written: the error names the
// company file, and neither it nor its partial copy is left behind.
TEST(QBStandInSeed, AFullDiskNamesTheCompanyFileAndLeavesNothing)
{
    // A folder used by this test alone, so that the listing at the end shows what the failed
    // seeding left.
    const QString folder = test::Folders().root + QStringLiteral("/full-seed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Demo Company.qbw");
    // Stays empty if no exception comes, and the check of its beginning then fails.
    QString message;
    try {
        // Not a whole number of pages: the write that reaches it is cut short.
        const test::FileSizeLimit limit(10000);
        // The limit lives inside the try block, so it is lifted before the handler and the checks
        // run.
        TQBStandIn::SeedDemoCompany(file);
    } catch (const Exception &e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write the company file \"%1\".").arg(file)))
        << message.toStdString();
    // Hidden entries are listed too, so that a partial copy under a hidden name would also be
    // found.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
