/*
 * Checks the conversions from decimal text to whole cents and from numbers back to written text.
 * The first test feeds a table of texts to four rounding functions and compares the cents, so a
 * row shows where the rules part on the same input. The second makes German the default locale,
 * which writes a decimal comma, and expects a point all the same.
 */
#include "uQBMoney.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace korv;

TEST(QBMoney, EachRuleRoundsTheExactText)
{
    struct Case {
        const char *text;
        // On the tie 10.125 half-even keeps the even 1012 while half-up gives 1013. The tie -0.005
        // gives 0 and -1, so half-up moves negative ties away from zero.
        qint64 halfEven, halfUp, awayFromZero, truncated;
    };
    const Case cases[] = {
        {"10.125", 1012, 1013, 1013, 1012},
        {"10.135", 1014, 1014, 1014, 1013},
        {"-12.5", -1250, -1250, -1250, -1250},
        {"1.15", 115, 115, 115, 115},
        {"1.159", 116, 116, 116, 115},
        {"-0.005", 0, -1, -1, 0},
        {"0.0051", 1, 1, 1, 0},
        {"7", 700, 700, 700, 700},
        {".5", 50, 50, 50, 50},
        {"2.675", 268, 268, 268, 267}, // a binary double would make this 2.67499...
        {"abc", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {" \t+3.455\r\n", 346, 346, 346, 345},
        {"-1.", -100, -100, -100, -100},
        {"123456789012345.995", 12345678901234600, 12345678901234600, 12345678901234600, 12345678901234599},
        {"1234567890123456", 0, 0, 0, 0}, // more than QuickBooks holds
        {"1 .5", 0, 0, 0, 0},
        {"1.2.3", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {".", 0, 0, 0, 0},
        {"\xef\xbc\x91\xef\xbc\x92", 0, 0, 0, 0}, // full-width digits
        {"\xc2\xa0" "12", 0, 0, 0, 0},                  // a no-break space
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CentsFromQBAmount(text), c.halfEven);
        EXPECT_EQ(CentsRoundHalfUp(text), c.halfUp);
        EXPECT_EQ(CentsRoundAwayFromZero(text), c.awayFromZero);
        EXPECT_EQ(CentsTruncated(text), c.truncated);
    }
}

TEST(QBMoney, AmountsAndQuantitiesAreWrittenWithAPointInAnyLocale)
{
    // Keeps the process-wide default so that the last line can restore it for later tests; EXPECT
    // checks don't return early and skip that.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatQBAmount(-1250), "-12.50");
    EXPECT_EQ(FormatQBAmount(5), "0.05");
    EXPECT_EQ(FormatQBAmount(0), "0.00");
    EXPECT_EQ(FormatQBAmount(123456), "1234.56");
    EXPECT_EQ(FormatQBDecimal(2), "2.00");
    EXPECT_EQ(FormatQBDecimal(1.5), "1.50");
    // Quantities and rates to the five decimals QuickBooks keeps.
    EXPECT_EQ(FormatQBDecimal(0.125), "0.125");
    EXPECT_EQ(FormatQBDecimal(0.00015), "0.00015");
    EXPECT_EQ(FormatQBDecimal(33.333), "33.333");
    EXPECT_EQ(FormatQBDecimal(1.234567), "1.23457");
    EXPECT_EQ(FormatQBDecimal(-10.5), "-10.50");
    // Rounds to zero at five decimals, and that zero carries no minus sign.
    EXPECT_EQ(FormatQBDecimal(-0.000001), "0.00");
    QLocale::setDefault(before);
}
