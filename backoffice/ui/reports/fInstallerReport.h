#pragma once

// The installer report: the technicians' appointments of a date span from
// the scheduling service, as a table grouped by technician or as a bar
// chart of their hours per bay, previewed or exported. Built for one report
// and freed; never shown.

#include <QDate>
#include <QFrame>

#include <memory>

class QChart;
class QChartView;
class QStackedWidget;
class QStandardItemModel;

namespace korv {

class DataGrid;
class TChartReportLink;
class TGridReportLink;
class TSchedulerStorage;
class kxScheduledInstall5Array;

class TInstallerReportFrame : public QFrame {
    Q_OBJECT

public:
    enum Column {
        InstallerColumn,
        SubjectColumn,
        BayColumn,
        TypeColumn,
        DateColumn,
        StartColumn,
        FinishColumn,
        TotalColumn,
        ColumnCount
    };
    // The typed values of the cells (dates, times, hours), which sorting,
    // the summaries and the export read.
    static constexpr int ValueRole = Qt::UserRole + 40;

    explicit TInstallerReportFrame(QWidget *owner = nullptr);
    ~TInstallerReportFrame() override;

    // The bay resources (borrowed): the bays' names and the chart's series.
    void SetResources(const TSchedulerStorage *resources) { m_resources = resources; }
    void RunReport(bool chart, bool exportToFile, const QDate &fromDate, const QDate &toDate);

    void FillTable(kxScheduledInstall5Array &installs);
    void FillChart(kxScheduledInstall5Array &installs);
    static QString ReportTitle(const QDate &fromDate, const QDate &toDate);

    DataGrid *InstallGrid() const { return m_grid; }
    QStandardItemModel *InstallModel() const { return m_model; }
    QChartView *InstallChartView() const { return m_chartView; }
    QChart *InstallChart() const;
    // Shows the table or the chart.
    QStackedWidget *InstallLevel() const { return m_level; }
    TGridReportLink *ReportLink() const { return m_reportLink.get(); }
    TChartReportLink *ChartLink() const { return m_chartLink.get(); }

private:
    QStringList EmployeeIds() const;
    void Preview(bool chart, const QDate &fromDate, const QDate &toDate);

    const TSchedulerStorage *m_resources = nullptr;
    QStackedWidget *m_level;
    QStandardItemModel *m_model;
    DataGrid *m_grid;
    QChartView *m_chartView;
    std::unique_ptr<TGridReportLink> m_reportLink;
    std::unique_ptr<TChartReportLink> m_chartLink;
};

} // namespace korv
