#pragma once

// The installer report's data: one row per technician of an appointment,
// the hours each technician spent on each bay, and the date spans the
// report settings offer. No widgets: the report frame shows and prints it.

#include "DateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace korv {

class TkxSessionManager;
class TSchedulerStorage;
class kxScheduledInstall5Array;

struct TInstallerReportRow {
    QString Technician;
    QString Subject;
    QString Bays;        // the bays' names
    QString Type;        // the caption of the appointment's label
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    double Hours = 0;    // rounded to hundredths
};

// Per appointment in the array's order, per technician in order; an
// appointment without technicians gives no row.
std::vector<TInstallerReportRow> InstallerReportRows(kxScheduledInstall5Array &installs,
                                                     const TSchedulerStorage &resources);

// The caption of the scheduler label of that colour; empty for none.
QString LabelCaptionOf(int labelColor);

// Hours per technician (categories, by name without regard to case) and bay
// (one series per bay resource, in resource order). A technician whose
// EmployeeId is among the QuickBooks employees' ListIDs (case ignored) is
// told apart by that id, any other by name; an appointment on two bays
// counts on both.
struct TInstallerChartData {
    struct Series {
        int BayId = 0;
        QString Name;
        std::vector<double> Values;   // one per category
    };
    QStringList Categories;
    std::vector<Series> BaySeries;
};
TInstallerChartData InstallerChartData(kxScheduledInstall5Array &installs, const TSchedulerStorage &resources,
                                       const QStringList &employeeIds);

// The first and last day of the month before today's, and of today's.
std::pair<QDate, QDate> LastMonthSpan(const QDate &today);
std::pair<QDate, QDate> ThisMonthSpan(const QDate &today);

// The appointments from the start of the From day to the last moment of the
// To day, so the To day's appointments count; null when the service sent
// no array.
std::unique_ptr<kxScheduledInstall5Array> GetInstallerReportInstalls(TkxSessionManager &session, const QDate &from,
                                                                     const QDate &to);

} // namespace korv
