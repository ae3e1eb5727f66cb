#include "MainWindowTestPages.h"
#include "QStringPrinter.h"

#include "Exception.h"
#include "Registry.h"
#include "dmApplication.h"
#include "fLogin.h"
#include "fMain.h"
#include "qelHistory.h"
#include "qelSettings.h"
#include "uDataFolders.h"
#include "uPageControl.h"
#include "FormSaver.h"
#include "widgets/BarManager.h"
#include "widgets/GizmoPanel.h"
#include "widgets/NavigationBar.h"
#include "widgets/Ribbon.h"
#include "widgets/StatusBar.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace korv::test {
namespace {

// Every dialog the window opens is answered at once and its text kept.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
        : m_answerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              m_dialogs << dialog.Content();
              TaskDialogResult result;
              result.modalResult = mrOk;
              return result;
          })
    {
    }

    void CreateForm() { m_form = std::make_unique<TMainForm>(); }

    TPageControl *Pages() const { return m_form->GetPageControl(); }
    TTabSheet *SheetOf(const QMetaObject *pageClass) const
    {
        const int index = m_form->FindPageIndex(pageClass);
        return index >= 0 ? Pages()->Sheet(index) : nullptr;
    }
    template <class T>
    T *Page() const
    {
        return static_cast<T *>(m_form->FindPage(&T::staticMetaObject));
    }
    QStringList GroupCaptions() const
    {
        QStringList captions;
        for (NavigationGroup *group : m_form->GetNavigationBar()->Groups())
            captions << group->Caption();
        return captions;
    }
    QStringList Order() const
    {
        QStringList names;
        for (TTabSheet *sheet : m_form->ActivationOrder())
            names << (sheet->Page() ? sheet->Page()->objectName() : QStringLiteral("?"));
        return names;
    }

    ScopedTestPageTable m_table;
    QStringList m_dialogs;
    ScopedTaskDialogAnswerer m_answerer;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(MainWindowTest, ShowPageCreatesOneTabPerClassAndFindsDescendants)
{
    CreateForm();
    EXPECT_EQ(MainForm(), m_form.get());
    EXPECT_EQ(m_form->ShowPage<TFirstPage>(), 0);
    EXPECT_EQ(m_form->ShowPage<TFirstPage>(), 0);
    EXPECT_EQ(Pages()->SheetCount(), 1);

    CallLog().clear();
    EXPECT_EQ(m_form->ShowPage<TDerivedPage>(), 1);
    // Created: layout, settings, appearance, then activated by the tab change
    // and once more.
    EXPECT_EQ(CallLog(), QStringList({"Derived:LoadLayout", "Derived:ApplySettings", "Derived:UpdateAppearance",
                                      "Derived:PageActivated", "Derived:PageActivated"}));
    EXPECT_EQ(Pages()->Sheet(1)->Caption(), "Derived");
    EXPECT_EQ(Pages()->Sheet(1)->ImageIndex(), 22);

    // TSecondPage has its own row, but the open TDerivedPage is one.
    CallLog().clear();
    EXPECT_EQ(m_form->ShowPage<TFirstPage>(), 0);
    EXPECT_EQ(m_form->ShowPage<TSecondPage>(), 1);
    EXPECT_EQ(Pages()->SheetCount(), 2);
    EXPECT_EQ(m_form->GetActivePage(), Page<TDerivedPage>());
    // An open page is only activated: no layout, no settings.
    EXPECT_EQ(CallLog(), QStringList({"First:PageActivated", "Derived:PageActivated"}));
    // A base class outside the table is found through its descendant too.
    EXPECT_EQ(m_form->ShowPage<TLoggingPage>(), 0);
}

TEST_F(MainWindowTest, ShowPageOfAClassOutsideTheTableRaisesAndCreatesNothing)
{
    CreateForm();
    try {
        m_form->ShowPage<TLoggingPage>();
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "Page not found for PageClass: TLoggingPage");
    }
    EXPECT_EQ(Pages()->SheetCount(), 0);
    EXPECT_EQ(m_form->GetActivePage(), nullptr);
}

TEST_F(MainWindowTest, ClosingATabReturnsToThePreviouslyActiveOne)
{
    CreateForm();
    m_form->ShowPage<TFirstPage>();
    m_form->ShowPage<TSecondPage>();
    m_form->ShowPage<TThirdPage>();
    m_form->ShowPage<TFourthPage>();
    m_form->ShowPage<TSecondPage>();
    EXPECT_EQ(Order(), QStringList({"TFirstPage", "TThirdPage", "TFourthPage", "TSecondPage"}));

    CallLog().clear();
    m_form->CloseTab(SheetOf(&TSecondPage::staticMetaObject));
    // Its own layout saved on the way out (the page's override, not the base's).
    EXPECT_TRUE(CallLog().contains("Second:SaveLayout"));
    // Back to the tab active before it, not to its neighbour.
    EXPECT_EQ(m_form->GetActivePage(), Page<TFourthPage>());
    EXPECT_EQ(Order(), QStringList({"TFirstPage", "TThirdPage", "TFourthPage"}));
    EXPECT_EQ(Pages()->SheetCount(), 3);

    // Closing a tab that is not active changes nothing else.
    m_form->CloseTab(SheetOf(&TThirdPage::staticMetaObject));
    EXPECT_EQ(m_form->GetActivePage(), Page<TFourthPage>());
    EXPECT_EQ(Order(), QStringList({"TFirstPage", "TFourthPage"}));

    // A page that refuses keeps its tab.
    Page<TFourthPage>()->AllowClose = false;
    m_form->CloseTab(SheetOf(&TFourthPage::staticMetaObject));
    EXPECT_EQ(Pages()->SheetCount(), 2);
}

TEST_F(MainWindowTest, APageThatRefusesDeactivationStaysActive)
{
    CreateForm();
    m_form->ShowPage<TFirstPage>();
    m_form->ShowPage<TThirdPage>();
    Page<TThirdPage>()->AllowDeactivate = false;
    EXPECT_EQ(m_form->ShowPage<TFirstPage>(), 0);
    EXPECT_EQ(m_form->GetActivePage(), Page<TThirdPage>());
    // A page created meanwhile exists, but the active one stays.
    EXPECT_EQ(m_form->ShowPage<TFourthPage>(), 2);
    EXPECT_EQ(m_form->GetActivePage(), Page<TThirdPage>());

    Page<TThirdPage>()->AllowDeactivate = true;
    Page<TFirstPage>()->AllowActivate = false;
    EXPECT_FALSE(Pages()->SetActiveSheet(SheetOf(&TFirstPage::staticMetaObject)));
    EXPECT_EQ(m_form->GetActivePage(), Page<TThirdPage>());
}

TEST_F(MainWindowTest, TheCloseButtonAndMiddleClickSpareTheFirstTab)
{
    CreateForm();
    m_form->ShowPage<TFirstPage>();
    EXPECT_FALSE(Pages()->CloseButton()->isEnabled());
    m_form->ShowPage<TSecondPage>();
    EXPECT_TRUE(Pages()->CloseButton()->isEnabled());
    Pages()->CloseButton()->click();
    EXPECT_EQ(Pages()->SheetCount(), 1);
    EXPECT_FALSE(Pages()->CloseButton()->isEnabled());
}

TEST_F(MainWindowTest, NavigationGroupsAndTheirFrames)
{
    CreateForm();
    NavigationBar *bar = m_form->GetNavigationBar();
    EXPECT_EQ(GroupCaptions(), QStringList({"KORV Shortcuts", "Scheduling", "Vehicles", "Technical Diagrams", "Products",
                                            "My Installs", "Installer Forums", "Installer Toolbox",
                                            "Favorite Vehicles"}));
    EXPECT_EQ(bar->ActiveGroup(), m_form->Group("TasksGroup"));
    EXPECT_EQ(TMainForm::GroupFrame(m_form->Group("TasksGroup")), nullptr);

    // The frame is found below a holder inside the group's control.
    NavigationGroup *vehicles = m_form->Group("VehiclesGroup");
    auto *holder = new QWidget;
    auto *frame = new TLoggingFrame(holder);
    vehicles->SetFrame(holder);
    EXPECT_EQ(TMainForm::GroupFrame(vehicles), frame);

    CallLog().clear();
    bar->SetActiveGroup(vehicles);
    EXPECT_EQ(CallLog(), QStringList({"Frame:GroupActivated"}));

    m_form->ShowPage<TFirstPage>();
    CallLog().clear();
    m_form->ApplySettings();
    EXPECT_EQ(CallLog(), QStringList({"First:ApplySettings", "Frame:ApplySettings"}));

    // An action that opens a group waits for the group's frame.
    m_form->UpdateActions();
    EXPECT_FALSE(m_form->Action("CommunityAction")->isEnabled());
    m_form->Group("CommunityGroup")->SetFrame(new TLoggingFrame(nullptr));
    m_form->UpdateActions();
    ASSERT_TRUE(m_form->Action("CommunityAction")->isEnabled());
    m_form->Action("CommunityAction")->trigger();
    EXPECT_EQ(bar->ActiveGroup(), m_form->Group("CommunityGroup"));
}

// What a later subsystem's widgets target does at start: its page, its
// navigation-bar group with a frame and its ribbon group appear in the
// window, placed by their order keys among the window's own.
TEST_F(MainWindowTest, RegisteredPagesAndGroupsAppearInTheWindow)
{
    RegisterPage<TLoggingPage>("Logging", 47);
    RegisterNavigationGroup({450, "ToolboxGroup", "Toolbox", 82, &TLoggingFrame::staticMetaObject,
                             [](TMainForm *form, NavigationGroup *group) {
                                 group->AddLink(form->Action("SolversAction"));
                             }});
    // Equal to the last of the window's own: after it.
    RegisterNavigationGroup({1100, "LastGroup", "Last", 17, nullptr, {}});
    RegisterRibbonGroup({"HomeTab", 250, "ToolboxBar", "Toolbox", [](TMainForm *form, RibbonGroup *group) {
                             group->AddLargeButton(form->Action("SolversAction"));
                         }});
    RegisterRibbonGroup({"SalesTab", 100, "SalesToolsBar", "Sales Tools", {}});
    CreateForm();

    EXPECT_EQ(m_form->ShowPage<TLoggingPage>(), 0);
    EXPECT_EQ(Pages()->Sheet(0)->Caption(), "Logging");
    EXPECT_EQ(Pages()->Sheet(0)->ImageIndex(), 47);

    NavigationBar *bar = m_form->GetNavigationBar();
    EXPECT_EQ(GroupCaptions(), QStringList({"KORV Shortcuts", "Scheduling", "Vehicles", "Toolbox", "Technical Diagrams",
                                            "Products", "My Installs", "Installer Forums", "Installer Toolbox",
                                            "Favorite Vehicles", "Last"}));
    NavigationGroup *toolbox = m_form->Group("ToolboxGroup");
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(toolbox->Links(), QList<QAction *>({m_form->Action("SolversAction")}));
    auto *frame = qobject_cast<TLoggingFrame *>(TMainForm::GroupFrame(toolbox));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(toolbox->Control()->isAncestorOf(frame));
    CallLog().clear();
    bar->SetActiveGroup(toolbox);
    EXPECT_EQ(CallLog(), QStringList({"Frame:GroupActivated"}));
    EXPECT_EQ(TMainForm::GroupFrame(m_form->Group("LastGroup")), nullptr);

    const auto groupCaptions = [this](const char *tab) {
        QStringList names;
        for (const RibbonTab *candidate : m_form->GetRibbon()->Tabs()) {
            if (candidate->objectName() == tab) {
                for (const RibbonGroup *group : candidate->Groups())
                    names << group->Caption();
            }
        }
        return names;
    };
    EXPECT_EQ(groupCaptions("HomeTab"), QStringList({"Navigation", "Areas", "Toolbox", "Clipboard"}));
    EXPECT_EQ(groupCaptions("SalesTab"), QStringList({"Scheduling", "Sales Tools", "Reporting", "QuickBooks"}));
    EXPECT_EQ(groupCaptions("InstallationTab"), QStringList({"Select Vehicle", "Installation Areas", "Favorites"}));
    EXPECT_EQ(groupCaptions("HelpTab"), QStringList({"Support", "Help"}));
    const auto *toolboxBar = m_form->GetRibbon()->findChild<RibbonGroup *>("ToolboxBar");
    ASSERT_NE(toolboxBar, nullptr);
    EXPECT_NE(toolboxBar->ButtonOf(m_form->Action("SolversAction")), nullptr);
}

// Two subsystems claiming one name, or a group for a tab that does not
// exist, are refused instead of showing a half-built window.
TEST_F(MainWindowTest, ConflictingRegistrationsAreRefused)
{
    EXPECT_THROW(RegisterPage<TFirstPage>("Again", 20), Exception);
    RegisterRibbonGroup({"HomeTab", 100, "ExtraBar", "Extra", {}});
    EXPECT_THROW(RegisterRibbonGroup({"HelpTab", 100, "ExtraBar", "Extra", {}}), Exception);

    const std::function<void()> conflicts[] = {
        [] { RegisterRibbonGroup({"HomeTab", 50, "ClipboardBar", "Clipboard", {}}); },
        [] { RegisterRibbonGroup({"ReportsTab", 100, "ReportsBar", "Reports", {}}); },
        [] { RegisterNavigationGroup({50, "PageGroup", "Page", 1, &TFirstPage::staticMetaObject, {}}); },
    };
    for (const auto &conflict : conflicts) {
        const ScopedMainFormTables tables;
        conflict();
        EXPECT_THROW(CreateForm(), Exception);
        EXPECT_EQ(MainForm(), nullptr);
    }
}

// A subsystem that brings the frame of one of the window's own groups
// registers the group under its name: the group keeps its place, gains the
// frame, and the action that opens it is enabled.
TEST_F(MainWindowTest, ARegisteredGroupTakesThePlaceOfTheWindowsOwn)
{
    RegisterNavigationGroup({1000, "SolversGroup", "Installer Toolbox", 82, &TLoggingFrame::staticMetaObject, {}});
    CreateForm();
    // In its own place, with the frame.
    EXPECT_EQ(GroupCaptions(), QStringList({"KORV Shortcuts", "Scheduling", "Vehicles", "Technical Diagrams", "Products",
                                            "My Installs", "Installer Forums", "Installer Toolbox",
                                            "Favorite Vehicles"}));
    EXPECT_NE(qobject_cast<TLoggingFrame *>(TMainForm::GroupFrame(m_form->Group("SolversGroup"))), nullptr);
    EXPECT_TRUE(m_form->Action("SolversAction")->isEnabled());
    EXPECT_FALSE(m_form->Action("InstallsAction")->isEnabled());
}

TEST_F(MainWindowTest, HistoryMenusListTheNearestEntries)
{
    // Each entry chosen is shown; without a server the login is refused and
    // the error reported, the history moves all the same.
    TLoginForm::SetAnswerer([](TLoginForm &) { return 0; });
    struct Reset {
        ~Reset() { TLoginForm::SetAnswerer({}); }
    } reset;
    CreateForm();
    TqelHistory *history = ApplicationData()->GetHistory();
    m_form->UpdateActions();
    EXPECT_FALSE(m_form->Action("BackAction")->isEnabled());
    for (int i = 0; i < 16; ++i) {
        THistoryItem *item = history->Add();
        item->Caption = QStringLiteral("Car & %1").arg(i);
        item->Data = 100 + i;
    }
    m_form->UpdateActions();
    EXPECT_TRUE(m_form->Action("BackAction")->isEnabled());
    EXPECT_FALSE(m_form->Action("ForwardAction")->isEnabled());

    // 15 older entries: the 10 nearest, newest first, "&" doubled.
    emit m_form->BackMenu()->aboutToShow();
    QList<QAction *> items = m_form->BackMenu()->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first()->text(), "Car && 14");
    EXPECT_EQ(items.last()->text(), "Car && 5");

    // Go To: the static links, then 8 older entries oldest first and the
    // current one checked, captions as stored.
    emit m_form->GoToMenu()->aboutToShow();
    items = m_form->GoToMenu()->actions();
    ASSERT_EQ(items.size(), 3 + 1 + 8 + 1);
    EXPECT_EQ(items.at(0), m_form->Action("BackAction"));
    EXPECT_EQ(items.at(2), m_form->Action("HomePageAction"));
    EXPECT_TRUE(items.at(3)->isSeparator());
    EXPECT_EQ(items.at(4)->text(), "Car & 7");
    EXPECT_EQ(items.last()->text(), "Car & 15");
    EXPECT_TRUE(items.last()->isChecked());

    // Choosing an entry makes it the current one; rebuilding frees the old buttons.
    items.at(4)->trigger();
    EXPECT_EQ(history->ItemIndex(), 7);
    emit m_form->GoToMenu()->aboutToShow();
    EXPECT_EQ(m_form->GoToMenu()->actions().size(), 3 + 1 + 7 + 1 + 8);
    emit m_form->ForwardMenu()->aboutToShow();
    EXPECT_EQ(m_form->ForwardMenu()->actions().first()->text(), "Car && 8");

    m_form->Action("BackAction")->trigger();
    EXPECT_EQ(history->ItemIndex(), 6);
    m_form->Action("ForwardAction")->trigger();
    EXPECT_EQ(history->ItemIndex(), 7);
    history->SetItemIndex(0);
    m_form->UpdateActions();
    EXPECT_FALSE(m_form->Action("BackAction")->isEnabled());
}

TEST_F(MainWindowTest, AChangedToolbarRevisionIsReportedOnceAndRewrittenAtClose)
{
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QString::fromUtf16(ProgramKey), true));
        registry.WriteString("ToolbarRevision", "{00000000-0000-0000-0000-000000000001}");
        registry.WriteBool("StatusBar", true);
    }
    CreateForm();
    EXPECT_EQ(m_dialogs, QStringList({"Your toolbar customizations have been reset to reflect newly added menu and "
                                      "toolbar items."}));
    m_form->close();
    m_form.reset();

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(QString::fromUtf16(ProgramKey)));
    EXPECT_EQ(registry.ReadString("ToolbarRevision"), QString::fromUtf16(ToolbarRevision));
    // The ribbon layout hides the classic status bar, and so it is stored.
    EXPECT_FALSE(registry.ReadBool("StatusBar"));
    EXPECT_TRUE(registry.ValueExists("NavBarWidth"));
    EXPECT_TRUE(QFile::exists(DataFolder() + "ToolBars.dat"));
    EXPECT_TRUE(registry.KeyExists("\\" + QString::fromUtf16(ProgramKey) + "Position\\MainForm"));

    m_dialogs.clear();
    CreateForm();
    EXPECT_TRUE(m_dialogs.isEmpty());
}

// "AdvancedBars" as stored before the window starts; once the window has
// gone, neither it nor a toolbar layout is left for the next test.
class AdvancedBarsTest : public MainWindowTest {
protected:
    ~AdvancedBarsTest() override
    {
        m_form.reset();
        WriteAdvancedBars(false);
        QFile::remove(DataFolder() + "ToolBars.dat");
    }
    static void WriteAdvancedBars(bool on)
    {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey(QString::fromUtf16(ProgramKey), true));
        registry.WriteBool("AdvancedBars", on);
    }
};

QStringList BarNames(const BarManager &bars)
{
    QStringList names;
    for (const BarManagerToolBar *bar : bars.ToolBars())
        names << bar->objectName();
    return names;
}

TEST_F(AdvancedBarsTest, WithAdvancedBarsTheClassicBarsComeBackAsTheUserLeftThem)
{
    WriteAdvancedBars(true);
    CreateForm();
    BarManager *bars = m_form->GetBarManager();
    EXPECT_EQ(BarNames(*bars), QStringList({"MenuBar", "StandardBar", "VehicleSelectBar", "SalesAndSchedulingBar"}));
    QStringList menus;
    for (const QAction *action : bars->ToolBar("MenuBar")->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "F&avorites", "&Tools", "&Help"}));
    // The ribbon stands alone at first; the toolbar list, in the View menu
    // and on a right click, offers the bars.
    for (const BarManagerToolBar *bar : bars->ToolBars()) {
        EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();
        EXPECT_TRUE(bar->isMovable());
    }
    auto *view = m_form->findChild<QMenu *>("ViewSubItem");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(bars->ToolBarsMenu()->menuAction()));
    EXPECT_TRUE(bars->ToolBarsMenu()->menuAction()->isVisible());
    QStringList entries;
    {
        std::unique_ptr<QMenu> popup(m_form->createPopupMenu());
        ASSERT_NE(popup, nullptr);
        for (const QAction *entry : popup->actions())
            entries << entry->text();
    }
    EXPECT_EQ(entries, QStringList({"Menu Bar", "Standard", "Vehicle Selection", "Sales && Scheduling"}));

    // Three bars shown from the list and one of them closed again, one docked
    // at the left, a button removed from it.
    const QList<QAction *> list = bars->ToolBarsMenu()->actions();
    for (int i : {0, 1, 2, 1})
        list.at(i)->trigger();
    BarManagerToolBar *vehicleSelect = bars->ToolBar("VehicleSelectBar");
    m_form->addToolBar(Qt::LeftToolBarArea, vehicleSelect);
    vehicleSelect->SetButtonShown(m_form->Action("DisplayInfoAction"), false);
    m_form->close();
    m_form.reset();

    CreateForm();
    bars = m_form->GetBarManager();
    EXPECT_FALSE(bars->ToolBar("MenuBar")->isHidden());
    EXPECT_EQ(m_form->toolBarArea(bars->ToolBar("MenuBar")), Qt::TopToolBarArea);
    EXPECT_TRUE(bars->ToolBar("StandardBar")->isHidden());
    EXPECT_TRUE(bars->ToolBar("SalesAndSchedulingBar")->isHidden());
    vehicleSelect = bars->ToolBar("VehicleSelectBar");
    EXPECT_FALSE(vehicleSelect->isHidden());
    EXPECT_EQ(m_form->toolBarArea(vehicleSelect), Qt::LeftToolBarArea);
    EXPECT_EQ(vehicleSelect->RemovedButtons(), QStringList({"DisplayInfoAction"}));
    EXPECT_EQ(vehicleSelect->findChildren<QComboBox *>().size(), 6);
    EXPECT_EQ(vehicleSelect->allowedAreas(), Qt::AllToolBarAreas);
}

TEST_F(AdvancedBarsTest, WithoutAdvancedBarsTheBarsAreLockedAndAStoredLayoutIsNotUsed)
{
    WriteAdvancedBars(true);
    CreateForm();
    m_form->GetBarManager()->ToolBarsMenu()->actions().at(0)->trigger();
    ASSERT_FALSE(m_form->GetBarManager()->ToolBar("MenuBar")->isHidden());
    m_form->close();
    m_form.reset();

    WriteAdvancedBars(false);
    CreateForm();
    BarManager *bars = m_form->GetBarManager();
    // The quick search still shows its bar, which then stays where it is.
    m_form->Action("QuickSearchAction")->trigger();
    QCoreApplication::sendPostedEvents(m_form.get());
    for (BarManagerToolBar *bar : bars->ToolBars()) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_EQ(bar->isHidden(), bar->objectName() != "VehicleSelectBar");
        EXPECT_FALSE(bar->isMovable());
        EXPECT_FALSE(bar->isFloatable());
        EXPECT_EQ(bar->allowedAreas(), Qt::TopToolBarArea);
        EXPECT_EQ(bar->contextMenuPolicy(), Qt::PreventContextMenu);
    }
    EXPECT_FALSE(bars->ToolBarsMenu()->menuAction()->isVisible());
    EXPECT_EQ(m_form->createPopupMenu(), nullptr);
}

TEST_F(AdvancedBarsTest, ADamagedToolbarFileGivesTheDefaultLayout)
{
    WriteAdvancedBars(true);
    const QString fileName = DataFolder() + "ToolBars.dat";
    const QByteArray damaged[] = {
        "\xff\xfe{ not a layout",
        R"({"CurrentTab": 2, "Bars": {"State": "AAAA/w=="}})",
        R"({"Bars": {"State": 17, "RemovedButtons": ["PrintAction"]}})",
    };
    for (const QByteArray &contents : damaged) {
        SCOPED_TRACE(contents.toStdString());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        CreateForm();
        for (const BarManagerToolBar *bar : m_form->GetBarManager()->ToolBars()) {
            EXPECT_TRUE(bar->isHidden());
            EXPECT_EQ(m_form->toolBarArea(bar), Qt::TopToolBarArea);
            EXPECT_TRUE(bar->RemovedButtons().isEmpty());
        }
        m_form.reset();
        // Written anew at close.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).object().value("Bars").isObject());
    }
}

// A FIFO in the toolbar file's place would hold the start until something
// wrote to it (so would a link to one; a link to a device such as
// /dev/zero would be read without end): neither is read or written over,
// and the default layout shows.
TEST_F(AdvancedBarsTest, AToolbarFileThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    WriteAdvancedBars(true);
    const QString fileName = DataFolder() + "ToolBars.dat";
    const QString fifo = DataFolder() + "toolbars.fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::function<bool()> makers[] = {
        [&] { return ::mkfifo(QFile::encodeName(fileName).constData(), 0600) == 0; },
        [&] { return QFile::link(fifo, fileName); },
    };
    for (const auto &make : makers) {
        QFile::remove(fileName);
        ASSERT_TRUE(make());
        CreateForm();
        for (const BarManagerToolBar *bar : m_form->GetBarManager()->ToolBars())
            EXPECT_TRUE(bar->isHidden());
        m_form.reset();
        struct stat left;
        ASSERT_EQ(::stat(QFile::encodeName(fileName).constData(), &left), 0);
        EXPECT_TRUE(S_ISFIFO(left.st_mode));
    }
    QFile::remove(fifo);
}

TEST_F(MainWindowTest, TheWindowShowsTheRibbonLayout)
{
    CreateForm();
    EXPECT_EQ(m_form->windowTitle(), "KORV");
    EXPECT_TRUE(m_form->ShowMainForm());
    EXPECT_FALSE(m_form->GetPageControl()->TabsVisible());
    EXPECT_TRUE(m_form->GetStatusBar()->isHidden());
    EXPECT_FALSE(m_form->GetRibbonStatusBar()->isHidden());
    EXPECT_TRUE(m_form->LogPanel()->isHidden());
    EXPECT_EQ(m_form->FormSaver()->Key(), "MainForm");
}

} // namespace
} // namespace korv::test
