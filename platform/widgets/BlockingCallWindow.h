#pragma once

#include "BlockingCall.h"

#include <QString>

namespace korv {

// While it lives, a call made on this thread (the user-interface thread)
// that blocks with no progress of its own (RunBlockingCall) waits as a
// search does: the windows keep painting, a progress window shows from half
// a second with a busy bar and takes Cancel, and Cancel ends the wait at
// once with EBlockingCallAbandoned, which the crash reporter takes silently.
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
