#include "BlockingCall.h"

#include <utility>

namespace korv {

namespace {
thread_local std::function<void()> *t_waiter = nullptr;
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

} // namespace BlockingCall

} // namespace korv
