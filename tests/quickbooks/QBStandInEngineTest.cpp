// The stand-in's answers to qbXML requests sent straight to it: customer
// balances as transactions come and go, the numbers it gives, and a company
// file of the earlier format.

#include "QBAmounts.h"
#include "QBDemoCompany.h"
#include "QBStandInFixture.h"
#include "XmlTree.h"

#include <QFile>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>

namespace korv::testsvc {
// The schema and demo data of the earlier format, as SQL scripts defined elsewhere. The test of
// that format runs them through sqlite to build such a file without the engine's help.
extern const char *QBStandInSchemaSql;
extern const char *QBDemoCompanySql;
} // namespace korv::testsvc

using namespace korv;
using namespace korv::testsvc;
namespace demo = korv::testsvc::qbdemo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tests send one request at a time through Send and read the answer element. AddInvoice, Pay,
// Delete and Mod build the usual requests on top of it, Balances and Remaining read the effect
// back through queries, and Contents looks into the file itself to show that a refusal stored
// nothing. Send keeps the last reply text in m_raw, and AddInvoice the last number in m_lastRef,
// so any further helper that sends will replace m_raw.
class QBStandInEngineTest : public QBStandInTest {
protected:
    // The answer element of one request sent alone.
    std::unique_ptr<TXmlNode> Send(const QString &request, const QString &file = QString())
    {
        TQBStandInRequest frame;
        // Without a file named, the request goes to the fixture's m_file. Tests that start afresh
        // assign m_file instead, and all helpers follow.
        frame.CompanyFile = file.isEmpty() ? m_file : file;
        frame.Application = u"KORV"_s;
        frame.Version = u"13.0"_s;
        frame.Text = u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"_s +
                     request + u"</QBXMLMsgsRq></QBXML>"_s;
        const TQBStandInReply reply = TQBStandIn::Serve(frame);
        EXPECT_EQ(reply.Error, 0) << reply.Text.toStdString();
        // The whole text is kept because failure messages print it and one test compares replies
        // character by character. Balances, Remaining and Mod send queries too, so it must be read
        // before calling them.
        m_raw = reply.Text;
        // The set held one request, so its first answer is the whole result. TakeChild lets it
        // outlive the parsed document, which ends with this statement.
        auto answer = ParseXmlTree(reply.Text)->FirstChild(u"QBXMLMsgsRs"_s)->TakeChild(0);
        return answer;
    }
    // "Balance TotalBalance" of a customer.
    QString Balances(const char *customer)
    {
        const auto rs = Send(u"<CustomerQueryRq><ListID>%1</ListID></CustomerQueryRq>"_s.arg(QLatin1StringView(customer)));
        const TXmlNode *ret = rs->FirstChild(u"CustomerRet"_s);
        // Without a customer the answer's XML is returned, so a failed comparison shows the status
        // and message instead of an empty text.
        return ret ? ret->ChildText(u"Balance"_s) + u' ' + ret->ChildText(u"TotalBalance"_s) : rs->OuterXml();
    }
    // The invoice has one line of quantity 1 at the given rate, so its total is the amount itself.
    // The result is its TxnID, or empty after a refusal, which is also reported as a failure;
    // requests meant to be refused go through Send instead.
    QString AddInvoice(const char *customer, const QString &amount, const QString &refNumber = QString())
    {
        const QString ref = refNumber.isEmpty() ? QString() : u"<RefNumber>%1</RefNumber>"_s.arg(refNumber);
        const auto rs = Send(u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                             "<TxnDate>2011-04-01</TxnDate>%2<InvoiceLineAdd><ItemRef><ListID>%3</ListID></ItemRef>"
                             "<Quantity>1</Quantity><Rate>%4</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"_s
                                 .arg(QLatin1StringView(customer), ref, QLatin1StringView(demo::ItemInstallLabor), amount));
        EXPECT_EQ(rs->Attribute(u"statusCode"_s), u"0"_s) << rs->OuterXml().toStdString();
        const TXmlNode *ret = rs->FirstChild(u"InvoiceRet"_s);
        m_lastRef = ret ? ret->ChildText(u"RefNumber"_s) : QString();
        return ret ? ret->ChildText(u"TxnID"_s) : QString();
    }
    // A payment applied to invoices, each given as {TxnID, PaymentAmount}.
    static QString PaymentAdd(const char *customer, const QString &total,
                              const QList<std::pair<QString, QString>> &applied)
    {
        QString lines;
        for (const auto &[invoice, amount] : applied)
            lines += u"<AppliedToTxnAdd><TxnID>%1</TxnID><PaymentAmount>%2</PaymentAmount></AppliedToTxnAdd>"_s.arg(
                invoice, amount);
        return u"<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
               "<TxnDate>2011-04-02</TxnDate><TotalAmount>%2</TotalAmount>%3</ReceivePaymentAdd>"
               "</ReceivePaymentAddRq>"_s.arg(QLatin1StringView(customer), total, lines);
    }
    // A payment with one application that is expected to succeed. Payments that should be refused
    // are built with PaymentAdd and sent directly.
    QString Pay(const char *customer, const QString &total, const QString &invoice, const QString &applied)
    {
        const auto rs = Send(PaymentAdd(customer, total, {{invoice, applied}}));
        EXPECT_EQ(rs->Attribute(u"statusCode"_s), u"0"_s) << rs->OuterXml().toStdString();
        const TXmlNode *ret = rs->FirstChild(u"ReceivePaymentRet"_s);
        return ret ? ret->ChildText(u"TxnID"_s) : QString();
    }
    std::unique_ptr<TXmlNode> Delete(const QString &kind, const QString &id)
    {
        return Send(u"<TxnDelRq><TxnDelType>%1</TxnDelType><TxnID>%2</TxnID></TxnDelRq>"_s.arg(kind, id));
    }
    // A change of a transaction at its current EditSequence.
    QString Mod(const QString &kind, const QString &id, const QString &elements)
    {
        // The current EditSequence is fetched by a query of its own, so the transaction must
        // exist. The result is a text still to be sent: if the transaction changes before that,
        // the sequence in it is out of date.
        const QString sequence = Send(u"<%1QueryRq><TxnID>%2</TxnID></%1QueryRq>"_s.arg(kind, id))
                                     ->FirstChild(kind + u"Ret"_s)
                                     ->ChildText(u"EditSequence"_s);
        return u"<%1ModRq><%1Mod><TxnID>%2</TxnID><EditSequence>%3</EditSequence>%4</%1Mod></%1ModRq>"_s.arg(
            kind, id, sequence, elements);
    }
    // The balance remaining of an invoice.
    QString Remaining(const QString &invoice)
    {
        const auto rs = Send(u"<InvoiceQueryRq><TxnID>%1</TxnID></InvoiceQueryRq>"_s.arg(invoice));
        const TXmlNode *ret = rs->FirstChild(u"InvoiceRet"_s);
        return ret ? ret->ChildText(u"BalanceRemaining"_s) : rs->OuterXml();
    }

    // What the company file holds of transactions and lists: their number
    // and their edits.
    QString Contents() const
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        // The text reads like "12/15.0 40/52.0": rows and summed edits of transactions, then of
        // lists. A row added or removed and a raised edit_seq all change it. total() gives 0.0 for
        // an empty table, where sum() would give NULL and blank out the whole text.
        sqlite3_prepare_v2(db, "SELECT (SELECT count(*) || '/' || total(edit_seq) FROM txns) || ' ' ||"
                               " (SELECT count(*) || '/' || total(edit_seq) FROM lists)", -1, &statement, nullptr);
        QString contents;
        if (sqlite3_step(statement) == SQLITE_ROW)
            contents = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return contents;
    }

    // Reply text of the last Send, whichever helper made it.
    QString m_raw;
    QString m_lastRef;
};

} // namespace

TEST_F(QBStandInEngineTest, ABalanceFollowsInvoicesPaymentsAndDeletions)
{
    EXPECT_EQ(Balances(demo::CustomerNopay), u"0.00 0.00"_s);
    const QString invoice = AddInvoice(demo::CustomerNopay, u"187.50"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"187.50 187.50"_s);
    const QString payment = Pay(demo::CustomerNopay, u"100.00"_s, invoice, u"100.00"_s);
    // 187.50 invoiced less 100.00 paid leaves 87.50, for the customer and for the invoice alike.
    EXPECT_EQ(Balances(demo::CustomerNopay), u"87.50 87.50"_s);
    EXPECT_EQ(Remaining(invoice), u"87.50"_s);

    // A payment deleted gives the invoice its balance back.
    EXPECT_EQ(Delete(u"ReceivePayment"_s, payment)->Attribute(u"statusCode"_s), u"0"_s) << m_raw.toStdString();
    EXPECT_EQ(Balances(demo::CustomerNopay), u"187.50 187.50"_s);
    EXPECT_EQ(Remaining(invoice), u"187.50"_s);

    // An invoice deleted after a payment leaves the payment as a credit.
    const QString paid = Pay(demo::CustomerNopay, u"50.00"_s, invoice, u"50.00"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"137.50 137.50"_s);
    EXPECT_EQ(Delete(u"Invoice"_s, invoice)->Attribute(u"statusCode"_s), u"0"_s) << m_raw.toStdString();
    // 137.50 less the deleted invoice's 187.50 is -50.00: the payment is still there, now owed to
    // the customer. Deleting it too brings the balance back to zero.
    EXPECT_EQ(Balances(demo::CustomerNopay), u"-50.00 -50.00"_s);
    EXPECT_EQ(Delete(u"ReceivePayment"_s, paid)->Attribute(u"statusCode"_s), u"0"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"0.00 0.00"_s);

    // Status 500 answers an id that names nothing, so deleting twice is a refusal and not a silent
    // success.
    EXPECT_EQ(Delete(u"Invoice"_s, invoice)->Attribute(u"statusCode"_s), u"500"_s) << "gone already";
}

// The stand-in keeps a company file open from one request to the next; a
// file moved into its place, copied over it or removed in between is
// answered as it stands.
TEST_F(QBStandInEngineTest, ACompanyFileReplacedOrRemovedBetweenRequestsIsAnsweredAsItStands)
{
    // The second file lies beside the first, so that it can be renamed into its place within one
    // filesystem.
    const QString other = m_file + u".other.qbw"_s;
    TQBStandIn::SeedDemoCompany(other);
    QFile pristine(other);
    ASSERT_TRUE(pristine.open(QIODevice::ReadOnly));
    // The bytes are read now because the rename below takes this file away, and the copy step
    // still needs them.
    const QByteArray demoBytes = pristine.readAll();
    pristine.close();

    AddInvoice(demo::CustomerNopay, u"187.50"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"187.50 187.50"_s);
    // std::rename puts the new file over the existing one, which QFile::rename would refuse to do.
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_file).constData()), 0);
    // An open handle would still reach the file that was replaced and answer 187.50, so the change
    // of file has to be noticed between requests.
    EXPECT_EQ(Balances(demo::CustomerNopay), u"0.00 0.00"_s);

    AddInvoice(demo::CustomerNopay, u"62.50"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"62.50 62.50"_s);
    QFile over(m_file);
    // Here the bytes are written into the existing file, so it stays the same file to the system
    // while its content changes. That is a different case from the rename above.
    ASSERT_TRUE(over.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(over.write(demoBytes), demoBytes.size());
    over.close();
    EXPECT_EQ(Balances(demo::CustomerNopay), u"0.00 0.00"_s);

    ASSERT_TRUE(QFile::remove(m_file));
    // Send expects Error 0, so this request goes straight to Serve.
    const TQBStandInReply reply = TQBStandIn::Serve(
        {m_file, u"KORV"_s, u"13.0"_s, QString(),
         u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq><CompanyQueryRq/></QBXMLMsgsRq></QBXML>"_s});
    // A missing company file fails the whole request in the reply's Error, not in a statusCode. By
    // default sqlite3_open would create an empty file under that name, which must not be what is
    // answered from.
    EXPECT_EQ(reply.Error, 600);
    EXPECT_TRUE(reply.Text.contains(u"does not exist"_s)) << reply.Text.toStdString();
}

TEST_F(QBStandInEngineTest, AChangedInvoiceMovesTheBalanceAndAJobsCountsForItsParent)
{
    const QString invoice = AddInvoice(demo::JobJonesTruck, u"40.00"_s);
    EXPECT_EQ(Balances(demo::JobJonesTruck), u"40.00 40.00"_s);
    // Her own balance stays 150.00, while the total adds the job's 40.00.
    EXPECT_EQ(Balances(demo::CustomerJones), u"150.00 190.00"_s) << "her own 150.00 and her job's";

    const auto read = Send(u"<InvoiceQueryRq><TxnID>%1</TxnID></InvoiceQueryRq>"_s.arg(invoice));
    const QString sequence = read->FirstChild(u"InvoiceRet"_s)->ChildText(u"EditSequence"_s);
    // The change moves the invoice to another customer and replaces its line in one step. Line id
    // -1 stands for a new line, and the earlier line is not named, so it is dropped: the invoice
    // comes to 65.00, not 105.00.
    const auto changed = Send(u"<InvoiceModRq><InvoiceMod><TxnID>%1</TxnID><EditSequence>%2</EditSequence>"
                              "<CustomerRef><ListID>%3</ListID></CustomerRef><InvoiceLineMod><TxnLineID>-1</TxnLineID>"
                              "<ItemRef><ListID>%4</ListID></ItemRef><Quantity>1</Quantity><Rate>65.00</Rate>"
                              "</InvoiceLineMod></InvoiceMod></InvoiceModRq>"_s
                                  .arg(invoice, sequence, QLatin1StringView(demo::CustomerNopay),
                                       QLatin1StringView(demo::ItemInstallLabor)));
    ASSERT_EQ(changed->Attribute(u"statusCode"_s), u"0"_s) << m_raw.toStdString();
    // The old amount leaves the job and its parent's total, and the new one arrives at the new
    // customer.
    EXPECT_EQ(Balances(demo::JobJonesTruck), u"0.00 0.00"_s);
    EXPECT_EQ(Balances(demo::CustomerJones), u"150.00 150.00"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"65.00 65.00"_s);
}

TEST_F(QBStandInEngineTest, TheDemoBalancesAgreeWithTheirInvoices)
{
    // What Receive Payments lists for each: the invoices' balances remaining.
    EXPECT_EQ(Balances(demo::CustomerPayne), u"130.00 130.00"_s);
    EXPECT_EQ(Balances(demo::CustomerFleet), u"765.00 765.00"_s);
    EXPECT_EQ(Balances(demo::CustomerCarter), u"125.00 125.00"_s);
    // 55.74 open, and 28.60 of a cash payment left unapplied.
    EXPECT_EQ(Balances(demo::CustomerQuinn), u"27.14 27.14"_s);
    // Opening balances: the customers have no transactions.
    EXPECT_EQ(Balances(demo::CustomerCredit), u"-12.50 -12.50"_s);
    EXPECT_EQ(Balances(demo::CustomerBaxter), u"250.00 250.00"_s);

    // One of this customer's demo invoices is paid in full, so 130.00 falls to 50.00. It shows
    // that balances from the demo data move like those made through requests.
    Pay(demo::CustomerPayne, u"80.00"_s, QString::fromLatin1(demo::InvoicePayne80), u"80.00"_s);
    EXPECT_EQ(Balances(demo::CustomerPayne), u"50.00 50.00"_s);
}

TEST_F(QBStandInEngineTest, ANewNumberIsNeverOneGivenBefore)
{
    // The given number is 18 nines, so counting on from it would need 19 digits. The numbers
    // picked next must therefore be found elsewhere.
    AddInvoice(demo::CustomerNopay, u"1.00"_s, u"999999999999999999"_s);
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        AddInvoice(demo::CustomerNopay, u"1.00"_s);
        numbers << m_lastRef;
    }
    // A set drops duplicates, so equal sizes mean that all the numbers differ.
    EXPECT_EQ(numbers.size(), QSet<QString>(numbers.cbegin(), numbers.cend()).size()) << numbers.join(u' ').toStdString();
    for (const QString &number : numbers)
        EXPECT_LT(number.size(), 19) << number.toStdString();

    // With the last 18-digit number below it taken too, none is left: a clear refusal.
    AddInvoice(demo::CustomerNopay, u"1.00"_s, u"999999999999999998"_s);
    // Sent directly because AddInvoice expects success. The invoice has no lines, and the refusal
    // looked for concerns its number.
    const auto refused = Send(u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                              "</InvoiceAdd></InvoiceAddRq>"_s.arg(QLatin1StringView(demo::CustomerNopay)));
    EXPECT_EQ(refused->Attribute(u"statusCode"_s), u"3000"_s);
    EXPECT_TRUE(refused->Attribute(u"statusMessage"_s).contains(u"19 digits"_s))
        << refused->Attribute(u"statusMessage"_s).toStdString();
}

TEST_F(QBStandInEngineTest, NameFiltersFindTheSameCustomersInAnyCase)
{
    // Matching runs over the full name: "zed inactive:" finds the job through its parent's part,
    // and "b" finds Baxter Marine's jobs as well. The lists are compared in order, so the order of
    // the answer counts too.
    const struct {
        const char16_t *name;
        const char16_t *how;
        QStringList expected;
    } cases[] = {
        {u"b", u"StartsWith", {u"Baxter Marine"_s, u"Baxter Marine:Boat Stereo"_s,
                               u"Baxter Marine:Boat Stereo:Second Zone"_s, u"Bianca Brown"_s}},
        {u"Z", u"StartsWith", {u"Zed Inactive"_s, u"Zed Inactive:Old Job"_s}},
        {u"zed inactive:", u"StartsWith", {u"Zed Inactive:Old Job"_s}},
        {u"&c", u"StartsWith", {u"&Co Customs"_s}},
        {u"STEREO", u"Contains", {u"Baxter Marine:Boat Stereo"_s, u"Baxter Marine:Boat Stereo:Second Zone"_s}},
        {u"ZONE", u"EndsWith", {u"Baxter Marine:Boat Stereo:Second Zone"_s}},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        // ActiveStatus All is needed because two cases look for an inactive customer and its job.
        // XmlEscape turns "&c" into "&amp;c"; unescaped it would break the request's XML.
        const auto rs = Send(u"<CustomerQueryRq><ActiveStatus>All</ActiveStatus><NameFilter><MatchCriterion>%1"
                             "</MatchCriterion><Name>%2</Name></NameFilter></CustomerQueryRq>"_s
                                 .arg(QString::fromUtf16(c.how), XmlEscape(name)));
        QStringList found;
        // All children of the answer are gathered, so a customer too many fails the case just as a
        // missing one does.
        for (int i = 0; i < rs->ChildCount(); ++i)
            found << rs->Child(i)->ChildText(u"FullName"_s);
        EXPECT_EQ(found, c.expected) << name.toStdString();
    }
}

TEST_F(QBStandInEngineTest, ACompanyFileOfTheEarlierFormatOpensAndAnswersAsBefore)
{
    // The tables and the demo company as the stand-in wrote them before it kept indexed columns.
    const QString old = m_file + u".old.qbw"_s;
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(old).constData(), &db), SQLITE_OK);
    const QByteArray script = QByteArray(QBStandInSchemaSql) + '\n' + QBDemoCompanySql;
    ASSERT_EQ(sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    // Between them the requests look up by name start, by full name in another case, by customer,
    // by paid status, by date range and by type, so that the ways of finding rows are compared and
    // not just their content.
    const QString requests[] = {
        u"<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>J</Name></NameFilter>"
        "</CustomerQueryRq>"_s,
        u"<CustomerQueryRq><FullName>pat payne</FullName></CustomerQueryRq>"_s,
        u"<InvoiceQueryRq><EntityFilter><ListID>%1</ListID></EntityFilter><PaidStatus>NotPaidOnly</PaidStatus>"
        "<IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"_s.arg(QLatin1StringView(demo::CustomerFleet)),
        u"<InvoiceQueryRq><EntityFilter><FullName>chris carter</FullName></EntityFilter><PaidStatus>PaidOnly"
        "</PaidStatus></InvoiceQueryRq>"_s,
        u"<ReceivePaymentQueryRq><TxnDateRangeFilter><FromTxnDate>2010-03-01</FromTxnDate><ToTxnDate>2010-03-31"
        "</ToTxnDate></TxnDateRangeFilter></ReceivePaymentQueryRq>"_s,
        u"<TransactionQueryRq><TransactionDateRangeFilter><FromTxnDate>2010-01-01</FromTxnDate><ToTxnDate>"
        "2010-12-31</ToTxnDate></TransactionDateRangeFilter><TransactionTypeFilter><TxnTypeFilter>Estimate"
        "</TxnTypeFilter><TxnTypeFilter>SalesOrder</TxnTypeFilter><TxnTypeFilter>Invoice</TxnTypeFilter>"
        "</TransactionTypeFilter></TransactionQueryRq>"_s,
        u"<TransactionQueryRq><TransactionEntityFilter><FullName>SMITH &amp; SONS</FullName>"
        "</TransactionEntityFilter></TransactionQueryRq>"_s,
        u"<ItemQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>audio</Name></NameFilter>"
        "</ItemQueryRq>"_s,
    };
    for (const QString &request : requests) {
        // The old file is asked first, and the opening for the first request is what converts it;
        // later requests meet the converted file. The fixture's own file gives the text to compare
        // with.
        const QString before = Send(request, old)->OuterXml();
        EXPECT_EQ(before, Send(request)->OuterXml()) << request.toStdString();
        // Two equal refusals would satisfy the comparison above, so success is checked as well.
        EXPECT_TRUE(before.contains(u"statusCode=\"0\""_s)) << before.toStdString();
    }
    // It is of the current format now.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(old).constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // The txns_ indexes stand for the current format. The indexes sqlite makes by itself are named
    // sqlite_autoindex_..., so the pattern does not count them.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'txns_%'", -1,
                       &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(statement, 0), 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_TRUE(TQBStandIn::DemoCompanyProblem(old).isEmpty());
}

// A stored transaction is answered as reading it gives, whatever form its
// body was written in: each body is stored once with its elements back to
// back and once a line apart (which a reader drops), and both answers must
// be the same text, for a payment and an invoice, filtered and trimmed.
TEST_F(QBStandInEngineTest, AStoredTransactionIsAnsweredAsItReadsWhateverFormItWasWrittenIn)
{
    // Written as it stands in a stored body, with the ampersand already escaped.
    const QString smith = u"<CustomerRef><ListID>80000001-1262304000</ListID><FullName>Smith &amp; Sons</FullName>"
                          "</CustomerRef>"_s;
    struct Case {
        const char *what;
        QStringList elements;
    };
    // The elements of a case are added after those of a row. Many of them are texts that a parser
    // gives back differently from how they are written: entities are resolved, CDATA and text are
    // joined, comments are dropped and \r\n becomes \n. Others vary the names or leave the
    // customer out.
    const Case cases[] = {
        {"as the engine writes it", {smith, u"<Memo>Paid &quot;in full&quot; &lt;card&gt; &amp; more</Memo>"_s}},
        {"references a reader resolves", {smith, u"<Memo>it&apos;s &#65;&#x42; &gt; 0</Memo>"_s}},
        {"CDATA and a comment", {smith, u"<Memo><![CDATA[a < b]]><!-- note --> c</Memo>"_s}},
        {"an empty element", {smith, u"<Memo/>"_s}},
        {"line breaks a reader changes", {smith, u"<Memo>one\r\ntwo\rthree</Memo>"_s}},
        {"markup characters left bare", {smith, u"<Memo>1 > 0 \"quoted\" it's</Memo>"_s}},
        {"an attribute", {smith, u"<Memo lang=\"en\">x</Memo>"_s}},
        {"text beside elements", {u"<CustomerRef>x<ListID>80000001-1262304000</ListID><FullName>Smith &amp; Sons"
                                  "</FullName></CustomerRef>"_s}},
        {"blanks between inner elements", {u"<CustomerRef> <ListID>80000001-1262304000</ListID>\n<FullName>Smith "
                                           "&amp; Sons</FullName> </CustomerRef>"_s}},
        {"names in another case", {u"<customerref><listid>80000001-1262304000</listid><FULLNAME>Smith &amp; Sons"
                                   "</FULLNAME></customerref>"_s, u"<MEMO>x</MEMO>"_s}},
        {"letters beyond ASCII", {smith, u"<Memo>Grüße ✓ 日本 \U0001F697</Memo>"_s}},
        {"a namespace prefix", {smith, u"<q:Memo xmlns:q=\"urn:x\">x</q:Memo>"_s}},
        {"no customer", {u"<Memo>x</Memo>"_s}},
    };
    const QString payment = QLatin1StringView(demo::PaymentByCard), invoice = QLatin1StringView(demo::InvoicePaid);
    // No customer is among these or the invoice's elements, since the cases bring it along, and
    // one of them deliberately does not.
    const QStringList paymentElements{
        u"<TxnDate>2010-03-05</TxnDate>"_s, u"<TotalAmount>150.00</TotalAmount>"_s,
        u"<AppliedToTxnRet><TxnID>10005-1262304000</TxnID><TxnType>Invoice</TxnType><Amount>150.00</Amount>"
        "</AppliedToTxnRet>"_s};
    const QStringList invoiceElements{
        u"<TxnDate>2010-03-05</TxnDate>"_s, u"<RefNumber>3001</RefNumber>"_s,
        u"<InvoiceLineRet><TxnLineID>20005-1262304000</TxnLineID><Amount>150.00</Amount></InvoiceLineRet>"_s,
        u"<IsPaid>true</IsPaid>"_s, u"<LinkedTxn><TxnID>10004-1262304000</TxnID><TxnType>SalesOrder</TxnType></LinkedTxn>"_s};
    // The name is in lower case to make the filter match regardless of case, and escaped because
    // it is put into XML.
    const QString byName = u"<EntityFilter><FullName>smith &amp; sons</FullName></EntityFilter>"_s;
    // Both ends are the very day in the stored bodies, so the row is found only if the range
    // includes its ends.
    const QString dates = u"<TxnDateRangeFilter><FromTxnDate>2010-03-05</FromTxnDate><ToTxnDate>2010-03-05</ToTxnDate>"
                          "</TxnDateRangeFilter>"_s;
    // The requests cover an answer by id, one trimmed to some elements, and filters by name, date
    // and paid state. Some are expected to find nothing for most cases, such as NotPaidOnly
    // against a body marked paid; the two answers must agree then as well.
    const struct {
        const QString &id;
        QStringList elements;
        QStringList requests;
    } rows[] = {
        {payment, paymentElements,
         {u"<ReceivePaymentQueryRq><TxnID>%1</TxnID></ReceivePaymentQueryRq>"_s.arg(payment),
          u"<ReceivePaymentQueryRq>%1<IncludeRetElement>TxnID</IncludeRetElement><IncludeRetElement>CustomerRef"
          "</IncludeRetElement><IncludeRetElement>memo</IncludeRetElement><IncludeRetElement>AppliedToTxnRet"
          "</IncludeRetElement></ReceivePaymentQueryRq>"_s.arg(dates),
          u"<ReceivePaymentQueryRq>%1%2</ReceivePaymentQueryRq>"_s.arg(byName, dates),
          u"<ReceivePaymentQueryRq><EntityFilter><FullName>Jill Jones</FullName></EntityFilter></ReceivePaymentQueryRq>"_s}},
        {invoice, invoiceElements,
         {u"<InvoiceQueryRq><TxnID>%1</TxnID><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
          "</IncludeLinkedTxns></InvoiceQueryRq>"_s.arg(invoice),
          u"<InvoiceQueryRq>%1%2<PaidStatus>PaidOnly</PaidStatus></InvoiceQueryRq>"_s.arg(byName, dates),
          u"<InvoiceQueryRq>%1<PaidStatus>NotPaidOnly</PaidStatus></InvoiceQueryRq>"_s.arg(dates)}},
    };
    const auto store = [this](const QString &id, const QString &body) {
        // A quote inside a SQL text is written twice. The case with "it's" would otherwise end the
        // literal early.
        QString quoted = body;
        quoted.replace(u'\'', u"''"_s);
        TQBStandIn::RunSql(m_file, u"UPDATE txns SET body = '%1' WHERE txn_id = '%2'"_s.arg(quoted, id));
    };
    for (const Case &c : cases) {
        for (const auto &row : rows) {
            const QStringList elements = row.elements + c.elements;
            for (const QString &request : row.requests) {
                store(row.id, elements.join(QString()));
                Send(request);
                // Kept aside because the next Send overwrites m_raw.
                const QString packed = m_raw;
                // Only the blanks between the top elements differ from the first form, and a
                // reader drops those.
                store(row.id, elements.join(u"\n"_s));
                Send(request);
                EXPECT_EQ(packed.toStdString(), m_raw.toStdString()) << c.what << ": " << request.toStdString();
            }
        }
    }
}

TEST_F(QBStandInEngineTest, AmountsQuantitiesAndRatesArePlainDecimalsQuickBooksTakes)
{
    // The values are put in raw, so a case can choose quantity and rate, an amount, or a form that
    // is no plain decimal.
    const auto line = [](const QString &values) {
        return u"<InvoiceLineAdd><ItemRef><ListID>%1</ListID></ItemRef>%2</InvoiceLineAdd>"_s.arg(
            QLatin1StringView(demo::ItemInstallLabor), values);
    };
    const auto invoice = [](const QString &lines) {
        return u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef><TxnDate>2011-04-01</TxnDate>"
               "%2</InvoiceAdd></InvoiceAddRq>"_s.arg(QLatin1StringView(demo::CustomerNopay), lines);
    };
    // Some cases pass as single values and fail in the sum or product. 100000000 times 1000000000
    // is 10^17, or 10^19 hundredths, beyond the 9.2 * 10^18 of a signed 64-bit number.
    // 92233720368547758.07 is exactly 2^63 - 1 hundredths, so another 1.00 would wrap.
    // 9999999999.99 plus 0.01 goes one cent past the largest total.
    const struct {
        const char *what;
        QString request;
    } cases[] = {
        {"quantity times rate", invoice(line(u"<Quantity>100000000</Quantity><Rate>1000000000</Rate>"_s))},
        {"two lines past 2^63 hundredths",
         invoice(line(u"<Amount>92233720368547758.07</Amount>"_s) + line(u"<Amount>1.00</Amount>"_s))},
        {"two lines past the largest total",
         invoice(line(u"<Amount>9999999999.99</Amount>"_s) + line(u"<Amount>0.01</Amount>"_s))},
        {"a rate with an exponent", invoice(line(u"<Quantity>1</Quantity><Rate>1e6</Rate>"_s))},
        {"a quantity with a thousands separator", invoice(line(u"<Quantity>1,000</Quantity><Rate>2.00</Rate>"_s))},
        {"an amount of twenty digits", invoice(line(u"<Amount>99999999999999999999.00</Amount>"_s))},
        {"a payment with an exponent", PaymentAdd(demo::CustomerNopay, u"1e6"_s, {})},
        {"an opening balance past the range",
         u"<CustomerAddRq><CustomerAdd><Name>Big Opening</Name><OpenBalance>10000000000.00</OpenBalance>"
         "</CustomerAdd></CustomerAddRq>"_s},
    };
    const QString before = Contents();
    for (const auto &c : cases) {
        const auto rs = Send(c.request);
        EXPECT_EQ(rs->Attribute(u"statusCode"_s), u"3040"_s) << c.what << ": " << m_raw.toStdString();
        EXPECT_FALSE(rs->Attribute(u"statusMessage"_s).isEmpty()) << c.what;
        // Taken once before the loop: none of the cases may store anything, so one file serves
        // them all.
        EXPECT_EQ(Contents(), before) << c.what;
    }
    EXPECT_EQ(Balances(demo::CustomerNopay), u"0.00 0.00"_s);

    // The largest amount passes, and so do the plain forms.
    AddInvoice(demo::CustomerNopay, u"9999999999.99"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"9999999999.99 9999999999.99"_s);
    // A sign, a point with nothing after it and a point with nothing before it are still plain
    // decimals: 2 times .255 is 0.51.
    const auto plain = Send(invoice(line(u"<Quantity>+2.</Quantity><Rate>.255</Rate>"_s)));
    ASSERT_EQ(plain->Attribute(u"statusCode"_s), u"0"_s) << m_raw.toStdString();
    EXPECT_EQ(plain->FirstChild(u"InvoiceRet"_s)->ChildText(u"Subtotal"_s), u"0.51"_s);
}

// The amounts korv's editor shows for the same lines: the exact product,
// rounded once to cents, halves away from zero.
TEST_F(QBStandInEngineTest, ALinesAmountIsItsQuantityTimesItsRateRoundedOnceToCents)
{
    // Rounding the rate first would show: 0.125 taken as 0.13 times 1000 gives 130.00 instead of
    // 125.00. 3 times 33.333 is 99.999 and becomes 100.00, and the half cent of 0.005 goes up to
    // 0.01. In the last case the amount given, 99.95, stands although the product is 99.90.
    const struct {
        const char16_t *quantity;
        const char16_t *rate;
        const char16_t *amount; // given with the line
        const char16_t *stored;
    } cases[] = {
        {u"0.333", u"300", u"", u"99.90"},
        {u"1000", u"0.125", u"", u"125.00"},
        {u"3", u"33.333", u"", u"100.00"},
        {u"1", u"0.005", u"", u"0.01"},
        {u"1.00001", u"100000", u"", u"100001.00"},
        {u"0.333", u"300", u"99.95", u"99.95"},
    };
    for (const auto &c : cases) {
        const QString amount = *c.amount ? u"<Amount>%1</Amount>"_s.arg(QString::fromUtf16(c.amount)) : QString();
        const auto rs = Send(u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                             "<TxnDate>2011-04-01</TxnDate><InvoiceLineAdd><ItemRef><ListID>%2</ListID></ItemRef>"
                             "<Quantity>%3</Quantity><Rate>%4</Rate>%5</InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"_s
                                 .arg(QLatin1StringView(demo::CustomerNopay), QLatin1StringView(demo::ItemInstallLabor),
                                      QString::fromUtf16(c.quantity), QString::fromUtf16(c.rate), amount));
        const QString what = QString::fromUtf16(c.quantity) + u" x "_s + QString::fromUtf16(c.rate);
        ASSERT_EQ(rs->Attribute(u"statusCode"_s), u"0"_s) << what.toStdString() << ": " << m_raw.toStdString();
        const TXmlNode *ret = rs->FirstChild(u"InvoiceRet"_s);
        const std::string stored = QString::fromUtf16(c.stored).toStdString();
        EXPECT_EQ(ret->FirstChild(u"InvoiceLineRet"_s)->ChildText(u"Amount"_s).toStdString(), stored) << what.toStdString();
        // The invoice has this one line, so its total must equal the line's amount with no second
        // rounding in between.
        EXPECT_EQ(ret->ChildText(u"TotalAmount"_s).toStdString(), stored) << what.toStdString();
    }
}

// A payment brings money in and pays no more than it brings; an invoice may
// give a discount on a line but not come to less than nothing. What is
// refused stores nothing.
TEST_F(QBStandInEngineTest, PaymentsAndInvoicesThatTakeMoneyBackAreRefused)
{
    const QString invoice = AddInvoice(demo::CustomerNopay, u"150.00"_s);
    const QString large = AddInvoice(demo::CustomerNopay, u"650.00"_s);
    const auto invoiceAdd = [](const QString &amounts) {
        QString lines;
        // The amounts are split at blanks into one line each: "20.00 -20.01" makes two lines that
        // come to -0.01.
        for (const QString &amount : amounts.split(u' '))
            lines += u"<InvoiceLineAdd><ItemRef><ListID>%1</ListID></ItemRef><Amount>%2</Amount></InvoiceLineAdd>"_s.arg(
                QLatin1StringView(demo::ItemInstallLabor), amount);
        return u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef><TxnDate>2011-04-01</TxnDate>"
               "%2</InvoiceAdd></InvoiceAddRq>"_s.arg(QLatin1StringView(demo::CustomerNopay), lines);
    };
    // Taken after both invoices exist, so any difference later comes from a case that should have
    // been refused.
    const QString before = Contents();
    const QString balances = Balances(demo::CustomerNopay);
    // The sums decide, not the single values: 150.00 and 50.01 each fit their invoices, but
    // together they are 200.01 from a payment of 200.00.
    const struct {
        const char *what;
        QString request;
    } cases[] = {
        {"a negative amount applied", PaymentAdd(demo::CustomerNopay, u"100.00"_s, {{invoice, u"-500.00"_s}})},
        {"more applied than the payment brings", PaymentAdd(demo::CustomerNopay, u"0.01"_s, {{large, u"650.00"_s}})},
        {"applied in two parts beyond the payment",
         PaymentAdd(demo::CustomerNopay, u"200.00"_s, {{invoice, u"150.00"_s}, {large, u"50.01"_s}})},
        {"a payment applied without a total", PaymentAdd(demo::CustomerNopay, u""_s, {{invoice, u"10.00"_s}})},
        {"a negative payment", PaymentAdd(demo::CustomerNopay, u"-100.00"_s, {})},
        {"an invoice below zero", invoiceAdd(u"-50.00"_s)},
        {"an invoice whose discount is larger than its sale", invoiceAdd(u"20.00 -20.01"_s)},
    };
    for (const auto &c : cases) {
        const auto rs = Send(c.request);
        EXPECT_EQ(rs->Attribute(u"statusCode"_s).toStdString(), "3210") << c.what << ": " << m_raw.toStdString();
        EXPECT_FALSE(rs->Attribute(u"statusMessage"_s).isEmpty()) << c.what;
        EXPECT_EQ(Contents().toStdString(), before.toStdString()) << c.what;
    }
    EXPECT_EQ(Remaining(invoice).toStdString(), "150.00");
    EXPECT_EQ(Remaining(large).toStdString(), "650.00");
    EXPECT_EQ(Balances(demo::CustomerNopay).toStdString(), balances.toStdString());

    // A discount line stays allowed, and so does an invoice of nothing; a
    // payment may bring more than it applies.
    const auto discounted = Send(invoiceAdd(u"100.00 -10.00"_s));
    ASSERT_EQ(discounted->Attribute(u"statusCode"_s), u"0"_s) << m_raw.toStdString();
    // 100.00 less the discount line of 10.00.
    EXPECT_EQ(discounted->FirstChild(u"InvoiceRet"_s)->ChildText(u"TotalAmount"_s), u"90.00"_s);
    EXPECT_EQ(Send(invoiceAdd(u"10.00 -10.00"_s))->Attribute(u"statusCode"_s), u"0"_s) << m_raw.toStdString();
    const QString discountedId = discounted->FirstChild(u"InvoiceRet"_s)->ChildText(u"TxnID"_s);
    Pay(demo::CustomerNopay, u"100.00"_s, discountedId, u"90.00"_s);
    EXPECT_EQ(Remaining(discountedId), u"0.00"_s);
    Pay(demo::CustomerNopay, u"650.00"_s, large, u"650.00"_s);
    // 150.00 + 650.00 + 90.00 invoiced less 100.00 + 650.00 paid is 140.00. The 10.00 that the
    // first payment brought beyond the 90.00 it applied counts for the customer too.
    EXPECT_EQ(Balances(demo::CustomerNopay), u"140.00 140.00"_s);
}

TEST_F(QBStandInEngineTest, APaymentAppliesOnlyToItsCustomersInvoicesAndUpToTheirBalance)
{
    const QString invoice = AddInvoice(demo::CustomerNopay, u"100.00"_s);
    const QString before = Contents();
    // An invoice of another customer is answered like an unknown one, with 500, while too large an
    // amount gets 3000. The payments bring enough in each case, so the limit met is the invoice's:
    // 60.00 twice is covered by 120.00 and either part would fit alone, but together they pass the
    // 100.00 open.
    const struct {
        const char *what;
        QString request;
        const char16_t *status;
    } cases[] = {
        {"another customer's invoice", PaymentAdd(demo::CustomerPayne, u"100.00"_s, {{invoice, u"100.00"_s}}), u"500"},
        {"more than the balance", PaymentAdd(demo::CustomerNopay, u"150.00"_s, {{invoice, u"100.01"_s}}), u"3000"},
        {"the same invoice twice, more than its balance in all",
         PaymentAdd(demo::CustomerNopay, u"120.00"_s, {{invoice, u"60.00"_s}, {invoice, u"60.00"_s}}), u"3000"},
    };
    for (const auto &c : cases) {
        const auto rs = Send(c.request);
        EXPECT_EQ(rs->Attribute(u"statusCode"_s), QString::fromUtf16(c.status)) << c.what << ": " << m_raw.toStdString();
        EXPECT_EQ(Contents(), before) << c.what;
    }
    EXPECT_EQ(Remaining(invoice), u"100.00"_s);
    EXPECT_EQ(Balances(demo::CustomerPayne), u"130.00 130.00"_s);

    // After the refusals the same invoice can still be paid in full, so they left nothing behind
    // that counts against it.
    Pay(demo::CustomerNopay, u"100.00"_s, invoice, u"100.00"_s);
    EXPECT_EQ(Remaining(invoice), u"0.00"_s);
    EXPECT_EQ(Balances(demo::CustomerNopay), u"0.00 0.00"_s);
}

// Money paid stays with its payer. Each case starts from a fresh file where
// Nora Nopay has invoices of 150.00 ("first") and 80.00 ("second"), a
// payment of 50.00 applied to the first, and Jill Jones an invoice of 40.00
// besides her 150.00: a change that would move that money is refused and
// stores nothing; a deleted invoice leaves its payment unapplied; a change
// of a payment's applications replaces them, checked as an add is. A request
// is read as QuickBooks reads it: an element given more often than it may
// be, one the request does not take (what was paid, the balance) and an
// amount beyond QuickBooks' range are refused before anything is worked out.
TEST_F(QBStandInEngineTest, MoneyPaidStaysWithItsPayer)
{
    // Transaction ids of one fresh file. The cases receive them as an argument because they are
    // known only after the file was set up.
    struct TIds {
        QString first, second, jones, payment;
    };
    // "Nopay Jones | first second | the payment's applications"
    const auto state = [this](const TIds &ids) {
        // The payment's applications are read in the order of the answer, so an expected text with
        // two of them fixes their order.
        QStringList applied;
        const auto rs = Send(u"<ReceivePaymentQueryRq><TxnID>%1</TxnID></ReceivePaymentQueryRq>"_s.arg(ids.payment));
        const TXmlNode *payment = rs->FirstChild(u"ReceivePaymentRet"_s);
        for (int i = 0; payment && i < payment->ChildCount(); ++i) {
            const TXmlNode *ret = payment->Child(i);
            if (ret->Name() != u"AppliedToTxnRet"_s)
                continue;
            const QString id = ret->ChildText(u"TxnID"_s);
            // Ids are shown as "first" and "second", which keeps the expected text the same for
            // all the files. An id that is neither appears as it is.
            applied << (id == ids.first ? u"first"_s : id == ids.second ? u"second"_s : id) + u' ' +
                           ret->ChildText(u"Amount"_s);
        }
        // Unlike Remaining, this says "gone" for a deleted invoice, which an expected text can
        // name.
        const auto remaining = [this](const QString &invoice) {
            const auto rs = Send(u"<InvoiceQueryRq><TxnID>%1</TxnID></InvoiceQueryRq>"_s.arg(invoice));
            const TXmlNode *ret = rs->FirstChild(u"InvoiceRet"_s);
            return ret ? ret->ChildText(u"BalanceRemaining"_s) : u"gone"_s;
        };
        // The first word of Balances is the customer's own balance, without that of any jobs.
        return u"%1 %2 | %3 %4 | %5"_s.arg(Balances(demo::CustomerNopay).section(u' ', 0, 0),
                                           Balances(demo::CustomerJones).section(u' ', 0, 0), remaining(ids.first),
                                           remaining(ids.second), applied.join(u", "_s));
    };
    const auto mod = [this](const QString &kind, const QString &id, const QString &elements) {
        return Mod(kind, id, elements);
    };
    const auto customer = [](const char *id) {
        return u"<CustomerRef><ListID>%1</ListID></CustomerRef>"_s.arg(QLatin1StringView(id));
    };
    const auto invoiceMod = [&](const TIds &ids, const char *id) { return mod(u"Invoice"_s, ids.first, customer(id)); };
    const auto paymentMod = [&](const TIds &ids, const QString &elements) {
        return mod(u"ReceivePayment"_s, ids.payment, elements);
    };
    // The first invoice's line given anew at this amount.
    const auto firstLine = [&](const TIds &ids, const char *amount) {
        // A new line, given as -1, takes the place of the invoice's line, so the amount becomes
        // its new total. With 50.00 paid, 49.99 is refused and 50.00 passes, leaving 0.00 to pay.
        return mod(u"Invoice"_s, ids.first,
                   u"<InvoiceLineMod><TxnLineID>-1</TxnLineID><ItemRef><ListID>%1</ListID></ItemRef><Amount>%2</Amount>"
                   "</InvoiceLineMod>"_s.arg(QLatin1StringView(demo::ItemInstallLabor), QLatin1StringView(amount)));
    };
    // The element name is a parameter because a change may carry applications as AppliedToTxnMod
    // or AppliedToTxnAdd, and both replace what was applied before.
    const auto applied = [](const char *element, const QString &invoice, const char *amount) {
        return u"<%1><TxnID>%2</TxnID><PaymentAmount>%3</PaymentAmount></%1>"_s.arg(QLatin1StringView(element), invoice,
                                                                                    QLatin1StringView(amount));
    };
    // The starting state, worked out: Nopay 150.00 + 80.00 - 50.00 = 180.00, Jones 150.00 + 40.00
    // = 190.00, the first invoice 150.00 - 50.00 = 100.00, the second untouched at 80.00. A
    // refused case must end here as well.
    const QString untouched = u"180.00 190.00 | 100.00 80.00 | first 50.00"_s;
    const struct {
        const char *what;
        // A function and not a text, since a change carries ids and an EditSequence that exist
        // only once the case's file has been set up.
        std::function<QString(const TIds &)> request;
        const char *status;
        QString after;
        // SQL run first: what an earlier stand-in stored.
        std::function<QString(const TIds &)> before = {};
        // The answered payment's total.
        const char *total = nullptr;
    } cases[] = {
        {"a part-paid invoice moved to another customer", [&](const TIds &ids) { return invoiceMod(ids, demo::CustomerJones); },
         "3170", untouched},
        {"a part-paid invoice's customer taken away",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.first, u"<CustomerRef><ListID></ListID></CustomerRef>"_s); },
         "3170", untouched},
        {"an applied payment moved to another customer",
         [&](const TIds &ids) {
             // The new customer is named by FullName here, so the check must not depend on a
             // ListID being given.
             return paymentMod(ids, u"<CustomerRef><FullName>Jill Jones</FullName></CustomerRef>"_s);
         },
         "3170", untouched},
        {"an applied payment moved with new applications",
         [&](const TIds &ids) {
             // The new application would suit the new customer, but the 50.00 already applied
             // belongs to Nopay's invoice, so the move is refused before that matters.
             return paymentMod(ids, u"<CustomerRef><ListID>%1</ListID></CustomerRef>"_s.arg(
                                        QLatin1StringView(demo::CustomerJones)) +
                                        applied("AppliedToTxnMod", ids.jones, "40.00"));
         },
         "3170", untouched},
        {"the invoice deleted after it was moved from its payer",
         [&](const TIds &ids) {
             return u"<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>%1</TxnID></TxnDelRq>"_s.arg(ids.first);
         },
         "0", u"30.00 190.00 | gone 80.00 | "_s,
         [](const TIds &ids) {
             // The customer stands in the column and, as id and name, in the stored body, so all
             // three are changed to make a consistent row. After the deletion Nopay has 80.00 -
             // 50.00 = 30.00: the payment became a credit of the one who paid, not of the customer
             // the invoice stood under.
             return u"UPDATE txns SET customer_id = '%1', body = replace(replace(body, '%2', '%1'), 'Nora Nopay', "
                    "'Jill Jones') WHERE txn_id = '%3'"_s.arg(QLatin1StringView(demo::CustomerJones),
                                                               QLatin1StringView(demo::CustomerNopay), ids.first);
         }},
        {"applications changed", [&](const TIds &ids) { return paymentMod(ids, applied("AppliedToTxnMod", ids.second, "50.00")); },
         "0", u"180.00 190.00 | 150.00 30.00 | second 50.00"_s},
        {"applications changed to two invoices",
         [&](const TIds &ids) {
             // The new applications replace the old 50.00 on the first invoice: 150.00 - 20.00 =
             // 130.00 and 80.00 - 30.00 = 50.00. The payment's total is unchanged, so Nopay's
             // balance stays 180.00.
             return paymentMod(ids, applied("AppliedToTxnMod", ids.first, "20.00") +
                                        applied("AppliedToTxnMod", ids.second, "30.00"));
         },
         "0", u"180.00 190.00 | 130.00 50.00 | first 20.00, second 30.00"_s},
        {"an application added in a change replaces the earlier one",
         [&](const TIds &ids) { return paymentMod(ids, applied("AppliedToTxnAdd", ids.first, "20.00")); }, "0",
         u"180.00 190.00 | 130.00 80.00 | first 20.00"_s},
        {"an application changed beyond the invoice's balance",
         [&](const TIds &ids) { return paymentMod(ids, applied("AppliedToTxnMod", ids.second, "80.01")); }, "3000",
         untouched},
        {"an application changed to another customer's invoice",
         [&](const TIds &ids) { return paymentMod(ids, applied("AppliedToTxnMod", ids.jones, "40.00")); }, "500",
         untouched},
        {"an application changed to a negative amount",
         [&](const TIds &ids) { return paymentMod(ids, applied("AppliedToTxnMod", ids.second, "-0.001")); }, "3210",
         untouched},
        {"applications changed beyond the payment",
         [&](const TIds &ids) {
             // 50.01 in all from a payment of 50.00; one cent too many is enough.
             return paymentMod(ids, applied("AppliedToTxnMod", ids.first, "50.00") +
                                        applied("AppliedToTxnMod", ids.second, "0.01"));
         },
         "3210", untouched},
        {"a new payment below zero by a fraction of a cent",
         [](const TIds &) { return PaymentAdd(demo::CustomerNopay, u"-0.001"_s, {}); }, "3210", untouched},
        {"a new payment's total kept in cents",
         [](const TIds &) { return PaymentAdd(demo::CustomerNopay, u"12.345"_s, {}); }, "0",
         u"167.65 190.00 | 100.00 80.00 | first 50.00"_s, {}, "12.35"},
        {"a paid invoice given two customers, its payer first",
         [&](const TIds &ids) {
             // The payer comes first, so a reader that took the first reference and passed over
             // the second would see no change of customer and accept it.
             return mod(u"Invoice"_s, ids.first, customer(demo::CustomerNopay) + customer(demo::CustomerJones));
         },
         "3000", untouched},
        {"an applied payment given two customers, its payer first",
         [&](const TIds &ids) { return paymentMod(ids, customer(demo::CustomerNopay) + customer(demo::CustomerJones)); },
         "3000", untouched},
        {"the second customer named in another case",
         [&](const TIds &ids) {
             // Element names are matched exactly, so the lower-case one is an unknown element, not
             // a second customer. It must be refused rather than skipped.
             return mod(u"Invoice"_s, ids.first, customer(demo::CustomerNopay) + u"<customerref><ListID>%1</ListID>"
                                                                                 "</customerref>"_s.arg(
                                                                                     QLatin1StringView(demo::CustomerJones)));
         },
         "3000", untouched},
        {"two customers inside one reference",
         [&](const TIds &ids) {
             // The same doubling one level down: each value may be given once within the reference
             // too.
             return mod(u"Invoice"_s, ids.first, u"<CustomerRef><ListID>%1</ListID><ListID>%2</ListID></CustomerRef>"_s.arg(
                                                     QLatin1StringView(demo::CustomerNopay),
                                                     QLatin1StringView(demo::CustomerJones)));
         },
         "3000", untouched},
        {"what was paid on an invoice set to nothing",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.first, u"<AppliedAmount>0.00</AppliedAmount>"_s); }, "3000",
         untouched},
        {"an unpaid invoice set as paid",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.second, u"<AppliedAmount>-80.00</AppliedAmount>"_s); },
         "3000", untouched},
        {"an unpaid invoice's balance raised",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.second, u"<AppliedAmount>500.00</AppliedAmount>"_s); },
         "3000", untouched},
        {"an invoice's balance and paid mark set",
         [&](const TIds &ids) {
             // Both values follow from lines and payments, so a request may not set them.
             return mod(u"Invoice"_s, ids.second, u"<BalanceRemaining>0.00</BalanceRemaining><IsPaid>true</IsPaid>"_s);
         },
         "3000", untouched},
        {"a new invoice that comes paid",
         [](const TIds &) {
             return u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef><AppliedAmount>-40.00"
                    "</AppliedAmount></InvoiceAdd></InvoiceAddRq>"_s.arg(QLatin1StringView(demo::CustomerJones));
         },
         "3000", untouched},
        {"what was paid set beyond any sum",
         [&](const TIds &ids) {
             // In hundredths this is -9223372036854775800, which still fits in 64 bits, so the
             // refusal is for the element itself. The next case is one larger in size, no longer
             // fits, and as a line's Amount gets 3040.
             return mod(u"Invoice"_s, ids.second, u"<AppliedAmount>-92233720368547758</AppliedAmount>"_s);
         },
         "3000", untouched},
        {"a line amount that would wrap",
         [&](const TIds &ids) { return firstLine(ids, "-92233720368547759"); }, "3040", untouched},
        {"a part-paid invoice cut below what was paid on it",
         [&](const TIds &ids) { return firstLine(ids, "49.99"); }, "3170", untouched},
        {"a part-paid invoice cut to what was paid on it", [&](const TIds &ids) { return firstLine(ids, "50.00"); }, "0",
         u"80.00 190.00 | 0.00 80.00 | first 50.00"_s},
        {"a payment's total given twice",
         [&](const TIds &ids) { return paymentMod(ids, u"<TotalAmount>50.00</TotalAmount><TotalAmount>0.00</TotalAmount>"_s); },
         "3000", untouched},
        {"an application's amount given twice",
         [&](const TIds &ids) {
             // The second amount is 0.00: reading the last one would apply nothing, reading the
             // first would apply 50.00, so the request is refused instead of either.
             return paymentMod(ids, u"<AppliedToTxnMod><TxnID>%1</TxnID><PaymentAmount>50.00</PaymentAmount>"
                                    "<PaymentAmount>0.00</PaymentAmount></AppliedToTxnMod>"_s.arg(ids.second));
         },
         "3000", untouched},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new file for each case, as some of them succeed and change the balances. Assigning
        // m_file turns all the helpers to it, and the unique name keeps the cases apart.
        m_file = korv::test::Folders().root + u"/money-%1.qbw"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        TQBStandIn::SeedDemoCompany(m_file);
        // Values in braces are evaluated from left to right, so the invoices are added in the
        // order of the fields. The payment is left empty because it needs the first invoice's id.
        TIds ids{AddInvoice(demo::CustomerNopay, u"150.00"_s), AddInvoice(demo::CustomerNopay, u"80.00"_s),
                 AddInvoice(demo::CustomerJones, u"40.00"_s), QString()};
        ids.payment = Pay(demo::CustomerNopay, u"50.00"_s, ids.first, u"50.00"_s);
        // Stops the test if the setup is not as described, since the expected texts are worked out
        // from it.
        ASSERT_EQ(state(ids), untouched);
        if (c.before)
            TQBStandIn::RunSql(m_file, c.before(ids));
        // Taken after the preparing SQL and before the request. Building the request sends at most
        // a query, so a difference afterwards comes from the request itself.
        const QString contents = Contents();
        const auto rs = Send(c.request(ids));
        EXPECT_EQ(rs->Attribute(u"statusCode"_s).toStdString(), c.status) << m_raw.toStdString();
        // Both sides are yes or no: success must say "Status OK", and anything else must say
        // something different.
        EXPECT_EQ(rs->Attribute(u"statusCode"_s) == u"0"_s, rs->Attribute(u"statusMessage"_s) == u"Status OK"_s)
            << "a refusal says why: " << m_raw.toStdString();
        if (rs->Attribute(u"statusCode"_s) != u"0"_s) {
            EXPECT_EQ(Contents(), contents) << "nothing stored";
        }
        // state sends queries of its own and replaces m_raw, so the checks that print the
        // request's reply come before it.
        EXPECT_EQ(state(ids).toStdString(), c.after.toStdString());
        if (c.total) {
            // Used for the new payment of 12.345, which must be kept as 12.35; the balance moves
            // by the same rounded sum, 180.00 - 12.35 = 167.65.
            EXPECT_EQ(rs->FirstChild(u"ReceivePaymentRet"_s)->ChildText(u"TotalAmount"_s).toStdString(), c.total);
        }
    }
}

// Every add, modify and delete request is read against what it takes
// before any of it is carried out: what QuickBooks works out itself, an
// element it does not know, one given twice and an amount out of range are
// refused in words and store nothing.
TEST_F(QBStandInEngineTest, ARequestIsReadAgainstWhatItTakesBeforeAnythingIsStored)
{
    // A fixed EditSequence is enough here, as the expected refusals concern the other elements and
    // name them. That spares a query for each case.
    const auto mod = [](const char *kind, const char *id, const QString &elements) {
        const QString k = QLatin1StringView(kind);
        // Customers are entries of a list and go by ListID, transactions by TxnID.
        const QString idElement = k == u"Customer"_s ? u"ListID"_s : u"TxnID"_s;
        return u"<%1ModRq><%1Mod><%2>%3</%2><EditSequence>1</EditSequence>%4</%1Mod></%1ModRq>"_s.arg(
            k, idElement, QLatin1StringView(id), elements);
    };
    const struct {
        const char *what;
        QString request;
        // 3000 stands for an element that the request does not take or takes once, 3040 for an
        // amount or percent that is out of range or no plain decimal.
        const char16_t *status;
        // The refusal has to name this element, which also shows that it was refused for the
        // intended reason and not for something else in the request.
        const char16_t *named; // in the refusal
    } cases[] = {
        {"an invoiced sales order opened again", mod("SalesOrder", demo::SalesOrderInvoiced,
                                                     u"<IsFullyInvoiced>false</IsFullyInvoiced>"_s), u"3000", u"IsFullyInvoiced"},
        {"an invoice's total", mod("Invoice", demo::InvoiceUnpaid, u"<TotalAmount>1.00</TotalAmount>"_s), u"3000",
         u"TotalAmount"},
        {"a customer's balance", mod("Customer", demo::CustomerSmith, u"<Balance>0.00</Balance>"_s), u"3000", u"Balance"},
        {"an opening balance of a known customer",
         mod("Customer", demo::CustomerSmith, u"<OpenBalance>5.00</OpenBalance>"_s), u"3000", u"OpenBalance"},
        {"a credit the stand-in does not apply",
         u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef><SetCredit><CreditTxnID>x"
         "</CreditTxnID><AppliedAmount>5.00</AppliedAmount></SetCredit></InvoiceAdd></InvoiceAddRq>"_s.arg(
             QLatin1StringView(demo::CustomerSmith)),
         u"3000", u"SetCredit"},
        {"a new payment of two customers",
         u"<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>%1</ListID></CustomerRef><CustomerRef><ListID>"
         "%2</ListID></CustomerRef><TotalAmount>1.00</TotalAmount></ReceivePaymentAdd></ReceivePaymentAddRq>"_s.arg(
             QLatin1StringView(demo::CustomerSmith), QLatin1StringView(demo::CustomerJones)),
         u"3000", u"CustomerRef"},
        {"two changes in one request",
         u"<InvoiceModRq><InvoiceMod><TxnID>%1</TxnID></InvoiceMod><InvoiceMod><TxnID>%1</TxnID></InvoiceMod>"
         "</InvoiceModRq>"_s.arg(QLatin1StringView(demo::InvoiceUnpaid)),
         u"3000", u"InvoiceMod"},
        {"two transactions in one deletion",
         u"<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>%1</TxnID><TxnID>%2</TxnID></TxnDelRq>"_s.arg(
             QLatin1StringView(demo::InvoiceUnpaid), QLatin1StringView(demo::InvoicePaid)),
         u"3000", u"TxnID"},
        {"elements inside a value", mod("Invoice", demo::InvoiceUnpaid, u"<Memo><Amount>1.00</Amount></Memo>"_s),
         u"3000", u"Memo"},
        {"a credit limit out of range",
         mod("Customer", demo::CustomerSmith, u"<CreditLimit>10000000000</CreditLimit>"_s), u"3040", u"CreditLimit"},
        {"a line's percent with an exponent",
         mod("Invoice", demo::InvoiceUnpaid,
             u"<InvoiceLineMod><TxnLineID>-1</TxnLineID><RatePercent>1e2</RatePercent></InvoiceLineMod>"_s),
         u"3040", u"RatePercent"},
    };
    // One file serves all the cases, since none of them may change it; a case that stored
    // something would fail the comparison for itself and those after it.
    const QString before = Contents();
    for (const auto &c : cases) {
        const auto rs = Send(c.request);
        EXPECT_EQ(rs->Attribute(u"statusCode"_s), QString::fromUtf16(c.status)) << c.what << ": " << m_raw.toStdString();
        EXPECT_TRUE(rs->Attribute(u"statusMessage"_s).contains(QString::fromUtf16(c.named))) << c.what << ": "
                                                                                             << m_raw.toStdString();
        EXPECT_EQ(Contents(), before) << c.what;
    }
    EXPECT_EQ(Balances(demo::CustomerSmith), u"0.00 0.00"_s);
}

// Element names are read as QuickBooks reads them, exactly, and every
// reference must name an entry of its kind. Each case starts from a fresh
// file where Smith & Sons have an invoice of 150.00 ("first") with 50.00 of a
// payment applied, an unpaid one of 80.00 ("second") and a payment of 20.00
// left unapplied; Jill Jones has her open sales order and her unpaid 150.00.
// A refusal stores nothing.
TEST_F(QBStandInEngineTest, NamesAreReadExactlyAndReferencesNameEntriesOfTheirKind)
{
    // secondLine is the id of the second invoice's line, needed to change that line in place.
    // unapplied is the payment of 20.00 that is applied to nothing and may therefore still move.
    struct TIds {
        QString first, second, secondLine, payment, unapplied;
    };
    const auto smith = QLatin1StringView(demo::CustomerSmith);
    const auto jones = QLatin1StringView(demo::CustomerJones);
    const auto labor = QLatin1StringView(demo::ItemInstallLabor);
    // "Smith Jones | first's customer, second's customer | the order's and Jones's invoice's links"
    const auto state = [&](const TIds &ids) {
        // Gives the customer's name and the number of links, as in "Jill Jones/1". A missing
        // transaction or one without a customer reads "nobody".
        const auto customerOf = [this](const QString &kind, const QString &id) {
            const auto rs = Send(u"<%1QueryRq><TxnID>%2</TxnID><IncludeLinkedTxns>true</IncludeLinkedTxns></%1QueryRq>"_s
                                     .arg(kind, id));
            const TXmlNode *ret = rs->FirstChild(kind + u"Ret"_s);
            const TXmlNode *customer = ret ? ret->FirstChild(u"CustomerRef"_s) : nullptr;
            int links = 0;
            // The comparison yields 0 or 1, so adding it counts the LinkedTxn elements. A null ret
            // ends the loop before it starts.
            for (int i = 0; ret && i < ret->ChildCount(); ++i)
                links += ret->Child(i)->Name() == u"LinkedTxn"_s;
            return (customer ? customer->ChildText(u"FullName"_s) : u"nobody"_s) + u'/' + QString::number(links);
        };
        return u"%1 %2 | %3, %4 | %5, %6"_s.arg(
            Balances(demo::CustomerSmith).section(u' ', 0, 0), Balances(demo::CustomerJones).section(u' ', 0, 0),
            customerOf(u"Invoice"_s, ids.first), customerOf(u"Invoice"_s, ids.second),
            customerOf(u"SalesOrder"_s, QString::fromLatin1(demo::SalesOrderOpen)),
            customerOf(u"Invoice"_s, QString::fromLatin1(demo::InvoiceUnpaid)));
    };
    const auto mod = [this](const QString &kind, const QString &id, const QString &elements) {
        return Mod(kind, id, elements);
    };
    // The customer and the item are separate parameters so that a case can swap their kinds. With
    // its one line of 77.00, the invoice that is accepted raises Jones from 150.00 to 227.00.
    const auto invoiceAdd = [&](QLatin1StringView customer, const QString &elements, QLatin1StringView item) {
        return u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>%2<InvoiceLineAdd><ItemRef>"
               "<ListID>%3</ListID></ItemRef><Amount>77.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"_s
            .arg(customer, elements, item);
    };
    // The element name is passed in so that it can be written in the wrong case. Changing the
    // second invoice's own line takes it from 80.00 to 10.00, and Smith from 160.00 to 90.00.
    const auto lineMod = [&](const char *name, const QString &lineId) {
        return u"<%1><TxnLineID>%2</TxnLineID><ItemRef><ListID>%3</ListID></ItemRef><Amount>10.00</Amount></%1>"_s.arg(
            QLatin1StringView(name), lineId, labor);
    };
    const auto link = [&](const char *txn) { return u"<LinkToTxnID>%1</LinkToTxnID>"_s.arg(QLatin1StringView(txn)); };
    // Smith's 160.00 is 150.00 + 80.00 invoiced less 50.00 applied and 20.00 unapplied. Jones has
    // her unpaid 150.00, and nothing is linked yet.
    const QString untouched = u"160.00 150.00 | Smith & Sons/0, Smith & Sons/0 | Jill Jones/0, Jill Jones/0"_s;
    const struct {
        const char *what;
        std::function<QString(const TIds &)> request;
        const char *status;
        QString after;
    } cases[] = {
        {"a paid invoice's customer named in another case, ListID and FullName of two customers",
         [&](const TIds &ids) {
             // The element name is wrong and the two names inside disagree as well. 3000 shows
             // that the element is refused before its reference is looked up, which the next case,
             // written properly, answers with 500.
             return mod(u"Invoice"_s, ids.first, u"<customerref><ListID>%1</ListID><FullName>Jill Jones</FullName>"
                                                 "</customerref>"_s.arg(smith));
         },
         "3000", untouched},
        {"ListID and FullName of two customers",
         [&](const TIds &ids) {
             return mod(u"Invoice"_s, ids.first, u"<CustomerRef><ListID>%1</ListID><FullName>Jill Jones</FullName>"
                                                 "</CustomerRef>"_s.arg(smith));
         },
         "500", untouched},
        {"ListID and FullName of one customer, the name in another case",
         [&](const TIds &ids) {
             // Exact reading applies to element names, not to values: a FullName in another case
             // still names the same customer.
             return mod(u"Invoice"_s, ids.second, u"<CustomerRef><ListID>%1</ListID><FullName>SMITH &amp; SONS"
                                                  "</FullName></CustomerRef>"_s.arg(smith));
         },
         "0", untouched},
        {"an unknown customer in another case",
         [&](const TIds &ids) {
             // The id names nobody, which alone would give 500. The 3000 shows that the misspelt
             // element is not passed over as if the customer had been left unchanged.
             return mod(u"Invoice"_s, ids.second, u"<customerref><ListID>DEADBEEF-1262304000</ListID></customerref>"_s);
         },
         "3000", untouched},
        {"a paid invoice's lines changed in another case",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.first, lineMod("invoicelinemod", u"-1"_s)); }, "3000",
         untouched},
        {"a payment applied in another case",
         [&](const TIds &ids) {
             // Passing over the unknown element would store the payment unapplied while the sender
             // believes the invoice paid.
             return u"<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                    "<TotalAmount>10.00</TotalAmount><appliedtotxnadd><TxnID>%2</TxnID><PaymentAmount>10.00"
                    "</PaymentAmount></appliedtotxnadd></ReceivePaymentAdd></ReceivePaymentAddRq>"_s.arg(smith, ids.second);
         },
         "3000", untouched},
        {"an item as the customer", [&](const TIds &) { return invoiceAdd(labor, QString(), labor); }, "500", untouched},
        {"a customer as the item", [&](const TIds &) { return invoiceAdd(smith, QString(), jones); }, "500", untouched},
        {"another customer's sales order linked",
         [&](const TIds &) { return invoiceAdd(smith, link(demo::SalesOrderOpen), labor); }, "500", untouched},
        {"another customer's invoice linked",
         [&](const TIds &) { return invoiceAdd(smith, link(demo::InvoiceUnpaid), labor); }, "500", untouched},
        {"an invoice linked to an invoice of its own customer",
         [&](const TIds &) { return invoiceAdd(jones, link(demo::InvoiceUnpaid), labor); }, "500", untouched},
        {"an invoice linked twice",
         [&](const TIds &) { return invoiceAdd(jones, link(demo::SalesOrderOpen) + link(demo::SalesOrderOpen), labor); },
         "3000", untouched},
        {"an invoice linked to its customer's sales order",
         [&](const TIds &) { return invoiceAdd(jones, link(demo::SalesOrderOpen), labor); }, "0",
         u"160.00 227.00 | Smith & Sons/0, Smith & Sons/0 | Jill Jones/1, Jill Jones/0"_s},
        {"one line id given to two lines",
         [&](const TIds &ids) {
             // Two changes for one line leave open which of them holds, so the request is refused.
             return mod(u"Invoice"_s, ids.second,
                        lineMod("InvoiceLineMod", ids.secondLine) + lineMod("InvoiceLineMod", ids.secondLine));
         },
         "3000", untouched},
        {"another invoice's line id",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.second, lineMod("InvoiceLineMod", u"20006-1262304000"_s)); },
         "500", untouched},
        {"the invoice's own line changed",
         [&](const TIds &ids) { return mod(u"Invoice"_s, ids.second, lineMod("InvoiceLineMod", ids.secondLine)); }, "0",
         u"90.00 150.00 | Smith & Sons/0, Smith & Sons/0 | Jill Jones/0, Jill Jones/0"_s},
        {"an unapplied payment moved to another customer",
         [&](const TIds &ids) {
             // Nothing was applied from this payment, so it may go to another customer, and its
             // 20.00 goes along: Smith rises to 180.00 and Jones falls to 130.00.
             return mod(u"ReceivePayment"_s, ids.unapplied, u"<CustomerRef><ListID>%1</ListID></CustomerRef>"_s.arg(jones));
         },
         "0", u"180.00 130.00 | Smith & Sons/0, Smith & Sons/0 | Jill Jones/0, Jill Jones/0"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own seeded file, because the accepted ones change balances and
        // links that the expected texts start from.
        m_file = korv::test::Folders().root + u"/names-%1.qbw"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        TQBStandIn::SeedDemoCompany(m_file);
        TIds ids;
        ids.first = AddInvoice(demo::CustomerSmith, u"150.00"_s);
        ids.second = AddInvoice(demo::CustomerSmith, u"80.00"_s);
        ids.secondLine = Send(u"<InvoiceQueryRq><TxnID>%1</TxnID><IncludeLineItems>true</IncludeLineItems>"
                              "</InvoiceQueryRq>"_s.arg(ids.second))
                             ->FirstChild(u"InvoiceRet"_s)
                             ->FirstChild(u"InvoiceLineRet"_s)
                             ->ChildText(u"TxnLineID"_s);
        ids.payment = Pay(demo::CustomerSmith, u"50.00"_s, ids.first, u"50.00"_s);
        // An empty list of applications leaves the whole 20.00 unapplied. Pay would apply it to an
        // invoice.
        ids.unapplied = Send(PaymentAdd(demo::CustomerSmith, u"20.00"_s, {}))
                            ->FirstChild(u"ReceivePaymentRet"_s)
                            ->ChildText(u"TxnID"_s);
        ASSERT_EQ(state(ids), untouched);
        // Read before the request is built and sent, so that a refusal can be shown to have left
        // rows and edits alone.
        const QString contents = Contents();
        const auto rs = Send(c.request(ids));
        EXPECT_EQ(rs->Attribute(u"statusCode"_s).toStdString(), c.status) << m_raw.toStdString();
        if (rs->Attribute(u"statusCode"_s) != u"0"_s) {
            EXPECT_EQ(Contents(), contents) << "nothing stored";
        }
        // Checked for refusals and successes alike: a refused case must end in the starting state,
        // an accepted one in the state worked out for it.
        EXPECT_EQ(state(ids).toStdString(), c.after.toStdString());
    }
}

// Amounts kept in a company file are read without wrapping: one beyond 64
// bits is no number at all.
TEST(QBAmounts, ADecimalBeyond64BitsIsNoNumber)
{
    // 92233720368547758.07 is 2^63 - 1 in hundredths, the largest value held; one cent more is
    // none. 92233720368547758.075 would round up to that cent, so rounding must not wrap either.
    // Leading zeros do not count towards the size, and 1.005 is 100.5 hundredths, rounded away
    // from zero to 101.
    const struct {
        const char16_t *text;
        int decimals;
        // No value means a number too large to hold. A text that is no plain decimal, such as
        // "1e6", gives 0 instead, so the two can be told apart.
        std::optional<qint64> value;
    } cases[] = {
        {u"92233720368547758.07", 2, std::numeric_limits<qint64>::max()},
        {u"-92233720368547758.07", 2, -std::numeric_limits<qint64>::max()},
        {u"92233720368547758.08", 2, std::nullopt},
        {u"92233720368547758.075", 2, std::nullopt},
        {u"-92233720368547759", 2, std::nullopt},
        {u"99999999999999999999", 0, std::nullopt},
        {u"0000000000000000000000001.5", 2, 150},
        {u"1.005", 2, 101},
        {u"1e6", 2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScaledDecimal(QString::fromUtf16(c.text), c.decimals), c.value) << QString::fromUtf16(c.text).toStdString();
}
