/*
 * Splits a stored favourite value at its first ";" into code and id.
 */
#include "uFavoriteValue.h"

namespace korv {

TFavoriteValue SplitFavoriteValue(const QString &value)
{
    const qsizetype at = value.indexOf(u';');
    if (at < 0)
        return {value, QString()};
    // "P;C:/a;b" gives "P" and "C:/a;b": the separator itself is dropped.
    return {value.left(at), value.mid(at + 1)};
}

} // namespace korv
