#include "LingeringThreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace korv {
namespace {

QMutex &Guard()
{
    static QMutex mutex;
    return mutex;
}

QSet<QThread *> &Lingering()
{
    static QSet<QThread *> threads;
    return threads;
}

// What stands between a worker's last network call and its end: libcurl's
// progress callback gives up on an interruption at least once a second.
constexpr int ExitWaitMs = 3000;

void WaitAtExit()
{
    WaitForLingeringThreads(ExitWaitMs);
}

} // namespace

void LetThreadFinish(QThread *thread)
{
    if (!thread)
        return;
    static const bool registered = [] {
        qAddPostRoutine(WaitAtExit);
        return true;
    }();
    Q_UNUSED(registered);
    thread->setParent(nullptr);
    {
        QMutexLocker lock(&Guard());
        Lingering().insert(thread);
    }
    // Direct: the thread's own last signal takes it off the list; the
    // object goes on the owner's thread, once the thread has ended.
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        QMutexLocker lock(&Guard());
        Lingering().remove(thread);
    }, Qt::DirectConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->requestInterruption();
    thread->quit();
}

bool WaitForLingeringThreads(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        QThread *next = nullptr;
        {
            QMutexLocker lock(&Guard());
            if (Lingering().isEmpty())
                return true;
            next = *Lingering().cbegin();
        }
        if (!next->wait(deadline))
            return false;
        QMutexLocker lock(&Guard());
        Lingering().remove(next);
    }
}

} // namespace korv
