// The main window's actions with their rules, the private messages and the
// links, offscreen and without a server.

#include "MainWindowTestPages.h"
#include "QStringPrinter.h"

#include "BrowserUi.h"
#include "DateTime.h"
#include "PrivateMessage.h"
#include "QuickBooksStatus.h"
#include "StartupChecks.h"
#include "dmApplication.h"
#include "uDataFolders.h"
#include "fMain.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicleFavorites.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uPageControl.h"
#include "uResizeThrottle.h"
#include "uVehicleRequests.h"
#include "uVehicleState.h"
#include "widgets/GizmoHeader.h"
#include "widgets/GizmoPanel.h"
#include "widgets/NavigationBar.h"
#include "widgets/PrintingSystem.h"
#include "widgets/Ribbon.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// Stands for a wiring-table frame: counts its re-layouts.
class TResizingFrame : public QObject {
    Q_OBJECT
public:
    int Resized = 0;
    // Invokable, so that code holding nothing but a QObject pointer can call it by name through
    // the meta-object. The throttle hands out frames in just that form.
    Q_INVOKABLE void ResizeGroups() { ++Resized; }
};

// Builds the main window with its outside contacts replaced: links, beeps, the printer list and
// task dialogs end in members the tests read back. The constructor does not create the window. A
// test first registers its pages, groups, handlers and further seams and then calls CreateForm(),
// so the window finds them while it is being built.
class MainWindowActionsTest : public ::testing::Test {
protected:
    MainWindowActionsTest()
        : m_answerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              // The title is recorded and the dialog is closed at once with mrOk. The command
              // value is read when the dialog comes up, not when the answerer is installed, so a
              // test can choose a different answer before each dialog.
              m_dialogs << dialog.Title();
              TaskDialogResult result;
              result.modalResult = mrOk;
              result.value = m_commandAnswer;
              return result;
          })
    {
        // The favourites are the browser's state.
        RegisterBrowserStateUi();
        // This lambda and the next one capture the fixture, so they must not stay installed once
        // it is gone. The destructor takes them out.
        MainFormSeams().OpenLink = [this](const QUrl &url) { m_links << url; };
        MainFormSeams().Beep = [this] { ++m_beeps; };
        PrintingSeams().InstalledPrinters = [] { return QStringList({"Office", "Shop"}); };
    }
    ~MainWindowActionsTest() override
    {
        // The window goes first, while the seams still point at this fixture: closing it saves
        // settings and may still call out. Clearing the seams first would let such a call reach
        // the real functions.
        m_form.reset();
        MainFormSeams() = {};
        PrintingSeams() = {};
        // These hooks live outside the fixture, so a value left here would carry over into the
        // next test of the same process.
        QuickBooksStatus() = {};
        StartupCheckSeams().Now = nullptr;
    }

    void CreateForm() { m_form = std::make_unique<TMainForm>(); }
    // The name is the action's name in the window's own list, not its caption. The result may be
    // null, which the tests check where a name might not be found.
    QAction *Action(const char *name) const { return m_form->Action(QString::fromLatin1(name)); }
    void Post(int message, qintptr wParam = 0, qintptr lParam = 0)
    {
        // Posting only queues the message. Sending the window's posted events right after delivers
        // it before Post() returns, so a caller can check the outcome on its next line.
        PostPrivateMessage(m_form.get(), message, wParam, lParam);
        QCoreApplication::sendPostedEvents(m_form.get());
    }

    // As the first member it is constructed before the others and destroyed after them, so the
    // window lives entirely within its scope.
    ScopedTestPageTable m_table;
    QStringList m_dialogs;
    // The command a task dialog reports as chosen. The tests set 101 or 102 to pick one, and -1
    // matches neither.
    int m_commandAnswer = -1;
    // Declared after the two members its lambda uses. Members are destroyed in reverse order, so
    // the answerer is gone before the list and the value it refers to.
    ScopedTaskDialogAnswerer m_answerer;
    QList<QUrl> m_links;
    int m_beeps = 0;
    std::unique_ptr<TMainForm> m_form;
};

// One row of the table below. Texts are compared exactly, mnemonic ampersands included, so a
// changed caption in the window needs the same change here.
struct ExpectedAction {
    const char *name;
    const char *caption;
    // Compared with the status tip, not the tool tip. Qt derives a missing tool tip from the
    // caption, while a missing status tip stays empty, so "" here really means that no hint was
    // set.
    const char *hint;
    // In Qt's portable notation, which reads the same on every platform, and "" for an action
    // without a shortcut.
    const char *shortcut;
    // The value of the action's ImageIndex property, or -1 where the action has no such property.
    int image;
    bool shown;
    bool enabled;
};

// Without pages, group frames or handlers of the later subsystems, without
// QuickBooks, the help file, the chat program or administration rights. A
// hidden action counts as disabled.
const ExpectedAction ExpectedActions[] = {
    {"PrinterSetupAction", "Printer &Setup", "Printer Setup", "", 1, true, true},
    {"PrintAction", "&Print", "Print", "Ctrl+P", 0, true, false},
    {"ExitAction", "E&xit", "Exit", "Alt+F4", 2, true, true},
    {"UndoAction", "&Undo", "Undo", "Ctrl+Z", 3, true, false},
    {"RedoAction", "&Redo", "Redo", "Ctrl+Y", 4, true, false},
    {"CutAction", "Cu&t", "Cut", "Ctrl+X", 5, true, false},
    {"CopyAction", "&Copy", "Copy", "Ctrl+C", 6, true, false},
    {"PasteAction", "&Paste", "Paste", "Ctrl+V", 7, true, false},
    {"DeleteAction", "&Delete", "Delete", "Del", 8, true, false},
    {"SelectAllAction", "Select All", "Select All", "Ctrl+A", 9, true, false},
    {"StatusBarAction", "&Status Bar", "Status Bar", "", 11, true, true},
    {"RefreshAction", "&Refresh", "Refresh", "F5", 12, true, false},
    {"AddFavoriteAction", "&Add to Favorites...", "Add Current Vehicle to Favorites", "", 15, true, false},
    {"OrganizeFavoritesAction", "&Organize Favorites...", "Organize Favorites", "", 16, true, true},
    {"BackAction", "&Back", "Back", "Alt+Left", 18, true, false},
    {"ForwardAction", "&Forward", "Forward", "Alt+Right", 19, true, false},
    {"HomePageAction", "&Home Page", "KORV Home", "Alt+Home", 20, true, false},
    {"StandardAction", "&Standard", "Standard", "", -1, true, true},
    {"Office10Action", "&Office XP", "Office XP", "", -1, true, true},
    {"Office11Action", "O&ffice 2003", "Office 2003", "", -1, true, true},
    {"Office12Action", "Office 2007", "Office 2007", "", -1, false, false},
    {"SelectVehicleAction", "&Select a Vehicle", "Select a Vehicle", "Ctrl+S", 21, true, false},
    {"BrowseVehiclesAction", "Browse Vehicles", "Browse All Vehicles", "Ctrl+B", 22, true, false},
    {"ViewDocumentsAction", "Technical Diagrams", "View All Documents", "Ctrl+D", 23, true, false},
    {"ViewProductsAction", "&Products", "View All Products", "Ctrl+R", 45, true, false},
    {"UpdatesAction", "Check for &Updates", "Check for Updates", "", 24, true, true},
    {"OptionsAction", "&Application Options", "Application Options", "F10", 25, true, true},
    {"WebsiteAction", "Quellton &Online", "Visit Quellton's Website", "", 26, true, true},
    {"ApplicationSupportAction", "&Software Support", "Application Support", "", 78, true, true},
    {"VehicleSupportAction", "&Vehicle Support", "Send an email to vehicle support", "", 77, true, true},
    {"UpdatedDataAction", "&Updated Data Statistics", "Updated Data Statistics", "", 30, false, false},
    {"AboutAction", "&About KORV", "About KORV", "", 31, true, false},
    {"DisplayInfoAction", "Go", "Display Vehicle Information", "", 42, true, true},
    {"LogAction", "Method Call &Log", "View Log", "Ctrl+L", 125, false, false},
    {"CommunityAction", "Installer Forums", "Browse Community Forums", "Ctrl+O", 46, true, false},
    {"InstallsAction", "My Installs", "Browse Custom Installations", "", 40, true, false},
    {"SchedulingAction", "Install &Schedule", "Show Schedule", "", 76, true, false},
    {"HelpAction", "KORV &Help", "Display the application help file", "", 28, false, false},
    {"SubmitSolutionAction", "&Submit Solution", "Submit a solution to an integration issue", "", 81, true, true},
    {"TranslationAction", "&Translation", "", "Ctrl+T", 48, true, false},
    {"TranslateAction", "&Translate", "Translate the Selected Text", "Ctrl+Shift+T", 48, true, false},
    {"SolversAction", "Installer Toolbox", "View Problem Solvers", "", 82, true, false},
    {"SearchAction", "Search", "", "Ctrl+F", 74, true, false},
    {"SchedulingOptionsAction", "Sales && Sc&heduling Options", "Display options for scheduling", "", 97, true, false},
    {"QuickBooksWizardAction", "QuickBooks Setup Wizard", "Launch a wizard to help you setup QuickBooks integration",
     "", 119, true, false},
    {"NpdReportAction", "NPD Report", "A report is ready for submission", "", 129, true, false},
    {"ParloAction", "Live Chat", "Chat live with MECP certified installers", "", 72, false, false},
    {"QuickSearchAction", "Quick Search", "", "", -1, true, true},
    {"ViewManufacturersAction", "Industry Directory", "", "", 133, true, false},
    {"MECPAction", "MECP Documentation", "", "", 134, true, true},
    {"ContactInfoAction", "Contact Information", "", "", 136, false, false},
    {"NewInvoiceAction", "New Invoice", "Create a new invoice", "", 120, true, false},
    {"NewWorkOrderAction", "New Work Order", "Create a new work order", "", 121, true, false},
    {"NewEstimateAction", "New Estimate", "Create a new estimate", "", 122, true, false},
    {"BrowseInvoicesAction", "Browse Transactions", "Browse existing invoices, estimates, and work orders", "", 124,
     false, false},
    {"NewAppointmentAction", "New Appointment", "Schedule a new appointment", "", 123, true, false},
    {"InstallerActivityAction", "Technician History", "Report and chart on installer activity", "", 110, true, false},
    {"RecycleQBAction", "Recycle QuickBooks Data",
     "Click to recycle QuickBooks data, ensuring the latest data from QuickBooks is available", "", 58, true, false},
    {"ReceivePaymentsAction", "Receive Payments", "", "", 117, true, false},
    {"CustomersAction", "Browse Customers", "", "", 126, true, false},
    {"BrowsePaymentsAction", "Browse Payments", "", "", 127, true, false},
    {"PaymentReportAction", "Payment History", "", "", 128, true, false},
    {"TransactionReportAction", "Transaction History", "", "", 60, true, false},
};

// Walks the table against a window with nothing registered. A missing action ends the whole test,
// because the lines after it would use a null pointer; a wrong text or state is reported and the
// walk goes on.
TEST_F(MainWindowActionsTest, EveryActionWithItsCaptionHintShortcutImageAndState)
{
    CreateForm();
    // The shown and enabled columns describe the state after a refresh, so the refresh has to come
    // before the comparison.
    m_form->UpdateActions();
    for (const ExpectedAction &expected : ExpectedActions) {
        // Adds the action's name to each failure in this round; without it a failure would not
        // tell which row it belongs to.
        SCOPED_TRACE(expected.name);
        QAction *action = Action(expected.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(expected.caption));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(expected.hint));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(expected.shortcut));
        const QVariant image = action->property("ImageIndex");
        // The validity test matters: a missing property converts to 0, and 0 is a real index here,
        // that of PrintAction. Mapping the missing case to -1 keeps "no image" apart from "image
        // 0".
        EXPECT_EQ(image.isValid() ? image.toInt() : -1, expected.image);
        EXPECT_EQ(action->isVisible(), expected.shown);
        EXPECT_EQ(action->isEnabled(), expected.enabled);
    }
    // Quick search is on no menu, toolbar or ribbon group.
    EXPECT_TRUE(Action("QuickSearchAction")->associatedObjects().size() <= 1);
}

// The translate panel holds the registered frame: hidden at start, shown
// with the text handed over, its settings loaded and saved with the window's.
class TRecordingTranslateFrame : public QLineEdit, public ITranslateFrame {
public:
    // The parent comes from the window, so the frame is deleted along with the panel that holds
    // it. The test must not delete it and must not use its pointer once the window is gone.
    TRecordingTranslateFrame(QStringList &calls, QWidget *parent) : QLineEdit(parent), Calls(calls) {}
    QWidget *Widget() override { return this; }
    void LoadSettings() override { Calls << "Load"; }
    void SaveSettings() override { Calls << "Save"; }
    void TranslateText(const QString &text) override { Calls << "Translate " + text; }
    // The line edit plays both parts, the frame's widget and the box inside it that takes the
    // phrase.
    QWidget *PhraseBox() override { return this; }
    // A reference to the test's own list, not a copy. The frame dies with the window, and the
    // "Save" it notes on the way out has to be readable afterwards.
    QStringList &Calls;
};

// Follows the panel through its life: the factory runs while the window is created, the settings
// load once, a text opens the panel, the action closes it, and destroying the window saves.
TEST_F(MainWindowActionsTest, TranslatePanelHoldsTheRegisteredFrame)
{
    QStringList calls;
    TRecordingTranslateFrame *frame = nullptr;
    // The factory is called from within CreateForm(), so both the frame pointer and the call list
    // have to exist before that. The pointer stays null if the window never asks for a frame,
    // which is checked first.
    RegisterTranslateFrame([&frame, &calls](TMainForm *, QWidget *parent) {
        frame = new TRecordingTranslateFrame(calls, parent);
        return frame;
    });
    // The action does nothing by itself. Without a handler it is disabled, as the table above
    // expects, and the trigger further down would have no effect.
    RegisterActionHandler({"TranslationAction", [](TMainForm *form) { form->ToggleTranslatePanel(); }});
    CreateForm();
    ASSERT_NE(frame, nullptr);
    // Comparing the whole list shows that start-up loads the settings exactly once and neither
    // translates nor saves anything.
    EXPECT_EQ(calls, QStringList({"Load"}));
    GizmoPanel *panel = m_form->TranslatePanel();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->Header()->CloseButton()->objectName(), "TranslateCloseButton");
    EXPECT_TRUE(m_form->IsTranslationShown());

    m_form->ShowTranslatePanel("Zündung");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(calls.last(), "Translate Zündung");
    EXPECT_TRUE(Action("TranslationAction")->isChecked());
    // The panel is open at this point, so the toggle closes it, and the action's check mark has to
    // follow the panel in both directions.
    Action("TranslationAction")->trigger();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(Action("TranslationAction")->isChecked());
    // Destroying the window is what saves the frame's settings. The list belongs to the test and
    // can still be read afterwards.
    m_form.reset();
    EXPECT_EQ(calls.last(), "Save");
}

// A later subsystem only registers: its page, group frame or handler, and
// QuickBooks once it is configured, enable the actions that wait for them.
TEST_F(MainWindowActionsTest, RegistrationsEnableTheirActions)
{
    RegisterPage<THomePage>("Home", 20);
    RegisterNavigationGroup({700, "InstallsGroup", "My Installs", 40, &TLoggingFrame::staticMetaObject, {}});
    int about = 0;
    RegisterActionHandler({"AboutAction", [&about](TMainForm *) { ++about; }});
    RegisterActionHandler({"NewInvoiceAction", [](TMainForm *) {}});
    bool configured = false;
    // Captures the flag by reference, so the test can switch QuickBooks on and off under a living
    // window just by assigning to it.
    QuickBooksStatus().IsQuickBooksConfigured = [&configured] { return configured; };
    // Comes after the registrations and with the flag still false, so the window starts with a
    // home page and an installs group but without the sales groups.
    CreateForm();

    // The start ends on the home page, its tab named after the program.
    ASSERT_EQ(m_form->GetPageControl()->SheetCount(), 1);
    EXPECT_EQ(m_form->GetPageControl()->Sheet(0)->Caption(), "KORV Home");
    EXPECT_TRUE(Action("HomePageAction")->isEnabled());
    EXPECT_TRUE(Action("InstallsAction")->isEnabled());
    EXPECT_TRUE(Action("AboutAction")->isEnabled());
    Action("AboutAction")->trigger();
    EXPECT_EQ(about, 1);
    Action("InstallsAction")->trigger();
    EXPECT_EQ(m_form->GetNavigationBar()->ActiveGroup(), m_form->Group("InstallsGroup"));
    // Its handler is registered, yet the action stays disabled: a handler alone is not enough for
    // a sales action, QuickBooks has to be configured as well.
    EXPECT_FALSE(Action("NewInvoiceAction")->isEnabled());
    EXPECT_EQ(m_form->Group("InvoicesGroup"), nullptr);
    EXPECT_EQ(m_form->GetRibbon()->findChild<RibbonGroup *>("SalesBar"), nullptr);

    // QuickBooks set up: the sales groups join, and the window's settings
    // applied again take them away once it is not.
    configured = true;
    // Assigning the flag notifies nobody, so the window has to be told to look again. The groups
    // and the action states are both checked after these two calls.
    m_form->ApplySettings();
    m_form->UpdateActions();
    EXPECT_TRUE(Action("NewInvoiceAction")->isEnabled());
    EXPECT_TRUE(Action("BrowseInvoicesAction")->isVisible());
    ASSERT_NE(m_form->Group("InvoicesGroup"), nullptr);
    ASSERT_NE(m_form->Group("PaymentsGroup"), nullptr);
    RibbonTab *sales = m_form->GetRibbon()->FindTab("Sales & Scheduling");
    ASSERT_NE(sales, nullptr);
    // Asserted before the next line dereferences it. The sales group has to sit at index 1 of its
    // tab, so its position is tested along with its presence.
    ASSERT_NE(sales->Group(1), nullptr);
    EXPECT_EQ(sales->Group(1)->objectName(), "SalesBar");
    configured = false;
    // The way back on the same window: the navigation group and the ribbon group that joined above
    // have to disappear again, not merely be disabled.
    m_form->ApplySettings();
    m_form->UpdateActions();
    EXPECT_EQ(m_form->Group("InvoicesGroup"), nullptr);
    EXPECT_EQ(m_form->GetRibbon()->findChild<RibbonGroup *>("SalesBar"), nullptr);
    EXPECT_FALSE(Action("NewInvoiceAction")->isEnabled());
    EXPECT_FALSE(Action("BrowseInvoicesAction")->isVisible());
}

// A ribbon button of a navigation group shows the group's page each time,
// also when its group is already the active one (another page in front).
TEST_F(MainWindowActionsTest, AGroupsButtonShowsItsPageAgain)
{
    RegisterNavigationGroup({700, "InstallsGroup", "My Installs", 40, &TLoggingFrame::staticMetaObject, {}});
    CreateForm();
    // Drops what the start logged, so the counts below cover the two triggers alone: 1 after the
    // first, when the group becomes active, and 2 after the second, when it already is.
    CallLog().clear();
    Action("InstallsAction")->trigger();
    EXPECT_EQ(m_form->GetNavigationBar()->ActiveGroup(), m_form->Group("InstallsGroup"));
    EXPECT_EQ(CallLog().count("Frame:GroupActivated"), 1);
    Action("InstallsAction")->trigger();
    EXPECT_EQ(CallLog().count("Frame:GroupActivated"), 2);
}

TEST_F(MainWindowActionsTest, TheNavigationShortcutsAndTheApplicationMenu)
{
    CreateForm();
    QStringList links;
    // text() returns a copy, so stripping the mnemonic ampersands here leaves the captions in the
    // window as they are.
    for (QAction *link : m_form->Group("TasksGroup")->Links())
        links << link->text().remove(u'&');
    // The order counts as well as the content. Visibility does not: "Browse Transactions" and
    // "Live Chat" are listed although the table above expects the actions with these captions to
    // be hidden.
    EXPECT_EQ(links, QStringList({"Install Schedule", "Browse Transactions", "Select a Vehicle", "Browse Vehicles",
                                  "Technical Diagrams", "Browse Products", "Industry Directory", "My Installs",
                                  "MECP Documentation", "Installer Forums", "Installer Toolbox", "Check for Updates",
                                  "Live Chat", "Vehicle Support"}));
    EXPECT_EQ(m_form->GetRibbon()->Tab(1)->Caption(), "Sales & Scheduling");
    QStringList edit;
    for (QAction *item : m_form->EditPopup()->actions())
        edit << (item->isSeparator() ? QStringLiteral("|") : item->objectName());
    // Separators appear as "|", so the grouping of the menu is compared together with its order.
    EXPECT_EQ(edit, QStringList({"UndoAction", "RedoAction", "|", "CutAction", "CopyAction", "PasteAction",
                                 "DeleteAction", "|", "SelectAllAction", "|", "TranslateAction"}));
    // The log follows the login's administration right, the status bar its action.
    ApplicationData()->GetSessionManager()->LoginResult()->CanAdmin = true;
    // The right was written straight into the login result without a login taking place, so the
    // visibility has to be worked out again by hand before the log action shows.
    m_form->UpdateActionVisibility();
    EXPECT_TRUE(Action("LogAction")->isVisible());
    Action("LogAction")->trigger();
    EXPECT_FALSE(m_form->LogPanel()->isHidden());
    EXPECT_TRUE(Action("LogAction")->isChecked());
    Action("StatusBarAction")->trigger();
    m_form->UpdateActions();
    EXPECT_TRUE(Action("StatusBarAction")->isChecked());
}

// Offscreen no program takes a link: every mail command and web page says
// so and shows what to copy, in the one wording links use.
TEST_F(MainWindowActionsTest, MailAndWebCommandsWithoutAProgramShowWhatToCopy)
{
    CreateForm();
    // Takes out the fixture's recorder, which would accept each link and so keep the message from
    // appearing. With an empty seam the window goes through its ordinary way of opening links.
    MainFormSeams().OpenLink = nullptr;
    QStringList texts;
    // Replaces the fixture's answerer for the rest of this test, because the content of the dialog
    // matters here and not its title.
    ScopedTaskDialogAnswerer answerer([&texts](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        texts << dialog.Content();
        return TaskDialogResult{mrOk};
    });
    // The part shared by the mail cases. The address follows on the same line and the subject on a
    // line of its own.
    const QString mail = QStringLiteral("No e-mail program could be started. Copy this address into one: ");
    const struct {
        const char *action;
        QString message;
    } cases[] = {
        {"VehicleSupportAction", mail + "vehicles@quellton.com\nSubject: Vehicle Support Inquiry"},
        {"ContactVehicleSupportAction", mail + "vehicles@quellton.com\nSubject: Vehicle Support Inquiry"},
        {"ApplicationSupportAction", mail + "support@quellton.com\nSubject: Application Support Inquiry"},
        {"SubmitSolutionAction", mail + "solutions@quellton.com\nSubject: Vrenn Solution Suggestion"},
        {"WebsiteAction", "No web browser could be started. Copy this address into one: https://www.quellton.com/"},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so the comparison at the end also shows that one command brings
        // up exactly one dialog.
        texts.clear();
        QAction *action = Action(c.action);
        // Not every command is found through the window's list of actions. One that is not is
        // looked up by its object name among the window's children, and only when both fail is it
        // missing.
        if (!action)
            action = m_form->findChild<QAction *>(QString::fromLatin1(c.action));
        ASSERT_TRUE(action) << c.action;
        action->trigger();
        EXPECT_EQ(texts, QStringList(c.message)) << c.action;
    }
}

// A window layout that cannot be written is noted once, in words.
TEST_F(MainWindowActionsTest, UnsavedWindowSettingsAreNotedOnce)
{
    CreateForm();
    const QString file = DataFolder() + QStringLiteral("ToolBars.dat");
    // Clears a layout file left by an earlier window, because the directory made next needs that
    // very path.
    QFile::remove(file);
    // A directory in the file's place makes the write fail for every user. Withdrawing write
    // permission would not stop an administrator account.
    ASSERT_TRUE(QDir().mkpath(file));
    // Static because Qt takes a plain function pointer as message handler. A lambda that captures
    // something does not convert to one, but it may use a static local without capturing it. The
    // clear() below empties it for a repeated run in the same process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        // Other messages can arrive while the handler is installed. They are dropped here, so they
        // cannot disturb the count.
        if (text.contains(QStringLiteral("window settings")))
            warnings << text;
    });
    // The layout is written when the window is destroyed, so the handler has to be in place around
    // this line and hardly longer.
    m_form.reset();
    // Put back before the check, so that messages from here on are printed again and not swallowed
    // by the filter.
    qInstallMessageHandler(previous);
    // A directory left at this path would make each later window fail to save its layout too.
    QDir(file).removeRecursively();
    EXPECT_EQ(warnings, QStringList("korv: the window settings were not saved: Cannot write \"" + file
                                    + "\": it is not a regular file"));
}

// Checks the mail link first by itself and then through the actions, in the order the links are
// recorded. The body is handed over already encoded: "Body%20text" comes out unchanged, whereas
// encoding it again would give "%2520".
TEST_F(MainWindowActionsTest, SupportMailAndWebLinksOpenThroughOneFunction)
{
    CreateForm();
    // The subject is percent-encoded like the body: "&" is "%26".
    EXPECT_EQ(TMainForm::SupportEmailLink("help@example.com", "Tom & Jerry?", "Body%20text"),
              "mailto:help@example.com?subject=Tom%20%26%20Jerry%3F&body=Body%20text");
    Action("VehicleSupportAction")->trigger();
    Action("WebsiteAction")->trigger();
    Action("MECPAction")->trigger();
    // Set while the window is already open. The new address turns up in the next link, so it is
    // read when the command runs and not when the window is built.
    ApplicationData()->GetSettings()->SetString("SoftwareSupportAddress", "desk@example.com");
    Action("ApplicationSupportAction")->trigger();
    ASSERT_EQ(m_links.size(), 4);
    // Compared in fully encoded form. The default form of toString() turns "%20" back into a
    // space, which would hide whether the subject was encoded.
    EXPECT_TRUE(m_links.at(0).toString(QUrl::FullyEncoded)
                    .startsWith("mailto:vehicles@quellton.com?subject=Vehicle%20Support%20Inquiry&body="))
        << qPrintable(m_links.at(0).toString(QUrl::FullyEncoded));
    EXPECT_EQ(m_links.at(1).toString(), "https://www.quellton.com/");
    EXPECT_EQ(m_links.at(2).toString(), "https://mecp.quellton.com/downloads.asp");
    EXPECT_TRUE(m_links.at(3).toString(QUrl::FullyEncoded).startsWith("mailto:desk@example.com?subject=Application%20Support%20Inquiry"));

    // Only web and mail links leave the program.
    EXPECT_FALSE(OpenLink(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(OpenLink(QUrl("javascript:alert(1)")));
    EXPECT_TRUE(OpenLink(QUrl("https://example.com/")));
    // Four links came from the actions, and only the https address was added. The two refused ones
    // never reached the recorder.
    EXPECT_EQ(m_links.size(), 5);

    // 0x803: the two articles, both settings.
    m_commandAnswer = 101;
    // The answer has to be set before the message is posted, since Post() delivers it and the
    // dialog is answered before it returns. 101 leads to the first article and 102 to the second.
    Post(WM_USER_ACCOUNT_CONTROL);
    m_commandAnswer = 102;
    Post(WM_USER_ACCOUNT_CONTROL);
    EXPECT_EQ(m_dialogs, QStringList({"User Account Control", "User Account Control"}));
    // Five links so far plus one for each of the two dialogs, so the articles are at positions 5
    // and 6.
    ASSERT_EQ(m_links.size(), 7);
    EXPECT_EQ(m_links.at(5).toString(), "https://www.quellton.com/support/enable-uac");
    EXPECT_EQ(m_links.at(6).toString(), "https://www.quellton.com/support/quickbooks-uac");
}

TEST_F(MainWindowActionsTest, LiveChatFollowsTheProgramFileAndStartsItThere)
{
    // The stub lies in a folder of its own: the tests running beside this
    // one look for the chat program in the program folder.
    QTemporaryDir folder;
    MainFormSeams().ChatProgramFolder = folder.path();
    // Asked for only after the folder was redirected, because the path depends on it. The next
    // line makes sure the redirection took effect before anything is written to that path or
    // removed from it.
    const QString program = TMainForm::ChatProgramFile();
    ASSERT_EQ(QFileInfo(program).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    QTemporaryDir out;
    const QString marker = out.filePath("started");
    CreateForm();
    EXPECT_FALSE(Action("ParloAction")->isVisible());
    {
        QFile stub(program);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it when done. The shell creates an
        // output file before pwd has written to it, so a direct write could let the waiting test
        // find the marker while it is still empty.
        stub.write(QStringLiteral("#!/bin/sh\npwd > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(marker).toUtf8());
        // Closing writes out the buffered text and gives up the write handle. Linux refuses to
        // execute a file that is still open for writing.
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A failing ASSERT returns from the test at once, and this object removes the stub on that way
    // out as well. After the explicit removal further down it finds nothing left to remove, which
    // does no harm.
    struct Remove {
        QString file;
        ~Remove() { QFile::remove(file); }
    } remove{program};
    // The file's arrival is noticed at the next refresh, so the test asks for one after creating
    // the stub and again after removing it.
    m_form->UpdateActions();
    EXPECT_TRUE(Action("ParloAction")->isVisible());
    ASSERT_TRUE(Action("ParloAction")->isEnabled());
    Action("ParloAction")->trigger();
    // The chat program runs as a process of its own, so trigger() returns before the script is
    // done. The wait keeps events running and gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Started in korv's program folder.
    EXPECT_EQ(QDir(QString::fromUtf8(started.readAll().trimmed())), QDir(GetAppDir()));

    QFile::remove(program);
    m_form->UpdateActions();
    EXPECT_FALSE(Action("ParloAction")->isVisible());
    EXPECT_FALSE(Action("ParloAction")->isEnabled());
}

TEST_F(MainWindowActionsTest, TheWeeklyReportStateTurnsAtTheSundayThatEndedLastWeek)
{
    // Wednesday 16 December 2026; the week before ended on Sunday the 13th.
    StartupCheckSeams().Now = [] { return ToDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); };
    // The clock was fixed before this point, so each refresh works from the same Wednesday
    // whatever day the test runs on.
    CreateForm();
    kxLoginResult19 *login = ApplicationData()->GetSessionManager()->LoginResult();
    // The two middle rows stand one minute apart around the turn. Saturday 23:59 still leaves a
    // report to submit, while Sunday 00:00 already counts as submitted, so the limit itself
    // belongs to the submitted side.
    const struct {
        TDateTime submitted;
        int image;
        const char *hint;
    } cases[] = {
        {0, 129, "A report is ready for submission"},
        {ToDateTime(QDateTime(QDate(2026, 12, 12), QTime(23, 59))), 129, "A report is ready for submission"},
        {ToDateTime(QDateTime(QDate(2026, 12, 13), QTime(0, 0))), 130, "The week's report has been submitted"},
        {ToDateTime(QDateTime(QDate(2026, 12, 15), QTime(9, 0))), 130, "The week's report has been submitted"},
    };
    for (const auto &c : cases) {
        // Written into the session's own login result, which the window reads again at each
        // refresh. One window therefore serves all rows.
        login->LastNPDSubmission = c.submitted;
        m_form->UpdateActions();
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(Action("NpdReportAction")->property("ImageIndex").toInt(), c.image);
        EXPECT_EQ(Action("NpdReportAction")->statusTip(), c.hint);
    }
}

TEST_F(MainWindowActionsTest, PrinterSetupStoresThePrinterAndOrientation)
{
    QString offered;
    // Stands in for the dialog and returns true as if the user had confirmed it. The orientation
    // set here is what the action has to store; the printer's name is kept for the check at the
    // end.
    MainFormSeams().PrinterSetupDialog = [&offered](QPrinter &printer) {
        offered = printer.printerName();
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    CreateForm();
    ApplicationData()->GetSettings()->SetString("PrinterName", "Shop");
    Action("PrinterSetupAction")->trigger();
    // The default is true, so false can only come from a stored value. Had the action stored
    // nothing, this check would fail.
    EXPECT_FALSE(ApplicationData()->GetSettings()->GetBoolean("PrintPortrait", true));
    // A printer that is not installed is not offered.
    ApplicationData()->GetSettings()->SetString("PrinterName", "Gone");
    Action("PrinterSetupAction")->trigger();
    EXPECT_NE(offered, "Gone");
}

TEST_F(MainWindowActionsTest, QuickSearchShowsTheVehicleSelectionToolbar)
{
    CreateForm();
    QToolBar *bar = m_form->VehicleSelectBar();
    // isHidden() reports the toolbar's own state. isVisible() would also depend on whether the
    // window itself is on screen.
    EXPECT_TRUE(bar->isHidden());
    Action("QuickSearchAction")->trigger();
    // Delivers whatever the trigger posted to the window before the toolbar's state is read.
    QCoreApplication::sendPostedEvents(m_form.get());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->findChildren<QComboBox *>().size(), 6);
}

TEST_F(MainWindowActionsTest, AClickOnTheDisabledWindowBeepsAndAThemeChangeRepaintsThePages)
{
    CreateForm();
    // Gives the theme check further down an open page that can log its repaint.
    m_form->ShowPage<TFirstPage>();
    QWidget *target = m_form->GetPageControl();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    EXPECT_EQ(m_beeps, 0);
    m_form->setEnabled(false);
    // The same event at the same place as before. Only the window's enabled state has changed, so
    // the beep can be put down to that alone.
    QCoreApplication::sendEvent(target, &press);
    EXPECT_EQ(m_beeps, 1);
    m_form->setEnabled(true);

    // Opening the page may have logged an update already. After clearing, an entry can only come
    // from the theme change.
    CallLog().clear();
    QEvent theme(QEvent::ThemeChange);
    QCoreApplication::sendEvent(m_form.get(), &theme);
    EXPECT_TRUE(CallLog().contains("First:UpdateAppearance"));
}

TEST_F(MainWindowActionsTest, FavouritesMenuShowsAmpersandsAsTheyAre)
{
    CreateForm();
    TkxVehicleFavoriteList *favorites = VehicleState()->GetVehicleFavorites();
    favorites->Clear();
    TkxVehicleFavorite *first = favorites->Add();
    first->Caption = "Tom & Jerry's truck";
    first->VehicleId = 102;
    TkxVehicleFavorite *second = favorites->Add();
    second->Caption = "Sedan";
    second->VehicleId = 201;
    // The menu is filled each time it is about to show. The second round catches a refill that
    // forgets to remove the entries of the first and would list each favourite twice.
    for (int round = 0; round < 2; ++round) {
        // Raises the signal by hand, which fills the menu without opening a popup that would wait
        // for the user.
        emit m_form->FavoritesPopup()->aboutToShow();
        QStringList items;
        for (QAction *item : m_form->FavoritesPopup()->actions())
            items << (item->isSeparator() ? QStringLiteral("|") : item->text());
        // A single "&" in a menu text marks the next character as a mnemonic and is not drawn.
        // Doubling it, so that "&" becomes "&&", makes the menu show the caption as the user typed
        // it.
        EXPECT_EQ(items, QStringList({"&Add to Favorites...", "&Organize Favorites...", "|", "Tom && Jerry's truck",
                                      "Sedan"}));
    }
    EXPECT_EQ(m_form->FavoriteItems().size(), 3);
    // Two commands, a separator and two favourites make five. The submenu was not opened here, so
    // it has to be filled together with the popup.
    EXPECT_EQ(m_form->FavoritesSubItem()->actions().size(), 5);
}

// 0x809: a request inside the second after the last re-layout waits for the
// second's end instead of being dropped; a frame freed meanwhile is skipped.
TEST(ResizeThrottleTest, TheLastRequestIsLaidOutWhenTheIntervalEnds)
{
    // The start lies 256 ticks below the wrap, so adding 600 gives 344. Unsigned subtraction still
    // yields 600 for the distance; comparing the two values directly would get the order wrong.
    std::uint32_t now = 0xFFFFFF00u;  // the counter wraps on the way
    QStringList runs;
    TResizeThrottle throttle(1000, [&runs](QObject *frame) { runs << frame->objectName(); });
    throttle.SetTickSource([&now] { return now; });
    QObject a;
    a.setObjectName("a");
    auto b = std::make_unique<QObject>();
    b->setObjectName("b");

    // Nothing has been laid out yet, so the first request runs at once and starts the interval.
    throttle.Request(&a);
    EXPECT_EQ(runs, QStringList({"a"}));
    now += 600;
    // 600 of the 1000 ms have passed, so the request is kept and the timer is started in place of
    // a second run.
    throttle.Request(&a);
    EXPECT_EQ(runs, QStringList({"a"}));
    EXPECT_TRUE(throttle.Timer()->isActive());
    // 600 and 401 make 1001 ms since the first run, just past the interval. Calling
    // IntervalEnded() directly spares the test a real wait for the timer.
    now += 401;
    throttle.IntervalEnded();
    EXPECT_EQ(runs, QStringList({"a", "a"}));

    // 1200 ms apart: both at once.
    now += 1200;
    throttle.Request(&a);
    now += 1200;
    throttle.Request(&a);
    EXPECT_EQ(runs.size(), 4);

    // Two frames inside the interval, one freed before it ends.
    now += 100;
    // 100 ms after the last run both frames have to wait. The first frame asks twice but is laid
    // out once, so its count goes from four to five.
    throttle.Request(b.get());
    throttle.Request(&a);
    throttle.Request(&a);
    // The throttle does not own its frames and must notice that this one is gone. Calling back
    // with the old pointer would read an object that no longer exists.
    b.reset();
    now += 1000;
    throttle.IntervalEnded();
    EXPECT_EQ(runs, QStringList({"a", "a", "a", "a", "a"}));
    // The freed frame must not stay behind in the waiting list either.
    EXPECT_FALSE(throttle.HasPending());
}

TEST_F(MainWindowActionsTest, WiringTableFramesAreLaidOutThroughTheWindow)
{
    std::uint32_t now = 5000;
    // Installed before the window is created, so the window measures its intervals with this clock
    // from the start.
    MainFormSeams().TickCount = [&now] { return now; };
    CreateForm();
    TResizingFrame frame;
    const auto post = [this](QObject *object) {
        PostPrivateObjectMessage(m_form.get(), WM_RESIZE_GROUPS, object);
        QCoreApplication::sendPostedEvents(m_form.get());
    };
    // A frame freed before its message arrives is not touched.
    auto freed = std::make_unique<TResizingFrame>();
    // Posted but not delivered, and the frame is freed in between. The message therefore arrives
    // with an object that no longer exists.
    PostPrivateObjectMessage(m_form.get(), WM_RESIZE_GROUPS, freed.get());
    freed.reset();
    QCoreApplication::sendPostedEvents(m_form.get());
    // The clock still stands at 5000. That this frame is laid out at once shows that the freed one
    // did not count as a re-layout and start an interval.
    post(&frame);
    EXPECT_EQ(frame.Resized, 1);
    now += 600;
    post(&frame);
    EXPECT_EQ(frame.Resized, 1);
    // The test's clock now reads 6100, which is 1100 past the first layout. The timer itself runs
    // in real time, so the clock has to be moved on before it fires, and the wait allows it three
    // seconds.
    now += 500;
    // The window's timer ends the interval.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Resized == 2; }, 3000));
}

// 0x814 from other programs: one line of two decimal integers through the
// user's own socket.
TEST(VehicleRequestServerTest, OneLineOfTwoIntegersAnythingElseIsRefused)
{
    QTemporaryDir folder;
    TVehicleRequestServer server;
    ASSERT_TRUE(server.Listen(folder.filePath("vehicles")));
    // Other users may neither read nor write the socket, so a request can only come from an
    // account the remaining permissions admit.
    EXPECT_EQ(QFile::permissions(folder.filePath("vehicles")) & (QFile::ReadOther | QFile::WriteOther), 0);
    // A second listener on the same socket stands back.
    TVehicleRequestServer second;
    EXPECT_FALSE(second.Listen(folder.filePath("vehicles")));

    // Both spies are connected before the first request, so no signal is missed.
    QSignalSpy requested(&server, &TVehicleRequestServer::VehicleRequested);
    QSignalSpy refused(&server, &TVehicleRequestServer::RequestRefused);
    // Opens a fresh connection for each request. The wait for the server to hang up is limited to
    // two seconds and its result is not used; what became of the request is read from the spies.
    const auto send = [&folder](const QByteArray &bytes) {
        QLocalSocket socket;
        socket.connectToServer(folder.filePath("vehicles"));
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.flush();
        socket.waitForDisconnected(2000);
    };
    send("1234 0\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.size() == 1; }));
    EXPECT_EQ(requested.at(0), QVariantList({1234, 0}));
    // A carriage return before the line feed is accepted and does not become part of the second
    // number.
    send("1234 77\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.size() == 2; }));
    EXPECT_EQ(requested.at(1), QVariantList({1234, 77}));
    // One number, a word in place of a number, three numbers, a value beyond the 32-bit limit of
    // 2147483647, and a line of a hundred digits. Each has to be refused.
    for (const QByteArray &bad : {QByteArray("1234\n"), QByteArray("12 ab\n"), QByteArray("1 2 3\n"),
                                  QByteArray("99999999999 1\n"), QByteArray(100, '1') + '\n'}) {
        // Counting from the state before each line ties a refusal to the line that caused it.
        const qsizetype before = refused.size();
        send(bad);
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == before + 1; }));
    }
    // Still the two good requests, so no refused line was passed on with part of its numbers.
    EXPECT_EQ(requested.size(), 2);

    int first = 0;
    int second2 = 0;
    // Parsing is tried without a socket here. A minus sign belongs to a number, a leading plus
    // sign does not.
    EXPECT_TRUE(TVehicleRequestServer::ParseRequest("-1 0", first, second2));
    EXPECT_EQ(first, -1);
    EXPECT_FALSE(TVehicleRequestServer::ParseRequest("+1 0", first, second2));
}

} // namespace
} // namespace korv::test

#include "MainWindowActionsTest.moc"
