/*
 * Builds a dialog that shows the schedule beside a date navigator, so that a block of time can be
 * compared with the appointments around it. The constructor lays out the widgets, copies the bays
 * from the data module's storage into its own, links storage, scheduler and navigator, then
 * applies the settings and loads the first month. From then on a new selection in the navigator
 * leads to LoadMonth, which refills the storage from the schedule cache. Without a data module the
 * dialog still opens, but stays empty.
 */
#include "fCheckSchedule.h"

#include "FormFitter.h"
#include "dmScheduling.h"
#include "fSchedule.h"
#include "kxScheduling_Intf.h"
#include "kxScheduleCacher.h"
#include "qelMiscFuncs.h"
#include "uApplicationWindow.h"
#include "widgets/Scheduler.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korv {
namespace {

constexpr int CheckScheduleHelpContext = 61;

} // namespace

TCheckScheduleForm::TCheckScheduleForm(QWidget *owner) : QDialog(owner), m_storage(std::make_unique<TSchedulerStorage>())
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    setObjectName(QStringLiteral("CheckScheduleForm"));
    setWindowTitle(QStringLiteral("Check Schedule for Conflicts"));
    resize(744, 464);
    auto *main = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    auto *headerLayout = new QVBoxLayout(header);
    auto *title = new QLabel(QStringLiteral("Check your Schedule for Conflicting Appointments"), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *text = new QLabel(QStringLiteral("Use the schedule below and the calendars to the right to check your schedule for "
                                           "conflicting appointments. You can also click and select a block of time and click "
                                           "the Ok button to approve that selection for your current appointment."),
                            header);
    text->setWordWrap(true);
    headerLayout->addWidget(title);
    headerLayout->addWidget(text);
    main->addWidget(header);

    auto *middle = new QHBoxLayout;
    m_scheduler = new TScheduler(this);
    m_scheduler->setObjectName(QStringLiteral("Scheduler"));
    m_scheduler->SetReadOnly(true);
    // Appointments that have no bay are shown too, so that they are not missed when looking for
    // conflicts.
    m_scheduler->SetShowEventsWithoutResource(true);
    m_navigator = new TSchedulerDateNavigator(this);
    m_navigator->setObjectName(QStringLiteral("DateNavigator"));
    m_navigator->SetRowCount(2);
    middle->addWidget(m_scheduler, 1);
    middle->addWidget(m_navigator);
    main->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    m_help = new QPushButton(QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("HelpButton"));
    m_help->setToolTip(QStringLiteral("Display context sensitive help"));
    SetDialogHelpButton(m_help, CheckScheduleHelpContext);
    buttons->addWidget(m_help);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    main->addLayout(buttons);
    // The form keeps no result of its own: after OK the chosen block is the selection in
    // Scheduler().
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    TSchedulingData *data = SchedulingData();
    if (data) {
        // The custom fields come before the first LoadMonth, which writes InstallId into the
        // events it makes.
        data->AddCustomFields(*m_storage);
        const TSchedulerStorage &shared = data->SchedulerStorage();
        for (int i = 0; i < shared.ResourceCount(); ++i)
            m_storage->AddResource(shared.Resource(i));
    }
    m_scheduler->SetStorage(m_storage.get());
    m_navigator->SetScheduler(m_scheduler);
    // Only the start of the selected span counts: its month is the one the cache is asked for.
    connect(m_navigator, &TSchedulerDateNavigator::SelectionChanged, this,
            [this](const QDate &start, const QDate &) { LoadMonth(start, false); });
    if (data) {
        // Settings before events: this loads the options and rebuilds the bays the events are then
        // shown on.
        ApplyScheduleSettings();
        LoadMonth(m_navigator->FirstDate(), false);
    }
}

TCheckScheduleForm::~TCheckScheduleForm()
{
    // The scheduler goes with the form's children, after the storage would.
    m_scheduler->SetStorage(nullptr);
    // The navigator is unlinked too, since the base class deletes both widgets one after the
    // other.
    m_navigator->SetScheduler(nullptr);
}

void TCheckScheduleForm::ApplyScheduleSettings()
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    {
        const BusyCursorScope busy;
        // The options must be loaded before the call below, which reads the working hours from
        // them.
        data->LoadSchedulingOptions(true);
    }
    // The qualified name is needed: the method hides the free function of the same name, which the
    // schedule page uses as well.
    korv::ApplyScheduleSettings(*data, *m_scheduler, *m_storage);
    // Taken from the view settings just applied, so the calendars and the schedule begin the week
    // on the same day.
    m_navigator->SetFirstDayOfWeek(m_scheduler->ViewSettings().FirstDayOfWeek());
}

void TCheckScheduleForm::ShowAppointmentTime(TDateTime start, TDateTime finish, int resourceId)
{
    // An end at midnight does not count as a further day: 10 May 20:00 to 11 May 0:00 gives 10 May
    // alone, as the end less a moment still lies on it. The comparison with the start keeps an
    // appointment of no length at midnight from ending the day before.
    const QDate first = DateOf(start), last = std::max(first, DateOf(std::max(start, finish - 1e-9)));
    m_scheduler->SelectDays(first, last);
    m_navigator->SetSelection(first, last);
    LoadMonth(first, false);
    // Selected last, when the days are shown and their events are in the storage.
    m_scheduler->SetSelection(start, finish, resourceId);
    m_scheduler->MakeTimeVisible(start, finish, resourceId);
}

void TCheckScheduleForm::LoadMonth(const QDate &date, bool force)
{
    TSchedulingData *data = SchedulingData();
    if (!data || !date.isValid())
        return;
    const BusyCursorScope busy;
    m_storage->BeginUpdate();
    // Ends the update on every way out, an exception included; a storage left in its update would
    // stay unbalanced.
    struct EndUpdate {
        TSchedulerStorage &storage;
        ~EndUpdate() { storage.EndUpdate(); }
    } end{*m_storage};
    // This storage has no storage events: removing its events saves nothing.
    m_storage->DeleteAll();
    // The ids name events that were just deleted, so they go together with them.
    m_events.clear();
    TkxSchedulerCacher &cacher = *data->GetScheduleCacher();
    cacher.GetInstalls(date.year(), date.month(), force, 0, 0);
    TkxCachedScheduleList &months = cacher.Schedules();
    for (int m = 0; m < months.GetCount(); ++m) {
        // A month may have no list of installs; the loop below then passes it over.
        const kxScheduledInstall5Array *installs = months.GetItem(m)->Installs();
        for (int i = 0; installs && i < installs->Count(); ++i) {
            const kxScheduledInstall5 &install = *installs->GetItems(i);
            TSchedulerEvent event = m_storage->NewEvent();
            data->InstallToEvent(install, event);
            event.SetCustomField(QStringLiteral("InstallId"), install.InstallId);
            m_events.append(m_storage->Append(event));
        }
    }
}

} // namespace korv
