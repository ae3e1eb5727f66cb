/*
 * Edits the work day and work week through a frame whose controls are filled once, in the
 * constructor, from two stores. The hours, the start of the week and the seven day flags come from
 * the scheduling options, while the "only show" box is backed by a separate setting. IsModified
 * compares the controls with both stores as they are at that moment, and ApplyChanges writes to
 * both. Times pass through TimePart on the way in and FromTime on the way out, so both directions
 * work in whole minutes.
 */
#include "fWorkDayOptions.h"

#include "fSchedulingOptions.h"
#include "widgets/FlowPanel.h"
#include "dmScheduling.h"
#include "kxScheduling_Intf.h"
#include "uSettingKeys.h"
#include "widgets/TypedDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace korv {
namespace {

// The time part of a TDateTime, to the minute.
QTime TimePart(TDateTime value)
{
    // The fraction of the day is taken without its sign and rounded to minutes: 0.71875 gives
    // 1035, which is 17:15. The remainder by 1440 matters for a value seconds before midnight,
    // which rounds up to 1440 and would otherwise make the invalid time 24:00; it becomes 0:00.
    double day = 0;
    const int minutes = int(std::lround(std::fabs(std::modf(value, &day)) * 24 * 60)) % (24 * 60);
    return QTime(minutes / 60, minutes % 60);
}

TDateTime FromTime(const QTime &time)
{
    // The divisor must stay floating point, because 1035 / 1440 in integers would be 0 instead of
    // 0.71875. Seconds are dropped and the date part is zero.
    return (time.hour() * 60 + time.minute()) / (24.0 * 60);
}

// Gives access to the seven named flags by number, Sunday being 0 and Saturday 6. The pointer
// leads into the object passed in, so writing through it changes that object; the index is not
// checked.
bool *WorkDayFlags(kxWorkDays &days, int day)
{
    bool *flags[] = {&days.Sunday, &days.Monday, &days.Tuesday, &days.Wednesday, &days.Thursday, &days.Friday,
                     &days.Saturday};
    return flags[day];
}

} // namespace

TWorkDayOptions::TWorkDayOptions(QWidget *parent) : TOptionsBaseFrame(parent)
{
    setObjectName(QStringLiteral("WorkDayOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddOptionsFrameHeader(
        this, QStringLiteral("Work Time Options"),
        QStringLiteral("Click to customize various aspects of your company's work day and work week."), 111));

    auto *form = new QFormLayout;
    const auto timeEdit = [this](const char *name) {
        auto *edit = new QTimeEdit(this);
        edit->setObjectName(QLatin1StringView(name));
        edit->setDisplayFormat(QStringLiteral("h:mm AP"));
        TakeTypedHalfOfDay(edit);
        SelectSectionOnClick(edit);
        return edit;
    };
    m_start = timeEdit("StartTimeEdit");
    m_end = timeEdit("EndTimeEdit");
    form->addRow(QStringLiteral("Work Day Start:"), m_start);
    form->addRow(QStringLiteral("Work Day End:"), m_end);
    m_startOfWeek = new QComboBox(this);
    // The position in this list is cast to and from kxStartOfWeek, so the order of the entries
    // must follow the values of that enum, with "System" at 0.
    m_startOfWeek->setObjectName(QStringLiteral("StartOfWeekComboBox"));
    m_startOfWeek->addItems({QStringLiteral("System"), QStringLiteral("Sunday"), QStringLiteral("Monday"),
                             QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                             QStringLiteral("Friday"), QStringLiteral("Saturday")});
    form->addRow(QStringLiteral("Start of Week:"), m_startOfWeek);
    auto *days = new QHBoxLayout;
    const char *names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        m_days[d] = new QCheckBox(QLatin1StringView(names[d]).left(3), this);
        m_days[d]->setObjectName(QLatin1StringView(names[d]) + QStringLiteral("CheckBox"));
        days->addWidget(m_days[d]);
    }
    form->addRow(QStringLiteral("Work Days:"), days);
    layout->addLayout(form);

    auto *title = new QLabel(QStringLiteral("Work Times"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *note = new QLabel(QStringLiteral("Schedule blocks that are not work times will show with an altered color "
                                           "or, if the first option below is selected, will not show at all."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_workDaysOnly = new QCheckBox(QStringLiteral("Only show schedule blocks that are valid work days and times"), this);
    m_workDaysOnly->setObjectName(QStringLiteral("WorkDaysOnlyCheckBox"));
    layout->addWidget(m_workDaysOnly);
    layout->addStretch();

    // Loading comes last because it needs the controls built above.
    kxSchedulingOptions3 &options = *SchedulingData()->GetOptions();
    m_startOfWeek->setCurrentIndex(int(options.StartOfWeek));
    m_workDaysOnly->setChecked(WorkDaysOnlySetting.Get(*SchedulingData()->GetSettings()));
    m_start->setTime(TimePart(options.WorkDayStart));
    m_end->setTime(TimePart(options.WorkDayEnd));
    for (int d = 0; d < 7; ++d)
        m_days[d]->setChecked(*WorkDayFlags(*options.GetWorkDays(), d));
}

// The stored times go through TimePart here too, so seconds in a stored value do not make an
// untouched frame look changed.
bool TWorkDayOptions::IsModified() const
{
    kxSchedulingOptions3 &options = *SchedulingData()->GetOptions();
    if (m_startOfWeek->currentIndex() != int(options.StartOfWeek) ||
        m_workDaysOnly->isChecked() != WorkDaysOnlySetting.Get(*SchedulingData()->GetSettings()) ||
        m_start->time() != TimePart(options.WorkDayStart) || m_end->time() != TimePart(options.WorkDayEnd))
        return true;
    for (int d = 0; d < 7; ++d)
        if (m_days[d]->isChecked() != *WorkDayFlags(*options.GetWorkDays(), d))
            return true;
    return false;
}

bool TWorkDayOptions::ApplyChanges()
{
    // The change is made to the options passed in, not to those the constructor read, so fields
    // this frame does not show keep their values.
    UpdateSchedulingOptions([this](kxSchedulingOptions3 &options) {
        options.StartOfWeek = kxStartOfWeek(m_startOfWeek->currentIndex());
        options.WorkDayStart = FromTime(m_start->time());
        options.WorkDayEnd = FromTime(m_end->time());
        for (int d = 0; d < 7; ++d)
            *WorkDayFlags(*options.GetWorkDays(), d) = m_days[d]->isChecked();
    });
    WorkDaysOnlySetting.Set(*SchedulingData()->GetSettings(), m_workDaysOnly->isChecked());
    return true;
}

} // namespace korv
