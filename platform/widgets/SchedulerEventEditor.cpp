/*
 * Builds the event dialog and carries values between its controls and one event held by reference.
 * LoadValues must run after construction and before the dialog is shown; it fills the controls,
 * takes the first length and clears the modified flag. While the user edits, a moved start pulls
 * the end along by the kept length, and a moved end sets a new length. Apply checks the order of
 * the dates, writes the controls into the event and posts it, and the dialog closes only if the
 * storage accepts it.
 */
#include "SchedulerEventEditor.h"

#include "ColourSwatch.h"
#include "MessageBox.h"
#include "Scheduler.h"
#include "TypedDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace korv {

namespace {

// The choices offered for a reminder, in minutes. Each combo entry carries its number as item
// data, which loading and storing use instead of the text.
const int ReminderMinutes[] = {0, 5, 10, 15, 30, 60, 120, 180, 240, 480, 720, 1440, 2880};

// The size picks the unit: 30 stays in minutes, 720 becomes 12 hours and 2880 becomes 2 days,
// while exactly 60 and 1440 take the singular.
QString ReminderText(int minutes)
{
    if (minutes == 0)
        return SchedulerText(QStringLiteral("0 minutes"));
    if (minutes < 60)
        return QStringLiteral("%1 minutes").arg(minutes);
    if (minutes < 1440)
        return minutes == 60 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(minutes / 60);
    return minutes == 1440 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(minutes / 1440);
}

QIcon Swatch(int color)
{
    return ColourSwatch(SchedulerColor(color), QSize(12, 12));
}

} // namespace

// Both the storage and the event are kept as references and must outlive the dialog. The controls
// are only built and connected here, not filled: a virtual call from a constructor would not reach
// a descendant's LoadEventValuesIntoControls, so that step waits for LoadValues.
TSchedulerEventEditor::TSchedulerEventEditor(TSchedulerStorage &storage, TSchedulerEvent &event, QWidget *parent)
    : QDialog(parent), m_storage(storage), m_event(event)
{
    setObjectName(QStringLiteral("EventEditor"));
    setWindowTitle(SchedulerText(QStringLiteral("Event")));
    auto *main = new QVBoxLayout(this);

    m_general = new QWidget(this);
    auto *general = new QFormLayout(m_general);
    general->setContentsMargins(0, 0, 0, 0);
    m_subject = new QLineEdit(m_general);
    m_subject->setObjectName(QStringLiteral("teSubject"));
    m_location = new QLineEdit(m_general);
    m_location->setObjectName(QStringLiteral("teLocation"));
    m_label = new QComboBox(m_general);
    m_label->setObjectName(QStringLiteral("icbLabel"));
    general->addRow(SchedulerText(QStringLiteral("&Subject:")), m_subject);
    general->addRow(SchedulerText(QStringLiteral("&Location:")), m_location);
    general->addRow(SchedulerText(QStringLiteral("La&bel:")), m_label);
    main->addWidget(m_general);

    m_timePanel = new QWidget(this);
    auto *time = new QGridLayout(m_timePanel);
    time->setContentsMargins(0, 0, 0, 0);
    m_startDate = new QDateEdit(m_timePanel);
    m_startDate->setObjectName(QStringLiteral("deStart"));
    m_startDate->setCalendarPopup(true);
    m_startTime = new QTimeEdit(m_timePanel);
    m_startTime->setObjectName(QStringLiteral("teStart"));
    m_endDate = new QDateEdit(m_timePanel);
    m_endDate->setObjectName(QStringLiteral("deEnd"));
    m_endDate->setCalendarPopup(true);
    m_endTime = new QTimeEdit(m_timePanel);
    m_endTime->setObjectName(QStringLiteral("teEnd"));
    // Appointments are made to the minute: hours and minutes on the 12-hour
    // clock, as the schedule shows them, whatever the locale's long format.
    for (QTimeEdit *edit : {m_startTime, m_endTime}) {
        edit->setDisplayFormat(QStringLiteral("h:mm AP"));
        TakeTypedHalfOfDay(edit);
    }
    // The list type is spelled out because date and time edits are different pointer types, from
    // which a plain braced list could not deduce a common one.
    for (QDateTimeEdit *edit : std::initializer_list<QDateTimeEdit *>{m_startDate, m_startTime, m_endDate, m_endTime})
        SelectSectionOnClick(edit);
    for (QDateEdit *edit : {m_startDate, m_endDate})
        OpenCalendarByKeys(edit);
    m_allDay = new QCheckBox(SchedulerText(QStringLiteral("All day &event")), m_timePanel);
    m_allDay->setObjectName(QStringLiteral("cbAllDayEvent"));
    m_reminder = new QCheckBox(SchedulerText(QStringLiteral("&Reminder:")), m_timePanel);
    m_reminder->setObjectName(QStringLiteral("cbReminder"));
    m_reminderTime = new QComboBox(m_timePanel);
    m_reminderTime->setObjectName(QStringLiteral("cbReminderMinutesBeforeStart"));
    for (int minutes : ReminderMinutes)
        m_reminderTime->addItem(ReminderText(minutes), minutes);
    m_state = new QComboBox(m_timePanel);
    m_state->setObjectName(QStringLiteral("icbShowTimeAs"));
    // A label shows its '&' as a mnemonic only with a buddy to take it to.
    const auto buddyLabel = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(SchedulerText(text), m_timePanel);
        label->setBuddy(buddy);
        return label;
    };
    time->addWidget(buddyLabel(QStringLiteral("S&tart time:"), m_startDate), 0, 0);
    time->addWidget(m_startDate, 0, 1);
    time->addWidget(m_startTime, 0, 2);
    time->addWidget(m_allDay, 0, 3);
    time->addWidget(buddyLabel(QStringLiteral("E&nd time:"), m_endDate), 1, 0);
    time->addWidget(m_endDate, 1, 1);
    time->addWidget(m_endTime, 1, 2);
    time->addWidget(m_reminder, 2, 0);
    time->addWidget(m_reminderTime, 2, 1);
    time->addWidget(buddyLabel(QStringLiteral("Show time &as:"), m_state), 2, 2);
    time->addWidget(m_state, 2, 3);
    main->addWidget(m_timePanel);

    m_resourcePanel = new QWidget(this);
    auto *resources = new QVBoxLayout(m_resourcePanel);
    resources->setContentsMargins(0, 0, 0, 0);
    m_resourceLabel = new QLabel(SchedulerText(QStringLiteral("Resource")) + QLatin1Char(':'), m_resourcePanel);
    m_resources = new QListWidget(m_resourcePanel);
    m_resources->setObjectName(QStringLiteral("ResourcesList"));
    m_resources->setMaximumHeight(90);
    resources->addWidget(m_resourceLabel);
    resources->addWidget(m_resources);
    main->addWidget(m_resourcePanel);

    m_messagePanel = new QWidget(this);
    auto *message = new QVBoxLayout(m_messagePanel);
    message->setContentsMargins(0, 0, 0, 0);
    m_message = new QPlainTextEdit(m_messagePanel);
    m_message->setObjectName(QStringLiteral("meMessage"));
    message->addWidget(m_message);
    // The stretch factor gives the message any spare height when the dialog grows.
    main->addWidget(m_messagePanel, 1);

    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_delete = new QPushButton(SchedulerText(QStringLiteral("&Delete")), m_buttons);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_ok = new QPushButton(SchedulerText(QStringLiteral("OK")), m_buttons);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(SchedulerText(QStringLiteral("Cancel")), m_buttons);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    main->addWidget(m_buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteEvent(); });
    connect(m_startDate, &QDateEdit::dateChanged, this, [this] { StartMoved(); });
    connect(m_startTime, &QTimeEdit::timeChanged, this, [this] { StartMoved(); });
    // An end the user moves sets the length the start keeps from then on.
    for (QDateTimeEdit *end : std::initializer_list<QDateTimeEdit *>{m_endDate, m_endTime})
        connect(end, &QDateTimeEdit::dateTimeChanged, this, [this] {
            // StartMoved sets the end's date and time in two steps, and each can signal. With the
            // start moved from 10:00 to 23:30 and a length of one hour, the end passes through
            // 11:00 of the next day before reaching 0:30; the flag keeps such a half-moved end
            // from being taken as a new length.
            if (!m_loading && !m_followingStart)
                KeepLength();
        });
    connect(m_allDay, &QCheckBox::toggled, this, [this] { UpdateTimeControls(); });
    connect(m_reminder, &QCheckBox::toggled, this, [this] { UpdateTimeControls(); });
    // Filling the controls sends the same signals as typing does, so changes made while loading
    // are not counted. An end moved by StartMoved does count.
    auto changed = [this] {
        if (!m_loading)
            m_modified = true;
    };
    connect(m_subject, &QLineEdit::textChanged, this, changed);
    connect(m_location, &QLineEdit::textChanged, this, changed);
    connect(m_label, &QComboBox::currentIndexChanged, this, changed);
    connect(m_startDate, &QDateEdit::dateChanged, this, changed);
    connect(m_startTime, &QTimeEdit::timeChanged, this, changed);
    connect(m_endDate, &QDateEdit::dateChanged, this, changed);
    connect(m_endTime, &QTimeEdit::timeChanged, this, changed);
    connect(m_allDay, &QCheckBox::toggled, this, changed);
    connect(m_reminder, &QCheckBox::toggled, this, changed);
    connect(m_reminderTime, &QComboBox::currentIndexChanged, this, changed);
    connect(m_state, &QComboBox::currentIndexChanged, this, changed);
    connect(m_resources, &QListWidget::itemChanged, this, changed);
    connect(m_message, &QPlainTextEdit::textChanged, this, changed);
}

TSchedulerEventEditor::~TSchedulerEventEditor() = default;

// While m_loading is set, setting the start does not drag the end and no length is taken, so
// KeepLength is called here once both ends are in place. The flags are cleared last, through the
// virtual method, so a descendant can reset its own.
void TSchedulerEventEditor::LoadValues()
{
    m_loading = true;
    LoadEventValuesIntoControls();
    m_resourcePanel->setVisible(IsResourcePanelVisible());
    // Only an event the storage holds can be deleted, so the button is hidden for a new copy and
    // for one whose id is no longer found.
    m_delete->setVisible(m_event.Id() != 0 && m_storage.FindEvent(m_event.Id()));
    UpdateTimeControls();
    KeepLength();
    m_loading = false;
    ClearModifiedFlags();
}

void TSchedulerEventEditor::LoadEventValuesIntoControls()
{
    m_subject->setText(m_event.Caption);
    m_location->setText(m_event.Location);
    m_label->clear();
    const auto &labels = SchedulerLabels();
    // A colour that matches no label shows the first entry.
    int labelIndex = 0;
    for (int i = 0; i < labels.size(); ++i) {
        m_label->addItem(Swatch(labels[i].Color), labels[i].Caption, labels[i].Color);
        if (labels[i].Color == m_event.LabelColor)
            labelIndex = i;
    }
    m_label->setCurrentIndex(labelIndex);
    const QDateTime start = FromDateTime(m_event.Start);
    // An all-day event ends at the midnight after its last day; the editor shows that day.
    const QDateTime finish = FromDateTime(m_event.AllDayEvent ? m_event.Finish - 1 : m_event.Finish);
    m_startDate->setDate(start.date());
    m_startTime->setTime(start.time());
    m_endDate->setDate(finish.date());
    // An all-day event gets the start's time of day at its end too, so the length is in whole
    // days: one shown from the 5th to the 6th keeps 86400 seconds. The end is then not before the
    // start if the user unticks all-day.
    m_endTime->setTime(m_event.AllDayEvent ? start.time() : finish.time());
    m_allDay->setChecked(m_event.AllDayEvent);
    m_reminder->setChecked(m_event.Reminder);
    int reminder = m_reminderTime->findData(m_event.ReminderMinutesBeforeStart);
    // A reminder outside the fixed choices gets an entry of its own at the end, so that 45
    // minutes, for example, is stored again unchanged.
    if (reminder < 0) {
        m_reminderTime->addItem(ReminderText(m_event.ReminderMinutesBeforeStart), m_event.ReminderMinutesBeforeStart);
        reminder = m_reminderTime->count() - 1;
    }
    m_reminderTime->setCurrentIndex(reminder);
    m_state->clear();
    const QStringList states = SchedulerShowTimeAsTexts();
    for (int i = 0; i < states.size(); ++i)
        m_state->addItem(states[i], i);
    m_state->setCurrentIndex(std::clamp(m_event.State, 0, int(states.size()) - 1));
    m_resources->clear();
    for (int i = 0; i < m_storage.ResourceCount(); ++i) {
        const auto &resource = m_storage.Resource(i);
        // Constructing the item with the list as parent adds it to the list, which then owns it.
        auto *item = new QListWidgetItem(resource.Name, m_resources);
        item->setData(Qt::UserRole, resource.ResourceID);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_event.IsSharedWith(resource.ResourceID) ? Qt::Checked : Qt::Unchecked);
    }
    m_message->setPlainText(m_event.Message);
}

// Writes straight into the caller's event before PostEvent runs; a refused post does not undo
// these values.
void TSchedulerEventEditor::StoreEventValuesFromControls()
{
    m_event.Caption = m_subject->text();
    m_event.Location = m_location->text();
    // With no label chosen, the event keeps the colour it had.
    if (m_label->currentIndex() >= 0)
        m_event.LabelColor = m_label->currentData().toInt();
    m_event.AllDayEvent = m_allDay->isChecked();
    m_event.Start = StartFromControls();
    m_event.Finish = FinishFromControls();
    m_event.Reminder = m_reminder->isChecked();
    m_event.ReminderMinutesBeforeStart = m_reminderTime->currentData().toInt();
    m_event.State = m_state->currentIndex() < 0 ? esBusy : m_state->currentData().toInt();
    QList<int> ids;
    // Bays the storage does not know stay with the event.
    for (int id : m_event.ResourceIds())
        if (!m_storage.FindResource(id))
            ids.append(id);
    // The item data holds the resource's id, so the result does not depend on names or on the
    // order of the list.
    for (int i = 0; i < m_resources->count(); ++i)
        if (m_resources->item(i)->checkState() == Qt::Checked)
            ids.append(m_resources->item(i)->data(Qt::UserRole).toInt());
    m_event.SetResourceIds(ids);
    m_event.Message = m_message->toPlainText();
}

bool TSchedulerEventEditor::IsResourcePanelVisible() const
{
    return m_storage.ResourceCount() > 0;
}

bool TSchedulerEventEditor::PostEvent()
{
    return m_storage.Post(m_event);
}

void TSchedulerEventEditor::ClearModifiedFlags()
{
    m_modified = false;
}

TDateTime TSchedulerEventEditor::StartFromControls() const
{
    // The hidden time field still holds a value, which must not count for an all-day event: it
    // starts at midnight.
    if (m_allDay->isChecked())
        return ToDate(m_startDate->date());
    return ToDateTime(QDateTime(m_startDate->date(), m_startTime->time()));
}

TDateTime TSchedulerEventEditor::FinishFromControls() const
{
    // The field shows the last day, while the event ends at the midnight after it: the 6th is
    // stored as the 7th at 0:00. This reverses the - 1 made on loading.
    if (m_allDay->isChecked())
        return ToDate(m_endDate->date()) + 1;
    return ToDateTime(QDateTime(m_endDate->date(), m_endTime->time()));
}

void TSchedulerEventEditor::StartMoved()
{
    // The end follows from the length, not from each step: a start typed key
    // by key passes through times on its way that must leave no trace.
    const QDateTime start(m_startDate->date(), m_startTime->time());
    if (m_loading || !start.isValid())
        return;
    // Date and time are both set because the sum can cross midnight: a start at 23:00 with a
    // length of 5400 seconds ends at 0:30 the next day.
    const QDateTime finish = start.addSecs(m_length);
    m_followingStart = true;
    m_endDate->setDate(finish.date());
    m_endTime->setTime(finish.time());
    m_followingStart = false;
}

// The length may be negative while the user is still editing; the order of the two ends is checked
// only in Apply. An invalid date or time leaves the last length in force.
void TSchedulerEventEditor::KeepLength()
{
    const QDateTime start(m_startDate->date(), m_startTime->time());
    const QDateTime finish(m_endDate->date(), m_endTime->time());
    if (start.isValid() && finish.isValid())
        m_length = start.secsTo(finish);
}

// Hiding the time fields does not clear them, so unticking all-day brings the same times back.
void TSchedulerEventEditor::UpdateTimeControls()
{
    m_startTime->setVisible(!m_allDay->isChecked());
    m_endTime->setVisible(!m_allDay->isChecked());
    m_reminderTime->setEnabled(m_reminder->isChecked());
}

bool TSchedulerEventEditor::Apply()
{
    // The margin, less than a tenth of a millisecond, absorbs rounding in the fractional days.
    // Equal start and end pass, so an event may have no length.
    if (FinishFromControls() < StartFromControls() - 1e-9) {
        ShowMessageBox(MessageKind::Warning, SchedulerText(QStringLiteral("The end date you entered occurs before the start date.")), this);
        m_endDate->setFocus();
        return false;
    }
    StoreEventValuesFromControls();
    // A refused post leaves the dialog open with the user's input still in the controls, and
    // Posted stays false.
    if (!PostEvent())
        return false;
    m_posted = true;
    ClearModifiedFlags();
    accept();
    return true;
}

void TSchedulerEventEditor::DeleteEvent()
{
    // A new event, or one already gone from the storage, needs no deletion and the dialog simply
    // closes. If the storage refuses to delete, the dialog stays open.
    if (m_event.Id() != 0 && m_storage.FindEvent(m_event.Id()) && !m_storage.Delete(m_event.Id()))
        return;
    ClearModifiedFlags();
    // Rejected, because nothing was posted: Posted stays false for the caller.
    done(QDialog::Rejected);
}

bool ShowSchedulerEventEditor(TSchedulerStorage &storage, TSchedulerEvent &event, QWidget *parent)
{
    // The result is whether the event was posted, not how the dialog was closed. The caller's
    // event is changed in place by Apply.
    TSchedulerEventEditor editor(storage, event, parent);
    editor.LoadValues();
    editor.exec();
    return editor.Posted();
}

} // namespace korv
