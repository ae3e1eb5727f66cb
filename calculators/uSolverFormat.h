#pragma once

#include "ROTypes.h"

#include <QLocale>
#include <QString>

namespace korv {

// Every number a calculator shows: "#,###,###,##0.####", that is the
// locale's thousands separators, at most four decimals and at least one
// digit before the decimal separator ("0.3333", "1,234.5", "2").
QString FormatSolverNumber(double value, const QLocale &locale = QLocale());

// Fixed-point decimals of four places (the wire's currency type). Both
// roundings to 0.0001 send ties away from zero.
TROCurrency CurrencyFromDouble(double value);
double CurrencyToDouble(TROCurrency value);
// a x b, rounded to 0.0001 without going through floating point.
TROCurrency CurrencyMultiply(TROCurrency a, TROCurrency b);

} // namespace korv
