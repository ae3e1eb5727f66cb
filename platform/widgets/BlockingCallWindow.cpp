#include "BlockingCallWindow.h"

#include "OutputProgress.h"

#include <QElapsedTimer>

#include <memory>

namespace korv {

TBlockingCallWindows::TBlockingCallWindows(const QString &instruction)
    : m_previous(BlockingCall::SetDefaultWaiter([instruction] {
          // Over whichever window is active when it shows.
          auto progress = std::make_shared<TOutputProgressWindow>(instruction, nullptr);
          QElapsedTimer clock;
          clock.start();
          return std::function<void()>([progress, clock] {
              // A short call handles no events: what the user types meanwhile
              // (the next letters after one that looks up customers) comes
              // after it, as typed. Once the window shows, Escape cancels and
              // other input is dropped, as under a search.
              if (clock.elapsed() < TOutputProgressWindow::ShowAfterMs)
                  return;
              if (!progress->Wait(0))
                  throw EBlockingCallAbandoned();
          });
      }))
{
}

TBlockingCallWindows::~TBlockingCallWindows()
{
    BlockingCall::SetDefaultWaiter(std::move(m_previous));
}

} // namespace korv
