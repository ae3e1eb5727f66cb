/*
 * Runs the login from the stored settings through TApplicationData::TryLogin to a silent login or
 * the login dialog, and then reads back what reached the registry. An answerer set on TLoginForm
 * takes the user's place and works the real controls. Tests end one TApplicationData in an inner
 * block and make another to stand for closing and restarting the program, so the order of blocks
 * and registry reads matters. The registry, the seams, the crash reporter and the answerer are
 * shared by the process; the fixture resets the last three.
 */
#include "QStringPrinter.h"
#include "TestEnvironment.h"

#include "CrashReporter.h"
#include "PrivateMessage.h"
#include "ROExceptions.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "dmApplication.h"
#include "fConnectionOptions.h"
#include "fLogin.h"
#include "fMain.h"
#include "kxServerManager.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uPromptOverrides.h"
#include "uServiceLocation.h"
#include "uStartup.h"
#include "widgets/CrashDialog.h"
#include "widgets/TaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// The path of the library comes from the build and serves as the server's location, so these
// logins need no network.
const QString ServerLibrary = QStringLiteral(LOGIN_SERVER_DLL);
const QString UserName = QString::fromUtf16(testsvc::SampleUserName);
const QString Password = QString::fromUtf16(testsvc::SamplePassword);
const QString ProgramKeyPath = QString::fromUtf16(ProgramKey);

QString ReadSetting(const QString &name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(u'\\' + ProgramKeyPath) || !reg.ValueExists(name))
        return QStringLiteral("<none>");
    return reg.GetDataType(name) == rdInteger ? QString::number(reg.ReadInteger(name)) : reg.ReadString(name);
}

void WriteSetting(const QString &name, const QString &value)
{
    TRegistry reg;
    // A failed ASSERT leaves this helper, not the calling test, which goes on with the failure
    // recorded.
    ASSERT_TRUE(reg.OpenKey(u'\\' + ProgramKeyPath, true));
    reg.WriteString(name, value);
}

void WriteIntegerSetting(const QString &name, int value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u'\\' + ProgramKeyPath, true));
    // Stored as an integer, which ReadSetting recognises by its type: 321 comes back as "321".
    reg.WriteInteger(name, value);
}

template <class T>
T *Control(QWidget &form, const char *name)
{
    // Looks a control up by type and object name. The names in the forms are thus part of what the
    // tests rest on: with a wrong one a failure is noted and null returned.
    T *control = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Types into the login dialog as a user would and presses OK; answers the
// dialog's result afterwards (0 while it stays open).
int FillAndPressOk(TLoginForm &form, const QString &server, const QString &user, const QString &password,
                   bool savePassword = true)
{
    // A null server leaves the box as it is, for a second try in the same dialog. A string of
    // blanks is not null and is typed in.
    if (!server.isNull())
        Control<QComboBox>(form, "ServerComboBox")->setEditText(server);
    // The user goes before the password and the check box: changing the user fills both with what
    // is stored for that user and would overwrite values entered earlier.
    Control<QComboBox>(form, "UserComboBox")->setEditText(user);
    Control<QLineEdit>(form, "PasswordEdit")->setText(password);
    Control<QCheckBox>(form, "SavePasswordCheckBox")->setChecked(savePassword);
    // click() returns after the dialog has handled it, so the result read next is that of this
    // attempt.
    Control<QPushButton>(form, "OkButton")->click();
    return form.result();
}

// Every test starts with the internet check passing, no dialog answerers and
// the crash reporter's presentations collected.
class LoginTest : public ::testing::Test {
protected:
    LoginTest()
    {
        ApplicationDataSeams() = {};
        // Counts the checks and reads m_online at the time of the call, so a test can change the
        // answer after the fixture is made.
        ApplicationDataSeams().CheckInternetConnection = [this] {
            ++m_checks;
            return m_online;
        };
        CrashReporter::Instance().SetPresenter([this](const CrashReport &report) { m_reported << report.message; });
    }
    ~LoginTest() override
    {
        // The hooks capture the fixture or a test's locals and must be gone before these are.
        TLoginForm::SetAnswerer({});
        ApplicationDataSeams() = {};
        CrashReporter::Instance().SetPresenter({});
    }

    bool m_online = true;
    int m_checks = 0;
    QStringList m_reported;
};

TEST_F(LoginTest, FirstStartShowsTheDialogAndStoresTheLoginEncrypted)
{
    int shown = 0;
    QString offeredServer;
    TLoginForm::SetAnswerer([&](TLoginForm &form) {
        ++shown;
        // Read before FillAndPressOk types over it, so it holds what the dialog offered by itself.
        offeredServer = Control<QComboBox>(form, "ServerComboBox")->currentText();
        return FillAndPressOk(form, ServerLibrary, UserName, Password, true);
    });
    {
        TApplicationData data;
        EXPECT_TRUE(data.InternetAvailable());
        EXPECT_TRUE(data.TryLogin());
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(offeredServer, "Quellton Web Service");
        EXPECT_TRUE(data.GetSessionManager()->LoggedIn());
        EXPECT_EQ(data.GetSessionManager()->UserName(), UserName);
        EXPECT_EQ(data.GetSessionManager()->Location(), ServerLibrary);
    }
    // The typed server is not the built-in one, so the default is switched off and the location
    // stored beside it.
    EXPECT_EQ(ReadSetting("DefaultService"), "0");
    EXPECT_EQ(ReadSetting("ServiceLoc"), ServerLibrary);
    EXPECT_EQ(ReadSetting("LastUser"), UserName);
    // The first check rules out clear text, the second a stored value that cannot be turned back
    // into the password.
    EXPECT_NE(ReadSetting("LastPassword"), Password);
    EXPECT_EQ(DecryptString(ReadSetting("LastPassword")), Password);

    TRegistry reg;
    // A backslash separates registry keys, so those in the path become slashes: C:\a\b.dll is the
    // single key C:/a/b.dll. The "Location" value keeps the path as it was.
    const QString serverKey = u'\\' + QString::fromUtf16(ServersKey) + QString(ServerLibrary).replace(u'\\', u'/');
    ASSERT_TRUE(reg.OpenKeyReadOnly(serverKey));
    EXPECT_EQ(reg.ReadString("Location"), ServerLibrary);
    EXPECT_EQ(reg.ReadString("Description"), "Added by KORV");
    ASSERT_TRUE(reg.OpenKeyReadOnly(serverKey + u'\\' + UserName));
    EXPECT_TRUE(reg.ReadBool("RememberPassword"));
    EXPECT_EQ(DecryptString(reg.ReadString("Password")), Password);

    // The clear password is nowhere in the stored hive.
    QFile hive(RegistryHive::HiveFileName(HKEY_CURRENT_USER));
    // Searching the whole file also covers values that the checks above do not name.
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(hive.readAll()).contains(Password));

    // The next start logs in without the dialog.
    shown = 0;
    {
        // The answerer is still set, so an unwanted dialog would be counted instead of holding up
        // the test.
        TApplicationData data;
        EXPECT_TRUE(data.TryLogin());
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(data.GetSessionManager()->UserName(), UserName);
    }
}

TEST_F(LoginTest, APasswordNotToBeSavedIsStoredNowhereAndTheNextStartAsks)
{
    int shown = 0;
    QString offeredPassword;
    TLoginForm::SetAnswerer([&](TLoginForm &form) {
        ++shown;
        offeredPassword = Control<QLineEdit>(form, "PasswordEdit")->text();
        return FillAndPressOk(form, ServerLibrary, UserName, Password, false);
    });
    // Used after the login and again after the options page. The general setting is there but
    // empty, while the user's own entry has no "Password" value at all.
    const auto storesNoPassword = [] {
        EXPECT_EQ(ReadSetting("LastUser"), UserName);
        EXPECT_EQ(ReadSetting("LastPassword"), "");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(u'\\' + QString::fromUtf16(ServersKey)
                                        + QString(ServerLibrary).replace(u'\\', u'/') + u'\\' + UserName));
        EXPECT_FALSE(reg.ReadBool("RememberPassword"));
        EXPECT_FALSE(reg.ValueExists("Password"));
    };
    {
        TApplicationData data;
        EXPECT_TRUE(data.TryLogin());
        EXPECT_EQ(shown, 1);
    }
    storesNoPassword();

    // The next start asks, offering no password; the options page shows
    // none either, and applying it with one stores none.
    {
        TApplicationData data;
        EXPECT_TRUE(data.TryLogin());
        // The user is stored but no password, so a silent login is not possible and the dialog
        // comes a second time.
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(offeredPassword, "");
        TConnectionOptionsFrame frame;
        EXPECT_EQ(Control<QLineEdit>(frame, "PasswordEdit")->text(), "");
        EXPECT_FALSE(Control<QCheckBox>(frame, "SavePasswordCheckBox")->isChecked());
        Control<QLineEdit>(frame, "PasswordEdit")->setText(Password);
        EXPECT_TRUE(frame.ApplyChanges());
        EXPECT_TRUE(data.GetSessionManager()->LoggedIn());
        // The count has not moved: the page logged in with the typed password, without the dialog.
        EXPECT_EQ(shown, 2) << "the page's password logs in";
        // Writes the settings as the page left them, so the check that follows looks at the result
        // of applying it.
        data.GetSettings()->Save();
    }
    storesNoPassword();
}

TEST_F(LoginTest, AWrongPasswordIsReportedAndTheDialogStaysOpen)
{
    int attempts = 0;
    // Starts at -1, so the 0 expected later means that the dialog stayed open and not that the
    // answerer did not run.
    int resultAfterWrong = -1;
    TLoginForm::SetAnswerer([&](TLoginForm &form) {
        ++attempts;
        resultAfterWrong = FillAndPressOk(form, ServerLibrary, UserName, QStringLiteral("not the password"));
        // Still open: a second try with the right password goes through.
        return FillAndPressOk(form, QString(), UserName, Password);
    });
    TApplicationData data;
    EXPECT_TRUE(data.TryLogin());
    // The answerer ran once: both tries happened in the same dialog.
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(resultAfterWrong, 0);
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_EQ(m_reported.first(), "Invalid login for user " + UserName);
}

// What the user saw of one message box, read off the real window.
struct SeenMessage {
    QString objectName;
    QString text;
    QString details;
    // Stays 0 when no box was found, which the caller's check for a height above 0 then reports.
    int heightWithDetails = 0;
    int availableHeight = 0;
    bool buttonsVisible = false;
};

// Opens the details of the message box that is about to show, notes what it
// shows and closes it with OK.
void ReadNextMessageBox(SeenMessage &seen)
{
    // Has to be called before the click that brings up the box. The box then blocks that click in
    // its own event loop, where this timer fires. "seen" is held by reference and must outlive the
    // box.
    QTimer::singleShot(0, [&seen] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        seen.objectName = box->objectName();
        if (auto *content = box->findChild<QLabel *>(QStringLiteral("ContentLabel")))
            seen.text = content->text();
        if (auto *expand = box->findChild<QToolButton *>(QStringLiteral("ExpandButton")))
            expand->click();
        // Lets the box grow to its new height before it is measured.
        QCoreApplication::processEvents();
        if (auto *details = box->findChild<QLabel *>(QStringLiteral("ExpandedLabel")))
            seen.details = details->text();
        seen.heightWithDetails = box->frameGeometry().height();
        seen.availableHeight = box->screen()->availableGeometry().height();
        auto *ok = box->findChild<QDialogButtonBox *>(QStringLiteral("ButtonBox"))->button(QDialogButtonBox::Ok);
        seen.buttonsVisible = ok->isVisible() && box->rect().contains(ok->geometry().bottomRight());
        // Ends the box's event loop, so that the click on the login dialog's OK can return.
        ok->click();
    });
    // Closes a dialog that is still open after five seconds, so a box the first timer missed does
    // not hang the run.
    QTimer::singleShot(5000, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(0);
    });
}

// A refused login and a service that cannot be reached are the user's to
// read: a plain message in the error's own words, no class name even in the
// details, no report file, and the box within the screen with details open.
TEST_F(LoginTest, RefusedAndUnreachableLoginsShowPlainMessagesThatFitTheScreen)
{
    const QString reports = Folders().root + QStringLiteral("/reports");
    CrashReporter::Instance().SetReportFolder(reports);
    // Takes the place of the presenter set by the fixture, so a real box appears instead of an
    // entry in m_reported.
    InstallCrashDialog();
    // One case reaches the server with a wrong password, the other asks a local port where no
    // service is expected. The last field is what the message has to contain.
    const struct {
        const char *what;
        QString server;
        QString password;
        QString words;
    } cases[] = {
        {"refused", ServerLibrary, QStringLiteral("not the password"), "Invalid login for user " + UserName},
        {"unreachable", QStringLiteral("http://127.0.0.1:9/kxt/BIN"), Password, QStringLiteral("127.0.0.1")},
    };
    for (const auto &c : cases) {
        SeenMessage seen;
        TLoginForm::SetAnswerer([&](TLoginForm &form) {
            ReadNextMessageBox(seen);
            EXPECT_EQ(FillAndPressOk(form, c.server, UserName, c.password), 0) << c.what;
            // The failed attempt left the dialog open with result 0; this answer cancels it, so
            // TryLogin gives up and returns false.
            return int(QDialog::Rejected);
        });
        TApplicationData data;
        EXPECT_FALSE(data.TryLogin()) << c.what;
        EXPECT_EQ(seen.objectName, "MessageBox") << c.what;
        EXPECT_TRUE(seen.text.contains(c.words)) << c.what << ": " << seen.text.toStdString();
        // A "::" would come from a qualified class name, which the user should see neither here
        // nor in the details.
        EXPECT_FALSE(seen.text.contains("::")) << c.what << ": " << seen.text.toStdString();
        EXPECT_FALSE(seen.details.contains("::")) << c.what << ": " << seen.details.toStdString();
        EXPECT_GT(seen.heightWithDetails, 0) << c.what;
        EXPECT_LE(seen.heightWithDetails, seen.availableHeight) << c.what;
        EXPECT_TRUE(seen.buttonsVisible) << c.what;
    }
    // The folder may be absent or empty; a report file in it fails the check.
    EXPECT_FALSE(QDir(reports).exists() && !QDir(reports).isEmpty());
    CrashReporter::Instance().SetReportFolder(QString());
}

// When the automatic login fails the dialog says why on one line, and a
// first start's dialog has no such line.
TEST_F(LoginTest, TheDialogSaysWhyTheAutomaticLoginFailed)
{
    QString reason;
    bool reasonShown = false;
    TLoginForm::SetAnswerer([&](TLoginForm &form) {
        reason = form.Reason();
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false for as
        // long as the form is not on the screen.
        reasonShown = !Control<QLabel>(form, "ReasonLabel")->isHidden() && !form.findChild<QWidget *>("ReasonPanel")->isHidden();
        return int(QDialog::Rejected);
    });
    {
        TApplicationData data;
        // Nothing is stored yet, so there was no automatic attempt and no reason to show.
        EXPECT_FALSE(data.TryLogin());
        EXPECT_TRUE(reason.isEmpty());
        EXPECT_FALSE(reasonShown);
    }
    {
        // Stores an unreachable server with a full login. The block ends the object, so the next
        // one starts with these settings and has enough to try by itself.
        TApplicationData data;
        TqelSettings &settings = *data.GetSettings();
        StoreServiceChoice(settings, false, QStringLiteral("http://127.0.0.1:9/kxt/BIN"));
        StoreLastLogin(settings, UserName, Password);
    }
    TApplicationData data;
    EXPECT_FALSE(data.TryLogin());
    EXPECT_TRUE(reasonShown);
    EXPECT_TRUE(reason.contains("127.0.0.1")) << reason.toStdString();
    // The error text may span lines, but the dialog has room for one.
    EXPECT_FALSE(reason.contains('\n'));
}

TEST_F(LoginTest, CancellingTheDialogLeavesNoSessionAndStoresNoServer)
{
    WriteSetting("LastUser", UserName);   // no password: no silent attempt
    TLoginForm::SetAnswerer([&](TLoginForm &form) {
        Control<QComboBox>(form, "ServerComboBox")->setEditText(ServerLibrary);
        // The server has been typed but no login was made with it, so it must not join the stored
        // servers.
        Control<QPushButton>(form, "CancelButton")->click();
        return form.result();
    });
    {
        TApplicationData data;
        EXPECT_FALSE(data.TryLogin());
    }
    EXPECT_EQ(ReadSetting("LastPassword"), "");
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(u'\\' + QString::fromUtf16(ServersKey) + QString(ServerLibrary).replace(u'\\', u'/')));
}

TEST_F(LoginTest, TheDialogOffersTheStoredUsersOfTheChosenServer)
{
    // Writes the servers before TApplicationData exists, so that it finds them in the registry
    // like those of an earlier run.
    TkxServerManager seeded;
    TkxServer *builtIn = seeded.Servers()->AddServer("Quellton Web Service", "", "x", true);
    TkxUser *user = builtIn->Users()->Add();
    user->SetName(UserName);
    user->RememberPassword = true;
    user->Password = Password;
    TkxUser *other = builtIn->Users()->Add();
    // No password or remember mark is set for this user, so choosing it later must clear both
    // controls.
    other->SetName("clerk");
    seeded.Save(QString::fromUtf16(ServersKey));
    // A stored location equal to the built-in one, in other letter case, is
    // dropped in favour of "DefaultService".
    WriteSetting("ServiceLoc", TApplicationData::GetDefaultServiceLocation().toUpper());

    TApplicationData data;
    TLoginForm form;
    EXPECT_EQ(Control<QComboBox>(form, "ServerComboBox")->currentText(), "Quellton Web Service");
    QComboBox *users = Control<QComboBox>(form, "UserComboBox");
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(0), "clerk");   // sorted
    // The stored user is found in other letter case too, and brings its password and mark along.
    users->setEditText(UserName.toUpper());
    EXPECT_EQ(Control<QLineEdit>(form, "PasswordEdit")->text(), Password);
    EXPECT_TRUE(Control<QCheckBox>(form, "SavePasswordCheckBox")->isChecked());
    users->setEditText("clerk");
    EXPECT_EQ(Control<QLineEdit>(form, "PasswordEdit")->text(), "");
    EXPECT_FALSE(Control<QCheckBox>(form, "SavePasswordCheckBox")->isChecked());
    EXPECT_TRUE(data.GetSettings()->GetBoolean("DefaultService", false));
    // The "?" would come back if the setting were absent, so this shows that it is there and
    // empty.
    EXPECT_EQ(data.GetSettings()->GetString("ServiceLoc", "?"), "");

    // A blank server is refused before any login.
    QString refused;
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        refused = dialog.Content();
        return std::optional<TaskDialogResult>(TaskDialogResult{mrOk});
    });
    // Three blanks are typed and refused. The result 0 means that the dialog stays open.
    EXPECT_EQ(FillAndPressOk(form, "   ", UserName, Password), 0);
    EXPECT_EQ(refused, "Please select a valid server.");
    EXPECT_FALSE(data.GetSessionManager()->LoggedIn());
}

TEST_F(LoginTest, ARefusedInternetCheckWithAbortClosesKorvUnshown)
{
    // A value to be found again at the end: the aborted run holds settings it has not loaded and
    // must not write them back.
    WriteIntegerSetting("NavBarWidth", 321);
    m_online = false;
    QStringList titles;
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        titles << dialog.Title();
        return std::optional<TaskDialogResult>(TaskDialogResult{mrAbort});
    });
    bool shown = false;
    TStartupHooks hooks;
    // Should the main form appear after all, it is closed at once, so the test fails on "shown"
    // and does not wait.
    hooks.MainFormShown = [&](TMainForm *form) {
        shown = true;
        form->close();
    };
    TLoginForm::SetAnswerer([](TLoginForm &) {
        ADD_FAILURE() << "no login after an aborted start";
        return 0;
    });
    // Ends a run that hangs after 20 seconds, with a code unlike the 0 expected.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    // Leaving at the user's wish is a normal end, hence the 0.
    EXPECT_EQ(RunKorv(hooks), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(titles, QStringList({"Internet Connection"}));
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(ApplicationData(), nullptr);
    // Nothing of this run's (unloaded) settings overwrote the stored ones.
    EXPECT_EQ(ReadSetting("NavBarWidth"), "321");
}

TEST_F(LoginTest, RetryChecksAgainAndIgnoreGoesOn)
{
    m_online = false;
    // Retry, then a close of the dialog (counts as Retry), then Ignore.
    const int answers[] = {mrRetry, mrCancel, mrIgnore};
    // Picks the next answer. A fourth dialog would read past the array, so the number of answers
    // has to match the questions.
    int asked = 0;
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        EXPECT_EQ(dialog.Instruction(), "An Internet Connection is Required");
        return std::optional<TaskDialogResult>(TaskDialogResult{answers[asked++]});
    });
    // The constructor runs the check and asks after each failure: three failed checks, three
    // dialogs.
    TApplicationData data;
    EXPECT_EQ(m_checks, 3);
    EXPECT_EQ(asked, 3);
    // Ignore counts as being connected: m_online is still false here, yet the start goes on and
    // the settings are loaded.
    EXPECT_TRUE(data.InternetAvailable());
    EXPECT_FALSE(data.StartupAborted());
    EXPECT_TRUE(data.DataSettingsLoaded());
}

TEST_F(LoginTest, NoInternetCheckSwitchInAnyCaseAndPosition)
{
    // Switches need a leading slash and may be in any letter case. "NoInternetCheck" without one
    // and "-Debug" set no flag, and other parameters such as "12" are passed over.
    const struct {
        QStringList parameters;
        TCommandLineFlags flags;
    } cases[] = {
        {{"/nointernetcheck"}, TCommandLineFlag::NoInternetCheck},
        {{"/ShowVehicle", "12", "/NOINTERNETCHECK", "/debug"},
         TCommandLineFlag::NoInternetCheck | TCommandLineFlag::Debug},
        {{"/LocalHomePage", "NoInternetCheck", "-Debug"}, TCommandLineFlag::LocalHomepage},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseCommandLine(c.parameters), c.flags) << c.parameters.join(u' ').toStdString();
}

TEST_F(LoginTest, RestoreDefaultsForgetsThePromptAnswersOnce)
{
    // This flag asks the next start to forget the answers. Two prompts get a stored answer, so
    // there is something to forget.
    WriteIntegerSetting("RestoreDefaults", 1);
    WriteIntegerSetting("PrintPrices", 1);
    WriteIntegerSetting("DeleteAppointment", 2);
    {
        TApplicationData data;
        EXPECT_TRUE(data.RestoreDefaults());
        EXPECT_EQ(data.GetPromptOverrides()->Count(), 11);
        EXPECT_EQ(data.GetPromptOverrides()->Items(0)->Name(), "UpdateAddress");
        EXPECT_EQ(data.GetPromptOverrides()->Items(10)->Name(), "ChangeInstallers");
        EXPECT_EQ(data.GetPromptOverrides()->Items(10)->DefaultAnswer(), 2);
    }
    // Prompts without a stored answer are written as -1 as well, not just the two set above.
    for (const char *name : {"UpdateAddress", "PrintPrices", "PrintPayment", "UpdateCard", "HasInvoice",
                             "RescheduleInvoice", "OnHandWarning", "ShowTaxCodeChangedDialog", "DeleteAppointment",
                             "AssociateInstallers", "ChangeInstallers"})
        EXPECT_EQ(ReadSetting(name), "-1") << name;
    // The start clears the flag itself. The second start therefore leaves the new answer for
    // "PrintPrices" at 1.
    EXPECT_EQ(ReadSetting("RestoreDefaults"), "0");

    WriteIntegerSetting("PrintPrices", 1);
    TApplicationData data;
    EXPECT_FALSE(data.RestoreDefaults());
    EXPECT_EQ(data.GetSettings()->GetInteger("PrintPrices", 0), 1);
}

TEST_F(LoginTest, TheOlderServerEntryIsCopiedOnce)
{
    TRegistry reg;
    const QString servers = u'\\' + QString::fromUtf16(ServersKey);
    // Opens the key with creation allowed, which makes an entry under the older name with one user
    // below it.
    ASSERT_TRUE(reg.OpenKey(servers + "Solvane Technologies Web Service\\ann", true));
    reg.WriteBool("RememberPassword", true);
    {
        // Making the object is enough to copy the entry; no login is needed.
        TApplicationData data;
    }
    // The older entry stays: it is copied, not moved.
    EXPECT_TRUE(reg.KeyExists(servers + "Solvane Technologies Web Service\\ann"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(servers + "Quellton Web Service\\ann"));
    EXPECT_TRUE(reg.ReadBool("RememberPassword"));

    // An existing entry is not overwritten.
    ASSERT_TRUE(reg.OpenKey(servers + "Solvane Technologies Web Service\\bob", true));
    {
        TApplicationData data;
    }
    // "bob" was added after the newer entry existed. A second copy would have brought him along.
    EXPECT_FALSE(reg.KeyExists(servers + "Quellton Web Service\\bob"));
}

TEST_F(LoginTest, TheOfflineViewingErrorIsSwallowedAndAnsweredByItsDialog)
{
    // Lets the main form come up without a real login.
    ApplicationDataSeams().TryLogin = [] { return true; };
    QStringList titles;
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        titles << dialog.Title();
        return std::optional<TaskDialogResult>(TaskDialogResult{mrOk});
    });
    TMainForm form;
    CrashReporter &reporter = CrashReporter::Instance();
    // Raises the depth to 1, which the handling of the error has to bring back to 0.
    BeginBusyCursor();
    // True means swallowed. That takes an EROException and the code (2), in any letter case. The
    // next two calls miss one condition each, the code and then the class, and are the two reports
    // counted at the end.
    EXPECT_TRUE(reporter.HandleException(
        std::make_exception_ptr(EROException("Error in WININET HTTP CHANNEL (2): offline"))));
    EXPECT_FALSE(reporter.HandleException(std::make_exception_ptr(EROException("WinInet HTTP Channel (3)"))));
    EXPECT_FALSE(
        reporter.HandleException(std::make_exception_ptr(Exception("WinInet HTTP Channel (2) of another class"))));
    EXPECT_TRUE(titles.isEmpty());   // posted, not sent
    QCoreApplication::processEvents();
    EXPECT_EQ(titles, QStringList({"Internet Configuration Problem"}));
    EXPECT_EQ(BusyCursorDepth(), 0);
    EXPECT_EQ(m_reported.size(), 2);
}

TEST_F(LoginTest, TheSupportMailBodyKeepsAnAmpersand)
{
    TApplicationData data;
    data.GetSettings()->SetString("RegCompany", "Sound & Vision");
    data.GetSettings()->SetString("RegFax", "555-0101");
    const QString body = data.GetSupportMailBody();
    // A plain ampersand would end the body inside the mailto query, so it has to be encoded, as do
    // the blanks.
    EXPECT_FALSE(body.contains(u'&'));
    EXPECT_FALSE(body.contains(u' '));
    const QString text = QUrl::fromPercentEncoding(body.toLatin1());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Guards the fixed positions below, the highest being 14.
    ASSERT_GE(lines.size(), 16);
    // Stored registration values take their lines, here the company and the fax; the others keep a
    // placeholder such as "Your Name".
    EXPECT_EQ(lines.mid(0, 9), QStringList({"", "", "Sincerely,", "", "Your Name", "Sound & Vision", "Your Address",
                                            "Your City, State Postal Code", "Your Country"}));
    EXPECT_EQ(lines.mid(9, 5), QStringList({"", "Phone: Your Phone Number", "Fax: 555-0101", "", "Application: KORV"}));
    EXPECT_TRUE(lines.at(14).startsWith("Application Version: "));
    // The text ends in a line break, so splitting leaves an empty last piece.
    EXPECT_EQ(lines.last(), "");
    // The whole body survives as one value of a mailto query.
    const QUrl url(QStringLiteral("mailto:support@example.com?subject=Help&body=") + body);
    EXPECT_EQ(QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded), text);
}

TEST_F(LoginTest, ConnectionOptionsReconnectAndStoreTheServer)
{
    // Selects the other server with its location, so the page must open with that choice and the
    // box enabled.
    WriteIntegerSetting("DefaultService", 0);
    WriteSetting("ServiceLoc", ServerLibrary);
    TApplicationData data;
    TConnectionOptionsFrame frame;
    EXPECT_TRUE(Control<QRadioButton>(frame, "OtherRadioButton")->isChecked());
    EXPECT_TRUE(Control<QComboBox>(frame, "ServerComboBox")->isEnabled());
    EXPECT_EQ(Control<QComboBox>(frame, "ServerComboBox")->currentText(), ServerLibrary);
    EXPECT_EQ(frame.GetHelpContext(), 4);
    Control<QComboBox>(frame, "UserComboBox")->setEditText(UserName);
    Control<QLineEdit>(frame, "PasswordEdit")->setText(Password);
    Control<QCheckBox>(frame, "SavePasswordCheckBox")->setChecked(false);
    // The page's own user and password are enough, so a login dialog here is a failure.
    TLoginForm::SetAnswerer([](TLoginForm &) {
        ADD_FAILURE() << "the stored credentials work";
        return 0;
    });
    EXPECT_TRUE(frame.ApplyChanges());
    EXPECT_TRUE(data.GetSessionManager()->LoggedIn());
    EXPECT_EQ(data.GetSessionManager()->Location(), ServerLibrary);

    TRegistry reg;
    const QString userKey = u'\\' + QString::fromUtf16(ServersKey) + QString(ServerLibrary).replace(u'\\', u'/')
                          + u'\\' + UserName;
    // Reconnecting stores the user even without a password; the entry then says not to remember
    // one.
    ASSERT_TRUE(reg.OpenKeyReadOnly(userKey));
    EXPECT_FALSE(reg.ReadBool("RememberPassword"));
    EXPECT_FALSE(reg.ValueExists("Password"));
    // A password the user chose not to save is stored nowhere.
    EXPECT_EQ(data.GetSettings()->GetString("LastPassword", ""), "");

    // The built-in server has no location to enter, so choosing it disables both the box and the
    // browse button.
    Control<QRadioButton>(frame, "DefaultRadioButton")->click();
    EXPECT_FALSE(Control<QComboBox>(frame, "ServerComboBox")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(frame, "BrowseButton")->isEnabled());
}

} // namespace
} // namespace korv::test
