#pragma once

#include <QString>

namespace korv {

// A favourite's stored value: a code, ";" and an id. The id is the whole rest
// after the first ";", so ids that hold ";" themselves (install paths) stay
// whole; a value without ";" is all code.
struct TFavoriteValue
{
    QString Code;
    QString Id;
};

TFavoriteValue SplitFavoriteValue(const QString &value);

} // namespace korv
