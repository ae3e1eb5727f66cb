#pragma once

// "Technician Reporting": the date span of the installer report (last
// month, this month or one of the user's) and its Report, Chart and Export.

#include <QDate>
#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korv {

class GizmoHeader;
class TReportSpanChoices;
class TSchedulerStorage;

class TInstallerReportSettingsForm : public QDialog {
    Q_OBJECT

public:
    // today: the day the spans are reckoned from.
    explicit TInstallerReportSettingsForm(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    ~TInstallerReportSettingsForm() override;

    // The scheduler's bay resources (borrowed), handed to each report.
    void SetResources(const TSchedulerStorage *resources) { m_resources = resources; }

    void LastMonthRadioButtonClick();
    void ThisMonthRadioButtonClick();
    void CustomRadioButtonClick();
    // Report, Cancel, Chart, Export.
    void PngBitBtn1Click();
    void PngBitBtn2Click();
    void PngBitBtn3Click();
    void PngBitBtn4Click();
    void HelpButtonClick();

    GizmoHeader *TitlePanel() const { return m_title; }
    QDateEdit *FromEdit() const;
    QDateEdit *ToEdit() const;
    QRadioButton *LastMonthRadioButton() const;
    QRadioButton *ThisMonthRadioButton() const;
    QRadioButton *CustomRadioButton() const;
    QLabel *LastMonthLabel() const;
    QLabel *ThisMonthLabel() const;
    QLabel *CustomLabel() const;
    QLabel *FromLabel() const;
    QLabel *ToLabel() const;
    QPushButton *ReportButton() const { return m_report; }
    QPushButton *ChartButton() const { return m_chart; }
    QPushButton *ExportButton() const { return m_export; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *HelpButton() const { return m_help; }

private:
    void FormCreate();
    void RunReport(bool chart, bool exportToFile);

    QDate m_today;
    const TSchedulerStorage *m_resources = nullptr;
    GizmoHeader *m_title = nullptr;
    std::unique_ptr<TReportSpanChoices> m_span;
    QPushButton *m_report = nullptr;
    QPushButton *m_chart = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};

// The main window's help action, when there is one.
QAction *ReportHelpAction();

} // namespace korv
