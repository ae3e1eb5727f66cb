/*
 * Shows technicians' install hours for a span of days as a grouped table and as a bar chart, and
 * prints or exports them. RunReport drives it: it fetches the installs, fills both views from that
 * one result, brings the wanted one to the front, then exports the grid or previews through the
 * report link that belongs to the view. The two fill methods need m_resources; without it they
 * return and leave their view as it was. The column table near the top defines captions, texts,
 * typed values and widths for the grid, so the header, the rows and the layout follow from one
 * place.
 */
#include "fInstallerReport.h"

#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/ReportLink.h"
#include "SchedulerStorage.h"
#include "dmScheduling.h"
#include "ibqComponents.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uChartReportLink.h"
#include "uColumnTable.h"
#include "uInstallerReport.h"
#include "uReportOutput.h"
#include "uQBEmployees.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace korv {

namespace {

// Hours as the report shows them: thousands grouped, two decimals,
// negatives in brackets.
QString HoursText(double hours)
{
    // The sign is dropped before formatting and comes back as brackets: in an English locale
    // -1234.5 reads (1,234.50).
    const QString text = QLocale::system().toString(std::abs(hours), 'f', 2);
    return hours < 0 ? u'(' + text + u')' : text;
}

QString TimeText(TDateTime moment)
{
    // A twelve-hour form whatever the system's time format: 13:05 reads 1:05 PM.
    return FromDateTime(moment).time().toString(QStringLiteral("h:mm AP"));
}

// The technicians' noun as the shop names them.
QString TechnicianNoun()
{
    return SingularOf(QStringLiteral("Technicians"));
}

// The printed report shares the page in the proportions of the widths. The
// technician's caption is the shop's noun, set with the header.
using F = TInstallerReportFrame;
using C = TListColumn<TInstallerReportRow>;
using R = const TInstallerReportRow &;
// The first function gives the text shown; TypedAs gives the date, time or number behind it, which
// the grid reads through ValueRole. Hours of -1.5 thus read (1.50) but still count as -1.5 in the
// sum.
constexpr C Columns[] = {
    C{F::InstallerColumn, "Technician", [](R r) -> QVariant { return r.Technician; }}.Hidden(),
    C{F::SubjectColumn, "Subject", [](R r) -> QVariant { return r.Subject; }}.Wide(180),
    C{F::BayColumn, "Install bay", [](R r) -> QVariant { return r.Bays; }}.Wide(100),
    C{F::TypeColumn, "Type", [](R r) -> QVariant { return r.Type; }}.Wide(80),
    C{F::DateColumn, "Date",
      [](R r) -> QVariant { return QLocale::system().toString(DateOf(r.StartTime), QLocale::ShortFormat); }}
        .TypedAs([](R r) -> QVariant { return DateOf(r.StartTime); })
        .Wide(90),
    C{F::StartColumn, "Start Time", [](R r) -> QVariant { return TimeText(r.StartTime); }}
        .TypedAs([](R r) -> QVariant { return FromDateTime(r.StartTime); })
        .Wide(95),
    C{F::FinishColumn, "Finish Time", [](R r) -> QVariant { return TimeText(r.EndTime); }}
        .TypedAs([](R r) -> QVariant { return FromDateTime(r.EndTime); })
        .Wide(95),
    C{F::TotalColumn, "Total Hours", [](R r) -> QVariant { return HoursText(r.Hours); }}
        .TypedAs([](R r) -> QVariant { return r.Hours; })
        .Aligned(Qt::AlignRight | Qt::AlignVCenter)
        .Wide(95),
};
// The enum values serve as model column numbers, so the table must have one entry for each, in the
// same order. A column added to only one of the two stops the build here.
static_assert(std::size(Columns) == F::ColumnCount && ColumnsInOrder(Columns));

} // namespace

TInstallerReportFrame::TInstallerReportFrame(QWidget *owner)
    : QFrame(owner), m_level(new QStackedWidget(this)), m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_grid(new DataGrid), m_chartView(new QChartView)
{
    setObjectName(QStringLiteral("InstallerReportFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_level);
    m_level->setObjectName(QStringLiteral("InstallLevel"));
    // The grid and the chart view are created without a parent; the stacked widget takes ownership
    // of them here.
    m_level->addWidget(m_grid);
    m_level->addWidget(m_chartView);

    m_grid->setObjectName(QStringLiteral("InstallGrid"));
    SetColumnHeader(*m_model, TColumnTable<TInstallerReportRow>(Columns));
    // Must follow SetColumnHeader, which sets the fixed caption from the table.
    m_model->setHeaderData(InstallerColumn, Qt::Horizontal, TechnicianNoun());
    m_grid->SetModel(m_model);
    m_grid->SetValueRole(ValueRole);
    m_grid->SetFilterEnabled(false);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    m_grid->SetSummary(TotalColumn, SummaryKind::Sum);
    m_grid->SetSummaryFormatter([](int, SummaryKind, double value) { return HoursText(value); });
    m_grid->SetFooterVisible(true);
    // The technician shows as the group heading, which is why the table hides that column.
    m_grid->GroupByColumn(InstallerColumn);
    m_grid->SetGroupByBoxVisible(false);
    HideColumnsNotShown(*m_grid, TColumnTable<TInstallerReportRow>(Columns));
    SetColumnWidths(*m_grid, TColumnTable<TInstallerReportRow>(Columns));

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    m_chartView->setObjectName(QStringLiteral("InstallChartView"));
    m_chartView->setChart(chart);
    m_chartView->setRenderHint(QPainter::Antialiasing);

    m_reportLink = std::make_unique<TGridReportLink>(QStringLiteral("ReportLink"), m_grid);
    SetReportPage(m_reportLink->PrinterPage());
    // Technician is the one grouping level, so it is each technician who starts a new page.
    m_reportLink->SetTopGroupStartsPage(true);
    m_reportLink->SetGroupFooters(true);
    m_reportLink->SetPrintFooter(true);
    m_chartLink = std::make_unique<TChartReportLink>(QStringLiteral("ChartLink"), m_chartView);
    SetReportPage(m_chartLink->PrinterPage());
}

TInstallerReportFrame::~TInstallerReportFrame() = default;

QChart *TInstallerReportFrame::InstallChart() const
{
    return m_chartView->chart();
}

void TInstallerReportFrame::FillTable(kxScheduledInstall5Array &installs)
{
    if (!m_resources)
        return;
    // The sort does not compare technicians: the grid's grouping gathers each one's rows. Jobs on
    // Monday at 8:00 and 13:00 and one on Tuesday come out as Tuesday, Monday 8:00, Monday 13:00;
    // full ties keep the order they arrived in.
    std::vector<TInstallerReportRow> rows = InstallerReportRows(installs, *m_resources);
    // Within each technician: latest day first, then by start and finish.
    std::stable_sort(rows.begin(), rows.end(), [](const TInstallerReportRow &a, const TInstallerReportRow &b) {
        const QDate dayA = DateOf(a.StartTime);
        const QDate dayB = DateOf(b.StartTime);
        if (dayA != dayB)
            return dayA > dayB;
        if (a.StartTime != b.StartTime)
            return a.StartTime < b.StartTime;
        return a.EndTime < b.EndTime;
    });
    // Brackets the removal and the appends as one change for the grouping; the groups are expanded
    // after it ends, once the new rows are in.
    m_grid->GroupingModel()->BeginChange();
    m_model->removeRows(0, m_model->rowCount());
    for (const TInstallerReportRow &row : rows) {
        m_model->appendRow(ColumnItems(TColumnTable<TInstallerReportRow>(Columns), row, ValueRole));
    }
    m_grid->GroupingModel()->EndChange();
    m_grid->SetAllGroupsExpanded(true);
}

QStringList TInstallerReportFrame::EmployeeIds() const
{
    QStringList ids;
    TSchedulingData *data = SchedulingData();
    if (!data || !data->IsQuickBooksConfigured())
        return ids;
    TQBEmployeeList *employees = data->GetEmployees();
    // The pointer fetched above is read again after the refill, so PopulateEmployees has to fill
    // that same list object.
    if (!employees->IsFresh())
        data->PopulateEmployees();
    for (int i = 0; i < employees->Count(); ++i)
        ids << employees->GetItem(i)->Property(QStringLiteral("EmployeeId"));
    return ids;
}

void TInstallerReportFrame::FillChart(kxScheduledInstall5Array &installs)
{
    if (!m_resources)
        return;
    const TInstallerChartData data = InstallerChartData(installs, *m_resources, EmployeeIds());
    QChart *chart = InstallChart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);

    // One bar set per bay, holding one value per technician in the order of the categories: two
    // bays and three technicians make two sets of three bars.
    auto *series = new QBarSeries;
    for (const TInstallerChartData::Series &bay : data.BaySeries) {
        auto *set = new QBarSet(bay.Name);
        for (double hours : bay.Values)
            *set << hours;
        series->append(set);
    }
    // The series and each axis must be in the chart before attachAxis can join them; the chart
    // then owns them.
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(data.Categories);
    categories->setTitleText(QStringLiteral("Technicians"));
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto *hours = new QValueAxis;
    hours->setTitleText(QStringLiteral("Hours"));
    chart->addAxis(hours, Qt::AlignLeft);
    series->attachAxis(hours);
    // From nought to a round number above the longest bar (one hour while
    // there are none).
    double longest = 1;
    // Bars of 3.5 and 12 hours give a range of 0 to 12 before rounding.
    for (const TInstallerChartData::Series &bay : data.BaySeries)
        for (double value : bay.Values)
            longest = std::max(longest, value);
    hours->setRange(0, longest);
    hours->applyNiceNumbers();
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

QString TInstallerReportFrame::ReportTitle(const QDate &fromDate, const QDate &toDate)
{
    const QLocale locale = QLocale::system();
    // The dates are filled in before the noun is joined on, so a percent sign in the shop's noun
    // is not taken for a placeholder.
    return TechnicianNoun() + QStringLiteral(" Hours %1 - %2")
                                  .arg(locale.toString(fromDate, QLocale::ShortFormat),
                                       locale.toString(toDate, QLocale::ShortFormat));
}

void TInstallerReportFrame::Preview(bool chart, const QDate &fromDate, const QDate &toDate)
{
    // The links outlive a single preview, so the title is set anew for each span of days. The cast
    // gives both branches one common type.
    TReportLink &link = chart ? static_cast<TReportLink &>(*m_chartLink) : *m_reportLink;
    link.SetReportTitle(ReportTitle(fromDate, toDate));
    PreviewReportLink(link, window());
}

void TInstallerReportFrame::RunReport(bool chart, bool exportToFile, const QDate &fromDate, const QDate &toDate)
{
    // The active window is off and the cursor busy until the report is done,
    // whatever happens.
    QPointer<QWidget> active = QApplication::activeWindow();
    // The window can be destroyed while a dialog is open; the QPointer then turns null and the
    // guard leaves it alone.
    if (active)
        active->setEnabled(false);
    const auto restore = qScopeGuard([&] {
        if (active)
            active->setEnabled(true);
    });
    std::unique_ptr<kxScheduledInstall5Array> installs;
    {
        // The inner block ends the busy cursor before a file dialog or the preview opens.
        const BusyCursorScope busy;
        TSchedulingData *data = SchedulingData();
        if (!data)
            return;
        installs = GetInstallerReportInstalls(*data->GetSessionManager(), fromDate, toDate);
        if (!installs)
            return;
        // Both views are filled whichever is shown, because the export below reads the grid even
        // when the chart was asked for.
        FillTable(*installs);
        FillChart(*installs);
        m_level->setCurrentWidget(chart ? static_cast<QWidget *>(m_chartView) : m_grid);
    }
    if (exportToFile) {
        const QString fileName = ChooseReportExportFile(window());
        if (!fileName.isEmpty()) {
            ExportGridToFile(*m_grid, fileName, m_reportLink->GroupFooters());
            return;
        }
    }
    Preview(chart, fromDate, toDate);
}

} // namespace korv
