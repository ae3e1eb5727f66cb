#include "fMain.h"
#include "ui_fMain.h"

#include "AtomicFile.h"
#include "dmApplication.h"
#include "Exception.h"
#include "FormSaver.h"
#include "UserFile.h"
#include "LookController.h"
#include "GridViewDefaults.h"
#include "PrivateMessage.h"
#include "fBase.h"
#include "fLog.h"
#include "fNavigatorBase.h"
#include "fOptions.h"
#include "fSplash.h"
#include "fUpdate.h"
#include "qelEditFuncs.h"
#include "qelGridEditFuncs.h"
#include "qelHistory.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uDataFolders.h"
#include "uPageControl.h"
#include "uProgramTitle.h"
#include "uSettingKeys.h"
#include "uSkins.h"
#include "SafePath.h"
#include "uVehicleState.h"
#include "widgets/BarManager.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/GizmoPanel.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/NavigationBar.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonApplicationMenu.h"
#include "widgets/StatusBar.h"
#include "widgets/PrintingSystem.h"
#include "widgets/TaskDialog.h"
#include "CrashReporter.h"
#include "QuickBooksStatus.h"
#include "StartupChecks.h"
#include "kxMessageDispatcher.h"
#include "kxDocumentPaths.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicleFavorites.h"
#include "kxVehicleList.h"
#include "kxCommon_Intf.h"
#include "kxVehicles_Intf.h"
#include "uResizeThrottle.h"
#include "uUnopenedLink.h"
#include "uVehicleRequests.h"
#include "uVehicleSelectors.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QScopedValueRollback>
#include <QPointer>
#include <QApplication>
#include <QExposeEvent>
#include <QWindow>
#include <QComboBox>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QThread>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace korv {
namespace {

TMainForm *g_mainForm = nullptr;

const QString ToolbarsFile = QStringLiteral("ToolBars.dat");
constexpr int HistoryImageIndex = 35;
constexpr int MaxDropDownItems = 10;
constexpr int MaxGoToItemsBefore = 8;
constexpr int MaxGoToItemsAfter = 10;
constexpr int DefaultNavBarWidth = 230;
constexpr int LogPanelImageIndex = 125;
constexpr int TranslatePanelImageIndex = 48;
constexpr int TranslatePanelWidth = 280;
constexpr int StartupPauseMs = 400;
constexpr int ResizeGroupsIntervalMs = 1000;
// The private message of the first activation.
constexpr int WM_STARTUP = 0x800;

QString ShortClassName(const QMetaObject *meta)
{
    return QString::fromLatin1(meta->className()).section(QStringLiteral("::"), -1);
}

} // namespace

TMainForm *MainForm()
{
    return g_mainForm;
}

void SetProgramWideSwitches()
{
    // Grids that never get the common options still show the common text.
    DataGrid::SetDefaultEmptyText(QString::fromUtf16(EmptyGridText));
}

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::TMainForm>())
{
    // The form's own components, as its resource holds them.
    m_ui->setupUi(this);
    CreateLogPanel();
    CreateSelectors();
    CreateActions();
    CreateRibbon();
    CreateSkinMenus();
    CreateClassicToolBars();
    CreateNavigationGroups();
    CreateTranslatePanel();
    m_ui->PageControl->ImageOf = [](int index) { return Images16().Icon(index); };
    m_ui->PageControl->OnChanging = [this](TTabSheet *sheet) { return PageControlChanging(sheet); };
    connect(m_ui->PageControl, &TPageControl::Changed, this, &TMainForm::PageControlChanged);
    connect(m_ui->PageControl, &TPageControl::CloseRequested, this, &TMainForm::CloseTab);
    connect(m_ui->NavigationBar, &NavigationBar::ActiveGroupChanged, this, &TMainForm::NavigationGroupChanged);
    m_ui->NavBarSplitter->setStretchFactor(1, 1);
    m_ui->NavBarSplitter->setSizes({DefaultNavBarWidth, width() - DefaultNavBarWidth});
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::LockUpdates(bool locked)
{
    setUpdatesEnabled(!locked);
    // Updates turned back on paint the window's backing store, but a window
    // composed with a web view's surface can keep showing what it showed
    // before: it is exposed again as a whole, as when it is restored.
    QWindow *handle = windowHandle();
    if (!locked && handle && handle->isExposed()) {
        QExposeEvent exposed(QRegion(QRect(QPoint(), handle->size() * handle->devicePixelRatio())));
        QCoreApplication::sendEvent(handle, &exposed);
    }
}

void TMainForm::FormCreate()
{
    // The data module created below calls back into the window.
    g_mainForm = this;
    SetApplicationWindow(this);
    SetMainWindowTarget(this);
    RegisterMainFormUpdateLock([this](bool locked) { LockUpdates(locked); });
    BusyCursorScope busy;
    m_skinName.clear();
    InstallLook();

    SetSplash(QStringLiteral("Initialization application window..."), 15);
    m_ui->Ribbon->ApplicationMenu()->SetExtraPaneWidth(320);
    SetVistaFonts(this);

    NavigationBar *bar = m_ui->NavigationBar;
    bar->SetActiveGroup(Group(QStringLiteral("TasksGroup")));
    m_closingTab = false;
    m_activationOrder.clear();
    bar->SetIconSizes(24, 16);

    SetSplash(QStringLiteral("Loading data..."), 20);
    m_applicationData = std::make_unique<TApplicationData>();
    // Showing a vehicle builds and refreshes the vehicle category tree.
    IVehicleState *vehicles = m_applicationData->GetVehicleState();
    if (QObject *frame = m_vehicleCategoriesFrame; frame && vehicles) {
        connect(vehicles, &IVehicleState::VehicleTreeBuildRequested, frame,
                [frame] { QMetaObject::invokeMethod(frame, "BuildTree"); });
        connect(vehicles, &IVehicleState::VehicleTreeRefreshRequested, frame,
                [frame](bool vehicleShown) { QMetaObject::invokeMethod(frame, "RefreshTree", Q_ARG(bool, vehicleShown)); });
    }
    SetSplash(QString(), 50);

    setWindowTitle(ProgramTitle());
    m_ui->Ribbon->hide();

    // Without a connection or a session the window closes as soon as the
    // message loop runs, without being shown.
    if (m_applicationData->StartupAborted() || !m_applicationData->TryLogin()) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }

    m_showMainForm = true;

    // The window follows the vehicles shown elsewhere.
    m_receiver = std::make_unique<TkxMessageReceiver>();
    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        HandleDispatchedMessage(code, object);
    };
    m_applicationData->GetMessageDispatcher()->AddReceiver(m_receiver.get());
    if (MainFormSeams().ListenForVehicleRequests) {
        m_vehicleRequests = new TVehicleRequestServer(this);
        connect(m_vehicleRequests, &TVehicleRequestServer::VehicleRequested, this,
                [this](int first, int second) { PostPrivateMessage(this, WM_SHOW_VEHICLE, first, second); });
        m_vehicleRequests->Listen();
    }

    SetSplash(QStringLiteral("Loading settings..."), 65);
    LoadWindowSettings();
    m_windowSettingsLoaded = true;

    SetSplash(QStringLiteral("Setting primary identity..."), 75);
    // The program's title from here on (the start-up one only served the splash).
    ApplyTitles();
    ApplyRibbonLayout();
    m_formSaver = new TFormSaver(this);
    m_formSaver->setObjectName(QStringLiteral("FormSaver"));
    m_formSaver->SetAutomatic(false);
    m_formSaver->SetPath(QString::fromUtf16(ProgramKey) + QStringLiteral("Position\\"));
    m_formSaver->SetKey(QStringLiteral("MainForm"));
    m_formSaver->Load();

    SetSplash(QString(), 85);
    if (TNavigatorBaseFrame *favorites = GroupFrame(Group(QStringLiteral("FavoritesGroup"))))
        QMetaObject::invokeMethod(favorites, "BuildTree");
    RemoveStaleFtpLogs();

    SetSplash(QStringLiteral("Preparing vehicle lookup..."), 90);
    // Without a session (a window made for tests) there is nothing to look up.
    if (MainFormSeams().FillSelectorsAtStart && m_applicationData->GetSessionManager()->LoggedIn()) {
        // A failing lookup leaves the selectors empty; the start goes on.
        try {
            FillMakes();
        } catch (...) {
            CrashReporter::Instance().HandleException(std::current_exception());
        }
    }

    SetSplash(QStringLiteral("Preparing home page..."), 100);
    // The splash holds its last words a moment. Nothing re-enters the
    // half-built window meanwhile: a plain pause, and none without a splash.
    if (const auto &sleep = MainFormSeams().Sleep)
        sleep(StartupPauseMs);
    else if (SplashForm())
        QThread::msleep(StartupPauseMs);
    SetSplash(QString(), 100);
    UpdateActions();
    if (QAction *home = Action(QStringLiteral("HomePageAction")); home->isEnabled())
        home->trigger();
    ShowVehicleFromCommandLine(QCoreApplication::arguments());

    auto *updater = new QTimer(this);
    updater->setObjectName(QStringLiteral("ActionUpdateTimer"));
    updater->setInterval(250);
    connect(updater, &QTimer::timeout, this, &TMainForm::UpdateActions);
    updater->start();
}

void TMainForm::FormDestroy()
{
    m_destroying = true;
    m_ui->PageControl->OnChanging = nullptr;
    disconnect(m_ui->PageControl, nullptr, this, nullptr);
    disconnect(m_ui->NavigationBar, nullptr, this, nullptr);
    {
        MainFormUpdateScope freeze;
        // A start that ended before the window settings were loaded leaves
        // the stored ones alone.
        try {
            if (m_windowSettingsLoaded)
                SaveWindowSettings();
        } catch (const std::exception &error) {
            qWarning("korv: the window settings were not saved: %s", error.what());
        }
        // Each page saves its layout as it goes; one failing page stops
        // neither the others nor the shutdown.
        const QList<TTabSheet *> sheets = m_ui->PageControl->Sheets();
        for (TTabSheet *sheet : sheets) {
            try {
                sheet->FreePage();
            } catch (const std::exception &error) {
                qWarning("korv: a page failed as it was freed: %s", error.what());
            } catch (...) {
                qWarning("korv: a page failed as it was freed");
            }
        }
        m_activationOrder.clear();
        // The receiver leaves the dispatcher as it goes.
        m_receiver.reset();
        ClearHistoryItems(m_favoriteItems);
        ClearHistoryItems(m_backItems);
        ClearHistoryItems(m_forwardItems);
        ClearHistoryItems(m_goToItems);
    }
    // The data module goes after the window's own clean-up; its settings
    // write themselves back as they are freed.
    m_applicationData.reset();
    RegisterMainFormUpdateLock({});
    SetMainWindowTarget(nullptr);
    if (ApplicationWindow() == this)
        SetApplicationWindow(nullptr);
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

bool TMainForm::RibbonVisible() const
{
    return GetRibbon() && !GetRibbon()->isHidden();
}

void TMainForm::LogRemoteCall(const QString &method, qint64 bytes, qint64 duration)
{
    m_logFrame->InsertCall(method, bytes, duration);
}

namespace {

enum class TQuickBooksRule { None, Configured, Installed };

// One action of the window. An action that opens a page, activates a group
// or runs a registered handler is enabled only once that page, group frame
// or handler exists (MainFormTables.h).
struct ActionRow {
    const char *name;
    const char *caption;
    const char *hint;
    QKeySequence shortcut;
    int image;
    const char *page;    // the page class it opens, or null
    const char *group;   // the navigation group it activates, or null
    bool handler;        // its effect is registered by a later subsystem
    TQuickBooksRule quickBooks;
};

constexpr TQuickBooksRule None = TQuickBooksRule::None;
constexpr TQuickBooksRule Configured = TQuickBooksRule::Configured;
constexpr TQuickBooksRule Installed = TQuickBooksRule::Installed;

const std::vector<ActionRow> &ActionRows()
{
    const auto key = [](Qt::KeyboardModifiers modifiers, Qt::Key k) { return QKeySequence(QKeyCombination(modifiers, k)); };
    static const std::vector<ActionRow> rows = {
        {"PrinterSetupAction", "Printer &Setup", "Printer Setup", {}, 1, nullptr, nullptr, false, None},
        {"PrintAction", "&Print", "Print", key(Qt::ControlModifier, Qt::Key_P), 0, nullptr, nullptr, false, None},
        {"ExitAction", "E&xit", "Exit", key(Qt::AltModifier, Qt::Key_F4), 2, nullptr, nullptr, false, None},
        {"UndoAction", "&Undo", "Undo", key(Qt::ControlModifier, Qt::Key_Z), 3, nullptr, nullptr, false, None},
        {"RedoAction", "&Redo", "Redo", key(Qt::ControlModifier, Qt::Key_Y), 4, nullptr, nullptr, false, None},
        {"CutAction", "Cu&t", "Cut", key(Qt::ControlModifier, Qt::Key_X), 5, nullptr, nullptr, false, None},
        {"CopyAction", "&Copy", "Copy", key(Qt::ControlModifier, Qt::Key_C), 6, nullptr, nullptr, false, None},
        {"PasteAction", "&Paste", "Paste", key(Qt::ControlModifier, Qt::Key_V), 7, nullptr, nullptr, false, None},
        {"DeleteAction", "&Delete", "Delete", key({}, Qt::Key_Delete), 8, nullptr, nullptr, false, None},
        {"SelectAllAction", "Select All", "Select All", key(Qt::ControlModifier, Qt::Key_A), 9, nullptr, nullptr, false, None},
        {"StatusBarAction", "&Status Bar", "Status Bar", {}, 11, nullptr, nullptr, false, None},
        {"RefreshAction", "&Refresh", "Refresh", key({}, Qt::Key_F5), 12, nullptr, nullptr, false, None},
        {"AddFavoriteAction", "&Add to Favorites...", "Add Current Vehicle to Favorites", {}, 15, nullptr, nullptr,
         false, None},
        {"OrganizeFavoritesAction", "&Organize Favorites...", "Organize Favorites", {}, 16, nullptr, nullptr, false,
         None},
        {"BackAction", "&Back", "Back", key(Qt::AltModifier, Qt::Key_Left), 18, nullptr, nullptr, false, None},
        {"ForwardAction", "&Forward", "Forward", key(Qt::AltModifier, Qt::Key_Right), 19, nullptr, nullptr, false, None},
        {"GoToAction", "&Go To", "", {}, -1, nullptr, nullptr, false, None},
        {"HomePageAction", "&Home Page", "", key(Qt::AltModifier, Qt::Key_Home), 20, "THomePage", nullptr, false, None},
        {"StandardAction", "&Standard", "Standard", {}, -1, nullptr, nullptr, false, None},
        {"Office10Action", "&Office XP", "Office XP", {}, -1, nullptr, nullptr, false, None},
        {"Office11Action", "O&ffice 2003", "Office 2003", {}, -1, nullptr, nullptr, false, None},
        {"Office12Action", "Office 2007", "Office 2007", {}, -1, nullptr, nullptr, false, None},
        {"SelectVehicleAction", "&Select a Vehicle", "Select a Vehicle", key(Qt::ControlModifier, Qt::Key_S), 21, "TSelectPage",
         nullptr, false, None},
        {"BrowseVehiclesAction", "&Vehicles", "Browse All Vehicles", key(Qt::ControlModifier, Qt::Key_B), 22, "TBrowsePage",
         nullptr, false, None},
        {"ViewDocumentsAction", "Technical Diagrams", "View All Documents", key(Qt::ControlModifier, Qt::Key_D), 23, nullptr,
         "DocumentsGroup", false, None},
        {"ViewProductsAction", "&Products", "View All Products", key(Qt::ControlModifier, Qt::Key_R), 45, nullptr,
         "ProductsGroup", false, None},
        {"UpdatesAction", "Check for &Updates", "Check for Updates", {}, 24, nullptr, nullptr, false, None},
        {"OptionsAction", "&Application Options", "Application Options", key({}, Qt::Key_F10), 25, nullptr, nullptr, false,
         None},
        {"WebsiteAction", "", "", {}, 26, nullptr, nullptr, false, None},
        {"ApplicationSupportAction", "&Software Support", "Application Support", {}, 78, nullptr, nullptr, false, None},
        {"VehicleSupportAction", "&Vehicle Support", "Send an email to vehicle support", {}, 77, nullptr, nullptr,
         false, None},
        {"UpdatedDataAction", "&Updated Data Statistics", "Updated Data Statistics", {}, 30, nullptr, nullptr, true,
         None},
        {"AboutAction", "", "", {}, 31, nullptr, nullptr, true, None},
        {"DisplayInfoAction", "Go", "Display Vehicle Information", {}, 42, nullptr, nullptr, false, None},
        {"LogAction", "Method Call &Log", "View Log", key(Qt::ControlModifier, Qt::Key_L), 125, nullptr, nullptr, false, None},
        {"CommunityAction", "Installer Forums", "Browse Community Forums", key(Qt::ControlModifier, Qt::Key_O), 46, nullptr,
         "CommunityGroup", false, None},
        {"InstallsAction", "My Installs", "Browse Custom Installations", {}, 40, nullptr, "InstallsGroup", false, None},
        {"SchedulingAction", "Install &Schedule", "Show Schedule", {}, 76, "TSchedulePage", "SchedulingGroup", false,
         None},
        {"HelpAction", "", "Display the application help file", {}, 28, nullptr, nullptr, false, None},
        {"SubmitSolutionAction", "&Submit Solution", "Submit a solution to an integration issue", {}, 81, nullptr,
         nullptr, false, None},
        {"TranslationAction", "&Translation", "", key(Qt::ControlModifier, Qt::Key_T), 48, nullptr, nullptr, true, None},
        {"TranslateAction", "&Translate", "Translate the Selected Text", key(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T), 48,
         nullptr, nullptr, false, None},
        {"SolversAction", "Installer Toolbox", "View Problem Solvers", {}, 82, nullptr, "SolversGroup", false, None},
        {"SearchAction", "Search", "", key(Qt::ControlModifier, Qt::Key_F), 74, nullptr, nullptr, false, None},
        {"SchedulingOptionsAction", "Sales && Sc&heduling Options", "Display options for scheduling", {}, 97, nullptr,
         nullptr, true, None},
        {"QuickBooksWizardAction", "QuickBooks Setup Wizard", "Launch a wizard to help you setup QuickBooks integration",
         {}, 119, nullptr, nullptr, true, Installed},
        {"NpdReportAction", "NPD Report", "", {}, 129, nullptr, nullptr, true, Configured},
        {"ParloAction", "Live Chat", "Chat live with MECP certified installers", {}, 72, nullptr, nullptr, false, None},
        {"QuickSearchAction", "Quick Search", "", {}, -1, nullptr, nullptr, false, None},
        {"ViewManufacturersAction", "Industry Directory", "", {}, 133, "TManufacturersPage", nullptr, true, None},
        {"MECPAction", "MECP Documentation", "", {}, 134, nullptr, nullptr, false, None},
        {"ContactInfoAction", "Contact Information", "", {}, 136, nullptr, nullptr, false, None},
        {"NewInvoiceAction", "New Invoice", "Create a new invoice", {}, 120, nullptr, nullptr, true, Configured},
        {"NewWorkOrderAction", "New Work Order", "Create a new work order", {}, 121, nullptr, nullptr, true, Configured},
        {"NewEstimateAction", "New Estimate", "Create a new estimate", {}, 122, nullptr, nullptr, true, Configured},
        {"BrowseInvoicesAction", "Browse Transactions", "Browse existing invoices, estimates, and work orders", {}, 124,
         nullptr, "InvoicesGroup", false, None},
        {"NewAppointmentAction", "New Appointment", "Schedule a new appointment", {}, 123, "TSchedulePage", nullptr,
         true, None},
        {"InstallerActivityAction", "Installer History", "Report and chart on installer activity", {}, 110, nullptr,
         nullptr, true, None},
        {"RecycleQBAction", "Recycle QuickBooks Data",
         "Click to recycle QuickBooks data, ensuring the latest data from QuickBooks is available", {}, 58, nullptr,
         nullptr, true, Configured},
        {"ReceivePaymentsAction", "Receive Payments", "", {}, 117, nullptr, nullptr, true, Configured},
        {"CustomersAction", "Browse Customers", "", {}, 126, "TCustomersPage", nullptr, false, Configured},
        {"BrowsePaymentsAction", "Browse Payments", "", {}, 127, nullptr, "PaymentsGroup", false, Configured},
        {"PaymentReportAction", "Payment History", "", {}, 128, nullptr, nullptr, true, Configured},
        {"TransactionReportAction", "Transaction History", "", {}, 60, nullptr, nullptr, true, Configured},
    };
    return rows;
}

const ActionRow *FindActionRow(const QString &name)
{
    for (const ActionRow &row : ActionRows()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// The maker's addresses; deployment settings, each defaulting to the
// maker's domain.
const TSettingKey<QString> VehicleSupportAddressSetting{u"VehicleSupportAddress", QStringLiteral("vehicles@quellton.com")};
const TSettingKey<QString> SolutionAddressSetting{u"SolutionAddress", QStringLiteral("solutions@quellton.com")};
const TSettingKey<QString> CertificationSiteSetting{u"CertificationSite", QStringLiteral("https://mecp.quellton.com")};
const TSettingKey<QString> EnableUACArticleSetting{u"EnableUACArticle",
                                                   QStringLiteral("https://www.quellton.com/support/enable-uac")};
const TSettingKey<QString> QuickBooksUACArticleSetting{
    u"QuickBooksUACArticle", QStringLiteral("https://www.quellton.com/support/quickbooks-uac")};
const TSettingKey<QString> PrinterNameSetting{u"PrinterName", QString()};
const TSettingKey<bool> PrintPortraitSetting{u"PrintPortrait", true};

const QString MakerName = QStringLiteral("Quellton");

void FillSalesBar(TMainForm *form, RibbonGroup *group);
const QString ChatProgramName = QStringLiteral("parlochat");

// A second action that runs `source` under another caption (a navigation
// link or ribbon button whose text differs from the action's), following
// its state.
QAction *ProxyAction(QAction *source, const QString &caption, const QString &name, QObject *owner)
{
    auto *proxy = new QAction(caption, owner);
    proxy->setObjectName(name);
    const auto follow = [source, proxy] {
        proxy->setIcon(source->icon());
        proxy->setEnabled(source->isEnabled());
        proxy->setVisible(source->isVisible());
        proxy->setToolTip(source->toolTip());
        proxy->setStatusTip(source->statusTip());
    };
    follow();
    QObject::connect(source, &QAction::changed, proxy, follow);
    QObject::connect(proxy, &QAction::triggered, source, &QAction::trigger);
    return proxy;
}

} // namespace

TMainFormSeams &MainFormSeams()
{
    static TMainFormSeams seams;
    return seams;
}

bool OpenLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    if (const auto &seam = MainFormSeams().OpenLink) {
        seam(url);
        return true;
    }
    // The browser started for it may outlive korv.
    return OpenWithDesktop(url);
}

void TMainForm::SetActiveNavigationGroup(const QString &objectName)
{
    if (NavigationGroup *group = Group(objectName))
        m_ui->NavigationBar->SetActiveGroup(group);
}

void TMainForm::CreateActions()
{
    for (const ActionRow &row : ActionRows()) {
        auto *action = new QAction(QString::fromLatin1(row.caption), this);
        action->setObjectName(QString::fromLatin1(row.name));
        const QString hint = QString::fromLatin1(row.hint);
        if (!hint.isEmpty()) {
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
        if (!row.shortcut.isEmpty())
            action->setShortcut(row.shortcut);
        if (row.image >= 0) {
            action->setIcon(Images16().Icon(row.image));
            action->setProperty("ImageIndex", row.image);
        }
        addAction(action);
    }
    Action(QStringLiteral("StatusBarAction"))->setCheckable(true);
    Action(QStringLiteral("LogAction"))->setCheckable(true);
    Action(QStringLiteral("TranslationAction"))->setCheckable(true);

    // The help file is not part of every installation; without it the help
    // commands are hidden.
    QAction *help = Action(QStringLiteral("HelpAction"));
    help->setText(QStringLiteral("%1 &Help").arg(MenuText(ProgramShortTitle())));
    const QString helpFile = GetAppDir() + QStringLiteral("KORV.chm");
    const bool helpExists = QFileInfo::exists(helpFile);
    help->setVisible(helpExists);
    Action(QStringLiteral("ContactInfoAction"))->setVisible(helpExists);
    const auto openHelp = [helpFile] { OpenWithDesktop(QUrl::fromLocalFile(helpFile)); };
    connect(help, &QAction::triggered, this, openHelp);
    // Help topics cannot be addressed from outside the file: it opens.
    connect(Action(QStringLiteral("ContactInfoAction")), &QAction::triggered, this, openHelp);

    CreateMenus();
    ConnectActions();
}

void TMainForm::CreateMenus()
{
    // History: Back and Forward with their drop-downs, and the "Go To" menu.
    m_backMenu = new QMenu(this);
    m_backMenu->setObjectName(QStringLiteral("BackMenu"));
    connect(m_backMenu, &QMenu::aboutToShow, this, &TMainForm::BuildBackMenu);
    m_forwardMenu = new QMenu(this);
    m_forwardMenu->setObjectName(QStringLiteral("ForwardMenu"));
    connect(m_forwardMenu, &QMenu::aboutToShow, this, &TMainForm::BuildForwardMenu);
    m_goToMenu = new QMenu(this);
    m_goToMenu->setObjectName(QStringLiteral("GoToMenu"));
    m_goToMenu->addAction(Action(QStringLiteral("BackAction")));
    m_goToMenu->addAction(Action(QStringLiteral("ForwardAction")));
    m_goToMenu->addAction(Action(QStringLiteral("HomePageAction")));
    connect(m_goToMenu, &QMenu::aboutToShow, this, &TMainForm::BuildGoToMenu);
    Action(QStringLiteral("GoToAction"))->setMenu(m_goToMenu);

    // Favourites: the classic "F&avorites" menu (its bar is never shown) and
    // the drop-down of "&Organize Favorites...", both rebuilt as they open.
    m_favoritesSubItem = new QMenu(QStringLiteral("F&avorites"), this);
    m_favoritesSubItem->setObjectName(QStringLiteral("FavoritesSubItem"));
    m_favoritesPopup = new QMenu(this);
    m_favoritesPopup->setObjectName(QStringLiteral("FavoritesPopup"));
    connect(m_favoritesSubItem, &QMenu::aboutToShow, this, &TMainForm::BuildFavoritesMenu);
    connect(m_favoritesPopup, &QMenu::aboutToShow, this, &TMainForm::BuildFavoritesMenu);

    m_contactUsMenu = new QMenu(QStringLiteral("&Contact Us"), this);
    m_contactUsMenu->setObjectName(QStringLiteral("ContactUsSubItem"));
    for (const char *name :
         {"ContactInfoAction", "ParloAction", "VehicleSupportAction", "ApplicationSupportAction", "SubmitSolutionAction"})
        m_contactUsMenu->addAction(Action(QString::fromLatin1(name)));

    m_editPopup = new QMenu(this);
    m_editPopup->setObjectName(QStringLiteral("EditPopup"));
    const char *editItems[] = {"UndoAction",   "RedoAction",      "|",  "CutAction",      "CopyAction",
                               "PasteAction",  "DeleteAction",    "|",  "SelectAllAction", "|",
                               "TranslateAction"};
    for (const char *name : editItems) {
        if (name[0] == '|')
            m_editPopup->addSeparator();
        else
            m_editPopup->addAction(Action(QString::fromLatin1(name)));
    }
}

void TMainForm::ConnectActions()
{
    const auto on = [this](const char *name, auto slot) {
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("ExitAction", [this] { close(); });
    // Application options: the options dialog, modal over the window.
    on("OptionsAction", [this] {
        TOptionsForm options(this);
        options.ShowModal();
    });
    // Check for updates: the update wizard from its Welcome page.
    on("UpdatesAction", [this] {
        TUpdatesForm wizard(this);
        wizard.ShowModal();
    });
    on("PrintAction", [this] {
        if (TBasePage *page = GetActivePage(); page && page->CanPrint())
            page->Print();
    });
    on("SearchAction", [this] {
        if (TBasePage *page = GetActivePage(); page && page->CanSearch())
            page->Search();
    });
    on("RefreshAction", [this] {
        if (FocusInPageArea()) {
            if (TBasePage *page = GetActivePage())
                page->RefreshPage();
            return;
        }
        if (TNavigatorBaseFrame *frame = GroupFrame(m_ui->NavigationBar->ActiveGroup()))
            frame->RefreshGroup();
    });
    for (const char *command : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "SelectAll"}) {
        const QString name = QString::fromLatin1(command);
        connect(Action(name + QStringLiteral("Action")), &QAction::triggered, this,
                [this, name] { RunEditCommand(name); });
    }
    on("OrganizeFavoritesAction",
       [this] { m_ui->NavigationBar->SetActiveGroup(Group(QStringLiteral("FavoritesGroup"))); });
    on("BackAction", [this] {
        TqelHistory *history = m_applicationData->GetHistory();
        if (history->Count() > 0 && history->ItemIndex() > 0)
            GoToHistoryItem(history->ItemIndex() - 1);
    });
    on("ForwardAction", [this] {
        TqelHistory *history = m_applicationData->GetHistory();
        if (history->ItemIndex() < history->Count() - 1)
            GoToHistoryItem(history->ItemIndex() + 1);
    });
    on("StatusBarAction", [this] { m_ui->StatusBar->setVisible(m_ui->StatusBar->isHidden()); });
    on("LogAction", [this] { ToggleLogPanel(); });
    connect(m_logPanel->Header()->CloseButton(), &QAbstractButton::clicked, this, [this] {
        m_logPanel->hide();
        UpdateActions();
    });
    on("PrinterSetupAction", [this] { PrinterSetup(); });
    on("WebsiteAction", [this] {
        OpenLinkOrShowAddress(QUrl(WebsiteAddressSetting.Get(*m_applicationData->GetSettings())), this);
    });
    on("MECPAction", [this] {
        QString site = CertificationSiteSetting.Get(*m_applicationData->GetSettings());
        while (site.endsWith(u'/'))
            site.chop(1);
        OpenLinkOrShowAddress(QUrl(site + QStringLiteral("/downloads.asp")), this);
    });
    on("ApplicationSupportAction", [this] {
        SendSupportEmail(SoftwareSupportAddressSetting.Get(*m_applicationData->GetSettings()),
                         QStringLiteral("Application Support Inquiry"));
    });
    on("VehicleSupportAction", [this] {
        SendSupportEmail(VehicleSupportAddressSetting.Get(*m_applicationData->GetSettings()),
                         QStringLiteral("Vehicle Support Inquiry") + CurrentVehicleSuffix());
    });
    on("SubmitSolutionAction", [this] {
        SendSupportEmail(SolutionAddressSetting.Get(*m_applicationData->GetSettings()),
                         QStringLiteral("Vrenn Solution Suggestion") + CurrentVehicleSuffix());
    });
    on("ParloAction", [] {
        // By its full path, without a shell or a search; the outcome is not
        // reported, as a chat that does not start is no error of korv's.
        const QString program = ChatProgramFile();
        // It runs on after korv ends, as a program of its own.
        KeepDescriptorsFromChildren();
        if (!QProcess::startDetached(program, {}, GetAppDir()))
            qWarning("korv: %s did not start", qPrintable(program));
    });
    on("QuickSearchAction", [this] { PostPrivateMessage(this, WM_QUICK_SEARCH); });
    on("TranslateAction", [this] {
        QCoreApplication::processEvents();
        // One route acts, as for the edit commands: the page's own hands the
        // control's text over already.
        TBasePage *page = GetActivePage();
        if (FocusInPageArea() && page && page->CanTranslate()) {
            page->TranslateSelection();
        } else if (const QString text = GetActiveControlText(); !text.isEmpty()) {
            ShowTranslatePanel(text);
        } else if (const QString cell = GetActiveGridCellText(); !cell.isEmpty()) {
            ShowTranslatePanel(cell);
        }
    });
    on("DisplayInfoAction", [this] { DisplayInfoActionExecute(); });
    on("AddFavoriteAction", [this] { AddFavoriteActionExecute(); });

    // The actions that open a page, activate a group or run a later
    // subsystem's handler.
    for (const ActionRow &row : ActionRows()) {
        if (!row.page && !row.group && !row.handler)
            continue;
        const QString name = QString::fromLatin1(row.name);
        connect(Action(name), &QAction::triggered, this, [this, name] { RunTableAction(name); });
    }
}

void TMainForm::RunTableAction(const QString &name)
{
    const ActionRow *row = FindActionRow(name);
    if (!row)
        return;
    if (row->group) {
        if (NavigationGroup *group = Group(QString::fromLatin1(row->group))) {
            // Making the active group active again changes nothing: its frame
            // is told again, so that its page comes back from behind another.
            if (m_ui->NavigationBar->ActiveGroup() == group)
                NavigationGroupChanged(group);
            else
                m_ui->NavigationBar->SetActiveGroup(group);
        }
    }
    if (row->page) {
        const QMetaObject *pageClass = FindPageClass(QString::fromLatin1(row->page));
        if (!pageClass)
            return;
        if (name == QLatin1String("CustomersAction")) {
            // The customer list loads from QuickBooks: nothing else is
            // clicked meanwhile.
            BusyCursorScope busy;
            setEnabled(false);
            struct Enable {
                QWidget *window;
                ~Enable() { window->setEnabled(true); }
            } enable{this};
            ShowPage(pageClass);
        } else {
            ShowPage(pageClass);
        }
    }
    if (const TActionHandlerRow *handler = FindActionHandler(name))
        handler->Execute(this);
}

bool TMainForm::ActionAvailable(const QString &name) const
{
    const ActionRow *row = FindActionRow(name);
    if (!row)
        return true;
    bool available = true;
    if (row->page) {
        available = FindPageClass(QString::fromLatin1(row->page)) != nullptr;
    } else if (row->group) {
        NavigationGroup *group = Group(QString::fromLatin1(row->group));
        available = group && (group->FramePending() || MadeGroupFrame(group));
    }
    if (row->handler)
        available = available && FindActionHandler(name) != nullptr;
    switch (row->quickBooks) {
    case TQuickBooksRule::Configured:
        available = available && IsQuickBooksConfigured();
        break;
    case TQuickBooksRule::Installed:
        available = available && IsQuickBooksInstalled();
        break;
    case TQuickBooksRule::None:
        break;
    }
    return available;
}

QString TMainForm::ChatProgramFile()
{
    const QString &folder = MainFormSeams().ChatProgramFolder;
    return folder.isEmpty() ? GetAppDir() + ChatProgramName : QDir(folder).filePath(ChatProgramName);
}

QString TMainForm::CurrentVehicleSuffix() const
{
    IVehicleState *vehicles = m_applicationData ? m_applicationData->GetVehicleState() : nullptr;
    if (!vehicles || vehicles->CurrentVehicleId() < 0)
        return QString();
    return QStringLiteral(" - ") + FormatVehicleDescription(vehicles->GetCurrentVehicle());
}

int TMainForm::CurrentVehicleId() const
{
    const IVehicleState *vehicles = m_applicationData ? m_applicationData->GetVehicleState() : nullptr;
    return vehicles ? vehicles->CurrentVehicleId() : -1;
}

// A failing load goes to the application's error handling: the menus and
// buttons that show a vehicle stay usable.
void TMainForm::ShowVehicle(int vehicleId)
{
    try {
        if (IVehicleState *vehicles = m_applicationData->GetVehicleState())
            vehicles->ShowVehicle(vehicleId);
    } catch (...) {
        CrashReporter::Instance().HandleException(std::current_exception());
    }
}

void TMainForm::ShowCompanyVehicle(int companyId, int number)
{
    try {
        if (IVehicleState *vehicles = m_applicationData->GetVehicleState())
            vehicles->ShowCompanyVehicle(companyId, number);
    } catch (...) {
        CrashReporter::Instance().HandleException(std::current_exception());
    }
}

void TMainForm::SetSelectedVehicle(const kxVehicle2 &vehicle)
{
    if (IVehicleState *vehicles = m_applicationData->GetVehicleState())
        vehicles->GetSelectedVehicle()->Assign(&vehicle);
}

void TMainForm::DisplayInfoActionExecute()
{
    if (IVehicleState *vehicles = m_applicationData->GetVehicleState())
        ShowVehicle(vehicles->GetSelectedVehicle()->VehicleID);
}

void TMainForm::AddFavoriteActionExecute()
{
    IVehicleState *vehicles = m_applicationData->GetVehicleState();
    if (!vehicles)
        return;
    kxVehicle2 *vehicle = vehicles->GetCurrentVehicle();
    QString description = QStringLiteral("%1 %2 %3 %4")
                              .arg(vehicle->Year)
                              .arg(vehicle->GetMake()->Make, vehicle->GetModel()->Model,
                                   vehicle->GetBodyType()->BodyType);
    if (!vehicle->Trim.isEmpty())
        description += u' ' + vehicle->Trim;
    vehicles->AddFavorite(vehicles->CurrentVehicleId(), description);
}

void TMainForm::BuildRecentVehiclesPane()
{
    RibbonApplicationMenu *menu = m_ui->Ribbon->ApplicationMenu();
    menu->setUpdatesEnabled(false);
    menu->ClearExtraPane();
    qDeleteAll(m_recentItems);
    m_recentItems.clear();
    const IVehicleState *vehicles = m_applicationData->GetVehicleState();
    const QList<TRecentVehicle> recent = vehicles ? vehicles->RecentVehicles() : QList<TRecentVehicle>();
    QStringList shown;
    for (qsizetype i = recent.size() - 1; i >= 0; --i) {
        const QString description = recent.at(i).Description;
        if (shown.contains(description))
            continue;
        shown << description;
        // Item i of the pane (0 at the top) is entry count - 1 - i.
        const int paneIndex = int(m_recentItems.size());
        auto *item = new QAction(QString(description).replace(u'&', QStringLiteral("&&")), this);
        connect(item, &QAction::triggered, this, [this, paneIndex] {
            const QList<TRecentVehicle> entries = m_applicationData->GetVehicleState()->RecentVehicles();
            const qsizetype entry = entries.size() - 1 - paneIndex;
            if (entry >= 0 && entry < entries.size())
                ShowVehicle(entries.at(entry).VehicleId);
        });
        m_recentItems << item;
        menu->AddExtraPaneAction(item);
    }
    menu->setUpdatesEnabled(true);
}

void TMainForm::ShowVehicleFromCommandLine(const QStringList &parameters)
{
    for (qsizetype i = 0; i + 1 < parameters.size(); ++i) {
        if (parameters.at(i).compare(QStringLiteral("/ShowVehicle"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        int vehicleId = parameters.at(i + 1).toInt(&ok);
        if (!ok)
            vehicleId = -1;
        int companyId = -1;
        if (i + 2 < parameters.size()) {
            companyId = parameters.at(i + 2).toInt(&ok);
            if (!ok)
                companyId = -1;
        }
        if (companyId >= 0)
            ShowCompanyVehicle(companyId, vehicleId);
        else
            ShowVehicle(vehicleId);
    }
}

QString TMainForm::SupportEmailLink(const QString &address, const QString &subject, const QString &body)
{
    // The subject is percent-encoded like the body, so that "&", "?" and
    // "#" stay part of it.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
        + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&body=") + body;
}

void TMainForm::SendSupportEmail(const QString &address, const QString &subject)
{
    OpenLinkOrShowAddress(QUrl(SupportEmailLink(address, subject, m_applicationData->GetSupportMailBody()),
                               QUrl::StrictMode),
                          this);
}

void TMainForm::PrinterSetup()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    QPrinter printer;
    const QString stored = PrinterNameSetting.Get(*settings);
    if (!stored.isEmpty() && TComponentPrinter::InstalledPrinters().contains(stored))
        printer.setPrinterName(stored);
    printer.setPageOrientation(PrintPortraitSetting.Get(*settings) ? QPageLayout::Portrait : QPageLayout::Landscape);
    bool confirmed = false;
    if (const auto &seam = MainFormSeams().PrinterSetupDialog) {
        confirmed = seam(printer);
    } else {
        QPageSetupDialog dialog(&printer, this);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed)
        return;
    PrinterNameSetting.Set(*settings, printer.printerName());
    PrintPortraitSetting.Set(*settings, printer.pageLayout().orientation() == QPageLayout::Portrait);
}

void TMainForm::ToggleLogPanel()
{
    MainFormUpdateScope freeze;
    m_logPanel->setVisible(m_logPanel->isHidden());
    UpdateActions();
}

void TMainForm::UpdateNpdReportState()
{
    QAction *action = Action(QStringLiteral("NpdReportAction"));
    TDateTime submitted = 0;
    if (m_applicationData) {
        if (const kxLoginResult19 *login = m_applicationData->GetSessionManager()->LoginResult())
            submitted = login->LastNPDSubmission;
    }
    const bool done = !IsWeeklyReportDue(submitted, StartupCheckNow());
    const int image = done ? 130 : 129;
    action->setIcon(Images16().Icon(image));
    action->setProperty("ImageIndex", image);
    const QString hint = done ? QStringLiteral("The week's report has been submitted")
                              : QStringLiteral("A report is ready for submission");
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

void TMainForm::ApplyTitles()
{
    QGuiApplication::setApplicationDisplayName(ProgramTitle());
    setWindowTitle(ProgramTitle());
    const QString titleForMenu = MenuText(ProgramTitle());
    const QString shortTitle = MenuText(ProgramShortTitle());
    const auto hint = [](QAction *action, const QString &text) {
        action->setToolTip(text);
        action->setStatusTip(text);
    };
    hint(Action(QStringLiteral("HomePageAction")), QStringLiteral("%1 Home").arg(titleForMenu));
    hint(Action(QStringLiteral("AboutAction")), QStringLiteral("About %1").arg(titleForMenu));
    Action(QStringLiteral("HelpAction"))->setText(QStringLiteral("%1 &Help").arg(shortTitle));
    Action(QStringLiteral("AboutAction"))->setText(QStringLiteral("&About %1").arg(shortTitle));
    Action(QStringLiteral("WebsiteAction"))->setText(QStringLiteral("%1 &Online").arg(MakerName));
    hint(Action(QStringLiteral("WebsiteAction")), QStringLiteral("Visit %1's Website").arg(MakerName));

    Action(QStringLiteral("SchedulingAction"))->setText(QStringLiteral("Install &Schedule"));
    if (RibbonTab *sales = m_ui->Ribbon->Tab(1))
        sales->SetCaption(QStringLiteral("Sales & Scheduling"));
    Action(QStringLiteral("SchedulingOptionsAction"))->setText(QStringLiteral("Sales && Sc&heduling Options"));
    const struct {
        const char *action;
        const char *group;
        const char *caption;
    } areas[] = {
        {"CommunityAction", "CommunityGroup", "Installer Forums"},
        {"SolversAction", "SolversGroup", "Installer Toolbox"},
        {"InstallsAction", "InstallsGroup", "My Installs"},
        {"ViewDocumentsAction", "DocumentsGroup", "Technical Diagrams"},
    };
    for (const auto &area : areas) {
        Action(QString::fromLatin1(area.action))->setText(QString::fromLatin1(area.caption));
        if (NavigationGroup *group = Group(QString::fromLatin1(area.group)))
            group->SetCaption(QString::fromLatin1(area.caption));
    }
    Action(QStringLiteral("ViewManufacturersAction"))->setText(QStringLiteral("Industry Directory"));
    if (NavigationGroup *tasks = Group(QStringLiteral("TasksGroup")))
        tasks->SetCaption(QStringLiteral("KORV Shortcuts"));
}

void TMainForm::UpdateActionVisibility()
{
    const kxLoginResult19 *login =
        m_applicationData ? m_applicationData->GetSessionManager()->LoginResult() : nullptr;
    Action(QStringLiteral("LogAction"))->setVisible(login && login->CanAdmin);
    for (const char *name :
         {"TranslationAction", "TranslateAction", "VehicleSupportAction", "ApplicationSupportAction", "UpdatesAction",
          "SolversAction", "CommunityAction", "SchedulingAction", "SchedulingOptionsAction", "QuickBooksWizardAction",
          "ViewDocumentsAction", "ViewProductsAction", "InstallsAction", "SubmitSolutionAction",
          "ViewManufacturersAction", "MECPAction"})
        Action(QString::fromLatin1(name))->setVisible(true);
    m_schemesSubItem->menuAction()->setVisible(true);
    m_contactUsMenu->menuAction()->setVisible(true);
    for (const char *group : {"SolversGroup", "CommunityGroup", "InvoicesGroup", "PaymentsGroup", "SchedulingGroup",
                              "DocumentsGroup", "ProductsGroup", "InstallsGroup"}) {
        if (NavigationGroup *found = Group(QString::fromLatin1(group)))
            found->SetVisible(true);
    }
    Action(QStringLiteral("UpdatedDataAction"))->setVisible(false);
    m_printersInstalled = !TComponentPrinter::InstalledPrinters().isEmpty();
    Action(QStringLiteral("ParloAction"))->setVisible(QFileInfo::exists(ChatProgramFile()));
    UpdateActions();
}

void TMainForm::UpdateQuickBooksGroups()
{
    NavigationBar *bar = m_ui->NavigationBar;
    RibbonTab *sales = m_ui->Ribbon->FindTab(QStringLiteral("Sales & Scheduling"));
    RibbonGroup *salesBar = m_ui->Ribbon->findChild<RibbonGroup *>(QStringLiteral("SalesBar"));
    if (IsQuickBooksConfigured()) {
        const struct {
            const char *name;
            const char *caption;
            int image;
            const char *frame;
        } groups[] = {{"InvoicesGroup", "Transactions", 124, "TTransactionSelectFrame"},
                      {"PaymentsGroup", "Payments", 127, "TPaymentSelectFrame"}};
        for (const auto &row : groups) {
            if (Group(QString::fromLatin1(row.name)))
                continue;
            NavigationGroup *group =
                bar->AddGroup(QString::fromLatin1(row.caption), Images24().Icon(row.image), QString::fromLatin1(row.name));
            // The frames come with the back office, which registers them.
            for (const TNavigationGroupRow &registered : NavigationGroupTable()) {
                if (registered.Name == QLatin1String(row.name) && registered.FrameClass)
                    group->SetFrameMaker(GroupFrameMaker(registered.FrameClass));
            }
        }
        if (!salesBar && sales) {
            salesBar = sales->InsertGroup(qMin(1, int(sales->Groups().size())), QStringLiteral("Sales"),
                                          QStringLiteral("SalesBar"));
            FillSalesBar(this, salesBar);
        }
    } else {
        for (const char *name : {"InvoicesGroup", "PaymentsGroup"}) {
            if (NavigationGroup *group = Group(QString::fromLatin1(name)))
                bar->RemoveGroup(group);
        }
        if (salesBar && sales)
            sales->RemoveGroup(salesBar);
    }
}

namespace {

// Adds the items of a ribbon group: an action name, "|" for a separator, a
// leading "!" for a large button.
void AddRibbonItems(TMainForm *form, RibbonGroup *group, std::initializer_list<const char *> items)
{
    for (const char *item : items) {
        if (item[0] == '|') {
            group->AddSeparator();
        } else if (item[0] == '!') {
            group->AddLargeButton(form->Action(QString::fromLatin1(item + 1)));
        } else {
            group->AddSmallButton(form->Action(QString::fromLatin1(item)));
        }
    }
}

// The window's own ribbon groups; later subsystems register theirs
// (MainFormTables.h). The "Sales" group exists only while QuickBooks is
// configured (TMainForm::UpdateQuickBooksGroups).
std::vector<TRibbonGroupRow> CoreRibbonGroups()
{
    return {
        {QStringLiteral("HomeTab"), 100, QStringLiteral("NavigationToolBar"), QStringLiteral("Navigation"),
         [](TMainForm *form, RibbonGroup *group) {
             QToolButton *back = group->AddSmallButton(form->Action(QStringLiteral("BackAction")));
             back->setMenu(form->BackMenu());
             back->setPopupMode(QToolButton::MenuButtonPopup);
             QToolButton *forward = group->AddSmallButton(form->Action(QStringLiteral("ForwardAction")));
             forward->setMenu(form->ForwardMenu());
             forward->setPopupMode(QToolButton::MenuButtonPopup);
             group->AddLargeButton(form->Action(QStringLiteral("HomePageAction")));
             group->AddSmallButton(form->Action(QStringLiteral("GoToAction")))->setPopupMode(QToolButton::InstantPopup);
             group->AddLargeButton(form->Action(QStringLiteral("RefreshAction")));
         }},
        {QStringLiteral("HomeTab"), 200, QStringLiteral("AreasBar"), QStringLiteral("Areas"),
         [](TMainForm *form, RibbonGroup *group) {
             AddRibbonItems(form, group,
                            {"SelectVehicleAction", "BrowseVehiclesAction", "ViewDocumentsAction", "ViewProductsAction",
                             "InstallsAction", "SolversAction", "!CommunityAction"});
         }},
        {QStringLiteral("HomeTab"), 300, QStringLiteral("ClipboardBar"), QStringLiteral("Clipboard"),
         [](TMainForm *form, RibbonGroup *group) {
             AddRibbonItems(form, group,
                            {"!PasteAction", "CutAction", "CopyAction", "UndoAction", "RedoAction", "|",
                             "!TranslateAction"});
         }},
        {QStringLiteral("SalesTab"), 100, QStringLiteral("SchedulingBar"), QStringLiteral("Scheduling"),
         [](TMainForm *form, RibbonGroup *group) {
             AddRibbonItems(form, group, {"NewAppointmentAction", "SchedulingAction"});
         }},
        {QStringLiteral("SalesTab"), 300, QStringLiteral("ReportsBar"), QStringLiteral("Reporting"),
         [](TMainForm *form, RibbonGroup *group) {
             AddRibbonItems(form, group,
                            {"TransactionReportAction", "PaymentReportAction", "InstallerActivityAction", "|",
                             "!NpdReportAction"});
         }},
        {QStringLiteral("SalesTab"), 400, QStringLiteral("QuickBooksBar"), QStringLiteral("QuickBooks"),
         [](TMainForm *form, RibbonGroup *group) {
             group->AddSmallButton(form->Action(QStringLiteral("QuickBooksWizardAction")));
             // The ribbon's caption for the recycle command.
             group->AddSmallButton(ProxyAction(form->Action(QStringLiteral("RecycleQBAction")),
                                               QStringLiteral("Refresh QuickBooks Data"),
                                               QStringLiteral("RefreshQBButtonAction"), form));
         }},
        {QStringLiteral("InstallationTab"), 50, QStringLiteral("SelectVehicleBar"), QStringLiteral("Select Vehicle"),
         [](TMainForm *form, RibbonGroup *group) {
             for (int level = 0; level < TVehicleSelectors::LevelCount; ++level)
                 group->AddWidget(form->Selectors()->Selector(level)->CreateWidget(group));
             group->AddLargeButton(form->Action(QStringLiteral("DisplayInfoAction")));
         }},
        {QStringLiteral("InstallationTab"), 100, QStringLiteral("InstallationAreasBar"),
         QStringLiteral("Installation Areas"),
         [](TMainForm *form, RibbonGroup *group) {
             AddRibbonItems(form, group, {"SelectVehicleAction", "BrowseVehiclesAction", "SolversAction"});
         }},
        {QStringLiteral("InstallationTab"), 200, QStringLiteral("FavoritesBar"), QStringLiteral("Favorites"),
         [](TMainForm *form, RibbonGroup *group) {
             group->AddSmallButton(form->Action(QStringLiteral("AddFavoriteAction")));
             QToolButton *organize = group->AddLargeButton(form->Action(QStringLiteral("OrganizeFavoritesAction")));
             organize->setMenu(form->FavoritesPopup());
             organize->setPopupMode(QToolButton::MenuButtonPopup);
         }},
        {QStringLiteral("HelpTab"), 50, QStringLiteral("SupportBar"), QStringLiteral("Support"),
         [](TMainForm *form, RibbonGroup *group) {
             AddRibbonItems(form, group,
                            {"!ContactInfoAction", "|", "VehicleSupportAction", "ApplicationSupportAction",
                             "SubmitSolutionAction", "!ParloAction"});
         }},
        {QStringLiteral("HelpTab"), 100, QStringLiteral("HelpBar"), QStringLiteral("Help"),
         [](TMainForm *form, RibbonGroup *group) { AddRibbonItems(form, group, {"!HelpAction", "!AboutAction"}); }},
    };
}

// The window's own navigation-bar groups, in their initial order; the
// frames that fill most of them come with later subsystems, which register
// the group with its frame in the same place.
std::vector<TNavigationGroupRow> CoreNavigationGroups()
{
    const auto row = [](int order, const char *name, const char *caption, int image) {
        return TNavigationGroupRow{order, QString::fromLatin1(name), QString::fromLatin1(caption), image, nullptr, {}};
    };
    std::vector<TNavigationGroupRow> rows = {
        row(100, "TasksGroup", "KORV Shortcuts", 114),
        row(400, "VehiclesGroup", "Vehicles", 34),
        row(500, "DocumentsGroup", "Technical Diagrams", 39),
        row(600, "ProductsGroup", "Products", 45),
        row(700, "InstallsGroup", "My Installs", 40),
        row(800, "CommunityGroup", "Installer Forums", 46),
        row(900, "SchedulingGroup", "Scheduling", 76),
        row(1000, "SolversGroup", "Installer Toolbox", 82),
        row(1100, "FavoritesGroup", "Favorite Vehicles", 17),
    };
    rows.front().Fill = [](TMainForm *form, NavigationGroup *tasks) {
        // "Browse Products" runs "&Products" under the caption the shortcuts use.
        QAction *browseProducts = ProxyAction(form->Action(QStringLiteral("ViewProductsAction")),
                                              QStringLiteral("Browse Products"), QStringLiteral("BrowseProductsLink"),
                                              form);
        for (const char *name : {"SchedulingAction", "BrowseInvoicesAction", "SelectVehicleAction",
                                 "BrowseVehiclesAction", "ViewDocumentsAction", "", "ViewManufacturersAction",
                                 "InstallsAction", "MECPAction", "CommunityAction", "SolversAction", "UpdatesAction",
                                 "ParloAction", "VehicleSupportAction"})
            tasks->AddLink(name[0] ? form->Action(QString::fromLatin1(name)) : browseProducts);
    };
    return rows;
}

void FillSalesBar(TMainForm *form, RibbonGroup *group)
{
    AddRibbonItems(form, group,
                   {"NewEstimateAction", "NewWorkOrderAction", "NewInvoiceAction", "|", "!BrowseInvoicesAction", "|",
                    "CustomersAction", "ReceivePaymentsAction", "BrowsePaymentsAction"});
}

} // namespace

void TMainForm::CreateRibbon()
{
    Ribbon *ribbon = m_ui->Ribbon;
    ribbon->SetIconSizes(24, 16);
    ribbon->AddTab(QStringLiteral("Home"), QStringLiteral("HomeTab"));
    ribbon->AddTab(QStringLiteral("Sales & Scheduling"), QStringLiteral("SalesTab"));
    ribbon->AddTab(QStringLiteral("Installation"), QStringLiteral("InstallationTab"));
    ribbon->AddTab(QStringLiteral("Help"), QStringLiteral("HelpTab"));

    const QList<RibbonTab *> tabs = ribbon->Tabs();
    for (const TRibbonGroupRow &row : RibbonGroupsInOrder(CoreRibbonGroups())) {
        const auto tab = std::find_if(tabs.cbegin(), tabs.cend(),
                                      [&row](const RibbonTab *candidate) { return candidate->objectName() == row.Tab; });
        if (tab == tabs.cend())
            throw Exception(QStringLiteral("Ribbon group %1 names no tab: %2").arg(row.Name, row.Tab));
        RibbonGroup *group = (*tab)->AddGroup(row.Caption, row.Name);
        if (row.Fill)
            row.Fill(this, group);
    }

    QToolBar *quickAccess = ribbon->QuickAccessBar();
    quickAccess->addAction(Action(QStringLiteral("PrintAction")));
    quickAccess->addSeparator();
    quickAccess->addAction(Action(QStringLiteral("HelpAction")));
    quickAccess->addAction(Action(QStringLiteral("AboutAction")));
    RibbonApplicationMenu *menu = ribbon->ApplicationMenu();
    for (const char *name : {"PrinterSetupAction", "PrintAction", "|", "UpdatedDataAction", "LogAction", "|",
                             "UpdatesAction", "|", "WebsiteAction"}) {
        if (name[0] == '|')
            menu->AddSeparator();
        else
            menu->AddAction(Action(QString::fromLatin1(name)));
    }
    menu->AddAction(m_contactUsMenu->menuAction());
    menu->AddFooterAction(Action(QStringLiteral("SchedulingOptionsAction")));
    menu->AddFooterAction(Action(QStringLiteral("OptionsAction")));
    menu->AddFooterAction(Action(QStringLiteral("ExitAction")));
    menu->SetExtraPaneCaption(QStringLiteral("Recent Vehicles"));
    connect(menu, &RibbonApplicationMenu::AboutToShow, this, &TMainForm::BuildRecentVehiclesPane);
    // Asking the print system is too slow for every idle moment: the menu
    // that offers the printer set-up asks as it opens.
    connect(menu, &RibbonApplicationMenu::AboutToShow, this, [this] {
        m_printersInstalled = !TComponentPrinter::InstalledPrinters().isEmpty();
        UpdateActions();
    });
}

void TMainForm::CreateClassicToolBars()
{
    m_barManager = new BarManager(this);
    // An action, or a menu by its object name.
    const auto item = [this](const char *name) -> QAction * {
        const QString objectName = QString::fromLatin1(name);
        if (QAction *action = Action(objectName))
            return action;
        auto *menu = findChild<QMenu *>(objectName, Qt::FindDirectChildrenOnly);
        if (!menu)
            throw Exception(QStringLiteral("No toolbar item %1").arg(objectName));
        return menu->menuAction();
    };
    const auto fill = [&item](BarManagerToolBar *bar, std::initializer_list<const char *> items) {
        for (const char *name : items) {
            if (name[0] == '|')
                bar->AddSeparator();
            else
                bar->AddButton(item(name));
        }
    };
    const auto makeMenu = [this, &item](const char *title, const char *name, std::initializer_list<const char *> items) {
        auto *menu = new QMenu(QString::fromLatin1(title), this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const char *entry : items) {
            if (entry[0] == '|')
                menu->addSeparator();
            else
                menu->addAction(item(entry));
        }
        return menu;
    };
    const auto makeBar = [this](const QString &caption, const QString &name) {
        BarManagerToolBar *bar = m_barManager->AddToolBar(caption, name);
        bar->setIconSize(QSize(16, 16));
        return bar;
    };

    BarManagerToolBar *menuBar = makeBar(QStringLiteral("Menu Bar"), QStringLiteral("MenuBar"));
    menuBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Menus of a menu bar show no drop-down arrow.
    menuBar->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    menuBar->AddMenu(makeMenu("&File", "FileSubItem", {"PrinterSetupAction", "PrintAction", "|", "ExitAction"}));
    menuBar->AddMenu(makeMenu("&Edit", "EditSubItem",
                              {"UndoAction", "RedoAction", "|", "CutAction", "CopyAction", "PasteAction", "DeleteAction",
                               "|", "SelectAllAction", "|", "TranslateAction"}));
    menuBar->AddMenu(makeMenu("&View", "ViewSubItem",
                              {"ToolbarsListItem", "StatusBarAction", "LogAction", "TranslationAction", "|",
                               "InterfaceSubItem", "|", "GoToAction", "RefreshAction", "SearchAction"}));
    menuBar->AddMenu(m_favoritesSubItem);
    menuBar->AddMenu(makeMenu("&Tools", "ToolsSubItem",
                              {"SelectVehicleAction", "BrowseVehiclesAction", "ViewDocumentsAction",
                               "ViewProductsAction", "ViewManufacturersAction", "InstallsAction", "CommunityAction",
                               "SolversAction", "|", "UpdatesAction", "ParloAction", "|", "SchedulingOptionsAction",
                               "OptionsAction"}));
    menuBar->AddMenu(makeMenu("&Help", "HelpSubItem",
                              {"HelpAction", "ContactInfoAction", "|", "ApplicationSupportAction",
                               "SubmitSolutionAction", "MECPAction", "|", "WebsiteAction", "|", "AboutAction"}));

    BarManagerToolBar *standard = makeBar(QStringLiteral("Standard"), QStringLiteral("StandardBar"));
    standard->AddButton(Action(QStringLiteral("BackAction")), m_backMenu);
    standard->AddButton(Action(QStringLiteral("ForwardAction")), m_forwardMenu);
    fill(standard, {"HomePageAction", "RefreshAction", "|", "PrintAction", "|", "CutAction", "CopyAction",
                    "PasteAction", "|", "SelectVehicleAction", "BrowseVehiclesAction", "ViewDocumentsAction",
                    "ViewProductsAction", "|"});
    standard->AddButton(Action(QStringLiteral("AddFavoriteAction")));
    standard->AddButton(Action(QStringLiteral("OrganizeFavoritesAction")), m_favoritesPopup);
    standard->AddSeparator();
    // The support command's caption on the classic bars.
    standard->AddButton(ProxyAction(Action(QStringLiteral("VehicleSupportAction")),
                                    QStringLiteral("&Contact Vehicle Support"),
                                    QStringLiteral("ContactVehicleSupportAction"), this));
    standard->AddButton(Action(QStringLiteral("ParloAction")));

    // Hidden in the ribbon layout until a quick search shows it.
    BarManagerToolBar *vehicleSelect = makeBar(QStringLiteral("Vehicle Selection"), QStringLiteral("VehicleSelectBar"));
    for (int level = 0; level < TVehicleSelectors::LevelCount; ++level)
        vehicleSelect->AddControl(m_selectors->Selector(level)->CreateWidget(vehicleSelect));
    vehicleSelect->AddButton(Action(QStringLiteral("DisplayInfoAction")));
    m_vehicleSelectBar = vehicleSelect;

    fill(makeBar(QStringLiteral("Sales & Scheduling"), QStringLiteral("SalesAndSchedulingBar")),
         {"NewAppointmentAction", "SchedulingAction", "|", "NewEstimateAction", "NewWorkOrderAction",
          "NewInvoiceAction", "|", "BrowseInvoicesAction", "CustomersAction", "ReceivePaymentsAction",
          "BrowsePaymentsAction", "|", "TransactionReportAction", "PaymentReportAction", "InstallerActivityAction",
          "NpdReportAction", "|", "QuickBooksWizardAction", "RecycleQBAction"});

    // A right click on the ribbon offers the toolbar list too: in the ribbon
    // layout no classic bar is there to click at first.
    m_ui->Ribbon->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->Ribbon, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = m_barManager->CreatePopupMenu(nullptr, this))
            menu->popup(m_ui->Ribbon->mapToGlobal(pos));
    });
}

QMenu *TMainForm::createPopupMenu()
{
    return m_barManager->CreatePopupMenu(nullptr, this);
}

TNavigatorBaseFrame *TMainForm::CreateGroupFrame(const QMetaObject *frameClass)
{
    QObject *created = frameClass->newInstance(Q_ARG(QWidget *, this));
    auto *frame = qobject_cast<TNavigatorBaseFrame *>(created);
    if (!frame) {
        delete created;
        throw Exception(QStringLiteral("Frame class %1 cannot be created").arg(ShortClassName(frameClass)));
    }
    return frame;
}

std::function<QWidget *()> TMainForm::GroupFrameMaker(const QMetaObject *frameClass)
{
    // A class that could never be made is refused now, not when first opened.
    if (!frameClass->inherits(&TNavigatorBaseFrame::staticMetaObject) || frameClass->constructorCount() == 0)
        throw Exception(QStringLiteral("Frame class %1 cannot be created").arg(ShortClassName(frameClass)));
    return [this, frameClass]() -> QWidget * {
        if (m_destroying)
            return nullptr;
        TNavigatorBaseFrame *frame = CreateGroupFrame(frameClass);
        // Made after the start: what the start gave the other frames.
        if (m_windowSettingsLoaded) {
            frame->ApplySettings();
            frame->UpdateAppearance();
        }
        return frame;
    };
}

void TMainForm::CreateNavigationGroups()
{
    NavigationBar *bar = m_ui->NavigationBar;
    bar->SetMaxVisibleGroupButtons(3);
    const std::vector<TNavigationGroupRow> rows = NavigationGroupsInOrder(CoreNavigationGroups());
    std::vector<NavigationGroup *> groups;
    for (const TNavigationGroupRow &row : rows)
        groups.push_back(bar->AddGroup(row.Caption, Images24().Icon(row.ImageIndex), row.Name));
    // Only the vehicle tree is made now: it follows the vehicle shown from the
    // start. The others wait for their group to be opened or looked up (a
    // frame that needs another finds it made on demand), which keeps some
    // 600 widgets out of the start.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].FrameClass)
            continue;
        if (rows[i].Name == QLatin1String("VehiclesGroup")) {
            m_vehicleCategoriesFrame = CreateGroupFrame(rows[i].FrameClass);
            groups[i]->SetFrame(m_vehicleCategoriesFrame);
        } else {
            groups[i]->SetFrameMaker(GroupFrameMaker(rows[i].FrameClass));
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Fill)
            rows[i].Fill(this, groups[i]);
    }
}

void TMainForm::CreateLogPanel()
{
    m_logPanel = new GizmoPanel(QStringLiteral("Method Call Log"));
    m_logPanel->setObjectName(QStringLiteral("LogPanel"));
    m_logPanel->Header()->setObjectName(QStringLiteral("LogHeader"));
    m_logPanel->Header()->SetIcon(Images16().Icon(LogPanelImageIndex), 16);
    m_logPanel->Header()->SetCloseButtonVisible(true);
    m_logPanel->Header()->CloseButton()->setObjectName(QStringLiteral("LogCloseButton"));
    m_logPanel->Header()->CloseButton()->setToolTip(QStringLiteral("Close"));
    m_logFrame = new TLogFrame;
    m_logPanel->SetBody(m_logFrame);
    m_ui->LogSplitter->addWidget(m_logPanel);
    m_ui->LogSplitter->setStretchFactor(0, 1);
    m_logPanel->hide();
}

NavigationGroup *TMainForm::Group(const QString &objectName) const
{
    const QList<NavigationGroup *> groups = m_ui->NavigationBar->Groups();
    for (NavigationGroup *group : groups) {
        if (group->objectName() == objectName)
            return group;
    }
    return nullptr;
}

void TMainForm::ApplyRibbonLayout()
{
    m_ui->Ribbon->show();
    m_ui->Ribbon->SetCurrentTab(m_ui->Ribbon->FindTab(QStringLiteral("Home")));
    m_ui->PageControl->SetTabsVisible(false);
    m_ui->RibbonStatusBar->show();
    m_ui->StatusBar->hide();
    // The classic bars stay as a stored layout left them; otherwise the
    // ribbon stands alone.
    if (!m_toolbarLayoutLoaded) {
        for (BarManagerToolBar *bar : m_barManager->ToolBars())
            bar->hide();
    }
    if (NavigationGroup *scheduling = Group(QStringLiteral("SchedulingGroup")))
        m_ui->NavigationBar->MoveGroup(scheduling, 1);
    UpdateActionVisibility();
}

void TMainForm::LoadWindowSettings()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    const QString revision = settings->GetString(QStringLiteral("ToolbarRevision"), QString());
    const QString current = QString::fromUtf16(ToolbarRevision);
    if (revision.isEmpty() || revision.compare(current, Qt::CaseInsensitive) == 0) {
        if (AdvancedBarsSetting.Get(*settings) && !m_applicationData->RestoreDefaults()) {
            const QString fileName = DataFolder() + ToolbarsFile;
            QByteArray contents;
            QString reason;
            // A damaged or unreadable layout leaves the default one; the next
            // close writes a sound file.
            switch (ReadUserFile(fileName, &contents, &reason)) {
            case UserFileRead::Missing:
                break;
            case UserFileRead::Failed:
                qWarning("korv: the toolbar layout %s is not used (%s); the default one is",
                         qPrintable(fileName), qPrintable(reason));
                break;
            case UserFileRead::Read: {
                const QJsonObject layout = QJsonDocument::fromJson(contents).object();
                if (RibbonTab *tab = m_ui->Ribbon->Tab(layout.value(QStringLiteral("CurrentTab")).toInt(-1)))
                    m_ui->Ribbon->SetCurrentTab(tab);
                m_toolbarLayoutLoaded = m_barManager->LoadLayout(layout.value(QStringLiteral("Bars")).toObject());
                if (!m_toolbarLayoutLoaded)
                    qWarning("korv: %s holds no toolbar layout; the default one is used", qPrintable(fileName));
                break;
            }
            }
            m_ui->Ribbon->SetShowGroupCaptions(settings->GetBoolean(QStringLiteral("ShowTabGroups"), true));
        }
    } else {
        ShowMessageBox(MessageKind::Information,
                       QStringLiteral("Your toolbar customizations have been reset to reflect newly added menu and "
                                      "toolbar items."),
                       this);
    }
    BuildSkinMenus();
    ApplySettings();
    m_ui->StatusBar->setVisible(settings->GetBoolean(QStringLiteral("StatusBar"), true));
    const int navBarWidth = settings->GetInteger(QStringLiteral("NavBarWidth"), DefaultNavBarWidth);
    m_ui->NavBarSplitter->setSizes({navBarWidth, qMax(1, width() - navBarWidth)});
    if (m_translateFrame)
        m_translateFrame->LoadSettings();
}

void TMainForm::SaveWindowSettings()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    settings->SetBoolean(QStringLiteral("StatusBar"), !m_ui->StatusBar->isHidden());
    const QList<int> sizes = m_ui->NavBarSplitter->sizes();
    if (!sizes.isEmpty() && sizes.first() > 0)
        settings->SetInteger(QStringLiteral("NavBarWidth"), sizes.first());
    if (m_translateFrame)
        m_translateFrame->SaveSettings();
    // Before the toolbar file, whose write may fail.
    SaveInterfaceStyle();
    SaveToolbarState();
}

void TMainForm::SaveToolbarState()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    settings->SetString(QStringLiteral("ToolbarRevision"), QString::fromUtf16(ToolbarRevision));
    // Replaced in one step: a failed write keeps the previous layout.
    const QString fileName = DataFolder() + ToolbarsFile;
    QJsonObject layout;
    layout.insert(QStringLiteral("CurrentTab"), m_ui->Ribbon->CurrentIndex());
    layout.insert(QStringLiteral("Bars"), m_barManager->SaveLayout());
    QString error;
    if (!WriteFileAtomically(fileName, QJsonDocument(layout).toJson(), &error))
        throw Exception(error); // it names the file
    settings->SetBoolean(QStringLiteral("ShowTabGroups"), m_ui->Ribbon->ShowGroupCaptions());
}

void TMainForm::ApplySettings()
{
    m_barManager->SetAllowCustomizing(AdvancedBarsSetting.Get(*m_applicationData->GetSettings()));
    UpdateQuickBooksGroups();
    const QList<TTabSheet *> sheets = m_ui->PageControl->Sheets();
    for (TTabSheet *sheet : sheets) {
        if (TBasePage *page = sheet->Page())
            page->ApplySettings();
    }
    const QList<NavigationGroup *> groups = m_ui->NavigationBar->Groups();
    for (NavigationGroup *group : groups) {
        if (TNavigatorBaseFrame *frame = MadeGroupFrame(group))
            frame->ApplySettings();
    }
}

void TMainForm::UpdatePagesAppearance()
{
    const QList<TTabSheet *> sheets = m_ui->PageControl->Sheets();
    for (TTabSheet *sheet : sheets) {
        if (TBasePage *page = sheet->Page())
            page->UpdateAppearance();
    }
    const QList<NavigationGroup *> groups = m_ui->NavigationBar->Groups();
    for (NavigationGroup *group : groups) {
        if (TNavigatorBaseFrame *frame = MadeGroupFrame(group))
            frame->UpdateAppearance();
    }
    m_logFrame->UpdateAccentColor();
}

TNavigatorBaseFrame *TMainForm::GroupFrame(NavigationGroup *group)
{
    if (group)
        group->MakeFrame();
    return MadeGroupFrame(group);
}

TNavigatorBaseFrame *TMainForm::MadeGroupFrame(NavigationGroup *group)
{
    if (!group || !group->Control())
        return nullptr;
    std::function<TNavigatorBaseFrame *(QObject *)> search = [&search](QObject *object) -> TNavigatorBaseFrame * {
        if (auto *frame = qobject_cast<TNavigatorBaseFrame *>(object))
            return frame;
        const QObjectList children = object->children();
        for (QObject *child : children) {
            if (!child->isWidgetType())
                continue;
            if (TNavigatorBaseFrame *frame = search(child))
                return frame;
        }
        return nullptr;
    };
    return search(group->Control());
}

const ImageList &TMainForm::GetImages16() const
{
    return Images16();
}

const ImageList &TMainForm::GetImages24() const
{
    return Images24();
}

const ImageList &TMainForm::GetImages32() const
{
    return Images32();
}

const ImageList &TMainForm::GetImages48() const
{
    return Images48();
}

bool TMainForm::IsTranslationShown() const
{
    // Shown, and the translate panel is there to take the text.
    const QAction *action = Action(QStringLiteral("TranslateAction"));
    return action && action->isVisible() && m_translateFrame && FindActionHandler(QStringLiteral("TranslationAction"));
}

void TMainForm::ShowTranslatePanel(const QString &text)
{
    if (!IsTranslationShown())
        return;
    m_translateFrame->TranslateText(text);
    ShowTranslatePanel();
}

void TMainForm::ShowTranslatePanel()
{
    if (!m_translateFrame)
        return;
    if (m_translatePanel->isHidden()) {
        m_translatePanel->show();
        QList<int> sizes = m_ui->NavBarSplitter->sizes();
        if (sizes.size() == 3 && sizes[2] < TranslatePanelWidth / 2) {
            sizes[1] = qMax(1, sizes[1] + sizes[2] - TranslatePanelWidth);
            sizes[2] = TranslatePanelWidth;
            m_ui->NavBarSplitter->setSizes(sizes);
        }
    }
    if (QWidget *focus = GetActiveControl(); focus && !m_translatePanel->isAncestorOf(focus))
        m_focusBeforeTranslate = focus;
    m_translateFrame->PhraseBox()->setFocus();
    UpdateActions();
}

void TMainForm::HideTranslatePanel()
{
    // The focus goes back where the panel took it from, so the selection
    // the user translated from is still the one the commands act on.
    QWidget *focus = GetActiveControl();
    if (focus && m_translatePanel->isAncestorOf(focus) && m_focusBeforeTranslate
        && m_focusBeforeTranslate->isVisible() && m_focusBeforeTranslate->isEnabled())
        m_focusBeforeTranslate->setFocus(Qt::OtherFocusReason);
    m_translatePanel->hide();
    UpdateActions();
}

void TMainForm::ToggleTranslatePanel()
{
    MainFormUpdateScope freeze;
    if (m_translatePanel->isHidden())
        ShowTranslatePanel();
    else
        HideTranslatePanel();
}

void TMainForm::CreateTranslatePanel()
{
    m_translatePanel = new GizmoPanel(QStringLiteral("Translate"));
    m_translatePanel->setObjectName(QStringLiteral("TranslatePanel"));
    m_translatePanel->Header()->setObjectName(QStringLiteral("TranslateHeader"));
    m_translatePanel->Header()->SetIcon(Images16().Icon(TranslatePanelImageIndex), 16);
    m_translatePanel->Header()->SetCloseButtonVisible(true);
    m_translatePanel->Header()->CloseButton()->setObjectName(QStringLiteral("TranslateCloseButton"));
    m_translatePanel->Header()->CloseButton()->setToolTip(QStringLiteral("Close"));
    m_translatePanel->SetHideOnClose(false);
    connect(m_translatePanel, &GizmoPanel::CloseClicked, this, &TMainForm::HideTranslatePanel);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("TranslateHolderPanel"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    m_translatePanel->SetBody(holder);
    if (const TranslateFrameFactory &create = RegisteredTranslateFrame()) {
        m_translateFrame = create(this, holder);
        if (m_translateFrame)
            layout->addWidget(m_translateFrame->Widget());
    }
    m_ui->NavBarSplitter->addWidget(m_translatePanel);
    m_ui->NavBarSplitter->setCollapsible(m_ui->NavBarSplitter->indexOf(m_translatePanel), false);
    m_translatePanel->hide();
}

Ribbon *TMainForm::GetRibbon() const
{
    return m_ui->Ribbon;
}

NavigationBar *TMainForm::GetNavigationBar() const
{
    return m_ui->NavigationBar;
}

TPageControl *TMainForm::GetPageControl() const
{
    return m_ui->PageControl;
}

StatusBar *TMainForm::GetStatusBar() const
{
    return m_ui->StatusBar;
}

StatusBar *TMainForm::GetRibbonStatusBar() const
{
    return m_ui->RibbonStatusBar;
}

QAction *TMainForm::Action(const QString &objectName) const
{
    return findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly);
}

// Pages -----------------------------------------------------------------------

int TMainForm::FindPageIndex(const QMetaObject *pageClass) const
{
    const QList<TTabSheet *> sheets = m_ui->PageControl->Sheets();
    for (int i = 0; i < sheets.size(); ++i) {
        const TBasePage *page = sheets.at(i)->Page();
        if (page && page->metaObject()->inherits(pageClass))
            return i;
    }
    return -1;
}

TBasePage *TMainForm::FindPage(const QMetaObject *pageClass) const
{
    const int index = FindPageIndex(pageClass);
    return index >= 0 ? m_ui->PageControl->Sheet(index)->Page() : nullptr;
}

TBasePage *TMainForm::GetActivePage() const
{
    TTabSheet *sheet = m_ui->PageControl->ActiveSheet();
    return sheet ? sheet->Page() : nullptr;
}

int TMainForm::ShowPage(const QMetaObject *pageClass)
{
    TPageControl *pages = m_ui->PageControl;
    const int open = FindPageIndex(pageClass);
    if (open >= 0) {
        pages->SetActiveSheet(pages->Sheet(open));
        return open;
    }

    const std::vector<TkxPage> &table = PageTable();
    const auto row = std::find_if(table.cbegin(), table.cend(),
                                  [pageClass](const TkxPage &entry) { return entry.PageClass == pageClass; });
    if (row == table.cend())
        throw Exception(QStringLiteral("Page not found for PageClass: %1").arg(ShortClassName(pageClass)));

    auto *sheet = new TTabSheet(pages);
    sheet->setObjectName(ShortClassName(pageClass) + QStringLiteral("Sheet"));
    // The home page's tab carries the program's name.
    sheet->SetCaption(ShortClassName(pageClass) == QLatin1String("THomePage")
                          ? MenuText(ProgramShortTitle()) + QStringLiteral(" Home")
                          : row->Caption);
    sheet->SetImageIndex(row->ImageIndex);
    pages->AddSheet(sheet);

    QObject *created = pageClass->newInstance(Q_ARG(QWidget *, sheet));
    auto *page = qobject_cast<TBasePage *>(created);
    if (!page) {
        delete created;
        delete sheet;
        throw Exception(QStringLiteral("Page class %1 cannot be created").arg(ShortClassName(pageClass)));
    }
    page->setObjectName(ShortClassName(pageClass));
    sheet->SetPage(page);
    page->LoadLayout();
    page->ApplySettings();
    page->UpdateAppearance();

    pages->SetActiveSheet(sheet);
    const int index = sheet->TabIndex();
    page->PageActivated();
    return index;
}

TBasePage *TMainForm::OpenPage(const QMetaObject *pageClass)
{
    const int index = ShowPage(pageClass);
    TTabSheet *sheet = m_ui->PageControl->Sheet(index);
    return sheet ? sheet->Page() : nullptr;
}

bool TMainForm::PageControlChanging(TTabSheet *newSheet)
{
    if (m_destroying)
        return true;
    TTabSheet *current = m_ui->PageControl->ActiveSheet();
    if (current && current->Page() && !current->Page()->CanDeactivate())
        return false;
    return !(newSheet && newSheet->Page() && !newSheet->Page()->CanActivate());
}

void TMainForm::PageControlChanged()
{
    if (m_destroying)
        return;
    TPageControl *pages = m_ui->PageControl;
    TTabSheet *active = pages->ActiveSheet();
    const bool firstBecameActive = m_closingTab && active && pages->ActiveIndex() == 0;
    if (active && !firstBecameActive) {
        m_activationOrder.removeAll(active);
        m_activationOrder.append(active);
    }
    pages->SetCloseButtonEnabled(active && pages->ActiveIndex() != 0);
    if (firstBecameActive || !active)
        return;
    if (TBasePage *page = active->Page())
        page->PageActivated();
    active->setFocus();
}

void TMainForm::CloseTab(TTabSheet *sheet)
{
    if (!sheet || !sheet->Page() || !sheet->Page()->CanClose())
        return;
    MainFormUpdateScope freeze;
    m_activationOrder.removeAll(sheet);
    TTabSheet *previous = m_activationOrder.isEmpty() ? nullptr : m_activationOrder.last();
    m_closingTab = true;
    struct ClearFlag {
        bool &flag;
        ~ClearFlag() { flag = false; }
    };
    {
        ClearFlag clear{m_closingTab};
        delete sheet;
    }
    if (previous)
        m_ui->PageControl->SetActiveSheet(previous);
}

void TMainForm::NavigationGroupChanged(NavigationGroup *group)
{
    if (m_destroying)
        return;
    if (TNavigatorBaseFrame *frame = GroupFrame(group)) {
        MainFormUpdateScope freeze;
        frame->GroupActivated();
    }
}

// Actions ---------------------------------------------------------------------

bool TMainForm::FocusInPageArea() const
{
    QWidget *focus = focusWidget();
    return focus && m_ui->PagePanel->isAncestorOf(focus);
}

namespace {

struct EditCommand {
    bool (TBasePage::*pageCan)();
    void (TBasePage::*pageRun)();
    bool (*activeCan)();
    void (*activeRun)();
    bool (*gridCan)();
    void (*gridRun)();
    bool gridFirst;
};

const EditCommand *FindEditCommand(const QString &name)
{
    static const QHash<QString, EditCommand> commands = {
        {QStringLiteral("Undo"), {&TBasePage::CanUndo, &TBasePage::UndoEdit, ActiveCanUndo, ActiveUndo, GridCanUndo, GridUndo, true}},
        {QStringLiteral("Redo"), {&TBasePage::CanRedo, &TBasePage::RedoEdit, ActiveCanRedo, ActiveRedo, GridCanRedo, GridRedo, true}},
        {QStringLiteral("Cut"), {&TBasePage::CanCut, &TBasePage::CutSelection, ActiveCanCut, ActiveCut, GridCanCut, GridCut, false}},
        {QStringLiteral("Copy"), {&TBasePage::CanCopy, &TBasePage::CopySelection, ActiveCanCopy, ActiveCopy, GridCanCopy, GridCopy, false}},
        {QStringLiteral("Paste"), {&TBasePage::CanPaste, &TBasePage::PasteClipboard, ActiveCanPaste, ActivePaste, GridCanPaste, GridPaste, false}},
        {QStringLiteral("Delete"), {&TBasePage::CanDelete, &TBasePage::DeleteSelection, ActiveCanDelete, ActiveDelete, GridCanDelete, GridDelete, false}},
        {QStringLiteral("SelectAll"), {&TBasePage::CanSelectAll, &TBasePage::SelectAllText, ActiveCanSelectAll, ActiveSelectAll, GridCanSelectAll, GridSelectAll, false}},
    };
    const auto it = commands.constFind(name);
    return it == commands.constEnd() ? nullptr : &it.value();
}

} // namespace

void TMainForm::RunEditCommand(const QString &name)
{
    const EditCommand *command = FindEditCommand(name);
    if (!command)
        return;
    QCoreApplication::processEvents();
    // One route acts: running the page's command and then the control's
    // would give the control the command twice.
    TBasePage *page = GetActivePage();
    if (FocusInPageArea() && page && (page->*command->pageCan)()) {
        (page->*command->pageRun)();
        return;
    }
    if (command->gridFirst && command->gridCan()) {
        command->gridRun();
        return;
    }
    if (command->activeCan()) {
        command->activeRun();
        return;
    }
    if (command->gridCan())
        command->gridRun();
}

void TMainForm::UpdateActions()
{
    if (m_destroying)
        return;
    TBasePage *page = GetActivePage();
    const bool inPages = FocusInPageArea();
    for (const char *name : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "SelectAll"}) {
        const QString command = QString::fromLatin1(name);
        const EditCommand *edit = FindEditCommand(command);
        const bool enabled = (inPages && page && (page->*edit->pageCan)()) || edit->activeCan() || edit->gridCan();
        Action(command + QStringLiteral("Action"))->setEnabled(enabled);
    }
    Action(QStringLiteral("PrintAction"))->setEnabled(page && page->CanPrint());
    Action(QStringLiteral("SearchAction"))->setEnabled(page && page->CanSearch());
    bool refresh = false;
    if (inPages && page) {
        refresh = page->CanRefresh();
    } else if (TNavigatorBaseFrame *frame = GroupFrame(m_ui->NavigationBar->ActiveGroup())) {
        refresh = frame->CanRefresh();
    }
    Action(QStringLiteral("RefreshAction"))->setEnabled(refresh);
    const TqelHistory *history = m_applicationData->GetHistory();
    Action(QStringLiteral("BackAction"))->setEnabled(history->Count() > 0 && history->ItemIndex() > 0);
    Action(QStringLiteral("ForwardAction"))->setEnabled(history->ItemIndex() < history->Count() - 1);

    // Actions waiting for their page, group frame or handler.
    for (const ActionRow &row : ActionRows()) {
        if (row.page || row.group || row.handler || row.quickBooks != TQuickBooksRule::None) {
            const QString name = QString::fromLatin1(row.name);
            Action(name)->setEnabled(ActionAvailable(name));
        }
    }
    QAction *translation = Action(QStringLiteral("TranslationAction"));
    bool translate = translation->isVisible() && translation->isEnabled();
    if (translate) {
        translate = (inPages && page && page->CanTranslate()) || !GetActiveControlText().isEmpty()
            || !GetActiveGridCellText().isEmpty();
    }
    Action(QStringLiteral("TranslateAction"))->setEnabled(translate);
    Action(QStringLiteral("StatusBarAction"))->setChecked(!m_ui->StatusBar->isHidden());
    Action(QStringLiteral("LogAction"))->setChecked(!m_logPanel->isHidden());
    Action(QStringLiteral("TranslationAction"))->setChecked(!m_translatePanel->isHidden());
    Action(QStringLiteral("PrinterSetupAction"))->setEnabled(m_printersInstalled);
    // The chat program may be installed or removed while korv runs.
    const bool chat = QFileInfo::exists(ChatProgramFile());
    Action(QStringLiteral("ParloAction"))->setVisible(chat);
    Action(QStringLiteral("ParloAction"))->setEnabled(chat);
    Action(QStringLiteral("BrowseInvoicesAction"))->setVisible(IsQuickBooksConfigured());
    Action(QStringLiteral("InstallerActivityAction"))
        ->setText(SingularOf(QStringLiteral("Technicians")) + QStringLiteral(" History"));
    if (RibbonVisible())
        Action(QStringLiteral("BrowseVehiclesAction"))->setText(QStringLiteral("Browse Vehicles"));
    UpdateNpdReportState();
    Action(QStringLiteral("AddFavoriteAction"))->setEnabled(CurrentVehicleId() >= 0);
}

// History ---------------------------------------------------------------------

void TMainForm::GoToHistoryItem(int index)
{
    TqelHistory *history = m_applicationData->GetHistory();
    if (index < 0 || index >= history->Count())
        return;
    history->SetItemIndex(index);
    UpdateActions();
    // The history's own entry: showing it adds none.
    ShowVehicle(int(history->Items(index)->Data));
}

void TMainForm::ClearHistoryItems(QList<QAction *> &items)
{
    qDeleteAll(items);
    items.clear();
}

QAction *TMainForm::HistoryItem(int index, bool doubleAmpersands, QMenu *menu)
{
    const THistoryItem *item = m_applicationData->GetHistory()->Items(index);
    QString caption = item->Caption;
    if (doubleAmpersands)
        caption.replace(u'&', QStringLiteral("&&"));
    auto *action = new QAction(Images16().Icon(HistoryImageIndex), caption, menu);
    connect(action, &QAction::triggered, this, [this, index] { GoToHistoryItem(index); });
    menu->addAction(action);
    return action;
}

void TMainForm::BuildBackMenu()
{
    ClearHistoryItems(m_backItems);
    const TqelHistory *history = m_applicationData->GetHistory();
    for (int i = history->ItemIndex() - 1; i >= 0 && m_backItems.size() < MaxDropDownItems; --i)
        m_backItems << HistoryItem(i, true, m_backMenu);
}

void TMainForm::BuildForwardMenu()
{
    ClearHistoryItems(m_forwardItems);
    const TqelHistory *history = m_applicationData->GetHistory();
    for (int i = history->ItemIndex() + 1; i < history->Count() && m_forwardItems.size() < MaxDropDownItems; ++i)
        m_forwardItems << HistoryItem(i, true, m_forwardMenu);
}

void TMainForm::BuildGoToMenu()
{
    ClearHistoryItems(m_goToItems);
    const TqelHistory *history = m_applicationData->GetHistory();
    if (history->Count() == 0)
        return;
    m_goToItems << m_goToMenu->addSeparator();
    const int current = history->ItemIndex();
    for (int i = qMax(0, current - MaxGoToItemsBefore); i < current; ++i)
        m_goToItems << HistoryItem(i, false, m_goToMenu);
    if (current >= 0 && current < history->Count()) {
        QAction *item = HistoryItem(current, false, m_goToMenu);
        item->setCheckable(true);
        item->setChecked(true);
        m_goToItems << item;
    }
    for (int i = current + 1; i < history->Count() && i <= current + MaxGoToItemsAfter; ++i)
        m_goToItems << HistoryItem(i, false, m_goToMenu);
}

// Skins and interface styles --------------------------------------------------

namespace {

// The folders that may hold skin files: the program's and then the data folder's.
QStringList SkinFolders()
{
    return {GetAppDir() + QStringLiteral("Skins/"), DataFolder() + QStringLiteral("Skins/")};
}

// The first skin file of that name, or "" when there is none.
QString FindSkinFile(const QString &name)
{
    const QString fileName = name + QStringLiteral(".skinres");
    // The stored name is not trusted to stay inside the skin folders.
    if (!IsSafePathComponent(fileName))
        return QString();
    for (const QString &folder : SkinFolders()) {
        if (QFileInfo(folder + fileName).isFile())
            return folder + fileName;
    }
    return QString();
}

// The caption without the first occurrence of prefix, trimmed.
QString WithoutFirst(const QString &caption, const QString &prefix)
{
    QString result = caption;
    const qsizetype at = result.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.remove(at, prefix.size());
    return CollapseBlanks(result).trimmed();
}

} // namespace

void TMainForm::InstallLook()
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([form = QPointer<TMainForm>(this)] { return form && !form->m_ui->Ribbon->isHidden(); });
    // No skin until the stored one is restored.
    look.SetKind(look.Kind());
}

void TMainForm::CreateSkinMenus()
{
    const auto makeMenu = [this](const QString &title, const QString &name) {
        auto *menu = new QMenu(title, this);
        menu->setObjectName(name);
        return menu;
    };
    m_seasonalSkinItem = makeMenu(QStringLiteral("Seasonal"), QStringLiteral("SeasonalSkinItem"));
    m_office2007SkinItem = makeMenu(QStringLiteral("Office 2007"), QStringLiteral("Office2007SkinItem"));
    m_office2010SkinItem = makeMenu(QStringLiteral("Office 2010"), QStringLiteral("Office2010SkinItem"));
    m_seasonalSkinItem->menuAction()->setVisible(false);
    m_office2007SkinItem->menuAction()->setVisible(false);

    m_schemesSubItem = makeMenu(QStringLiteral("Appearance"), QStringLiteral("SchemesSubItem"));
    m_schemesSubItem->menuAction()->setToolTip(QStringLiteral("Color Scheme"));
    m_schemesSubItem->menuAction()->setStatusTip(QStringLiteral("Color Scheme"));
    m_schemesSubItem->addMenu(m_seasonalSkinItem);
    m_schemesSubItem->addMenu(m_office2007SkinItem);
    m_schemesSubItem->addMenu(m_office2010SkinItem);
    QToolBar *quickAccess = m_ui->Ribbon->QuickAccessBar();
    quickAccess->insertAction(Action(QStringLiteral("PrintAction")), m_schemesSubItem->menuAction());
    if (auto *button = qobject_cast<QToolButton *>(quickAccess->widgetForAction(m_schemesSubItem->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);

    // The classic menu bar's "&Appearance" menu; the ribbon layout never
    // shows that bar.
    m_skinsSubItem = makeMenu(QStringLiteral("Skins"), QStringLiteral("SkinsSubItem"));
    m_skinsSubItem->addMenu(m_office2007SkinItem);
    m_skinsSubItem->addMenu(m_office2010SkinItem);
    m_skinsSubItem->addMenu(m_seasonalSkinItem);
    m_interfaceSubItem = makeMenu(QStringLiteral("&Appearance"), QStringLiteral("InterfaceSubItem"));

    auto *styles = new QActionGroup(this);
    styles->setObjectName(QStringLiteral("InterfaceStyleGroup"));
    styles->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct {
        const char *action;
        TLookAndFeelKind kind;
        bool headerPanel;
    } styleActions[] = {
        {"StandardAction", TLookAndFeelKind::lfStandard, false},
        {"Office10Action", TLookAndFeelKind::lfUltraFlat, false},
        {"Office11Action", TLookAndFeelKind::lfOffice11, false},
        {"Office12Action", TLookAndFeelKind::lfOffice11, true},
    };
    for (const auto &entry : styleActions) {
        QAction *action = Action(QString::fromLatin1(entry.action));
        action->setCheckable(true);
        styles->addAction(action);
        m_interfaceSubItem->addAction(action);
        connect(action, &QAction::triggered, this, [this, kind = entry.kind, header = entry.headerPanel] {
            SetHolderPanelHeader(header);
            SetInterfaceStyle(kind);
            if (!m_restoringLook)
                SaveLookChoice();
        });
    }
    Action(QStringLiteral("Office12Action"))->setVisible(false);
    m_interfaceSubItem->addMenu(m_skinsSubItem);
}

void TMainForm::SetHolderPanelHeader(bool header)
{
    m_holderHeaderPanel = header;
    m_ui->HolderPanel->setProperty("HeaderPanel", header);
}

void TMainForm::UpdateStyleActions()
{
    const bool noSkin = m_skinName.isEmpty();
    const TLookAndFeelKind kind = m_lookAndFeelKind;
    Action(QStringLiteral("StandardAction"))->setChecked(noSkin && kind == TLookAndFeelKind::lfStandard);
    Action(QStringLiteral("Office10Action"))->setChecked(noSkin && kind == TLookAndFeelKind::lfUltraFlat);
    Action(QStringLiteral("Office11Action"))
        ->setChecked(noSkin && kind == TLookAndFeelKind::lfOffice11 && !m_holderHeaderPanel);
    Action(QStringLiteral("Office12Action"))
        ->setChecked(noSkin && kind == TLookAndFeelKind::lfOffice11 && m_holderHeaderPanel);
}

void TMainForm::RestoreSkin()
{
    TApplicationData *data = ApplicationData();
    if (!data)
        return;
    TqelSettings *settings = data->GetSettings();
    QString skin = InterfaceSkinSetting.Get(*settings);
    skin = ApplySeasonalSkin(*settings, SkinToday(), skin);
    if (!skin.isEmpty()) {
        ApplySkin(skin);
        return;
    }
    const QScopedValueRollback restoring(m_restoringLook, true);
    switch (settings->GetInteger(QStringLiteral("InterfaceStyle"), 0)) {
    case 1:
        // Directly: the "Office XP" action would also change the panels.
        SetInterfaceStyle(TLookAndFeelKind::lfUltraFlat);
        break;
    case 2:
        Action(QStringLiteral("Office11Action"))->trigger();
        break;
    case 3:
        Action(QStringLiteral("Office12Action"))->trigger();
        break;
    default:
        SetInterfaceStyle(TLookAndFeelKind::lfStandard);
        break;
    }
}

void TMainForm::ApplySkin(const QString &name)
{
    BusyCursorScope busy;
    MainFormUpdateScope freeze;
    TLookController &look = TLookController::Instance();
    if (IsHiddenSkin(name) || !look.SetSkinName(name)) {
        // Not built in: a skin file, else the look stays as it is.
        const QString fileName = FindSkinFile(name);
        if (!fileName.isEmpty()) {
            try {
                look.LoadUserSkin(fileName);
                look.SetSkinName(QString::fromUtf16(UserSkinName));
            } catch (const Exception &error) {
                qWarning("korv: %s; the look stays as it was", qUtf8Printable(error.Message()));
            }
        }
    }
    if (!isVisible() || !m_ui->Ribbon->isHidden())
        m_ui->Ribbon->setProperty("ColorScheme", look.SkinName());
    m_skinName = name;
    CheckSkinItems();
    UpdateStyleActions();
    UpdatePagesAppearance();
}

void TMainForm::SetInterfaceStyle(TLookAndFeelKind kind)
{
    MainFormUpdateScope freeze;
    BusyCursorScope busy;
    TLookController::Instance().SetKind(kind);
    m_lookAndFeelKind = kind;
    m_skinName.clear();
    UpdateStyleActions();
    update();
    UpdatePagesAppearance();
    CheckSkinItems();
}

void TMainForm::CheckSkinItems()
{
    const QString caption = m_skinName.isEmpty() ? QString() : GetSkinDisplayName(m_skinName);
    for (QAction *item : std::as_const(m_skinItems))
        item->setChecked(!caption.isEmpty() && item->toolTip().compare(caption, Qt::CaseInsensitive) == 0);
    for (QMenu *menu : {m_seasonalSkinItem, m_office2007SkinItem, m_office2010SkinItem}) {
        const QList<QAction *> items = menu->actions();
        QAction *submenu = menu->menuAction();
        submenu->setCheckable(true);
        submenu->setChecked(std::any_of(items.cbegin(), items.cend(), [](const QAction *a) { return a->isChecked(); }));
    }
}

void TMainForm::BuildSkinMenus()
{
    qDeleteAll(m_skinItems);
    m_skinItems.clear();
    delete m_skinSeparator;
    m_skinSeparator = nullptr;
    m_seasonalSkinItem->menuAction()->setVisible(false);
    m_office2007SkinItem->menuAction()->setVisible(false);

    const auto addButton = [this](const QString &name) {
        const QString caption = GetSkinDisplayName(name);
        auto *item = new QAction(caption, this);
        item->setToolTip(caption);
        item->setStatusTip(caption);
        item->setCheckable(true);
        item->setChecked(name.compare(m_skinName, Qt::CaseInsensitive) == 0);
        // The hint keeps the full caption where the menu shows a short one.
        connect(item, &QAction::triggered, this, [this, item] {
            ApplySkin(GetSkinInternalName(item->toolTip()));
            SaveLookChoice();
        });
        m_skinItems << item;
    };
    const QStringList builtIn = TLookController::Instance().SkinNames();
    for (const QString &name : builtIn) {
        if (!IsHiddenSkin(name))
            addButton(name);
    }
    for (const QString &folder : SkinFolders()) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.skinres")}, QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            const QString name = file.completeBaseName();
            if (IsHiddenSkin(name))
                continue;
            const QString caption = GetSkinDisplayName(name);
            const bool known = std::any_of(m_skinItems.cbegin(), m_skinItems.cend(), [&caption](const QAction *item) {
                return item->text().compare(caption, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                addButton(name);
        }
    }
    std::stable_sort(m_skinItems.begin(), m_skinItems.end(), [](const QAction *a, const QAction *b) {
        return a->text().compare(b->text(), Qt::CaseInsensitive) < 0;
    });

    for (QAction *item : std::as_const(m_skinItems)) {
        const QString caption = item->text();
        const QString name = GetSkinInternalName(caption);
        if (IsSeasonalSkin(name)) {
            m_seasonalSkinItem->addAction(item);
            m_seasonalSkinItem->menuAction()->setVisible(true);
        } else if (name.contains(QStringLiteral("Office2007"), Qt::CaseInsensitive)) {
            item->setText(WithoutFirst(caption, QStringLiteral("Office 2007")));
            m_office2007SkinItem->addAction(item);
            m_office2007SkinItem->menuAction()->setVisible(true);
        } else if (name.contains(QStringLiteral("Office2010"), Qt::CaseInsensitive)) {
            item->setText(WithoutFirst(caption, QStringLiteral("Office 2010")));
            m_office2010SkinItem->addAction(item);
        } else {
            m_skinsSubItem->addAction(item);
            m_schemesSubItem->addAction(item);
        }
    }
    const QList<QAction *> entries = m_schemesSubItem->actions();
    if (entries.size() > 3)
        m_skinSeparator = m_schemesSubItem->insertSeparator(entries.at(3));
    CheckSkinItems();
}

void TMainForm::SaveLookChoice()
{
    if (!m_applicationData)
        return;
    // Kept at once, not only at shutdown.
    SaveInterfaceStyle();
    m_applicationData->GetContext()->SaveSettings();
}

void TMainForm::SaveInterfaceStyle()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    int style = 0;
    if (m_lookAndFeelKind == TLookAndFeelKind::lfUltraFlat)
        style = 1;
    else if (m_lookAndFeelKind == TLookAndFeelKind::lfOffice11)
        style = 2;
    settings->SetInteger(QStringLiteral("InterfaceStyle"), style);
    InterfaceSkinSetting.Set(*settings, m_skinName);
}

// Vehicle selector bar ----------------------------------------------------------

void TMainForm::CreateSelectors()
{
    m_selectors = new TVehicleSelectors(
        [this]() -> TkxVehicleList * { return m_applicationData ? m_applicationData->GetVehicleList() : nullptr; },
        this);
    m_selectors->setObjectName(QStringLiteral("VehicleSelectors"));
    m_selectors->OnFilled = [this] { RepaintSelectorBars(); };
    connect(m_selectors, &TVehicleSelectors::ChassisChanged, this, &TMainForm::SelectVehicleFromSelectors);
    // Wiring-table frames ask for a re-layout on every resize.
    m_resizeThrottle = new TResizeThrottle(
        ResizeGroupsIntervalMs, [](QObject *frame) { QMetaObject::invokeMethod(frame, "ResizeGroups"); }, this);
    if (MainFormSeams().TickCount)
        m_resizeThrottle->SetTickSource(MainFormSeams().TickCount);
    qApp->installEventFilter(this);
}

void TMainForm::FillMakes()
{
    m_selectors->Fill(TVehicleSelectors::MakeLevel);
}

void TMainForm::FillModels()
{
    m_selectors->Fill(TVehicleSelectors::ModelLevel);
}

void TMainForm::FillYears()
{
    m_selectors->Fill(TVehicleSelectors::YearLevel);
}

void TMainForm::FillBodyTypes()
{
    m_selectors->Fill(TVehicleSelectors::BodyTypeLevel);
}

void TMainForm::FillTrimLevels()
{
    m_selectors->Fill(TVehicleSelectors::TrimLevel);
}

void TMainForm::FillChassis()
{
    m_selectors->Fill(TVehicleSelectors::ChassisLevel);
}

bool TMainForm::SelectorsComplete() const
{
    return m_selectors->Complete();
}

void TMainForm::RepaintSelectorBars()
{
    if (m_vehicleSelectBar && m_vehicleSelectBar->isVisible())
        m_vehicleSelectBar->update();
    if (auto *group = m_ui->Ribbon->findChild<RibbonGroup *>(QStringLiteral("SelectVehicleBar")); group && group->isVisible())
        group->update();
}

void TMainForm::SelectVehicleFromSelectors()
{
    if (m_suppressSelectorDispatch || !SelectorsComplete())
        return;
    const TSelectorPath path = m_selectors->Path();
    if (!path.Chassis)
        return;
    kxVehicle2 vehicle;
    TVehicleSelectors::AssignPath(path, vehicle);
    SetSelectedVehicle(vehicle);
    // The window is the sender, so it does not hear its own announcement.
    m_applicationData->GetMessageDispatcher()->Dispatch(VehicleSelectedCode, &vehicle, m_receiver.get());
}

void TMainForm::FillSelectorsFromVehicle(kxVehicle2 &vehicle)
{
    const QScopedValueRollback suppress(m_suppressSelectorDispatch, true);
    struct Finally {
        TMainForm *form;
        ~Finally() { form->RepaintSelectorBars(); }
    } finally{this};
    const auto set = [this](int level, const QString &text) { m_selectors->Selector(level)->SetText(text); };
    set(TVehicleSelectors::MakeLevel, vehicle.GetMake()->Make);
    set(TVehicleSelectors::ModelLevel, vehicle.GetModel()->Model);
    set(TVehicleSelectors::YearLevel, QString::number(vehicle.Year));
    set(TVehicleSelectors::BodyTypeLevel, vehicle.GetBodyType()->BodyType);
    set(TVehicleSelectors::TrimLevel, vehicle.Trim);
    set(TVehicleSelectors::ChassisLevel, TVehicleSelectors::ChassisCaption(vehicle.RightHandDrive));
}

void TMainForm::HandleDispatchedMessage(int code, const std::any &object)
{
    if (code == VehicleSelectedCode) {
        if (kxVehicle2 *vehicle = MessageObject<kxVehicle2>(code, object))
            FillSelectorsFromVehicle(*vehicle);
    } else if (code == ModelsReloadedCode) {
        // The browse page loaded the make's whole tree: the lists below the
        // make take its new nodes, when it is the chosen make.
        TkxMake *make = MessageObject<TkxMake>(code, object);
        if (!make || m_selectors->Path().Make != make)
            return;
        const QScopedValueRollback suppress(m_suppressSelectorDispatch, true);
        FillModels();
    }
}

// Favourites and recent vehicles ---------------------------------------------------

void TMainForm::BuildFavoritesMenu()
{
    m_favoritesPopup->clear();
    ClearHistoryItems(m_favoriteItems);
    m_favoritesSubItem->clear();
    m_favoritesSubItem->addAction(Action(QStringLiteral("AddFavoriteAction")));
    m_favoritesSubItem->addAction(Action(QStringLiteral("OrganizeFavoritesAction")));
    IVehicleState *vehicles = m_applicationData->GetVehicleState();
    TkxVehicleFavoriteList *favorites = vehicles ? vehicles->GetVehicleFavorites() : nullptr;
    for (int i = 0; favorites && i < favorites->GetCount(); ++i) {
        const TkxVehicleFavorite *favorite = favorites->GetItem(i);
        QString caption = favorite->Caption;
        caption.replace(u'&', QStringLiteral("&&"));
        auto *button = new QAction(Images16().Icon(HistoryImageIndex), caption, this);
        const int vehicleId = favorite->VehicleId;
        button->setData(vehicleId);
        connect(button, &QAction::triggered, this, [this, vehicleId] { ShowVehicle(vehicleId); });
        if (i == 0)
            m_favoriteItems << m_favoritesSubItem->addSeparator();
        m_favoritesSubItem->addAction(button);
        m_favoriteItems << button;
    }
    m_favoritesPopup->addActions(m_favoritesSubItem->actions());
}

void TMainForm::RemoveStaleFtpLogs()
{
    TkxDocumentPaths *paths = m_applicationData->GetDocumentPaths();
    for (const TkxDocumentPaths::TKind kind : {TkxDocumentPaths::ProductDocument, TkxDocumentPaths::ProductImage,
                                               TkxDocumentPaths::VehicleDocument, TkxDocumentPaths::VehicleImage}) {
        const QString folder = paths->InstalledFolder(kind);
        if (folder.isEmpty())
            continue;
        const QString log = QDir(folder).filePath(QStringLiteral("ws_ftp.log"));
        if (!QFileInfo::exists(log))
            continue;
        // Errors are no reason to stop the start.
        QFile::setPermissions(log, QFile::permissions(log) | QFile::WriteOwner);
        QFile::remove(log);
    }
}

// Window procedure ----------------------------------------------------------------

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the disabled window beeps.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !isEnabled()) {
        auto *widget = static_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget->window() == this
            && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton
                || mouse->button() == Qt::MiddleButton)) {
            // The press travels up the disabled widgets, copied at each
            // step: one beep for it.
            const auto press = std::make_pair(mouse->timestamp(), mouse->globalPosition());
            if (press != m_beepedPress) {
                m_beepedPress = press;
                if (const auto &beep = MainFormSeams().Beep)
                    beep();
                else
                    QApplication::beep();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::event(QEvent *event)
{
    // A theme or font change repaints the pages in the new look.
    if ((event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationFontChange) && m_logFrame
        && !m_destroying) {
        const bool handled = QMainWindow::event(event);
        UpdatePagesAppearance();
        update();
        return handled;
    }
    return QMainWindow::event(event);
}

// Window ------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_formSaver)
        m_formSaver->Save();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

void TMainForm::customEvent(QEvent *event)
{
    if (event->type() != PrivateMessageEvent::EventType()) {
        QMainWindow::customEvent(event);
        return;
    }
    const auto *message = static_cast<PrivateMessageEvent *>(event);
    if (message->Message() == WM_RESIZE_GROUPS) {
        // The frame may be gone by now.
        if (QObject *frame = message->Object())
            m_resizeThrottle->Request(frame);
        return;
    }
    HandlePrivateMessage(message->Message(), message->WParam(), message->LParam());
}

void TMainForm::HandlePrivateMessage(int message, qintptr wParam, qintptr lParam)
{
    // After an error a crash-reporter filter swallowed: the failing code may
    // have left its form disabled and its busy cursor on.
    const auto recover = [] {
        if (QWidget *active = QApplication::activeWindow())
            active->setEnabled(true);
        EndBusyCursor();
    };
    switch (message) {
    case WM_STARTUP:
        HandleStartupMessage();
        return;
    case WM_WININET2_ERROR:
        recover();
        if (m_applicationData)
            m_applicationData->ExecuteWinInet2Dialog();
        return;
    case WM_USER_ACCOUNT_CONTROL:
        recover();
        ShowUserAccountControlDialog();
        return;
    case WM_AUTOMATIC_LOGIN_FAILED:
        recover();
        ShowAuthorizationNotice(QStringLiteral("Automatic Login"), QStringLiteral("Automatic login failed"));
        return;
    case WM_ITEM_IN_USE:
        recover();
        ShowAuthorizationNotice(QStringLiteral("Item In Use"), QStringLiteral("Unable to save changes"));
        return;
    case WM_QUICK_SEARCH:
        m_vehicleSelectBar->show();
        if (const QList<QComboBox *> boxes = m_selectors->Selector(TVehicleSelectors::MakeLevel)->Boxes();
            !boxes.isEmpty()) {
            // The toolbar's box: the one created last.
            boxes.last()->setFocus(Qt::ShortcutFocusReason);
        }
        return;
    case WM_SHOW_VEHICLE:
        ShowRequestedVehicle(int(wParam), int(lParam));
        return;
    default:
        break;
    }
    // The back office's messages (0x801, 0x802, 0x806) come with its
    // handlers, which do their own recovery.
    if (const TMessageHandlerRow *handler = FindMessageHandler(message))
        handler->Execute(this, wParam, lParam);
}

void TMainForm::ShowUserAccountControlDialog()
{
    TaskDialog dialog;
    dialog.setObjectName(QStringLiteral("UserAccountControlDialog"));
    dialog.SetTitle(QStringLiteral("User Account Control"));
    dialog.SetMainIcon(TaskDialogIcon::Warning);
    dialog.SetInstruction(QStringLiteral("User account control disabled"));
    dialog.AddCommandLink(QStringLiteral("Learn how to enable UAC"), QString(), mrNone, 101);
    dialog.AddCommandLink(QStringLiteral("More information on QuickBooks and UAC"), QString(), mrNone, 102);
    dialog.SetCommonButtons(TaskDialogButton::Cancel);
    dialog.SetCancelResult(mrCancel);
    const TaskDialogResult result = dialog.Execute(this);
    TqelSettings *settings = m_applicationData->GetSettings();
    if (result.value == 101)
        OpenLinkOrShowAddress(QUrl(EnableUACArticleSetting.Get(*settings)), this);
    else if (result.value == 102)
        OpenLinkOrShowAddress(QUrl(QuickBooksUACArticleSetting.Get(*settings)), this);
}

void TMainForm::ShowAuthorizationNotice(const QString &title, const QString &instruction)
{
    TaskDialog dialog;
    dialog.SetTitle(title);
    dialog.SetMainIcon(TaskDialogIcon::Warning);
    dialog.SetInstruction(instruction);
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    dialog.Execute(this);
}

void TMainForm::ShowRequestedVehicle(int first, int second)
{
    try {
        if (second > 0)
            ShowCompanyVehicle(second, first);
        else if (IVehicleState *vehicles = m_applicationData->GetVehicleState())
            vehicles->ShowRequestedVehicle(first);
    } catch (...) {
        CrashReporter::Instance().HandleException(std::current_exception());
    }
    // Whatever became of it, the window comes forward.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // The splash has done its work once the window is on screen.
        FreeSplash();
    }
}

// First activation and the start-up message ---------------------------------------

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::FormActivate()
{
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // Posted, so that the window is on screen before the checks show
    // anything.
    PostPrivateMessage(this, WM_STARTUP);
}

void TMainForm::HandleStartupMessage()
{
    if (!m_applicationData)
        return;
    if (m_applicationData->RestoreDefaults())
        ShowMessageBox(MessageKind::Information,
                       QStringLiteral("Your default toolbar, data grid, and printer settings have been restored."),
                       this);
    // A subsystem's own start-up step (the back office's report offer) runs
    // before the checks.
    if (const TMessageHandlerRow *handler = FindMessageHandler(WM_STARTUP))
        handler->Execute(this, 0, 0);
    m_applicationData->RunStartupChecks();
}

} // namespace korv
