/*
 * Runs the application-wide state from start-up to shutdown: a single object checks the
 * connection, loads settings, logs in to the web service and tells callers where data is kept. The
 * constructor goes through the connection check to the data settings and stops early when the user
 * aborts. The session, settings, prompt, history and dispatcher objects are created on first
 * request and then shared. A session that needs a login calls back into Login, which tries the
 * stored account before showing the login form. Message hooks set up on the way measure each
 * remote call and pass the result to the main window's log. Callbacks hold a weak handle to the
 * object, so they do nothing once its destructor has cleared it.
 */
#include "dmApplication.h"

#include "CrashReporter.h"
#include "Exception.h"
#include "MachineSettings.h"
#include "PrivateMessage.h"
#include "ROExceptions.h"
#include "fLog.h"
#include "fLogin.h"
#include "fMain.h"
#include "fSplash.h"
#include "kxUsers_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxServerManager.h"
#include "kxSessionManager.h"
#include "qelHistory.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uPromptOverrides.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUrl>

namespace korv {
namespace {

// Not an owner. Set at the start of the constructor and cleared by the destructor, so it is null
// outside that span.
TApplicationData *g_applicationData = nullptr;

// Part of the data folder's path and of the report root's; with another value the program would
// look for its existing files elsewhere.
const QString CompanyFolder = QStringLiteral("Quellton, Inc.");
const QColor Office2003Accent(0x00, 0x3D, 0xB2);
const QColor PainterAccent(0x00, 0x00, 0xFF);

// Appended directly to the content host, so it has to begin with a slash.
const QString DefaultServicePath = QStringLiteral("/kxt/carguides/KXHarbor25.dll/BIN");
// The longest time one connection attempt may block the calling thread.
constexpr int InternetCheckTimeoutMs = 3000;
constexpr quint16 DefaultHttpPort = 80;
const QString OfflineViewingArticle =
    QStringLiteral("https://support.microsoft.com/search/results?query=work%20offline%20internet%20explorer");

// One confirmation prompt: the name it is registered under, its description and the answer it
// starts with.
struct TPromptRow {
    const char *name;
    const char *description;
    int defaultAnswer;
};

const TPromptRow PromptRows[] = {
    {"UpdateAddress", "Save updated address information to customer.", 1},
    {"PrintPrices", "Print the current invoice with a price breakdown.", 1},
    {"PrintPayment", "Print a payment receipt.", 1},
    {"UpdateCard", "Save updated credit card information to customer.", 1},
    {"HasInvoice", "Prompt when creating an invoice from a transaction that already has an invoice.", 1},
    {"RescheduleInvoice", "Prompt to check before rescheduling an appointment with an invoice.", 1},
    {"OnHandWarning", "Warning when there is insufficient inventory on hand.", 1},
    {"ShowTaxCodeChangedDialog", "Warning when changing the customer or customer tax code on a transaction.", 1},
    {"DeleteAppointment", "Prompt before deleting an appointment.", 2},
    {"AssociateInstallers", "Prompt to associate installers before saving an appointment.", 2},
    {"ChangeInstallers", "Prompt to adjust installers for a rescheduled appointment.", 2},
};

// Does nothing without a splash window. An empty status keeps the text on display and moves only
// the progress.
void SetSplash(const QString &status, int progress)
{
    if (TSplashForm *splash = SplashForm()) {
        if (!status.isEmpty())
            splash->SetStatus(status);
        splash->SetProgress(progress);
    }
}

// A copy of the older server entry under the current name, made once; the
// older entry stays for older versions of the program.
void MigrateServerEntry()
{
    const QString servers = u'\\' + QString::fromUtf16(ServersKey);
    const QString oldKey = servers + QStringLiteral("Solvane Technologies Web Service");
    const QString newKey = servers + QString::fromUtf16(BuiltInServerName);
    TRegistry reg(HKEY_CURRENT_USER);
    // Once the current name exists the copy is skipped, so later changes under that name are not
    // overwritten at the next start.
    if (reg.KeyExists(oldKey) && !reg.KeyExists(newKey))
        reg.MoveKey(oldKey, newKey, false);
}

} // namespace

TApplicationData *ApplicationData()
{
    return g_applicationData;
}

// Replaceable functions, created on first use and shared by all callers. A CheckInternetConnection
// function has to be set before the data object is constructed, because the constructor already
// runs the check.
TApplicationDataSeams &ApplicationDataSeams()
{
    static TApplicationDataSeams seams;
    return seams;
}

// Each parameter must match a switch as a whole, in any letter case; unknown ones are ignored and
// repeats change nothing. "/debug" sets Debug, while "/debug=1" sets no flag.
TCommandLineFlags ParseCommandLine(const QStringList &parameters)
{
    TCommandLineFlags flags;
    for (const QString &parameter : parameters) {
        if (parameter.compare(QLatin1StringView("/LocalHomepage"), Qt::CaseInsensitive) == 0)
            flags |= TCommandLineFlag::LocalHomepage;
        else if (parameter.compare(QLatin1StringView("/NoInternetCheck"), Qt::CaseInsensitive) == 0)
            flags |= TCommandLineFlag::NoInternetCheck;
        else if (parameter.compare(QLatin1StringView("/Debug"), Qt::CaseInsensitive) == 0)
            flags |= TCommandLineFlag::Debug;
    }
    return flags;
}

// m_self is a shared cell holding this pointer. Callbacks keep a weak reference to the cell
// instead of the raw pointer, so they can tell whether the object is still usable.
TApplicationData::TApplicationData() : m_self(std::make_shared<TApplicationData *>(this))
{
    // Code run below (and the main window, still being created) reaches the
    // data module through the reference.
    g_applicationData = this;
    BusyCursorScope busy;
    // The account contract's types, which every login reads.
    kxUsers_Intf_Initialize();
    // Has to come before any login: ImportLocalServiceLogin looks for users only under the current
    // server name.
    MigrateServerEntry();
    m_crashFilterId = CrashReporter::Instance().AddFilter(&TApplicationData::HandleHttpChannelError);
    SetSplash(QString(), 25);

    // The first argument is the program itself and is dropped. The flags must be known before the
    // connection check, which NoInternetCheck switches off.
    m_commandLineFlags = ParseCommandLine(QCoreApplication::arguments().mid(1));

    SetSplash(QString(), 30);
    m_internetAvailable = EnsureInternetConnection();
    // Reached only through Abort in the dialog. m_dataSettingsLoaded stays false, which
    // SaveDataSettings tests at shutdown.
    if (!m_internetAvailable)
        return;

    SetSplash(QStringLiteral("Loading data settings..."), 45);
    LoadDataSettings();
}

// The order matters: log off while the session and its hooks still work, then disable the
// callbacks, and only then free the objects they would use.
TApplicationData::~TApplicationData()
{
    // An exception leaving a destructor would end the program, so a failure here is only written
    // to the log.
    try {
        SaveDataSettings();
    } catch (const std::exception &error) {
        qWarning("korv: the data settings were not saved: %s", error.what());
    }
    // Comes before m_destroying is set, because LogRemoteCall drops calls after that and the
    // logout could no longer be logged.
    Logoff();
    // From here Login returns at once, and clearing the shared cell below silences the session and
    // message callbacks, even those held by objects that live longer.
    m_destroying = true;
    *m_self = nullptr;
    CrashReporter::Instance().RemoveFilter(m_crashFilterId);
    m_settings.reset();
    m_rankSettings.reset();
    m_sessionManager.reset();
    m_history.reset();
    m_messageDispatcher.reset();
    m_promptOverrides.reset();
    // Compared first, so that a pointer meanwhile set to another instance is left alone.
    if (g_applicationData == this)
        g_applicationData = nullptr;
}

QString TApplicationData::GetDefaultServiceLocation()
{
    return QStringLiteral("http://") + GetContentHost() + DefaultServicePath;
}

// Returns true when the check succeeds, is switched off or is overruled with Ignore. True
// therefore means "carry on" and does not prove that the host was reached. Only Abort gives false,
// and it also records that start-up was aborted.
bool TApplicationData::EnsureInternetConnection()
{
    if (m_commandLineFlags.testFlag(TCommandLineFlag::NoInternetCheck))
        return true;
    for (;;) {
        if (CheckInternetConnection())
            return true;
        TaskDialog dialog;
        dialog.setObjectName(QStringLiteral("InternetDialog"));
        dialog.SetTitle(QStringLiteral("Internet Connection"));
        dialog.SetMainIcon(TaskDialogIcon::Error);
        dialog.SetInstruction(QStringLiteral("An Internet Connection is Required"));
        dialog.SetContent(QStringLiteral("An Internet connection is required in order for this program to operate."),
                          Qt::PlainText);
        dialog.AddCommandLink(QStringLiteral("Abort"),
                              QStringLiteral("Stop trying to open the application. I cannot connect to the Internet."),
                              mrAbort, 100);
        dialog.AddCommandLink(QStringLiteral("Retry"), QStringLiteral("Please check again to see if I am online."),
                              mrRetry, 101);
        dialog.AddCommandLink(
            QStringLiteral("Ignore"),
            QStringLiteral("I am certain I am online, and would like to continue opening the application."), mrIgnore,
            102);
        dialog.SetDefaultResult(mrAbort);
        dialog.SetCommonButtons({});
        dialog.SetWidth(375);
        const int result = dialog.Execute().modalResult;
        if (result == mrAbort) {
            m_startupAborted = true;
            return false;
        }
        if (result == mrIgnore)
            return true;
        // Retry, and any other way of closing the dialog: check again.
    }
}

// Tests only whether a TCP connection to the content host can be opened; no HTTP request is sent.
// Blocks for up to InternetCheckTimeoutMs while connecting.
bool TApplicationData::CheckInternetConnection()
{
    if (const auto &seam = ApplicationDataSeams().CheckInternetConnection)
        return seam();
    // Parsed as a URL so that a port in the host text is split off: "host:8080" connects to port
    // 8080, plain "host" to DefaultHttpPort.
    const QUrl url(QStringLiteral("http://") + GetContentHost());
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(DefaultHttpPort)));
    const bool connected = socket.waitForConnected(InternetCheckTimeoutMs);
    // Closes the socket at once, whether it connected or is still trying.
    socket.abort();
    return connected;
}

void TApplicationData::LoadDataSettings()
{
    TqelSettings *settings = GetSettings();
    m_restoreDefaults = settings->GetBoolean(QStringLiteral("RestoreDefaults"), false);
    // The request is cleared as soon as it is read, so it applies to one start only.
    settings->SetBoolean(QStringLiteral("RestoreDefaults"), false);

    TPromptOverrideList *prompts = GetPromptOverrides();
    // The prompts are registered before the reset below, so that the reset works on a filled list.
    for (const TPromptRow &row : PromptRows) {
        prompts->Register(QString::fromLatin1(row.name), QString::fromLatin1(row.description))
            ->SetDefaultAnswer(row.defaultAnswer);
    }
    if (m_restoreDefaults)
        ResetPromptAnswers();
    // Set last: if anything above throws, the settings do not count as loaded.
    m_dataSettingsLoaded = true;
}

void TApplicationData::SaveDataSettings()
{
    // Nothing of this run's data settings exists before they were loaded;
    // saving then would overwrite the stored ones with empty defaults.
    if (!m_dataSettingsLoaded)
        return;
}

void TApplicationData::ResetPromptAnswers()
{
    GetPromptOverrides()->ResetAll(*GetSettings());
}

// Login for callers that want a yes or no. A failure of type Exception becomes a message box;
// other exception types pass through to the caller.
bool TApplicationData::TryLogin()
{
    if (const auto &seam = ApplicationDataSeams().TryLogin)
        return seam();
    QString error;
    {
        // The scope ends before the message box opens, so the busy cursor is gone by the time the
        // user has to answer.
        BusyCursorScope busy;
        try {
            Login();
        } catch (const Exception &e) {
            error = e.Message();
        }
    }
    if (!error.isEmpty())
        ShowMessageBox(MessageKind::Error, error, MainForm());
    // The session's state decides, not the lack of an error: closing the login form without
    // logging in raises nothing but still gives false.
    return GetSessionManager()->LoggedIn();
}

// Called by TryLogin, by Reconnect and by the session itself before it needs a login. It can
// return normally without a login, so callers have to look at LoggedIn.
void TApplicationData::Login()
{
    TkxSessionManager *session = GetSessionManager();
    if (session->LoggedIn() || m_destroying)
        return;
    TqelSettings *settings = GetSettings();
    const QString defaultLocation = GetDefaultServiceLocation();
    const QString stored = settings->GetString(QStringLiteral("ServiceLoc"), defaultLocation);
    // A stored address equal to the default is replaced by the DefaultService flag and an empty
    // address, so the program follows the default if the content host changes. A missing value
    // reads as the default and takes the same path.
    if (stored.trimmed().compare(defaultLocation, Qt::CaseInsensitive) == 0) {
        settings->SetBoolean(QStringLiteral("DefaultService"), true);
        settings->SetString(QStringLiteral("ServiceLoc"), QString());
    }
    // Must run before LastUser and LastPassword are read below, since it may write both.
    if (settings->GetBoolean(QStringLiteral("LocalService"), false))
        ImportLocalServiceLogin();

    // A location that is already set wins; Reconnect relies on this.
    if (session->Location().trimmed().isEmpty()) {
        QString location = settings->GetString(QStringLiteral("ServiceLoc"), QString()).trimmed();
        // The stored address is used only when DefaultService is stored as false and the address
        // is not blank. With the flag missing, the default location is taken even if an address is
        // stored.
        if (settings->GetBoolean(QStringLiteral("DefaultService"), true) || location.isEmpty())
            location = defaultLocation;
        session->SetLocation(location);
    }

    const QString userName = settings->GetString(QStringLiteral("LastUser"), QString()).trimmed();
    const QString password = DecryptString(settings->GetString(QStringLiteral("LastPassword"), QString()).trimmed());
    // Attached before the first call to this location, so that the login itself is measured too.
    AttachCallLog(session->Location());

    // With either part missing the stored account is not tried and the login form opens directly.
    if (!userName.isEmpty() && !password.isEmpty()) {
        // Passes the current progress back in, so only the text changes.
        SetSplash(QStringLiteral("Logging in to web service..."), SplashForm() ? SplashForm()->Progress() : 0);
        try {
            session->Login(GetApplicationId(), userName, password);
        } catch (...) {
            // The login dialog follows.
        }
    }

    // Covers missing credentials, a failed attempt and an attempt that ended without an exception
    // but also without a login.
    if (!session->LoggedIn()) {
        TLoginForm form(MainForm());
        form.ShowModal();
    }
}

// Takes over the first user stored under the built-in server's registry key as the last user, and
// switches to the default service.
void TApplicationData::ImportLocalServiceLogin()
{
    TqelSettings *settings = GetSettings();
    // The flags are changed before the registry is read, so the import is not repeated even when
    // it finds no user.
    settings->SetBoolean(QStringLiteral("DefaultService"), true);
    settings->SetBoolean(QStringLiteral("LocalService"), false);
    TRegistry reg(HKEY_CURRENT_USER);
    const QString serverKey = u'\\' + QString::fromUtf16(ServersKey) + QString::fromUtf16(BuiltInServerName) + u'\\';
    if (!reg.OpenKeyReadOnly(serverKey))
        return;
    const QStringList users = reg.GetKeyNames();
    // The user's key is opened by its full path on the same registry object, replacing the server
    // key as the open one. The names must therefore be read first.
    if (users.isEmpty() || !reg.OpenKeyReadOnly(serverKey + users.first() + u'\\'))
        return;
    settings->SetString(QStringLiteral("LastUser"), users.first());
    settings->SetString(QStringLiteral("LastPassword"),
                        EncryptString(DecryptString(ReadRegStringDef(reg, QStringLiteral("Password"), QString()))));
}

// Logs off first because Login returns at once while a session is logged in.
void TApplicationData::Reconnect()
{
    Logoff();
    TqelSettings *settings = GetSettings();
    const QString defaultLocation = GetDefaultServiceLocation();
    const QString stored = settings->GetString(QStringLiteral("ServiceLoc"), defaultLocation);
    if (stored.compare(defaultLocation, Qt::CaseInsensitive) == 0) {
        settings->SetBoolean(QStringLiteral("DefaultService"), true);
        settings->SetString(QStringLiteral("ServiceLoc"), QString());
    }
    // The location is set here because Login keeps one that is not blank. The stored text was read
    // before the setting was emptied, so a custom address is still at hand. If it is blank and
    // DefaultService is off, Login falls back to the default.
    GetSessionManager()->SetLocation(settings->GetBoolean(QStringLiteral("DefaultService"), true) ? defaultLocation
                                                                                                 : stored);
    Login();
}

void TApplicationData::Logoff()
{
    // Tests the member instead of calling GetSessionManager, which would create a session just to
    // log it off.
    if (!m_sessionManager || !m_sessionManager->LoggedIn())
        return;
    // A failed logout is ignored: the destructor calls this too and must not throw, and Reconnect
    // goes on to a new login.
    try {
        m_sessionManager->Logout();
    } catch (...) {
    }
}

// Installs three handlers on the location's message object, replacing those of an earlier call.
// For a remote call they run in the order initialize, write, read.
void TApplicationData::AttachCallLog(const QString &location)
{
    TROMessage &message = GetRemoteMessage(location);
    // The message object belongs to others and may outlive this one. Each handler therefore checks
    // twice: lock fails once the cell is freed, and the pointer in it is null from the destructor
    // on.
    std::weak_ptr<TApplicationData *> self = m_self;
    message.OnInitializeMessage = [self](const QString &interfaceName, const QString &messageName) {
        if (auto data = self.lock(); data && *data)
            (*data)->CallLogInitialize(interfaceName, messageName);
    };
    message.OnWriteToStream = [self](const QByteArray &stream) {
        if (auto data = self.lock(); data && *data)
            (*data)->CallLogWrite(stream.size());
    };
    message.OnReadFromStream = [self](const QByteArray &stream) {
        if (auto data = self.lock(); data && *data)
            (*data)->CallLogRead(stream.size());
    };
}

// Opens a measurement; a non-empty m_callLogMethod marks it as open. There is one set of fields,
// so an unfinished measurement is overwritten by the next call.
void TApplicationData::CallLogInitialize(const QString &interfaceName, const QString &messageName)
{
    m_callLogMethod = interfaceName + u':' + messageName;
    m_callLogStart = TkxSessionManager::SystemTickCount();
}

void TApplicationData::CallLogWrite(qint64 size)
{
    // Assigned rather than added, so bytes left from a call that got no answer do not count
    // towards this one.
    m_callLogBytes = size;
}

// Closes the measurement and logs it. Sent and received bytes are added together: 1200 written and
// 3400 read are logged as 4600.
void TApplicationData::CallLogRead(qint64 size)
{
    // An answer with no open measurement is skipped.
    if (m_callLogMethod.isEmpty())
        return;
    // Kept in 32 unsigned bits, so the result stays right when the counter wraps: a start of
    // 0xFFFFFFF0 and an end of 0x10 give 0x20, or 32 ticks.
    const std::uint32_t duration = TkxSessionManager::SystemTickCount() - m_callLogStart;
    m_callLogBytes += size;
    LogRemoteCall(m_callLogMethod, m_callLogBytes, qint64(duration));
    m_callLogMethod.clear();
    m_callLogBytes = 0;
    m_callLogStart = 0;
}

// Recognises one remoting error by its message text and returns true only for that one. Static, so
// it can run without a data object.
bool TApplicationData::HandleHttpChannelError(const std::exception &error)
{
    const auto *remoting = dynamic_cast<const EROException *>(&error);
    // The message is lowercased before the comparison, so the text searched for has to stay in
    // lower case.
    if (!remoting || !remoting->Message().toLower().contains(QStringLiteral("wininet http channel (2)")))
        return false;
    // Only posts a message, so no dialog opens in the middle of error handling.
    PostMainWindowMessage(WM_WININET2_ERROR);
    return true;
}

void TApplicationData::ExecuteWinInet2Dialog()
{
    TaskDialog dialog;
    dialog.setObjectName(QStringLiteral("WinInet2Dialog"));
    dialog.SetTitle(QStringLiteral("Internet Configuration Problem"));
    dialog.SetMainIcon(TaskDialogIcon::Warning);
    dialog.SetInstruction(QStringLiteral("Internet is configured for Offline Viewing"));
    dialog.SetContent(
        QStringLiteral("Your Internet connection is currently configured for Offline Viewing. This is preventing the "
                       "program from working properly.\n\nTo fix this problem, please launch Internet Explorer. If "
                       "you are running Internet Explorer 7, press the ALT key to make Internet Explorer's menu bar "
                       "visible. Click the File menu, and ensure Work Offline is unchecked."),
        Qt::PlainText);
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    dialog.SetDefaultResult(mrOk);
    // The footer is markup, unlike the plain-text content above, so the address is escaped for the
    // attribute. Keep to one arg call: a second would take the "%20" inside the address for a
    // place marker.
    dialog.SetFooter(QStringLiteral("Click <a href=\"%1\">here</a> for more information on Offline Viewing.")
                         .arg(OfflineViewingArticle.toHtmlEscaped()));
    dialog.Execute(MainForm());
}

// Builds a signature block under two blank lines left for the user's own text. Details not yet
// stored appear as placeholders such as "Your City, State Postal Code", while the second address
// line and the fax are left out when empty.
QString TApplicationData::GetSupportMailBody()
{
    TqelSettings *settings = GetSettings();
    const auto setting = [settings](const char *name, const char *def) {
        return settings->GetString(QString::fromLatin1(name), QString::fromLatin1(def));
    };
    QStringList lines = {QString(), QString(), QStringLiteral("Sincerely,"), QString()};
    lines << setting("Contact", "Your Name") << setting("RegCompany", "Your Company Name")
          << setting("RegAddress1", "Your Address");
    const QString address2 = setting("RegAddress2", "");
    if (!address2.isEmpty())
        lines << address2;
    lines << setting("RegCity", "Your City") + QStringLiteral(", ") + setting("RegRegion", "State") + u' '
                 + setting("RegPostalCode", "Postal Code");
    lines << setting("RegCountry", "Your Country") << QString();
    lines << QStringLiteral("Phone: ") + setting("RegPhone", "Your Phone Number");
    const QString fax = setting("RegFax", "");
    if (!fax.isEmpty())
        lines << QStringLiteral("Fax: ") + fax;
    lines << QString();
    lines << QStringLiteral("Application: ") + GetTitle();
    lines << QStringLiteral("Application Version: ") + GetFileVersionText(GetAppFileName());
    QString body;
    // Each line, the last included, ends in CR LF, which the encoding below turns into "%0D%0A".
    for (const QString &line : lines)
        body += line + QStringLiteral("\r\n");
    // Percent-encoded as a whole, so that "&", "?" and "#" in the settings
    // stay part of the body of the mailto link.
    return QString::fromLatin1(QUrl::toPercentEncoding(body));
}

// Created on first use and owned here; callers must not keep the pointer beyond this object's
// life.
TkxSessionManager *TApplicationData::GetSessionManager()
{
    if (!m_sessionManager) {
        m_sessionManager = std::make_unique<TkxSessionManager>();
        std::weak_ptr<TApplicationData *> self = m_self;
        // Lets the session ask for a login when it needs one. Login calls GetSessionManager again
        // and gets this same object, because the member is set before the hook can run.
        m_sessionManager->OnBeforeSession = [self](TkxSessionManager &) {
            if (auto data = self.lock(); data && *data)
                (*data)->Login();
        };
    }
    return m_sessionManager.get();
}

TqelSettings *TApplicationData::GetSettings()
{
    if (!m_settings) {
        m_settings = std::make_unique<TqelSettings>();
        m_settings->SetRootKey(HKEY_CURRENT_USER);
        m_settings->SetKeyPath(QString::fromUtf16(ProgramKey));
    }
    return m_settings.get();
}

TqelSettings *TApplicationData::GetRankSettings()
{
    if (!m_rankSettings) {
        m_rankSettings = std::make_unique<TqelSettings>();
        m_rankSettings->SetRootKey(HKEY_CURRENT_USER);
        // "Rank" is appended without a separator, so ProgramKey has to end in a backslash for this
        // to be a subkey.
        m_rankSettings->SetKeyPath(QString::fromUtf16(ProgramKey) + QStringLiteral("Rank\\"));
    }
    return m_rankSettings.get();
}

TPromptOverrideList *TApplicationData::GetPromptOverrides()
{
    if (!m_promptOverrides) {
        m_promptOverrides = std::make_unique<TPromptOverrideList>();
        // The prompts use the same registry key as the general settings, so names in the two must
        // not clash.
        m_promptOverrides->SetRegistryKey(QString::fromUtf16(ProgramKey));
    }
    return m_promptOverrides.get();
}

TqelHistory *TApplicationData::GetHistory()
{
    if (!m_history)
        m_history = std::make_unique<TqelHistory>();
    return m_history.get();
}

TkxMessageDispatcher *TApplicationData::GetMessageDispatcher()
{
    if (!m_messageDispatcher)
        m_messageDispatcher = std::make_unique<TkxMessageDispatcher>();
    return m_messageDispatcher.get();
}

QString TApplicationData::GetTitle()
{
    // Also a folder name in GetDataFolder and GetReportExplorerRoot, so a new title changes both
    // paths.
    return QStringLiteral("KORV");
}

QString TApplicationData::GetShortTitle()
{
    return QStringLiteral("KORV");
}

QString TApplicationData::GetTitleForMenu()
{
    // In menu text a single "&" marks the shortcut letter; doubled, it is shown as itself: "A&B"
    // becomes "A&&B".
    return GetTitle().replace(u'&', QStringLiteral("&&"));
}

QString TApplicationData::GetShortTitleForMenu()
{
    return GetShortTitle().replace(u'&', QStringLiteral("&&"));
}

QString TApplicationData::GetProgramBaseName()
{
    // Drops only the last extension: "app.v2.exe" gives "app.v2".
    return QFileInfo(GetAppFileName()).completeBaseName();
}

// Prefers the local profile folder, then the roaming one, and creates the program's subfolder
// there. If neither gives a path, the program's own directory is returned without a subfolder.
QString TApplicationData::GetDataFolder()
{
    QString base;
    if (ShellFolderExists(ShellFolderKind::LocalAppData))
        base = GetShellFolder(ShellFolderKind::LocalAppData);
    else if (ShellFolderExists(ShellFolderKind::AppData))
        base = GetShellFolder(ShellFolderKind::AppData);
    if (base.isEmpty())
        return GetAppDir();
    const QString folder = base + CompanyFolder + u'/' + GetTitle() + u'/';
    QDir().mkpath(folder);
    return folder;
}

namespace {

// Creates the folder with any missing parents; an existing one is left as it is. The path is
// returned whether or not creation succeeded.
QString ForcedFolder(const QString &folder)
{
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString TApplicationData::GetCacheFolder()
{
    return ForcedFolder(GetDataFolder() + QStringLiteral("Cache/"));
}

QString TApplicationData::GetPrintingFolder()
{
    return ForcedFolder(GetDataFolder() + QStringLiteral("Printing/"));
}

QString TApplicationData::GetGridLayoutFolder()
{
    return ForcedFolder(GetDataFolder() + QStringLiteral("GridViews/"));
}

QString TApplicationData::GetStructureFolder()
{
    return ForcedFolder(GetDataFolder() + QStringLiteral("Structure/"));
}

// The user's InstallsPath setting wins over "Custom Installs" in the documents folder, or in the
// program's directory when there is no documents folder. Whichever is chosen gets a trailing
// delimiter and is created.
QString TApplicationData::GetInstallsFolder()
{
    const QString base = ShellFolderExists(ShellFolderKind::Personal) ? GetShellFolder(ShellFolderKind::Personal)
                                                                       : GetAppDir();
    const QString fallback = IncludeTrailingPathDelimiter(base) + QStringLiteral("Custom Installs/");
    return ForcedFolder(IncludeTrailingPathDelimiter(GetSettings()->GetString(QStringLiteral("InstallsPath"), fallback)));
}

QString TApplicationData::GetCommonFolder()
{
    // The fallback argument is evaluated even when the setting exists, so the data folder is
    // created either way. A stored common folder is not created here.
    const QString folder = GetSettings()->GetString(QStringLiteral("CommonFolder"), GetDataFolder());
    // From Windows Vista on, ordinary users cannot normally write below Program Files, so a stored
    // folder there gives way to the data folder when IsWindowsVista holds.
    if (folder.contains(QLatin1String("PROGRAM FILES"), Qt::CaseInsensitive) && IsWindowsVista())
        return GetDataFolder();
    return IncludeTrailingPathDelimiter(folder);
}

QString TApplicationData::GetCommonFilesFolder()
{
    return IncludeTrailingPathDelimiter(GetProgramFilesDir()) + QStringLiteral("Common Files/Solvane Technologies, Inc./");
}

QString TApplicationData::GetReportExplorerRoot()
{
    return IncludeTrailingPathDelimiter(GetShellFolder(ShellFolderKind::Personal)) + CompanyFolder + u'/' + GetTitle() + u'/';
}

void TApplicationData::CheckForUpdates()
{
    // Replaced by the update check.
}

void TApplicationData::ShowAvailableUpdate()
{
    // Replaced by the update wizard.
}

// Start-up checks and desktop alerts.
void TApplicationData::ShowAlert(int item, const QString &text)
{
    Q_UNUSED(item);
    Q_UNUSED(text);
}

QColor TApplicationData::GetAccentColor() const
{
    // Qt styles always draw themed, with one known colour scheme.
    const TMainForm *form = MainForm();
    // Without a main window the standard look is passed, which does not meet the condition in
    // AccentColorFor, so the result is PainterAccent.
    return AccentColorFor(true, form ? form->LookAndFeelKind() : TLookAndFeelKind::lfStandard, true,
                          form ? form->SkinName() : QString(), PainterAccent);
}

// Depends on its arguments alone. With themes on, lfOffice11 and the 2003 scheme, an empty skin
// name or one like "Office2007Blue" gives Office2003Accent; a skin named "Black" gives
// painterColor.
QColor TApplicationData::AccentColorFor(bool themesActive, TLookAndFeelKind kind, bool office2003Scheme,
                                        const QString &skinName, const QColor &painterColor)
{
    if (themesActive && kind == TLookAndFeelKind::lfOffice11 && office2003Scheme
        && (skinName.isEmpty() || skinName.toLower().contains(QStringLiteral("office2007"))))
        return Office2003Accent;
    return painterColor;
}

// Calls are dropped during destruction and while there is no main window; they are not kept for
// later.
void TApplicationData::LogRemoteCall(const QString &method, qint64 bytes, qint64 duration)
{
    if (m_destroying)
        return;
    if (TMainForm *form = MainForm())
        form->LogFrame()->InsertCall(method, bytes, duration);
}

} // namespace korv
