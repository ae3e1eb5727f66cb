/*
 * Drives the options dialog and its pages as a user would, through controls found by object name,
 * and checks the result in the page, in the settings object and in the registry. A topic panel
 * opens a page; Apply stores it and keeps it open, OK stores and leaves it, Cancel drops it, and
 * with no page open OK and Cancel end the dialog. The fixture supplies the data module that holds
 * the settings and answers each message box. The last two tests render the pages in every skin and
 * measure contrast. Handlers and the skin belong to the process, so tests that change them set
 * them back.
 */
#include "MainWindowTestPages.h"
#include "PictureInk.h"
#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "Registry.h"
#include "ShellFolders.h"
#include "LookController.h"
#include "dmApplication.h"
#include "fConnectionOptions.h"
#include "fFolderOptions.h"
#include "fIntegrationOptions.h"
#include "fInterfaceOptions.h"
#include "fMain.h"
#include "fOptions.h"
#include "fOptionsBase.h"
#include "fUnitOptions.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uSkins.h"
#include "widgets/ReadableColor.h"
#include "widgets/BarManager.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace korv::test {
namespace {

// Holds the path without a leading backslash; the two registry helpers put one in front when they
// open the key.
const QString ProgramKeyPath = QString::fromUtf16(ProgramKey);
const QString RestartMessage = QStringLiteral(
    "Default toolbar, data grid, prompting, and printing options will be restored the next time the application is "
    "started.");

// The stored value, "<none>" when there is none.
QString ReadSetting(const QString &name)
{
    // Opens the registry anew for each question, so the answer is what was stored and not what a
    // settings object holds in memory.
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(u'\\' + ProgramKeyPath) || !reg.ValueExists(name))
        return QStringLiteral("<none>");
    // Integers come back as text, so a test can compare either kind of value with a string; a true
    // flag reads as "1".
    return reg.GetDataType(name) == rdInteger ? QString::number(reg.ReadInteger(name)) : reg.ReadString(name);
}

// Plants a value past the settings object, as an earlier run of the program would have left it.
// The key is created when missing.
void WriteIntegerSetting(const QString &name, int value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u'\\' + ProgramKeyPath, true));
    reg.WriteInteger(name, value);
}

template <class T>
T *Control(QWidget &form, const QString &name)
{
    // Searches all levels below the form and needs both name and type to match. A miss is reported
    // with the name and returned as null.
    T *control = form.findChild<T *>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

void Click(QWidget &form, const QString &name)
{
    QAbstractButton *button = Control<QAbstractButton>(form, name);
    ASSERT_NE(button, nullptr);
    // Qt's click() does nothing on a disabled button, so without this check a test would go on as
    // if the click had worked.
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    button->click();
}

struct Message {
    TaskDialogIcon icon;
    QString text;
};

// A page whose settings cannot be stored.
class TRefusingFrame : public TOptionsBaseFrame {
public:
    explicit TRefusingFrame(QWidget *parent) : TOptionsBaseFrame(parent) {}
    bool ApplyChanges() override
    {
        // Counts the attempts, so a test can tell a refused store from one that was never tried.
        ++applied;
        return false;
    }
    int applied = 0;
};

// Every test has a data module; every message box is answered with OK and
// kept.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest()
        : m_answerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              m_messages.push_back({dialog.MainIcon(), dialog.Content()});
              TaskDialogResult result;
              result.modalResult = mrOk;
              return result;
          })
    {
        // Made after the answerer is in place, so a message box raised while the data module
        // starts is answered as well.
        m_data = std::make_unique<TApplicationData>();
    }

    // Speaks of the fixture's own data module. It must not be called while m_data is reset, and a
    // test with a TMainForm has to ask ApplicationData() instead.
    TqelSettings &Settings() { return *m_data->GetSettings(); }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const Message &message : m_messages)
            texts << message.text;
        return texts;
    }
    // Clicks a topic panel; answers the page it opened.
    template <class T>
    T *OpenTopic(TOptionsForm &form, const QString &panel)
    {
        // Click checks that the panel is there and enabled; a page of another type than T makes
        // the cast below give null, which is reported.
        Click(form, panel);
        T *page = dynamic_cast<T *>(form.Frame());
        EXPECT_NE(page, nullptr) << panel.toStdString();
        // isVisibleTo tells whether the panel would show if the form did. isVisible would be false
        // here in any case, as most tests never show the form.
        EXPECT_FALSE(Control<QWidget>(form, QStringLiteral("TopicPanel"))->isVisibleTo(&form));
        return page;
    }
    bool ApplyEnabled(TOptionsForm &form)
    {
        // Brings the button up to date by hand, so the answer does not depend on the event loop
        // having run.
        form.ApplyActionUpdate();
        return Control<QPushButton>(form, QStringLiteral("ApplyButton"))->isEnabled();
    }

    // Declared before the answerer, whose callback appends to it. Members are destroyed in reverse
    // order: the data module goes first, then the answerer, and the list last.
    std::vector<Message> m_messages;
    ScopedTaskDialogAnswerer m_answerer;
    std::unique_ptr<TApplicationData> m_data;
};

TEST_F(OptionsTest, TopicPanelsAndButtons)
{
    TOptionsForm form;
    EXPECT_EQ(form.windowTitle(), "Application Options");
    const QStringList enabled = {"IntegrationPanel", "FolderPanel", "InterfacePanel", "UnitPanel",
                                 "ConnectionPanel", "ProductPanel"};
    for (const QString &name : enabled)
        EXPECT_TRUE(Control<QCommandLinkButton>(form, name)->isEnabled()) << name.toStdString();
    EXPECT_EQ(Control<QCommandLinkButton>(form, "ConnectionPanel")->text(), "Connection Options");
    // No help file, no help button; no page, nothing to apply.
    EXPECT_FALSE(Control<QPushButton>(form, "HelpButton")->isVisibleTo(&form));
    EXPECT_FALSE(ApplyEnabled(form));

    QList<int> contexts;
    // The handler refers to the local list, so it is taken away again below, before the list ends.
    TOptionsForm::SetHelpHandler([&](int context) { contexts << context; });
    form.HelpButtonClick();
    OpenTopic<TConnectionOptionsFrame>(form, "ConnectionPanel");
    form.HelpButtonClick();
    TOptionsForm::SetHelpHandler({});
    // Without a page, help opens at the dialog's own context; with the connection page open, at
    // that page's, which is 4.
    EXPECT_EQ(contexts, QList<int>({form.GetHelpContext(), 4}));
    // Nothing changed yet: nothing to apply.
    EXPECT_FALSE(ApplyEnabled(form));
    Control<QComboBox>(form, "UserComboBox")->setEditText("someone.else");
    EXPECT_TRUE(ApplyEnabled(form));

    // Escape acts as Cancel: first the page goes, then the dialog.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.Frame(), nullptr);
    EXPECT_EQ(form.result(), 0);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// For each page: a change of its controls and the stored value that shows it.
struct PageCase {
    const char *panel;
    const char *setting;
    // Runs twice for each case, on a page opened afresh, once before Cancel and once before OK. It
    // must therefore make a real change each time it starts from the stored state.
    std::function<void(TOptionsBaseFrame &page)> change;
    QString changed;   // the setting's value in the registry afterwards
};

TEST_F(OptionsTest, OkStoresThePageAndCancelStoresNothing)
{
    // The edit gets the folder without a closing slash, while the stored value must have one.
    const QString shared = Folders().root + QStringLiteral("/Shared/");
    const PageCase cases[] = {
        {"UnitPanel", "Metric", [](TOptionsBaseFrame &page) { Click(page, "MetricRadioButton"); }, "1"},
        {"InterfacePanel", "AdvancedBars", [](TOptionsBaseFrame &page) { Click(page, "BarPanel"); }, "1"},
        {"FolderPanel", "CommonFolder",
         [&](TOptionsBaseFrame &page) { Control<QLineEdit>(page, "CommonEdit")->setText(Folders().root + "/Shared"); },
         shared},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.panel);
        const QString setting = QString::fromLatin1(c.setting);
        TOptionsForm form;
        Click(form, c.panel);
        ASSERT_NE(form.Frame(), nullptr);
        EXPECT_FALSE(ApplyEnabled(form));
        c.change(*form.Frame());
        EXPECT_TRUE(ApplyEnabled(form));
        Click(form, "CancelButton");
        EXPECT_EQ(form.Frame(), nullptr);
        EXPECT_TRUE(Control<QWidget>(form, "TopicPanel")->isVisibleTo(&form));
        // The settings are saved on purpose after Cancel: a change that had slipped into memory
        // would now reach the registry and be caught.
        Settings().Save();
        EXPECT_NE(ReadSetting(setting), c.changed);

        Click(form, c.panel);
        c.change(*form.Frame());
        // No Save follows this time; OK alone must write the value.
        Click(form, "OkButton");
        // OK with a page returns to the topics; the dialog stays open.
        EXPECT_EQ(form.Frame(), nullptr);
        EXPECT_EQ(form.result(), 0);
        // In the registry at once: a program killed now keeps it.
        EXPECT_EQ(ReadSetting(setting), c.changed);

        // With no page open, the same button now ends the dialog.
        Click(form, "OkButton");
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(OptionsTest, ApplyStoresAndKeepsThePageAndTheWindowReappliesSettings)
{
    ScopedTestPageTable table;
    // The window brings its own data module, which the pages then use.
    TMainForm mainForm;
    // Fetched once the window exists. Building the window replaced the current data module, so
    // Settings() of the fixture would look at the wrong object.
    TqelSettings &settings = *ApplicationData()->GetSettings();
    mainForm.ShowPage<TFirstPage>();
    TOptionsForm form(&mainForm);
    auto *page = OpenTopic<TUnitOptionsFrame>(form, "UnitPanel");
    Click(*page, "MetricRadioButton");
    // Showing the page has already left entries in the log; it is emptied so that only the effect
    // of Apply is seen.
    CallLog().clear();
    ASSERT_TRUE(ApplyEnabled(form));
    Click(form, "ApplyButton");
    EXPECT_EQ(form.Frame(), page);
    // The default passed is the opposite of what is expected, here and below, so a value that was
    // never stored fails the check.
    EXPECT_TRUE(settings.GetBoolean("Metric", false));
    EXPECT_EQ(ReadSetting("Metric"), "1");
    // One entry means the window passed the new settings to its page exactly once.
    EXPECT_EQ(CallLog(), QStringList({"First:ApplySettings"}));
    // After storing, the page counts as unchanged, though it is the same object with the same
    // choice.
    EXPECT_FALSE(ApplyEnabled(form));

    CallLog().clear();
    Click(*page, "ImperialRadioButton");
    // OK must reach the window's page too, not only Apply.
    Click(form, "OkButton");
    EXPECT_FALSE(settings.GetBoolean("Metric", true));
    EXPECT_EQ(ReadSetting("Metric"), "0");
    EXPECT_EQ(CallLog(), QStringList({"First:ApplySettings"}));
}

TEST_F(OptionsTest, SwitchingTopicsStoresTheFirstPage)
{
    TOptionsForm form;
    auto *units = OpenTopic<TUnitOptionsFrame>(form, "UnitPanel");
    Click(*units, "MetricRadioButton");
    // Opens a second page directly while the first is still open and changed. The first is stored
    // without a question, then replaced.
    auto *folders = form.ShowFrame<TFolderOptionsFrame>();
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(form.Frame(), folders);
    EXPECT_TRUE(Settings().GetBoolean("Metric", false));
    // The second page is dropped on Cancel.
    Control<QLineEdit>(*folders, "InstallsEdit")->setText("/elsewhere");
    Click(form, "CancelButton");
    EXPECT_NE(Settings().GetString("InstallsPath", ""), "/elsewhere/");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(OptionsTest, MovingBetweenTopicsKeepsTheDialogsSizeAndPlace)
{
    TOptionsForm form;
    // The form has to be shown and its events handled, or the layout would not have settled and
    // the geometry would mean nothing.
    form.show();
    QCoreApplication::processEvents();
    const QRect first = form.geometry();
    // The products page asks for a sign-in; the others show the fault.
    for (const char *panel : {"IntegrationPanel", "FolderPanel", "InterfacePanel", "UnitPanel", "ConnectionPanel"}) {
        Click(form, panel);
        ASSERT_NE(form.Frame(), nullptr) << panel;
        QCoreApplication::processEvents();
        EXPECT_EQ(form.geometry(), first) << panel;
        // Going back to the topics is checked as well as going forward, since either switch could
        // make the layout resize the dialog.
        form.CancelButtonClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(form.geometry(), first) << panel;
    }
    // A size the user gave the dialog stays, too.
    const QRect larger = first.adjusted(0, 0, 40, 30);
    form.setGeometry(larger);
    QCoreApplication::processEvents();
    Click(form, "ConnectionPanel");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.geometry(), larger);
}

// Made larger, the dialog gives the room to its topics and pages; the
// title band keeps its height.
TEST_F(OptionsTest, AnEnlargedDialogKeepsItsTitleBand)
{
    TOptionsForm form;
    form.show();
    QCoreApplication::processEvents();
    auto *band = form.findChild<QWidget *>(QStringLiteral("HeaderPanel"));
    ASSERT_NE(band, nullptr);
    const int height = band->height();
    // The band must take none of the 300 added pixels, neither now with the topics nor below with
    // a page.
    form.resize(form.width() + 200, form.height() + 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(band->height(), height);
    Click(form, "UnitPanel");
    QCoreApplication::processEvents();
    EXPECT_EQ(band->height(), height);
}

TEST_F(OptionsTest, APageThatRefusesToStoreKeepsTheUserOnIt)
{
    TOptionsForm form;
    TRefusingFrame *refusing = nullptr;
    // The factory keeps a pointer to the page it makes, so the attempts can be read later. The
    // page belongs to its parent, and the pointer is not used after Cancel has dropped it.
    ASSERT_TRUE(form.ShowFrame([&](QWidget *parent) { return refusing = new TRefusingFrame(parent); }));
    // Leaving a page stores it first. As that fails, no new page is made, the answer is null and
    // the old page stays, after one attempt and one warning.
    EXPECT_EQ(form.ShowFrame<TUnitOptionsFrame>(), nullptr);
    EXPECT_EQ(form.Frame(), refusing);
    EXPECT_EQ(refusing->applied, 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].icon, TaskDialogIcon::Warning);
    EXPECT_TRUE(m_messages[0].text.startsWith("The changes on this page could not be applied."));

    // OK keeps it open too; Cancel drops it.
    Click(form, "OkButton");
    EXPECT_EQ(form.Frame(), refusing);
    EXPECT_EQ(form.result(), 0);
    Click(form, "CancelButton");
    EXPECT_EQ(form.Frame(), nullptr);
    // With the refusing page gone there is nothing left to store, so opening a page works again.
    EXPECT_NE(form.ShowFrame<TUnitOptionsFrame>(), nullptr);
}

TEST_F(OptionsTest, InterfacePanelsShowTheirState)
{
    // Set before the page is opened, because the page takes its captions from the settings; one on
    // and one off shows both texts.
    Settings().SetBoolean("AdvancedBars", true);
    Settings().SetBoolean("AdvancedGrids", false);
    TOptionsForm form;
    auto *page = OpenTopic<TInterfaceOptionsFrame>(form, "InterfacePanel");
    auto *bars = Control<QCommandLinkButton>(*page, "BarPanel");
    auto *grids = Control<QCommandLinkButton>(*page, "GridPanel");
    const QString barsOn = "Click to disable advanced toolbar functionality. This includes moving and customizing the "
                           "contents of the application's toolbars and menus.";
    const QString gridsOff = "Click to enable advanced data grid functionality. This includes filtering, grouping, and "
                             "customizing the various data grids.";
    EXPECT_EQ(bars->text(), "Advanced Toolbar Options (Enabled)");
    EXPECT_EQ(bars->description(), barsOn);
    EXPECT_EQ(grids->text(), "Advanced Data Grid Options (Disabled)");
    EXPECT_EQ(grids->description(), gridsOff);
    // Filling the captions from the settings must not count as a change by the user.
    EXPECT_FALSE(page->IsModified());

    bars->click();
    EXPECT_EQ(bars->text(), "Advanced Toolbar Options (Disabled)");
    // The text for the other state differs in one word, so it is derived by exchanging it: "Click
    // to disable ..." becomes "Click to enable ...".
    EXPECT_EQ(bars->description(), QString(barsOn).replace("disable", "enable"));
    grids->click();
    EXPECT_EQ(grids->text(), "Advanced Data Grid Options (Enabled)");
    EXPECT_EQ(grids->description(), QString(gridsOff).replace("enable", "disable"));
    EXPECT_TRUE(page->IsModified());
    // The second click takes the first one back, so the bars end enabled as they began while the
    // grids end changed. Both results are read after OK.
    bars->click();
    EXPECT_EQ(bars->text(), "Advanced Toolbar Options (Enabled)");
    EXPECT_EQ(bars->description(), barsOn);

    Click(form, "OkButton");
    EXPECT_TRUE(Settings().GetBoolean("AdvancedBars", false));
    EXPECT_TRUE(Settings().GetBoolean("AdvancedGrids", false));
    // Passing true as default shows that the flag is really stored as false: switching panels must
    // not ask for a reset.
    EXPECT_FALSE(Settings().GetBoolean("RestoreDefaults", true));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(OptionsTest, TheToolbarSwitchFreesAndLocksTheWindowsBars)
{
    // Written to the registry before the window is built, as the window has its own data module
    // and reads the setting from there.
    WriteIntegerSetting("AdvancedBars", 0);
    ScopedTestPageTable table;
    TMainForm mainForm;
    BarManager *bars = mainForm.GetBarManager();
    BarManagerToolBar *standard = bars->ToolBar("StandardBar");
    ASSERT_NE(standard, nullptr);
    // Locked means two things together: the menu that chooses the bars is hidden, and the bars
    // cannot be moved.
    EXPECT_FALSE(bars->ToolBarsMenu()->menuAction()->isVisible());
    EXPECT_FALSE(standard->isMovable());

    TOptionsForm form(&mainForm);
    auto *page = OpenTopic<TInterfaceOptionsFrame>(form, "InterfacePanel");
    Click(*page, "BarPanel");
    ASSERT_TRUE(ApplyEnabled(form));
    Click(form, "ApplyButton");
    EXPECT_TRUE(bars->ToolBarsMenu()->menuAction()->isVisible());
    EXPECT_TRUE(standard->isMovable());
    // Qt hands this menu over to the caller, so the unique_ptr deletes it. While the bars are free
    // there has to be one.
    EXPECT_NE(std::unique_ptr<QMenu>(mainForm.createPopupMenu()), nullptr);

    // A bar the user showed and docked at the bottom stays there, locked.
    bars->ToolBarsMenu()->actions().at(1)->trigger();
    mainForm.addToolBar(Qt::BottomToolBarArea, standard);
    Click(*page, "BarPanel");
    Click(form, "OkButton");
    EXPECT_FALSE(bars->ToolBarsMenu()->menuAction()->isVisible());
    EXPECT_FALSE(standard->isHidden());
    EXPECT_FALSE(standard->isMovable());
    // Locking narrows the allowed areas to the one the bar lies in, so the user's placing is kept
    // rather than returned to the default.
    EXPECT_EQ(standard->allowedAreas(), Qt::BottomToolBarArea);
    EXPECT_EQ(ReadSetting("AdvancedBars"), "0");
}

TEST_F(OptionsTest, RestoreDefaultsWarnsOnceAndTakesEffectAtTheNextStart)
{
    // Two remembered answers from earlier runs; the reset must turn them into -1, which stands for
    // no answer.
    WriteIntegerSetting("PrintPrices", 1);
    WriteIntegerSetting("DeleteAppointment", 2);
    {
        TOptionsForm form;
        auto *page = OpenTopic<TInterfaceOptionsFrame>(form, "InterfacePanel");
        Click(*page, "RecyclePanel");
        // The panel disables itself once chosen, so the choice cannot be made twice.
        EXPECT_FALSE(Control<QWidget>(*page, "RecyclePanel")->isEnabled());
        EXPECT_TRUE(page->IsModified());
        Click(form, "OkButton");
        ASSERT_EQ(MessageTexts(), QStringList({RestartMessage}));
        EXPECT_EQ(m_messages[0].icon, TaskDialogIcon::Information);

        page = OpenTopic<TInterfaceOptionsFrame>(form, "InterfacePanel");
        // Reopened, the page still shows the choice as made but counts as unchanged. The second OK
        // therefore adds no second message.
        EXPECT_FALSE(Control<QWidget>(*page, "RecyclePanel")->isEnabled());
        EXPECT_FALSE(page->IsModified());
        Click(form, "OkButton");
        EXPECT_EQ(MessageTexts(), QStringList({RestartMessage}));
    }
    // Remembered answers stay until the next start.
    EXPECT_EQ(ReadSetting("PrintPrices"), "1");
    // Ending the data module stands for the end of the program; the request must survive it in the
    // registry.
    m_data.reset();
    EXPECT_EQ(ReadSetting("RestoreDefaults"), "1");

    // The next start. It finds the flag at 1, reports it through RestoreDefaults and sets both
    // answers to -1.
    m_data = std::make_unique<TApplicationData>();
    EXPECT_TRUE(m_data->RestoreDefaults());
    EXPECT_EQ(ReadSetting("PrintPrices"), "-1");
    EXPECT_EQ(ReadSetting("DeleteAppointment"), "-1");
    m_data.reset();
    // The flag lasts for one start only: it reads 1 before that start, 0 after it has ended, and
    // the start that follows restores nothing.
    EXPECT_EQ(ReadSetting("RestoreDefaults"), "0");
    m_data = std::make_unique<TApplicationData>();
    EXPECT_FALSE(m_data->RestoreDefaults());
}

TEST_F(OptionsTest, ResetPromptOptOutsForgetsRememberedAnswersAtOnce)
{
    // One answer is planted in the registry and one in the settings object, so the reset is shown
    // to reach both.
    WriteIntegerSetting("UpdateCard", 1);
    EXPECT_EQ(Settings().GetInteger("ChangeInstallers", -1), -1);
    Settings().SetInteger("ChangeInstallers", 7);
    TOptionsForm form;
    auto *page = OpenTopic<TInterfaceOptionsFrame>(form, "InterfacePanel");
    Click(*page, "PromptPanel");
    EXPECT_FALSE(Control<QWidget>(*page, "PromptPanel")->isEnabled());
    Click(form, "OkButton");
    EXPECT_EQ(ReadSetting("UpdateCard"), "-1");
    // With 0 as default, -1 can only be a stored value, not a missing one.
    EXPECT_EQ(Settings().GetInteger("ChangeInstallers", 0), -1);
    EXPECT_FALSE(Settings().GetBoolean("RestoreDefaults", true));
    // Unlike restoring the defaults, this takes effect on OK, so there is no message about the
    // next start.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(OptionsTest, FolderPageBrowsesAndStoresFoldersWithADelimiter)
{
    const QString shared = Folders().root + QStringLiteral("/Shared Docs");
    QStringList asked;
    // The replacement keeps a real folder dialog from opening. It refers to local variables, and
    // the browser that was set before is put back after use.
    const auto previous = TFolderOptionsFrame::SetFolderBrowser(
        [&](QWidget *, const QString &title, const QString &start) {
            asked << title << start;
            return shared;
        });
    TOptionsForm form;
    auto *page = OpenTopic<TFolderOptionsFrame>(form, "FolderPanel");
    auto *common = Control<QLineEdit>(*page, "CommonEdit");
    auto *installs = Control<QLineEdit>(*page, "InstallsEdit");
    EXPECT_EQ(common->text(), m_data->GetCommonFolder());
    EXPECT_EQ(installs->text(), m_data->GetInstallsFolder());
    // Case alone is no change.
    installs->setText(installs->text().toUpper());
    EXPECT_FALSE(page->IsModified());

    Click(*page, "CommonBrowseButton");
    // The browser is asked once and starts at the folder the edit shows.
    EXPECT_EQ(asked, QStringList({"Browse for Folder", m_data->GetCommonFolder()}));
    // A chosen folder gets its closing slash at once, in the edit; the typed one below gets it
    // when it is stored.
    EXPECT_EQ(common->text(), shared + u'/');
    EXPECT_TRUE(page->IsModified());
    installs->setText(Folders().root + QStringLiteral("/Installs"));
    Click(form, "OkButton");
    TFolderOptionsFrame::SetFolderBrowser(previous);
    EXPECT_EQ(Settings().GetString("CommonFolder", ""), shared + u'/');
    EXPECT_EQ(Settings().GetString("InstallsPath", ""), Folders().root + QStringLiteral("/Installs/"));
    // The data module must report the new folder straight away, without a restart.
    EXPECT_EQ(m_data->GetCommonFolder(), shared + u'/');

    // A cancelled browse changes nothing.
    TFolderOptionsFrame::SetFolderBrowser([](QWidget *, const QString &, const QString &) { return QString(); });
    page = OpenTopic<TFolderOptionsFrame>(form, "FolderPanel");
    Click(*page, "InstallsBrowseButton");
    TFolderOptionsFrame::SetFolderBrowser(previous);
    EXPECT_FALSE(page->IsModified());
}

// Shortcut tests: the user's desktop and menu folders exist, the all-users
// folders are private to the test.
class ShortcutTest : public OptionsTest {
protected:
    ShortcutTest()
    {
        // The two variables lead the all-users folders into the test's root, so an entry installed
        // on the machine cannot make a box appear checked.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(Folders().root + QStringLiteral("/share")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(Folders().root + QStringLiteral("/etc")));
        // The autostart folder is left out on purpose; tests that need it make it themselves or
        // check that the page does.
        QDir().mkpath(GetShellFolder(ShellFolderKind::Desktop));
        QDir().mkpath(GetShellFolder(ShellFolderKind::Programs));
    }

    QString DesktopShortcut() const { return GetShellFolder(ShellFolderKind::Desktop) + QStringLiteral("KORV.desktop"); }
    // The menu entry lies two folders deep. Removing the shortcut removes the inner folder, while
    // the company's folder, which may hold other entries, stays.
    QString CompanyMenu(ShellFolderKind kind) const { return GetShellFolder(kind) + QStringLiteral("Quellton, Inc./"); }
    QString MenuShortcut(ShellFolderKind kind) const { return CompanyMenu(kind) + QStringLiteral("KORV/KORV.desktop"); }
};

TEST_F(ShortcutTest, CreatesAndRemovesTheUsersShortcuts)
{
    TOptionsForm form;
    auto *page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    auto *desktop = Control<QCheckBox>(*page, "DesktopCheckBox");
    auto *menu = Control<QCheckBox>(*page, "StartMenuCheckBox");
    // The boxes show what is on disk, and no shortcut exists yet.
    EXPECT_FALSE(desktop->isChecked());
    EXPECT_FALSE(menu->isChecked());
    // There is no Quick Launch here; the autostart folder is made when asked for.
    EXPECT_FALSE(Control<QCheckBox>(*page, "QuickLaunchCheckBox")->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(*page, "StartupCheckBox")->isEnabled());
    EXPECT_FALSE(page->IsModified());

    desktop->setChecked(true);
    menu->setChecked(true);
    ASSERT_TRUE(ApplyEnabled(form));
    Click(form, "ApplyButton");
    // After Apply the boxes and the disk agree again, so nothing is left to store.
    EXPECT_FALSE(page->IsModified());
    const QString menuShortcut = MenuShortcut(ShellFolderKind::Programs);
    ASSERT_TRUE(QFileInfo::exists(DesktopShortcut()));
    ASSERT_TRUE(QFileInfo::exists(menuShortcut));
    // The file on the desktop needs the execute permission; many desktops refuse to start an entry
    // without it.
    EXPECT_TRUE(QFileInfo(DesktopShortcut()).isExecutable());
    QFile file(menuShortcut);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // Searching with the line ends on both sides matches whole lines, so a longer value or another
    // key ending in "Name" would not pass.
    EXPECT_TRUE(entry.contains("\nName=Quellton, Inc. KORV\n"));
    EXPECT_TRUE(entry.contains("\nPath=" + GetAppDir() + "\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + GetAppFileName() + "\"\n"));
    // The user's choice must not touch the menu shared by all users.
    EXPECT_FALSE(QFileInfo::exists(CompanyMenu(ShellFolderKind::CommonPrograms)));

    desktop->setChecked(false);
    menu->setChecked(false);
    Click(form, "OkButton");
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcut()));
    EXPECT_FALSE(QFileInfo::exists(menuShortcut));
    EXPECT_FALSE(QFileInfo::exists(CompanyMenu(ShellFolderKind::Programs) + "KORV"));
    EXPECT_TRUE(QFileInfo(CompanyMenu(ShellFolderKind::Programs)).isDir());
}

// A fresh account has neither a desktop nor an autostart folder: asking for
// a shortcut there creates them, the user's alone.
TEST_F(ShortcutTest, MissingDesktopAndAutostartFoldersAreCreatedForTheShortcut)
{
    // The fixture has made the desktop folder, so it is removed to get the state of a fresh
    // account.
    QDir(GetShellFolder(ShellFolderKind::Desktop)).removeRecursively();
    ASSERT_FALSE(ShellFolderExists(ShellFolderKind::Startup));
    TOptionsForm form;
    auto *page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    Control<QCheckBox>(*page, "DesktopCheckBox")->setChecked(true);
    Control<QCheckBox>(*page, "StartupCheckBox")->setChecked(true);
    Click(form, "OkButton");
    for (const ShellFolderKind kind : {ShellFolderKind::Desktop, ShellFolderKind::Startup}) {
        const QString folder = GetShellFolder(kind);
        EXPECT_TRUE(QFileInfo::exists(folder + "KORV.desktop")) << folder.toStdString();
        // In Qt's permission flags the last two hex digits stand for group and others. Masking
        // with 0x0077 and getting 0 means that neither has any right on the folder, as with mode
        // 0700.
        EXPECT_EQ(QFileInfo(folder).permissions().toInt() & 0x0077, 0) << folder.toStdString();
    }
}

TEST_F(ShortcutTest, StartupShortcutWhenTheAutostartFolderExists)
{
    QDir().mkpath(GetShellFolder(ShellFolderKind::Startup));
    TOptionsForm form;
    auto *page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    auto *startup = Control<QCheckBox>(*page, "StartupCheckBox");
    ASSERT_TRUE(startup->isEnabled());
    startup->setChecked(true);
    Click(form, "OkButton");
    EXPECT_TRUE(QFileInfo::exists(GetShellFolder(ShellFolderKind::Startup) + "KORV.desktop"));
    // The page was left by OK, so this is a new one, which has to find the shortcut on disk again.
    page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    EXPECT_TRUE(Control<QCheckBox>(*page, "StartupCheckBox")->isChecked());
}

TEST_F(ShortcutTest, AShortcutForAllUsersIsLeftAlone)
{
    const QString common = MenuShortcut(ShellFolderKind::CommonPrograms);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(common).path()));
    QFile file(common);
    // An empty file will do: the presence of the shared entry is what counts, not its content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TOptionsForm form;
    auto *page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    auto *menu = Control<QCheckBox>(*page, "StartMenuCheckBox");
    EXPECT_TRUE(menu->isChecked());
    // Checked: present already, nothing is created for the user.
    Click(form, "OkButton");
    EXPECT_FALSE(QFileInfo::exists(MenuShortcut(ShellFolderKind::Programs)));
    page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    menu = Control<QCheckBox>(*page, "StartMenuCheckBox");
    // Unchecking asks for removal, but only the user's own shortcut may be removed; the shared one
    // must outlast OK.
    menu->setChecked(false);
    Click(form, "OkButton");
    EXPECT_TRUE(QFileInfo::exists(common));

    page = OpenTopic<TIntegrationOptionsFrame>(form, "IntegrationPanel");
    // The shared file is still there, so the box comes back checked, and that alone is no change.
    EXPECT_TRUE(Control<QCheckBox>(*page, "StartMenuCheckBox")->isChecked());
    EXPECT_FALSE(page->IsModified());
}

TEST(DesktopEntryTest, ExecQuotesTheProgramAndEscapesTheValue)
{
    // In the third case the backslash before "e" becomes two for the quotes and four for the
    // value. The quote sign becomes a backslash and a quote, and then two backslashes and a quote.
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {"/opt/korv/korv", R"(Exec="/opt/korv/korv")"},
        {"/home/me/my apps/korv", R"(Exec="/home/me/my apps/korv")"},
        // Inside quotes ", `, $ and \ take a backslash; then every backslash
        // of the value is doubled. "%" is doubled against field codes.
        {R"(/tmp/a"b`c$d\e%f/korv)", R"(Exec="/tmp/a\\"b\\`c\\$d\\\\e%%f/korv")"},
    };
    for (const auto &c : cases) {
        const QString entry =
            QString::fromUtf8(TIntegrationOptionsFrame::DesktopEntry(c.program, "/opt/x\\y/", "Quellton, Inc. KORV"));
        EXPECT_TRUE(entry.contains('\n' + c.exec + '\n')) << entry.toStdString();
        // Path stands without quotes, so just the second rule applies to it and its one backslash
        // becomes two.
        EXPECT_TRUE(entry.contains("\nPath=/opt/x\\\\y/\n")) << entry.toStdString();
    }
}

TEST_F(OptionsTest, MainWindowShowsTheDialogModally)
{
    TMainForm mainForm;
    QWidget *parent = nullptr;
    // The answerer takes the place of the dialog's modal loop, which would wait for a user. It
    // receives the form ready built, so the parent can be read there, and its return value is the
    // dialog's result.
    const auto previous = TOptionsForm::SetAnswerer([&](TOptionsForm &form) {
        parent = form.parentWidget();
        return int(QDialog::Rejected);
    });
    mainForm.Action("OptionsAction")->trigger();
    TOptionsForm::SetAnswerer(previous);
    EXPECT_EQ(parent, &mainForm);
    // The help button follows the window's help command.
    mainForm.Action("HelpAction")->setVisible(true);
    TOptionsForm form(&mainForm);
    EXPECT_TRUE(Control<QPushButton>(form, "HelpButton")->isVisibleTo(&form));
    EXPECT_EQ(mainForm.Action("OptionsAction")->shortcut(), QKeySequence(Qt::Key_F10));
}

// The pictures command links paint themselves (the options dialog's topics,
// the interface page's four options) read by most of their ink, not only
// their strongest pixel, on the dialog and on the face drawn under the
// pointer, in every skin.
TEST_F(OptionsTest, CommandLinkPicturesReadByMostOfTheirInkInEverySkin)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        TOptionsForm topics;
        topics.show();
        QDialog page;
        auto *layout = new QVBoxLayout(&page);
        // The page is hosted in a plain dialog, so it can be measured beside the topics without
        // being opened from them. The layout hands it to the dialog, which deletes it.
        layout->addWidget(new TInterfaceOptionsFrame);
        page.resize(520, 420);
        page.show();
        QCoreApplication::processEvents();
        QList<QCommandLinkButton *> links = topics.findChildren<QCommandLinkButton *>();
        links << page.findChildren<QCommandLinkButton *>();
        // Six topics and the page's four options. The count fails if a link is missing, which the
        // loop below would pass over unseen.
        ASSERT_EQ(links.size(), 10);
        for (QCommandLinkButton *link : links) {
            // A greyed link is dimmed on purpose, and one without a picture has nothing to
            // measure.
            if (!link->isEnabled() || link->icon().isNull())
                continue;
            SCOPED_TRACE(link->objectName().toStdString());
            // Qt draws a command link's picture 7 pixels in, 10 down.
            const QRect icon = QRect(QPoint(7, 10), link->icon().actualSize(link->iconSize())).adjusted(-3, -3, 3, 3);
            for (const bool hovered : {false, true}) {
                // Sets the mark Qt itself sets under the pointer, so the hovered face is drawn
                // without moving a real pointer.
                link->setAttribute(Qt::WA_UnderMouse, hovered);
                link->update();
                QCoreApplication::processEvents();
                // Grabs from the window and not from the link, so the picture is measured on the
                // ground that really lies behind it; mapTo turns the link's coordinates into the
                // window's.
                EXPECT_GE(PictureInk(link->window()->grab(QRect(link->mapTo(link->window(), icon.topLeft()), icon.size()))
                                         .toImage()),
                          3.0)
                    << (hovered ? "under the pointer" : "");
            }
            link->setAttribute(Qt::WA_UnderMouse, false);
        }
    }
    // The skin is shared by the whole process, so the default is put back for the tests that
    // follow.
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// The interface page's four pictures are drawn at one size in every skin,
// recoloured or not, greyed or not; a panel greyed by choosing it still
// reads at 4.5 : 1, its caption being the user's only sign of the choice.
TEST_F(OptionsTest, InterfacePanelsKeepOneSizeAndAGreyedPanelStillReadsInEverySkin)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QDialog page;
        auto *layout = new QVBoxLayout(&page);
        auto *frame = new TInterfaceOptionsFrame;
        layout->addWidget(frame);
        page.resize(520, 420);
        page.show();
        QCoreApplication::processEvents();
        // Chosen with the pointer, which is over each panel as it greys.
        for (const char *name : {"RecyclePanel", "PromptPanel"}) {
            // Set before the click, since the panel is disabled by it and should be measured in
            // the state a user leaves it in.
            Control<QWidget>(*frame, name)->setAttribute(Qt::WA_UnderMouse, true);
            Click(*frame, name);
        }
        page.grab();
        for (QCommandLinkButton *link : page.findChildren<QCommandLinkButton *>()) {
            SCOPED_TRACE(link->objectName().toStdString());
            // An icon never reports more than the size asked for, but reports less when its
            // picture is smaller. Equality thus means that no picture falls short.
            EXPECT_EQ(link->icon().actualSize(link->iconSize()), link->iconSize());
            if (link->isEnabled())
                continue;
            // The caption right of the picture, the title its first line.
            const int left = 7 + link->iconSize().width() + 4;
            // Leaves out the picture, the border and the margins. With a 32 pixel picture the
            // caption starts at 43, so a link 400 wide gives a strip of 349.
            const QImage caption = link->grab(QRect(left, 4, link->width() - left - 8, link->height() - 8)).toImage();
            // Counts how often each colour occurs. The alpha byte is forced to opaque, so equal
            // colours count together.
            QHash<QRgb, int> counts;
            for (int y = 0; y < caption.height(); ++y)
                for (int x = 0; x < caption.width(); ++x)
                    ++counts[caption.pixel(x, y) | 0xff000000u];
            // The most frequent colour is taken as the ground, because letters cover far less of
            // the strip than the space around them.
            const QColor ground = QColor::fromRgb(
                std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                    return a.second < b.second;
                })->first);
            // 1 is the contrast of a colour with itself, the lowest there is. The strongest
            // contrast counts, as the smoothed edges of letters are paler than their strokes.
            double ink = 1;
            for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
                ink = std::max(ink, ContrastRatio(QColor::fromRgb(*it), ground));
            EXPECT_GE(ink, 4.5) << "greyed caption on " << ground.name().toStdString();
        }
    }
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

} // namespace
} // namespace korv::test

