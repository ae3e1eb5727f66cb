/*
 * Runs the bay scheduler page and turns stored settings into scheduler state. The page works on
 * the appointment storage of the scheduling module; the callbacks installed in its constructor
 * keep the module's current installer list filled, ask about rescheduling and route editing to an
 * appointment editor. ApplyScheduleSettings reads the scheduling options, so RefreshPage loads
 * those options first, applies the settings next and loads the appointments last. Moving to other
 * days reloads from the first visible date, either straight from a signal or through a message
 * posted to the page. Page steps that need the module are skipped when SchedulingData() gives
 * null.
 */
#include "fSchedule.h"

#include "dmApplication.h"
#include "dmScheduling.h"
#include "fMain.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "uSettingKeys.h"
#include "widgets/MessageBox.h"
#include "widgets/Scheduler.h"
#include "widgets/SchedulerEventEditor.h"
#include "widgets/SchedulerReportLink.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

#include <PrivateMessage.h>

namespace korv {

namespace {

// Posted to the page after a click on the previous/next appointment buttons.
constexpr int WM_RELOAD_SCHEDULE = 0x8BC;

// Stays true until PageActivated is about to ask about the QuickBooks wizard, which then stores
// false.
const TSettingKey<bool> QBWizardPromptSetting{u"QBWizardPrompt", true};

// Drops the date part: the options hold the start and end of the work day as TDateTime values,
// while the view settings take a time of day.
QTime TimeOf(TDateTime value)
{
    return FromDateTime(value).time();
}

} // namespace

void RenameSchedulerResourceTexts()
{
    // Each row holds the text to replace and then its replacement. The layout editor caption with
    // dots and the one without are separate texts, so each needs its own row.
    const char *texts[][2] = {
        {"Resource", "Bay"},
        {"Resources layout editor", "Bay layout editor"},
        {"Resources layout editor...", "Bay layout editor..."},
        {"First Resource", "First Bay"},
        {"Previous Resource", "Previous Bay"},
        {"Next Resource", "Next Bay"},
        {"Last Resource", "Last Bay"},
        {"Show More Resources", "Show More Bays"},
        {"Show Fewer Resources", "Show Fewer Bays"},
    };
    for (const auto &pair : texts)
        SetSchedulerText(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
}

void ApplyScheduleSettings(TSchedulingData &data, TScheduler &scheduler, TSchedulerStorage &storage)
{
    const BusyCursorScope busy;
    TqelSettings &settings = *data.GetSettings();
    // The bays have to be in the storage first, because the loop below copies the hours onto
    // whatever resources it finds there.
    data.LoadBayResources(storage);
    // This is a local copy. It is changed in steps and handed back by SetViewSettings, so a field
    // set after that call would not reach the scheduler.
    TSchedulerViewSettings view = scheduler.ViewSettings();
    data.ApplyStartOfWeek(view);
    // One setting drives both limits: hiding the hours outside work time and hiding the days off
    // go together.
    const bool workDaysOnly = WorkDaysOnlySetting.Get(settings);
    scheduler.SetWorkTimeOnly(workDaysOnly);
    scheduler.SetWorkDaysOnly(workDaysOnly);
    kxSchedulingOptions3 *options = data.GetOptions();
    view.WorkStart = TimeOf(options->WorkDayStart);
    view.WorkFinish = TimeOf(options->WorkDayEnd);
    data.ApplyWorkDays(view);
    scheduler.SetViewSettings(view);
    // Every bay works the scheduler's hours and days.
    std::vector<TSchedulerResource> bays;
    for (int i = 0; i < storage.ResourceCount(); ++i) {
        // The bay is a copy, so setting its hours does not change the storage. That is why the
        // bays are collected, cleared and added again, in the same order.
        TSchedulerResource bay = storage.Resource(i);
        bay.WorkStart = view.WorkStart;
        bay.WorkFinish = view.WorkFinish;
        bay.WorkDays = view.WorkDays;
        bays.push_back(bay);
    }
    // Clearing must wait until the last bay is copied. Adding the copies without clearing would
    // leave each bay in the storage twice.
    storage.ClearResources();
    for (const auto &bay : bays)
        storage.AddResource(bay);
    // Without the limit 0 is passed and the stored number is not read: a stored 4 counts again
    // once the limit is switched on.
    scheduler.SetResourcesPerPage(LimitBaysSetting.Get(settings) ? BaysPerPageSetting.Get(settings) : 0);
}

TSchedulePage::TSchedulePage(QWidget *owner) : TBasePage(owner)
{
    setObjectName(QStringLiteral("SchedulePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_searchPanel = new QFrame(this);
    m_searchPanel->setObjectName(QStringLiteral("SearchPanel"));
    m_searchPanel->setFixedHeight(29);
    layout->addWidget(m_searchPanel);
    m_scheduler = new TScheduler(this);
    m_scheduler->setObjectName(QStringLiteral("Scheduler"));
    layout->addWidget(m_scheduler, 1);
    m_scheduler->SetResourcesPerPage(1);
    m_scheduler->SetShowEventsWithoutResource(true);

    TSchedulingData *data = SchedulingData();
    if (data)
        m_scheduler->SetStorage(&data->SchedulerStorage());

    m_scheduler->OnBeforeEditing = [this](TSchedulerEvent &event, bool &allow, bool inPlace) {
        SchedulerBeforeEditing(event, allow, inPlace);
    };
    m_scheduler->OnBeforeDragEvent = [this](const TSchedulerEvent &event, bool &) {
        // The id is kept for OnAfterDragEvent, which uses it to find the stored appointment
        // instead of relying on the event it is handed.
        m_dragEvent = event.Id();
        // A drag is where bays may change; SchedulerBeforeEditing turns this off again when an
        // edit starts.
        if (TSchedulingData *d = SchedulingData())
            d->SetBaysMayChange(true);
        LoadInstallers(event);
    };
    m_scheduler->OnAfterDragEvent = [this](TSchedulerEvent &, bool &accept) {
        TSchedulingData *d = SchedulingData();
        // The question is put for the appointment as stored, not as dragged. If it is not found,
        // accept keeps the value the scheduler passed in.
        const TSchedulerEvent *recorded = d ? d->SchedulerStorage().FindEvent(m_dragEvent) : nullptr;
        if (recorded)
            accept = d->ConfirmRescheduleInvoiced(*recorded);
    };
    m_scheduler->OnBeforeSizingEvent = [this](const TSchedulerEvent &event, bool &) { LoadInstallers(event); };
    m_scheduler->OnAfterSizingEvent = [](TSchedulerEvent &event, bool &accept) {
        if (TSchedulingData *d = SchedulingData())
            if (const TSchedulerEvent *stored = d->SchedulerStorage().FindEvent(event.Id()))
                accept = d->ConfirmRescheduleInvoiced(*stored);
    };
    m_scheduler->OnContextPopup = [this](QMenu *, bool, bool &) {
        TSchedulingData *d = SchedulingData();
        if (!d || m_scheduler->SelectedEventIds().isEmpty())
            return;
        // With several appointments selected, the installers of the first one are loaded.
        if (const TSchedulerEvent *event = d->SchedulerStorage().FindEvent(m_scheduler->SelectedEventIds().first()))
            LoadInstallers(*event);
    };
    // Posting lets this click handler return first; the reload, which reads the first visible
    // date, comes later through customEvent.
    m_scheduler->OnNavigationButtonClick = [this](bool, bool &) { PostPrivateMessage(this, WM_RELOAD_SCHEDULE); };
    m_scheduler->OnResourceNavigatorButtonClick = [this](TSchedulerResourceButton button, bool &) {
        TSchedulingData *d = SchedulingData();
        if (!d)
            return;
        // Counts the bays on screen now. With 3 shown, ShowMore stores 4 and ShowFewer stores 2;
        // the other navigator buttons leave the setting alone.
        const int shown = m_scheduler->VisibleResourceIds().size();
        if (button == TSchedulerResourceButton::ShowMore)
            BaysPerPageSetting.Set(*d->GetSettings(), shown + 1);
        else if (button == TSchedulerResourceButton::ShowFewer)
            BaysPerPageSetting.Set(*d->GetSettings(), shown - 1);
    };
    m_scheduler->OnShowEventEditor = [this](TSchedulerEvent &event) {
        OpenAppointmentEditor(event);
        return false;
    };
    connect(m_scheduler, &TScheduler::SelectedDaysChanged, this, [this] {
        if (TSchedulingData *d = SchedulingData())
            d->LoadSchedule(false, ToDate(m_scheduler->FirstVisibleDate()));
        if (TMainForm *form = MainForm())
            form->ShowPage(&staticMetaObject);
    });

    m_scheduleLink = std::make_unique<TSchedulerReportLink>(QStringLiteral("ScheduleLink"), m_scheduler);
    // Taken by reference, so the assignments below change the link's own page.
    TPrinterPage &page = m_scheduleLink->PrinterPage();
    page.PageWidth = 8500;
    page.PageHeight = 11000;
    page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = 500;
    page.Header = page.Footer = 200;
}

// Defined here because the header only forward-declares TSchedulerReportLink, and the unique_ptr
// needs the complete type to delete it.
TSchedulePage::~TSchedulePage() = default;

// Replaces the module's current installer list with that of the event's install. The list is
// cleared before the lookups, so an event with no InstallId, or one whose install is not found,
// leaves it empty and not filled from the previous event.
void TSchedulePage::LoadInstallers(const TSchedulerEvent &event)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    kxEmployeeArray *installers = data->GetCurrentInstallers();
    installers->Clear();
    if (event.IsNull(QStringLiteral("InstallId")))
        return;
    if (kxScheduledInstall5 *install = data->FindInstallForEvent(event, false))
        installers->Assign(install->GetInstallers());
}

// Ends any remembered drag state and loads the installers for both kinds of editing. In-place
// editing then goes on in the scheduler; otherwise allow is set to false, which refuses the
// scheduler's own edit, and the appointment editor is opened instead.
void TSchedulePage::SchedulerBeforeEditing(TSchedulerEvent &event, bool &allow, bool inPlace)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    m_dragEvent = 0;
    data->SetBaysMayChange(false);
    data->GetCurrentInstallers()->Clear();
    LoadInstallers(event);
    if (!inPlace) {
        allow = false;
        OpenAppointmentEditor(event);
    }
}

void TSchedulePage::OpenAppointmentEditor(TSchedulerEvent &event)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    // The factory is asked on each call, so an editor registered later is used from the next
    // appointment on.
    if (HasTransactionEditorFactory()) {
        data->EditAppointment(event);
        return;
    }
    // Until the transaction editor is there, the scheduler's own editor.
    ShowSchedulerEventEditor(data->SchedulerStorage(), event, this);
}

void TSchedulePage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm())
        form->SetActiveNavigationGroup(QStringLiteral("SchedulingGroup"));
    TSchedulingData *data = SchedulingData();
    // The wizard is offered when QuickBooks is installed but not yet configured; in the other
    // cases the stored prompt setting stays untouched.
    if (!data || !data->IsQuickBooksInstalled() || data->IsQuickBooksConfigured())
        return;
    TqelSettings &settings = *data->GetSettings();
    if (!QBWizardPromptSetting.Get(settings))
        return;
    // Stored before the question is shown, so it is asked once whatever the answer, and a page
    // activation while the box is open does not ask again.
    QBWizardPromptSetting.Set(settings, false);
    if (AskMessageBox(MessageKind::Confirmation,
                      QStringLiteral("It looks as though QuickBooks is installed, but not setup for integration with the "
                                     "scheduler. Would you like to launch a wizard to guide you through setting up "
                                     "QuickBooks integration?"),
                      TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNone, this)
        == mrYes)
        data->RunQuickBooksWizard();
}

void TSchedulePage::ApplySettings()
{
    TBasePage::ApplySettings();
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    ApplyScheduleSettings(*data, *m_scheduler, data->SchedulerStorage());
    TqelSettings &settings = *data->GetSettings();
    // The setting says "above" and the scheduler asks for "in content", hence the negation.
    m_scheduler->SetAllDayEventsInContent(!AllDayEventsAboveSetting.Get(settings));
    m_scheduler->SetNavigationButtonsVisible(SchedulerNavigationButtonsSetting.Get(settings));
}

void TSchedulePage::LoadLayout()
{
    if (TSchedulingData *data = SchedulingData()) {
        const BusyCursorScope busy;
        data->LoadSchedulingOptions(true);
    }
}

void TSchedulePage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    if (TMainForm *form = MainForm())
        m_scheduler->setFont(form->font());
}

void TSchedulePage::Print()
{
    // The link lives as long as the page and is used for each print, so its date is renewed every
    // time.
    m_scheduleLink->SetCreationDate(QDateTime::currentDateTime());
    if (TApplicationData *app = ApplicationData())
        app->PreviewReport(m_scheduleLink.get(), true, true);
}

void TSchedulePage::RefreshPage()
{
    TBasePage::RefreshPage();
    LoadLayout();
    ApplySettings();
    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedule(true, ToDate(m_scheduler->FirstVisibleDate()));
}

void TSchedulePage::CancelSearch()
{
    m_scheduler->show();
}

void TSchedulePage::WMReloadSchedule()
{
    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedule(false, ToDate(m_scheduler->FirstVisibleDate()));
    if (TMainForm *form = MainForm())
        form->ShowPage(&staticMetaObject);
}

void TSchedulePage::customEvent(QEvent *event)
{
    // The type is tested before the cast, since other custom events may arrive here; they go on to
    // the base class, as do other private messages.
    if (event->type() == PrivateMessageEvent::EventType()
        && static_cast<PrivateMessageEvent *>(event)->Message() == WM_RELOAD_SCHEDULE) {
        WMReloadSchedule();
        return;
    }
    TBasePage::customEvent(event);
}

} // namespace korv
