/*
 * Turns three sliders into refresh intervals in milliseconds and back, using two fixed four-step
 * tables. Loading reads the intervals from the scheduling data, finds their slider positions and
 * remembers those positions; applying converts the positions back, saves them as settings and
 * tells the scheduling data to take them over. The remembered positions decide whether anything
 * counts as modified, so both loading and applying renew them.
 */
#include "fQuickBooksTimeOutOptions.h"
#include "ui_fQuickBooksTimeOutOptions.h"

#include "Exception.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"
#include "uQBSchedulingServices.h"

#include <QIcon>

namespace korv {
namespace {

struct TScaleStep {
    quint32 value;
    const char *text;
};

// Values are in milliseconds: 300000 / 60000 is five minutes. "Never" is the largest signed 32-bit
// number, about 24.8 days.
constexpr TScaleStep ListScale[] = {
    {300000, "Every five minutes"},
    {1800000, "Every thirty minutes"},
    {3600000, "Every hour"},
    {2147483647, "Never (refresh must be pressed after lists are initially populated)"},
};
constexpr TScaleStep ScheduleScale[] = {
    {60000, "Every minute"},
    {300000, "Every five minutes"},
    {1800000, "Every thirty minutes"},
    {3600000, "Every hour"},
};

// Matches exactly, without rounding to the nearest step: 600000 is in neither table and gives 0.
int PositionOf(const TScaleStep (&scale)[4], quint32 value)
{
    for (int i = 0; i < 4; ++i)
        if (scale[i].value == value)
            return i;
    return 0;
}
} // namespace

quint32 TQuickBooksTimeOutOptions::ListTimeOut(int position)
{
    // Positions outside the table are clamped, so 7 reads entry 3 and -1 reads entry 0.
    return ListScale[qBound(0, position, 3)].value;
}

quint32 TQuickBooksTimeOutOptions::ScheduleTimeOut(int position)
{
    return ScheduleScale[qBound(0, position, 3)].value;
}

int TQuickBooksTimeOutOptions::ListPosition(quint32 value)
{
    return PositionOf(ListScale, value);
}

int TQuickBooksTimeOutOptions::SchedulePosition(quint32 value)
{
    return PositionOf(ScheduleScale, value);
}

TQuickBooksTimeOutOptions::TQuickBooksTimeOutOptions(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TQuickBooksTimeOutOptions>())
{
    m_ui->setupUi(this);
    m_ui->HeaderPanel->setBackgroundRole(QPalette::Base);
    m_ui->HeaderImage->setPixmap(QIcon::fromTheme(QStringLiteral("chronometer")).pixmap(48, 48));
    UpdateHints();
    LoadSettings();
    // Connected after loading, so the bars set there do not each trigger a refresh; LoadSettings
    // refreshes the texts itself.
    for (QSlider *bar : {m_ui->PrimaryTrackBar, m_ui->SecondaryTrackBar, m_ui->ScheduleTrackBar})
        connect(bar, &QSlider::valueChanged, this, &TQuickBooksTimeOutOptions::UpdateHints);
}

TQuickBooksTimeOutOptions::~TQuickBooksTimeOutOptions() = default;

void TQuickBooksTimeOutOptions::UpdateHints()
{
    // The value is shown under its bar as well as in the bar's hint.
    const auto show = [](QSlider *bar, QLabel *label, const TScaleStep(&scale)[4]) {
        const QString text = QString::fromLatin1(scale[qBound(0, bar->value(), 3)].text);
        bar->setToolTip(text);
        label->setText(text);
    };
    show(m_ui->PrimaryTrackBar, m_ui->PrimaryValueLabel, ListScale);
    show(m_ui->SecondaryTrackBar, m_ui->SecondaryValueLabel, ListScale);
    show(m_ui->ScheduleTrackBar, m_ui->ScheduleValueLabel, ScheduleScale);
}

void TQuickBooksTimeOutOptions::LoadSettings()
{
    IQBSchedulingData &data = RequireQBSchedulingData();
    m_ui->PrimaryTrackBar->setValue(ListPosition(data.GetPrimaryTimeOut()));
    m_ui->SecondaryTrackBar->setValue(ListPosition(data.GetSecondaryTimeOut()));
    m_ui->ScheduleTrackBar->setValue(SchedulePosition(data.GetScheduleTimeOut()));
    UpdateHints();
    // Read back from the bars rather than from the stored values, so a value off the scale does
    // not make a freshly loaded frame look modified.
    m_appliedPositions = Positions();
}

QList<int> TQuickBooksTimeOutOptions::Positions() const
{
    return {m_ui->PrimaryTrackBar->value(), m_ui->SecondaryTrackBar->value(), m_ui->ScheduleTrackBar->value()};
}

bool TQuickBooksTimeOutOptions::IsModified() const
{
    return Positions() != m_appliedPositions;
}

bool TQuickBooksTimeOutOptions::ApplyChanges()
{
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    settings.SetCardinal(QStringLiteral("PrimaryTimeOut"), ListTimeOut(m_ui->PrimaryTrackBar->value()));
    settings.SetCardinal(QStringLiteral("SecondaryTimeOut"), ListTimeOut(m_ui->SecondaryTrackBar->value()));
    settings.SetCardinal(QStringLiteral("ScheduleTimeOut"), ScheduleTimeOut(m_ui->ScheduleTrackBar->value()));
    settings.Save();
    // Called after all three values are stored and saved.
    RequireQBSchedulingData().ApplyTimeOuts();
    // The applied positions become the new baseline, and IsModified returns false until a bar
    // moves again.
    m_appliedPositions = Positions();
    return true;
}

} // namespace korv
