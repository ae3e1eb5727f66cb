#pragma once

#include <QElapsedTimer>

namespace korv {

// Whether a time-out that curl reported was the transfer's whole deadline
// rather than its low-speed limit. curl rounds the time it measures up to
// the next millisecond, so our own clock, started before the transfer, can
// fall a few milliseconds short of the deadline curl reports.
inline bool DeadlineReached(const QElapsedTimer &clock, int seconds)
{
    constexpr qint64 ClockLeewayMs = 50;
    return seconds > 0 && clock.elapsed() + ClockLeewayMs >= qint64(seconds) * 1000;
}

} // namespace korv
