/*
 * Converts text to and from dates, numbers, sizes, durations, phone numbers and names, working on
 * plain values with no state of its own between calls. Letter case goes through UpChar and
 * LowChar, so only ASCII letters change and a text keeps its length. Both date parsers share
 * ParseDateTime, which reads left to right through one position and hands the result to Encode;
 * the ISO formatters take the day number apart with Decode. Sizes and resistances pass through
 * FormatFixed51 first and get the user's decimal separator last. The cipher functions add
 * empty-text, default-key and failure handling around StringCipher.
 */
#include "qelStringFuncs.h"

#include "Exception.h"
#include "MachineSettings.h"
#include "StringCipher.h"
#include "Tokenizer.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QUuid>

#include <cmath>
#include <optional>

namespace korv {
namespace {

// ---- 8-bit casing -------------------------------------------------------

bool IsAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The two cases of an ASCII letter lie 32 codes apart; the range test keeps other characters from
// being shifted.
QChar UpChar(QChar c) { return IsAsciiLower(c) ? QChar(c.unicode() - 32) : c; }
QChar LowChar(QChar c) { return IsAsciiUpper(c) ? QChar(c.unicode() + 32) : c; }

// ---- dates --------------------------------------------------------------

constexpr qint64 kMsPerDay = 86400000;

// Whole days count from 30 December 1899 and the time is the fraction. Before that day the
// fraction is subtracted, as it always counts forward from midnight: 29 December 1899 06:00 is day
// -1 and becomes -1.25, which Decode splits back into -1 and 0.25.
TDateTime Encode(const QDate &date, const QTime &time)
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / static_cast<double>(kMsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

// Date and time of a day number, rounded to the millisecond; computed
// directly so that no local-time rule can move it.
std::pair<QDate, QTime> Decode(TDateTime value)
{
    // trunc, not floor, matches the sign rule of Encode: -1.25 must give day -1 and a quarter day,
    // not day -2.
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    // Rounding can reach a full 86400000 ms, which is no valid time of day. A value a fraction of
    // a millisecond below 2.0 therefore becomes midnight of day 2.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        date = date.addDays(value >= 0 ? 1 : -1);
    }
    return {date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

// Marked noreturn so that callers may use a parsed number right after the check that calls this.
[[noreturn]] void ThrowNotDateTime(const QString &text)
{
    throw Exception(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// Reads an unsigned decimal number of at most maxDigits digits at pos.
std::optional<int> ScanNumber(const QString &text, qsizetype &pos, int maxDigits, int *digits = nullptr)
{
    int value = 0;
    int count = 0;
    while (pos < text.size() && IsDigit(text.at(pos)) && count < maxDigits) {
        value = value * 10 + (text.at(pos).unicode() - u'0');
        ++pos;
        ++count;
    }
    if (digits)
        *digits = count;
    // A digit left over after maxDigits is a failure, not the start of the next field: "123" read
    // with two digits gives nothing. pos has moved past the digits read even then, so callers give
    // up instead of trying again.
    if (count == 0 || (pos < text.size() && IsDigit(text.at(pos))))
        return std::nullopt;
    return value;
}

void SkipBlanks(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos) == u' ')
        ++pos;
}

int ExpandTwoDigitYear(int year)
{
    // Two digits name the year within 50 years before and 49 after today.
    const int current = QDate::currentDate().year();
    // Starts in the current century and shifts by at most one. If this year is 2024, the window is
    // 1974 to 2073: 73 stays 2073, while 74 gives 2074 and drops to 1974.
    int result = current / 100 * 100 + year;
    if (result < current - 50)
        result += 100;
    else if (result > current + 49)
        result -= 100;
    return result;
}

enum class DateOrder { YMD, MDY };

// Reads a date in the given order and separator, optionally followed by a
// blank and "h:n[:s[.z]]" with an optional AM/PM.
TDateTime ParseDateTime(const QString &text, DateOrder order, QChar separator)
{
    qsizetype pos = 0;
    SkipBlanks(text, pos);
    int parts[3] = {};
    int yearDigits = 0;
    // The year comes first in YMD and last in MDY; its field alone may have four digits and
    // reports how many were read.
    const int yearIndex = order == DateOrder::YMD ? 0 : 2;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text.at(pos) != separator)
                ThrowNotDateTime(text);
            ++pos;
        }
        const auto n = ScanNumber(text, pos, i == yearIndex ? 4 : 2, i == yearIndex ? &yearDigits : nullptr);
        if (!n)
            ThrowNotDateTime(text);
        parts[i] = *n;
    }
    int year = parts[yearIndex];
    const int month = order == DateOrder::YMD ? parts[1] : parts[0];
    const int day = order == DateOrder::YMD ? parts[2] : parts[1];
    // The number of digits decides, not the value: "24" is expanded, but "0024" stays the year 24.
    if (yearDigits <= 2)
        year = ExpandTwoDigitYear(year);
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        ThrowNotDateTime(text);

    // Midnight stands when only blanks follow the date.
    QTime time(0, 0);
    SkipBlanks(text, pos);
    if (pos < text.size()) {
        int hour = 0, minute = 0, second = 0, msec = 0;
        auto h = ScanNumber(text, pos, 2);
        // An hour alone is not enough; the colon and the minutes are required, seconds and
        // milliseconds are not.
        if (!h || pos >= text.size() || text.at(pos) != u':')
            ThrowNotDateTime(text);
        ++pos;
        auto n = ScanNumber(text, pos, 2);
        if (!n)
            ThrowNotDateTime(text);
        hour = *h;
        minute = *n;
        if (pos < text.size() && text.at(pos) == u':') {
            ++pos;
            auto s = ScanNumber(text, pos, 2);
            if (!s)
                ThrowNotDateTime(text);
            second = *s;
            if (pos < text.size() && text.at(pos) == u'.') {
                ++pos;
                auto z = ScanNumber(text, pos, 3);
                if (!z)
                    ThrowNotDateTime(text);
                msec = *z;
            }
        }
        SkipBlanks(text, pos);
        // Whatever is left must be AM or PM in either case, with or without a blank before it.
        // Anything else, such as a time zone "Z", is refused.
        const QString rest = text.mid(pos).trimmed();
        if (!rest.isEmpty()) {
            const bool pm = rest.compare(u"PM", Qt::CaseInsensitive) == 0;
            if (!pm && rest.compare(u"AM", Qt::CaseInsensitive) != 0)
                ThrowNotDateTime(text);
            if (hour < 1 || hour > 12)
                ThrowNotDateTime(text);
            // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM
            // gives 12 and 3 PM gives 15.
            hour = hour % 12 + (pm ? 12 : 0);
        }
        time = QTime(hour, minute, second, msec);
        // ScanNumber limits only the digit count, so values such as hour 24 or minute 60 are
        // caught here.
        if (!time.isValid())
            ThrowNotDateTime(text);
    }
    return Encode(date, time);
}

// ---- numbers ------------------------------------------------------------

// Fixed notation with five significant digits and one decimal, the
// program's number format for sizes and resistances; "." as the point.
QString FormatFixed51(double value)
{
    // Infinity and NaN have no digit count and must not reach the logarithm below.
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::fabs(value);
    // Below 1 the logarithm is negative, or infinite for 0, so one digit is assumed. From five
    // digits on, the decimal carries no information: 12345.6 becomes "12346.0", while 1234.56
    // becomes "1234.6".
    const int intDigits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    const QString result = intDigits >= 5 ? QString::number(std::round(value), 'f', 0) + QStringLiteral(".0")
                                          : QString::number(value, 'f', 1);
    // Seven characters are five digits, the point and one decimal; a minus sign is not counted.
    // The test uses the rounded text, so 99999.7, rounded to "100000.0", also changes to
    // "1.0000E+05".
    if (result.size() - (value < 0 ? 1 : 0) > 7) // more than five digits before the point
        return QString::number(value, 'E', 4);
    return result;
}

// Numbers are shown with the user's decimal separator.
QString Localized(QString number)
{
    return number.replace(u'.', QLocale().decimalPoint());
}

// The unit takes an "s" when the number shown is 0 or above 1.
QString CountAndUnit(const QString &number, double shown, const QString &unit)
{
    // The test uses the value as displayed, so "1.0" stays singular even if the exact value is
    // slightly more; 0.5 is singular too.
    return number + u' ' + unit + ((shown == 0 || shown > 1) ? QStringLiteral("s") : QString());
}

// Zero counts are kept, so 60 seconds read "1 minute, 0 seconds".
QString CountPairs(std::initializer_list<std::pair<qint64, const char *>> pairs)
{
    QStringList parts;
    for (const auto &[count, unit] : pairs)
        parts << CountAndUnit(QString::number(count), static_cast<double>(count), QLatin1String(unit));
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString UpperCase(QString text)
{
    for (QChar &c : text)
        c = UpChar(c);
    return text;
}

QString TrimText(const QString &text)
{
    // Control characters such as tabs and line breaks have codes below the blank and go as well; a
    // no-break space stays. A text of nothing else ends with begin equal to end and gives an empty
    // result.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1) <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

qsizetype CountChar(const QString &text, QChar c)
{
    return text.count(c);
}

int CompareTextAscii(const QString &a, const QString &b)
{
    // Upper-casing first affects the order of the signs between "Z" and "a": "_" sorts after every
    // letter.
    return UpperCase(a).compare(UpperCase(b), Qt::CaseSensitive);
}

QString ProperCaseWord(const QString &text)
{
    QString result = text;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        // A word starts after anything that is not an ASCII letter, so "o'brien" gives "O'Brien"
        // and "ab1c" gives "Ab1C".
        const bool wordStart = i == 0 || !IsAsciiUpper(UpChar(text.at(i - 1)));
        result[i] = wordStart ? UpChar(text.at(i)) : LowChar(text.at(i));
    }
    // The apostrophe has just made this "s" a word start, which is undone here. Texts of three
    // characters or fewer are left out, so "a's" gives "A'S".
    if (length > 3 && text.at(length - 2) == u'\'' && (text.at(length - 1) == u's' || text.at(length - 1) == u'S'))
        result[length - 1] = u's';
    return result;
}

QString ProperCaseWords(const QString &text)
{
    QStringList words;
    TTokenizer tokenizer(text, QStringLiteral(" "));
    while (tokenizer.HasMoreTokens()) {
        QString word = ProperCaseWord(tokenizer.NextToken());
        // The integer division sets the limits: "st." has one dot against 3 / 2 = 1 and is
        // upper-cased, "inc." has one against 2 and is not. For a single letter the limit is 0,
        // which no dots already meet.
        if (CountChar(word, u'.') >= word.size() / 2)
            word = UpperCase(word);
        if (!word.isEmpty())
            word[0] = UpChar(word.at(0));
        words << word;
    }
    return words.join(u' ');
}

QString StripGuidBraces(const QString &text)
{
    // Braces are removed wherever they stand, not just at the ends.
    QString result = text;
    result.remove(u'{');
    result.remove(u'}');
    return result;
}

QString AddGuidBraces(const QString &text)
{
    // Stripping first keeps a text that already has braces from getting a second pair.
    return u'{' + StripGuidBraces(text) + u'}';
}

QString MaskAllButLastFour(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.size() <= 4)
        return QStringLiteral("XXXX");
    // The mask keeps the text's length: "12345678" gives "xxxx5678".
    return QString(text.size() - 4, u'x') + text.right(4);
}

QString TrimTrailingLineBreaks(const QString &text)
{
    // Stops at the first other character from the end, so blanks before the line breaks stay.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == u'\r' || text.at(end - 1) == u'\n'))
        --end;
    return text.left(end);
}

TDateTime ParseIsoDateTime(const QString &text)
{
    // Only the first "T" is replaced, in a copy, because ParseDateTime expects a blank before the
    // time. The exception text therefore shows the blank as well.
    QString value = text;
    const qsizetype t = value.indexOf(u'T');
    if (t >= 0)
        value[t] = u' ';
    return ParseDateTime(value, DateOrder::YMD, u'-');
}

QString FormatIsoDateTime(TDateTime value)
{
    const auto [date, time] = Decode(value);
    // Milliseconds are cut off here, not rounded: 10:00:00.999 shows as 10:00:00.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u'T' + time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatIsoDate(TDateTime value)
{
    return Decode(value).first.toString(QStringLiteral("yyyy-MM-dd"));
}

TDateTime ParseUSDate(const QString &text)
{
    // Only a text without characters counts as empty; one of blanks goes to the parser and throws.
    // The 0 returned is also the day number of 30 December 1899, so callers cannot tell the two
    // apart.
    if (text.isEmpty())
        return 0;
    return ParseDateTime(text, DateOrder::MDY, u'/');
}

bool IsVowel(QChar c)
{
    switch (UpChar(c).unicode()) {
    case u'A': case u'E': case u'I': case u'O': case u'U':
        return true;
    default:
        return false;
    }
}

QString PluralOf(const QString &word)
{
    // A word already ending in "s" is taken for a plural, so a second call changes nothing.
    if (word.isEmpty() || word.endsWith(u's') || word.endsWith(u'S'))
        return word;
    return word + u's';
}

QString SingularOf(const QString &word)
{
    if (word.isEmpty() || UpChar(word.back()) != u'S')
        return word;
    // Characters counted from the end, upper-cased; nothing before the start.
    const auto fromEnd = [&word](qsizetype n) {
        // Words shorter than n give a null character, which matches no letter, so the tests below
        // need no length checks.
        return n <= word.size() ? UpChar(word.at(word.size() - n)) : QChar();
    };
    // "batteries" gives "battery". This has to come before the plain removal of the "s", which
    // would leave "batterie".
    if (fromEnd(3) == u'I' && fromEnd(2) == u'E')
        return word.left(word.size() - 3) + u'y';
    // "classes" gives "class"; a word like "wires" has no "s" before the "es" and loses just its
    // last letter.
    if (fromEnd(2) == u'E' && fromEnd(3) == u'S')
        return word.left(word.size() - 2);
    return word.left(word.size() - 1);
}

QString SpaceSymbols(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        // The range "A" to "z" also holds the signs between the two alphabets, such as "[" and
        // "_", which therefore count as letters here.
        const bool symbol = !(c >= u'A' && c <= u'z') && c != u' ';
        const bool beforeLastIsBlank = result.size() >= 2 && result.at(result.size() - 2) == u' ';
        // "AT&T" gives "AT & T". A symbol at the very start and digits are copied without added
        // blanks.
        if (symbol && !result.isEmpty() && !beforeLastIsBlank && !IsDigit(c)) {
            result += u' ';
            result += c;
            result += u' ';
        } else {
            result += c;
        }
    }
    // Removes the blank added after a symbol that ends the text.
    return TrimText(result);
}

QString DigitsOnly(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (IsDigit(c))
            result += c;
    }
    return result;
}

QString StripNonAscii(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        // Characters outside the basic plane are stored as two surrogates, both above 127, so they
        // vanish whole.
        if (c.unicode() < 128)
            result += c;
    }
    return result;
}

QString FormatStateText(const QString &text)
{
    if (text.size() == 2)
        return UpperCase(text);
    if (text.isEmpty())
        return text;
    // Names of several words work too, since a blank starts a new word: "new york" gives "New
    // York".
    return ProperCaseWord(text);
}

QString FormatPhoneNumber(const QString &text)
{
    const QString d = DigitsOnly(text);
    const qsizetype n = d.size();
    // Each longer form puts one digit before the next shorter one, and eight also adds a dash. For
    // 8005551234, ten and nine put "8" and "0" in front, eight adds "0-" and seven gives
    // "555-1234", together "800-555-1234".
    const auto seven = [](const QString &s) { return s.left(3) + u'-' + s.mid(3, 4); };
    const auto eight = [&](const QString &s) { return s.left(1) + u'-' + seven(s.mid(1)); };
    const auto nine = [&](const QString &s) { return s.left(1) + eight(s.mid(1)); };
    const auto ten = [&](const QString &s) { return s.left(1) + nine(s.mid(1)); };
    const auto groups = [](const QString &s) { return s.left(3) + u'-' + s.mid(3, 4) + u'-' + s.mid(7, 4); };
    switch (n) {
    case 7: return seven(d);
    case 8: return eight(d);
    case 9: return nine(d);
    case 10: return ten(d);
    // Eleven digits are split as 1 plus ten only with a leading 1; otherwise they are grouped
    // 3-4-4, as in "223-4567-8901".
    case 11: return d.at(0) == u'1' ? d.left(1) + u'-' + ten(d.mid(1)) : groups(d);
    default:
        if (n < 7)
            return text;
        // The twelfth digit forms a group of its own; any further digits
        // follow it without a separator.
        return groups(d) + u'-' + d.mid(11);
    }
}

QString CapitalizeWords(const QString &text)
{
    QString result;
    bool wordStart = true;
    for (const QChar c : text) {
        if (wordStart) {
            // Blanks met while waiting for a word are dropped, which removes leading ones and
            // shortens runs. A single blank after the last word stays. Unlike in ProperCaseWord,
            // only a blank starts a word: "o'brien" gives "O'brien".
            if (c != u' ') {
                result += UpChar(c);
                wordStart = false;
            }
        } else if (c != u' ') {
            result += LowChar(c);
        } else {
            result += c;
            wordStart = true;
        }
    }
    return result;
}

QString CollapseBlanks(const QString &text)
{
    QString result = text;
    // One pass only halves a run, four blanks becoming two, so it repeats until no pair is left.
    while (result.contains(QStringLiteral("  ")))
        result.replace(QStringLiteral("  "), QStringLiteral(" "));
    return result;
}

QString EncryptString(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return QString();
    return CipherEncryptString(text, key.isEmpty() ? GetCipherKey() : key);
}

QString DecryptString(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return QString();
    // GetCipherKey is called inside the try block, so a failure to get the key also returns the
    // text unchanged. Callers get no sign of whether anything was decrypted.
    try {
        // Nothing decodable: not a cipher text.
        return CipherDecryptString(text, key.isEmpty() ? GetCipherKey() : key).value_or(text);
    } catch (...) {
        return text;
    }
}

QString NewGuidString()
{
    // QUuid writes its hexadecimal digits in lower case.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString FormatOhms(double value, double &scaledValue, QString &unitName)
{
    // The unit is chosen before rounding, so 999.96 shows as "1000.0 Ohms". scaledValue is handed
    // back unrounded.
    if (value >= 1000000) {
        scaledValue = value / 1000000;
        unitName = QStringLiteral("Mohms");
    } else if (value >= 1000) {
        scaledValue = value / 1000;
        unitName = QStringLiteral("Kohms");
    } else {
        scaledValue = value;
        unitName = QStringLiteral("Ohms");
    }
    return Localized(FormatFixed51(scaledValue)) + u' ' + unitName;
}

QString FormatByteSize(qint64 bytes)
{
    // Ordered from largest to smallest because the first threshold reached wins. The qint64 casts
    // are needed, as a shift by 40 does not fit a 32-bit int.
    static const std::pair<qint64, const char *> kUnits[] = {
        {qint64(1) << 40, "tarabyte"},
        {qint64(1) << 30, "gigabyte"},
        {qint64(1) << 20, "megabyte"},
        {qint64(1) << 10, "kilobyte"},
    };
    for (const auto &[threshold, unit] : kUnits) {
        if (bytes >= threshold) {
            const QString number = FormatFixed51(static_cast<double>(bytes) / static_cast<double>(threshold));
            return CountAndUnit(Localized(number), number.toDouble(), QLatin1String(unit));
        }
    }
    return CountAndUnit(QString::number(bytes), static_cast<double>(bytes), QStringLiteral("byte"));
}

QString FormatDuration(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return CountPairs({{milliseconds, "millisecond"}});
    // Each division drops the remainder, so 1999 ms give "1 second".
    const qint64 s = milliseconds / 1000;
    if (s < 60)
        return CountPairs({{s, "second"}});
    const qint64 minutes = s / 60;
    const qint64 seconds = s % 60;
    if (minutes < 60)
        return CountPairs({{minutes, "minute"}, {seconds, "second"}});
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return CountPairs({{hours, "hour"}, {minutes % 60, "minute"}, {seconds, "second"}});
    const qint64 days = hours / 24;
    if (days < 30)
        return CountPairs({{days, "day"}, {hours % 24, "hour"}, {minutes % 60, "minute"}, {seconds, "second"}});
    // Months are counted as 30 days and years as 12 such months, or 360 days: 365 days begin with
    // "1 year, 0 months, 5 days".
    const qint64 months = days / 30;
    if (months < 12)
        return CountPairs({{months, "month"}, {days % 30, "day"}, {hours % 24, "hour"},
                           {minutes % 60, "minute"}, {seconds, "second"}});
    return CountPairs({{months / 12, "year"}, {months % 12, "month"}, {days % 30, "day"},
                       {hours % 24, "hour"}, {minutes % 60, "minute"}, {seconds, "second"}});
}

} // namespace korv
