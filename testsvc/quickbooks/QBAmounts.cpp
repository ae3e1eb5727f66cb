/*
 * Turns decimal texts into whole hundredths and back in integer arithmetic, so no amount passes
 * through floating point. ScaledDecimal does the parsing for both readers: Hundredths is lenient
 * about malformed text and fails on overflow, while CheckedHundredths first refuses malformed text
 * and then applies the MaxHundredths limit. CheckedResult applies that limit to computed values,
 * and Decimal writes hundredths as text.
 */
#include "QBAmounts.h"

#include "Exception.h"
#include "QBStatus.h"

#include <algorithm>

namespace korv::testsvc {

namespace {

// True for empty text too, which lets ".25" and "5." through; callers that need at least one digit
// check that themselves. Only ASCII digits pass, as the subtraction of '0' in ScaledDecimal
// requires.
bool IsDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The word for a field's value in a refusal.
QString ValueWord(const QString &field)
{
    return field == QStringLiteral("Quantity") ? QStringLiteral("quantity")
           : field == QStringLiteral("Rate")   ? QStringLiteral("rate")
                                               : QStringLiteral("amount");
}

} // namespace

std::optional<qint64> ScaledDecimal(const QString &text, int decimals)
{
    const QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    const QString number = negative || t.startsWith(u'+') ? t.mid(1) : t;
    const qsizetype dot = number.indexOf(u'.');
    const QString whole = dot < 0 ? number : number.left(dot);
    const QString fraction = dot < 0 ? QString() : number.mid(dot + 1);
    // This 0 is a value, distinct from the nullopt that reports overflow.
    if (!IsDigits(whole) || !IsDigits(fraction))
        return 0;
    qint64 value = 0;
    const auto append = [&value](QChar digit) {
        return !__builtin_mul_overflow(value, 10, &value) && !__builtin_add_overflow(value, digit.unicode() - u'0', &value);
    };
    for (const QChar digit : whole)
        if (!append(digit))
            return std::nullopt;
    // Missing decimals count as zeros: "3.5" at two decimals goes from 3 to 35 to 350.
    for (int i = 0; i < decimals; ++i)
        if (!append(i < fraction.size() ? fraction.at(i) : QChar(u'0')))
            return std::nullopt;
    // Only the first dropped digit decides: "1.005" becomes 101, "1.0049" stays 100. The sign is
    // still off here, so "-1.005" becomes -101.
    if (fraction.size() > decimals && fraction.at(decimals) >= u'5' && __builtin_add_overflow(value, 1, &value))
        return std::nullopt;
    return negative ? -value : value;
}

qint64 Hundredths(const QString &text)
{
    const std::optional<qint64> value = ScaledDecimal(text, 2);
    if (!value)
        throw Exception(QStringLiteral("The company file holds the amount \"%1\", beyond what QuickBooks holds.")
                            .arg(Shown(text)));
    return *value;
}

qint64 CheckedHundredths(const QString &field, const QString &text)
{
    const QString t = text.trimmed();
    const QString number = t.startsWith(u'-') || t.startsWith(u'+') ? t.mid(1) : t;
    const qsizetype dot = number.indexOf(u'.');
    const QString whole = dot < 0 ? number : number.left(dot);
    const QString fraction = dot < 0 ? QString() : number.mid(dot + 1);
    // Must precede ScaledDecimal, which would turn malformed text into 0. The size test refuses
    // empty text, a lone sign and a lone dot.
    if (whole.size() + fraction.size() == 0 || !IsDigits(whole) || !IsDigits(fraction))
        throw EStatus{StatusBadAmount, QStringLiteral("There was an error when converting the %1 \"%2\" in the field "
                                                      "\"%3\".").arg(ValueWord(field), Shown(text), field)};
    const std::optional<qint64> value = ScaledDecimal(t, 2);
    // The limit applies after rounding: "9999999999.994" passes, but "9999999999.995" rounds to
    // 1000000000000 and is refused.
    if (!value || *value > MaxHundredths || *value < -MaxHundredths)
        throw EStatus{StatusBadAmount, QStringLiteral("The %1 \"%2\" in the field \"%3\" is out of range: QuickBooks "
                                                      "takes up to 9,999,999,999.99.").arg(ValueWord(field), Shown(text), field)};
    return *value;
}

qint64 CheckedResult(const QString &field, __int128 hundredths)
{
    // Compared at 128 bits, before narrowing, so the cast below cannot lose anything.
    if (hundredths > MaxHundredths || hundredths < -MaxHundredths)
        throw EStatus{StatusBadAmount, QStringLiteral("The worked-out %1 of the field \"%2\" is out of range: "
                                                      "QuickBooks takes up to 9,999,999,999.99.").arg(ValueWord(field), field)};
    return qint64(hundredths);
}

QString Decimal(qint64 hundredths)
{
    // The sign is kept apart because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
    const QString sign = hundredths < 0 ? QStringLiteral("-") : QString();
    // Unsigned, so that no value has a magnitude it cannot hold.
    const quint64 a = hundredths < 0 ? 0 - quint64(hundredths) : quint64(hundredths);
    return QStringLiteral("%1%2.%3").arg(sign).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Shown(const QString &text)
{
    constexpr qsizetype MaxShown = 40;
    return text.size() <= MaxShown ? text : text.left(MaxShown) + QStringLiteral("...");
}

} // namespace korv::testsvc
