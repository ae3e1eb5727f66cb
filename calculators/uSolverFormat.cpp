/*
 * Turns calculated doubles into display text, and into and out of whole numbers that count
 * ten-thousandths, so 1.5 is held as 15000.
 */
#include "uSolverFormat.h"

#include <cmath>

namespace korv {

namespace {

constexpr qint64 CurrencyScale = 10000;

} // namespace

QString FormatSolverNumber(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QString();
    // Rounded first so that a value that rounds to zero shows no sign.
    double rounded = std::round(value * CurrencyScale) / CurrencyScale;
    // Negative zero equals zero, so this replaces it with a plain one: -0.00003 rounds to -0 and
    // would otherwise show a minus sign.
    if (rounded == 0)
        rounded = 0;
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = grouped.toString(rounded, 'f', 4);
    const QString point = grouped.decimalPoint();
    // Zeros are cut only behind a decimal point: "1,234.5000" becomes "1,234.5", and "2.0000"
    // loses its point as well.
    const qsizetype pointAt = text.lastIndexOf(point);
    if (pointAt >= 0) {
        const QString zero = grouped.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

TROCurrency CurrencyFromDouble(double value)
{
    // The scaled value must fit in 64 bits, and infinity or NaN has no defined result here.
    return static_cast<TROCurrency>(std::llround(value * CurrencyScale));
}

double CurrencyToDouble(TROCurrency value)
{
    return static_cast<double>(value) / CurrencyScale;
}

TROCurrency CurrencyMultiply(TROCurrency a, TROCurrency b)
{
    // The raw product carries the scale twice, so it is divided by it once, and it may need more
    // than 64 bits before that. Half the scale is added away from zero because integer division
    // cuts towards zero.
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 half = CurrencyScale / 2;
    const __int128 scaled = product >= 0 ? (product + half) / CurrencyScale : (product - half) / CurrencyScale;
    return static_cast<TROCurrency>(scaled);
}

} // namespace korv
