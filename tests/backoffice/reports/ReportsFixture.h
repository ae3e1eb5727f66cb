/*
 * Replaces the print preview and the export file chooser with hooks, so that a click on a form's
 * button ends in data a test can compare. SetUp installs both hooks, a preview then runs through
 * Capture into m_shown, and TearDown takes the hooks out again. Tests of the installer report get
 * their form from Settings.
 */
#pragma once

// The installer report against the scheduling test service, its previews
// captured.

#include "SchedulingFixture.h"

#include "fInstallerReport.h"
#include "fInstallerReportSettings.h"
#include "fListReportPage.h"
#include "fListReportSettings.h"
#include "uDropDownEdit.h"
#include "uChartReportLink.h"
#include "uInstallerReport.h"
#include "uReportOutput.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace korv::test {
namespace {

// What one preview showed: the title, and per page the printed lines of a
// table or the bars of a chart.
struct TShownReport {
    int previews = 0;
    QString title;
    // Capture appends here without clearing, so a second preview in one test adds its pages after
    // those of the first, while title and image are replaced.
    QList<QStringList> pages;                  // table
    QStringList categories;                    // chart
    QMap<QString, QList<double>> bars;         // chart: bay -> hours per category
    QImage image;                              // the first page
};

class ReportsTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        PrintingSeams().Preview = [this](TReportLink &link, TPreviewWindowStyle) { Capture(link); };
        SetReportExportFileChooser([this](QWidget *) { return m_exportFile; });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they must be gone before it is destroyed.
        PrintingSeams().Preview = {};
        SetReportExportFileChooser({});
        SchedulingDataTest::TearDown();
    }

    void Capture(TReportLink &link)
    {
        ++m_shown.previews;
        m_shown.title = link.ReportTitle();
        m_shown.image = link.RenderPage(0, 60);
        // A link that is neither a grid nor a chart view leaves only its count, title and image.
        if (auto *grid = dynamic_cast<TGridReportLink *>(&link)) {
            QImage paper(850, 1100, QImage::Format_RGB32);
            // The layout for this paper size gives the page count, so it has to come before
            // PageLines.
            const int pages = grid->PrepareOutput(&paper);
            for (int page = 0; page < pages; ++page)
                m_shown.pages << grid->PageLines(page);
        } else if (auto *view = qobject_cast<QChartView *>(link.Component())) {
            const QChart *chart = view->chart();
            // An empty chart gives a null series here, and the loop below then runs over an empty
            // list.
            const auto *series = qobject_cast<QBarSeries *>(chart->series().value(0));
            const auto axes = chart->axes(Qt::Horizontal);
            if (auto *axis = qobject_cast<QBarCategoryAxis *>(axes.value(0)))
                m_shown.categories = axis->categories();
            for (QBarSet *set : series ? series->barSets() : QList<QBarSet *>()) {
                QList<double> values;
                // Rounding to hundredths lets tests compare with plain literals: 3.4999999 becomes
                // 350 / 100 = 3.5.
                for (int i = 0; i < set->count(); ++i)
                    values << std::round(set->at(i) * 100) / 100;
                m_shown.bars[set->label()] = values;
            }
        }
    }

    // The settings form as the main window opens it, reckoning from today.
    std::unique_ptr<TInstallerReportSettingsForm> Settings(const QDate &today)
    {
        // The service and the form get the same day, and the bays are loaded before the form
        // receives them.
        m_service->SetAnchor(today);
        m_data->LoadSchedulingOptions(true);
        m_data->LoadBayResources(m_bays);
        auto form = std::make_unique<TInstallerReportSettingsForm>(nullptr, today);
        form->SetResources(&m_bays);
        return form;
    }

    // Settings hands out a pointer to this member, which outlives a form held in a test body.
    TSchedulerStorage m_bays;
    TShownReport m_shown;
    // Read at the moment the chooser runs, so a test can change it between two clicks; cleared, it
    // acts as a cancelled dialog.
    QString m_exportFile;
};

} // namespace
} // namespace korv::test
