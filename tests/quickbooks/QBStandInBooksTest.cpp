// What a peer's requests may do to the stand-in's books and store: a
// customer's place in its tree, the links a deletion leaves, and the rows
// kept for the peer.

#include "QBAmounts.h"
#include "QBDemoCompany.h"
#include "QBMessageSets.h"
#include "QBStandInFixture.h"
#include "XmlTree.h"

#include <QFile>

#include <sqlite3.h>

using namespace korv;
using namespace korv::testsvc;
namespace demo = korv::testsvc::qbdemo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each helper builds qbXML text, hands it to TQBStandIn::Serve for the fixture's company file and
// reads the reply as a tree. Count and Exec open the same file with sqlite directly, so a test can
// compare what a peer is told with what is stored, or fill tables that would take thousands of
// requests.
class QBStandInBooksTest : public QBStandInTest {
protected:
    // The version here is the frame's, apart from the one written inside the text, so a test can
    // make the two disagree. Nothing is expected of the reply, which lets refused sets be looked
    // at too.
    TQBStandInReply Serve(const QString &text, const QString &version = u"13.0"_s,
                          const QString &application = u"KORV"_s)
    {
        TQBStandInRequest frame;
        frame.CompanyFile = m_file;
        frame.Application = application;
        frame.Version = version;
        frame.Text = text;
        return TQBStandIn::Serve(frame);
    }
    // The answer element of one request sent alone.
    std::unique_ptr<TXmlNode> Send(const QString &request)
    {
        // Error 0 says that the set was answered, not that the request succeeded: a refused
        // request comes back with Error 0 and its own statusCode, which the caller checks.
        const TQBStandInReply reply =
            Serve(u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"_s +
                  request + u"</QBXMLMsgsRq></QBXML>"_s);
        EXPECT_EQ(reply.Error, 0) << reply.Text.toStdString();
        // The parsed document is a temporary, gone at the end of this statement; TakeChild hands
        // the answer over to the caller so that it outlives the document.
        return ParseXmlTree(reply.Text)->FirstChild(u"QBXMLMsgsRs"_s)->TakeChild(0);
    }
    std::unique_ptr<TXmlNode> Customer(const QString &id)
    {
        // Null means that no such customer was answered. Taking child 0 relies on the CustomerRet
        // being the first child of the answer.
        auto rs = Send(u"<CustomerQueryRq><ListID>%1</ListID></CustomerQueryRq>"_s.arg(id));
        return rs->FirstChild(u"CustomerRet"_s) ? rs->TakeChild(0) : nullptr;
    }
    // "FullName Balance TotalBalance" of a customer.
    QString Described(const QString &id)
    {
        const auto ret = Customer(id);
        return ret ? u"%1 %2 %3"_s.arg(ret->ChildText(u"FullName"_s), ret->ChildText(u"Balance"_s),
                                        ret->ChildText(u"TotalBalance"_s))
                   : u"(none)"_s;
    }
    std::unique_ptr<TXmlNode> ModCustomer(const QString &id, const QString &elements)
    {
        // The sequence is read just before the change, so a refusal comes from the elements under
        // test and not from a stale EditSequence. The customer must exist, as the result is used
        // at once.
        const QString sequence = Customer(id)->ChildText(u"EditSequence"_s);
        return Send(u"<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>%2</EditSequence>%3</CustomerMod>"
                    "</CustomerModRq>"_s.arg(id, sequence, elements));
    }
    std::unique_ptr<TXmlNode> Txn(const QString &kind, const QString &id)
    {
        // Linked transactions are asked for explicitly, because Links reads the LinkedTxn elements
        // of this answer.
        auto rs = Send(u"<%1QueryRq><TxnID>%2</TxnID><IncludeLinkedTxns>true</IncludeLinkedTxns></%1QueryRq>"_s.arg(kind, id));
        return rs->FirstChild(kind + u"Ret"_s) ? rs->TakeChild(0) : nullptr;
    }
    static QStringList Links(const TXmlNode &ret)
    {
        QStringList links;
        for (int i = 0; i < ret.ChildCount(); ++i)
            if (ret.Child(i)->Name() == u"LinkedTxn"_s)
                links << ret.Child(i)->ChildText(u"TxnID"_s);
        return links;
    }
    qint64 Count(const char *sql) const
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        // The count stays -1 unless a row comes, so a statement that fails to prepare cannot pass
        // for a count of 0. A max() over an empty table does give a row, whose NULL reads as 0.
        qint64 count = -1;
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }
    void Exec(const char *sql) const
    {
        // Outside a transaction sqlite commits the statement by itself, so the rows are in the
        // file before the next Serve. ASSERT_EQ leaves this method alone, not the test that called
        // it.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // A set with its own id that only asks.
    TQBStandInReply Query(const QString &id, const QString &attribute = u"newMessageSetID"_s)
    {
        // With newMessageSetID the set is delivered under that id; with oldMessageSetID it asks
        // what became of an earlier one.
        return Serve(u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\" "
                     "%1=\"%2\"><HostQueryRq/></QBXMLMsgsRq></QBXML>"_s.arg(attribute, id));
    }
};

TEST_F(QBStandInBooksTest, ANameOrParentThatWouldBreakTheTreeIsRefusedAndLeavesTheBalances)
{
    const QString jones = QLatin1StringView(demo::CustomerJones), truck = QLatin1StringView(demo::JobJonesTruck);
    const QString before = Described(jones);
    // In the requests %1 stands for her ListID, %2 for her current EditSequence and %3 for her
    // job's ListID.
    const struct {
        const char *what;
        QString request;
    } cases[] = {
        {"a colon in a new name",
         u"<CustomerAddRq><CustomerAdd><Name>Jill Jones:Ghost</Name><OpenBalance>1000.00</OpenBalance></CustomerAdd>"
         "</CustomerAddRq>"_s},
        {"a colon in a changed name", u"<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>%2</EditSequence>"
                                      "<Name>Ghost:Jill</Name></CustomerMod></CustomerModRq>"_s},
        {"her own job as her parent", u"<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>%2</EditSequence>"
                                      "<ParentRef><ListID>%3</ListID></ParentRef></CustomerMod></CustomerModRq>"_s},
        {"herself as her parent", u"<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>%2</EditSequence>"
                                  "<ParentRef><ListID>%1</ListID></ParentRef></CustomerMod></CustomerModRq>"_s},
    };
    for (const auto &c : cases) {
        const QString sequence = Customer(jones)->ChildText(u"EditSequence"_s);
        // replace fills a marker wherever it occurs and leaves a text without it alone. The first
        // case has no markers and the last has %1 twice, so one chain serves them all.
        const auto rs = Send(QString(c.request).replace(u"%1"_s, jones).replace(u"%2"_s, sequence).replace(u"%3"_s, truck));
        EXPECT_NE(rs->Attribute(u"statusCode"_s), u"0"_s) << c.what;
        EXPECT_FALSE(rs->Attribute(u"statusMessage"_s).isEmpty()) << c.what;
        EXPECT_EQ(Described(jones), before) << c.what;
        // The full name holds blanks itself, so it is cut from the end: "Jill Jones:Truck Remote
        // Start 0.00 0.00" up to the third field from the end leaves the name without its two
        // balances.
        EXPECT_EQ(Described(truck).section(u' ', 0, -3), u"Jill Jones:Truck Remote Start"_s) << c.what;
    }
}

TEST_F(QBStandInBooksTest, ARenameOrMoveCarriesToTheJobsAndTotalsFollowTheParentReference)
{
    const QString jones = QLatin1StringView(demo::CustomerJones), truck = QLatin1StringView(demo::JobJonesTruck);
    const QString allen = QLatin1StringView(demo::CustomerAllen);
    // Her job has a balance of its own.
    const auto invoiced = Send(u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                               "<InvoiceLineAdd><ItemRef><ListID>%2</ListID></ItemRef><Quantity>1</Quantity>"
                               "<Rate>33.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"_s
                                   .arg(truck, QLatin1StringView(demo::ItemInstallLabor)));
    ASSERT_EQ(invoiced->Attribute(u"statusCode"_s), u"0"_s) << invoiced->OuterXml().toStdString();
    const QString total = Customer(jones)->ChildText(u"TotalBalance"_s);
    const QString truckBalance = Customer(truck)->ChildText(u"Balance"_s);
    // The starting point is checked first: with 150.00 of her own and 33.00 of the job, her total
    // is 183.00. Hundredths compares whole numbers instead of text.
    ASSERT_EQ(Hundredths(total), Hundredths(Customer(jones)->ChildText(u"Balance"_s)) + Hundredths(truckBalance));
    // With a job balance of zero the totals below would agree wherever the job was counted.
    ASSERT_NE(Hundredths(truckBalance), 0);

    ASSERT_EQ(ModCustomer(jones, u"<Name>Jill Smith</Name>"_s)->Attribute(u"statusCode"_s), u"0"_s);
    EXPECT_EQ(Customer(truck)->ChildText(u"FullName"_s), u"Jill Smith:Truck Remote Start"_s);
    // The job must still count for her although its name now begins differently; a total gathered
    // by the old name would lose it here and give it to the new Jill Jones below.
    EXPECT_EQ(Customer(jones)->ChildText(u"TotalBalance"_s), total);
    // A new customer under the old name owns nothing of hers.
    const auto added = Send(u"<CustomerAddRq><CustomerAdd><Name>Jill Jones</Name></CustomerAdd></CustomerAddRq>"_s);
    ASSERT_EQ(added->Attribute(u"statusCode"_s), u"0"_s) << added->OuterXml().toStdString();
    EXPECT_EQ(added->FirstChild(u"CustomerRet"_s)->ChildText(u"TotalBalance"_s), u"0.00"_s);

    // Her job moved under another customer takes its balance along.
    const QString allenBefore = Customer(allen)->ChildText(u"TotalBalance"_s);
    ASSERT_EQ(ModCustomer(truck, u"<ParentRef><ListID>%1</ListID></ParentRef>"_s.arg(allen))->Attribute(u"statusCode"_s),
              u"0"_s);
    EXPECT_EQ(Customer(truck)->ChildText(u"FullName"_s), u"Allen Audio:Truck Remote Start"_s);
    // With the job gone her total falls back to her own balance, and the 33.00 turns up in the
    // other customer's total instead.
    EXPECT_EQ(Customer(jones)->ChildText(u"TotalBalance"_s), Customer(jones)->ChildText(u"Balance"_s));
    EXPECT_EQ(Hundredths(Customer(allen)->ChildText(u"TotalBalance"_s)),
              Hundredths(allenBefore) + Hundredths(truckBalance));
}

TEST_F(QBStandInBooksTest, ADeletedInvoiceLetsGoOfItsOrderAndALinkedOrderIsNotDeleted)
{
    const QString order = QLatin1StringView(demo::SalesOrderInvoiced), invoice = QLatin1StringView(demo::InvoicePaid);
    // While the invoice stands, its order stays, and so do both links.
    const auto refused = Send(u"<TxnDelRq><TxnDelType>SalesOrder</TxnDelType><TxnID>%1</TxnID></TxnDelRq>"_s.arg(order));
    EXPECT_EQ(refused->Attribute(u"statusCode"_s), u"3170"_s) << refused->OuterXml().toStdString();
    // The query must still find the order, as a refused deletion may not have removed it.
    ASSERT_TRUE(Txn(u"SalesOrder"_s, order));
    EXPECT_EQ(Links(*Txn(u"Invoice"_s, invoice)), QStringList{order});

    const auto deleted = Send(u"<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>%1</TxnID></TxnDelRq>"_s.arg(invoice));
    ASSERT_EQ(deleted->Attribute(u"statusCode"_s), u"0"_s) << deleted->OuterXml().toStdString();
    const auto reopened = Txn(u"SalesOrder"_s, order);
    EXPECT_EQ(Links(*reopened), QStringList{});
    // The mark follows the link: once the invoice is gone, the order counts as open again and may
    // be linked anew.
    EXPECT_EQ(reopened->ChildText(u"IsFullyInvoiced"_s), u"false"_s);
    // So it can be invoiced again.
    const auto again = Send(u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                            "<LinkToTxnID>%2</LinkToTxnID><InvoiceLineAdd><ItemRef><ListID>%3</ListID></ItemRef>"
                            "<Quantity>2</Quantity><Rate>75.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"_s
                                .arg(QLatin1StringView(demo::CustomerSmith), order,
                                     QLatin1StringView(demo::ItemInstallLabor)));
    EXPECT_EQ(again->Attribute(u"statusCode"_s), u"0"_s) << again->OuterXml().toStdString();
}

TEST_F(QBStandInBooksTest, WhatThePeerMakesTheStandInKeepIsBounded)
{
    // Asks for sets that never ran: only the newest are kept as given up.
    const int asks = TQBMessageSets::GivenUpPerApplication + 50;
    for (int i = 0; i < asks; ++i)
        Serve(u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\" "
              "oldMessageSetID=\"never-%1\"/></QBXML>"_s.arg(i));
    // Each ask about an unknown id leaves a row. Fifty more are asked than may stay, so an exact
    // match shows that the surplus was dropped.
    EXPECT_EQ(Count("SELECT count(*) FROM message_set_ids"), TQBMessageSets::GivenUpPerApplication);
    EXPECT_LE(Count("SELECT count(*) FROM request_log"), 1000);
    // The newest is still given up.
    const TQBStandInReply late = Serve(u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq "
                                       "onError=\"stopOnError\" newMessageSetID=\"never-%1\"><CustomerAddRq><CustomerAdd>"
                                       "<Name>Late</Name></CustomerAdd></CustomerAddRq></QBXMLMsgsRq></QBXML>"_s.arg(asks - 1));
    // Once an id was asked about without having run, a set delivered late under it is answered
    // with 9002.
    EXPECT_TRUE(late.Text.contains(u"messageSetStatusCode=\"9002\""_s)) << late.Text.toStdString();

    // A version QuickBooks does not speak is refused, and logged short.
    const QString huge(1024 * 1024, u'9');
    const QString query = u"<QBXMLMsgsRq onError=\"stopOnError\"><HostQueryRq/></QBXMLMsgsRq></QBXML>"_s;
    // The huge version stands once in the frame and once in the text, beside a good one in the
    // other place, so both are tried on their own. The last two are a version of three parts and a
    // frame that differs from its text.
    const struct {
        QString frame, text;
    } versions[] = {
        {huge, u"<?qbxml version=\"13.0\"?><QBXML>"_s + query},
        {u"13.0"_s, u"<?qbxml version=\""_s + huge + u"\"?><QBXML>"_s + query},
        {u"13.0"_s, u"<?qbxml version=\"13.0.1\"?><QBXML>"_s + query},
        {u"14.0"_s, u"<?qbxml version=\"13.0\"?><QBXML>"_s + query},
    };
    for (const auto &v : versions) {
        const TQBStandInReply reply = Serve(v.text, v.frame);
        EXPECT_EQ(reply.Error, 751) << reply.Text.left(200).toStdString();
        // The reply must not repeat the megabyte it was sent; the message above is cut for the
        // same reason.
        EXPECT_LT(reply.Text.size(), 200);
    }
    EXPECT_LT(Count("SELECT max(length(version) + length(text_version)) FROM request_log"), 100);

    // Sets that ran: the newest ids of each application are kept, and of
    // all; an ask for a recent one still learns that it ran.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10050) "
         "INSERT INTO message_set_ids(application, id, ran, seen) SELECT 'KORV', 'ran-' || i, 1, i FROM n");
    Query(u"ran-last"_s);
    EXPECT_EQ(Count("SELECT count(*) FROM message_set_ids WHERE ran = 1 AND application = 'KORV'"),
              TQBMessageSets::RanPerApplication);
    for (const QString &recent : {u"ran-last"_s, u"ran-10050"_s}) {
        const TQBStandInReply asked = Query(recent, u"oldMessageSetID"_s);
        EXPECT_TRUE(asked.Text.contains(u"messageSetStatusCode=\"9005\""_s)) << asked.Text.toStdString();
    }
    // An id let go is never taken for one that never ran: asked about, or
    // its set delivered again, it gets "ran, answer not kept", and the set
    // runs nothing.
    const auto status = [](const TQBStandInReply &reply) {
        // The searched text is 22 characters long, so mid starts at the code itself and section
        // ends it at the closing quote. Without the attribute the result is empty and matches no
        // expected code.
        const qsizetype at = reply.Text.indexOf(u"messageSetStatusCode=\""_s);
        return at < 0 ? QString() : reply.Text.mid(at + 22).section(u'"', 0, 0);
    };
    // Their rows are really gone, so the 9005 that follows has to come from what is kept of
    // forgotten ids.
    EXPECT_EQ(Count("SELECT count(*) FROM message_set_ids WHERE id IN ('ran-1', 'ran-51')"), 0);
    for (const QString &old : {u"ran-1"_s, u"ran-51"_s})
        EXPECT_EQ(status(Query(old, u"oldMessageSetID"_s)), u"9005"_s) << old.toStdString();
    const TQBStandInReply again = Serve(u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq "
                                        "onError=\"stopOnError\" newMessageSetID=\"ran-2\"><CustomerAddRq><CustomerAdd>"
                                        "<Name>Twice</Name></CustomerAdd></CustomerAddRq></QBXMLMsgsRq></QBXML>"_s);
    EXPECT_EQ(status(again), u"9005"_s) << again.Text.toStdString();
    // The status alone would not show whether the add was carried out; the name is used nowhere
    // else in this test.
    EXPECT_EQ(Count("SELECT count(*) FROM lists WHERE name = 'Twice'"), 0);
    // An id that was never used must still get 9002, or the record of forgotten ids would be
    // answering 9005 to anything.
    EXPECT_EQ(status(Query(u"ran-never"_s, u"oldMessageSetID"_s)), u"9002"_s);

    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 95000) "
         "INSERT INTO message_set_ids(application, id, ran, seen) SELECT 'app-' || (i % 10), 'ran-' || i, 1, "
         "20000 + i FROM n");
    // The 95000 rows are spread over ten applications, 9500 each, with seen from 20001 on. KORV's
    // earlier bulk rows are therefore older than these, and it is the bound over all applications
    // that this set brings into play.
    Query(u"ran-after"_s);
    EXPECT_EQ(Count("SELECT count(*) FROM message_set_ids WHERE ran = 1"), TQBMessageSets::RanInAll);
    // Let go by the bound in all, and the filter stays within its words.
    EXPECT_EQ(status(Query(u"ran-100"_s, u"oldMessageSetID"_s)), u"9005"_s);
    EXPECT_EQ(status(Query(u"ran-never-2"_s, u"oldMessageSetID"_s)), u"9002"_s);
    // Checked before the highest word, since an empty table would read as 0 there and pass. A word
    // holds 64 bits, so word numbers must stay below ForgottenBits / 64.
    EXPECT_GT(Count("SELECT count(*) FROM message_set_ids_forgotten"), 0);
    EXPECT_LT(Count("SELECT max(word) FROM message_set_ids_forgotten"), TQBMessageSets::ForgottenBits / 64);
}

} // namespace
