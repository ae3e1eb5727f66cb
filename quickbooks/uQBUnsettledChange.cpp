#include "uQBUnsettledChange.h"

#include "BlockingCall.h"
#include "ibqComponents.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSet>

#include <utility>

namespace korv {
namespace {

// The ids that a window holds pending: its own to settle, not the store's.
QSet<QString> &HeldIds()
{
    static QSet<QString> ids;
    return ids;
}

QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString NumberText(const TibqComponent &component)
{
    const QString number = component.Property(QStringLiteral("RefNumber"));
    return number.isEmpty() ? QString() : QStringLiteral(" as number ") + number;
}

QString UnknownText(const QString &subject, const QString &why)
{
    return QStringLiteral("It is not known whether %1 was saved: %2. korv asks QuickBooks again before it saves "
                          "anything, when this window closes and when korv next starts, and tells you what it "
                          "learns, so it is never saved twice.")
        .arg(subject, why);
}

QString CheckText(const QString &subject, const QString &noun)
{
    return QStringLiteral("%1 reached QuickBooks, but QuickBooks no longer keeps its answer, so korv cannot tell "
                          "whether it was saved. Look for it in QuickBooks before you save it again: if it is "
                          "there, it must not be saved a second time; if not, enter the %2 again.")
        .arg(Capitalised(subject), noun);
}

} // namespace

TQBUnsettledChange::TQBUnsettledChange() = default;

TQBUnsettledChange::~TQBUnsettledChange()
{
    // What is still pending stays in the data folder, for the next save or start.
    HeldIds().remove(m_id);
}

QString TQBUnsettledChange::NewId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool TQBUnsettledChange::IsAnswerLost(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EBlockingCallAbandoned &) {
        return true;
    } catch (const EIBizQB &e) {
        return e.Code() == ibq::ErrNoQuickBooks;
    } catch (...) {
        return false;
    }
}

QString TQBUnsettledChange::Reason(const std::exception_ptr &error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const EBlockingCallAbandoned &) {
        return QStringLiteral("the wait for it was cancelled");
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QString TQBUnsettledChange::Subject() const
{
    return m_what.isEmpty() ? QStringLiteral("the ") + m_noun : m_what;
}

QString TQBUnsettledChange::Made(const TibqComponent &component) const
{
    return QStringLiteral("%1 was saved%2. QuickBooks' answer to the save was lost (%3); QuickBooks has "
                          "since told korv that it saved it, so it was not saved a second time.")
        .arg(Capitalised(m_heldWhat), NumberText(component), m_lostReason);
}

void TQBUnsettledChange::Hold(const QString &noun)
{
    m_noun = noun;
    const QString id = NewId();
    // Noted before it is sent: a window closed or korv stopped forgets nothing.
    if (m_kept)
        TQBPendingChanges().Put({id, m_noun, Subject()});
    m_id = id;
    m_heldWhat = Subject();
    m_lostReason = QStringLiteral("korv's window was closed before it came");
    HeldIds().insert(m_id);
}

void TQBUnsettledChange::Forget()
{
    if (m_kept)
        TQBPendingChanges().Remove(m_id);
    HeldIds().remove(m_id);
    m_id.clear();
}

bool TQBUnsettledChange::Settle(TibqComponent &component)
{
    if (!IsPending())
        return false;
    TibqComponent::TMessageSet outcome;
    try {
        outcome = component.TakeMessageSetAnswer(m_id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (IsAnswerLost(error))
            throw EQBChangeOutcomeUnknown(UnknownText(
                m_heldWhat,
                QStringLiteral("QuickBooks' answer to the save was lost (%1), and QuickBooks could not be asked what "
                               "became of it (%2)")
                    .arg(m_lostReason, Reason(error))));
        // The set ran and QuickBooks refused the change: its own error.
        Forget();
        throw;
    }
    Forget();
    switch (outcome) {
    case TibqComponent::TMessageSet::Ran:
        m_notice = Made(component);
        return true;
    case TibqComponent::TMessageSet::RanAnswerNotKept:
        throw EQBChangeMustBeChecked(CheckText(m_heldWhat, m_noun));
    case TibqComponent::TMessageSet::NeverRan:
        break;
    }
    return false;
}

QList<TQBUnsettledChange::TSettled> TQBUnsettledChange::SettleStored(const QString &connectionString,
                                                                     const TQBPendingChanges &store)
{
    QList<TSettled> settled;
    for (const TQBPendingChange &change : store.All()) {
        if (HeldIds().contains(change.Id))
            continue;
        TSettled one;
        one.Change = change;
        const QString subject = change.What.isEmpty() ? QStringLiteral("the ") + change.Noun : change.What;
        TibqQBObject component;
        component.QBConnectionString = connectionString;
        try {
            switch (component.TakeMessageSetAnswer(change.Id)) {
            case TibqComponent::TMessageSet::Ran:
                one.Outcome = TOutcome::Made;
                one.Notice = QStringLiteral("%1 was saved%2 earlier, though QuickBooks' answer to that save never "
                                            "reached korv. It was not saved a second time.")
                                 .arg(Capitalised(subject), NumberText(component));
                break;
            case TibqComponent::TMessageSet::NeverRan:
                one.Outcome = TOutcome::NotMade;
                one.Notice = QStringLiteral("%1 was not saved: QuickBooks never received it, and now never will. "
                                            "Enter the %2 again to save it.")
                                 .arg(Capitalised(subject), change.Noun);
                break;
            case TibqComponent::TMessageSet::RanAnswerNotKept:
                one.Outcome = TOutcome::MustBeChecked;
                one.Notice = CheckText(subject, change.Noun);
                break;
            }
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            QString reason;
            try {
                std::rethrow_exception(error);
            } catch (const Exception &e) {
                reason = e.Message();
            } catch (const std::exception &e) {
                reason = QString::fromLocal8Bit(e.what());
            }
            if (IsAnswerLost(error)) {
                one.Notice = UnknownText(subject,
                                         QStringLiteral("QuickBooks' answer to it never reached korv, and QuickBooks "
                                                        "could not be asked now (%1)")
                                             .arg(reason));
                settled.append(one);
                continue;
            }
            one.Outcome = TOutcome::Refused;
            one.Notice = QStringLiteral("%1 was not saved: QuickBooks refused it (%2). Enter the %3 again to save it.")
                             .arg(Capitalised(subject), reason, change.Noun);
        }
        store.Remove(change.Id);
        settled.append(one);
    }
    return settled;
}

void TQBUnsettledChange::SettleOthers(const QString &connectionString)
{
    if (!m_kept)
        return;
    // Whatever is learnt is said at once, before anything is sent.
    QStringList told;
    bool unknown = false;
    for (const TSettled &settled : SettleStored(connectionString)) {
        told << settled.Notice;
        unknown = unknown || settled.Outcome == TOutcome::Unknown;
    }
    if (told.isEmpty())
        return;
    const QString text = told.join(QStringLiteral("\n\n")) +
                         QStringLiteral("\n\nNothing was saved this time. Save %1 again to save it, unless it is "
                                        "one said above to be saved.")
                             .arg(Subject());
    if (unknown)
        throw EQBChangeOutcomeUnknown(text);
    throw EQBEarlierChangeSettled(text);
}

void TQBUnsettledChange::Send(TibqComponent &component, const QString &noun, const std::function<void()> &change)
{
    if (Settle(component))
        return;
    m_noun = noun;
    SettleOthers(component.QBConnectionString);
    Hold(noun);
    component.NewMessageSetID = m_id;
    try {
        change();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        component.NewMessageSetID.clear();
        if (!IsAnswerLost(error)) {
            Forget();
            throw;
        }
        m_lostReason = Reason(error);
        // The user stopped waiting: the Cancel ends the save as any Cancel does,
        // and nothing more is sent until the next save, which asks first.
        if (IsAbandonedWait(error))
            std::rethrow_exception(error);
        if (!Settle(component))
            throw EQBChangeNotMade(QStringLiteral("%1 was not saved. QuickBooks' answer to the save was lost "
                                                  "(%2), and QuickBooks has told korv that it did not save it, "
                                                  "nor will it from this try. Save again to save it once.")
                                       .arg(Capitalised(m_heldWhat), m_lostReason));
        return;
    }
    component.NewMessageSetID.clear();
    Forget();
}

QString TQBUnsettledChange::SettleBeforeClose(TibqComponent &component, bool *made)
{
    if (made)
        *made = false;
    if (!IsPending())
        return TakeNotice();
    const QString subject = Capitalised(m_heldWhat);
    try {
        if (Settle(component)) {
            if (made)
                *made = true;
            return TakeNotice();
        }
        return QStringLiteral("%1 was not saved: QuickBooks never received it, and now never will.").arg(subject);
    } catch (const EQBChangeOutcomeUnknown &e) {
        return e.Message();
    } catch (const EBlockingCallAbandoned &) {
        return UnknownText(m_heldWhat, QStringLiteral("the wait for QuickBooks' answer was cancelled"));
    } catch (const Exception &e) {
        return QStringLiteral("%1 was not saved: QuickBooks refused it (%2).").arg(subject, e.Message());
    }
}

QString TQBUnsettledChange::TakeNotice()
{
    return std::exchange(m_notice, QString());
}

} // namespace korv
