/*
 * Runs each event delivery inside the crash reporter's guard and returns the guard's result.
 */
#include "GuardedApplication.h"

#include "CrashReporter.h"

namespace korv {

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return CrashReporter::Instance().Guard([&] { return QApplication::notify(receiver, event); });
}

} // namespace korv
