/*
 * Limits how often a callback runs for requested objects. Request runs it at once when the
 * interval has passed since the last run; otherwise it queues the object and starts a single-shot
 * timer, whose IntervalEnded works off the queue. Both paths share m_last, so a run from either
 * one starts a new interval.
 */
#include "uResizeThrottle.h"

#include <QElapsedTimer>
#include <QTimer>

namespace korv {

TResizeThrottle::TResizeThrottle(int intervalMs, TRun run, QObject *parent)
    : QObject(parent), m_interval(intervalMs), m_run(std::move(run)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TResizeThrottle::IntervalEnded);
}

std::uint32_t TResizeThrottle::Now() const
{
    if (m_ticks)
        return m_ticks();
    // Shared by the throttles without a tick source of their own; it starts at its first reading,
    // which is near 0.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return std::uint32_t(clock.elapsed());
}

void TResizeThrottle::Request(QObject *target)
{
    const std::uint32_t now = Now();
    // Unsigned difference: a wrap of the counter does no harm.
    const std::uint32_t since = now - m_last;
    // m_ran lets the first request through: with m_last still 0 and a clock just started, the
    // difference alone would hold it back.
    if (!m_ran || since > std::uint32_t(m_interval)) {
        m_ran = true;
        // Set before the callback runs, so a request made from inside it falls within the new
        // interval and is queued.
        m_last = now;
        m_run(target);
        return;
    }
    if (!m_pending.contains(target))
        m_pending << target;
    // With interval 100, last run at 1000 and now 1030, since is 30 and the timer gets 71 ms; it
    // ends at 1101, just past the interval. No underflow is possible, as since is at most the
    // interval here.
    if (!m_timer->isActive())
        m_timer->start(int(std::uint32_t(m_interval) - since) + 1);
}

void TResizeThrottle::IntervalEnded()
{
    m_timer->stop();
    // The queue is emptied before the callbacks run, so requests they make go into a fresh list
    // and do not disturb the loop.
    const QList<QPointer<QObject>> pending = std::exchange(m_pending, {});
    if (pending.isEmpty())
        return;
    m_last = Now();
    for (const QPointer<QObject> &target : pending) {
        // A frame freed meanwhile is skipped.
        if (target)
            m_run(target);
    }
}

} // namespace korv
