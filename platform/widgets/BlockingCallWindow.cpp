#include "BlockingCallWindow.h"

#include "OutputProgress.h"

#include <memory>

namespace korv {

TBlockingCallWindows::TBlockingCallWindows(const QString &instruction)
    : m_previous(BlockingCall::SetDefaultWaiter([instruction] {
          // Over whichever window is active when it shows.
          auto progress = std::make_shared<TOutputProgressWindow>(instruction, nullptr);
          return std::function<void()>([progress] {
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
