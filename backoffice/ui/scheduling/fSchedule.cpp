/*
 * Runs the schedule page: the scheduler on the data module's shared storage, a bar to search
 * appointments, and a grid for the results, which takes the scheduler's place while it is shown.
 * The scheduler's callbacks hand edits, moves and day changes to the data module, which loads the
 * schedule. A search runs in an exchangeable search frame; one hit is opened in the scheduler,
 * several fill the grid, and a double click there leads back to the scheduler. The frame's term
 * and results are the shared state of the search, and the Search button's caption follows from
 * them. Most methods look the data module up anew and do little or nothing without it.
 */
#include "fSchedule.h"
#include "ui_fSchedule.h"

#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "dmScheduling.h"
#include "fMain.h"
#include "fScheduleCustomerSearch.h"
#include "fScheduleSearchBase.h"
#include "fScheduleSearchOptions.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uColumnTable.h"
#include "uEnterKeys.h"
#include "uGridViews.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/ReadableColor.h"
#include "widgets/Scheduler.h"
#include "widgets/SchedulerEventEditor.h"
#include "widgets/SchedulerReportLink.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <PrivateMessage.h>

namespace korv {

namespace {

// Posted to the page after a click on the previous/next appointment buttons.
constexpr int WM_RELOAD_SCHEDULE = 0x8BC;

// True until PageActivated has asked its question once.
const TSettingKey<bool> QBWizardPromptSetting{u"QBWizardPrompt", true};
// The kind of search last used; -1, when none is stored, lets ChooseSearchFrameClass pick one.
const TSettingKey<int> ScheduleSearchSetting{u"ScheduleSearch", -1};

constexpr int SearchImage = 74;
constexpr int CancelImage = 64;
constexpr int AdvancedImage = 112;
constexpr int AppointmentImage = 93;
constexpr int SearchWatermark = 4;
// The space around the bar's controls and between them: an edit 24 high makes the bar 24 + 2 * 4 =
// 32 high.
constexpr int BarGap = 4;

// The search kinds as stored in "ScheduleSearch".
enum { CustomerSearch = 0, WorkOrderSearch = 1, VinSearch = 2, TextSearch = 3 };

QTime TimeOf(TDateTime value)
{
    return FromDateTime(value).time();
}

// A found appointment with the texts read for it.
struct TSearchResult {
    // References, not copies: a result lives just while FillResultRow turns it into cells, and
    // must not be kept beyond the install it was made from.
    const kxScheduledInstall5 &Install;
    const kxScheduledVehicle3 &Vehicle;
    QString Bays, Installers, Label, State;
};

// Twelve-hour text, for instance "2:05 PM" for 14:05.
QString TimeText(TDateTime value)
{
    return FromDateTime(value).time().toString(QStringLiteral("h:mm AP"));
}

// The result grid's columns; the vehicle's come after the appointment's.
using P = TSchedulePage;
using C = TListColumn<TSearchResult>;
using R = const TSearchResult &;
// Each entry joins a column's id, its caption and the function that reads its value from a result.
// Hidden columns are filled like the others, so showing one later needs no new search.
constexpr C SearchColumns[] = {
    C{P::SubjectColumn, "Subject", [](R r) -> QVariant { return r.Install.Subject; }}.Named("SubjectColumn"),
    C{P::DescriptionColumn, "Description", [](R r) -> QVariant { return r.Install.Description; }}
        .Named("DescriptionColumn"),
    C{P::BaysColumn, "Bays", [](R r) -> QVariant { return r.Bays; }}.Named("BaysColumn"),
    C{P::InstallersColumn, "Installers", [](R r) -> QVariant { return r.Installers; }}.Named("InstallersColumn"),
    C{P::DateColumn, "Date", [](R r) -> QVariant { return FromDateTime(r.Install.StartTime).date(); }}
        .Named("DateColumn"),
    C{P::StartColumn, "Start Time", [](R r) -> QVariant { return TimeText(r.Install.StartTime); }}
        .Named("StartColumn"),
    C{P::EndColumn, "End Time", [](R r) -> QVariant { return TimeText(r.Install.EndTime); }}.Hidden().Named(
        "EndColumn"),
    C{P::LabelColumn, "Label", [](R r) -> QVariant { return r.Label; }}.Hidden().Named("LabelColumn"),
    C{P::StateColumn, "State", [](R r) -> QVariant { return r.State; }}.Hidden().Named("StateColumn"),
    C{P::AllDayColumn, "All Day", [](R r) -> QVariant { return bool(r.Install.AllDayEvent); }}.Hidden().Named(
        "AllDayColumn"),
    C{P::ReminderColumn, "Reminder", [](R r) -> QVariant { return bool(r.Install.Reminder); }}.Hidden().Named(
        "ReminderColumn"),
    C{P::ReminderTimeColumn, "Reminder Time", [](R r) -> QVariant { return r.Install.ReminderTime; }}
        .Hidden()
        .Named("ReminderTimeColumn"),
    C{P::NotesColumn, "Notes", [](R r) -> QVariant { return r.Install.Notes; }}.Hidden().Named("NotesColumn"),
    C{P::MakeColumn, "Vehicle Make", [](R r) -> QVariant { return r.Vehicle.Make; }}.Hidden().Named("MakeColumn"),
    C{P::ModelColumn, "Model", [](R r) -> QVariant { return r.Vehicle.Model; }}.Hidden().Named("ModelColumn"),
    C{P::YearColumn, "Year", [](R r) -> QVariant { return int(r.Vehicle.Year); }}.Hidden().Named("YearColumn"),
    C{P::BodyTypeColumn, "Body Type", [](R r) -> QVariant { return r.Vehicle.BodyType; }}.Hidden().Named(
        "BodyTypeColumn"),
    C{P::TrimLevelColumn, "Trim Level", [](R r) -> QVariant { return r.Vehicle.TrimLevel; }}.Hidden().Named(
        "TrimLevelColumn"),
    C{P::ColorColumn, "Color", [](R r) -> QVariant { return r.Vehicle.Color; }}.Hidden().Named("ColorColumn"),
    C{P::VINNumberColumn, "VIN Number", [](R r) -> QVariant { return r.Vehicle.VINNumber; }}.Named(
        "VINNumberColumn"),
    C{P::OdometerColumn, "Odometer", [](R r) -> QVariant { return r.Vehicle.Odometer; }}.Hidden().Named(
        "OdometerColumn"),
    C{P::LicenseColumn, "License", [](R r) -> QVariant { return r.Vehicle.License; }}.Hidden().Named(
        "LicenseColumn"),
    C{P::VehicleNotesColumn, "Vehicle Notes", [](R r) -> QVariant { return r.Vehicle.Notes; }}.Hidden().Named(
        "VehicleNotesColumn"),
    C{P::ChassisColumn, "Chassis",
      [](R r) -> QVariant {
          return r.Vehicle.RightHandDrive ? QStringLiteral("RIGHT HAND DRIVE") : QStringLiteral("LEFT HAND DRIVE");
      }}
        .Hidden()
        .Named("ChassisColumn"),
};
// FillResultRow places the cells by their position in this table, so an entry out of order would
// put values under the wrong caption. A column added to the ids without an entry here stops the
// build.
static_assert(std::size(SearchColumns) == P::SearchColumnCount && ColumnsInOrder(SearchColumns));

} // namespace

void RenameSchedulerResourceTexts()
{
    // The scheduler's text on the left, the wording shown instead on the right. Texts are replaced
    // whole, which is why the one with dots needs a pair of its own beside the one without.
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

// Serves the schedule page and the conflict check alike, each with its own scheduler and storage.
// The hours come from the options the data module holds, so these should be loaded first, as
// RefreshPage and the check dialog do.
void ApplyScheduleSettings(TSchedulingData &data, TScheduler &scheduler, TSchedulerStorage &storage)
{
    const BusyCursorScope busy;
    TqelSettings &settings = *data.GetSettings();
    data.LoadBayResources(storage);
    // A working copy: the changes below take effect together when it is handed back with
    // SetViewSettings.
    TSchedulerViewSettings view = scheduler.ViewSettings();
    data.ApplyStartOfWeek(view);
    // One setting governs both: with it on, the scheduler is limited to the working hours and to
    // the working days.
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
    // The bays are copied out, changed and added again in the same order, so the order in which
    // they are shown stays the same.
    for (int i = 0; i < storage.ResourceCount(); ++i) {
        TSchedulerResource bay = storage.Resource(i);
        bay.WorkStart = view.WorkStart;
        bay.WorkFinish = view.WorkFinish;
        bay.WorkDays = view.WorkDays;
        bays.push_back(bay);
    }
    // Only now, with every bay copied, may the storage be emptied.
    storage.ClearResources();
    for (const auto &bay : bays)
        storage.AddResource(bay);
    // With the limit off, 0 is passed in place of a number of bays; with it on and 3 stored, 3
    // bays make a page.
    scheduler.SetResourcesPerPage(LimitBaysSetting.Get(settings) ? BaysPerPageSetting.Get(settings) : 0);
}

TSchedulePage::TSchedulePage(QWidget *owner) : TBasePage(owner)
{
    // Needed just for the set-up: the widgets belong to the page, and the ones used later are kept
    // as members.
    Ui::TSchedulePage ui;
    ui.setupUi(this);
    m_searchPanel = ui.SearchPanel;
    m_scheduler = ui.Scheduler;
    m_searchGrid = ui.SearchGrid;
    CreateSearchGrid();
    // A start value that ApplySettings replaces with the stored one.
    m_scheduler->SetResourcesPerPage(1);
    m_scheduler->SetShowEventsWithoutResource(true);

    TSchedulingData *data = SchedulingData();
    if (data)
        m_scheduler->SetStorage(&data->SchedulerStorage());

    ConnectScheduler();

    m_scheduleLink = std::make_unique<TSchedulerReportLink>(QStringLiteral("ScheduleLink"), m_scheduler);
    TPrinterPage &page = m_scheduleLink->PrinterPage();
    page.PageWidth = 8500;
    page.PageHeight = 11000;
    page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = 500;
    page.Header = page.Footer = 200;

    // The bar comes before the search frame, since GetSearchFrame uses the options frame and the
    // buttons made here.
    CreateSearchBar();
    ShowScheduler();
    // Called for its effect: it makes the first search frame and places it in the bar.
    GetSearchFrame();
    // The options open over the scheduler and the grid, so they must lie on top of their siblings.
    m_searchOptionsFrame->raise();
}

// The scheduler's questions and moves go through the data module.
void TSchedulePage::ConnectScheduler()
{
    m_scheduler->OnBeforeEditing = [this](TSchedulerEvent &event, bool &allow, bool inPlace) {
        SchedulerBeforeEditing(event, allow, inPlace);
    };
    m_scheduler->OnBeforeDragEvent = [this](const TSchedulerEvent &event, bool &) {
        // Kept for OnAfterDragEvent, which looks the appointment up by this id instead of using
        // the event it is handed.
        m_dragEvent = event.Id();
        if (TSchedulingData *d = SchedulingData())
            d->SetBaysMayChange(true);
        LoadInstallers(event);
    };
    m_scheduler->OnAfterDragEvent = [this](TSchedulerEvent &, bool &accept) {
        TSchedulingData *d = SchedulingData();
        // The question is put about the appointment as the storage has it. If it is not found
        // there, accept keeps the value it came with.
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
        // With several appointments selected, the installers are those of the first.
        if (const TSchedulerEvent *event = d->SchedulerStorage().FindEvent(m_scheduler->SelectedEventIds().first()))
            LoadInstallers(*event);
    };
    // Posted, not called: the reload then runs after the click has been dealt with and reads the
    // first visible date at that time.
    m_scheduler->OnNavigationButtonClick = [this](bool, bool &) { PostPrivateMessage(this, WM_RELOAD_SCHEDULE); };
    m_scheduler->OnResourceNavigatorButtonClick = [this](TSchedulerResourceButton button, bool &) {
        TSchedulingData *d = SchedulingData();
        if (!d)
            return;
        // Counted from the bays now in view: with 3 shown, ShowMore stores 4 and ShowFewer 2. The
        // other buttons leave the setting alone.
        const int shown = m_scheduler->VisibleResourceIds().size();
        if (button == TSchedulerResourceButton::ShowMore)
            BaysPerPageSetting.Set(*d->GetSettings(), shown + 1);
        else if (button == TSchedulerResourceButton::ShowFewer)
            BaysPerPageSetting.Set(*d->GetSettings(), shown - 1);
    };
    // This and SchedulerBeforeEditing both end in OpenAppointmentEditor, so an appointment is
    // edited in the same way whichever of them the scheduler calls.
    m_scheduler->OnShowEventEditor = [this](TSchedulerEvent &event) {
        OpenAppointmentEditor(event);
        return false;
    };
    // Loads the schedule for the days now shown and brings this page to the front, wherever the
    // days were changed. GoToDate relies on this: the methods that call it expect the appointments
    // of the new day in the storage afterwards.
    connect(m_scheduler, &TScheduler::SelectedDaysChanged, this, [this] {
        if (TSchedulingData *d = SchedulingData())
            d->LoadSchedule(false, ToDate(m_scheduler->FirstVisibleDate()));
        if (TMainForm *form = MainForm())
            form->ShowPage(&staticMetaObject);
    });
}

// The bar's gradient comes from the look in use; a gradient kept from an
// earlier look would leave the captions in the colours of the new one on it.
// Its buttons' captions read on every shade of it.
void TSchedulePage::ShadeSearchBar()
{
    // Taken from the application, not from the panel, whose own palette still holds the gradient
    // set last time.
    QPalette bar = QApplication::palette(m_searchPanel);
    const QColor caption = bar.color(QPalette::ButtonText);
    QLinearGradient gradient(0, 0, 0, 1);
    // The coordinates 0 to 1 are relative to the panel, so the gradient runs from its top to its
    // bottom at any height.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, GroundUnder(bar.color(QPalette::Light), caption));
    gradient.setColorAt(1, GroundUnder(bar.color(QPalette::Button), caption));
    bar.setBrush(QPalette::Window, gradient);
    m_searchPanel->setPalette(bar);
}

void TSchedulePage::CreateSearchBar()
{
    // Without this a plain child widget would not paint the palette's gradient as its ground.
    m_searchPanel->setAutoFillBackground(true);
    ShadeSearchBar();
    // The bar has no layout: its resize events reach SearchPanelResize through eventFilter.
    m_searchPanel->installEventFilter(this);

    m_searchAction = new QAction(QStringLiteral("Search"), this);
    m_searchAction->setObjectName(QStringLiteral("SearchAction"));
    m_searchAction->setIcon(Images16().Icon(SearchImage));
    connect(m_searchAction, &QAction::triggered, this, &TSchedulePage::SearchActionExecute);
    m_advancedAction = new QAction(QStringLiteral("Advanced"), this);
    m_advancedAction->setObjectName(QStringLiteral("AdvancedAction"));
    m_advancedAction->setToolTip(QStringLiteral("Advanced Search options"));
    m_advancedAction->setIcon(Images16().Icon(AdvancedImage));
    // A click switches the check mark before triggered is sent, so AdvancedActionExecute can read
    // from it whether to open or close the options.
    m_advancedAction->setCheckable(true);
    connect(m_advancedAction, &QAction::triggered, this, &TSchedulePage::AdvancedActionExecute);
    const auto makeButton = [this](QAction *action, const char *name) {
        auto *button = new QToolButton(m_searchPanel);
        button->setObjectName(QString::fromLatin1(name));
        // The button takes text, icon, tool tip and enabled state from its action;
        // SearchActionUpdate therefore changes the action alone.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setIconSize(Images16().IconSize());
        return button;
    };
    m_searchButton = makeButton(m_searchAction, "SearchButton");
    m_advancedButton = makeButton(m_advancedAction, "AdvancedButton");
    ClickOnEnter(m_searchButton);
    ClickOnEnter(m_advancedButton);
    m_nothingFound = new QLabel(m_searchPanel);
    m_nothingFound->setObjectName(QStringLiteral("NothingFoundLabel"));
    m_nothingFound->hide();

    // A child of the page and not of the bar, which would cut it off at its lower edge.
    m_searchOptionsFrame = new TScheduleSearchOptionsFrame(this);
    m_searchOptionsFrame->hide();
    // Watched for being hidden, by whatever way, so that the Advanced button comes up again.
    m_searchOptionsFrame->installEventFilter(this);
    connect(m_searchOptionsFrame, &TScheduleSearchOptionsFrame::OptionClicked, this,
            &TSchedulePage::SearchOptionClicked);
    connect(m_searchOptionsFrame, &TScheduleSearchOptionsFrame::CloseClicked, this,
            &TSchedulePage::SearchOptionsFrameCloseButtonClick);
    // The options close when the focus leaves them.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // No new focus widget, as when another application is activated, leaves the options open;
        // so does a move of the focus within them.
        if (m_searchOptionsFrame->isVisible() && now && now != m_searchOptionsFrame
            && !m_searchOptionsFrame->isAncestorOf(now))
            HideSearchOptions();
    });
}

void TSchedulePage::CreateSearchGrid()
{
    m_searchGrid->View()->setObjectName(QStringLiteral("SearchView"));
    m_searchModel = new QStandardItemModel(0, SearchColumnCount, this);
    SetColumnHeader(*m_searchModel, TColumnTable<TSearchResult>(SearchColumns));
    m_searchGrid->SetModel(m_searchModel);
    ApplyGridViewDefaults(m_searchGrid, false);
    m_searchGrid->SetRowSelect(true);
    m_searchGrid->SetGridLines(DataGrid::GridLines::None);
    m_searchGrid->SetGroupByBoxVisible(false);
    m_searchGrid->SetColumnAutoWidth(true);
    m_searchGrid->SetPreviewColumn(DescriptionColumn);
    // Needs the model's columns in place, so it comes after SetModel.
    HideColumnsNotShown(*m_searchGrid, TColumnTable<TSearchResult>(SearchColumns));
    m_highlight = new TGridHighlightDelegate(m_searchGrid);
    m_highlight->SetHighlightColumns({SubjectColumn, DescriptionColumn, NotesColumn, VINNumberColumn});
    // The icon goes with the subject alone; -1 stands for no icon.
    m_highlight->SetIconProvider([](int, int column, bool) { return column == SubjectColumn ? AppointmentImage : -1; });
    // The row is the view's; SearchViewCellDblClick converts it to the model's.
    connect(m_searchGrid->View(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { SearchViewCellDblClick(index.row()); });
    m_searchGrid->installEventFilter(this);
}

// The focus leaves the page's children while the page itself is going.
TSchedulePage::~TSchedulePage()
{
    disconnect(m_focusWatch);
}

void TSchedulePage::LoadInstallers(const TSchedulerEvent &event)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    // This list is shared through the data module and is emptied first: an event without an
    // install, or one whose install is not found, must not keep the installers of the appointment
    // before it.
    kxEmployeeArray *installers = data->GetCurrentInstallers();
    installers->Clear();
    if (event.IsNull(QStringLiteral("InstallId")))
        return;
    if (kxScheduledInstall5 *install = data->FindInstallForEvent(event, false))
        installers->Assign(install->GetInstallers());
}

void TSchedulePage::SchedulerBeforeEditing(TSchedulerEvent &event, bool &allow, bool inPlace)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    // An edit is no drag: the id remembered from the last one and the leave to change bays are
    // both taken back.
    m_dragEvent = 0;
    data->SetBaysMayChange(false);
    data->GetCurrentInstallers()->Clear();
    LoadInstallers(event);
    // Editing in place stays with the scheduler. For any other edit it is told no, and the
    // appointment opens in the page's choice of editor instead.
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
    // Must be asked before the editor opens, since saving puts the event into the storage and it
    // would no longer look new.
    const bool isNew = !data->SchedulerStorage().FindEvent(event.Id());
    const TSchedulerEvent *posted = &event;
    if (HasTransactionEditorFactory()) {
        data->EditAppointment(event);
        // The transaction editor may post another event than the one passed in, or none, so the
        // check below goes by what the data module reports.
        posted = data->EditorEvent();
    } else {
        // Until the transaction editor is there, the scheduler's own editor.
        ShowSchedulerEventEditor(data->SchedulerStorage(), event, this);
    }
    // A new appointment that was cancelled is not in the storage, and the view then stays where it
    // is.
    if (isNew && posted && data->SchedulerStorage().FindEvent(posted->Id()))
        ShowNewAppointment(posted->Id());
}

void TSchedulePage::ShowNewAppointment(qint64 id)
{
    TSchedulingData *data = SchedulingData();
    const TSchedulerEvent *event = data ? data->SchedulerStorage().FindEvent(id) : nullptr;
    if (!event)
        return;
    // A move to another day refills the storage from the cache: find the
    // appointment again by its install id.
    const QVariant installId =
        event->IsNull(QStringLiteral("InstallId")) ? QVariant() : event->CustomField(QStringLiteral("InstallId"));
    // Read now, like the install id above: once the day changes, the pointer to the event may no
    // longer be valid.
    const QDate day = FromDateTime(event->Start).date();
    // If the day is already in view nothing is reloaded and the event found above still holds.
    if (!m_scheduler->SelectedDays().contains(day)) {
        m_scheduler->GoToDate(day);
        // Looked up afresh because the move may have refilled the storage. The old id is tried
        // first, then the install id, which does not depend on the storage.
        event = data->SchedulerStorage().FindEvent(id);
        if (!event && installId.isValid()) {
            const TSchedulerStorage &storage = data->SchedulerStorage();
            for (int i = 0; i < storage.EventCount() && !event; ++i)
                if (!storage.Event(i).IsNull(QStringLiteral("InstallId"))
                    && storage.Event(i).CustomField(QStringLiteral("InstallId")) == installId)
                    event = &storage.Event(i);
        }
        if (!event)
            return;
    }
    // Clears the earlier selection, so that the new appointment is the only one selected.
    m_scheduler->ClearEventSelection();
    m_scheduler->SelectEvent(event->Id());
    m_scheduler->MakeEventVisible(event->Id());
}

void TSchedulePage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm())
        form->SetActiveNavigationGroup(QStringLiteral("SchedulingGroup"));
    TSchedulingData *data = SchedulingData();
    // The question makes sense only where QuickBooks is installed but not yet set up.
    if (!data || !data->IsQuickBooksInstalled() || data->IsQuickBooksConfigured())
        return;
    TqelSettings &settings = *data->GetSettings();
    if (!QBWizardPromptSetting.Get(settings))
        return;
    // Stored before the box opens, so the question is not repeated whatever the answer.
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
    // The setting says "above", the scheduler asks for "in the content", hence the negation.
    m_scheduler->SetAllDayEventsInContent(!AllDayEventsAboveSetting.Get(settings));
    m_scheduler->SetNavigationButtonsVisible(SchedulerNavigationButtonsSetting.Get(settings));
}

// Loads the options alone; ApplySettings then has to bring them to the scheduler.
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
    // The order matters: the shade comes from the new palette, the heights from the edit in its
    // new font, and the positions from the sizes that result.
    ShadeSearchBar();
    LayoutSearchFrame();
    SearchPanelResize();
}

void TSchedulePage::Print()
{
    // Set for every print, as the link lives as long as the page and would otherwise carry an old
    // date.
    m_scheduleLink->SetCreationDate(QDateTime::currentDateTime());
    if (IApplicationServices *app = ApplicationServices())
        app->PreviewReport(m_scheduleLink.get(), true, true);
}

void TSchedulePage::RefreshPage()
{
    TBasePage::RefreshPage();
    // Options, then settings, then appointments: ApplySettings reads the options just loaded, and
    // LoadSchedule starts from the date the scheduler shows after it.
    LoadLayout();
    ApplySettings();
    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedule(true, ToDate(m_scheduler->FirstVisibleDate()));
}

void TSchedulePage::CancelSearch()
{
    m_nothingFound->hide();
    if (m_searchFrame)
        m_searchFrame->ClearSearch();
    ShowScheduler();
}

// Hides the results without emptying them; the rows stay in the model until the next search fills
// it.
void TSchedulePage::ShowScheduler()
{
    m_searchGrid->hide();
    m_scheduler->show();
    SearchActionUpdate();
}

// --- The search bar ----------------------------------------------------------------

int TSchedulePage::ChooseSearchFrameClass()
{
    // The stored kind counts only if it can be used now. With work orders (1) stored but
    // QuickBooks not configured, the switch falls through to the end and gives the VIN search (2).
    TSchedulingData *data = SchedulingData();
    const bool quickBooks = data && data->IsQuickBooksConfigured();
    // The customer search needs the customer picker as well.
    const bool customers = quickBooks && HasScheduleCustomerPicker();
    switch (data ? ScheduleSearchSetting.Get(*data->GetSettings()) : -1) {
    case CustomerSearch:
        if (customers)
            return CustomerSearch;
        break;
    case WorkOrderSearch:
        if (quickBooks)
            return WorkOrderSearch;
        break;
    case VinSearch: return VinSearch;
    case TextSearch: return TextSearch;
    default: break;
    }
    return customers ? CustomerSearch : VinSearch;
}

TScheduleSearchBaseFrame *TSchedulePage::GetSearchFrame()
{
    // Made on first use and kept until another kind is chosen.
    if (m_searchFrame)
        return m_searchFrame;
    // A kind picked in the options goes before the stored one.
    const int kind = m_searchFrameKind >= 0 ? m_searchFrameKind : ChooseSearchFrameClass();
    switch (kind) {
    case CustomerSearch: m_searchFrame = new TScheduleCustomerSearchFrame(m_searchPanel); break;
    case WorkOrderSearch: m_searchFrame = new TScheduleWorkOrderSearchFrame(m_searchPanel); break;
    case TextSearch: m_searchFrame = new TScheduleTextSearchFrame(m_searchPanel); break;
    default: m_searchFrame = new TScheduleVinSearchFrame(m_searchPanel); break;
    }
    if (TSchedulingData *data = SchedulingData())
        ScheduleSearchSetting.Set(*data->GetSettings(), m_searchFrame->Kind());
    // The options show the kind really made, which may differ from the stored one when that could
    // not be used.
    m_searchOptionsFrame->CheckOption(m_searchFrame->Kind());
    m_searchFrame->OnSearchEditKeyUp = [this](int key) { SearchEditKeyUp(key); };
    // Follows every change of the text, while the line below reacts to typing alone: text set by
    // the program does not hide the message.
    connect(m_searchFrame->GetSearchEdit(), &QLineEdit::textChanged, this, &TSchedulePage::SearchActionUpdate);
    connect(m_searchFrame->GetSearchEdit(), &QLineEdit::textEdited, m_nothingFound, &QWidget::hide);
    m_nothingFound->hide();
    // Tab goes from the term to the buttons that search with it.
    QWidget::setTabOrder(m_searchFrame->GetSearchEdit(), m_searchButton);
    QWidget::setTabOrder(m_searchButton, m_advancedButton);
    m_searchFrame->setFixedWidth(TScheduleSearchBaseFrame::EditWidth);
    LayoutSearchFrame();
    // Sets the height in the bar only; SearchPanelResize below finds the horizontal place.
    m_searchFrame->move(m_searchFrame->x(), BarGap);
    m_searchFrame->show();
    SearchPanelResize();
    SearchActionUpdate();
    return m_searchFrame;
}

void TSchedulePage::LayoutSearchFrame()
{
    if (!m_searchFrame)
        return;
    const int height = m_searchFrame->GetEditHeight();
    m_searchFrame->setFixedHeight(height);
    // A new height sends a resize event, which leads through SearchPanelResize back here. That
    // ends at once, because setting the same height again changes nothing.
    m_searchPanel->setFixedHeight(height + 2 * BarGap);
    m_advancedButton->setFixedHeight(height);
    m_searchButton->setFixedHeight(height);
}

void TSchedulePage::SearchPanelResize()
{
    const int right = m_searchPanel->width();
    // The widths depend on the captions, and "Search" may have become "Cancel", so they are
    // measured before anything is placed.
    m_advancedButton->adjustSize();
    m_searchButton->adjustSize();
    // Placed from the right edge leftwards, each by its neighbour: in a bar 800 wide, an Advanced
    // button of 90 stands at 800 - 4 - 90 = 706, a Search button of 70 at 706 - 4 - 70 = 632, and
    // a frame of 200 at 428.
    m_advancedButton->move(right - BarGap - m_advancedButton->width(), BarGap);
    m_searchButton->move(m_advancedButton->x() - BarGap - m_searchButton->width(), BarGap);
    if (m_searchFrame)
        m_searchFrame->move(m_searchButton->x() - BarGap - m_searchFrame->width(), BarGap);
    LayoutSearchFrame();
    m_nothingFound->adjustSize();
    const int left = m_searchFrame ? m_searchFrame->x() : m_searchButton->x();
    // Left of the frame and centred on the buttons: with a button 24 high and a label of 16, its
    // top is at 4 + (24 - 16) / 2 = 8.
    m_nothingFound->move(left - BarGap - m_nothingFound->width(),
                         BarGap + (m_searchButton->height() - m_nothingFound->height()) / 2);
}

void TSchedulePage::SearchEditKeyUp(int key)
{
    // Enter counts only when the frame can search with what has been typed.
    if (key == Qt::Key_Escape || ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_searchFrame->CanSearch())) {
        // The action's state is brought up to date first, since it decides whether the key does
        // anything.
        SearchActionUpdate();
        if (m_searchAction->isEnabled())
            m_searchAction->trigger();
    }
}

void TSchedulePage::SearchOptionClicked(int kind)
{
    m_nothingFound->hide();
    delete m_searchFrame;
    // Must be cleared before GetSearchFrame, which would otherwise return the deleted frame.
    m_searchFrame = nullptr;
    m_searchFrameKind = kind;
    GetSearchFrame();
    HideSearchOptions();
}

void TSchedulePage::SearchOptionsFrameCloseButtonClick()
{
    HideSearchOptions();
}

void TSchedulePage::HideSearchOptions()
{
    m_searchOptionsFrame->hide();
    AdvancedActionUpdate();
}

void TSchedulePage::AdvancedActionExecute()
{
    // The lower right corner of the button in the page's coordinates. The options hang from it
    // with their right edges in line: a corner at 796 and a width of 300 put them at 496.
    const QPoint corner = m_advancedButton->mapTo(this, QPoint(m_advancedButton->width(), m_advancedButton->height()));
    m_searchOptionsFrame->move(corner.x() - m_searchOptionsFrame->width(), corner.y());
    m_searchOptionsFrame->setVisible(m_advancedAction->isChecked());
    if (m_searchOptionsFrame->isVisible()) {
        m_searchOptionsFrame->raise();
        // With the focus inside, the watch set up in CreateSearchBar can tell when it leaves and
        // close the options.
        m_searchOptionsFrame->setFocus();
    }
}

void TSchedulePage::AdvancedActionUpdate()
{
    // Changing the check mark this way sends no triggered signal, so AdvancedActionExecute is not
    // run again.
    m_advancedAction->setChecked(m_searchOptionsFrame->isVisible());
}

void TSchedulePage::SearchActionUpdate()
{
    if (!m_searchFrame)
        return;
    // Enabled also when the text cannot be searched for, as long as an earlier search is there to
    // be cancelled.
    m_searchAction->setEnabled(m_searchFrame->CanSearch() || m_searchFrame->HasSearchTerm());
    // The button cancels while the field still shows the term that was searched: after a search
    // for "civic", "Civic" offers Cancel and "civic si" offers Search again.
    const bool cancel = m_searchFrame->HasSearchTerm()
                        && m_searchFrame->GetEditText().trimmed().compare(m_searchFrame->GetSearchTerm(),
                                                                          Qt::CaseInsensitive) == 0;
    m_searchAction->setText(cancel ? QStringLiteral("Cancel") : QStringLiteral("Search"));
    m_searchAction->setToolTip(cancel ? QStringLiteral("Cancel Search") : QStringLiteral("Search for Term"));
    m_searchAction->setIcon(Images16().Icon(cancel ? CancelImage : SearchImage));
}

void TSchedulePage::SearchActionExecute()
{
    TScheduleSearchBaseFrame &frame = *GetSearchFrame();
    // Brings caption and icon up to date on every way out, the early return included.
    struct UpdateAtEnd {
        TSchedulePage *page;
        ~UpdateAtEnd() { page->SearchActionUpdate(); }
    } update{this};
    // The same term again means cancel, matching the caption the button shows.
    if (frame.HasSearchTerm() && frame.GetEditText().compare(frame.GetSearchTerm(), Qt::CaseInsensitive) == 0) {
        frame.ClearSearch();
        ShowScheduler();
        return;
    }
    m_nothingFound->hide();
    frame.Search();
    kxScheduledInstall5Array &results = *frame.GetResults();
    // Without a hit the page keeps showing what it showed before, the scheduler or earlier
    // results, and just adds the message.
    if (results.Count() == 0) {
        // Red alone says nothing to whoever cannot tell it from black.
        m_nothingFound->setText(
            QStringLiteral("No appointments found for \"%1\"").arg(frame.GetEditText().trimmed()));
        // The label is measured and placed by its new text before it appears.
        SearchPanelResize();
        m_nothingFound->show();
    } else if (results.Count() == 1) {
        // A single hit needs no list and is opened in the scheduler directly.
        GoToAppointment(*results.GetItems(0));
    } else if (results.Count() > 1) {
        ShowSearchResults(results);
        m_searchGrid->View()->setFocus();
    }
}

// --- The result grid -----------------------------------------------------------------

void TSchedulePage::ShowSearchResults(kxScheduledInstall5Array &results)
{
    {
        const BusyCursorScope busy;
        // Held back while the rows are filled, so that the grid is not repainted for every cell.
        m_searchGrid->setUpdatesEnabled(false);
        // Drops the rows of the last search before the new ones are made.
        m_searchModel->setRowCount(0);
        m_searchModel->setRowCount(results.Count());
        for (int i = 0; i < results.Count(); ++i)
            FillResultRow(i, *results.GetItems(i));
        // The term as the frame searched for it, which the delegate marks in the subject,
        // description, notes and VIN columns.
        m_highlight->SetSearchText(m_searchFrame ? m_searchFrame->GetSearchTerm() : QString());
        m_searchGrid->setUpdatesEnabled(true);
    }
    FocusFirstDataRow(m_searchGrid);
    m_searchGrid->show();
    m_scheduler->hide();
    UpdateWatermark();
}

void TSchedulePage::FillResultRow(int row, kxScheduledInstall5 &install)
{
    TSchedulingData *data = SchedulingData();
    QStringList installers;
    kxEmployeeArray &technicians = *install.GetInstallers();
    for (int i = 0; i < technicians.Count(); ++i)
        installers << technicians.GetItems(i)->Name;
    QString label;
    // An install stores its label as a colour; the first label of that colour gives the name. A
    // colour that no label has leaves the cell empty.
    for (const TSchedulerLabel &candidate : SchedulerLabels()) {
        if (candidate.Color == install.LabelColor) {
            label = candidate.Caption;
            break;
        }
    }
    const QStringList states = SchedulerShowTimeAsTexts();
    // The state is used as an index into the texts. Values outside 1 to 3 get the first text: 2
    // gives the third, 7 the first.
    const QString state = install.State >= 1 && install.State <= 3 ? states.at(install.State) : states.at(0);
    const TSearchResult result{install, *install.GetScheduledVehicle(),
                               data ? TSchedulingData::GetBayNames(install.Bays, data->SchedulerStorage())
                                    : install.Bays,
                               installers.join(QStringLiteral(", ")), label, state};
    const QList<QStandardItem *> items = ColumnItems(TColumnTable<TSearchResult>(SearchColumns), result);
    // The model takes ownership of the items, so they are not deleted here.
    for (int column = 0; column < SearchColumnCount; ++column)
        m_searchModel->setItem(row, column, items[column]);
}

void TSchedulePage::SearchViewCellDblClick(int viewRow)
{
    // The grid's rows can stand in another order than the model's; the model's row is also the
    // index in the results, as ShowSearchResults fills them in step.
    const int row = m_searchGrid->SourceRow(viewRow);
    kxScheduledInstall5Array *results = m_searchFrame ? m_searchFrame->GetResults() : nullptr;
    // The results belong to the frame and may have changed since the grid was filled, so the row
    // is checked against their present count.
    if (results && row >= 0 && row < results->Count())
        GoToAppointment(*results->GetItems(row));
}

void TSchedulePage::GoToAppointment(const kxScheduledInstall5 &install)
{
    // The move loads the month through the day selection.
    m_scheduler->GoToDate(FromDateTime(install.StartTime).date());
    TSchedulingData *data = SchedulingData();
    if (data) {
        const TSchedulerStorage &storage = data->SchedulerStorage();
        // The storage has its own event ids, so the appointment is found by its install id. If it
        // is not there, the scheduler still opens on its day and the search is kept.
        for (int i = 0; i < storage.EventCount(); ++i) {
            const TSchedulerEvent &event = storage.Event(i);
            if (!event.IsNull(QStringLiteral("InstallId"))
                && event.CustomField(QStringLiteral("InstallId")).toInt() == install.InstallId) {
                m_scheduler->ClearEventSelection();
                m_scheduler->SelectEvent(event.Id());
                m_scheduler->MakeEventVisible(event.Id());
                // The install passed in may be one of the frame's results, so it is not used after
                // this call.
                if (m_searchFrame)
                    m_searchFrame->ClearSearch();
                break;
            }
        }
    }
    ShowScheduler();
}

void TSchedulePage::UpdateWatermark()
{
    SetGridWatermark(m_searchGrid, SearchWatermark);
}

void TSchedulePage::resizeEvent(QResizeEvent *event)
{
    TBasePage::resizeEvent(event);
    // The options are placed once, when they open, and would not follow the button to its new
    // place. The pointer is tested because a resize can come before the bar is made.
    if (m_searchOptionsFrame && m_searchOptionsFrame->isVisible())
        HideSearchOptions();
}

bool TSchedulePage::eventFilter(QObject *watched, QEvent *event)
{
    // Handles the events of the bar, the options and the grid, and passes each of them on to the
    // base class, so nothing is swallowed.
    if (watched == m_searchPanel && event->type() == QEvent::Resize) {
        SearchPanelResize();
    } else if (watched == m_searchOptionsFrame && event->type() == QEvent::Hide) {
        AdvancedActionUpdate();
    } else if (watched == m_searchGrid && event->type() == QEvent::Resize) {
        TMainForm *form = MainForm();
        // The watermark is left alone while another page is in front.
        if (form && form->GetActivePage() == this)
            UpdateWatermark();
    }
    return TBasePage::eventFilter(watched, event);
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
    // The type is tested before the cast, which is valid for private messages alone. Other events
    // and messages go on to the base class.
    if (event->type() == PrivateMessageEvent::EventType()
        && static_cast<PrivateMessageEvent *>(event)->Message() == WM_RELOAD_SCHEDULE) {
        WMReloadSchedule();
        return;
    }
    TBasePage::customEvent(event);
}

} // namespace korv
