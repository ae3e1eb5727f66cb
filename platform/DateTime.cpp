#include "DateTime.h"

#include <cmath>
#include <utility>

namespace korv {
namespace {

// Constant-initialised (30 December 1899), so that conversions made while
// other globals are being set up see it.
constexpr QDate kEpoch = QDate::fromJulianDay(2415019);
constexpr double kMsPerDay = 86400000.0;

} // namespace

TDateTime ToDate(const QDate &value)
{
    return value.isValid() ? static_cast<double>(kEpoch.daysTo(value)) : 0.0;
}

TDateTime ToDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    const double days = ToDate(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction counts away from zero, as in the stored format.
    return days >= 0 ? days + fraction : days - fraction;
}

namespace {

// The date and the time of day of a value. Only a QDateTime of local time
// consults the time zone, so callers that need neither build none.
std::pair<QDate, QTime> Split(TDateTime value)
{
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    qint64 ms = std::llround(fraction * kMsPerDay);
    QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        date = date.addDays(value >= 0 ? 1 : -1);
    }
    return {date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

} // namespace

QDateTime FromDateTime(TDateTime value)
{
    const auto [date, time] = Split(value);
    return QDateTime(date, time);
}

QDate DateOf(TDateTime value)
{
    return Split(value).first;
}

QTime TimeOfDay(TDateTime value)
{
    return Split(value).second;
}

TDateTime Now()
{
    return ToDateTime(QDateTime::currentDateTime());
}

} // namespace korv
