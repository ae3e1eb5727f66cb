/*
 * Runs the program's start-up inside the test process and checks what shows on screen, what the
 * platform was asked to do and what is left afterwards. The tests that call RunKorv first install
 * a RecordingFacts through ScopedWindowsFacts, which decides the path the start takes. RunKorv
 * returns only when its windows have closed, so checks on a live window run in callbacks: a timer,
 * the MainFormShown hook or a task dialog answerer. These copy what they see into locals, which
 * the test compares once RunKorv is back.
 */
#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "CrashReporter.h"
#include "Exception.h"
#include "InvalidOperation.h"
#include "Registry.h"
#include "WindowsFacts.h"
#include "dmApplication.h"
#include "fMain.h"
#include "fSplash.h"
#include "uMSXMLReg.h"
#include "uStartup.h"
#include "widgets/Ribbon.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// Facts a test sets, and what the program asked of them.
class RecordingFacts : public TWindowsFacts {
public:
    // The defaults describe a machine on which the start goes through to the main window; a test
    // changes just the facts it is about.
    bool gdiPlus = true;
    bool win9x = false;
    int msxml = 0;
    // These two point at locals of the test, because the facts object is moved into the scope and
    // is out of the test's hands from then on. Null means the call is not recorded. The local must
    // be declared before the scope, so that it outlives it.
    QStringList *registered = nullptr;
    int *ghostingDisabled = nullptr;

    bool GdiPlusAvailable() const override { return gdiPlus; }
    bool IsWin9xPlatform() const override { return win9x; }
    int MsxmlLibraries() const override { return msxml; }
    void RegisterComServer(const QString &fileName) override
    {
        if (registered)
            *registered << fileName;
    }
    void DisableProcessWindowsGhosting() override
    {
        if (ghostingDisabled)
            ++*ghostingDisabled;
    }
};

// Hidden widgets are left out: Qt also lists top-level widgets that were created but are not on
// screen.
QStringList VisibleWindowTitles()
{
    QStringList titles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            titles << widget->windowTitle();
    }
    return titles;
}

// The present libraries are bits of one number, and the calls must come in the order 2, 3, 4. The
// last case leaves out MSXML3 to show that a gap is skipped and does not end the run.
TEST(MSXMLRegTest, RegistersEachPresentLibraryInOrder)
{
    const struct {
        int present;
        QStringList expected;
    } cases[] = {
        {0, {}},
        {MSXML2_PRESENT | MSXML3_PRESENT | MSXML4_PRESENT, {"msxml2.dll", "msxml3.dll", "msxml4.dll"}},
        {MSXML4_PRESENT | MSXML2_PRESENT, {"msxml2.dll", "msxml4.dll"}},
    };
    for (const auto &c : cases) {
        QStringList registered;
        auto facts = std::make_unique<RecordingFacts>();
        facts->msxml = c.present;
        facts->registered = &registered;
        ScopedWindowsFacts scope(std::move(facts));
        TMSXMLReg::RegisterLibraries();
        EXPECT_EQ(registered, c.expected) << c.present;
    }
}

// Without GDI+ the "Missing Component" dialog is the one window, and the
// crash filter is already in place by then.
TEST(StartupTest, WithoutGdiPlusOnlyTheMissingComponentDialogShows)
{
    // The reporter is shared by the whole process. Filters left by earlier tests are cleared, so a
    // filter that answers while the dialog is up must have been set by this run of RunKorv.
    CrashReporter &reporter = CrashReporter::Instance();
    reporter.ClearFilters();
    reporter.SetReportFolder(Folders().root + "/reports");
    QStringList presented;
    reporter.SetPresenter([&](const CrashReport &report) { presented << report.message; });

    QStringList registered;
    auto facts = std::make_unique<RecordingFacts>();
    facts->gdiPlus = false;
    facts->msxml = MSXML3_PRESENT;
    facts->registered = &registered;
    ScopedWindowsFacts scope(std::move(facts));

    QStringList windowsWhileShown;
    QString dialogName;
    bool filterInPlace = false;
    // Queued before RunKorv, so it fires as soon as an event loop runs, which should be the
    // dialog's own. If no modal dialog is up it returns early, and the untouched locals then fail
    // the checks below.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        windowsWhileShown = VisibleWindowTitles();
        dialogName = dialog->objectName();
        // True means a filter swallowed the exception, so nothing was presented to the user.
        filterInPlace = reporter.HandleException(
            std::make_exception_ptr(EInvalidOperation("Cannot focus a disabled or invisible window")));
        dialog->close();
    });
    // A fallback that closes a dialog the first timer missed, so the test fails instead of
    // hanging. It captures nothing, since it can fire after this test's locals are gone.
    QTimer::singleShot(5000, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });

    // Closing the dialog still ends the program with exit code 0. The MSXML registration has been
    // done by then, although no main form, data module or splash is left.
    EXPECT_EQ(RunKorv(), 0);
    EXPECT_EQ(windowsWhileShown, QStringList({"Missing Component"}));
    EXPECT_EQ(dialogName, "GDIPlusDialog");
    EXPECT_TRUE(filterInPlace);
    EXPECT_EQ(registered, QStringList({"msxml3.dll"}));
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(ApplicationData(), nullptr);
    EXPECT_EQ(SplashForm(), nullptr);
    EXPECT_TRUE(VisibleWindowTitles().isEmpty());

    // The filter: that message of that class only, in any letter case.
    const struct {
        std::exception_ptr error;
        bool swallowed;
    } cases[] = {
        {std::make_exception_ptr(EInvalidOperation("CANNOT FOCUS A DISABLED or invisible window")), true},
        {std::make_exception_ptr(EInvalidOperation("Cannot focus a hidden window")), false},
        {std::make_exception_ptr(Exception("Cannot focus a disabled or invisible window")), false},
    };
    // The second case changes only the message and the third only the class; either is enough for
    // the error to reach the presenter.
    for (const auto &c : cases) {
        presented.clear();
        EXPECT_EQ(reporter.HandleException(c.error), c.swallowed);
        EXPECT_EQ(presented.isEmpty(), c.swallowed);
    }
    // The presenter holds a reference to a local of this test, and the reporter lives on, so it
    // has to be taken out before the test returns.
    reporter.SetPresenter({});
}

// The state at the moment the main window was shown, copied because the form and the data module
// no longer exist once RunKorv returns. The defaults are false or empty, so a start that never
// reaches the hook fails the callers' checks.
struct StartupRun {
    bool splashGone = false;
    bool windowVisible = false;
    bool ribbonVisible = false;
    QString title;
    QString applicationTitle;
    bool dataModule = false;
};

StartupRun RunToMainWindow()
{
    StartupRun run;
    TStartupHooks hooks;
    // Runs inside RunKorv while everything is alive. Closing the form as the last step is what
    // lets RunKorv return.
    hooks.MainFormShown = [&run](TMainForm *form) {
        run.splashGone = SplashForm() == nullptr;
        run.windowVisible = form->isVisible();
        run.ribbonVisible = form->GetRibbon()->isVisible();
        run.title = form->windowTitle();
        run.applicationTitle = QGuiApplication::applicationDisplayName();
        run.dataModule = ApplicationData() != nullptr;
        form->close();
    };
    // A start that hangs in its event loop is ended after 20 seconds with code 99, which then
    // fails the comparison with 0.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    // EXPECT and not ASSERT, because gtest's fatal checks can be used only in functions that
    // return void.
    EXPECT_EQ(RunKorv(hooks), 0);
    return run;
}

TEST(StartupTest, StartsToTheMainWindowAndShutsDownWhenItCloses)
{
    // A count and not a flag, so that a second call would fail the test too.
    int ghosting = 0;
    auto facts = std::make_unique<RecordingFacts>();
    facts->ghostingDisabled = &ghosting;
    ScopedWindowsFacts scope(std::move(facts));

    const StartupRun run = RunToMainWindow();
    EXPECT_TRUE(run.splashGone);
    EXPECT_TRUE(run.windowVisible);
    EXPECT_TRUE(run.ribbonVisible);
    EXPECT_TRUE(run.dataModule);
    EXPECT_EQ(run.title, "KORV");
    EXPECT_EQ(run.applicationTitle, "KORV");
    EXPECT_EQ(ghosting, 1);
    EXPECT_TRUE(MainFormOnTaskBar());

    // Shut down: the window and the data module are gone, the settings written.
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(ApplicationData(), nullptr);
    EXPECT_EQ(SplashForm(), nullptr);
    TRegistry registry;
    EXPECT_TRUE(registry.KeyExists(QString::fromUtf16(ProgramKey) + "Position\\MainForm"));
}

// Only win9x differs from the normal start. The main window must still appear, while the two steps
// tied to newer Windows are left out.
TEST(StartupTest, OnWindows9xGhostingStaysAndTheTaskBarIsLeftAlone)
{
    int ghosting = 0;
    auto facts = std::make_unique<RecordingFacts>();
    facts->win9x = true;
    facts->ghostingDisabled = &ghosting;
    ScopedWindowsFacts scope(std::move(facts));

    const StartupRun run = RunToMainWindow();
    EXPECT_TRUE(run.windowVisible);
    EXPECT_EQ(ghosting, 0);
    EXPECT_FALSE(MainFormOnTaskBar());
}

// korv reads the user's hive at every start: a hive it cannot read must not
// stop it for good.
TEST(StartupTest, AHiveTooDeepToReadIsKeptAsideAndKorvStarts)
{
    const QString hiveFile = RegistryHive::HiveFileName(HKEY_CURRENT_USER);
    // A single key 300,000 levels below the root: each level adds two bytes, so the section line
    // is about 600 KB long.
    const QByteArray deep = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER"
        + QByteArray("\\a").repeated(300000) + "]\n";
    {
        // The block closes the file, so the bytes are on disk before the hive is read again.
        QFile file(hiveFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(deep), deep.size());
    }
    // Hives already in memory are dropped; otherwise the start would not see the file just
    // written.
    RegistryHive::ResetAll();
    ScopedWindowsFacts scope(std::make_unique<RecordingFacts>());
    QStringList notices;
    // Starts as true, so it can become false only if the answerer ran while no splash existed.
    bool splashUp = true;
    // Answers in place of a user, so the notice does not block the start, and keeps its text for
    // the checks below.
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        notices << dialog.Content() + QStringLiteral(" | ") + dialog.ExpandedText();
        splashUp = SplashForm() != nullptr;
        return TaskDialogResult{mrOk, -1, -1, false};
    });

    const StartupRun run = RunToMainWindow();
    EXPECT_TRUE(run.windowVisible);
    const QString error = RegistryHive::ForRoot(HKEY_CURRENT_USER)->LoadError();
    // Said on screen before anything else of the start-up shows.
    const QString keptAs = RegistryHive::ForRoot(HKEY_CURRENT_USER)->KeptAsideAs();
    ASSERT_EQ(notices.size(), 1) << notices.join("\n").toStdString();
    EXPECT_FALSE(splashUp);
    EXPECT_TRUE(notices.first().contains("It was kept as \"" + keptAs + "\", and the settings start afresh."))
        << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains("levels deep"));
    EXPECT_TRUE(error.contains(QStringLiteral("levels deep"))) << error.toStdString();
    // The copy lies beside the hive under the hive's name plus a suffix. One match means it was
    // set aside once, and equal bytes mean that nothing of it was lost.
    const QDir folder = QFileInfo(hiveFile).dir();
    const QStringList aside = folder.entryList({QFileInfo(hiveFile).fileName() + QStringLiteral(".damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), deep);
    // This start's settings went to a new hive.
    TRegistry registry;
    EXPECT_TRUE(registry.KeyExists(QString::fromUtf16(ProgramKey) + "Position\\MainForm"));
}

// A damaged machine hive stops the start with a message naming what was
// kept; a sound one gives none.
TEST(StartupTest, ADamagedMachineHiveStopsTheStartWithAMessage)
{
    // The sound case comes first, before the file is overwritten.
    EXPECT_TRUE(DamagedMachineSettings().isEmpty());
    const QString hiveFile = RegistryHive::HiveFileName(HKEY_LOCAL_MACHINE);
    {
        QFile file(hiveFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Header and key are well formed; only the dword value, which is not hexadecimal, makes
        // the hive unreadable.
        file.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"x\"=dword:nothex\n");
    }
    RegistryHive::ResetAll();
    const QString message = DamagedMachineSettings();
    const QString kept = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)->KeptAsideAs();
    // With an empty name the next check would merely look for a pair of quotes.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(message.contains("It was kept as \"" + kept + "\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("cannot start")) << message.toStdString();
}

// The splash is a frameless window, centred on the screen.
TEST(StartupTest, TheSplashIsFramelessAndCentred)
{
    TSplashForm *splash = ShowSplash();
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // QRect::center() gives whole pixels, so rounding can move each axis by one; the sum of both
    // may therefore reach 2.
    EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 2);
    FreeSplash();
}

} // namespace
} // namespace korv::test
