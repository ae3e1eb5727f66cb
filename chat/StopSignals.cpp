/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop. The handler only restores
 * the default action and writes the signal number to a socket pair; the notifier on the other end
 * calls Read, which emits Received. The descriptors are global, so one object at a time can hold
 * the handlers.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korv::chat {

namespace {

constexpr int StopSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

// The write end for the handler; -1 while no handler is in place.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;

void OnStopSignal(int number)
{
    // The handler may interrupt code that is about to look at errno.
    const int saved = errno;
    // The default comes back first: a signal while the program logs out ends it.
    struct sigaction restore = {};
    restore.sa_handler = SIG_DFL;
    sigemptyset(&restore.sa_mask);
    sigaction(number, &restore, nullptr);
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TStopSignals::TStopSignals(QObject *parent) : QObject(parent)
{
    int ends[2];
    if (g_readEnd >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // With a full buffer, write then fails instead of blocking inside the handler.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TStopSignals::Read);
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : StopSignalNumbers)
        sigaction(number, &action, nullptr);
}

TStopSignals::~TStopSignals()
{
    if (!m_notifier)
        return;
    struct sigaction restore = {};
    restore.sa_handler = SIG_DFL;
    sigemptyset(&restore.sa_mask);
    for (int number : StopSignalNumbers)
        sigaction(number, &restore, nullptr);
    // With the handlers gone, the global is cleared before the close, so no handler finds a closed
    // descriptor.
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    close(writeEnd);
    close(g_readEnd);
    g_readEnd = -1;
}

void TStopSignals::Read()
{
    unsigned char byte = 0;
    // A second, different signal still has its byte consumed, but Received is emitted only once.
    if (read(g_readEnd, &byte, 1) != 1 || m_told)
        return;
    m_told = true;
    emit Received(byte);
}

} // namespace korv::chat
