/*
 * Shows counts of changes as a bar chart in a dialog. Construction sets up the widgets, creates
 * the chart view and at once asks the service for the counts; LoadCounts hands the answer to
 * FillChart, which swaps the old bars and axes for new ones. The clock that dates the chart is
 * shared by all these dialogs.
 */
#include "fUpdatedData.h"

#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxVehicles_Intf.h"
#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "widgets/ImageManifest.h"

#include "ui_fUpdatedData.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>

namespace korv {
namespace {

constexpr int UpdatedDataHeaderImageIndex = 30;
// Only the label under the bars uses this number; the request to the service carries no period, so
// a change here does not alter what is counted.
constexpr int DaysShown = 90;

} // namespace

// Returned by reference so that a caller can assign it, which must happen before a dialog is
// created, since the constructor already fills the chart.
std::function<TDateTime()> &TUpdatedDataForm::Clock()
{
    static std::function<TDateTime()> clock;
    return clock;
}

// The session is kept by reference and must outlive the dialog. An error while loading leaves the
// constructor, so no dialog comes into being.
TUpdatedDataForm::TUpdatedDataForm(TkxSessionManager &session, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TUpdatedDataForm>()), m_session(session)
{
    m_ui->setupUi(this);
    FormCreate();
}

TUpdatedDataForm::~TUpdatedDataForm() = default;

void TUpdatedDataForm::FormCreate()
{
    SetVistaFonts(this);
    SetDialogHeader(m_ui->HeaderPanel, m_ui->HeaderLabel, m_ui->HeaderImage, Images48().Pixmap(UpdatedDataHeaderImageIndex));
    SetDialogHelpButton(m_ui->HelpButton, NoHelpContext);
    connect(m_ui->CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);
    // The view owns the chart from here on and must exist before LoadCounts, because Chart() goes
    // through it.
    m_chartView = new QChartView(chart, m_ui->ChartPanel);
    m_chartView->setObjectName(QStringLiteral("ChartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_ui->ChartLayout->addWidget(m_chartView);
    LoadCounts();
}

QChart *TUpdatedDataForm::Chart() const
{
    return m_chartView->chart();
}

void TUpdatedDataForm::LoadCounts()
{
    BusyCursorScope busy;
    std::unique_ptr<kxDataCounts> counts;
    bool answered = false;
    {
        TkxServiceCall<CokxVehicleServices> call(m_session);
        answered = call->GetUpdatedDataCounts(call.SessionId(), counts);
    }
    // FillChart reads the counts unchecked, so a true answer without an object must stop here.
    if (answered && counts)
        FillChart(counts.get());
}

void TUpdatedDataForm::FillChart(kxDataCounts *counts)
{
    // With 1 April of a common year as today, the label starts 90 days earlier, at 1 January.
    const QDate today = DateOf(Clock() ? Clock()() : Now());
    const QLocale locale;
    const QString category = locale.toString(today.addDays(-DaysShown), QLocale::ShortFormat) + QStringLiteral(" - ")
        + locale.toString(today, QLocale::ShortFormat);
    const std::pair<const char *, qint32> rows[] = {
        {"Total Vehicles", counts->VehicleCount},
        {"New Vehicles", counts->CreatedVehicleCount},
        {"Updated Vehicles", counts->UpdatedVehicleCount},
        {"New Documents", counts->CreatedDocumentCount},
        {"Associated Documents", counts->AssociatedDocumentCount},
        {"New Products", counts->CreatedProductCount},
        {"Associated Products", counts->AssociatedProductCount},
    };
    QChart *chart = Chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    auto *series = new QBarSeries;
    qint32 largest = 0;
    for (const auto &[caption, count] : rows) {
        auto *set = new QBarSet(QString::fromLatin1(caption));
        *set << count;
        series->append(set);
        largest = qMax(largest, count);
    }
    // An axis can be attached only when it and the series are in the same chart, hence adding
    // before attaching.
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(category);
    categories->setTruncateLabels(false);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto *values = new QValueAxis;
    // When all counts are zero, the range is 0 to 1 rather than empty.
    values->setRange(0, qMax(1, largest));
    values->setLabelFormat(QStringLiteral("%d"));
    values->applyNiceNumbers();
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

} // namespace korv
