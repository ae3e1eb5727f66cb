// The update wizard and the data module's update check against the test
// update service in a server library, with the setup program served by the
// HTTP host of the test services in this process.

#include "QStringPrinter.h"
#include "ServerLibraryControl.h"
#include "TestEnvironment.h"

#include "CrashReporter.h"
#include "DateTime.h"
#include "HTTPServiceHost.h"
#include "HTTPServicePeer.h"
#include "MachineSettings.h"
#include "RODLLEntry.h"
#include "ROServer.h"
#include "AccountService.h"
#include "SampleAccounts.h"
#include "ServerSettings.h"
#include "uProgramTitle.h"
#include "WindowsFacts.h"
#include "StartupChecks.h"
#include "UpdateService.h"
#include "dmApplication.h"
#include "fLogin.h"
#include "fMain.h"
#include "fUpdate.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uImageEx.h"
#include "widgets/DesktopAlert.h"
#include "widgets/TaskDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// The session's location names this library file instead of a web address, so logins and update
// checks go to services inside it. m_control opens the same UPDATE_SERVER_DLL, and the two must
// match or its commands would steer a service the session never reaches.
const QString ServerLibrary = QStringLiteral(UPDATE_SERVER_DLL);

// Records what the wizard hands to the desktop's handler of local files.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // QDesktopServices calls this by the name "Open" given as a string in the fixture, so it must
    // stay an invokable slot. A rename here alone still compiles and fails when a file is opened.
    void Open(const QUrl &url) { Opened << url; }
};

// Denies membership of the administrators group and affirms it for any other group, while the
// remaining facts come from the base class. This makes the outcome independent of the account that
// runs the tests.
class NonAdminFacts : public TWindowsFacts {
public:
    bool IsUserInLocalGroup(quint32 groupRid) const override { return groupRid != DOMAIN_ALIAS_RID_ADMINS; }
};

template <class T>
T *Control(QWidget &form, const char *name)
{
    // The search covers the whole tree of children by object name and type. EXPECT is used because
    // ASSERT needs a function returning void, so a wrong name is reported with its text and the
    // null still goes back to the caller.
    T *control = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Each test: logged in to the server library as the sample user, the
// server offering 5.1.3 to a program of version 5.1.2.873 with the setup on
// the HTTP host, no pauses, local files opened into a recorder, errors
// collected and confirmations answered by `m_answer`.
class UpdatesTest : public ::testing::Test {
protected:
    // The stubs go in before the data module is created and logged in, so both already run under
    // them. What is installed here is process-wide and must be undone in the destructor, since
    // several of the callbacks capture this fixture.
    UpdatesTest() : m_host(m_server)
    {
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        // Errors that the wizard meets inside a button click end up here instead of reaching the
        // test as exceptions. Tests therefore look at m_errors after a click to learn whether the
        // step failed.
        CrashReporter::Instance().SetPresenter([this](const CrashReport &report) { m_errors << report.message; });
        TUpdatesForm::SetPauses(0, 0);
        // The build number 873 is deliberately not zero, so a request that passed it on would
        // differ from the expected "5|1|2|0".
        TUpdatesForm::SetVersionSource([](int &major, int &minor, int &release, int &build) {
            major = 5;
            minor = 1;
            release = 2;
            build = 873;
            return true;
        });
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "Open");
        // The answer is read from m_answer when a dialog opens, so a test can change it between
        // two questions. The text and the default button are recorded before the answer, and the
        // former answerer is kept to be put back later.
        m_previousAnswerer = TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_questions << dialog.Content();
            m_defaults << dialog.DefaultResult();
            TaskDialogResult result;
            result.modalResult = m_answer;
            return result;
        });

        testsvc::ConfigureServerEnvelope(m_server);
        m_host.Start();

        m_data = std::make_unique<TApplicationData>();
        TkxSessionManager *session = m_data->GetSessionManager();
        // The location has to be set before the login, which connects to whatever location the
        // session holds at that moment.
        session->SetLocation(ServerLibrary);
        session->Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                       QString::fromUtf16(testsvc::SamplePassword));
        m_control(QStringLiteral("offer next"));
        m_control(QStringLiteral("whatsnew <p>Faster wiring documents.</p>"));
        // The update service lives in the library while the setup file is served by m_host in this
        // process. This command joins the two by making the service hand out the host's address.
        m_control(QStringLiteral("url ") + SetupUrl());
    }
    ~UpdatesTest() override
    {
        // Some tests offer 5.1.2 or 4.0.0, so the offer is put back through the control, which is
        // still usable here because members are destroyed after this body.
        m_control(QStringLiteral("offer next"));
        // The order matters: first the data module with its session, then the cached remote
        // objects, and only then the host. A cached channel can hold an HTTP connection open, and
        // a stopping host waits for it.
        m_data.reset();
        FreeRemoteObjects();
        m_host.Stop();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // This one gets its former value back, whereas the hooks below are simply emptied.
        TaskDialog::SetAnswerer(std::move(m_previousAnswerer));
        TUpdatesForm::SetVersionSource({});
        TUpdatesForm::SetAnswerer({});
        CrashReporter::Instance().SetPresenter({});
        ApplicationDataSeams() = {};
    }

    // The capital S matters to the tests: the wizard names the saved file itself, so Setup.bin
    // arrives as setup.bin.
    QString SetupUrl() const { return m_host.BaseURL() + QStringLiteral("/updates/Setup.bin"); }
    // The wizard compares the download address with this setting. Without the call the default
    // https origin applies, and Finish opens the folder of the download instead of starting the
    // setup.
    void TrustTheHost() { m_data->GetSettings()->SetString(QStringLiteral("UpdateOrigin"), m_host.BaseURL()); }
    QString UpdatesFolder() { return m_data->GetCommonFolder() + QStringLiteral("Updates/"); }
    // Hidden files are listed too, so a leftover partial download would show up even under a
    // hidden name. Subfolders are not listed.
    QStringList UpdatesFolderEntries() { return QDir(UpdatesFolder()).entryList(QDir::Files | QDir::Hidden); }
    // Zero stands for no recorded check, so a value above zero proves that one was written.
    double LastUpdateCheck() { return m_data->GetSettings()->GetFloat(QStringLiteral("LastUpdateCheck"), 0); }
    // Clicks whichever of the two forward buttons is in use. The click returns after the page's
    // work is done, so the check or download has ended when the caller goes on. A failed ASSERT
    // leaves this helper but not the calling test.
    static void Next(TUpdatesForm &form)
    {
        QPushButton *next = Control<QPushButton>(form, "NextButton");
        // isHidden tells whether the button itself was hidden. isVisible would be false for both
        // buttons in the many tests that never show the form.
        if (next->isHidden())
            next = Control<QPushButton>(form, "UACFinishButton");
        ASSERT_TRUE(next->isEnabled());
        next->click();
    }
    static QString Text(TUpdatesForm &form, const char *label) { return Control<QLabel>(form, label)->text(); }

    // Declared before m_host, which is built on it, so it is constructed first and destroyed last
    // of the two.
    TROServer m_server;
    testsvc::THTTPServiceHost m_host;
    // The update service inside the server library.
    ServerLibraryControl m_control{UPDATE_SERVER_DLL, "UpdateServiceControl"};
    // Held by pointer so that it can be created after the stubs are in place and released before
    // the host stops, neither of which a plain member would allow.
    std::unique_ptr<TApplicationData> m_data;
    UrlRecorder m_opened;
    QStringList m_errors;
    QStringList m_questions;
    QList<int> m_defaults;
    int m_answer = mrYes;
    TaskDialog::Answerer m_previousAnswerer;
};

// Walks the whole path on one form: Welcome, the check, the Start page with the offer, the
// download, the Finish page and the start of the setup. Later steps rely on the state left by
// earlier ones, such as the count of checks.
TEST_F(UpdatesTest, FromScratchChecksDownloadsAndStartsTheSetup)
{
    TrustTheHost();
    // Must be in place before the Finish page chooses between its two buttons, and stays in force
    // until the end of the test.
    ScopedWindowsFacts facts(std::make_unique<NonAdminFacts>());
    const double before = Now();
    TUpdatesForm form;
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::WelcomeSheet);
    EXPECT_EQ(Text(form, "TitleLabel"), "Welcome");

    Next(form); // runs the check
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::StartSheet);
    EXPECT_EQ(Text(form, "TitleLabel"), "New Updates Available");
    EXPECT_EQ(form.LatestVersion(), "5.1.3");
    EXPECT_EQ(form.DownloadUrl(), SetupUrl());
    EXPECT_EQ(Text(form, "UpdatesLabel"),
              "There are updates available for your application. The latest version available is 5.1.3."
              "  You can review the changes in recent versions below.\n\n"
              "Click the Next button below to download the latest updates.");
    EXPECT_TRUE(Control<QTextBrowser>(form, "WhatsNewBrowser1")->toPlainText().contains("Faster wiring documents."));
    for (const char *step : {"Step1Image", "Step2Image", "Step3Image"})
        EXPECT_FALSE(Control<TImageEx>(form, step)->isHidden()) << step;
    // The stored time must lie between the reading taken before the wizard was made and the
    // present, which proves that this check wrote it.
    EXPECT_GE(LastUpdateCheck(), before);
    EXPECT_LE(LastUpdateCheck(), Now());

    // Back runs a fresh check.
    EXPECT_EQ(m_control(QStringLiteral("checks")), "1");
    Control<QPushButton>(form, "BackButton")->click();
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::StartSheet);
    EXPECT_EQ(m_control(QStringLiteral("checks")), "2");

    Next(form); // downloads
    // A failed download would only be noted in m_errors, so this stops the test with the error
    // text before the checks on the page and file give less telling failures.
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::FinishSheet);
    const QByteArray setup = testsvc::THTTPServiceHost::SampleSetup();
    const QProgressBar *progress = Control<QProgressBar>(form, "ProgressBar");
    // The bar counts bytes, so its maximum is the length of the served file and a complete
    // download ends with the value equal to it.
    EXPECT_EQ(progress->maximum(), setup.size());
    EXPECT_EQ(progress->value(), setup.size());
    const QString setupFile = UpdatesFolder() + QStringLiteral("setup.bin");
    EXPECT_EQ(form.SetupFileName(), setupFile);
    QFile file(setupFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), setup);
    // The exact list shows that the finished file stands alone, with no temporary file beside it.
    EXPECT_EQ(UpdatesFolderEntries(), QStringList{"setup.bin"});

    // Not an administrator: the plain Finish button with the shield.
    EXPECT_TRUE(Control<QPushButton>(form, "NextButton")->isHidden());
    EXPECT_FALSE(Control<QPushButton>(form, "UACFinishButton")->isHidden());
    EXPECT_EQ(Control<QPushButton>(form, "UACFinishButton")->text(), "Finish");

    Next(form); // Finish
    EXPECT_EQ(m_opened.Opened, QList<QUrl>{QUrl::fromLocalFile(setupFile)});
    // Starting the setup goes together with a request to close the main window. The tests where no
    // setup is started expect this flag to stay false.
    EXPECT_TRUE(form.MainWindowCloseRequested());
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_TRUE(m_questions.isEmpty());
}

TEST_F(UpdatesTest, NoUpdateShowsTheNoUpdatesTextAndFinishStartsNothing)
{
    // The offer equals the running 5.1.2 in major, minor and release, and that counts as no update
    // although the program also has build 873.
    m_control(QStringLiteral("offer 5.1.2"));
    TUpdatesForm form;
    Next(form);
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::FinishSheet);
    EXPECT_EQ(Text(form, "TitleLabel"), "Finished");
    EXPECT_EQ(Text(form, "FinishedLabel"),
              "There are no updates available for your application. The version you are using is the latest version."
              "\n\nClick the Finish button below to exit the wizard.");
    // A check that finds nothing new still counts as done and stores its time.
    EXPECT_GT(LastUpdateCheck(), 0);
    EXPECT_FALSE(Control<QPushButton>(form, "NextButton")->isHidden());
    Next(form);
    EXPECT_TRUE(m_opened.Opened.isEmpty());
    EXPECT_FALSE(form.MainWindowCloseRequested());
    EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST_F(UpdatesTest, EmptyWhatsNewHidesBothPanels)
{
    // The command word without text empties the notes. Both panels then disappear, and so does the
    // sentence in the label that invites the user to review the changes.
    m_control(QStringLiteral("whatsnew"));
    TUpdatesForm form;
    Next(form);
    ASSERT_EQ(form.CurrentPage(), TUpdatesForm::StartSheet);
    EXPECT_TRUE(Control<QFrame>(form, "WhatsNewHolder1")->isHidden());
    EXPECT_TRUE(Control<QFrame>(form, "WhatsNewHolder2")->isHidden());
    EXPECT_EQ(Text(form, "UpdatesLabel"),
              "There are updates available for your application. The latest version available is 5.1.3.\n\n"
              "Click the Next button below to download the latest updates.");
}

TEST_F(UpdatesTest, WhatsNewLoadsNothingFromOutside)
{
    // The file really exists, so an empty result below means that the browser declined to load it
    // and not that it was missing.
    const QString local = Folders().home + QStringLiteral("/picture.png");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a picture");
    file.close();
    TWhatsNewBrowser browser;
    browser.LoadFromString(QStringLiteral("<p>Notes<img src=\"%1\"></p>").arg(QUrl::fromLocalFile(local).toString()));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Notes")));
    for (const int type : {int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource),
                           int(QTextDocument::HtmlResource)}) {
        // loadResource is asked directly because the plain text would look the same whether or not
        // the picture was fetched. An invalid QVariant means that nothing was loaded.
        EXPECT_FALSE(browser.loadResource(type, QUrl::fromLocalFile(local)).isValid()) << type;
        EXPECT_FALSE(browser.loadResource(type, QUrl(SetupUrl())).isValid()) << type;
    }
    // With both switches off, a clicked link is neither followed inside the browser nor passed to
    // the desktop by the browser itself.
    EXPECT_FALSE(browser.openLinks());
    EXPECT_FALSE(browser.openExternalLinks());
}

TEST_F(UpdatesTest, RequestCarriesMajorMinorReleaseAndNoBuild)
{
    TUpdatesForm form;
    Next(form);
    EXPECT_EQ(m_control(QStringLiteral("request")), GetApplicationId() + QStringLiteral("|5|1|2|0"));
}

TEST_F(UpdatesTest, DownloadFromAnUntrustedOriginIsKeptButNotStarted)
{
    // The default origin is https:// and the content host; the host here is plain http.
    TUpdatesForm form;
    Next(form);
    Next(form);
    ASSERT_EQ(form.CurrentPage(), TUpdatesForm::FinishSheet);
    // The two names differ on purpose: SetupFileName is filled for a file that Finish may start,
    // while DownloadedFileName tells where the file was kept in any case.
    EXPECT_TRUE(form.SetupFileName().isEmpty());
    EXPECT_EQ(form.DownloadedFileName(), UpdatesFolder() + QStringLiteral("setup.bin"));
    EXPECT_TRUE(Text(form, "FinishedLabel").contains("will not be started because it did not come from the trusted"));
    EXPECT_FALSE(Control<QPushButton>(form, "NextButton")->isHidden());
    Next(form);
    EXPECT_FALSE(form.MainWindowCloseRequested());
    // One thing is still opened, the folder that holds the download. Comparing as QDir makes a
    // trailing slash irrelevant.
    ASSERT_EQ(m_opened.Opened.size(), 1);
    EXPECT_EQ(QDir(m_opened.Opened[0].toLocalFile()), QDir(UpdatesFolder()));
}

TEST_F(UpdatesTest, DownloadCutShortIsRemovedAndNotStarted)
{
    TrustTheHost();
    // An earlier setup of the same name goes first.
    QDir().mkpath(UpdatesFolder());
    // Because this file exists beforehand, the empty folder at the end proves two things: the old
    // setup was removed and the partial new one did not stay.
    QFile old(UpdatesFolder() + QStringLiteral("setup.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    m_host.SetSetupCutShort(40000);
    TUpdatesForm form;
    Next(form);
    Next(form);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains("broke off before its answer was complete")) << m_errors[0].toStdString();
    // The wizard stays on the page where it failed, with Cancel as the one usable button of the
    // three. After a failed check even Cancel is disabled.
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::DownloadingSheet);
    EXPECT_TRUE(form.SetupFileName().isEmpty());
    EXPECT_TRUE(UpdatesFolderEntries().isEmpty()) << UpdatesFolderEntries().join(u',').toStdString();
    EXPECT_FALSE(Control<QPushButton>(form, "NextButton")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(form, "BackButton")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(form, "CancelButton")->isEnabled());
    EXPECT_TRUE(m_opened.Opened.isEmpty());
}

// A Cancel clicked while the download runs (at its first progress) asks
// first: No lets the download finish, Yes breaks it off and leaves no file.
TEST_F(UpdatesTest, CancelDuringDownloadAsksAndBreaksItOff)
{
    TrustTheHost();
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        m_answer = answer;
        m_questions.clear();
        std::uint32_t now = 0;
        TUpdatesForm form;
        // Every reading is one second later than the last, so the wizard sees time pass during the
        // download without the test having to wait.
        form.SetTickSource([&now] { return now += 1000; });
        form.show();
        // Puts the wizard straight on the Start page without asking the service, so the next click
        // on Next begins the download.
        form.ShowAvailableUpdate(QStringLiteral("5.1.3"), SetupUrl(), QString());
        QPushButton *cancel = Control<QPushButton>(form, "CancelButton");
        // The slot runs inside the download, at the moment the bar changes, which is how a click
        // can arrive while Next has not yet returned. Values of zero are skipped because they come
        // before any progress.
        QObject::connect(Control<QProgressBar>(form, "ProgressBar"), &QProgressBar::valueChanged, cancel,
                         [cancel](int value) {
                             if (value > 0 && cancel->property("clicked").isNull()) {
                                 // Set before the click as a guard: the answer No lets the
                                 // download go on, and later changes of the bar must not ask
                                 // again. That keeps the list of questions at exactly one.
                                 cancel->setProperty("clicked", true);
                                 cancel->click();
                             }
                         });
        Next(form);
        EXPECT_EQ(m_questions, QStringList{"Are you sure you want to cancel the wizard at this time?"});
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
        if (answer == mrNo) {
            EXPECT_EQ(form.CurrentPage(), TUpdatesForm::FinishSheet);
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(UpdatesFolderEntries(), QStringList{"setup.bin"});
            // Clears the folder for the second round, where a file left from this one would blur
            // what the cancelled download did.
            QFile::remove(UpdatesFolder() + QStringLiteral("setup.bin"));
        } else {
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(form.ModalResult(), mrCancel);
            EXPECT_TRUE(form.SetupFileName().isEmpty());
            EXPECT_TRUE(UpdatesFolderEntries().isEmpty()) << UpdatesFolderEntries().join(u',').toStdString();
        }
    }
}

TEST_F(UpdatesTest, AdministratorFinishesWithThePictureButton)
{
    TrustTheHost();
    // The base class reports the real account, so the buttons depend on who runs the test. The
    // download is still exercised for an ordinary user before the test skips.
    ScopedWindowsFacts facts(std::make_unique<TWindowsFacts>()); // root: an elevated administrator
    TUpdatesForm form;
    form.ShowAvailableUpdate(QStringLiteral("5.1.3"), SetupUrl(), QString());
    Next(form);
    ASSERT_EQ(form.CurrentPage(), TUpdatesForm::FinishSheet);
    if (!IsUserAdmin())
        GTEST_SKIP() << "not running as root";
    EXPECT_FALSE(Control<QPushButton>(form, "NextButton")->isHidden());
    EXPECT_TRUE(Control<QPushButton>(form, "UACFinishButton")->isHidden());
    EXPECT_EQ(Control<QPushButton>(form, "NextButton")->text(), "Finish");
}

// The saved file is called setup whatever the address says, and just its extension is taken over:
// Setup.msi?build=7 drops the query and becomes setup.msi. A name without a dot in its last part
// gives plain setup, and an extension with a backslash or a null character throws.
TEST_F(UpdatesTest, SetupFileNameTakesOnlyASafeExtension)
{
    const QString folder = QStringLiteral("/data/Updates/");
    EXPECT_EQ(TUpdatesForm::SetupFileNameFor(folder, "http://h/files/Setup.exe"), folder + "setup.exe");
    EXPECT_EQ(TUpdatesForm::SetupFileNameFor(folder, "http://h/files/Setup.msi?build=7"), folder + "setup.msi");
    EXPECT_EQ(TUpdatesForm::SetupFileNameFor(folder, "http://h/files/Setup"), folder + "setup");
    // Here %2F decodes to a slash, so the decoded text ends in "evil", which has no extension.
    // None of the path parts reach the result.
    EXPECT_EQ(TUpdatesForm::SetupFileNameFor(folder, "http://h/files/x%2F..%2F..%2Fevil"), folder + "setup");
    for (const char *refused : {"http://h/files/Setup.e%5C..%5Cevil", "http://h/files/Setup.e\\..\\evil",
                                "http://h/files/Setup.%00x"}) {
        EXPECT_THROW(TUpdatesForm::SetupFileNameFor(folder, QString::fromLatin1(refused)), Exception) << refused;
    }
}

TEST_F(UpdatesTest, TrustedOriginIsSchemeHostAndPort)
{
    // The rows vary one part at a time. Port 443 equals the https default and the case of the host
    // is ignored, so the second row matches, while port 8443, another scheme or a host that merely
    // begins with the right name does not. An empty origin matches nothing.
    const struct {
        const char *url;
        const char *origin;
        bool trusted;
    } cases[] = {
        {"https://updates.example/korv/Setup.exe", "https://updates.example", true},
        {"https://UPDATES.example:443/Setup.exe", "https://updates.example/", true},
        {"http://updates.example/Setup.exe", "https://updates.example", false},
        {"https://updates.example:8443/Setup.exe", "https://updates.example", false},
        {"https://updates.example.evil/Setup.exe", "https://updates.example", false},
        {"https://evil/Setup.exe", "https://updates.example", false},
        {"https://updates.example/Setup.exe", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUpdatesForm::IsTrustedOrigin(QString::fromLatin1(c.url), QString::fromLatin1(c.origin)), c.trusted)
            << c.url << " " << c.origin;
    // This test does not call TrustTheHost, so the default origin is what comes back here.
    EXPECT_EQ(TUpdatesForm::UpdateOrigin(), QStringLiteral("https://") + QString::fromUtf16(TestContentHost));
}

TEST_F(UpdatesTest, CloseQueryAsksExceptOnTheFinishedPage)
{
    TUpdatesForm form;
    form.show();
    // Without the main window's help command there is no help button.
    EXPECT_TRUE(Control<QToolButton>(form, "HelpButton")->isHidden());
    // Answering No vetoes the close: the form stays visible on its page and has no result yet.
    m_answer = mrNo;
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::WelcomeSheet);
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(m_questions, QStringList{"Are you sure you want to cancel the wizard at this time?"});
    EXPECT_EQ(m_defaults, QList<int>{mrYes});

    m_answer = mrYes;
    // The Cancel button asks the same question as closing the window, which brings the count to
    // two, and Yes ends the wizard with mrCancel.
    Control<QPushButton>(form, "CancelButton")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ModalResult(), mrCancel);
    EXPECT_EQ(m_questions.size(), 2);

    m_questions.clear();
    m_control(QStringLiteral("offer 5.1.2"));
    TUpdatesForm finished;
    finished.show();
    Next(finished);
    ASSERT_EQ(finished.CurrentPage(), TUpdatesForm::FinishSheet);
    // On the Finish page nothing is left to cancel, so the same call to close succeeds without a
    // question.
    finished.close();
    EXPECT_FALSE(finished.isVisible());
    EXPECT_TRUE(m_questions.isEmpty());
}

TEST_F(UpdatesTest, EstimateStaysUnknownUntilThereIsARate)
{
    std::uint32_t now = 0;
    TUpdatesForm form;
    // The lambda returns the variable by reference capture, so each assignment to now below moves
    // the wizard's clock to exactly that millisecond.
    form.SetTickSource([&now] { return now; });
    form.ShowAvailableUpdate(QStringLiteral("5.1.3"), SetupUrl(), QString());
    const auto remaining = [&form] { return Text(form, "RemainingLabel"); };
    // The start of a download (its ticks) without running one.
    form.DownloaderWorkBegin(10000);
    form.DownloaderWork(0);
    EXPECT_EQ(remaining(), "Estimated time remaining: unknown");
    now = 999;
    form.DownloaderWork(5000);
    EXPECT_EQ(remaining(), "Estimated time remaining: unknown"); // not within the first second
    // More than a second has passed, but with zero bytes received the formula would divide by
    // zero, so the text stays unknown.
    now = 1500;
    form.DownloaderWork(0);
    EXPECT_EQ(remaining(), "Estimated time remaining: unknown"); // nothing received: no rate
    now = 2500;
    form.DownloaderWork(2500); // 2500 ms for a quarter: 7500 ms to go
    EXPECT_EQ(remaining(), TUpdatesForm::FormatRemaining(FormatDuration(7500)));
    // Only 500 ms have passed since the label changed at 2500, so the old estimate stands although
    // the download has moved from 2500 to 9000.
    now = 3000;
    form.DownloaderWork(9000);
    EXPECT_EQ(remaining(), TUpdatesForm::FormatRemaining(FormatDuration(7500))); // at most once a second
    // Now 1100 ms after the last change, the label may be renewed. The 1000 remaining units give
    // 400 ms, which is raised to 1000.
    now = 3600;
    form.DownloaderWork(9000); // 3600 / 9000 * 1000 = 400 ms: never less than a second
    EXPECT_EQ(remaining(), TUpdatesForm::FormatRemaining(FormatDuration(1000)));
    EXPECT_EQ(FormatDuration(1000), "1 second");
    EXPECT_EQ(Control<QProgressBar>(form, "ProgressBar")->value(), 9000);
}

TEST_F(UpdatesTest, BackgroundCheckShowsTheAlertAndItsWizardStartsOnTheAnswer)
{
    // Starting from zero makes sure that the time found afterwards comes from this check.
    m_data->GetSettings()->SetFloat(QStringLiteral("LastUpdateCheck"), 0);
    const double before = Now();
    m_data->CheckForUpdates();
    EXPECT_GE(LastUpdateCheck(), before);
    const QList<DesktopAlertWindow *> alerts = m_data->GetDesktopAlert()->Alerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->Caption(), "Updates Available");
    EXPECT_EQ(alerts[0]->Text(), QStringLiteral("New updates are available for %1. Click here to see what's new and "
                                                "download updates.")
                                     .arg(ProgramTitle()));
    EXPECT_EQ(m_control(QStringLiteral("request")), GetApplicationId() + QStringLiteral("|5|1|2|0"));

    QStringList shown;
    // The answerer stands in for the user in front of the opened wizard: it notes what the form
    // was given and ends it with Rejected. It captures a local list, so the fixture's destructor
    // clears it.
    TUpdatesForm::SetAnswerer([&shown](TUpdatesForm &form) {
        shown << QString::number(form.CurrentPage()) << form.LatestVersion() << form.DownloadUrl() << form.WhatsNew();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(alerts[0], Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{QString::number(TUpdatesForm::StartSheet), "5.1.3", SetupUrl(),
                                  "<p>Faster wiring documents.</p>"}));
    EXPECT_EQ(m_control(QStringLiteral("checks")), "1"); // no check of its own

    // The answer is forgotten once the wizard closed.
    shown.clear();
    // Opening the wizard again still lands on the Start page but with empty version, address and
    // notes, which shows that the stored answer was used up by the first wizard.
    m_data->ShowAvailableUpdate();
    EXPECT_EQ(shown, (QStringList{QString::number(TUpdatesForm::StartSheet), "", "", ""}));
}

TEST_F(UpdatesTest, BackgroundCheckWithoutUpdateShowsNoAlert)
{
    m_control(QStringLiteral("offer 4.0.0"));
    m_data->CheckForUpdates();
    EXPECT_GT(LastUpdateCheck(), 0);
    EXPECT_TRUE(m_data->GetDesktopAlert()->Alerts().isEmpty());
}

TEST_F(UpdatesTest, FailedBackgroundCheckLeavesLastUpdateCheck)
{
    // 1234.5 has an exact binary form, so the later comparison can ask for equality and notice any
    // write of a new time.
    m_data->GetSettings()->SetFloat(QStringLiteral("LastUpdateCheck"), 1234.5);
    m_data->GetSessionManager()->SetLocation(QStringLiteral("http://127.0.0.1:1/BIN"));
    // Unlike the wizard, the background check lets the error out to its caller, and it does so
    // before storing a time.
    EXPECT_ANY_THROW(m_data->CheckForUpdates());
    EXPECT_EQ(LastUpdateCheck(), 1234.5);
}

TEST_F(UpdatesTest, FailedCheckInTheWizardStaysOnItsPage)
{
    m_data->GetSettings()->SetFloat(QStringLiteral("LastUpdateCheck"), 1234.5);
    m_data->GetSessionManager()->SetLocation(QStringLiteral("http://127.0.0.1:1/BIN"));
    TUpdatesForm form;
    Next(form);
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_EQ(form.CurrentPage(), TUpdatesForm::CheckingSheet);
    EXPECT_EQ(LastUpdateCheck(), 1234.5);
    // A failed check leaves the wizard on its checking page with all three buttons disabled, in
    // contrast to a failed download, where Cancel stays usable.
    for (const char *button : {"NextButton", "BackButton", "CancelButton"})
        EXPECT_FALSE(Control<QPushButton>(form, button)->isEnabled()) << button;
}

// An update check that finds no session logs in first; the user picks
// another HTTP server in the login dialog, which replaces the channel of the
// first, and the first server goes away. The check must reach the server
// the user logged in to, on a channel that still exists.
TEST(UpdateCheckLogin, LoginOnAnotherHttpServerCarriesTheCheckThere)
{
    // Both ways of starting a check go through the same login detour. The wizard's entry ignores
    // its argument because the form is not handed a data module.
    const struct {
        const char *name;
        std::function<void(TApplicationData &)> check;
    } cases[] = {
        {"background check", [](TApplicationData &data) { data.CheckForUpdates(); }},
        {"wizard", [](TApplicationData &) {
             TUpdatesForm form;
             Control<QPushButton>(form, "NextButton")->click();
             EXPECT_EQ(form.CurrentPage(), TUpdatesForm::StartSheet);
         }},
    };
    ApplicationDataSeams().CheckInternetConnection = [] { return true; };
    QStringList errors;
    CrashReporter::Instance().SetPresenter([&](const CrashReport &report) { errors << report.message; });
    TUpdatesForm::SetPauses(0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The services are the process's one instances, behind both hosts.
        testsvc::TUpdateService *updates = nullptr;
        // Runs once for each host, and the pointer it stores is good for counting on either of
        // them because both share the service.
        const auto registerServices = [&](TROServer &server) {
            updates = &testsvc::RegisterUpdateService(server, testsvc::RegisterAccountService(server).Accounts());
        };
        HTTPServicePeer first(registerServices), second(registerServices);
        {
            // The inner block ends the data module's life before the remote objects are freed, and
            // the two hosts declared outside it go last.
            TApplicationData data;
            // No stored password: the login goes to the dialog.
            data.GetSettings()->SetString(QStringLiteral("LastPassword"), QString());
            data.GetSessionManager()->SetLocation(first.Location());
            // Plays the user: the dialog opens with the first server, gets the second one typed in
            // and is confirmed. The first host is stopped after the click, so the check that is
            // still waiting cannot fall back on it.
            TLoginForm::SetAnswerer([&](TLoginForm &form) {
                Control<QComboBox>(form, "ServerComboBox")->setEditText(second.Location());
                Control<QComboBox>(form, "UserComboBox")->setEditText(QString::fromUtf16(testsvc::SampleUserName));
                Control<QLineEdit>(form, "PasswordEdit")->setText(QString::fromUtf16(testsvc::SamplePassword));
                Control<QPushButton>(form, "OkButton")->click();
                first.host.Stop();
                return form.result();
            });
            // The service and its counter carry over from one case to the next, so the test
            // compares with the count before the check and expects exactly one more.
            const int checks = updates->CheckCount();
            c.check(data);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            EXPECT_EQ(data.GetSessionManager()->Location(), second.Location());
            EXPECT_EQ(updates->CheckCount(), checks + 1);
            EXPECT_GT(data.GetSettings()->GetFloat(QStringLiteral("LastUpdateCheck"), 0), 0);
            // Cleared inside the block because the lambda refers to the two hosts, which are gone
            // after this round.
            TLoginForm::SetAnswerer({});
        }
        // The cached HTTP channel keeps its connection open; the hosts wait
        // for it when they stop.
        FreeRemoteObjects();
    }
    CrashReporter::Instance().SetPresenter({});
    ApplicationDataSeams() = {};
}

// The main window's "Check for Updates" opens the wizard on its Welcome
// page, its help button following the window's help command.
TEST(UpdatesAction, OpensTheWizardFromScratch)
{
    ApplicationDataSeams().CheckInternetConnection = [] { return true; };
    ApplicationDataSeams().TryLogin = [] { return true; };
    // Stops the main window's own startup check, so the wizards seen below come from the action
    // alone.
    StartupCheckSeams().CheckForUpdates = [] {};
    auto main = std::make_unique<TMainForm>();
    QStringList seen;
    // Notes three strings for each opened wizard: page, parent and state of the help button. Two
    // triggers therefore give the six entries expected below.
    TUpdatesForm::SetAnswerer([&](TUpdatesForm &form) {
        seen << QString::number(form.CurrentPage())
             << (form.parentWidget() == main.get() ? QStringLiteral("main") : QStringLiteral("other"))
             << (Control<QToolButton>(form, "HelpButton")->isHidden() ? QStringLiteral("no help")
                                                                        : QStringLiteral("help"));
        return int(QDialog::Rejected);
    });
    QAction *help = main->Action(QStringLiteral("HelpAction"));
    for (const bool withHelp : {false, true}) {
        // Set before the trigger, because the wizard takes over the visibility of the help command
        // when it opens.
        help->setVisible(withHelp);
        main->Action(QStringLiteral("UpdatesAction"))->trigger();
    }
    EXPECT_EQ(seen, (QStringList{"0", "main", "no help", "0", "main", "help"}));
    TUpdatesForm::SetAnswerer({});
    // The window is destroyed while its stubs still apply, and only then are the seams put back.
    main.reset();
    StartupCheckSeams() = {};
    ApplicationDataSeams() = {};
}

} // namespace
} // namespace korv::test

#include "UpdatesTest.moc"
