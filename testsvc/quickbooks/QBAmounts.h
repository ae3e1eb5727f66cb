#pragma once

#include <QString>

#include <optional>

namespace korv::testsvc {

// The largest amount, quantity or rate taken, in hundredths: QuickBooks'
// money fields hold up to 9,999,999,999.99, and so does every line, total
// and quantity here, which keeps every sum far from overflowing.
constexpr qint64 MaxHundredths = 999'999'999'999;

// A decimal text in whole units of its last kept decimal ("1.005" at two
// decimals is 101), halves away from zero; text that is no plain decimal
// counts as 0. Nothing when the value does not fit in 64 bits: it is never
// wrapped into another number.
std::optional<qint64> ScaledDecimal(const QString &text, int decimals);

// A decimal kept in the company file, in hundredths; raises korv::Exception
// for one beyond 64 bits (a file damaged by an earlier stand-in).
qint64 Hundredths(const QString &text);

// A value of a request, in hundredths, as QuickBooks takes it: a plain
// decimal ("-12", "3.5", ".25", "+1.005") of at most 9,999,999,999.99;
// raises EStatus (StatusBadAmount) naming the field for anything else
// ("1e6", "1,000.00", "99999999999999999999.00").
qint64 CheckedHundredths(const QString &field, const QString &text);

// A worked-out amount (a line's quantity times its rate, a total) that
// QuickBooks would not hold raises EStatus (StatusBadAmount).
qint64 CheckedResult(const QString &field, __int128 hundredths);

// Hundredths as QuickBooks writes them: "-12.50".
QString Decimal(qint64 hundredths);

// A value of a request as a message shows it: a long one is cut.
QString Shown(const QString &text);

} // namespace korv::testsvc
