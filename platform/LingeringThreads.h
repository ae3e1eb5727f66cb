#pragma once

// A worker thread that may be blocked in a network call when its owner lets
// go of it (a deactivated poller, a stopped watch): the owner asks it to end
// and hands it here rather than waiting for it on the user-interface thread.
// The thread deletes itself once it has finished; at the application's end
// what is still running gets a bounded wait.

class QThread;

namespace korv {

// Asks the thread to end (interruption and quit) and takes it over.
void LetThreadFinish(QThread *thread);
// Waits for the threads let go of, each up to the time left of the bound;
// returns whether all finished.
bool WaitForLingeringThreads(int milliseconds);

} // namespace korv
