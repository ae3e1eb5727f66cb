#include "BlockingCall.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace korv {

namespace {
thread_local std::function<void()> *t_waiter = nullptr;
thread_local BlockingCall::TWaiterMaker t_defaultWaiter;
} // namespace

TBlockingCallWaiter::TBlockingCallWaiter(std::function<void()> wait) : m_wait(std::move(wait)), m_previous(t_waiter)
{
    t_waiter = &m_wait;
}

TBlockingCallWaiter::~TBlockingCallWaiter()
{
    t_waiter = m_previous;
}

namespace BlockingCall {

std::function<void()> *TakeWaiter()
{
    return std::exchange(t_waiter, nullptr);
}

void GiveBackWaiter(std::function<void()> *waiter)
{
    t_waiter = waiter;
}

TWaiterMaker SetDefaultWaiter(TWaiterMaker make)
{
    return std::exchange(t_defaultWaiter, std::move(make));
}

std::function<void()> MakeDefaultWaiter()
{
    return t_defaultWaiter ? t_defaultWaiter() : std::function<void()>();
}

struct TThread::TState {
    std::atomic<bool> abandoned = false;
    std::atomic<bool> ended = false;
};

namespace {

// Every call on a thread of its own until its thread is joined: by its
// caller, by the next call once it was abandoned and has ended, or at exit.
struct TCalls {
    struct TCall {
        std::shared_ptr<TThread::TState> state;
        std::thread thread;
        // The thread that made the call.
        std::thread::id caller;
    };
    std::mutex lock;
    std::vector<TCall> calls;
};

// Never destroyed: the program may exit while calls run.
TCalls &Calls()
{
    static TCalls &calls = *new TCalls;
    return calls;
}

thread_local const TThread::TState *t_call = nullptr;
std::atomic<int (*)()> g_programAbandoned = nullptr;

void JoinAll(std::vector<std::thread> &threads)
{
    for (std::thread &thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

// Asks the calls that the given thread made (every call for none) to break
// off and waits for each to end.
void EndCallsOf(std::optional<std::thread::id> caller)
{
    std::vector<std::thread> threads;
    {
        TCalls &calls = Calls();
        const std::lock_guard lock(calls.lock);
        const auto kept = std::partition(calls.calls.begin(), calls.calls.end(), [&caller](const TCalls::TCall &c) {
            return caller && c.caller != *caller;
        });
        for (auto c = kept; c != calls.calls.end(); ++c) {
            c->state->abandoned = true;
            threads.push_back(std::move(c->thread));
        }
        calls.calls.erase(kept, calls.calls.end());
    }
    JoinAll(threads);
}

// The program's exit destroys the exiting thread's thread_local objects
// before any static one, whenever that was made: a thread that makes calls
// ends them first, as it ends or as the program exits on it. Calls of other
// threads end as the exit handlers run.
struct TCallerEnd {
    ~TCallerEnd() { EndCallsOf(std::this_thread::get_id()); }
};

} // namespace

TThread::TThread(std::function<void()> call) : m_state(std::make_shared<TState>())
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(&EndCalls); });
    static thread_local TCallerEnd callerEnd;
    (void)callerEnd;
    TCalls &calls = Calls();
    std::vector<std::thread> ended;
    {
        const std::lock_guard lock(calls.lock);
        const auto gone = std::partition(calls.calls.begin(), calls.calls.end(), [](const TCalls::TCall &c) {
            return !(c.state->abandoned && c.state->ended);
        });
        for (auto c = gone; c != calls.calls.end(); ++c)
            ended.push_back(std::move(c->thread));
        calls.calls.erase(gone, calls.calls.end());
        try {
            calls.calls.push_back({m_state,
                                   std::thread([state = m_state, call = std::move(call)] {
                                       t_call = state.get();
                                       call();
                                       state->ended = true;
                                   }),
                                   std::this_thread::get_id()});
        } catch (const std::system_error &e) {
            JoinAll(ended);
            throw EBlockingCallNotStarted(
                QStringLiteral("no thread could be started (%1)").arg(QString::fromLocal8Bit(e.what())));
        }
    }
    JoinAll(ended);
}

TThread::~TThread()
{
    if (m_state)
        m_state->abandoned = true;
}

void TThread::Join()
{
    std::vector<std::thread> thread;
    {
        TCalls &calls = Calls();
        const std::lock_guard lock(calls.lock);
        const auto found = std::find_if(calls.calls.begin(), calls.calls.end(),
                                        [this](const TCalls::TCall &c) { return c.state == m_state; });
        if (found != calls.calls.end()) {
            thread.push_back(std::move(found->thread));
            calls.calls.erase(found);
        }
    }
    m_state.reset();
    JoinAll(thread);
}

bool Abandoned()
{
    if (t_call && t_call->abandoned)
        return true;
    const auto program = g_programAbandoned.load();
    return program && program() != 0;
}

void AskTheProgramToo(int (*abandoned)())
{
    g_programAbandoned = abandoned;
}

void EndCalls()
{
    EndCallsOf(std::nullopt);
}

} // namespace BlockingCall

} // namespace korv
