// A change whose answer is lost is never made twice: the stand-in keeps the
// answers of message sets, and a change sent through TQBUnsettledChange asks
// for a lost one before anything is sent again.

#include "BlockingCall.h"
#include "QBDemoCompany.h"
#include "QBMessageSets.h"
#include "QBStandInFixture.h"
#include "XmlTree.h"
#include "ibqComponents.h"
#include "uQBPendingChanges.h"
#include "uQBUnsettledChange.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <future>

using namespace korv;
using namespace korv::testsvc;
namespace demo = korv::testsvc::qbdemo;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Lost = u"ERROR 600\n600: The remote connector could not be reached: Operation too slow"_s;

// The stand-in behind a link that can lose answers: a request whose text
// holds m_lose runs and its answer is lost; one holding m_hold is kept back
// (answered as lost) until PassOn; while m_down every other request is lost
// unread;
// one holding m_block waits until Release, then runs.
class QBLostAnswerTest : public QBStandInTest {
protected:
    void SetUp() override
    {
        QBStandInTest::SetUp();
        QDir(TQBPendingChanges::DefaultFolder()).removeRecursively();
        ibqTransport::SetLocalServer([this](const QByteArray &frame) {
            const TQBStandInRequest request = TQBStandIn::DecodeRequest(frame);
            const auto holds = [&request](const QString &part) {
                return !part.isEmpty() && request.Text.contains(part);
            };
            if (holds(m_hold)) {
                m_hold.clear();
                m_held = request;
                return Lost.toUtf8();
            }
            if (m_down)
                return Lost.toUtf8();
            if (holds(m_block)) {
                m_block.clear();
                m_blocked.set_value();
                m_release.get_future().wait();
            }
            const QByteArray reply = TQBStandIn::EncodeReply(TQBStandIn::Serve(request));
            if (holds(m_lose)) {
                m_lose.clear();
                // QuickBooks pushes the answer out before it is asked for.
                if (std::exchange(m_forgetLost, false))
                    TQBStandIn::RunSql(m_file, u"DELETE FROM message_set_answers;"_s);
                return Lost.toUtf8();
            }
            return reply;
        });
    }
    void TearDown() override
    {
        BlockingCall::EndCalls();
        QBStandInTest::TearDown();
    }

    // The set held back arrives late.
    TQBStandInReply PassOn() { return TQBStandIn::Serve(m_held); }
    // A save held back while QuickBooks cannot be asked stays pending; then its set arrives.
    TQBStandInReply SaveHeldThenArrived(TQBUnsettledChange &change)
    {
        auto invoice = NewInvoice();
        m_hold = u"InvoiceAddRq"_s;
        m_down = true;
        EXPECT_THROW(Save(change, *invoice), EQBChangeOutcomeUnknown);
        EXPECT_TRUE(change.IsPending());
        m_down = false;
        return PassOn();
    }

    std::unique_ptr<TibqInvoice> NewInvoice()
    {
        auto invoice = std::make_unique<TibqInvoice>();
        invoice->QBConnectionString = Connection();
        invoice->QBXMLVersion = u"3.0"_s;
        invoice->SetProperty(u"CustomerId"_s, QLatin1StringView(demo::CustomerPayne));
        invoice->SetProperty(u"TransactionDate"_s, u"2010-05-03"_s);
        invoice->SetItemProperty(0, u"ItemId"_s, QLatin1StringView(demo::ItemInstallLabor));
        invoice->Config(u"Items[0].Quantity=1"_s);
        invoice->SetItemCents(0, u"ItemRate"_s, 1000);
        return invoice;
    }
    void Save(TQBUnsettledChange &change, TibqInvoice &invoice)
    {
        change.Send(invoice, u"invoice"_s, [&invoice] { invoice.Add(); });
    }
    // Pat Payne's invoices of $10.00 in the company file.
    int TenDollarInvoices() const
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM txns WHERE kind = 'Invoice' AND customer_id = ? AND amount = '10.00'",
                           -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, demo::CustomerPayne, -1, SQLITE_STATIC);
        const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }
    // The message-set attributes of an answer and its first response's status and number.
    static QString Outcome(const QString &answer)
    {
        const auto document = ParseXmlTree(answer);
        const TXmlNode *rs = document->FirstChild(u"QBXMLMsgsRs"_s);
        QString text = rs->Attribute(u"messageSetStatusCode"_s);
        if (rs->ChildCount() > 0) {
            const TXmlNode *response = rs->Child(0);
            const TXmlNode *ret = response->ChildCount() > 0 ? response->Child(0) : nullptr;
            text += u' ' + response->Attribute(u"statusCode"_s) + u' ' +
                    (ret ? ret->ChildText(u"RefNumber"_s) : QString());
        }
        return text;
    }
    TQBStandInReply SendSet(const QString &attributes, const QString &requests, const QString &application = u"KORV"_s)
    {
        TQBStandInRequest request;
        request.CompanyFile = m_file;
        request.Application = application;
        request.Version = u"3.0"_s;
        request.Text = u"<?xml version=\"1.0\" ?><?qbxml version=\"3.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\"%1>"
                       "%2</QBXMLMsgsRq></QBXML>"_s.arg(attributes, requests);
        return TQBStandIn::Serve(request);
    }
    static QString AddRequest()
    {
        return u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef><TxnDate>2010-05-03</TxnDate>"
               "<InvoiceLineAdd><ItemRef><ListID>%2</ListID></ItemRef><Quantity>1</Quantity><Rate>10.00</Rate>"
               "</InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"_s.arg(QLatin1StringView(demo::CustomerPayne),
                                                                   QLatin1StringView(demo::ItemInstallLabor));
    }

    bool m_down = false;
    bool m_forgetLost = false;
    QString m_lose, m_hold, m_block;
    TQBStandInRequest m_held;
    std::promise<void> m_blocked, m_release;
};

TEST_F(QBLostAnswerTest, TheStandInKeepsTheAnswersOfMessageSetsAndRunsNoneTwice)
{
    // A set runs once; delivered again, or asked for, it answers as it did.
    const QString first = SendSet(u" newMessageSetID=\"set-1\""_s, AddRequest()).Text;
    EXPECT_EQ(Outcome(first), u"0 0 5207"_s);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"set-1\""_s, AddRequest()).Text), u"0 0 5207"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-1\""_s, QString()).Text), u"0 0 5207"_s);
    EXPECT_EQ(TenDollarInvoices(), 1);
    // Ids are the application's own.
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-1\""_s, QString(), u"Other"_s).Text), u"9002"_s);

    // Asked about before it arrived: it never runs.
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-2\""_s, QString()).Text), u"9002"_s);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"set-2\""_s, AddRequest()).Text), u"9002"_s);
    EXPECT_EQ(TenDollarInvoices(), 1);
    // A set refused at the door (another version) never ran: it is given up too.
    TQBStandIn::SetHighestVersion(m_file, u"2.0"_s);
    EXPECT_EQ(SendSet(u" newMessageSetID=\"set-3\""_s, AddRequest()).Error, 751);
    TQBStandIn::SetHighestVersion(m_file, u"13.0"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-3\""_s, QString()).Text), u"9002"_s);
    // An id longer than QuickBooks takes runs nothing.
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"%1\""_s.arg(QString(24, u'x')), AddRequest()).Text), u"9004"_s);
    EXPECT_EQ(TenDollarInvoices(), 1);
    // A set that failed keeps its failure.
    const QString refused = AddRequest().replace(QLatin1StringView(demo::CustomerPayne), u"nobody"_s);
    const QString failure = Outcome(SendSet(u" newMessageSetID=\"set-4\""_s, refused).Text);
    EXPECT_NE(failure.section(u' ', 1, 1), u"0"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-4\""_s, QString()).Text), failure);

    // A file of the format before keeps them from its first set on.
    TQBStandIn::RunSql(m_file, u"DROP TABLE message_set_ids; DROP TABLE message_set_answers; "
                               "PRAGMA user_version = 1;"_s);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"set-5\""_s, AddRequest()).Text), u"0 0 5208"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-5\""_s, QString()).Text), u"0 0 5208"_s);
    // One of format 2 keeps what it knew.
    TQBStandIn::RunSql(m_file, u"DROP TABLE message_set_ids; DROP TABLE message_set_answers; "
                               "CREATE TABLE message_sets (made INTEGER PRIMARY KEY, application TEXT NOT NULL COLLATE "
                               "NOCASE, id TEXT NOT NULL, answers TEXT, UNIQUE (application, id)); "
                               "INSERT INTO message_sets(application, id, answers) VALUES ('KORV', 'old-1', "
                               "'<InvoiceAddRs statusCode=\"0\"/>'), ('KORV', 'old-2', NULL); PRAGMA user_version = 2;"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"old-1\""_s, QString()).Text), u"0 0 "_s);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"old-2\""_s, AddRequest()).Text), u"9002"_s);
    EXPECT_EQ(TenDollarInvoices(), 2);
    // One of format 5 gains the filter of ids let go.
    TQBStandIn::RunSql(m_file, u"DROP TABLE message_set_ids_forgotten; PRAGMA user_version = 5;"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"old-3\""_s, QString()).Text), u"9002"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"old-1\""_s, QString()).Text), u"0 0 "_s);
}

// Every set that ran is known as run for good; answers are kept only of sets
// that may change the file, within bounds in bytes; asks keep nothing.
TEST_F(QBLostAnswerTest, TheStandInRemembersEverySetThatRanApartFromTheAnswersItKeeps)
{
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"first\""_s, AddRequest()).Text), u"0 0 5207"_s);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"second\""_s, AddRequest()).Text), u"0 0 5208"_s);
    // Many more sets and asks of sets never sent: the first two still answer.
    for (int i = 0; i < 60; ++i) {
        SendSet(u" newMessageSetID=\"query-%1\""_s.arg(i), u"<CompanyQueryRq/>"_s);
        SendSet(u" oldMessageSetID=\"never-%1\""_s.arg(i), QString());
    }
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"first\""_s, QString()).Text), u"0 0 5207"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"second\""_s, QString()).Text), u"0 0 5208"_s);
    // A query's answer is not kept; the set ran all the same, and runs no more.
    const QString notKept = QString::number(TQBMessageSets::StatusAnswerNotKept);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"query-0\""_s, QString()).Text), notKept);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"query-0\""_s, u"<CompanyQueryRq/>"_s).Text), notKept);

    // Big answers push the oldest out; their sets still read as run, and never run again.
    const QString memo(300 * 1024, u'm');
    const QString bigAdd = AddRequest().replace(u"</TxnDate>"_s, u"</TxnDate><Memo>%1</Memo>"_s.arg(memo));
    const int adds = int(TQBMessageSets::KeptBytesPerApplication / memo.size()) + 2;
    for (int i = 0; i < adds; ++i)
        EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"big-%1\""_s.arg(i), bigAdd).Text).left(3), u"0 0"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"first\""_s, QString()).Text), notKept);
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"first\""_s, AddRequest()).Text), notKept);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"big-%1\""_s.arg(adds - 1), QString()).Text).left(3), u"0 0"_s);
    EXPECT_EQ(TenDollarInvoices(), 2 + adds);
    // The bound holds in all, whatever the application's name.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < adds; ++j)
            SendSet(u" newMessageSetID=\"big-%1\""_s.arg(j), bigAdd, u"App %1"_s.arg(i));
    TQBStandIn::RunSql(m_file, u"CREATE TABLE kept AS SELECT sum(bytes) AS total FROM message_set_answers"_s);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT total FROM kept", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_LE(sqlite3_column_int64(statement, 0), TQBMessageSets::KeptBytesInAll);
    EXPECT_GT(sqlite3_column_int64(statement, 0), TQBMessageSets::KeptBytesInAll / 2);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Applications and ids are compared as written: no case folding, and an id
// or a name that reading could have made of two others is refused.
TEST_F(QBLostAnswerTest, MessageSetIdsAndApplicationsCompareExactly)
{
    EXPECT_EQ(Outcome(SendSet(u" newMessageSetID=\"set-1\""_s, AddRequest()).Text), u"0 0 5207"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-1\""_s, QString(), u"korv"_s).Text), u"9002"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"SET-1\""_s, QString()).Text), u"9002"_s);
    EXPECT_EQ(Outcome(SendSet(u" oldMessageSetID=\"set-1\""_s, QString()).Text), u"0 0 5207"_s);

    const auto frame = [this](const QByteArray &application, const QByteArray &attributes) {
        const QByteArray text = "<?xml version=\"1.0\" ?><?qbxml version=\"3.0\"?><QBXML><QBXMLMsgsRq "
                                "onError=\"stopOnError\"" + attributes + ">" + AddRequest().toUtf8() +
                                "</QBXMLMsgsRq></QBXML>";
        const TQBStandInReply reply = TQBStandIn::Serve(TQBStandIn::DecodeRequest(
            "QBSTANDIN 1\nCompany: " + QFile::encodeName(m_file) + "\nApplication: " + application +
            "\nVersion: 3.0\n\n" + text));
        // A request that is not XML at all is refused whole.
        return reply.Error == 0 ? Outcome(reply.Text) : u"error %1"_s.arg(reply.Error);
    };
    const QString refused = QString::number(TQBMessageSets::StatusBadId);
    for (const QByteArray &id : {QByteArray("a\tb"), QByteArray("a b"), QByteArray("a&#9;b"), QByteArray("a\xff"),
                                 QByteArray("a\xfe"), QByteArray("a\x01")}) {
        SCOPED_TRACE(id.toStdString());
        const QString outcome = frame("KORV", " newMessageSetID=\"" + id + "\"");
        EXPECT_TRUE(outcome == refused || outcome.startsWith(u"error"_s)) << outcome.toStdString();
    }
    for (const QByteArray &application : {QByteArray("K\xffRV"), QByteArray("K\xfeRV")}) {
        SCOPED_TRACE(application.toStdString());
        TQBStandIn::SetAllowEveryApplication(m_file, true);
        EXPECT_EQ(frame(application, " newMessageSetID=\"set-2\""), refused);
    }
    EXPECT_EQ(TenDollarInvoices(), 1);
}

// A save whose answer was lost: made, it is taken as saved; held back and
// asked about, it is not saved, and the late arrival changes nothing.
TEST_F(QBLostAnswerTest, ALostAnswerIsAskedForAndTheSaveIsNeverMadeTwice)
{
    {
        SCOPED_TRACE("made, its answer lost");
        TQBUnsettledChange change;
        auto invoice = NewInvoice();
        m_lose = u"InvoiceAddRq"_s;
        Save(change, *invoice);
        EXPECT_EQ(invoice->Property(u"RefNumber"_s), u"5207"_s);
        EXPECT_FALSE(invoice->Property(u"TxnId"_s).isEmpty());
        EXPECT_FALSE(change.IsPending());
        const QString notice = change.TakeNotice();
        EXPECT_TRUE(notice.startsWith(u"The invoice was saved as number 5207."_s)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(u"Operation too slow"_s)) << notice.toStdString();
        EXPECT_EQ(TenDollarInvoices(), 1);
    }
    {
        SCOPED_TRACE("held past the wait, then passed on");
        TQBUnsettledChange change;
        auto invoice = NewInvoice();
        m_hold = u"InvoiceAddRq"_s;
        try {
            Save(change, *invoice);
            FAIL() << "saved";
        } catch (const EQBChangeNotMade &e) {
            EXPECT_TRUE(e.Message().startsWith(u"The invoice was not saved."_s)) << e.Message().toStdString();
        }
        EXPECT_FALSE(change.IsPending());
        EXPECT_EQ(Outcome(PassOn().Text), u"9002"_s);
        EXPECT_EQ(TenDollarInvoices(), 1);
        // Saved again: once.
        Save(change, *invoice);
        EXPECT_EQ(invoice->Property(u"RefNumber"_s), u"5208"_s);
        EXPECT_TRUE(change.TakeNotice().isEmpty());
        EXPECT_EQ(TenDollarInvoices(), 2);
    }
    {
        SCOPED_TRACE("held, and QuickBooks out of reach to ask");
        TQBUnsettledChange change;
        auto invoice = NewInvoice();
        m_hold = u"InvoiceAddRq"_s;
        m_down = true;
        EXPECT_THROW(Save(change, *invoice), EQBChangeOutcomeUnknown);
        EXPECT_TRUE(change.IsPending());
        // It arrives and runs; QuickBooks is back: the next save asks first and sends nothing.
        EXPECT_EQ(Outcome(PassOn().Text), u"0 0 5209"_s);
        m_down = false;
        auto again = NewInvoice();
        Save(change, *again);
        EXPECT_EQ(again->Property(u"RefNumber"_s), u"5209"_s);
        EXPECT_TRUE(change.TakeNotice().startsWith(u"The invoice was saved as number 5209."_s));
        EXPECT_EQ(TenDollarInvoices(), 3);
    }
    {
        SCOPED_TRACE("a modify, its answer lost");
        TQBUnsettledChange change;
        auto invoice = NewInvoice();
        Save(change, *invoice);
        const qint64 sequence = invoice->Property(u"EditSequence"_s).toLongLong();
        invoice->SetProperty(u"Memo"_s, u"Changed"_s);
        m_lose = u"InvoiceModRq"_s;
        change.Send(*invoice, u"invoice"_s, [&invoice] { invoice->Update(); });
        EXPECT_EQ(invoice->Property(u"Memo"_s), u"Changed"_s);
        EXPECT_EQ(invoice->Property(u"EditSequence"_s).toLongLong(), sequence + 1);
        EXPECT_TRUE(change.TakeNotice().startsWith(u"The invoice was saved as number 5210."_s));
        EXPECT_EQ(TenDollarInvoices(), 4);
    }
}

// The user's Cancel while the add runs: nothing is asked then; the next
// save asks first.
TEST_F(QBLostAnswerTest, ASaveCancelledWhileItRunsIsAskedForBeforeTheNext)
{
    TQBUnsettledChange change;
    auto invoice = NewInvoice();
    m_block = u"InvoiceAddRq"_s;
    auto blocked = m_blocked.get_future();
    {
        const TBlockingCallWaiter cancel([&blocked] {
            if (blocked.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                throw EBlockingCallAbandoned();
        });
        try {
            Save(change, *invoice);
            FAIL() << "saved";
        } catch (const EBlockingCallAbandoned &) {
            // A Cancel, as any: no words; the next save asks first.
        }
    }
    EXPECT_TRUE(change.IsPending());
    // The abandoned add goes on (or breaks off); either way the next save makes one invoice.
    m_release.set_value();
    BlockingCall::EndCalls();
    auto again = NewInvoice();
    Save(change, *again);
    EXPECT_EQ(again->Property(u"RefNumber"_s), u"5207"_s);
    EXPECT_EQ(TenDollarInvoices(), 1);
}

} // namespace

namespace {

// QuickBooks refusing the ask itself (a dialog open) says nothing of the
// change: it stays pending, and nothing is sent until QuickBooks has said.
TEST_F(QBLostAnswerTest, ARefusedAskLeavesTheChangePendingAndSendsNothing)
{
    TQBUnsettledChange change;
    EXPECT_EQ(Outcome(SaveHeldThenArrived(change).Text), u"0 0 5207"_s);
    TQBStandIn::SetDialogOpen(m_file, true);
    auto again = NewInvoice();
    EXPECT_THROW(Save(change, *again), EQBChangeOutcomeUnknown);
    EXPECT_TRUE(change.IsPending());
    TQBStandIn::SetDialogOpen(m_file, false);
    Save(change, *again);
    EXPECT_EQ(again->Property(u"RefNumber"_s), u"5207"_s);
    EXPECT_EQ(TenDollarInvoices(), 1);
}

// A change pending when its owner goes (a window closed, korv killed) is in
// the data folder; the next start, or the next save of anything, asks.
TEST_F(QBLostAnswerTest, APendingChangeOutlivesItsOwnerAndIsSettledAtTheNextStartOrSave)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at the next start" : "at the next save");
        {
            TQBUnsettledChange change;
            change.Describe(u"the invoice for Pat Payne (memo \u201cone\u201d)"_s);
            SaveHeldThenArrived(change);
        }
        ASSERT_EQ(TQBPendingChanges().All().size(), 1);
        if (atStart) {
            const auto settled = TQBUnsettledChange::SettleStored(Connection());
            ASSERT_EQ(settled.size(), 1);
            EXPECT_EQ(settled[0].Outcome, TQBUnsettledChange::TOutcome::Made);
            EXPECT_TRUE(settled[0].Notice.startsWith(u"The invoice for Pat Payne (memo \u201cone\u201d) was saved as number 5207"_s))
                << settled[0].Notice.toStdString();
        } else {
            TQBUnsettledChange next;
            auto other = NewInvoice();
            try {
                Save(next, *other);
                FAIL() << "saved";
            } catch (const EQBEarlierChangeSettled &e) {
                EXPECT_TRUE(e.Message().startsWith(u"The invoice for Pat Payne (memo \u201cone\u201d) was saved as number 5208"_s))
                    << e.Message().toStdString();
            }
        }
        EXPECT_TRUE(TQBPendingChanges().All().isEmpty());
    }
    EXPECT_EQ(TenDollarInvoices(), 2);
}

// A change that ran whose answer the stand-in no longer keeps is never
// taken as not made, nor sent again, until the user has said whether it is
// in QuickBooks: OK after OK sends nothing while the user cannot say.
TEST_F(QBLostAnswerTest, AChangeThatRanWithItsAnswerGoneStaysUntilTheUserHasChecked)
{
    struct Row {
        const char *name;
        TQBUnsettledChange::TCheck answer;
        int invoicesAfterNextSave;
    };
    const Row rows[] = {
        {"the user finds it there", TQBUnsettledChange::TCheck::There, 1},
        {"the user finds it is not there", TQBUnsettledChange::TCheck::NotThere, 2},
    };
    int before = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TQBUnsettledChange::SetChecker({});
        TQBUnsettledChange change;
        SaveHeldThenArrived(change);
        TQBStandIn::RunSql(m_file, u"DELETE FROM message_set_answers;"_s);
        for (int ok = 0; ok < 2; ++ok) {
            try {
                Save(change, *NewInvoice());
                FAIL() << "saved";
            } catch (const EQBChangeMustBeChecked &e) {
                EXPECT_TRUE(e.Message().contains(u"Look for it in QuickBooks"_s)) << e.Message().toStdString();
            }
            EXPECT_TRUE(change.IsPending());
            EXPECT_EQ(TQBPendingChanges().All().size(), 1);
            EXPECT_EQ(TenDollarInvoices(), before + 1);
        }
        QStringList asked;
        TQBUnsettledChange::SetChecker([&](const QString &question) {
            asked << question;
            return row.answer;
        });
        auto invoice = NewInvoice();
        if (row.answer == TQBUnsettledChange::TCheck::There) {
            EXPECT_THROW(Save(change, *invoice), EQBEarlierChangeSettled);
            // The user said it is there: this window saves nothing like it again.
            EXPECT_THROW(Save(change, *invoice), EQBEarlierChangeSettled);
        } else {
            Save(change, *invoice);
        }
        EXPECT_EQ(asked.size(), 1);
        EXPECT_TRUE(TQBPendingChanges().All().isEmpty());
        EXPECT_EQ(TenDollarInvoices(), before + row.invoicesAfterNextSave);
        before = TenDollarInvoices();
    }
    TQBUnsettledChange::SetChecker({});
}

// A window's earlier try found never run, and the next one refused: the
// user, told the first was not known, hears that it was not saved.
TEST_F(QBLostAnswerTest, AnEarlierTryNeverRunIsToldWhenTheNextOneIsRefused)
{
    TQBUnsettledChange change;
    change.Describe(u"the invoice (memo \u201cfirst\u201d)"_s);
    m_hold = u"InvoiceAddRq"_s;
    m_down = true;
    EXPECT_THROW(Save(change, *NewInvoice()), EQBChangeOutcomeUnknown);
    m_down = false;
    TQBStandIn::InjectError(m_file, u"InvoiceAddRq"_s, 3180, u"Refused."_s);
    EXPECT_THROW(Save(change, *NewInvoice()), EIBizQB);
    TQBStandIn::InjectError(m_file, u"InvoiceAddRq"_s, 0, QString());
    TibqInvoice closing;
    closing.QBConnectionString = Connection();
    const QString told = change.SettleBeforeClose(closing);
    EXPECT_TRUE(told.startsWith(u"The invoice (memo \u201cfirst\u201d) was not saved"_s)) << told.toStdString();
    EXPECT_EQ(TenDollarInvoices(), 0);
}

// A window's earlier try found never run is told unless what follows it is
// saved: once the user has found the next try in QuickBooks, "not saved"
// would no longer hold of the invoice.
TEST_F(QBLostAnswerTest, AnEarlierTryNeverRunIsNotToldOnceTheUserFoundTheNextOneThere)
{
    TQBUnsettledChange change;
    m_hold = u"InvoiceAddRq"_s;
    m_down = true;
    EXPECT_THROW(Save(change, *NewInvoice()), EQBChangeOutcomeUnknown);
    m_down = false;
    TQBUnsettledChange::SetChecker([](const QString &) { return TQBUnsettledChange::TCheck::There; });
    m_lose = u"InvoiceAddRq"_s;
    m_forgetLost = true;
    EXPECT_THROW(Save(change, *NewInvoice()), EQBEarlierChangeSettled);
    TQBUnsettledChange::SetChecker({});
    EXPECT_EQ(TenDollarInvoices(), 1);
    EXPECT_TRUE(change.TakeNotice().isEmpty());
}

// A change is asked about only of the company file it went to: while
// another is open it waits, and the user hears that it does.
TEST_F(QBLostAnswerTest, AChangeWaitsForItsOwnCompanyFile)
{
    {
        TQBUnsettledChange change;
        change.Describe(u"the invoice for Pat Payne (memo \u201cone\u201d)"_s);
        SaveHeldThenArrived(change);
    }
    const QString other = m_file + u"-other.qbw"_s;
    TQBStandIn::SeedDemoCompany(other);
    const QString otherConnection = Connection().replace(m_file, other);
    for (int round = 0; round < 2; ++round) {
        const auto settled = TQBUnsettledChange::SettleStored(otherConnection);
        ASSERT_EQ(settled.size(), 1);
        EXPECT_EQ(settled[0].Outcome, TQBUnsettledChange::TOutcome::OtherFile);
        EXPECT_TRUE(settled[0].Notice.contains(m_file)) << settled[0].Notice.toStdString();
    }
    // A save in the other file goes on, and leaves it waiting.
    TQBUnsettledChange next;
    auto invoice = NewInvoice();
    invoice->QBConnectionString = otherConnection;
    Save(next, *invoice);
    EXPECT_EQ(TQBPendingChanges().All().size(), 1);
    // Its own file settles it.
    const auto settled = TQBUnsettledChange::SettleStored(Connection());
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled[0].Outcome, TQBUnsettledChange::TOutcome::Made);
    EXPECT_TRUE(TQBPendingChanges().All().isEmpty());
    EXPECT_EQ(TenDollarInvoices(), 1);
}

// A change another korv holds (its save still waiting) is that korv's to
// settle: asking would give its set up under it. Once that korv has ended,
// however it ended, the change is anyone's.
TEST_F(QBLostAnswerTest, AChangeAnotherKorvHoldsIsLeftToItUntilItEnds)
{
    auto otherKorv = std::make_unique<TQBPendingOwner>(TQBPendingChanges::DefaultFolder());
    const QString id = TQBUnsettledChange::NewId();
    TQBPendingChanges().Put({id, u"invoice"_s, u"the invoice (memo \u201cheld\u201d)"_s, CompanyOf(Connection()),
                             otherKorv->Token(), false, false});
    auto invoice = NewInvoice();
    invoice->NewMessageSetID = id;
    m_hold = u"InvoiceAddRq"_s;
    EXPECT_ANY_THROW(invoice->Add());
    // Another start, another save: neither asks.
    EXPECT_TRUE(TQBUnsettledChange::SettleStored(Connection()).isEmpty());
    TQBUnsettledChange mine;
    Save(mine, *NewInvoice());
    EXPECT_EQ(TQBPendingChanges().All().size(), 1);
    // Its set arrives: made, once.
    EXPECT_EQ(Outcome(PassOn().Text), u"0 0 5208"_s);
    EXPECT_EQ(TenDollarInvoices(), 2);
    // That korv is killed: its change is settled here now.
    otherKorv.reset();
    const auto settled = TQBUnsettledChange::SettleStored(Connection());
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled[0].Outcome, TQBUnsettledChange::TOutcome::Made);
    EXPECT_TRUE(settled[0].Notice.contains(u"saved as number 5208"_s)) << settled[0].Notice.toStdString();
    EXPECT_TRUE(TQBPendingChanges().All().isEmpty());
}

} // namespace
