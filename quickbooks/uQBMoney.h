#pragma once

#include <QString>

namespace korv {

// Rounding helpers, each named for its rule. They work on the exact decimal
// text (digits, one optional "." and sign), so no binary fraction shifts a
// tie. Texts that are not decimals give 0.

// A qbXML amount in whole cents, ties to the even cent ("10.125" -> 1012).
qint64 CentsFromQBAmount(const QString &amount);
// Cents as a qbXML amount: two decimals, "." and a leading "-" ("-12.50").
QString FormatQBAmount(qint64 cents);
// Whole cents, halves away from zero, as totals on screen round ("10.135" -> 1014).
qint64 CentsRoundHalfUp(const QString &amount);
// Whole cents, any fraction of a cent away from zero (display rates).
qint64 CentsRoundAwayFromZero(const QString &amount);
// Whole cents, the fraction of a cent dropped ("1.159" -> 115).
qint64 CentsTruncated(const QString &amount);
// A quantity, rate or percent as qbXML writes it: "." in any locale, at
// least two decimals and up to the five QuickBooks keeps ("2.00", "0.125").
QString FormatQBDecimal(double value);

} // namespace korv

namespace korv {

// Currency: a 64-bit count of ten-thousandths, as amounts are held in memory.
using Currency = qint64;
inline Currency CurrencyFromCents(qint64 cents)
{
    return cents * 100;
}
// A qbXML amount as currency, read to the cent as every amount is.
inline Currency CurrencyFromQBAmount(const QString &amount)
{
    return CurrencyFromCents(CentsFromQBAmount(amount));
}
// "0.00": two decimals, halves away from zero, no thousands separator.
QString FormatCurrency00(Currency value);

} // namespace korv
