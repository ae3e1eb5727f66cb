/*
 * Pins the exact results of the text, date and number helpers with tables of inputs and expected
 * outputs. Functions that take one text and return one go through ExpectAll; those with other
 * signatures have their own case structs or direct checks. Formatted numbers follow the default
 * QLocale: the size and ohm tables expect a decimal point, and the last test switches to German
 * and must switch back.
 */
#include "Exception.h"
#include "qelStringFuncs.h"
#include "QStringPrinter.h"
#include "Tokenizer.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Stops when HasMoreTokens says so, which means an empty token at the end is listed only if the
// tokenizer announces it.
QStringList Tokens(const QString &text, const QString &delimiters)
{
    QStringList tokens;
    TTokenizer tokenizer(text, delimiters);
    while (tokenizer.HasMoreTokens())
        tokens << tokenizer.NextToken();
    return tokens;
}

struct TextCase {
    const char *input;
    const char *expected;
};

// Takes a plain function pointer, so it suits only functions with exactly this signature. A
// failure is reported at the line below for every table, so the input is printed to tell which
// case it was.
void ExpectAll(QString (*function)(const QString &), std::initializer_list<TextCase> cases)
{
    for (const TextCase &c : cases)
        EXPECT_EQ(function(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << "input: " << c.input;
}

} // namespace

// Each character of the delimiter text separates on its own. A run between two tokens counts once,
// and a leading delimiter gives an empty first token. One trailing delimiter gives nothing, but
// two or more give a single empty token.
TEST(Tokenizer, RunsOfDelimitersLeadingAndTrailing)
{
    struct Case {
        const char *text;
        QStringList tokens;
    };
    const Case cases[] = {
        {"a,,b", {"a", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"a,,", {"a", ""}},
        {"a,,,", {"a", ""}},
        {"", {}},
        {"abc", {"abc"}},
        {"a;b c", {"a", "b", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tokens(QString::fromUtf8(c.text), QStringLiteral(",; ")), c.tokens) << c.text;
}

// Reading past the end gives an empty text and no error. Since a real token can be empty too, only
// HasMoreTokens tells the two apart.
TEST(Tokenizer, NextTokenAtEndGivesEmptyAndSkipTokenDiscards)
{
    TTokenizer tokenizer(QStringLiteral("one two three"), QStringLiteral(" "));
    tokenizer.SkipToken();
    EXPECT_EQ(tokenizer.NextToken(), QStringLiteral("two"));
    EXPECT_EQ(tokenizer.NextToken(), QStringLiteral("three"));
    EXPECT_FALSE(tokenizer.HasMoreTokens());
    EXPECT_EQ(tokenizer.NextToken(), QString());
}

TEST(StringFuncs, ProperCasing)
{
    // A letter after a non-letter becomes a capital, so a digit or hyphen starts a new part: "4wd"
    // gives "4Wd". The "s" after an apostrophe stays small in "John's" but not after the single
    // letter of "I'S".
    ExpectAll(ProperCaseWord, {
        {"JOHN'S", "John's"},
        {"I'S", "I'S"},
        {"mcdonald-smith", "Mcdonald-Smith"},
        {"4wd", "4Wd"},
        {"éCOLE", "éCole"}, // only ASCII letters change; é does not count as a letter
        {"", ""},
    });
    // Blanks between words are reduced to one. In "über" the "ü" is no letter, so "b" counts as
    // the first one and the result is "üBer".
    ExpectAll(ProperCaseWords, {
        {"o'neil's 4wd  truck", "O'Neil's 4Wd Truck"},
        {"u.s. st. a route", "U.S. ST. A Route"},
        {"ÄRGER über", "ÄRger üBer"}, // non-ASCII characters pass through and are no letters
        {"", ""},
    });
    // Two letters are taken as a state code and put in capitals; longer text is cased word by
    // word.
    ExpectAll(FormatStateText, {{"mn", "MN"}, {"", ""}, {"new YORK", "New York"}});
    // Leading blanks are dropped here. Unlike ProperCaseWord, a word that starts with a non-ASCII
    // character keeps its next letter small.
    ExpectAll(CapitalizeWords, {{"  hello   BIG world", "Hello Big World"}, {"àb", "àb"}});
}

TEST(StringFuncs, SmallTextHelpers)
{
    EXPECT_EQ(CountChar(QStringLiteral("a.b.c"), u'.'), 2);
    // Each brace is handled on its own, so half a pair is stripped too. Adding braces to a text
    // that has them changes nothing.
    ExpectAll(StripGuidBraces, {{"{AB-CD}", "AB-CD"}, {"AB}", "AB"}});
    ExpectAll(AddGuidBraces, {{"AB", "{AB}"}, {"{AB}", "{AB}"}});
    // Up to four characters give a fixed "XXXX", which hides their number as well. Longer text
    // gets one small "x" per hidden character: 16 digits give 12 of them and the last four.
    ExpectAll(MaskAllButLastFour, {
        {"", ""},
        {"123", "XXXX"},
        {"1234", "XXXX"},
        {"12345", "x2345"},
        {"4111111111111111", "xxxxxxxxxxxx1111"},
    });
    ExpectAll(TrimTrailingLineBreaks, {{"a\r\n\n", "a"}, {"a\nb\r", "a\nb"}, {"\r\n", ""}});
    // A text that already ends in "s", in either case, is taken as plural.
    ExpectAll(PluralOf, {{"Install bay", "Install bays"}, {"Bus", "Bus"}, {"GAS", "GAS"}, {"", ""}});
    // "ies" becomes "y", "ses" loses "es", and otherwise one final "s" goes. The case of what
    // remains is kept.
    ExpectAll(SingularOf, {
        {"Categories", "Category"},
        {"Buses", "Bus"},
        {"Cars", "Car"},
        {"CARS", "CAR"},
        {"Car", "Car"},
        {"s", ""},
        {"es", "e"}, // too short for the "ses" rule
        {"", ""},
    });
    // Blanks go round a symbol that stands between other characters; a leading one is left as it
    // is.
    ExpectAll(SpaceSymbols, {{"A&B", "A & B"}, {"4x4", "4x4"}, {"12V/24V", "12V / 24V"}, {"&A", "&A"}});
    ExpectAll(DigitsOnly, {{"(800) 555-1234", "8005551234"}, {"abc", ""}});
    ExpectAll(StripNonAscii, {{"Caf\xc3\xa9 \xe2\x82\xac", "Caf "}});
    ExpectAll(CollapseBlanks, {{"a     b  c", "a b c"}, {" ", " "}});
    EXPECT_TRUE(IsVowel(u'e'));
    EXPECT_TRUE(IsVowel(u'U'));
    EXPECT_FALSE(IsVowel(u'y'));
}

// The digits alone decide the format. Below seven the input comes back unchanged; seven to eleven
// are grouped from the right as 4, 3, 3 and the rest. From twelve on the groups are 3, 4, 4 and
// whatever is left, so 16 digits end in a group of five.
TEST(StringFuncs, PhoneNumbers)
{
    ExpectAll(FormatPhoneNumber, {
        {"(800) 555-1234", "800-555-1234"},
        {"ext 12", "ext 12"},
        {"123456", "123456"},
        {"5551234", "555-1234"},
        {"15551234", "1-555-1234"},
        {"123456789", "12-345-6789"},
        {"1 800 555 1234", "1-800-555-1234"},
        {"44 20 7946 0958", "442-0794-6095-8"},
        {"4420794609581234", "442-0794-6095-81234"},
    });
}

TEST(StringFuncs, Guids)
{
    const QString guid = NewGuidString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(guid)
                    .hasMatch())
        << guid.toStdString();
    EXPECT_NE(NewGuidString(), guid);
}

TEST(StringFuncs, IsoAndUSDates)
{
    // A TDateTime counts days, with the time of day as the fraction: 0.5 is noon, 0.75 is 6 PM and
    // 1/86400 is one second.
    const TDateTime noon = ToDate(QDate(2008, 1, 1)) + 0.5;
    EXPECT_DOUBLE_EQ(ParseIsoDateTime(QStringLiteral("2008-01-01T12:00:00")), noon);
    EXPECT_DOUBLE_EQ(ParseIsoDateTime(QStringLiteral("2008-01-01 12:00")), noon);
    EXPECT_DOUBLE_EQ(ParseIsoDateTime(QStringLiteral("2008-01-01")), ToDate(QDate(2008, 1, 1)));
    EXPECT_EQ(FormatIsoDateTime(noon + 1.0 / 86400), QStringLiteral("2008-01-01T12:00:01"));
    EXPECT_EQ(FormatIsoDate(noon), QStringLiteral("2008-01-01"));
    // The last second of a year must survive the round trip without being rounded into the next
    // day.
    EXPECT_EQ(FormatIsoDateTime(ParseIsoDateTime(QStringLiteral("1999-12-31T23:59:59"))),
              QStringLiteral("1999-12-31T23:59:59"));

    EXPECT_DOUBLE_EQ(ParseUSDate(QStringLiteral("7/4/2010")), ToDate(QDate(2010, 7, 4)));
    EXPECT_DOUBLE_EQ(ParseUSDate(QStringLiteral("12/31/1999 6:00 PM")), ToDate(QDate(1999, 12, 31)) + 0.75);
    // Empty text means no date and gives 0, whereas a single blank is an error, as the list below
    // shows.
    EXPECT_EQ(ParseUSDate(QString()), 0.0);

    // Only the first "T" is a separator; a second one makes the text invalid.
    for (const char *bad : {"2008-13-01", "2008-02-30", "01/02/2008", "2008-01-01T12:00T", "2008-01-01 25:00", "x"})
        EXPECT_THROW(ParseIsoDateTime(QString::fromLatin1(bad)), Exception) << bad;
    for (const char *bad : {"2008-01-01", "13/1/2008", " ", "7/4/2010 noon"})
        EXPECT_THROW(ParseUSDate(QString::fromLatin1(bad)), Exception) << bad;
}

TEST(StringFuncs, ByteSizesOhmsAndDurations)
{
    // 64 bits wide, because kb to the fourth power is about 1.1e12 and would overflow an int.
    const qint64 kb = 1024;
    struct SizeCase {
        qint64 bytes;
        const char *expected;
    };
    // The unit changes at 1024 and the value gets one decimal. The last unit is not scaled
    // further, hence 2500.0.
    const SizeCase sizes[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {kb, "1.0 kilobyte"},
        {kb + 40, "1.0 kilobyte"}, // shown as 1.0, so singular
        {kb * 3 / 2, "1.5 kilobytes"},
        {kb * kb * 5, "5.0 megabytes"},
        {kb * kb * kb * 2, "2.0 gigabytes"},
        {kb * kb * kb * kb, "1.0 tarabyte"},
        {kb * kb * kb * kb * 2500, "2500.0 tarabytes"},
    };
    for (const SizeCase &c : sizes)
        EXPECT_EQ(FormatByteSize(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;

    double scaled = 0;
    QString unit;
    // The scaled number and the unit also come back through the references. The steps are 1000,
    // not 1024, and only the text is rounded: 0.26 reads as 0.3.
    EXPECT_EQ(FormatOhms(4700, scaled, unit), QStringLiteral("4.7 Kohms"));
    EXPECT_DOUBLE_EQ(scaled, 4.7);
    EXPECT_EQ(unit, QStringLiteral("Kohms"));
    EXPECT_EQ(FormatOhms(2200000, scaled, unit), QStringLiteral("2.2 Mohms"));
    EXPECT_EQ(FormatOhms(0.26, scaled, unit), QStringLiteral("0.3 Ohms"));
    EXPECT_EQ(unit, QStringLiteral("Ohms"));

    struct DurationCase {
        qint64 ms;
        const char *expected;
    };
    const qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    // Milliseconds appear only below one second. Otherwise the text starts at the largest unit
    // that is not zero and names all smaller ones, zeros included. A month is 30 days and a year
    // twelve of these, 360 days, so 365 days give 1 year, 0 months, 5 days.
    const DurationCase durations[] = {
        {0, "0 milliseconds"},
        {1, "1 millisecond"},
        {999, "999 milliseconds"},
        {1000, "1 second"},
        {1999, "1 second"},
        {61000, "1 minute, 1 second"},
        {h + 5 * s, "1 hour, 0 minutes, 5 seconds"},
        {2 * d + 3 * h, "2 days, 3 hours, 0 minutes, 0 seconds"},
        {31 * d, "1 month, 1 day, 0 hours, 0 minutes, 0 seconds"},
        {365 * d + 61 * s, "1 year, 0 months, 5 days, 0 hours, 1 minute, 1 second"},
    };
    for (const DurationCase &c : durations)
        EXPECT_EQ(FormatDuration(c.ms), QString::fromLatin1(c.expected)) << c.ms;
}

TEST(StringFuncs, NumbersUseTheUsersDecimalSeparator)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1,5 kilobytes"));
    double scaled = 0;
    QString unit;
    EXPECT_EQ(FormatOhms(4700, scaled, unit), QStringLiteral("4,7 Kohms"));
    // The default locale belongs to the whole process, and other tests expect a decimal point.
    // Failed EXPECT checks do not leave the function, so this line is still reached.
    QLocale::setDefault(saved);
}
