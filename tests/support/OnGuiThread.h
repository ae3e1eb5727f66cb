#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace korv::test {

// Runs action on the application's thread and waits for it. A hook that a
// QuickBooks exchange calls may run on the exchange's own thread (while the
// window's thread handles events); widgets are touched only on theirs.
template <class Action>
void OnGuiThread(Action &&action)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        action();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Action>(action),
                                  Qt::BlockingQueuedConnection);
}

} // namespace korv::test
