/*
 * Turns decimal text into whole cents and amounts back into text. The four reading functions
 * differ only in the rule they hand to Round, which splits the text with ReadDecimal, counts cents
 * from the digits as integers and lets the rule decide on one cent more. The formatting functions
 * work the other way, and the currency one rounds to cents first and then shares FormatQBAmount.
 */
#include "uQBMoney.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <cmath>

namespace korv {
namespace {

// What to do with digits below the cent; the rules act on the magnitude, so negative amounts
// mirror positive ones.
enum class TRule { HalfEven, HalfUp, AwayFromZero, Truncate };

struct TDecimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

// The parts of a plain decimal ("  -12.345 "), or none. Amounts are read by
// the thousand: ASCII text is read by hand, any other by the expression.
std::optional<TDecimal> ReadDecimal(const QString &text)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; })) {
        const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
        const QRegularExpressionMatch m = decimal.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        return TDecimal{m.captured(1) == QStringLiteral("-"), m.captured(2), m.captured(3)};
    }
    const auto space = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype size = text.size();
    qsizetype at = 0;
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < size && digit(text[at]))
            ++at;
        return text.mid(from, at - from);
    };
    while (at < size && space(text[at]))
        ++at;
    TDecimal read;
    if (at < size && (text[at] == u'+' || text[at] == u'-'))
        read.negative = text[at++] == u'-';
    read.whole = digits();
    if (at < size && text[at] == u'.') {
        ++at;
        read.fraction = digits();
    }
    while (at < size && space(text[at]))
        ++at;
    // Anything left over makes the whole text invalid: "1,234.50" stops at the comma and gives
    // none, not 1.
    if (at != size)
        return std::nullopt;
    return read;
}

qint64 Round(const QString &text, TRule rule)
{
    const std::optional<TDecimal> read = ReadDecimal(text);
    // A lone "." or sign has no digits and gives 0. More than 15 whole digits also give 0, which
    // keeps the multiplication by 100 within 64 bits.
    if (!read || (read->whole.isEmpty() && read->fraction.isEmpty()) || read->whole.size() > 15)
        return 0;
    const bool negative = read->negative;
    const QString &fraction = read->fraction;
    // The zeros pad a short fraction: "7.5" becomes "500", cut to "50", so 750 cents.
    qint64 cents = read->whole.toLongLong() * 100 + (fraction + QStringLiteral("00")).left(2).toLongLong();
    const QString rest = fraction.mid(2);              // what lies below the cent
    const auto nonZero = [](QStringView digits) {
        return std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    };
    const bool any = nonZero(rest);
    const QChar first = rest.isEmpty() ? u'0' : rest.at(0);
    // A 5 is a tie only when nothing but zeros follows: "10.1250" is one, "10.1251" lies above it.
    const bool aboveHalf = first > u'5' || (first == u'5' && nonZero(QStringView(rest).mid(1)));
    const bool exactHalf = first == u'5' && !aboveHalf;
    bool up = false;
    switch (rule) {
    // For "10.115" the cents are 1011, which is odd, so the tie goes up to 1012.
    case TRule::HalfEven: up = aboveHalf || (exactHalf && cents % 2 == 1); break;
    case TRule::HalfUp: up = aboveHalf || exactHalf; break;
    case TRule::AwayFromZero: up = any; break;
    case TRule::Truncate: up = false; break;
    }
    if (up)
        ++cents;
    return negative ? -cents : cents;
}

} // namespace

qint64 CentsFromQBAmount(const QString &amount)
{
    return Round(amount, TRule::HalfEven);
}

QString FormatQBAmount(qint64 cents)
{
    // The sign is written separately because -5 / 100 is 0 and would lose it; -5 cents must give
    // "-0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 CentsRoundHalfUp(const QString &amount)
{
    return Round(amount, TRule::HalfUp);
}

qint64 CentsRoundAwayFromZero(const QString &amount)
{
    return Round(amount, TRule::AwayFromZero);
}

qint64 CentsTruncated(const QString &amount)
{
    return Round(amount, TRule::Truncate);
}

QString FormatQBDecimal(double value)
{
    // Rounded here, so that what rounds to zero is written "0.00", not "-0.00".
    QString text = QString::number(std::round(value * 1e5) / 1e5 + 0.0, 'f', 5);
    // Stops at two decimals: 2 goes from "2.00000" to "2.00", and 0.125 ends as "0.125".
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
        text.chop(1);
    return text;
}

} // namespace korv

namespace korv {

QString FormatCurrency00(Currency value)
{
    const qint64 magnitude = value < 0 ? -value : value;
    // Adding half a cent, 50 ten-thousandths, before dividing rounds halves up: 10150 gives 102
    // cents, and -10150 gives "-1.02".
    const qint64 cents = (magnitude + 50) / 100;
    return FormatQBAmount(value < 0 ? -cents : cents);
}

} // namespace korv
