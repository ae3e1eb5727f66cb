#pragma once

#include "Exception.h"

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace korv {

// A call that blocks its thread for a while (a query that another program
// answers, the reading of its answer) can let the calling thread go on: while
// a waiter is installed there, the call runs on a thread of its own and the
// waiter is called about every 20 ms until it ends, so that a progress window
// shows, paints and takes Cancel. To the caller the call stays synchronous.
// Without a waiter the call runs where it is made, unless the thread has a
// default waiter (SetDefaultWaiter): the program's user interface sets one,
// so that no call made on its thread freezes the windows, wherever it is made.
//
// A waiter that throws ends the wait at once (the user cancelled): its
// exception reaches the caller while the call goes on unseen, asked to break
// off (BlockingCall::Abandoned), and whatever it gives is dropped. So a call
// owns what it uses: it holds copies, not references into the caller's frame.
class TBlockingCallWaiter {
public:
    explicit TBlockingCallWaiter(std::function<void()> wait);
    ~TBlockingCallWaiter();
    TBlockingCallWaiter(const TBlockingCallWaiter &) = delete;
    TBlockingCallWaiter &operator=(const TBlockingCallWaiter &) = delete;

private:
    std::function<void()> m_wait;
    std::function<void()> *m_previous;
};

// What a waiter throws once the work it waits for was cancelled.
class EBlockingCallAbandoned : public Exception {
public:
    EBlockingCallAbandoned() : Exception(QStringLiteral("The work was cancelled.")) {}
};

// Whether an error is the user's Cancel of a wait: it ends the work it
// interrupted, and is neither an error nor a fault.
inline bool IsAbandonedWait(const std::exception_ptr &error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const EBlockingCallAbandoned &) {
        return true;
    } catch (...) {
        return false;
    }
}

// No thread could be started for a call (the system's limit was reached).
class EBlockingCallNotStarted : public Exception {
public:
    using Exception::Exception;
};

namespace BlockingCall {
// The calling thread's waiter, taken away for a call's time: a call made
// from inside the waiter (an event it handles) runs where it is made.
std::function<void()> *TakeWaiter();
void GiveBackWaiter(std::function<void()> *waiter);
constexpr std::chrono::milliseconds WaitInterval{20};

// Makes the waiter of one call made on this thread with no waiter of its
// own; an empty function for none. Calls made while the default waiter
// waits (an event it handles) get one of their own too.
using TWaiterMaker = std::function<std::function<void()>()>;
// Sets the calling thread's default waiter; gives the one it replaces.
TWaiterMaker SetDefaultWaiter(TWaiterMaker make);
std::function<void()> MakeDefaultWaiter();

// A call running on a thread of its own; left without Join, it is abandoned.
class TThread {
public:
    // Raises EBlockingCallNotStarted when no thread can be started.
    explicit TThread(std::function<void()> call);
    ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;
    void Join();

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

// True on the thread of a call whose caller no longer waits for it, or when
// the program ends: a long call breaks off where it can.
bool Abandoned();

// In a library the program loads (a server library): the program's own
// Abandoned, which this copy of the code cannot see, is asked too.
void AskTheProgramToo(int (*abandoned)());

// Asks every call on a thread of its own to break off and waits for each to
// end. Runs as the program exits, before any static object a call may use is
// destroyed, made before or during the call (the program can end from inside
// a wait: Qt exits there when the display connection breaks); a test calls it
// to let abandoned calls end.
void EndCalls();
} // namespace BlockingCall

// Runs call() and gives its result or throws its exception, as if it ran here.
template <class F>
std::invoke_result_t<std::decay_t<F> &> RunBlockingCall(F &&call)
{
    using Result = std::invoke_result_t<std::decay_t<F> &>;
    std::function<void()> *const taken = BlockingCall::TakeWaiter();
    struct GiveBack {
        std::function<void()> *wait;
        ~GiveBack() { BlockingCall::GiveBackWaiter(wait); }
    } giveBack{taken};
    std::function<void()> made;
    std::function<void()> *wait = taken;
    if (!wait && (made = BlockingCall::MakeDefaultWaiter()))
        wait = &made;
    if (!wait)
        return call();
    auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(call));
    std::future<Result> result = task->get_future();
    BlockingCall::TThread thread([task] { (*task)(); });
    while (result.wait_for(BlockingCall::WaitInterval) != std::future_status::ready)
        (*wait)();
    thread.Join();
    return result.get();
}

} // namespace korv
