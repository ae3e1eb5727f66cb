// The start-up checks run after the main window's first activation, the
// desktop alerts they raise, and the first-activation message itself.
#include "CrashReporter.h"
#include "Exception.h"
#include "QStringPrinter.h"
#include "QuickBooksStatus.h"
#include "Registry.h"
#include "StartupChecks.h"
#include "WindowsFacts.h"
#include "dmApplication.h"
#include "fMain.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelSettings.h"
#include "widgets/DesktopAlert.h"
#include "widgets/DesktopOpen.h"
#include "widgets/ScreenFacts.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// Wednesday 16 December 2026, noon. The week before ran from Monday the 7th
// to Sunday the 13th. (A function: the date conversion is not ready during
// static initialisation.)
TDateTime Wednesday()
{
    return ToDateTime(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
}

// Gives the start-up checks a fixed font density and Windows family. A test installs it through
// ScopedWindowsFacts, so the results don't depend on the screen the test runs on.
class FontFacts : public TWindowsFacts {
public:
    FontFacts(int pixelsPerInch, bool win9x) : m_pixelsPerInch(pixelsPerInch), m_win9x(win9x) {}
    int ScreenPixelsPerInch() const override { return m_pixelsPerInch; }
    bool IsWin9xPlatform() const override { return m_win9x; }

private:
    int m_pixelsPerInch;
    bool m_win9x;
};

// Records what the clicked links would open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Qt calls this by its name, passed as a string to setUrlHandler. It therefore has to stay a
    // slot of a Q_OBJECT class, and renaming it means changing that string too.
    void Open(const QUrl &url) { urls << url; }
};

// Puts the program's global hooks into a known state for each test and routes them to counters and
// lists in the fixture. An internet check and a login succeed, and QuickBooks has no answers until
// a test supplies them.
class StartupChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks outlive a single test, so each set is emptied before the few needed here are
        // filled in.
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        ApplicationDataSeams().TryLogin = [] { return true; };
        StartupCheckSeams() = {};
        // Reads m_now when called, not when installed, so a test can move the clock later by
        // assigning m_now.
        StartupCheckSeams().Now = [this] { return m_now; };
        StartupCheckSeams().CheckForUpdates = [this] { ++m_updateChecks; };
        QuickBooksStatus() = {};
        // Collects the messages of reported exceptions, so a test can check both their text and
        // how many there were.
        CrashReporter::Instance().SetPresenter([this](const CrashReport &report) { m_reported << report.message; });
    }

    void TearDown() override
    {
        // The installed functions hold a pointer to this fixture. They must be gone before it is
        // destroyed, or a later call would reach freed memory.
        CrashReporter::Instance().SetPresenter({});
        QuickBooksStatus() = {};
        StartupCheckSeams() = {};
        ApplicationDataSeams() = {};
    }

    // QuickBooks set up but not running; starting it is counted.
    void QuickBooksSetUpNotRunning()
    {
        // Sets all four functions, so calling this again also undoes a change a test made to one
        // of them. Starting only counts: IsQuickBooksRunning goes on answering false afterwards.
        QuickBooksStatus().IsQuickBooksConfigured = [] { return true; };
        QuickBooksStatus().IsQuickBooksInstalled = [] { return true; };
        QuickBooksStatus().IsQuickBooksRunning = [] { return false; };
        QuickBooksStatus().StartQuickBooks = [this] { ++m_starts; };
    }

    // Fills in the three settings without which the weekly report reminder stays away. A test can
    // then blank one of them to see its effect.
    void SetReportIdentity(TApplicationData &data)
    {
        data.GetSettings()->SetString("NPDId", "4711");
        data.GetSettings()->SetString("NPDUsername", "shop");
        data.GetSettings()->SetString("NPDPassword", "secret");
    }

    // Keeps the order of Alerts(), so comparing the whole list checks the sequence and also that
    // no further alert was raised.
    static QStringList Captions(TApplicationData &data)
    {
        QStringList captions;
        for (DesktopAlertWindow *alert : data.GetDesktopAlert()->Alerts())
            captions << alert->Caption();
        return captions;
    }

    // Returns the first alert with this caption, or nullptr if there is none. Tests use the null
    // result to show that an alert was not raised.
    static DesktopAlertWindow *AlertCaptioned(TApplicationData &data, const QString &caption)
    {
        for (DesktopAlertWindow *alert : data.GetDesktopAlert()->Alerts()) {
            if (alert->Caption() == caption)
                return alert;
        }
        return nullptr;
    }

    // GoogleTest builds a new fixture for each test, so the clock and the counters start from
    // these values every time. Loops within one test have to reset them themselves.
    TDateTime m_now = Wednesday();
    int m_updateChecks = 0;
    int m_starts = 0;
    QStringList m_reported;
};

TEST_F(StartupChecksTest, TheUpdateCheckRunsWeeklyWhicheverWayTheClockMoved)
{
    struct Case {
        // Counted back from m_now, so a negative number puts the last check in the future: -7.0
        // stores a time seven days ahead.
        double lastCheckDaysAgo;
        // Stores 0.0 as the last check, and lastCheckDaysAgo is then ignored.
        bool never;
        bool checks;
    };
    // The limit of seven days is included and applies to the distance in either direction. 6.9 and
    // -6.9 are too close, while 7.0 and -7.0 both lead to a check.
    const Case cases[] = {
        {0, true, true},       // never checked
        {6.9, false, false},   // checked this week
        {7.0, false, true},    // a week ago
        {30.0, false, true},
        {-6.9, false, false},  // stored in the future, less than a week away
        {-7.0, false, true},   // a clock set back by a week or more
    };
    for (const Case &c : cases) {
        // All rows share one fixture, so without this reset the count would carry over from the
        // row before.
        m_updateChecks = 0;
        TApplicationData data;
        data.GetSettings()->SetFloat("LastUpdateCheck", c.never ? 0.0 : m_now - c.lastCheckDaysAgo);
        data.RunStartupChecks();
        EXPECT_EQ(m_updateChecks, c.checks ? 1 : 0) << c.lastCheckDaysAgo;
    }
}

// The program's facts ask the primary screen. CTest runs this once on the
// plain offscreen screen (96) and once on a screen set to large fonts
// (KORV_EXPECT_SCREEN_DPI names what that screen was set to).
TEST_F(StartupChecksTest, TheScreenFactsSeeTheScreensLargeFonts)
{
    const int screenDpi = qEnvironmentVariableIsSet("KORV_EXPECT_SCREEN_DPI")
        ? qEnvironmentVariableIntValue("KORV_EXPECT_SCREEN_DPI")
        : 96;
    // Installs the facts that ask the real screen, in place of fixed ones, until the end of the
    // test.
    ScopedWindowsFacts facts(std::make_unique<TScreenWindowsFacts>());
    EXPECT_EQ(WindowsFacts().ScreenPixelsPerInch(), screenDpi);
    TApplicationData data;
    // A last check dated now is zero days old, which keeps the update check out of this test.
    data.GetSettings()->SetFloat("LastUpdateCheck", m_now);
    data.RunStartupChecks();
    EXPECT_EQ(Captions(data).contains("Large Fonts Detected"), screenDpi > 96) << screenDpi;
}

TEST_F(StartupChecksTest, LargeFontsAndOldWindowsRaiseTheirAlerts)
{
    struct Case {
        int pixelsPerInch;
        bool win9x;
        QStringList captions;
    };
    // The limit for large fonts lies above 110 and no higher than 120. The last row has both
    // causes at once and fixes the order of the two alerts.
    const Case cases[] = {
        {96, false, {}},
        {110, false, {}},
        {120, false, {"Large Fonts Detected"}},
        {96, true, {"Outdated Windows Detected"}},
        {144, true, {"Large Fonts Detected", "Outdated Windows Detected"}},
    };
    for (const Case &c : cases) {
        // Must be in place before RunStartupChecks asks for the facts. It ends with each turn of
        // the loop, so the next row installs its own.
        ScopedWindowsFacts facts(std::make_unique<FontFacts>(c.pixelsPerInch, c.win9x));
        TApplicationData data;
        data.GetSettings()->SetFloat("LastUpdateCheck", m_now);
        data.RunStartupChecks();
        EXPECT_EQ(Captions(data), c.captions) << c.pixelsPerInch << ' ' << c.win9x;
    }
    ScopedWindowsFacts facts(std::make_unique<FontFacts>(120, false));
    TApplicationData data;
    data.GetSettings()->SetFloat("LastUpdateCheck", m_now);
    data.RunStartupChecks();
    DesktopAlertWindow *alert = AlertCaptioned(data, "Large Fonts Detected");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->Text(), "You are running Windows with large fonts, which may distort program screens. Click "
                             "here to learn how to disable this setting.");
}

TEST_F(StartupChecksTest, TheWeeklyReportReminderWaitsForTheSundayThatEndedLastWeek)
{
    // Builds a time in December 2026 from a day and an hour, which keeps the rows below short.
    const auto at = [](int day, int hour) { return ToDateTime(QDateTime(QDate(2026, 12, day), QTime(hour, 0))); };
    struct Case {
        const char *what;
        TDateTime now;
        TDateTime lastSubmission;
        bool identity;
        bool configured;
        bool reminds;
    };
    // The reminder is due when the last submission is earlier than the start of the Sunday that
    // ended last week. On Wednesday the 16th that is the 13th at 0:00, so the 13th at 0:00 is
    // enough and the 12th at 23:00 is not. On Sunday the 20th it is still the 13th; at 0:00 on
    // Monday the 21st it becomes the 20th, and the same submission is too old.
    const Case cases[] = {
        {"sent on the Sunday that ended last week", Wednesday(), at(13, 0), true, true, false},
        {"sent that Sunday evening", Wednesday(), at(13, 20), true, true, false},
        {"sent on the Saturday before", Wednesday(), at(12, 23), true, true, true},
        {"never sent", Wednesday(), 0, true, true, true},
        {"no report identity", Wednesday(), 0, false, true, false},
        {"QuickBooks not set up", Wednesday(), 0, true, false, false},
        {"now a Sunday: last week ended a week ago", at(20, 9), at(13, 0), true, true, false},
        {"now a Monday: last week ended yesterday", at(21, 0), at(13, 0), true, true, true},
    };
    for (const Case &c : cases) {
        // Moves the clock the checks see, through the Now function installed in SetUp.
        m_now = c.now;
        // Refers to a row of cases, which lives until the test ends. It is replaced before the
        // second loop.
        QuickBooksStatus().IsQuickBooksConfigured = [&c] { return c.configured; };
        TApplicationData data;
        data.GetSettings()->SetFloat("LastUpdateCheck", m_now);
        SetReportIdentity(data);
        if (!c.identity)
            data.GetSettings()->SetString("NPDId", QString());
        // The time of the last submission comes with the login result, not from the settings, so
        // it is set on the session manager.
        data.GetSessionManager()->LoginResult()->LastNPDSubmission = c.lastSubmission;
        data.RunStartupChecks();
        EXPECT_EQ(AlertCaptioned(data, "Report Ready for Submission") != nullptr, c.reminds) << c.what;
    }

    // Any one of the three settings missing keeps the reminder back.
    QuickBooksStatus().IsQuickBooksConfigured = [] { return true; };
    for (const char *missing : {"NPDId", "NPDUsername", "NPDPassword"}) {
        m_now = Wednesday();
        TApplicationData data;
        data.GetSettings()->SetFloat("LastUpdateCheck", m_now);
        SetReportIdentity(data);
        // Overwrites just one of the three values written above, so that the one left empty is the
        // only reason for the reminder to stay away.
        data.GetSettings()->SetString(missing, QString());
        data.RunStartupChecks();
        EXPECT_TRUE(Captions(data).isEmpty()) << missing;
    }
}

TEST_F(StartupChecksTest, QuickBooksNotRunningFollowsTheStoredPrompt)
{
    QuickBooksSetUpNotRunning();
    // With 0 the user gets an alert, with 1 QuickBooks is started without asking, and with 2
    // nothing happens.
    for (int prompt : {0, 1, 2}) {
        m_starts = 0;
        TApplicationData data;
        data.GetSettings()->SetInteger("QBPrompt", prompt);
        data.CheckQuickBooksRunning();
        const QStringList expected = prompt == 0 ? QStringList{"QuickBooks is Not Running"} : QStringList{};
        EXPECT_EQ(Captions(data), expected) << prompt;
        EXPECT_EQ(m_starts, prompt == 1 ? 1 : 0) << prompt;
    }

    // The alert's click starts QuickBooks.
    m_starts = 0;
    TApplicationData data;
    data.GetSettings()->SetInteger("QBPrompt", 0);
    data.CheckQuickBooksRunning();
    DesktopAlertWindow *alert = AlertCaptioned(data, "QuickBooks is Not Running");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->Text(), "QuickBooks is not running. This will slow down KORV when accessing QuickBooks data. "
                             "Click here to launch QuickBooks now.");
    // Sends the click straight to the alert window, so its effect can be checked on the next line.
    QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_starts, 1);

    // Running, not installed or not configured: nothing.
    const auto quiet = [this](const char *what) {
        TApplicationData data;
        data.CheckQuickBooksRunning();
        EXPECT_TRUE(Captions(data).isEmpty()) << what;
        EXPECT_EQ(m_starts, 1) << what;
    };
    QuickBooksStatus().IsQuickBooksRunning = [] { return true; };
    quiet("running");
    // Puts back all the answers, including "not running", so that the missing installation is the
    // only difference in the next case.
    QuickBooksSetUpNotRunning();
    QuickBooksStatus().IsQuickBooksInstalled = [] { return false; };
    quiet("not installed");
    // Leaves every function empty. The check has to cope with that and raise nothing.
    QuickBooksStatus() = {};
    quiet("nothing answers");
}

TEST_F(StartupChecksTest, AFailingUpdateCheckIsReportedOnceAndTheOtherChecksStillRun)
{
    ScopedWindowsFacts facts(std::make_unique<FontFacts>(120, false));
    QuickBooksSetUpNotRunning();
    // Counts before throwing, so the test can tell a check that failed from one that never ran.
    StartupCheckSeams().CheckForUpdates = [this] {
        ++m_updateChecks;
        throw Exception("The update service cannot be reached.");
    };
    // Ten days is past the weekly limit, so the update check is due.
    const TDateTime lastCheck = m_now - 10;
    TApplicationData data;
    data.GetSettings()->SetFloat("LastUpdateCheck", lastCheck);
    SetReportIdentity(data);
    data.RunStartupChecks();

    EXPECT_EQ(m_updateChecks, 1);
    EXPECT_EQ(m_reported, QStringList{"The update service cannot be reached."});
    // A failed check must not move the stored time. The check then stays due and is tried again at
    // the next start.
    EXPECT_EQ(data.GetSettings()->GetFloat("LastUpdateCheck", 0), lastCheck);
    // The font, QuickBooks and report checks still raise their alerts, in this order, although the
    // update check threw.
    EXPECT_EQ(Captions(data),
              QStringList({"Large Fonts Detected", "QuickBooks is Not Running", "Report Ready for Submission"}));
}

TEST_F(StartupChecksTest, AlertClicksOpenTheForumAndRunTheReportAction)
{
    UrlCatcher catcher;
    // Takes over http links only, so a click on such a link reaches the catcher instead of a
    // browser.
    QDesktopServices::setUrlHandler("http", &catcher, "Open");
    // The report form comes with the back office; its handler stands in.
    const std::vector<TActionHandlerRow> handlers = ActionHandlerTable();
    int reports = 0;
    // Holds a reference to the local counter, so this handler must not stay in the global table
    // after the test.
    RegisterActionHandler({"NpdReportAction", [&reports](TMainForm *) { ++reports; }});
    QuickBooksStatus().IsQuickBooksConfigured = [] { return true; };
    // Puts the table back even when a failed ASSERT leaves the test early. Being declared before
    // the form, it is destroyed after it, so the form keeps its handlers for its whole life.
    struct Restore {
        std::vector<TActionHandlerRow> handlers;
        ~Restore()
        {
            ActionHandlerTable() = handlers;
            QuickBooksStatus().IsQuickBooksConfigured = nullptr;
        }
    } restore{handlers};
    TMainForm form;
    form.UpdateActions();
    TApplicationData *data = ApplicationData();
    ASSERT_NE(data, nullptr);

    data->ShowAlert(2, "A new reply in your thread.", "Forum Reply");
    // No caption is passed here or in the next call. The expected list below shows that these
    // kinds bring their own.
    data->ShowAlert(8, "Report text");
    data->ShowAlert(6, "Old Windows");
    EXPECT_EQ(Captions(*data), QStringList({"Forum Reply", "Report Ready for Submission", "Outdated Windows Detected"}));
    for (DesktopAlertWindow *alert : data->GetDesktopAlert()->Alerts())
        QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(10, 10));
    // Done before the assertions below, so that a failure there can't leave Qt pointing at the
    // local catcher.
    QDesktopServices::unsetUrlHandler("http");

    // Three alerts were clicked, but only the forum one may open an http address.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().scheme(), "http");
    EXPECT_EQ(reports, 1);
}

// With no browser to take it (none offscreen), the forum alert's click says
// so and shows the address to copy; so does a task dialog's link.
TEST_F(StartupChecksTest, AlertAndDialogLinksWithoutABrowserShowWhatToCopy)
{
    TMainForm form;
    TApplicationData *data = ApplicationData();
    ASSERT_NE(data, nullptr);
    QStringList texts;
    // Records the text of each task dialog and answers it with OK, so the test doesn't wait for a
    // user.
    ScopedTaskDialogAnswerer answerer([&texts](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        texts << dialog.Content();
        return TaskDialogResult{mrOk};
    });
    data->ShowAlert(2, "A new reply in your thread.", "Forum Reply");
    for (DesktopAlertWindow *alert : data->GetDesktopAlert()->Alerts())
        QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith("No web browser could be started. Copy this address into one: http"))
        << texts.first().toStdString();

    texts.clear();
    // The result is false when nothing could open the link, and the user has already been told by
    // then.
    EXPECT_FALSE(OpenWithDesktopOrNotify(QUrl("https://example.invalid/offline"), &form));
    EXPECT_EQ(texts, QStringList("No web browser could be started. Copy this address into one: "
                                 "https://example.invalid/offline"));
}

// The first activation of the main window --------------------------------------

class StartupMessageTest : public StartupChecksTest {
protected:
    void SetUp() override
    {
        // Has to come first, because it empties the hooks and would wipe out the update check
        // installed below.
        StartupChecksTest::SetUp();
        m_answerer = std::make_unique<ScopedTaskDialogAnswerer>([this](const TaskDialog &dialog) {
            m_events << "message: " + dialog.Content();
            return std::optional<TaskDialogResult>(TaskDialogResult{mrOk});
        });
        // Replaces the counting version from the base class. Messages and update checks now go
        // into one list, which shows their order.
        StartupCheckSeams().CheckForUpdates = [this] { m_events << "update check"; };
    }

    void TearDown() override
    {
        // Undoes the set-up in reverse order. The answerer also points at this fixture, so it has
        // to go before the fixture does.
        m_answerer.reset();
        StartupChecksTest::TearDown();
    }

    // Handles the waiting events before returning, so that work set off by the activation has been
    // done when the caller looks at m_events.
    static void Activate(TMainForm &form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ScopedTaskDialogAnswerer> m_answerer;
    QStringList m_events;
};

TEST_F(StartupMessageTest, RestoredDefaultsAreReportedBeforeTheChecksOnTheFirstActivationOnly)
{
    {
        // The block closes the registry key again before the form is created. The true passed to
        // OpenKey creates the key if it doesn't exist.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u'\\' + QString::fromUtf16(ProgramKey), true));
        reg.WriteBool("RestoreDefaults", true);
    }
    TMainForm form;
    // Creating the form must not show the message yet; it waits for the activation.
    EXPECT_TRUE(m_events.isEmpty());
    Activate(form);
    EXPECT_EQ(m_events,
              QStringList({"message: Your default toolbar, data grid, and printer settings have been restored.",
                           "update check"}));

    // Later activations run nothing again.
    QWidget other;
    // Another window has to take the activation away first. Otherwise activating the form again
    // would change nothing and the test would prove nothing.
    other.show();
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    Activate(form);
    // Still the message and the update check from the first activation.
    EXPECT_EQ(m_events.size(), 2);
}

TEST_F(StartupMessageTest, WithoutRestoredDefaultsOnlyTheChecksRun)
{
    TMainForm form;
    Activate(form);
    // Comparing the whole list also proves that no message about restored defaults was shown.
    EXPECT_EQ(m_events, QStringList{"update check"});
}

} // namespace

#include "StartupChecksTest.moc"
