#include "StartupChecks.h"

#include <cmath>

namespace korv {
namespace {

constexpr int UpdateIntervalDays = 7;
constexpr int LargeFontsPixelsPerInch = 110;
// Half a millisecond, so that a span stored to the millisecond counts its
// last whole day.
constexpr double HalfMillisecond = 0.5 / 86400000.0;

} // namespace

TStartupCheckSeams &StartupCheckSeams()
{
    static TStartupCheckSeams seams;
    return seams;
}

TDateTime StartupCheckNow()
{
    if (const auto &now = StartupCheckSeams().Now)
        return now();
    return Now();
}

bool IsUpdateCheckDue(TDateTime lastCheck, TDateTime now)
{
    if (lastCheck == 0)
        return true;
    const double wholeDays = std::floor(std::fabs(now - lastCheck) + HalfMillisecond);
    return wholeDays >= UpdateIntervalDays;
}

bool IsLargeFonts(int pixelsPerInch)
{
    return pixelsPerInch > LargeFontsPixelsPerInch;
}

TDateTime LastDayOfPreviousWeek(TDateTime now)
{
    const QDate today = DateOf(now);
    // dayOfWeek: Monday 1 ... Sunday 7, so this lands on the Sunday before
    // this week's Monday.
    return ToDate(today.addDays(-today.dayOfWeek()));
}

bool IsWeeklyReportDue(TDateTime lastSubmission, TDateTime now)
{
    return lastSubmission == 0 || lastSubmission < LastDayOfPreviousWeek(now);
}

} // namespace korv
