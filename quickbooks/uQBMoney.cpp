#include "uQBMoney.h"

#include <QRegularExpression>

#include <cmath>

namespace korv {
namespace {

enum class TRule { HalfEven, HalfUp, AwayFromZero, Truncate };

qint64 Round(const QString &text, TRule rule)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()) || m.captured(2).size() > 15)
        return 0;
    const bool negative = m.captured(1) == QStringLiteral("-");
    const QString fraction = m.captured(3);
    qint64 cents = m.captured(2).toLongLong() * 100 + (fraction + QStringLiteral("00")).left(2).toLongLong();
    const QString rest = fraction.mid(2);              // what lies below the cent
    // Compiled once: amounts are read by the thousand.
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    const bool any = rest.contains(nonZero);
    const QChar first = rest.isEmpty() ? u'0' : rest.at(0);
    const bool aboveHalf = first > u'5' || (first == u'5' && rest.mid(1).contains(nonZero));
    const bool exactHalf = first == u'5' && !aboveHalf;
    bool up = false;
    switch (rule) {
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
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
        text.chop(1);
    return text;
}

} // namespace korv

namespace korv {

QString FormatCurrency00(Currency value)
{
    const qint64 magnitude = value < 0 ? -value : value;
    const qint64 cents = (magnitude + 50) / 100;
    return FormatQBAmount(value < 0 ? -cents : cents);
}

} // namespace korv
