#pragma once

#include "BlockingCall.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace korv {

// While it lives, a call made on this thread (the user-interface thread)
// that blocks with no progress of its own (RunBlockingCall) runs on a thread
// of its own, and waits as a search does: a progress window with a busy bar
// shows from half a second, the windows keep painting, and Cancel (or
// Escape, also pressed before) ends the wait at once with
// EBlockingCallAbandoned, which the crash reporter takes silently.
//
// One user action is one wait: every call made until the program is back in
// its event loop (an action's several exchanges, the reading of each answer,
// a call made from an event the wait handles) shares one clock and one
// window. Input given meanwhile (keys, clicks) comes after the action, in
// order, as it does after a call too short to handle events. A call after a
// Cancel starts a wait of its own.
class TBlockingCallWindows {
public:
    // instruction: what the program waits for ("Waiting for QuickBooks").
    explicit TBlockingCallWindows(const QString &instruction);
    ~TBlockingCallWindows();
    TBlockingCallWindows(const TBlockingCallWindows &) = delete;
    TBlockingCallWindows &operator=(const TBlockingCallWindows &) = delete;

private:
    struct TActionWait;
    std::function<void()> Waiter();
    void EndActions();

    QString m_instruction;
    BlockingCall::TWaiterMaker m_previous;
    // The action under way last; earlier ones were cancelled.
    std::vector<std::shared_ptr<TActionWait>> m_actions;
    // Receives the posted end of the actions.
    QObject m_context;
};

} // namespace korv
