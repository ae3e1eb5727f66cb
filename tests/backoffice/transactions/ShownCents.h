#pragma once

#include <QString>

#include <cmath>
#include <optional>

namespace korv::test {

// Money as a window or a print shows it ("$1,234.50", "-$5.00", "1,234.50")
// in cents; nothing for other text.
inline std::optional<qint64> ShownCents(QString text)
{
    text.remove(u'$').remove(u',').remove(u' ');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::llround(value * 100.0);
}

} // namespace korv::test
