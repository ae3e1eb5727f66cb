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
    const QString text = QLocale::system().toString(std::abs(hours), 'f', 2);
    return hours < 0 ? u'(' + text + u')' : text;
}

QString TimeText(TDateTime moment)
{
    return FromDateTime(moment).time().toString(QStringLiteral("h:mm AP"));
}

// The technicians' noun as the shop names them.
QString TechnicianNoun()
{
    return SingularOf(QStringLiteral("Technicians"));
}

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
    m_level->addWidget(m_grid);
    m_level->addWidget(m_chartView);

    m_grid->setObjectName(QStringLiteral("InstallGrid"));
    m_model->setHorizontalHeaderLabels({TechnicianNoun(), QStringLiteral("Subject"), QStringLiteral("Install bay"),
                                        QStringLiteral("Type"), QStringLiteral("Date"), QStringLiteral("Start Time"),
                                        QStringLiteral("Finish Time"), QStringLiteral("Total Hours")});
    m_grid->SetModel(m_model);
    m_grid->SetValueRole(ValueRole);
    m_grid->SetFilterEnabled(false);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    m_grid->SetSummary(TotalColumn, SummaryKind::Sum);
    m_grid->SetSummaryFormatter([](int, SummaryKind, double value) { return HoursText(value); });
    m_grid->SetFooterVisible(true);
    m_grid->GroupByColumn(InstallerColumn);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetColumnVisible(InstallerColumn, false);
    // The printed report shares the page in these proportions.
    for (const auto &[column, width] : {std::pair{SubjectColumn, 180}, {BayColumn, 100}, {TypeColumn, 80},
                                        {DateColumn, 90}, {StartColumn, 95}, {FinishColumn, 95}, {TotalColumn, 95}})
        m_grid->SetColumnWidth(column, width);

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    m_chartView->setObjectName(QStringLiteral("InstallChartView"));
    m_chartView->setChart(chart);
    m_chartView->setRenderHint(QPainter::Antialiasing);

    m_reportLink = std::make_unique<TGridReportLink>(QStringLiteral("ReportLink"), m_grid);
    SetReportPage(m_reportLink->PrinterPage());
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
    m_grid->GroupingModel()->BeginChange();
    m_model->removeRows(0, m_model->rowCount());
    for (const TInstallerReportRow &row : rows) {
        QList<QStandardItem *> items;
        const auto add = [&](const QString &text, const QVariant &value) {
            auto *item = new QStandardItem(text);
            item->setData(value, ValueRole);
            item->setEditable(false);
            items << item;
            return item;
        };
        add(row.Technician, row.Technician);
        add(row.Subject, row.Subject);
        add(row.Bays, row.Bays);
        add(row.Type, row.Type);
        const QDate day = DateOf(row.StartTime);
        add(QLocale::system().toString(day, QLocale::ShortFormat), day);
        add(TimeText(row.StartTime), FromDateTime(row.StartTime));
        add(TimeText(row.EndTime), FromDateTime(row.EndTime));
        add(HoursText(row.Hours), row.Hours)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
    m_grid->GroupingModel()->EndChange();
    for (int row = m_grid->GroupingModel()->rowCount() - 1; row >= 0; --row)
        if (m_grid->IsGroupRow(row))
            m_grid->SetGroupExpanded(row, true, true);
}

QStringList TInstallerReportFrame::EmployeeIds() const
{
    QStringList ids;
    TSchedulingData *data = SchedulingData();
    if (!data || !data->IsQuickBooksConfigured())
        return ids;
    TQBEmployeeList *employees = data->GetEmployees();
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

    auto *series = new QBarSeries;
    for (const TInstallerChartData::Series &bay : data.BaySeries) {
        auto *set = new QBarSet(bay.Name);
        for (double hours : bay.Values)
            *set << hours;
        series->append(set);
    }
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
    return TechnicianNoun() + QStringLiteral(" Hours %1 - %2")
                                  .arg(locale.toString(fromDate, QLocale::ShortFormat),
                                       locale.toString(toDate, QLocale::ShortFormat));
}

void TInstallerReportFrame::Preview(bool chart, const QDate &fromDate, const QDate &toDate)
{
    TReportLink &link = chart ? static_cast<TReportLink &>(*m_chartLink) : *m_reportLink;
    link.SetReportTitle(ReportTitle(fromDate, toDate));
    PreviewReportLink(link, window());
}

void TInstallerReportFrame::RunReport(bool chart, bool exportToFile, const QDate &fromDate, const QDate &toDate)
{
    // The active window is off and the cursor busy until the report is done,
    // whatever happens.
    QPointer<QWidget> active = QApplication::activeWindow();
    if (active)
        active->setEnabled(false);
    const auto restore = qScopeGuard([&] {
        if (active)
            active->setEnabled(true);
    });
    std::unique_ptr<kxScheduledInstall5Array> installs;
    {
        const BusyCursorScope busy;
        TSchedulingData *data = SchedulingData();
        if (!data)
            return;
        installs = GetInstallerReportInstalls(*data->GetSessionManager(), fromDate, toDate);
        if (!installs)
            return;
        FillTable(*installs);
        FillChart(*installs);
        m_level->setCurrentWidget(chart ? static_cast<QWidget *>(m_chartView) : m_grid);
    }
    if (exportToFile) {
        const QString fileName = ChooseReportExportFile(window());
        if (!fileName.isEmpty()) {
            ExportGridToFile(*m_grid, fileName);
            return;
        }
    }
    Preview(chart, fromDate, toDate);
}

} // namespace korv
