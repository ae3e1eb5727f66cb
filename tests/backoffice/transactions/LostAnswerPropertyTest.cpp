// The adversary of lost answers: random runs of saves whose answers are
// lost, held back or cancelled, editors closed, korv restarted, other saves
// and the stand-in trimming what it keeps, against the stand-in and the
// invoice editor's save. After each run every order is in the company file
// once, and what the user was told held when it was said.

#include "BlockingCall.h"
#include "LostAnswerLink.h"
#include "QBDemoCompany.h"
#include "QBStandIn.h"
#include "SchedulingFixture.h"
#include "uQBPendingChanges.h"
#include "uQBUnsettledChange.h"
#include "uScheduledTransaction.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <map>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

// What the user believes of an order, from what korv said.
enum class TBelief { Typed, Saved, NotSaved, Pending, Check };

class LostAnswerPropertyTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_intercept = [this](const testsvc::TQBStandInRequest &request) { return m_link.Intercept(request); };
        // Asked whether a save is in QuickBooks, the user looks and answers.
        TQBUnsettledChange::SetChecker([this](const QString &question) {
            return Count(MemoOf(question)) > 0 ? TQBUnsettledChange::TCheck::There
                                               : TQBUnsettledChange::TCheck::NotThere;
        });
    }
    void TearDown() override
    {
        TQBUnsettledChange::SetChecker({});
        m_link.Release();
        BlockingCall::EndCalls();
        SchedulingDataTest::TearDown();
    }

    static QString MemoOf(const QString &text) { return OrderIn(text, u"order-\\d+(?:-\\d+)?"_s); }

    // Each order's invoices in the company file, and the number of the first.
    int Count(const QString &memo, QString *number = nullptr) const
    {
        return CountTransactions(m_file, "Invoice", "memo", memo, number);
    }

    TTransactionValues Values(const QString &memo) const
    {
        TTransactionValues values;
        values.CustomerId = QString::fromLatin1(demo::CustomerPayne);
        values.CustomerFullName = u"Pat Payne"_s;
        values.Date = QDate(2011, 3, 1);
        values.Memo = memo;
        return values;
    }

    // Takes what the user was told, paragraph by paragraph, checks it
    // against the company file and believes it.
    void Hear(const QString &words)
    {
        if (words.isEmpty())
            return;
        m_told << words;
        for (const QString &paragraph : words.split(u"\n\n"_s, Qt::SkipEmptyParts)) {
            if (paragraph.startsWith(u"Nothing was saved this time"_s))
                continue;
            const QString memo = MemoOf(paragraph);
            ASSERT_FALSE(memo.isEmpty()) << "words that name no order: " << paragraph.toStdString();
            QString number;
            const int count = Count(memo, &number);
            if (paragraph.startsWith(u"The change of"_s) || paragraph.contains(u"whether the change of"_s)) {
                // A change of an invoice in the file: it is there either way.
                EXPECT_EQ(count, 1) << paragraph.toStdString();
                m_beliefs[memo] = TBelief::Saved;
                continue;
            }
            if (paragraph.startsWith(u"It is not known"_s)) {
                m_beliefs[memo] = TBelief::Pending;
            } else if (paragraph.contains(u"reached QuickBooks, but"_s)) {
                // The user looks, as told.
                m_beliefs[memo] = count > 0 ? TBelief::Saved : TBelief::NotSaved;
            } else if (paragraph.contains(u"is in QuickBooks, as you found"_s)) {
                EXPECT_EQ(count, 1) << paragraph.toStdString();
                m_beliefs[memo] = TBelief::Saved;
            } else if (paragraph.contains(u" was saved"_s)) {
                EXPECT_EQ(count, 1) << "told saved: " << paragraph.toStdString();
                const QRegularExpressionMatch said = QRegularExpression(u"as number (\\d+)"_s).match(paragraph);
                if (said.hasMatch()) {
                    EXPECT_EQ(said.captured(1), number) << paragraph.toStdString();
                }
                m_beliefs[memo] = TBelief::Saved;
            } else if (paragraph.contains(u"was not saved"_s)) {
                EXPECT_EQ(count, memo == m_justSaved ? 1 : 0) << "told not saved: " << paragraph.toStdString();
                if (memo != m_justSaved)
                    m_beliefs[memo] = TBelief::NotSaved;
            } else {
                ADD_FAILURE() << "words of no known kind: " << paragraph.toStdString();
            }
        }
    }

    // OK in the open editor.
    void Save(TLink link)
    {
        m_link.Arm(link);
        m_link.Sent.clear();
        const TBlockingCallWaiter waiter([this] {
            if (m_link.Cancelling())
                throw EBlockingCallAbandoned();
        });
        const QString memo = m_editorOrder;
        const int before = Count(memo);
        try {
            m_editor->Type = TTransactionType::Invoice;
            m_editor->Save(Values(memo), nullptr);
            m_beliefs[memo] = TBelief::Saved;
            ASSERT_EQ(Count(memo), 1) << memo.toStdString() << " saved as the user was told";
            m_justSaved = memo;
            Hear(m_editor->TakeLostAnswerNotice());
            m_justSaved.clear();
        } catch (const EBlockingCallAbandoned &) {
            m_beliefs[memo] = TBelief::Pending;
        } catch (const EQBEarlierChangeSettled &e) {
            Hear(e.Message());
        } catch (const EQBChangeMustBeChecked &e) {
            Hear(e.Message());
        } catch (const EQBChangeOutcomeUnknown &e) {
            Hear(e.Message());
            if (std::any_of(m_link.Sent.cbegin(), m_link.Sent.cend(),
                            [&memo](const QString &text) { return MemoOf(text) == memo; }))
                m_beliefs[memo] = TBelief::Pending;
        } catch (const EQBChangeNotMade &e) {
            Hear(e.Message());
        } catch (const Exception &e) {
            // Any other error: nothing was sent, as the user takes it.
            EXPECT_EQ(Count(memo), before) << "an error said, yet saved: " << e.Message().toStdString();
        }
        m_link.Release();
        BlockingCall::EndCalls();
        if (m_beliefs[memo] == TBelief::Saved && m_editor)
            CloseEditor();
    }

    void OpenEditor(const QString &memo)
    {
        m_editor = std::make_unique<TScheduledTransaction>(*m_data);
        m_editorOrder = memo;
        if (!m_beliefs.count(memo))
            m_beliefs[memo] = TBelief::Typed;
    }
    // Cancel, "Don't Save".
    void CloseEditor()
    {
        Hear(m_editor->SettleBeforeClose());
        m_editor.reset();
        if (m_beliefs[m_editorOrder] == TBelief::Typed)
            m_beliefs[m_editorOrder] = TBelief::NotSaved;
    }
    // kill -9, and korv started again over the same data folder.
    void Restart()
    {
        m_editor.reset();
        if (m_beliefs.count(m_editorOrder) && m_beliefs[m_editorOrder] == TBelief::Typed)
            m_beliefs[m_editorOrder] = TBelief::NotSaved;
        MakeData(false);
        for (const auto &settled : TQBUnsettledChange::SettleStored(m_data->GetConnectionString()))
            Hear(settled.Notice);
    }
    // Another korv saves an order of its own: the stand-in keeps its answer too.
    void OtherSave() { SaveAnotherInvoice(m_file, TQBUnsettledChange::NewId(), demo::CustomerRivera); }

    void Run(quint32 seed, int steps)
    {
        QDir(TQBPendingChanges::DefaultFolder()).removeRecursively();
        QRandomGenerator random(seed);
        int orders = 0;
        // The runs share one company file: each run's orders are its own.
        const auto newOrder = [&] { return u"order-%1-%2"_s.arg(seed).arg(++orders); };
        for (int step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
            if (!m_editor) {
                // A new order, or one the user believes unsaved entered again.
                QStringList again;
                for (const auto &[memo, belief] : m_beliefs)
                    if (belief == TBelief::NotSaved || belief == TBelief::Pending)
                        again << memo;
                OpenEditor(!again.isEmpty() && random.bounded(2) ? again[random.bounded(int(again.size()))]
                                                                 : newOrder());
                continue;
            }
            switch (random.bounded(10)) {
            case 0:
            case 1:
            case 2:
                Save(TLink(random.bounded(4)));
                break;
            case 3:
                CloseEditor();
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
                break;
            case 7:
                testsvc::TQBStandIn::RunSql(m_file, u"DELETE FROM message_set_answers;"_s);
                break;
            case 8:
                m_link.Down = !m_link.Down;
                break;
            default:
                Save(TLink::Deliver);
                break;
            }
        }
        // The connection comes back; held sets arrive late or never; the
        // user closes, starts korv again, and enters again what korv said
        // was not saved.
        m_link.Down = false;
        while (!m_link.Held.isEmpty())
            if (random.bounded(2))
                testsvc::TQBStandIn::Serve(m_link.Held.takeFirst());
            else
                m_link.Held.removeFirst();
        if (m_editor)
            CloseEditor();
        Restart();
        for (auto &[memo, belief] : m_beliefs) {
            ASSERT_NE(belief, TBelief::Pending) << memo.toStdString() << " still unknown with QuickBooks reachable";
            if (belief == TBelief::Saved)
                continue;
            OpenEditor(memo);
            Save(TLink::Deliver);
            ASSERT_EQ(belief, TBelief::Saved) << memo.toStdString() << ": " << m_told.join(u" | "_s).toStdString();
        }
        for (const auto &[memo, belief] : m_beliefs)
            EXPECT_EQ(Count(memo), 1) << memo.toStdString() << " with seed " << seed << "; told: "
                                      << m_told.join(u" | "_s).toStdString();
    }

    std::unique_ptr<TScheduledTransaction> m_editor;
    QString m_editorOrder;
    std::map<QString, TBelief> m_beliefs;
    QStringList m_told;
    TLostAnswerLink m_link;
    // The order of the save that just went through: what was said of its
    // earlier tries was true before it.
    QString m_justSaved;
};

TEST_F(LostAnswerPropertyTest, EveryOrderIsBookedOnceWhateverHappensToItsAnswer)
{
    // A fixed start keeps the suite's answer the same on every run;
    // KORV_PROPERTY_SEED explores from elsewhere.
    bool given = false;
    const quint32 start = qEnvironmentVariable("KORV_PROPERTY_SEED").toUInt(&given);
    const quint32 first = given ? start : 1;
    for (quint32 seed = first; seed < first + 30 && !HasFailure(); ++seed) {
        SCOPED_TRACE(seed);
        Run(seed, 25);
        m_beliefs.clear();
        m_told.clear();
    }
}

// The runs the issue was found with, each in a row.
TEST_F(LostAnswerPropertyTest, TheLostAnswersAsFoundAreBookedOnce)
{
    QDir(TQBPendingChanges::DefaultFolder()).removeRecursively();
    // OK in a new editor, Cancel, and the add then made.
    const auto cancelledThenMade = [this](const QString &memo) {
        OpenEditor(memo);
        Save(TLink::Cancel);
        ASSERT_EQ(m_link.Held.size(), 1);
        testsvc::TQBStandIn::Serve(m_link.Held.takeFirst());
    };
    // Cancel, then OK again.
    cancelledThenMade(u"order-1"_s);
    Save(TLink::Deliver);
    EXPECT_EQ(Count(u"order-1"_s), 1);
    // Cancel, "Don't Save", the same entered again.
    cancelledThenMade(u"order-2"_s);
    CloseEditor();
    EXPECT_EQ(m_beliefs[u"order-2"_s], TBelief::Saved) << m_told.join(u" | "_s).toStdString();
    // Cancel, 51 other saves, the same OK again.
    cancelledThenMade(u"order-3"_s);
    for (int i = 0; i < 51; ++i)
        OtherSave();
    Save(TLink::Deliver);
    EXPECT_EQ(Count(u"order-3"_s), 1);
    // Cancel, korv killed and started again.
    cancelledThenMade(u"order-4"_s);
    Restart();
    EXPECT_EQ(m_beliefs[u"order-4"_s], TBelief::Saved) << m_told.join(u" | "_s).toStdString();
    // A dialog open in QuickBooks while it is asked: not known, nothing sent again.
    cancelledThenMade(u"order-5"_s);
    testsvc::TQBStandIn::SetDialogOpen(m_file, true);
    Save(TLink::Deliver);
    EXPECT_EQ(m_beliefs[u"order-5"_s], TBelief::Pending);
    testsvc::TQBStandIn::SetDialogOpen(m_file, false);
    Save(TLink::Deliver);
    EXPECT_EQ(m_beliefs[u"order-5"_s], TBelief::Saved);
    // Cancel, the add made; the next OK finds it made, then stops before
    // sending on learning of an earlier change; OK again keeps the number
    // QuickBooks gave, which the words said.
    cancelledThenMade(u"order-6"_s);
    TQBPendingChanges().Put({TQBUnsettledChange::NewId(), u"invoice"_s, u"the invoice (memo \u201corder-0\u201d)"_s,
                             CompanyOf(m_data->GetConnectionString()), QString(), false, false});
    Save(TLink::Deliver);
    EXPECT_EQ(m_beliefs[u"order-6"_s], TBelief::Pending);
    ASSERT_TRUE(m_editor);
    Save(TLink::Deliver);
    QString number;
    EXPECT_EQ(Count(u"order-6"_s, &number), 1);
    EXPECT_FALSE(number.isEmpty());
    EXPECT_TRUE(m_told.join(u' ').contains(u"order-6\u201d) was saved as number "_s + number))
        << m_told.join(u" | "_s).toStdString();
    for (const char *memo : {"order-1", "order-2", "order-3", "order-4", "order-5"})
        EXPECT_EQ(Count(QString::fromLatin1(memo)), 1) << memo;
}

} // namespace
