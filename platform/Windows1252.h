#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace korv {

// Conversion between program text and the 8-bit Windows-1252 text of the
// wire, the cipher and stored 8-bit strings. Characters that have no
// Windows-1252 code become '?'. The five undefined codes map to U+0081,
// U+008D, U+008F, U+0090 and U+009D and back, so every byte round-trips.
QByteArray ToWindows1252(const QString &text);
QString FromWindows1252(const QByteArray &bytes);
QString FromWindows1252(const char *data, qsizetype size);
// The first character of the text that Windows-1252 cannot carry (that
// would reach the other end as '?').
std::optional<char32_t> FirstOutsideWindows1252(QStringView text);

} // namespace korv
