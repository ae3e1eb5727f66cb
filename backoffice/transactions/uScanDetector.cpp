/*
 * Collects the text of released keys and reports it as a scanned code when Enter follows quickly
 * enough. Each key either extends the running buffer or, after too long a gap, starts a new one; a
 * last-key time of 0 marks that none is running.
 */
#include "uScanDetector.h"

#include <QElapsedTimer>

namespace korv {
namespace {

constexpr std::uint32_t KeyGap = 65;     // longer between two keys: typing
constexpr std::uint32_t KeyPace = 25;    // a scan averages less per key
constexpr int MinimumLength = 4;

std::uint32_t SystemTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Never 0, which means "no buffer running".
    return std::uint32_t(timer.elapsed()) + 1;
}

bool IsModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

} // namespace

TScanDetector::TScanDetector(std::function<std::uint32_t()> clock)
    : m_clock(clock ? std::move(clock) : std::function<std::uint32_t()>(SystemTicks))
{
}

void TScanDetector::Restart(const QString &text, std::uint32_t now)
{
    m_buffer = text;
    m_lastKey = now;
    m_firstKey = now;
}

std::optional<QString> TScanDetector::KeyReleased(int key, const QString &text)
{
    // Left before the clock is read, so a Shift within a scan neither resets nor extends the gap.
    if (IsModifier(key))
        return std::nullopt;
    const std::uint32_t now = m_clock();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Unsigned subtraction keeps the gap right when the tick counter wraps round to small values.
    if (m_lastKey == 0 || now - m_lastKey >= KeyGap) {
        if (enter) {
            m_buffer.clear();
            m_lastKey = 0;
        } else {
            Restart(text, now);
        }
        return std::nullopt;
    }
    if (!enter) {
        m_buffer += text;
        m_lastKey = now;
        return std::nullopt;
    }
    const QString code = std::exchange(m_buffer, QString());
    m_lastKey = 0;
    // Enter's own time counts: 12 characters in 240 ms average 20 and pass, in 300 ms they average
    // 25 and fail. The length test comes first and rules out a division by zero.
    if (code.size() >= MinimumLength && double(now - m_firstKey) / double(code.size()) < double(KeyPace))
        return code;
    return std::nullopt;
}

} // namespace korv
