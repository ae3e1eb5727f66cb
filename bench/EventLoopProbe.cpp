// Loaded into a Qt program with LD_PRELOAD (bench/chat-flood.sh does so for
// parlochat): a precise 10 ms timer on the program's main thread notes each
// turn of its event loop, and a thread of the probe writes the longest gap
// between two turns so far, in milliseconds, to the file that
// EVENT_LOOP_PROBE_FILE names, every 50 ms (a loop blocked for good shows
// there too). SIGUSR1 starts the count again.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

QElapsedTimer &Clock()
{
    static QElapsedTimer clock;
    return clock;
}

std::atomic<qint64> g_lastTurn{0};
std::atomic<qint64> g_longest{0};
std::atomic<bool> g_restart{false};

void Restart(int)
{
    g_restart = true;
}

void Watch(const char *path)
{
    const std::string partial = std::string(path) + ".part";
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const qint64 now = Clock().elapsed();
        if (g_restart.exchange(false)) {
            g_longest = 0;
            g_lastTurn = now;
        }
        const qint64 longest = std::max(g_longest.load(), now - g_lastTurn.load());
        // Replaced whole, so that a reader never sees it half written.
        if (FILE *file = std::fopen(partial.c_str(), "w")) {
            std::fprintf(file, "%lld\n", longest);
            std::fclose(file);
            std::rename(partial.c_str(), path);
        }
    }
}

void StartProbe()
{
    const char *path = std::getenv("EVENT_LOOP_PROBE_FILE");
    if (!path || !*path)
        return;
    Clock().start();
    g_lastTurn = Clock().elapsed();
    auto *timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [] {
        const qint64 now = Clock().elapsed();
        const qint64 gap = now - g_lastTurn.exchange(now);
        qint64 longest = g_longest.load();
        while (gap > longest && !g_longest.compare_exchange_weak(longest, gap)) {
        }
    });
    timer->start();
    std::signal(SIGUSR1, Restart);
    std::thread(Watch, path).detach();
}

const bool g_registered = [] {
    qAddPreRoutine(StartProbe);
    return true;
}();

} // namespace
