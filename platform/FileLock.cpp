/*
 * Takes an exclusive flock on a lock file by trying without blocking and sleeping between tries
 * until the time is up. The open descriptor carries the lock: m_fd is set only on success, and
 * closing it, in Unlock or the destructor, releases it.
 */
#include "FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korv {

TFileLock::TFileLock(QString lockFileName)
    : m_fileName(std::move(lockFileName))
{
}

TFileLock::~TFileLock()
{
    Unlock();
}

bool TFileLock::TryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    m_heldElsewhere = false;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_fileName);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock needs no write access, so a read-only descriptor can hold the lock as well.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);   // another user's lock file
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    int pause = 1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        // Tested after an attempt, so a timeout of 0 still tries once.
        if (deadline.hasExpired()) {
            m_heldElsewhere = true;
            m_error = QStringLiteral("held by another program");
            break;
        }
        QThread::msleep(pause);
        // Pauses run 1, 2, 4, 8, 16, then 20 ms, so the wait can overrun the deadline slightly.
        pause = std::min(pause * 2, 20);
    }
    ::close(fd);
    return false;
}

void TFileLock::Unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);   // closing the only descriptor lets the lock go
    m_fd = -1;
}

} // namespace korv
