#pragma once

#include "DateTime.h"

#include <functional>

namespace korv {

// Stand-ins for the start-up checks' clock and the update service, for
// tests. An empty member leaves the real one.
struct TStartupCheckSeams {
    std::function<TDateTime()> Now;
    std::function<void()> CheckForUpdates;
};
TStartupCheckSeams &StartupCheckSeams();

// The time the start-up checks measure against.
TDateTime StartupCheckNow();

// The weekly update check is due when it never ran (0) or when 7 whole days
// or more lie between the last check and now, either way round: a clock set
// back does not hold the check off for good.
bool IsUpdateCheckDue(TDateTime lastCheck, TDateTime now);

// Screens with more than 110 pixels per inch run with large fonts.
bool IsLargeFonts(int pixelsPerInch);

// Midnight of the Sunday that ended the week before the one `now` lies in
// (weeks run from Monday to Sunday).
TDateTime LastDayOfPreviousWeek(TDateTime now);

// The previous week's report is still to be sent: nothing was ever sent (0)
// or the last submission lies before that Sunday.
bool IsWeeklyReportDue(TDateTime lastSubmission, TDateTime now);

} // namespace korv
