#pragma once

#include "Exception.h"
#include "uQBPendingChanges.h"

#include <QString>

#include <exception>
#include <functional>

namespace korv {

class TibqComponent;

// A change that QuickBooks may have made while its answer was lost (the
// transport's error 600: unreachable, too slow, an answer cut off) or left
// unheard (the user's Cancel). Raised with words for the user.
class EQBChangeNotMade : public Exception {
public:
    using Exception::Exception;
};
class EQBChangeOutcomeUnknown : public Exception {
public:
    using Exception::Exception;
};
// QuickBooks ran the change but keeps its answer no longer: nobody can tell
// korv what came of it. The words say what to look for; the change stays
// noted until the user has said whether it is in QuickBooks, and nothing
// like it is sent meanwhile.
class EQBChangeMustBeChecked : public EQBChangeOutcomeUnknown {
public:
    using EQBChangeOutcomeUnknown::EQBChangeOutcomeUnknown;
};
// Before a save, an earlier one (of another window, or before korv stopped)
// turned out saved or to be checked; the words say which. Nothing was sent:
// the user decides whether this one is the same.
class EQBEarlierChangeSettled : public Exception {
public:
    using Exception::Exception;
};

// Sends the changes of one object (a save of an invoice, a payment) so that
// a lost answer never makes one twice: each goes in a message set of its
// own, whose answer QuickBooks keeps (docs/quickbooks.md). Its id is noted
// in the data folder (TQBPendingChanges) before it is sent. When its answer
// is lost, QuickBooks is asked at once what became of it; while it cannot
// say, the change stays pending, in memory and in the data folder, and it
// is asked about before the next change, before its window closes
// (SettleBeforeClose) and when korv next starts (SettleStored).
class TQBUnsettledChange {
public:
    TQBUnsettledChange();
    ~TQBUnsettledChange();
    TQBUnsettledChange(const TQBUnsettledChange &) = delete;
    TQBUnsettledChange &operator=(const TQBUnsettledChange &) = delete;

    // Pending changes are kept in memory only (a card payment's, which the
    // charge journal settles); noted() then keeps the id of each change
    // before it is sent.
    void KeepInMemoryOnly(std::function<void(const QString &id)> noted = {})
    {
        m_kept = false;
        m_noted = std::move(noted);
    }
    bool IsPending() const { return !m_id.isEmpty(); }
    // The words that name the next change sent to the user, starting
    // "the …" ("the invoice for Pat Payne dated 3 May 2010"); empty: "the
    // <noun>".
    void Describe(const QString &what) { m_what = what; }

    // Settles a pending change before the next one is sent: true when
    // QuickBooks had made it (the component then holds its answer, as if
    // the change had just answered), false when it had not (and now never
    // will). Nothing pending: false. Raises EQBChangeOutcomeUnknown while
    // QuickBooks cannot say (the change stays pending), EQBChangeMustBeChecked
    // when it ran and its answer is gone, and QuickBooks' refusal of the
    // change as the change's own error.
    bool Settle(TibqComponent &component);
    // Sends change() (the component's Add or Update of what the user calls
    // `noun`, "invoice") in a new message set, once a pending change is
    // settled (made: the component holds it and nothing is sent) and the
    // changes left pending by windows closed or a korv stopped are (any
    // learnt stops the save with words naming it, EQBEarlierChangeSettled;
    // EQBChangeOutcomeUnknown while one cannot be told). An
    // answer lost is asked for at once: made, the component holds it and
    // Send returns; not made, EQBChangeNotMade; not known, the change stays
    // pending and EQBChangeOutcomeUnknown. The user's Cancel comes out as
    // it went in (EBlockingCallAbandoned), the change pending: nothing is
    // asked until the next change.
    // `modifies`: the change modifies what QuickBooks holds (sent twice, it
    // is refused for its stale EditSequence, never made twice).
    void Send(TibqComponent &component, const QString &noun, const std::function<void()> &change,
              bool modifies = false);
    // The words that named the change last sent ("the invoice for …").
    const QString &HeldWords() const { return m_heldWhat; }
    // What the user is told about changes whose answers were asked for (the
    // last Settle or Send); empty when every answer came as usual.
    QString TakeNotice();

    // Before the window closes: settles the pending change, if any, with
    // the component (made: it holds the change). The words for the user,
    // empty when nothing was pending and nothing is left untold; a change
    // QuickBooks cannot tell about yet stays in the data folder, and the
    // words say so.
    QString SettleBeforeClose(TibqComponent &component, bool *made = nullptr);

    // What the user says of a change QuickBooks ran but no longer keeps the
    // answer of, asked with words that say what to look for.
    enum class TCheck { There, NotThere, Undecided };
    using TChecker = std::function<TCheck(const QString &question)>;
    // The back office's windows ask the user; without a checker every such
    // change stays undecided.
    static void SetChecker(TChecker checker);

    // What became of a change noted in the data folder and asked about.
    // OtherFile: it went to another company file than the one open, and
    // waits for that one.
    enum class TOutcome { Made, NotMade, Refused, MustBeChecked, Unknown, OtherFile };
    struct TSettled {
        TQBPendingChange Change;
        TOutcome Outcome = TOutcome::Unknown;
        QString Notice;
    };
    // Asks about every change in the data folder that no window holds
    // pending (left by windows closed or a korv stopped) and that went to
    // this company file; what is learnt is removed. Changes another korv
    // still holds are its own. At start and before each change.
    static QList<TSettled> SettleStored(const QString &connectionString,
                                        const TQBPendingChanges &store = TQBPendingChanges());

    // A new message-set id: 22 characters (QuickBooks takes up to 23).
    static QString NewId();
    // The error of a change sent, or of asking about it, that leaves its outcome unknown.
    static bool IsAnswerLost(const std::exception_ptr &error);

private:
    QString Reason(const std::exception_ptr &error) const;
    QString Subject() const;
    QString Made(const TibqComponent &component) const;
    void Hold(const TibqComponent &component, const QString &noun);
    void Forget();
    void SettleOthers(const QString &connectionString);
    // The change ran, its answer is gone: noted for the user to check, and
    // asked at once. Returns false when the user says it is not there.
    bool Check();

    QString m_noun;
    QString m_what;
    QString m_id;
    QString m_heldWhat;   // the words of the change pending
    QString m_lostReason;
    QString m_notice;
    QString m_company;
    QString m_holder;   // the owner token of the korv holding it
    bool m_kept = true;
    bool m_change = false;      // the pending change modifies what QuickBooks holds
    bool m_checking = false;    // noted as ran with its answer gone
    bool m_foundThere = false;  // the user found the change in QuickBooks
    bool m_toldNotThere = false;   // ... or said it is not there
    bool m_noticeNotMade = false;  // the notice says a change was not made
    std::function<void(const QString &id)> m_noted;
};

} // namespace korv
