// The adversary of saves on every road: invoices added and changed, invoices
// made from work orders, Receive Payments, card payments with their charge
// journal; two korvs on one data folder, two company files, answers lost,
// held, cancelled, trimmed or late, korv killed and started again, entries
// deleted in QuickBooks. After every step each order is in the company
// files at most once and what the user was last told holds; at the end,
// once QuickBooks answers again and the user has done as told, each order
// is there exactly once and each card charge is booked once.

#include "BlockingCall.h"
#include "HTTPServiceHost.h"
#include "LostAnswerLink.h"
#include "QBDemoCompany.h"
#include "QBMSService.h"
#include "QBStandIn.h"
#include "ROServer.h"
#include "Registry.h"
#include "SchedulingFixture.h"
#include "ibqComponents.h"
#include "uChargeJournal.h"
#include "uPaymentApplication.h"
#include "uPaymentSave.h"
#include "uQBCCAuthorize.h"
#include "uQBPendingChanges.h"
#include "uQBUnsettledChange.h"
#include "uScheduledTransaction.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <map>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

Currency Money(double value)
{
    return Currency(std::llround(value * 10000));
}


enum class TKind { Invoice, Conversion, Payment, Card };
const char *const KindNames[] = {"invoice", "conversion", "payment", "card payment"};

// What the user believes of an order, from what korv said. Charged: a card
// was charged and the journal keeps its payment to record.
enum class TBelief { Typed, Saved, NotSaved, Pending, Deleted, Charged };

struct TOrder {
    TKind Kind = TKind::Invoice;
    TBelief Belief = TBelief::Typed;
    int File = 0;        // the company file it is entered in
    int ToldBy = 0;      // the korv that last said it was not saved
    QString WorkOrder;   // a conversion's work order there
};

// One korv process: its hold on the data folder, and the window it has open.
struct TKorv {
    std::unique_ptr<TQBPendingOwner> Owner;
    QString Order;
    std::unique_ptr<TScheduledTransaction> Editor;
    std::unique_ptr<TQBUnsettledChange> Payments;
};

class SaveOncePropertyTest : public SchedulingDataTest {
protected:
    SaveOncePropertyTest() : m_merchantHost(m_merchantServer)
    {
        m_merchantHost.AddRoutes([this](testsvc::THTTPRoutes &http) { m_merchant.Install(http); });
        m_merchantHost.Start();
    }
    ~SaveOncePropertyTest() override { TRegistry().DeleteKey(m_key); }

    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_files = {m_file, m_file + u"-second.qbw"_s};
        m_context->GetSettings()->SetString(u"QBMSGatewayURL"_s, m_merchantHost.BaseURL() + u"/j/AppGateway"_s);
        m_authorizer.SetRegistryKey(m_key);
        SaveMerchantTicket(m_key, QString::fromUtf16(QBMSConnectionTicketValue), m_merchant.IssueConnectionTicket());
        m_intercept = [this](const testsvc::TQBStandInRequest &request) { return m_link.Intercept(request); };
        // The user looks in QuickBooks, as asked, and answers what is there.
        TQBUnsettledChange::SetChecker([this](const QString &question) {
            m_told << question;
            if (m_undecided)
                return TQBUnsettledChange::TCheck::Undecided;
            return Count(MemoOf(question)) > 0 ? TQBUnsettledChange::TCheck::There
                                               : TQBUnsettledChange::TCheck::NotThere;
        });
    }
    void TearDown() override
    {
        m_link.Release();
        TQBUnsettledChange::SetChecker({});
        for (TKorv &korv : m_korvs)
            Drop(korv);
        BlockingCall::EndCalls();
        m_journal.reset();
        SchedulingDataTest::TearDown();
    }

    static QString MemoOf(const QString &text) { return OrderIn(text, u"order-\\d+-\\d+"_s); }
    // The order in both company files.
    int Count(const QString &memo, QString *number = nullptr) const
    {
        const auto found = m_orders.find(memo);
        const bool payment = found != m_orders.end() &&
                             (found->second.Kind == TKind::Payment || found->second.Kind == TKind::Card);
        // A payment carries the order in its number, an invoice in its memo.
        int count = 0;
        for (const QString &file : m_files)
            count += CountTransactions(file, payment ? "ReceivePayment" : "Invoice", payment ? "ref_number" : "memo",
                                       memo, count == 0 ? number : nullptr);
        return count;
    }

    TKorv &Korv() { return m_korvs[m_at]; }
    TQBPendingOwner &Owner() { return *Korv().Owner; }

    // Takes what the user was told, paragraph by paragraph, checks it
    // against the company files and believes it.
    void Hear(const QString &words)
    {
        if (words.isEmpty())
            return;
        m_told << words;
        for (const QString &paragraph : words.split(u"\n\n"_s, Qt::SkipEmptyParts)) {
            if (paragraph.startsWith(u"Nothing was saved this time"_s) || paragraph.startsWith(u"Is it in QuickBooks?"_s))
                continue;
            const QString memo = MemoOf(paragraph);
            ASSERT_FALSE(memo.isEmpty()) << "words that name no order: " << paragraph.toStdString();
            ASSERT_TRUE(m_orders.count(memo)) << paragraph.toStdString();
            TBelief &belief = m_orders[memo].Belief;
            QString number;
            const int count = Count(memo, &number);
            if (paragraph.startsWith(u"The change of"_s) || paragraph.contains(u"whether the change of"_s)) {
                // A change of an invoice in the file: it is there either way.
                // One deleted in QuickBooks may have been added anew since.
                if (belief != TBelief::Deleted) {
                    EXPECT_EQ(count, 1) << paragraph.toStdString();
                }
                if (count == 1)
                    belief = TBelief::Saved;
            } else if (paragraph.contains(u"went to another company file"_s) || paragraph.startsWith(u"You found "_s)) {
                // It waits, or the user found it before: what was believed holds.
            } else if (paragraph.startsWith(u"It is not known"_s)) {
                belief = TBelief::Pending;
            } else if (paragraph.contains(u"has since been deleted"_s)) {
                EXPECT_EQ(count, 0) << paragraph.toStdString();
                belief = TBelief::Deleted;
            } else if (paragraph.contains(u"reached QuickBooks, but"_s)) {
                // The user looks, as told; the question that follows settles it.
                belief = count > 0 ? TBelief::Saved : TBelief::NotSaved;
            } else if (paragraph.contains(u"is in QuickBooks, as you found"_s)) {
                EXPECT_EQ(count, 1) << paragraph.toStdString();
                belief = TBelief::Saved;
            } else if (paragraph.contains(u" was saved"_s)) {
                EXPECT_EQ(count, 1) << "told saved: " << paragraph.toStdString();
                const QRegularExpressionMatch said = QRegularExpression(u"as number (\\d+)"_s).match(paragraph);
                if (said.hasMatch()) {
                    EXPECT_EQ(said.captured(1), number) << paragraph.toStdString();
                }
                belief = TBelief::Saved;
            } else if (paragraph.contains(u"was not saved"_s)) {
                EXPECT_EQ(count, memo == m_justSaved ? 1 : 0) << "told not saved: " << paragraph.toStdString();
                if (memo != m_justSaved) {
                    belief = TBelief::NotSaved;
                    m_orders[memo].ToldBy = m_at;
                }
            } else {
                ADD_FAILURE() << "words of no known kind: " << paragraph.toStdString();
            }
        }
    }

    // Every order is in the files at most once, and as believed.
    void CheckBooks(const char *after)
    {
        for (const auto &[memo, order] : m_orders) {
            const int count = Count(memo);
            EXPECT_LE(count, 1) << memo.toStdString() << " (" << KindNames[int(order.Kind)] << ") after " << after
                                << "; told: " << m_told.join(u" | "_s).toStdString();
            if (order.Belief == TBelief::Saved) {
                EXPECT_EQ(count, 1) << memo.toStdString() << " believed saved, after " << after;
            }
        }
        // Each charge is booked once at most.
        QMap<QString, int> booked;
        for (const TChargeJournalEntry &entry : m_journal->AllEntries())
            if (!entry.RefNumber.isEmpty())
                ++booked[entry.RefNumber];
        for (auto it = booked.cbegin(); it != booked.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString() << " charged twice";
    }

    // ---- the roads ----

    TTransactionValues Values(const QString &memo) const
    {
        TTransactionValues values;
        values.CustomerId = QString::fromLatin1(demo::CustomerPayne);
        values.CustomerFullName = u"Pat Payne"_s;
        values.Date = QDate(2011, 3, 1);
        values.Memo = memo;
        return values;
    }
    // A new window in the acting korv for the order.
    void Open(const QString &memo)
    {
        TKorv &korv = Korv();
        korv.Order = memo;
        TOrder &order = m_orders[memo];
        if (order.Belief == TBelief::NotSaved)
            order.Belief = TBelief::Typed;
        if (order.Kind == TKind::Payment || order.Kind == TKind::Card) {
            korv.Payments = std::make_unique<TQBUnsettledChange>();
            return;
        }
        korv.Editor = std::make_unique<TScheduledTransaction>(*m_data);
        korv.Editor->Type = TTransactionType::Invoice;
        if (order.Kind == TKind::Conversion) {
            // The work order was made before, in the order's company file.
            if (order.WorkOrder.isEmpty())
                order.WorkOrder = AddWorkOrder(memo);
            korv.Editor->TransactionId = order.WorkOrder;
            korv.Editor->Type = TTransactionType::WorkOrder;
            korv.Editor->Convert(TTransactionType::Invoice);
        }
    }
    // OK (Apply) in the acting korv's window.
    void Save(TLink link)
    {
        TKorv &korv = Korv();
        const QString memo = korv.Order;
        TOrder &order = m_orders[memo];
        m_link.Arm(link);
        const TBlockingCallWaiter waiter([this] {
            if (m_link.Cancelling())
                throw EBlockingCallAbandoned();
        });
        const int before = Count(memo);
        TQBPendingOwner::TActAs act(TQBPendingChanges::DefaultFolder(), Owner());
        try {
            if (korv.Editor) {
                korv.Editor->Save(Values(memo), nullptr);
                m_justSaved = memo;
                order.Belief = TBelief::Saved;
                Hear(korv.Editor->TakeLostAnswerNotice());
            } else {
                SavePayment(korv, order);
            }
            m_justSaved.clear();
            if (order.Belief == TBelief::Saved) {
                EXPECT_EQ(Count(memo), 1) << memo.toStdString() << " saved as the user was told";
            }
        } catch (const EBlockingCallAbandoned &) {
            // Cancelled: nothing said; the window asks at its next save.
            if (order.Belief == TBelief::Typed)
                order.Belief = TBelief::Pending;
        } catch (const EPaymentNotRecorded &) {
            order.Belief = TBelief::Charged;
        } catch (const EQBEarlierChangeSettled &e) {
            Hear(e.Message());
        } catch (const EQBChangeMustBeChecked &e) {
            Hear(e.Message());
        } catch (const EQBChangeOutcomeUnknown &e) {
            Hear(e.Message());
        } catch (const EQBChangeNotMade &e) {
            Hear(e.Message());
        } catch (const Exception &e) {
            // Any other error: nothing was saved, as the user takes it.
            EXPECT_EQ(Count(memo), before) << "an error said, yet saved: " << e.Message().toStdString();
        }
        m_justSaved.clear();
        m_link.Release();
        BlockingCall::EndCalls();
        // A saved payment or charge closes its window; a saved invoice may be changed again.
        if ((order.Belief == TBelief::Saved && !korv.Editor) || order.Belief == TBelief::Charged)
            Close();
    }
    void SavePayment(TKorv &korv, TOrder &order)
    {
        TPaymentApplication application;
        application.LoadOpenInvoices(m_data->GetConnectionString(), u"Nora Nopay"_s);
        application.EnterAmount(Money(40));
        TPaymentHeader header;
        header.ConnectionString = m_data->GetConnectionString();
        header.CustomerListID = QString::fromLatin1(demo::CustomerNopay);
        header.CustomerName = u"Nora Nopay"_s;
        header.PaymentMethodId = QString::fromLatin1(order.Kind == TKind::Card ? demo::PaymentVisa : demo::PaymentCash);
        header.RefNumber = korv.Order;
        header.TxnDate = QDate(2011, 3, 1);
        header.KeepCredit = true;
        header.SupportsVersion41 = true;
        korv.Payments->Describe(u"the payment of $40.00 from Nora Nopay (number %1)"_s.arg(korv.Order));
        if (order.Kind == TKind::Payment) {
            const TSavedPayment saved = SavePaymentToQuickBooks(application, header, nullptr, nullptr, nullptr,
                                                                korv.Payments.get());
            // An earlier payment found made is that one, not the one typed.
            order.Belief = TBelief::Saved;
            Hear(korv.Payments->TakeNotice());
            if (saved.Earlier)
                order.Belief = Count(korv.Order) ? TBelief::Saved : TBelief::Typed;
            return;
        }
        TCardChargeData card;
        card.NameOnCard = u"Nora Nopay"_s;
        card.CardNumber.Assign(u"4242424242424242"_s);
        card.SecurityCode.Assign(u"0123"_s);
        card.ExpirationMonth = 11;
        card.ExpirationYear = 2031;
        SavePaymentToQuickBooks(application, header, &card, &m_authorizer, m_journal.get(), korv.Payments.get());
        order.Belief = TBelief::Saved;
    }
    // Cancel, "Don't Save", Done.
    void Close()
    {
        TKorv &korv = Korv();
        if (korv.Order.isEmpty())
            return;
        TQBPendingOwner::TActAs act(TQBPendingChanges::DefaultFolder(), Owner());
        const QString memo = korv.Order;
        if (korv.Editor) {
            Hear(korv.Editor->SettleBeforeClose());
        } else if (korv.Payments && korv.Payments->IsPending()) {
            TibqReceivePayment earlier;
            earlier.QBConnectionString = m_data->GetConnectionString();
            Hear(korv.Payments->SettleBeforeClose(earlier));
        }
        BlockingCall::EndCalls();
        korv.Editor.reset();
        korv.Payments.reset();
        korv.Order.clear();
        if (m_orders[memo].Belief == TBelief::Typed)
            m_orders[memo].Belief = TBelief::NotSaved;
    }
    // The window goes with its process, unsettled.
    void Drop(TKorv &korv)
    {
        if (!korv.Order.isEmpty() && m_orders[korv.Order].Belief == TBelief::Typed)
            m_orders[korv.Order].Belief = TBelief::NotSaved;
        korv.Editor.reset();
        korv.Payments.reset();
        korv.Order.clear();
    }
    // What a start of this korv does: asks about the changes left in the
    // folder and offers the card charges whose payments QuickBooks may lack.
    void Start()
    {
        TQBPendingOwner::TActAs act(TQBPendingChanges::DefaultFolder(), Owner());
        for (const auto &settled : TQBUnsettledChange::SettleStored(m_data->GetConnectionString()))
            Hear(settled.Notice);
        RecordCharges();
    }
    // kill -9 of the acting korv, and korv started again over the same data folder.
    void Restart()
    {
        Drop(Korv());
        Korv().Owner = std::make_unique<TQBPendingOwner>(TQBPendingChanges::DefaultFolder());
        Start();
    }
    // Both korvs stopped and started on the other company file.
    void SwitchFile()
    {
        for (TKorv &korv : m_korvs) {
            Drop(korv);
            korv.Owner = std::make_unique<TQBPendingOwner>(TQBPendingChanges::DefaultFolder());
        }
        m_fileAt = 1 - m_fileAt;
        QBFileNameSetting.Set(*m_context->GetSettings(), m_files[m_fileAt]);
        MakeData(false);
        Start();
    }
    // "Record the payment now" for every open charge of this company file.
    void RecordCharges()
    {
        for (const TChargeJournalEntry &entry : m_journal->OpenEntries()) {
            if (entry.State != TChargeState::Charged ||
                (!entry.Company.isEmpty() && entry.Company != CompanyOf(m_data->GetConnectionString())))
                continue;
            try {
                if (!RecordJournalPayment(m_data->GetConnectionString(), *m_journal, entry).isEmpty())
                    m_orders[entry.RefNumber].Belief = TBelief::Saved;
            } catch (const Exception &) {
                // Offered again at the next start.
            }
            BlockingCall::EndCalls();
        }
    }
    // Someone deletes a saved invoice in QuickBooks.
    void DeleteInQuickBooks(QRandomGenerator &random)
    {
        QStringList saved;
        for (const auto &[memo, order] : m_orders)
            if ((order.Kind == TKind::Invoice || order.Kind == TKind::Conversion) && Count(memo) == 1)
                saved << memo;
        if (saved.isEmpty())
            return;
        const QString memo = saved[random.bounded(int(saved.size()))];
        for (const QString &file : m_files) {
            QString txnId;
            if (CountTransactions(file, "Invoice", "memo", memo, nullptr, &txnId) == 0)
                continue;
            const testsvc::TQBStandInReply reply = SendToStandIn(
                file, u"3.0"_s, u"<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>%1</TxnID></TxnDelRq>"_s.arg(txnId));
            ASSERT_TRUE(reply.Error == 0 && reply.Text.contains(u"statusCode=\"0\""_s)) << reply.Text.toStdString();
        }
        m_orders[memo].Belief = TBelief::Deleted;
    }
    QString AddWorkOrder(const QString &memo)
    {
        const QString answer =
            SendToStandIn(m_files[m_fileAt], u"6.0"_s,
                          u"<SalesOrderAddRq><SalesOrderAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                          "<TxnDate>2011-03-01</TxnDate><Memo>work for %2</Memo></SalesOrderAdd></SalesOrderAddRq>"_s
                              .arg(QLatin1StringView(demo::CustomerPayne), memo))
                .Text;
        const qsizetype at = answer.indexOf(u"<TxnID>"_s);
        EXPECT_GE(at, 0) << answer.toStdString();
        return answer.mid(at + 7, answer.indexOf(u'<', at + 7) - at - 7);
    }
    // Another program saves through the same application: its answers are kept too.
    void OtherSave() { SaveAnotherInvoice(m_files[m_fileAt], TQBUnsettledChange::NewId(), demo::CustomerRivera); }

    void Step(QRandomGenerator &random, const std::function<QString()> &newOrder)
    {
        m_at = int(random.bounded(2));
        TKorv &korv = Korv();
        if (korv.Order.isEmpty() && random.bounded(3) == 0) {
            // This korv is started again (or a second copy starts) while
            // the other may be saving.
            Restart();
            return;
        }
        if (korv.Order.isEmpty()) {
            // A new order, or one korv said was not saved entered again in
            // its own file: in the korv that said so, even while the other
            // has it open, as a user does what each window says. (One korv
            // has not learnt of yet may be held by the other korv, which
            // alone may ask about it: entered again here, it would be made
            // twice, as korv warned.)
            QStringList again;
            for (const auto &[memo, order] : m_orders)
                if (order.Belief == TBelief::NotSaved && order.Kind != TKind::Card && order.File == m_fileAt &&
                    (order.ToldBy == m_at || memo != m_korvs[1 - m_at].Order))
                    again << memo;
            Open(!again.isEmpty() && random.bounded(2) ? again[random.bounded(int(again.size()))] : newOrder());
            return;
        }
        m_undecided = random.bounded(4) == 0;
        switch (random.bounded(14)) {
        case 12:
        case 13:
            // Cancel; the add lands unheard, and QuickBooks may push its
            // answer out before it is asked for.
            Save(TLink::Cancel);
            if (!m_link.Held.isEmpty() && random.bounded(3))
                testsvc::TQBStandIn::Serve(m_link.Held.takeLast());
            if (random.bounded(2))
                for (const QString &file : m_files)
                    testsvc::TQBStandIn::RunSql(file, u"DELETE FROM message_set_answers;"_s);
            break;
        case 0:
        case 1:
        case 2:
            Save(TLink(random.bounded(4)));
            break;
        case 3:
            Close();
            break;
        case 4:
            Restart();
            break;
        case 5:
            for (int i = random.bounded(1, 4); i > 0; --i)
                OtherSave();
            break;
        case 6:
            if (!m_link.Held.isEmpty())
                testsvc::TQBStandIn::Serve(m_link.Held.takeAt(random.bounded(int(m_link.Held.size()))));
            // QuickBooks may push its answer out at once.
            if (random.bounded(2))
                break;
            [[fallthrough]];
        case 7:
            for (const QString &file : m_files)
                testsvc::TQBStandIn::RunSql(file, u"DELETE FROM message_set_answers;"_s);
            break;
        case 8:
            m_link.Down = !m_link.Down;
            break;
        case 9:
            if (random.bounded(4) == 0)
                SwitchFile();
            else
                DeleteInQuickBooks(random);
            break;
        default:
            Save(TLink::Deliver);
            break;
        }
        m_undecided = false;
    }

    // Each run starts from nothing: both company files, the data folder's
    // records and journal, and two korvs just started on the first file.
    void Fresh()
    {
        for (TKorv &korv : m_korvs)
            Drop(korv);
        m_link.Held.clear();
        m_link.Down = false;
        m_journal.reset();
        QFile::remove(TChargeJournal::DefaultFileName());
        QDir(TQBPendingChanges::DefaultFolder()).removeRecursively();
        for (const QString &file : m_files) {
            QFile::remove(file);
            testsvc::TQBStandIn::SeedDemoCompany(file);
        }
        for (TKorv &korv : m_korvs)
            korv.Owner = std::make_unique<TQBPendingOwner>(TQBPendingChanges::DefaultFolder());
        m_journal = std::make_unique<TChargeJournal>(TChargeJournal::DefaultFileName());
        m_fileAt = 0;
        QBFileNameSetting.Set(*m_context->GetSettings(), m_files[0]);
        MakeData(false);
        m_orders.clear();
        m_told.clear();
    }

    void Run(quint32 seed, int steps)
    {
        Fresh();
        QRandomGenerator random(seed);
        int orders = 0;
        const auto newOrder = [&] {
            const QString memo = u"order-%1-%2"_s.arg(seed).arg(++orders);
            m_orders[memo].Kind = TKind(random.bounded(4));
            m_orders[memo].File = m_fileAt;
            return memo;
        };
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            Step(random, newOrder);
            CheckBooks("a step");
        }
        // QuickBooks answers again; held sets arrive late or never; the
        // users close, start korv again on each file, record the charges
        // and enter again what korv said was not saved.
        m_link.Down = false;
        while (!m_link.Held.isEmpty())
            if (random.bounded(2))
                testsvc::TQBStandIn::Serve(m_link.Held.takeFirst());
            else
                m_link.Held.removeFirst();
        for (int korv = 0; korv < 2; ++korv) {
            m_at = korv;
            Close();
        }
        m_at = 0;
        SwitchFile();
        SwitchFile();
        CheckBooks("the end");
        for (auto &[memo, order] : m_orders) {
            ASSERT_NE(order.Belief, TBelief::Pending) << memo.toStdString() << " still unknown with QuickBooks reachable; told: "
                                                      << m_told.join(u" | "_s).toStdString();
            ASSERT_NE(order.Belief, TBelief::Charged) << memo.toStdString() << " charged, never recorded";
            if (order.Belief == TBelief::Saved || order.Belief == TBelief::Deleted)
                continue;
            if (order.File != m_fileAt)
                SwitchFile();
            Open(memo);
            Save(TLink::Deliver);
            Close();
            ASSERT_EQ(order.Belief, TBelief::Saved) << memo.toStdString() << ": " << m_told.join(u" | "_s).toStdString();
        }
        for (const auto &[memo, order] : m_orders)
            EXPECT_EQ(Count(memo), order.Belief == TBelief::Deleted ? 0 : 1)
                << memo.toStdString() << " (" << KindNames[int(order.Kind)] << ") with seed " << seed
                << "; told: " << m_told.join(u" | "_s).toStdString();
        EXPECT_TRUE(m_journal->OpenEntries().isEmpty());
    }

    QString m_key = u"Software\\Quellton, Inc.\\KORV\\QBMS\\"_s;
    TROServer m_merchantServer;
    testsvc::THTTPServiceHost m_merchantHost;
    testsvc::TQBMSService m_merchant;
    TQBCCAuthorize m_authorizer;
    std::unique_ptr<TChargeJournal> m_journal;

    QStringList m_files;
    int m_fileAt = 0;
    TKorv m_korvs[2];
    int m_at = 0;
    std::map<QString, TOrder> m_orders;
    QStringList m_told;
    TLostAnswerLink m_link;
    bool m_undecided = false;
    // The order of the save that just went through: what was said of its
    // earlier tries was true before it.
    QString m_justSaved;
};

TEST_F(SaveOncePropertyTest, EveryOrderOnEveryRoadIsBookedOnce)
{
    // A fixed start keeps the suite's answer the same on every run;
    // KORV_PROPERTY_SEED and KORV_PROPERTY_RUNS explore from elsewhere.
    bool given = false;
    const quint32 start = qEnvironmentVariable("KORV_PROPERTY_SEED").toUInt(&given);
    const quint32 first = given ? start : 1;
    const int runs = qEnvironmentVariableIsSet("KORV_PROPERTY_RUNS") ? qEnvironmentVariableIntValue("KORV_PROPERTY_RUNS") : 12;
    for (quint32 seed = first; seed < first + quint32(runs) && !HasFailure(); ++seed) {
        SCOPED_TRACE(seed);
        Run(seed, 30);
    }
}

// Seeds that found faults: a work order's invoice deleted in QuickBooks left
// the order linked, so entering it again as told was refused (31, 208, 430,
// 607); a window whose save the user had found in QuickBooks kept saying it
// was there after it was deleted (28); a save's "was saved" left untold by a
// Cancel was said at closing after the invoice was deleted (184, 766, 1105).
TEST_F(SaveOncePropertyTest, TheSeedsThatFoundFaultsBookEveryOrderOnce)
{
    for (const quint32 seed : {28u, 31u, 184u, 208u, 430u, 607u, 766u, 1105u}) {
        SCOPED_TRACE(seed);
        Run(seed, 30);
        if (HasFailure())
            break;
    }
}

} // namespace
