#pragma once

#include "BlockingCall.h"

#include <QString>

namespace korv {

// While it lives, a call made on this thread (the user-interface thread)
// that blocks with no progress of its own (RunBlockingCall) runs on a thread
// of its own; from half a second on it waits as a search does: a progress
// window with a busy bar shows, the windows keep painting, and Cancel (or
// Escape, also pressed before) ends the wait at once with
// EBlockingCallAbandoned, which the crash reporter takes silently. Input
// given to a shorter call comes after it.
class TBlockingCallWindows {
public:
    // instruction: what the program waits for ("Waiting for QuickBooks").
    explicit TBlockingCallWindows(const QString &instruction);
    ~TBlockingCallWindows();
    TBlockingCallWindows(const TBlockingCallWindows &) = delete;
    TBlockingCallWindows &operator=(const TBlockingCallWindows &) = delete;

private:
    BlockingCall::TWaiterMaker m_previous;
};

} // namespace korv
