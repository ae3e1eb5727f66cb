// The stand-in's idle program, installed as "QBW32.EXE": while it runs,
// QuickBooks counts as running. It does nothing but wait to be ended.

#include <csignal>

int main()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
