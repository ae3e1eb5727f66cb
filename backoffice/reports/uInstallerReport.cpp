/*
 * Turns scheduled installs into the rows of an installer report and into chart data of hours by
 * technician and bay, and fetches the installs of a date range from the scheduling service. Rows
 * and chart both count an install's full length for each of its technicians, so their sums are
 * technician hours, not elapsed time. The month helpers give first and last days, both inclusive,
 * as the fetch takes them.
 */
#include "uInstallerReport.h"

#include "SchedulerStorage.h"
#include "dmScheduling.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {

double HoursBetween(TDateTime start, TDateTime end)
{
    // TDateTime counts in days, so a difference of 0.25 is 6 hours.
    return (end - start) * 24;
}

} // namespace

QString LabelCaptionOf(int labelColor)
{
    // The first label of that colour wins; a colour without a label gives an empty caption.
    for (const TSchedulerLabel &label : SchedulerLabels())
        if (label.Color == labelColor)
            return label.Caption;
    return QString();
}

// An install with two technicians gives two rows, each with the full hours; one without
// technicians gives none.
std::vector<TInstallerReportRow> InstallerReportRows(kxScheduledInstall5Array &installs,
                                                     const TSchedulerStorage &resources)
{
    std::vector<TInstallerReportRow> rows;
    for (int i = 0; i < installs.Count(); ++i) {
        kxScheduledInstall5 &install = *installs.GetItems(i);
        kxEmployeeArray &technicians = *install.GetInstallers();
        for (int t = 0; t < technicians.Count(); ++t) {
            TInstallerReportRow row;
            row.Technician = technicians.GetItems(t)->Name;
            row.Subject = install.Subject;
            row.Bays = TSchedulingData::GetBayNames(install.Bays, resources);
            row.Type = LabelCaptionOf(install.LabelColor);
            row.StartTime = install.StartTime;
            row.EndTime = install.EndTime;
            // Rounded to two decimals: 100 minutes are 1.67 hours.
            row.Hours = std::round(HoursBetween(install.StartTime, install.EndTime) * 100) / 100;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

TInstallerChartData InstallerChartData(kxScheduledInstall5Array &installs, const TSchedulerStorage &resources,
                                       const QStringList &employeeIds)
{
    // The key that tells technicians apart: a known employee's id, else the name.
    const auto keyOf = [&](const kxEmployee &technician) {
        // Ids are compared without case and upper-cased, so one employee gets one key however the
        // id is written. The prefixes keep an id from colliding with a name.
        if (!technician.EmployeeId.isEmpty() && employeeIds.contains(technician.EmployeeId, Qt::CaseInsensitive))
            return QStringLiteral("id:") + technician.EmployeeId.toUpper();
        return QStringLiteral("name:") + technician.Name;
    };
    struct Entry {
        QString key;
        QString name;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < installs.Count(); ++i) {
        kxEmployeeArray &technicians = *installs.GetItems(i)->GetInstallers();
        for (int t = 0; t < technicians.Count(); ++t) {
            const QString key = keyOf(*technicians.GetItems(t));
            if (std::none_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.key == key; }))
                entries.push_back({key, technicians.GetItems(t)->Name});
        }
    }
    // Sorting must be finished before hours are added, as a technician's position here is the
    // index into every series. Namesakes with different keys stay apart, in order of first
    // appearance.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });

    TInstallerChartData chart;
    for (const Entry &entry : entries)
        chart.Categories << entry.name;
    // Each resource gets a series, even one without hours, with a zero for each technician.
    for (int r = 0; r < resources.ResourceCount(); ++r)
        chart.BaySeries.push_back({resources.Resource(r).ResourceID, resources.Resource(r).Name,
                                   std::vector<double>(entries.size(), 0.0)});

    for (int i = 0; i < installs.Count(); ++i) {
        kxScheduledInstall5 &install = *installs.GetItems(i);
        kxEmployeeArray &technicians = *install.GetInstallers();
        const double hours = HoursBetween(install.StartTime, install.EndTime);
        const QList<int> bays = TSchedulingData::ParseBayIds(install.Bays);
        for (int t = 0; t < technicians.Count(); ++t) {
            const QString key = keyOf(*technicians.GetItems(t));
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.key == key; });
            // Always found, since the entries were built from these same installs with the same
            // key.
            const size_t category = size_t(found - entries.begin());
            // The hours are added in full to each bay: 3 hours in two bays with two technicians
            // add 12 to the chart. A bay id without a series is dropped.
            for (int bay : bays)
                for (TInstallerChartData::Series &series : chart.BaySeries)
                    if (series.BayId == bay)
                        series.Values[category] += hours;
        }
    }
    return chart;
}

std::pair<QDate, QDate> LastMonthSpan(const QDate &today)
{
    // addMonths moves 31 March to the end of February, which does no harm as only year and month
    // are used.
    return ThisMonthSpan(today.addMonths(-1));
}

std::pair<QDate, QDate> ThisMonthSpan(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

std::unique_ptr<kxScheduledInstall5Array> GetInstallerReportInstalls(TkxSessionManager &session, const QDate &from,
                                                                     const QDate &to)
{
    std::unique_ptr<kxScheduledInstall5Array> installs;
    TkxServiceCall<CokxSchedulingServices> call(session);
    // The end is set to the last millisecond of the day, so that the range takes in the whole of
    // `to`.
    call->GetScheduledInstalls5(call.SessionId(), ToDate(from), ToDateTime(QDateTime(to, QTime(23, 59, 59, 999))),
                                installs);
    return installs;
}

} // namespace korv
