#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>

namespace korv {

// A call that blocks its thread for a while (a query that another program
// answers, the reading of its answer) can let the calling thread go on: while
// a waiter is installed there, the call runs on a thread of its own and the
// waiter is called about every 20 ms until it ends, so that a progress window
// shows, paints and takes Cancel. To the caller the call stays synchronous.
// Without a waiter the call runs where it is made.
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

namespace BlockingCall {
// The calling thread's waiter, taken away for a call's time: a call made
// from inside the waiter (an event it handles) runs where it is made.
std::function<void()> *TakeWaiter();
void GiveBackWaiter(std::function<void()> *waiter);
constexpr std::chrono::milliseconds WaitInterval{20};
} // namespace BlockingCall

// Runs call() and gives its result or throws its exception, as if it ran here.
template <class F>
std::invoke_result_t<F &> RunBlockingCall(F &&call)
{
    using Result = std::invoke_result_t<F &>;
    std::function<void()> *wait = BlockingCall::TakeWaiter();
    if (!wait)
        return call();
    struct GiveBack {
        std::function<void()> *wait;
        std::thread worker;
        ~GiveBack()
        {
            // Also when the waiter throws: the call uses this frame till it ends.
            if (worker.joinable())
                worker.join();
            BlockingCall::GiveBackWaiter(wait);
        }
    } giveBack{wait, {}};
    std::packaged_task<Result()> task([&call]() -> Result { return call(); });
    std::future<Result> result = task.get_future();
    giveBack.worker = std::thread(std::move(task));
    while (result.wait_for(BlockingCall::WaitInterval) != std::future_status::ready)
        (*wait)();
    return result.get();
}

} // namespace korv
