#pragma once

// Tells a bar-code scanner from typing by the pace of the keys released in
// the item tree: a scanner types the code fast and ends it with Enter.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace korv {

class TScanDetector {
public:
    // Milliseconds of a tick counter; the system's unless given.
    explicit TScanDetector(std::function<std::uint32_t()> clock = {});
    // A released key (Qt key code and its text). Modifier keys are skipped.
    // Gives the scanned code when Enter ends a scan.
    std::optional<QString> KeyReleased(int key, const QString &text);
    QString Buffer() const { return m_buffer; }

private:
    void Restart(const QString &text, std::uint32_t now);

    std::function<std::uint32_t()> m_clock;
    QString m_buffer;
    std::uint32_t m_lastKey = 0;
    std::uint32_t m_firstKey = 0;
};

} // namespace korv
