/*
 * Checks two conversions in both directions: text to and from Windows-1252 bytes, and dates to and
 * from a double counting days since 30 December 1899.
 */
#include "DateTime.h"
#include "Windows1252.h"

#include <gtest/gtest.h>

using namespace korv;

TEST(Windows1252, EveryByteRoundTripsAndKnownCodesMap)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
    EXPECT_EQ(FromWindows1252(QByteArray("\x80\x99\xE9", 3)), QString::fromUtf8("€™é"));
    // The snowman has no Windows-1252 code and becomes "?".
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("€ ☃")), QByteArray("\x80 ?"));
}

TEST(DateTime, DaysSinceTheEpoch)
{
    EXPECT_EQ(ToDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(ToDate(QDate(1900, 1, 1)), 2.0);
    // 18:00 is three quarters of a day, hence .75.
    EXPECT_DOUBLE_EQ(ToDateTime(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    EXPECT_EQ(FromDateTime(36526.75), QDateTime(QDate(2000, 1, 1), QTime(18, 0)));
    // Before the epoch the time fraction counts away from zero.
    EXPECT_EQ(FromDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(ToDateTime(FromDateTime(-1.25)), -1.25);
    // An invalid date-time gives the epoch's own value.
    EXPECT_EQ(ToDateTime(QDateTime()), 0.0);
}
