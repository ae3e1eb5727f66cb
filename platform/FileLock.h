#pragma once

#include <QString>

namespace korv {

// An exclusive lock between processes on a lock file. The kernel holds it
// for the open file, so a process that dies, however it dies, lets go at
// once: no stale lock is ever left to wait out. The lock file itself stays
// (empty); removing it while others wait on it would let two hold the lock.
class TFileLock
{
public:
    explicit TFileLock(QString lockFileName);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    // Waits up to timeoutMs for the lock. On failure HeldElsewhere() tells a
    // lock that another holder kept from one that could not be taken at all,
    // whose system reason is in ErrorText().
    bool TryLock(int timeoutMs);
    void Unlock();

    bool HeldElsewhere() const { return m_heldElsewhere; }
    QString ErrorText() const { return m_error; }

private:
    QString m_fileName;
    int m_fd = -1;
    bool m_heldElsewhere = false;
    QString m_error;
};

} // namespace korv
