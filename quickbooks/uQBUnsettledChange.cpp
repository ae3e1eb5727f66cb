/*
 * Keeps a save from being made twice when QuickBooks' answer to it is lost. Send settles this
 * object's earlier change and then those left in the store, notes a new id through Hold, and runs
 * the change under that id. If the answer is lost, Settle asks QuickBooks by the id what became of
 * it; where QuickBooks cannot tell whether an addition was made, the user is asked through the
 * checker. SettleStored does the same for noted changes that no window holds, and HeldIds, shared
 * by all objects in the process, keeps it away from those still held.
 */
#include "uQBUnsettledChange.h"

#include "BlockingCall.h"
#include "XmlTree.h"
#include "ibqComponents.h"
#include "uQBRequest.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QHash>
#include <QSet>

#include <utility>

namespace korv {
namespace {

// The ids that a window holds pending, by the owner (korv) it holds them
// for: its own to settle, not the store's.
QHash<QString, QSet<QString>> &HeldIds()
{
    static QHash<QString, QSet<QString>> ids;
    return ids;
}

QString Capitalised(QString text)
{
    // Subjects such as "the invoice" are worded for the middle of a sentence; this fits them for
    // its start. Empty text has no first character to change.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString NumberText(const TibqComponent &component)
{
    const QString number = component.Property(QStringLiteral("RefNumber"));
    // The leading space lets the result follow "was saved" directly: "was saved as number 1042",
    // or just "was saved" when there is no number.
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

QString QuestionText(const QString &subject, const QString &noun)
{
    // The question opens with the same text that the exception carries when the user leaves it
    // undecided.
    return CheckText(subject, noun) +
           QStringLiteral("\n\nIs it in QuickBooks? Yes: it is there, and korv does not save it again. No: it is "
                          "not there, and korv forgets this save, so that the %1 can be saved again.")
               .arg(noun);
}

QString FoundThereText(const QString &subject, const QString &noun)
{
    return QStringLiteral("%1 is in QuickBooks, as you found, so korv did not save it again. Nothing was saved "
                          "this time: close this window, and open the %2 from QuickBooks' list to change it.")
        .arg(Capitalised(subject), noun);
}

// Each later save of a window whose change the user found in QuickBooks.
QString FoundBeforeText(const QString &subject, const QString &noun)
{
    return QStringLiteral("You found %1 in QuickBooks, so korv saves nothing like it again from this window. Nothing "
                          "was saved this time: close this window, and open the %2 from QuickBooks' list to change "
                          "it.")
        .arg(subject, noun);
}

TQBUnsettledChange::TChecker &Checker()
{
    static TQBUnsettledChange::TChecker checker;
    return checker;
}

TQBUnsettledChange::TCheck AskChecker(const QString &question)
{
    // Without a checker nobody can answer, so the change counts as undecided and stays pending.
    return Checker() ? Checker()(question) : TQBUnsettledChange::TCheck::Undecided;
}

// Whether a change noted in the store is this process's to settle now: it
// went to this company file, and no window and no other running korv holds it.
bool IsOursToSettle(const TQBPendingChange &change, const QString &folder, const QString &company, bool *otherFile)
{
    *otherFile = false;
    // A change noted without a company is treated as belonging to the present file. The flag lets
    // the caller tell this false from the one for a change held elsewhere, as it reports just this
    // one.
    if (!change.Company.isEmpty() && change.Company != company) {
        *otherFile = true;
        return false;
    }
    const QString mine = TQBPendingOwner::Current(folder).Token();
    // A window in this process holds it and settles it itself through Settle.
    if (HeldIds().value(mine).contains(change.Id))
        return false;
    // The owner is this process, or one that no longer runs. A change of another running korv is
    // left to that korv.
    return mine == change.Owner || !TQBPendingOwner::IsAlive(folder, change.Owner);
}

// Whether the transaction a kept answer made has been deleted in QuickBooks
// since; false when that cannot be told.
bool DeletedSince(const TibqComponent &component, const QString &connectionString)
{
    std::unique_ptr<TXmlNode> ret;
    try {
        ret = ParseXmlTree(component.QBResponseAggregate());
    } catch (const Exception &) {
        return false;
    }
    // "InvoiceRet" becomes "Invoice", from which the query and response names are built below. The
    // qMin is needed because chopped must not be given more than the name's length.
    const QString kind = ret->Name().chopped(qMin<qsizetype>(3, ret->Name().size()));
    const QString txnId = ret->ChildText(QStringLiteral("TxnID")).trimmed();
    // Kinds outside this list are not looked up, since the request name is made from the kind.
    if (!ret->Name().endsWith(QStringLiteral("Ret")) || txnId.isEmpty() ||
        !QStringList{QStringLiteral("Invoice"), QStringLiteral("Estimate"), QStringLiteral("SalesOrder"),
                     QStringLiteral("ReceivePayment")}
             .contains(kind))
        return false;
    TibqQBObject query;
    query.QBConnectionString = connectionString;
    try {
        const QString answer = query.ProcessQBXMLRequest(QBRequestText(
            QStringLiteral("3.0"), QStringLiteral("<%1QueryRq><TxnID>%2</TxnID></%1QueryRq>").arg(kind, QBEscape(txnId))));
        const auto document = ParseXmlTree(answer);
        const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
        const TXmlNode *response = messages ? messages->FirstChild(kind + QStringLiteral("QueryRs")) : nullptr;
        // Status 500 in answer to the query by TxnID is taken as deleted. Any other status, or no
        // response element, counts as not deleted.
        return response && response->Attribute(QStringLiteral("statusCode")) == QStringLiteral("500");
    } catch (const Exception &) {
        return false;
    }
}

} // namespace

void TQBUnsettledChange::SetChecker(TChecker checker)
{
    Checker() = std::move(checker);
}

TQBUnsettledChange::TQBUnsettledChange() = default;

// Releasing the id lets a later SettleStored in this same process take the change up, as its owner
// token still matches.
TQBUnsettledChange::~TQBUnsettledChange()
{
    // What is still pending stays in the data folder, for the next save or start.
    HeldIds()[m_holder].remove(m_id);
}

// Makes an id of 128 random bits: 16 bytes give 24 base64 characters, of which the 2 padding signs
// are dropped, leaving 22. The URL alphabet keeps plus signs and slashes out of it.
QString TQBUnsettledChange::NewId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Tells whether the error leaves the fate of the save open. Callers keep the change pending on
// true; on false they treat the save as refused and forget it. The error must not be null, as it
// is rethrown here to sort it by type.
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

// Falls back on the noun, so m_noun has to be set before this is called.
QString TQBUnsettledChange::Subject() const
{
    return m_what.isEmpty() ? QStringLiteral("the ") + m_noun : m_what;
}

QString TQBUnsettledChange::Made(const TibqComponent &component) const
{
    // Uses the wording and the reason noted for the held change, which is why Forget leaves both
    // in place.
    return QStringLiteral("%1 was saved%2. QuickBooks' answer to the save was lost (%3); QuickBooks has "
                          "since told korv that it saved it, so it was not saved a second time.")
        .arg(Capitalised(m_heldWhat), NumberText(component), m_lostReason);
}

// Makes the coming change the pending one. An earlier one must be settled before, since its id is
// overwritten here, and m_change must already describe the new change because it is stored with
// it.
void TQBUnsettledChange::Hold(const TibqComponent &component, const QString &noun)
{
    m_noun = noun;
    m_company = CompanyOf(component.QBConnectionString);
    const QString id = NewId();
    // Noted before it is sent: a window closed or korv stopped forgets nothing.
    m_holder.clear();
    if (m_kept) {
        m_holder = TQBPendingOwner::Current(TQBPendingChanges::DefaultFolder()).Token();
        // The false says that the user need not be asked yet: QuickBooks can still be asked by the
        // id.
        TQBPendingChanges().Put({id, m_noun, Subject(), m_company, m_holder, false, m_change});
    } else if (m_noted) {
        m_noted(id);
    }
    m_id = id;
    m_checking = false;
    m_heldWhat = Subject();
    // A provisional reason; Send replaces it with the real one when an answer is lost.
    m_lostReason = QStringLiteral("korv's window was closed before it came");
    HeldIds()[m_holder].insert(m_id);
}

// Ends the pending state in the store, in HeldIds and in this object. The id is cleared last
// because both removals need it.
void TQBUnsettledChange::Forget()
{
    if (m_kept)
        TQBPendingChanges().Remove(m_id);
    HeldIds()[m_holder].remove(m_id);
    m_id.clear();
    m_checking = false;
}

// Puts the question to the user. It returns false when the change is not there and may be saved
// again; the other two answers leave by an exception.
bool TQBUnsettledChange::Check()
{
    // The flag reaches the store before the question is shown, so if korv ends meanwhile, the next
    // start asks the user again and not QuickBooks.
    if (!m_checking && m_kept) {
        m_checking = true;
        TQBPendingChanges().Put({m_id, m_noun, m_heldWhat, m_company, m_holder, true, m_change});
    }
    m_checking = true;
    switch (AskChecker(QuestionText(m_heldWhat, m_noun))) {
    case TCheck::There:
        Forget();
        // From here on Settle refuses at its first test, so this object sends nothing more through
        // Send.
        m_foundThere = true;
        // An earlier try of this window that never ran is no news now.
        if (std::exchange(m_noticeNotMade, false))
            m_notice.clear();
        throw EQBEarlierChangeSettled(FoundThereText(m_heldWhat, m_noun));
    case TCheck::NotThere:
        Forget();
        // Lets Send and SettleBeforeClose word their message as the user's finding, since Settle
        // returns the same false when QuickBooks never ran the change.
        m_toldNotThere = true;
        return false;
    case TCheck::Undecided:
        break;
    }
    // Nothing is forgotten here, so the next save puts the question again.
    throw EQBChangeMustBeChecked(CheckText(m_heldWhat, m_noun));
}

// Finds out what became of the pending change. True means it went through and must not be sent
// again; false means nothing is pending or the change was not made, so a save may go ahead. Every
// other result is thrown.
bool TQBUnsettledChange::Settle(TibqComponent &component)
{
    // Tested before IsPending, because Check has already forgotten the change it found there.
    if (m_foundThere)
        throw EQBEarlierChangeSettled(FoundBeforeText(m_heldWhat, m_noun));
    if (!IsPending())
        return false;
    // Asked already: only the user can tell.
    if (m_checking)
        return Check();
    TibqComponent::TMessageSet outcome;
    try {
        outcome = component.TakeMessageSetAnswer(m_id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The change stays pending, so the next save or the closing of the window asks again.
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
    switch (outcome) {
    case TibqComponent::TMessageSet::Ran:
        Forget();
        // Built after Forget, and from the component, whose RefNumber supplies the number in the
        // notice.
        m_notice = Made(component);
        m_noticeNotMade = false;
        return true;
    case TibqComponent::TMessageSet::RanAnswerNotKept:
        // A change of what QuickBooks holds is refused if sent again; an add
        // would be made twice.
        if (m_change) {
            // Forgotten before the throw: the user is warned this once, and the next save is free
            // to go.
            Forget();
            throw EQBChangeMustBeChecked(CheckText(m_heldWhat, m_noun));
        }
        return Check();
    case TibqComponent::TMessageSet::NeverRan:
        Forget();
        // Said unless the save now under way goes through.
        m_notice = QStringLiteral("%1 was not saved: QuickBooks never received it, and now never will.")
                       .arg(Capitalised(m_heldWhat));
        // Marks the notice as one that a successful save drops again.
        m_noticeNotMade = true;
        break;
    }
    return false;
}

// Settles the stored changes that are this process's to settle and returns what was learnt of
// each, with a notice for the user. Settled ones leave the store; those still open stay for a
// later call. Changes held by a window or by another running korv are passed over without an
// entry.
QList<TQBUnsettledChange::TSettled> TQBUnsettledChange::SettleStored(const QString &connectionString,
                                                                     const TQBPendingChanges &store)
{
    QList<TSettled> settled;
    const QString company = CompanyOf(connectionString);
    // The loop variable is a copy, so a change to it lasts only when Put writes it back.
    for (TQBPendingChange change : store.All()) {
        bool otherFile = false;
        if (!IsOursToSettle(change, store.Folder(), company, &otherFile)) {
            // It stays in the store until its own file is open. The notice shows the company text
            // after the first colon: "a:b" gives "b", and text without a colon is shown whole,
            // since indexOf gives -1 and mid then starts at 0.
            if (otherFile)
                settled.append({change, TOutcome::OtherFile,
                                 QStringLiteral("%1 went to another company file (%2), and korv cannot tell yet whether "
                                                "it was saved: it asks QuickBooks about it when that file is open "
                                                "again.")
                                     .arg(Capitalised(change.What.isEmpty() ? QStringLiteral("the ") + change.Noun
                                                                             : change.What),
                                          change.Company.mid(change.Company.indexOf(u':') + 1))});
            continue;
        }
        const QString folder = store.Folder();
        const QString mine = TQBPendingOwner::Current(folder).Token();
        // Taken over from a korv that has ended, so no other copy asks too.
        if (change.Owner != mine) {
            change.Owner = mine;
            store.Put(change);
        }
        TSettled one;
        one.Change = change;
        const QString subject = change.What.isEmpty() ? QStringLiteral("the ") + change.Noun : change.What;
        // Asks the user about a change that QuickBooks can no longer answer for. True means the
        // user decided and the change can leave the store; false keeps it there.
        const auto check = [&] {
            if (!change.Check) {
                change.Check = true;
                store.Put(change);
            }
            switch (AskChecker(QuestionText(subject, change.Noun))) {
            case TCheck::There:
                one.Outcome = TOutcome::Made;
                one.Notice = QStringLiteral("%1 is in QuickBooks, as you found. It was not saved a second time.")
                                 .arg(Capitalised(subject));
                return true;
            case TCheck::NotThere:
                one.Outcome = TOutcome::NotMade;
                one.Notice = QStringLiteral("%1 was not saved, as you found. Enter the %2 again to save it.")
                                 .arg(Capitalised(subject), change.Noun);
                return true;
            case TCheck::Undecided:
                break;
            }
            one.Outcome = TOutcome::MustBeChecked;
            one.Notice = CheckText(subject, change.Noun);
            return false;
        };
        // An earlier run already learnt that the answer is not kept, so QuickBooks is not asked
        // again.
        if (change.Check) {
            if (check())
                store.Remove(change.Id);
            settled.append(one);
            continue;
        }
        TibqQBObject component;
        component.QBConnectionString = connectionString;
        try {
            switch (component.TakeMessageSetAnswer(change.Id)) {
            case TibqComponent::TMessageSet::Ran:
                one.Outcome = TOutcome::Made;
                one.Notice = QStringLiteral("%1 was saved%2 earlier, though QuickBooks' answer to that save never "
                                            "reached korv. It was not saved a second time.")
                                 .arg(Capitalised(subject), NumberText(component));
                // Reads the transaction's id from the answer just recovered. The outcome remains
                // Made, as the save did go through; just the notice changes.
                if (DeletedSince(component, connectionString))
                    one.Notice = QStringLiteral("%1 was saved%2 earlier, though QuickBooks' answer to that save "
                                                "never reached korv, and has since been deleted in QuickBooks.")
                                     .arg(Capitalised(subject), NumberText(component));
                break;
            case TibqComponent::TMessageSet::NeverRan:
                one.Outcome = TOutcome::NotMade;
                one.Notice = QStringLiteral("%1 was not saved: QuickBooks never received it, and now never will. "
                                            "Enter the %2 again to save it.")
                                 .arg(Capitalised(subject), change.Noun);
                break;
            case TibqComponent::TMessageSet::RanAnswerNotKept:
                // An addition needs the user's word, as repeating it could make it twice. While
                // undecided, continue goes on to the next stored change, past the Remove below.
                if (!change.Change && !check()) {
                    settled.append(one);
                    continue;
                }
                // A modification is reported for checking without a question and then leaves the
                // store, because a repeat of it is refused and cannot double anything.
                if (change.Change) {
                    one.Outcome = TOutcome::MustBeChecked;
                    one.Notice = CheckText(subject, change.Noun);
                }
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
                // Goes out without an outcome being assigned here, and stays in the store to be
                // asked about again.
                settled.append(one);
                continue;
            }
            // Any other error counts as QuickBooks' own answer, so the change is settled as not
            // made.
            one.Outcome = TOutcome::Refused;
            one.Notice = QStringLiteral("%1 was not saved: QuickBooks refused it (%2). Enter the %3 again to save it.")
                             .arg(Capitalised(subject), reason, change.Noun);
        }
        // Reached when nothing more can be learnt about the change; the open cases have left the
        // loop body by continue.
        store.Remove(change.Id);
        settled.append(one);
    }
    return settled;
}

// Settles stored changes before a new save. If anything is learnt it throws, which stops the save:
// the user may be about to enter again the very change now reported as saved.
void TQBUnsettledChange::SettleOthers(const QString &connectionString)
{
    if (!m_kept)
        return;
    // Whatever is learnt is said at once, before anything is sent.
    QStringList told;
    bool unknown = false;
    for (const TSettled &settled : SettleStored(connectionString)) {
        // It waits for its own company file; this one's saves go on.
        if (settled.Outcome == TOutcome::OtherFile)
            continue;
        told << settled.Notice;
        // A single change of unknown fate makes the whole message an unknown outcome, even if the
        // others are settled.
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

// Runs the change under a fresh id. A normal return means that this change, or the earlier one
// found to have gone through, is saved; a failure or a stop for the user's attention is thrown.
void TQBUnsettledChange::Send(TibqComponent &component, const QString &noun, const std::function<void()> &change,
                              bool modifies)
{
    // The earlier save did go through, so the new change is not run; the notice tells the user.
    if (Settle(component))
        return;
    // SettleOthers names this save through Subject, which may need the noun.
    m_noun = noun;
    SettleOthers(component.QBConnectionString);
    // Set after Settle, which still reads the earlier change's value, and before Hold, which
    // stores the new one.
    m_change = modifies;
    Hold(component, noun);
    // The change is sent under the id already noted, so QuickBooks can later be asked about
    // exactly this message set.
    component.NewMessageSetID = m_id;
    try {
        change();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Cleared on failure as on success, so that no later request of the component goes out
        // under this id.
        component.NewMessageSetID.clear();
        if (!IsAnswerLost(error)) {
            // An answer came and it was an error, so nothing is left to settle.
            Forget();
            throw;
        }
        m_lostReason = Reason(error);
        // The user stopped waiting: the Cancel ends the save as any Cancel does,
        // and nothing more is sent until the next save, which asks first.
        if (IsAbandonedWait(error))
            std::rethrow_exception(error);
        // Reset first, so that a true below comes from the question asked in this very Settle.
        m_toldNotThere = false;
        if (!Settle(component)) {
            if (m_toldNotThere)
                throw EQBChangeNotMade(QStringLiteral("%1 was not saved, as you found. Save again to save it once.")
                                           .arg(Capitalised(m_heldWhat)));
            throw EQBChangeNotMade(QStringLiteral("%1 was not saved. QuickBooks' answer to the save was lost "
                                                  "(%2), and QuickBooks has told korv that it did not save it, "
                                                  "nor will it from this try. Save again to save it once.")
                                       .arg(Capitalised(m_heldWhat), m_lostReason));
        }
        return;
    }
    component.NewMessageSetID.clear();
    Forget();
    // What this save replaced needs no words: it is saved now.
    if (std::exchange(m_noticeNotMade, false))
        m_notice.clear();
}

// Settles what is pending when the window closes and returns the sentence to show. The optional
// made flag becomes true when Settle reports the save as gone through; a user who finds it in
// QuickBooks leaves it false.
QString TQBUnsettledChange::SettleBeforeClose(TibqComponent &component, bool *made)
{
    if (made)
        *made = false;
    if (!IsPending())
        return TakeNotice();
    const QString subject = Capitalised(m_heldWhat);
    try {
        m_toldNotThere = false;
        if (Settle(component)) {
            if (made)
                *made = true;
            return TakeNotice();
        }
        // Drops the notice that Settle left, as the text returned below already says it and it
        // would otherwise be told twice.
        TakeNotice();
        if (m_toldNotThere)
            return QStringLiteral("%1 was not saved, as you found.").arg(subject);
        return QStringLiteral("%1 was not saved: QuickBooks never received it, and now never will.").arg(subject);
    } catch (const EQBEarlierChangeSettled &) {
        return QStringLiteral("%1 is in QuickBooks, as you found. It was not saved a second time.").arg(subject);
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
    // Cleared together with the text, or a later successful save would wipe a notice that this
    // flag does not belong to.
    m_noticeNotMade = false;
    return std::exchange(m_notice, QString());
}

} // namespace korv
