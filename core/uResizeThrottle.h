#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class QTimer;

namespace korv {

// Runs a re-layout at most once per interval without losing the last one:
// a request inside the interval marks its object, and the marked objects
// still alive are laid out when the interval ends.
class TResizeThrottle : public QObject {
    Q_OBJECT

public:
    using TTickSource = std::function<std::uint32_t()>;
    using TRun = std::function<void(QObject *target)>;

    TResizeThrottle(int intervalMs, TRun run, QObject *parent = nullptr);

    void SetTickSource(TTickSource source) { m_ticks = std::move(source); }
    void Request(QObject *target);
    // The interval is over: lays out the marked objects (the timer's work;
    // tests with their own clock call it).
    void IntervalEnded();
    bool HasPending() const { return !m_pending.isEmpty(); }
    QTimer *Timer() const { return m_timer; }

private:
    std::uint32_t Now() const;

    int m_interval;
    TRun m_run;
    TTickSource m_ticks;
    QTimer *m_timer;
    bool m_ran = false;
    std::uint32_t m_last = 0;
    QList<QPointer<QObject>> m_pending;
};

} // namespace korv
