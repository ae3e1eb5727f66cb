#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <deque>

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

// The low-speed limit of a transfer, as the average over the whole window:
// curl's own check starts over whenever a short burst beats the speed, so a
// peer that sends a burst now and then would keep a transfer alive for ever.
// Fed from the progress callback with the bytes moved so far.
class TLowSpeedWindow {
public:
    // Either 0 leaves the limit off.
    TLowSpeedWindow(int bytesPerSecond, int seconds) : m_bytesPerSecond(bytesPerSecond), m_windowMs(qint64(seconds) * 1000)
    {
        Restart();
    }
    // A new transfer: the window starts now, with nothing moved.
    void Restart()
    {
        m_clock.start();
        m_samples.assign(1, {0, 0});
    }
    // False once the transfer has run a whole window and fewer bytes than
    // the speed asks for moved during the last one.
    bool Note(qint64 bytes)
    {
        if (m_bytesPerSecond <= 0 || m_windowMs <= 0)
            return true;
        const qint64 now = m_clock.elapsed();
        // Samples a tenth of a second apart at most: the count at the
        // window's start is known to that much.
        if (now - m_samples.back().ms >= SampleSpacingMs)
            m_samples.push_back({now, bytes});
        while (m_samples.size() > 1 && m_samples[1].ms <= now - m_windowMs)
            m_samples.pop_front();
        if (now < m_windowMs)
            return true;
        return bytes - m_samples.front().bytes >= qint64(m_bytesPerSecond) * m_windowMs / 1000;
    }

private:
    static constexpr qint64 SampleSpacingMs = 100;
    struct Sample {
        qint64 ms;
        qint64 bytes;
    };
    int m_bytesPerSecond;
    qint64 m_windowMs;
    QElapsedTimer m_clock;
    std::deque<Sample> m_samples;
};

} // namespace korv
