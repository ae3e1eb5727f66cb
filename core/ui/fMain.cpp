#include "fMain.h"
#include "ui_fMain.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "FormSaver.h"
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
#include "uPageControl.h"
#include "uSettingKeys.h"
#include "uSkins.h"
#include "SafePath.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/GizmoPanel.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/NavigationBar.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonApplicationMenu.h"
#include "widgets/StatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QScopedValueRollback>
#include <QPointer>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSplitter>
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
// The private message of the first activation.
constexpr int WM_STARTUP = 0x800;

QString ShortClassName(const QMetaObject *meta)
{
    return QString::fromLatin1(meta->className()).section(QStringLiteral("::"), -1);
}

struct ActionRow {
    const char *name;
    const char *caption;
    const char *hint;
    QKeySequence shortcut;
    int image;
};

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
    CreateActions();
    CreateRibbon();
    CreateSkinMenus();
    CreateNavigationGroups();
    CreateLogPanel();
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

void TMainForm::FormCreate()
{
    // The data module created below calls back into the window.
    g_mainForm = this;
    SetApplicationWindow(this);
    SetMainWindowTarget(this);
    RegisterMainFormUpdateLock([this](bool locked) { setUpdatesEnabled(!locked); });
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
    SetSplash(QString(), 50);

    setWindowTitle(TApplicationData::GetTitle());
    m_ui->Ribbon->hide();

    // Without a connection or a session the window closes as soon as the
    // message loop runs, without being shown.
    if (m_applicationData->StartupAborted() || !m_applicationData->TryLogin()) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }

    m_showMainForm = true;

    SetSplash(QStringLiteral("Loading settings..."), 65);
    LoadWindowSettings();
    m_windowSettingsLoaded = true;

    SetSplash(QStringLiteral("Setting primary identity..."), 75);
    // The program's title from here on (the start-up one only served the splash).
    QGuiApplication::setApplicationDisplayName(TApplicationData::GetTitle());
    setWindowTitle(QGuiApplication::applicationDisplayName());
    ApplyRibbonLayout();
    m_formSaver = new TFormSaver(this);
    m_formSaver->setObjectName(QStringLiteral("FormSaver"));
    m_formSaver->SetAutomatic(false);
    m_formSaver->SetPath(QString::fromUtf16(ProgramKey) + QStringLiteral("Position\\"));
    m_formSaver->SetKey(QStringLiteral("MainForm"));
    m_formSaver->Load();

    SetSplash(QString(), 85);
    SetSplash(QStringLiteral("Preparing vehicle lookup..."), 90);
    SetSplash(QStringLiteral("Preparing home page..."), 100);

    UpdateActions();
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

void TMainForm::SetActiveNavigationGroup(const QString &objectName)
{
    if (NavigationGroup *group = Group(objectName))
        m_ui->NavigationBar->SetActiveGroup(group);
}

void TMainForm::CreateActions()
{
    static const ActionRow rows[] = {
        {"PrintAction", "&Print", "Print", QKeySequence(Qt::CTRL | Qt::Key_P), 0},
        {"ExitAction", "E&xit", "Exit", QKeySequence(Qt::ALT | Qt::Key_F4), 2},
        {"UndoAction", "&Undo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), 3},
        {"RedoAction", "&Redo", "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), 4},
        {"CutAction", "Cu&t", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), 5},
        {"CopyAction", "&Copy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), 6},
        {"PasteAction", "&Paste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), 7},
        {"DeleteAction", "&Delete", "Delete", QKeySequence(Qt::Key_Delete), 8},
        {"SelectAllAction", "Select All", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A), 9},
        {"RefreshAction", "&Refresh", "Refresh", QKeySequence(Qt::Key_F5), 12},
        {"OrganizeFavoritesAction", "&Organize Favorites...", "Organize Favorites", QKeySequence(), 16},
        {"BackAction", "&Back", "Back", QKeySequence(Qt::ALT | Qt::Key_Left), 18},
        {"ForwardAction", "&Forward", "Forward", QKeySequence(Qt::ALT | Qt::Key_Right), 19},
        {"GoToAction", "&Go To", "", QKeySequence(), -1},
        {"ViewDocumentsAction", "Technical Diagrams", "View All Documents", QKeySequence(Qt::CTRL | Qt::Key_D), 23},
        {"ViewProductsAction", "&Products", "View All Products", QKeySequence(Qt::CTRL | Qt::Key_R), 45},
        {"CommunityAction", "Installer Forums", "Browse Community Forums", QKeySequence(Qt::CTRL | Qt::Key_O), 46},
        {"InstallsAction", "My Installs", "Browse Custom Installations", QKeySequence(), 40},
        {"SolversAction", "Installer Toolbox", "View Problem Solvers", QKeySequence(), 82},
        {"SearchAction", "Search", "", QKeySequence(Qt::CTRL | Qt::Key_F), 74},
        {"UpdatesAction", "Check for &Updates", "Check for Updates", QKeySequence(), 24},
        {"OptionsAction", "&Application Options", "Application Options", QKeySequence(Qt::Key_F10), 25},
        {"HelpAction", "", "Display the application help file", QKeySequence(), 28},
        {"StandardAction", "&Standard", "Standard", QKeySequence(), -1},
        {"Office10Action", "&Office XP", "Office XP", QKeySequence(), -1},
        {"Office11Action", "O&ffice 2003", "Office 2003", QKeySequence(), -1},
        {"Office12Action", "Office 2007", "Office 2007", QKeySequence(), -1},
    };
    for (const ActionRow &row : rows) {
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

    connect(Action(QStringLiteral("ExitAction")), &QAction::triggered, this, &QWidget::close);
    // Application options: the options dialog, modal over the window.
    connect(Action(QStringLiteral("OptionsAction")), &QAction::triggered, this, [this] {
        TOptionsForm options(this);
        options.ShowModal();
    });
    // Check for updates: the update wizard from its Welcome page.
    connect(Action(QStringLiteral("UpdatesAction")), &QAction::triggered, this, [this] {
        TUpdatesForm wizard(this);
        wizard.ShowModal();
    });

    // The help file is not part of every installation; without it the help
    // commands are hidden.
    QAction *help = Action(QStringLiteral("HelpAction"));
    help->setText(QStringLiteral("%1 &Help").arg(TApplicationData::GetShortTitleForMenu()));
    const QString helpFile = GetAppDir() + QStringLiteral("KORV.chm");
    help->setVisible(QFileInfo::exists(helpFile));
    connect(help, &QAction::triggered, this,
            [helpFile] { QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)); });
    connect(Action(QStringLiteral("PrintAction")), &QAction::triggered, this, [this] {
        if (TBasePage *page = GetActivePage(); page && page->CanPrint())
            page->Print();
    });
    connect(Action(QStringLiteral("SearchAction")), &QAction::triggered, this, [this] {
        if (TBasePage *page = GetActivePage(); page && page->CanSearch())
            page->Search();
    });
    connect(Action(QStringLiteral("RefreshAction")), &QAction::triggered, this, [this] {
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

    const struct {
        const char *action;
        const char *group;
    } groupActions[] = {
        {"ViewDocumentsAction", "DocumentsGroup"}, {"ViewProductsAction", "ProductsGroup"},
        {"CommunityAction", "CommunityGroup"},     {"InstallsAction", "InstallsGroup"},
        {"SolversAction", "SolversGroup"},         {"OrganizeFavoritesAction", "FavoritesGroup"},
    };
    for (const auto &entry : groupActions) {
        const QString group = QString::fromLatin1(entry.group);
        connect(Action(QString::fromLatin1(entry.action)), &QAction::triggered, this,
                [this, group] { m_ui->NavigationBar->SetActiveGroup(Group(group)); });
    }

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
    connect(m_goToMenu, &QMenu::aboutToShow, this, &TMainForm::BuildGoToMenu);
    Action(QStringLiteral("GoToAction"))->setMenu(m_goToMenu);
    connect(Action(QStringLiteral("BackAction")), &QAction::triggered, this, [this] {
        TqelHistory *history = m_applicationData->GetHistory();
        if (history->Count() > 0 && history->ItemIndex() > 0)
            GoToHistoryItem(history->ItemIndex() - 1);
    });
    connect(Action(QStringLiteral("ForwardAction")), &QAction::triggered, this, [this] {
        TqelHistory *history = m_applicationData->GetHistory();
        if (history->ItemIndex() < history->Count() - 1)
            GoToHistoryItem(history->ItemIndex() + 1);
    });
}

namespace {

// The window's own ribbon groups; later subsystems register theirs
// (MainFormTables.h).
std::vector<TRibbonGroupRow> CoreRibbonGroups()
{
    const auto small = [](TMainForm *form, RibbonGroup *group, const char *action) {
        return group->AddSmallButton(form->Action(QString::fromLatin1(action)));
    };
    const auto large = [](TMainForm *form, RibbonGroup *group, const char *action) {
        return group->AddLargeButton(form->Action(QString::fromLatin1(action)));
    };
    return {
        {QStringLiteral("HomeTab"), 100, QStringLiteral("NavigationToolBar"), QStringLiteral("Navigation"),
         [small, large](TMainForm *form, RibbonGroup *group) {
             QToolButton *back = small(form, group, "BackAction");
             back->setMenu(form->BackMenu());
             back->setPopupMode(QToolButton::MenuButtonPopup);
             QToolButton *forward = small(form, group, "ForwardAction");
             forward->setMenu(form->ForwardMenu());
             forward->setPopupMode(QToolButton::MenuButtonPopup);
             small(form, group, "GoToAction")->setPopupMode(QToolButton::InstantPopup);
             large(form, group, "RefreshAction");
         }},
        {QStringLiteral("HomeTab"), 200, QStringLiteral("AreasBar"), QStringLiteral("Areas"),
         [small, large](TMainForm *form, RibbonGroup *group) {
             for (const char *action : {"ViewDocumentsAction", "ViewProductsAction", "InstallsAction", "SolversAction"})
                 small(form, group, action);
             large(form, group, "CommunityAction");
         }},
        {QStringLiteral("HomeTab"), 300, QStringLiteral("ClipboardBar"), QStringLiteral("Clipboard"),
         [small, large](TMainForm *form, RibbonGroup *group) {
             large(form, group, "PasteAction");
             for (const char *action : {"CutAction", "CopyAction", "UndoAction", "RedoAction"})
                 small(form, group, action);
         }},
        {QStringLiteral("InstallationTab"), 100, QStringLiteral("InstallationAreasBar"),
         QStringLiteral("Installation Areas"),
         [large](TMainForm *form, RibbonGroup *group) { large(form, group, "SolversAction"); }},
        {QStringLiteral("InstallationTab"), 200, QStringLiteral("FavoritesBar"), QStringLiteral("Favorites"),
         [large](TMainForm *form, RibbonGroup *group) { large(form, group, "OrganizeFavoritesAction"); }},
        {QStringLiteral("HelpTab"), 100, QStringLiteral("HelpBar"), QStringLiteral("Help"),
         [large](TMainForm *form, RibbonGroup *group) { large(form, group, "HelpAction"); }},
    };
}

// The window's own navigation-bar groups, in their initial order; the
// frames that fill most of them come with later subsystems, which then
// register the group themselves.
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
        auto *browseProducts = new QAction(QStringLiteral("Browse Products"), form);
        browseProducts->setObjectName(QStringLiteral("BrowseProductsLink"));
        browseProducts->setIcon(Images16().Icon(45));
        QObject::connect(browseProducts, &QAction::triggered, form->Action(QStringLiteral("ViewProductsAction")),
                         &QAction::trigger);
        tasks->AddLink(form->Action(QStringLiteral("ViewDocumentsAction")));
        tasks->AddLink(browseProducts);
        tasks->AddLink(form->Action(QStringLiteral("InstallsAction")));
        tasks->AddLink(form->Action(QStringLiteral("CommunityAction")));
        tasks->AddLink(form->Action(QStringLiteral("SolversAction")));
    };
    return rows;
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

    ribbon->QuickAccessBar()->addAction(Action(QStringLiteral("PrintAction")));
    RibbonApplicationMenu *menu = ribbon->ApplicationMenu();
    menu->AddAction(Action(QStringLiteral("PrintAction")));
    menu->AddSeparator();
    menu->AddAction(Action(QStringLiteral("UpdatesAction")));
    menu->AddFooterAction(Action(QStringLiteral("OptionsAction")));
    menu->AddFooterAction(Action(QStringLiteral("ExitAction")));
}

void TMainForm::CreateNavigationGroups()
{
    NavigationBar *bar = m_ui->NavigationBar;
    bar->SetMaxVisibleGroupButtons(3);
    for (const TNavigationGroupRow &row : NavigationGroupsInOrder(CoreNavigationGroups())) {
        NavigationGroup *group = bar->AddGroup(row.Caption, Images24().Icon(row.ImageIndex), row.Name);
        if (row.FrameClass) {
            QObject *created = row.FrameClass->newInstance(Q_ARG(QWidget *, this));
            auto *frame = qobject_cast<TNavigatorBaseFrame *>(created);
            if (!frame) {
                delete created;
                throw Exception(QStringLiteral("Frame class %1 cannot be created").arg(ShortClassName(row.FrameClass)));
            }
            group->SetFrame(frame);
        }
        if (row.Fill)
            row.Fill(this, group);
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
    if (NavigationGroup *scheduling = Group(QStringLiteral("SchedulingGroup")))
        m_ui->NavigationBar->MoveGroup(scheduling, 1);
}

void TMainForm::LoadWindowSettings()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    const QString revision = settings->GetString(QStringLiteral("ToolbarRevision"), QString());
    const QString current = QString::fromUtf16(ToolbarRevision);
    if (revision.isEmpty() || revision.compare(current, Qt::CaseInsensitive) == 0) {
        if (AdvancedBarsSetting.Get(*settings) && !m_applicationData->RestoreDefaults()) {
            QFile file(TApplicationData::GetDataFolder() + ToolbarsFile);
            if (file.open(QIODevice::ReadOnly)) {
                const QJsonObject layout = QJsonDocument::fromJson(file.readAll()).object();
                if (RibbonTab *tab = m_ui->Ribbon->Tab(layout.value(QStringLiteral("CurrentTab")).toInt(-1)))
                    m_ui->Ribbon->SetCurrentTab(tab);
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
}

void TMainForm::SaveWindowSettings()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    settings->SetBoolean(QStringLiteral("StatusBar"), !m_ui->StatusBar->isHidden());
    const QList<int> sizes = m_ui->NavBarSplitter->sizes();
    if (!sizes.isEmpty() && sizes.first() > 0)
        settings->SetInteger(QStringLiteral("NavBarWidth"), sizes.first());
    // Before the toolbar file, whose write may fail.
    SaveInterfaceStyle();
    SaveToolbarState();
}

void TMainForm::SaveToolbarState()
{
    TqelSettings *settings = m_applicationData->GetSettings();
    settings->SetString(QStringLiteral("ToolbarRevision"), QString::fromUtf16(ToolbarRevision));
    const QString fileName = TApplicationData::GetDataFolder() + ToolbarsFile;
    if (QFile::exists(fileName))
        ForceDeleteFile(fileName);
    QJsonObject layout;
    layout.insert(QStringLiteral("CurrentTab"), m_ui->Ribbon->CurrentIndex());
    QString error;
    if (!WriteFileAtomically(fileName, QJsonDocument(layout).toJson(), &error))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
    settings->SetBoolean(QStringLiteral("ShowTabGroups"), m_ui->Ribbon->ShowGroupCaptions());
}

void TMainForm::ApplySettings()
{
    const QList<TTabSheet *> sheets = m_ui->PageControl->Sheets();
    for (TTabSheet *sheet : sheets) {
        if (TBasePage *page = sheet->Page())
            page->ApplySettings();
    }
    const QList<NavigationGroup *> groups = m_ui->NavigationBar->Groups();
    for (NavigationGroup *group : groups) {
        if (TNavigatorBaseFrame *frame = GroupFrame(group))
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
        if (TNavigatorBaseFrame *frame = GroupFrame(group))
            frame->UpdateAppearance();
    }
    m_logFrame->UpdateAccentColor();
}

TNavigatorBaseFrame *TMainForm::GroupFrame(NavigationGroup *group)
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
    const QAction *action = Action(QStringLiteral("TranslateAction"));
    return action && action->isVisible();
}

void TMainForm::ShowTranslatePanel(const QString &text)
{
    Q_UNUSED(text);
    // The translate panel arrives with the translate frame; until then the
    // action is not shown and there is nothing to hand the text to.
    if (!IsTranslationShown())
        return;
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
    sheet->SetCaption(row->Caption);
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
}

// History ---------------------------------------------------------------------

void TMainForm::GoToHistoryItem(int index)
{
    TqelHistory *history = m_applicationData->GetHistory();
    if (index < 0 || index >= history->Count())
        return;
    history->SetItemIndex(index);
    UpdateActions();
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
    return {GetAppDir() + QStringLiteral("Skins/"), TApplicationData::GetDataFolder() + QStringLiteral("Skins/")};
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
    const QString caption = GetSkinDisplayName(name);
    for (QAction *item : std::as_const(m_skinItems))
        item->setChecked(item->toolTip().compare(caption, Qt::CaseInsensitive) == 0);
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
    for (QAction *item : std::as_const(m_skinItems))
        item->setChecked(false);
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
    if (message->Message() == WM_STARTUP) {
        HandleStartupMessage();
        return;
    }
    if (message->Message() == WM_WININET2_ERROR) {
        // The failing code may have left its form disabled and its busy
        // cursor on when the filter swallowed the error.
        if (QWidget *active = QApplication::activeWindow())
            active->setEnabled(true);
        EndBusyCursor();
        if (m_applicationData)
            m_applicationData->ExecuteWinInet2Dialog();
    }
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
    m_applicationData->RunStartupChecks();
}

} // namespace korv
