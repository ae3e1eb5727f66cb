#include "BlockingCallWindow.h"

#include "OutputProgress.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace korv {

struct TBlockingCallWindows::TActionWait {
    explicit TActionWait(const QString &instruction) : progress(instruction, nullptr)
    {
        progress.KeepInput();
        clock.start();
    }
    // Over whichever window is active when it shows.
    TOutputProgressWindow progress;
    QElapsedTimer clock;
    // Its calls waited for just now, one inside another's events.
    int waiting = 0;
};

TBlockingCallWindows::TBlockingCallWindows(const QString &instruction)
    : m_instruction(instruction), m_previous(BlockingCall::SetDefaultWaiter([this] { return Waiter(); }))
{
}

TBlockingCallWindows::~TBlockingCallWindows()
{
    BlockingCall::SetDefaultWaiter(std::move(m_previous));
}

std::function<void()> TBlockingCallWindows::Waiter()
{
    if (m_actions.empty() || m_actions.back()->progress.Cancelled()) {
        // The action ends once the program is back in its event loop: an
        // event handled by one of its own waits is not that.
        if (m_actions.empty())
            QMetaObject::invokeMethod(&m_context, [this] { EndActions(); }, Qt::QueuedConnection);
        m_actions.push_back(std::make_shared<TActionWait>(m_instruction));
    }
    return [action = m_actions.back()] {
        // Until its window is due the action handles no events: what the
        // user types meanwhile (the next letters after one that looks up
        // customers) comes after it, as typed.
        if (action->clock.elapsed() < TOutputProgressWindow::ShowAfterMs)
            return;
        ++action->waiting;
        const auto waited = qScopeGuard([&action] { --action->waiting; });
        if (!action->progress.Wait(0)) {
            // Cancelled: the window goes now, its input once the action is over.
            action->progress.Close();
            throw EBlockingCallAbandoned();
        }
    };
}

void TBlockingCallWindows::EndActions()
{
    for (const auto &action : m_actions)
        if (action->waiting > 0) {
            QMetaObject::invokeMethod(&m_context, [this] { EndActions(); }, Qt::QueuedConnection);
            return;
        }
    // Input given back may start the next action.
    for (const auto &action : std::exchange(m_actions, {}))
        action->progress.CloseAndGiveBackInput();
}

} // namespace korv
