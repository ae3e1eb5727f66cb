#pragma once

#include "Exception.h"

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

// Sends the changes of one object (a save of an invoice, a payment) so that
// a lost answer never makes one twice: each goes in a message set of its
// own, whose answer QuickBooks keeps (docs/quickbooks.md). When its answer
// is lost, QuickBooks is asked at once what became of it; while it cannot
// say, the change stays pending and the next change is sent only once
// QuickBooks has said.
class TQBUnsettledChange {
public:
    bool IsPending() const { return !m_id.isEmpty(); }
    // Settles a pending change before the next one is sent: true when
    // QuickBooks had made it (the component then holds its answer, as if
    // the change had just answered), false when it had not (and now never
    // will). Nothing pending: false. Raises EQBChangeOutcomeUnknown while
    // QuickBooks cannot say, and QuickBooks' refusal of the change as the
    // change's own error.
    bool Settle(TibqComponent &component);
    // Sends change() (the component's Add or Update of what the user calls
    // `noun`, "invoice") in a new message set,
    // once a pending change is settled (made: the component holds it and
    // nothing is sent). An answer lost is asked for at once: made, the
    // component holds it and Send returns; not made, EQBChangeNotMade; not
    // known, the change stays pending and EQBChangeOutcomeUnknown. The user's
    // Cancel comes out as it went in (EBlockingCallAbandoned), the change
    // pending: nothing is asked until the next change.
    void Send(TibqComponent &component, const QString &noun, const std::function<void()> &change);
    // What the user is told about a change made whose answer was asked for
    // (the last Settle or Send); empty when its answer came as usual.
    QString TakeNotice();

    // A new message-set id: 22 characters (QuickBooks takes up to 23).
    static QString NewId();
    // The error of a change sent, or of asking about it, that leaves its outcome unknown.
    static bool IsAnswerLost(const std::exception_ptr &error);

private:
    QString Reason(const std::exception_ptr &error) const;
    QString Made(const TibqComponent &component) const;

    QString m_noun;
    QString m_id;
    QString m_lostReason;
    QString m_notice;
};

} // namespace korv
