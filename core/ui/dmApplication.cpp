/*
 * Creates and owns the services the whole program shares, and runs its start-up and shutdown. The
 * constructor publishes the global reference, prepares types and rules, checks the connection and
 * then loads the data settings; the destructor saves them and takes everything down in order of
 * dependence. Saving is skipped unless loading was completed, and a pending request to restore
 * defaults makes the grid and printing loads pass over what is stored. Several models and the
 * printing objects are built on first use, so callers need no set-up call. Reports run through
 * OutputReport, which loads settings, applies the style, outputs and saves.
 */
#include "dmApplication.h"

#include "AtomicFile.h"
#include "UserFile.h"
#include "ContentTables.h"
#include "ProductFeatures.h"
#include "CrashReporter.h"
#include "DateTime.h"
#include "Exception.h"
#include "MachineSettings.h"
#include "PrivateMessage.h"
#include "QuickBooksStatus.h"
#include "ROExceptions.h"
#include "StartupChecks.h"
#include "uSessionModel.h"
#include "uVehicleState.h"
#include "WindowsFacts.h"
#include "dmDataAbstract.h"
#include "Registry.h"
#include "fLogin.h"
#include "fSplash.h"
#include "fUpdate.h"
#include "DownloadDialog.h"
#include "kxDiskCache.h"
#include "kxDocumentPaths.h"
#include "kxProductStructure.h"
#include "kxVehicleFavorites.h"
#include "kxDocuments_Intf.h"
#include "kxForums_Intf.h"
#include "kxProducts_Intf.h"
#include "kxForums_Intf.h"
#include "kxServiceCall.h"
#include "kxUsers_Intf.h"
#include "kxVehicleList.h"
#include "kxVehicles_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxServerManager.h"
#include "kxSessionManager.h"
#include "qelHistory.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "uUnopenedLink.h"
#include "widgets/DesktopOpen.h"
#include "uDataFolders.h"
#include "uProgramTitle.h"
#include "uPromptOverrides.h"
#include "uServiceLocation.h"
#include "uSettingKeys.h"
#include "uSupportMail.h"
#include "uUpdateCheck.h"
#include "widgets/DataGrid.h"
#include "widgets/DesktopAlert.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/PrintStyle.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <QTcpSocket>
#include <QUrl>

namespace korv {
namespace {

// Set at the start of the constructor and cleared at the end of the destructor, so code called
// from either still finds the object. It is null outside that span, and callers must allow for
// that.
TApplicationData *g_applicationData = nullptr;

const QColor Office2003Accent(0x00, 0x3D, 0xB2);
const QColor PainterAccent(0x00, 0x00, 0xFF);

// The wait happens on the calling thread, so this bounds how long one connection attempt holds up
// the start.
constexpr int InternetCheckTimeoutMs = 3000;
constexpr quint16 DefaultHttpPort = 80;
const QString OfflineViewingArticle =
    QStringLiteral("https://support.microsoft.com/search/results?query=work%20offline%20internet%20explorer");

struct TPromptRow {
    const char *name;
    const char *description;
    int defaultAnswer;
};

// LoadDataSettings registers the rows in this order and gives each entry its number as the default
// answer. The texts are read as Latin-1, so other characters would come out wrong.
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

// A copy of the older server entry under the current name, made once; the
// older entry stays for older versions of the program.
void MigrateServerEntry()
{
    // The leading backslash makes the path count from the root of HKEY_CURRENT_USER, as in
    // PrintingKey.
    const QString servers = u'\\' + QString::fromUtf16(ServersKey);
    const QString oldKey = servers + QStringLiteral("Solvane Technologies Web Service");
    const QString newKey = servers + QString::fromUtf16(BuiltInServerName);
    TRegistry reg(HKEY_CURRENT_USER);
    // The test for the new key makes this a one-time step: on later starts the new entry exists,
    // and copying again would put old values over changes made to it since.
    if (reg.KeyExists(oldKey) && !reg.KeyExists(newKey))
        reg.MoveKey(oldKey, newKey, false);
}

} // namespace

TApplicationData *ApplicationData()
{
    return g_applicationData;
}

IApplicationServices *ApplicationServices()
{
    // The same object as ApplicationData() returns, seen through its interface, and null whenever
    // that one is null.
    return g_applicationData;
}

TApplicationDataSeams &ApplicationDataSeams()
{
    // One shared set for the whole program, created on the first call. A function placed in it
    // takes over from the real connection check or login; see CheckInternetConnection and
    // TryLogin.
    static TApplicationDataSeams seams;
    return seams;
}

// Compares whole parameters without regard to case and skips unknown ones: "/debug" sets Debug,
// while "/Debug=1" sets nothing. The flags add up, so order and repetition do not matter.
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

// m_self is a shared slot holding this object's address. Alert handlers keep a weak reference to
// the slot, and the destructor empties it, so a late click can tell that the object is gone. When
// the user aborts the connection check the constructor returns early, and the object then exists
// without its data settings.
TApplicationData::TApplicationData()
    : m_self(std::make_shared<TApplicationData *>(this)), m_context(std::make_unique<TkxApplicationContext>())
{
    // Code run below (and the main window, still being created) reaches the
    // data module through the reference.
    g_applicationData = this;
    // In place before anything below can log in through the context, so a login that needs the
    // user has someone to ask.
    m_context->SetLoginPrompt(this);
    connect(m_context.get(), &TkxApplicationContext::RemoteCallLogged, this, &TApplicationData::LogRemoteCall);
    // Links of the lower layers' dialogs say so when no program takes them.
    InstallUnopenedLinkNotice();
    BusyCursorScope busy;
    // The account contract's types, which every login reads, and those of
    // the vehicle, document, product and forum services.
    kxUsers_Intf_Initialize();
    kxVehicles_Intf_Initialize();
    kxDocuments_Intf_Initialize();
    kxProducts_Intf_Initialize();
    kxForums_Intf_Initialize();
    // The typed tables' rules classes and the client rules the content
    // tables' data module gives its tables, before the module exists; and
    // the server-side rules of the product tables.
    ContentTables_Initialize();
    ProductFeatures_Initialize();
    uClientBusinessLogic_Initialize();
    MigrateServerEntry();
    // The id is kept because the destructor needs it to take the filter out again.
    m_crashFilterId = CrashReporter::Instance().AddFilter(&TApplicationData::HandleHttpChannelError);
    m_dataAbstract = std::make_unique<TDataAbstractData>(*m_context);
    // The factory is optional. Without one m_vehicleState stays null, which is why the later uses
    // test it first. The manufacturer list is created here at the latest and passed by reference,
    // so it has to outlive the vehicle state; the destructor resets the two in that order.
    if (const TVehicleStateFactory &factory = VehicleStateFactory()) {
        m_vehicleState = factory(*m_context, *GetManufacturers());
        m_context->SetVehicleState(m_vehicleState.get());
    }
    SetSplash(QString(), 25);

    // The first argument is the program itself and is dropped. Parsing comes before the connection
    // check because that check reads the NoInternetCheck flag.
    m_commandLineFlags = ParseCommandLine(QCoreApplication::arguments().mid(1));
    // The stored look is in place before anything of the start-up is shown.
    if (IApplicationWindow *window = ApplicationWindow())
        window->RestoreSkin();

    SetSplash(QString(), 30);
    // False only when the user chose Abort. Returning here leaves m_dataSettingsLoaded unset, so
    // the destructor does not write settings that were never read.
    m_internetAvailable = EnsureInternetConnection();
    if (!m_internetAvailable)
        return;

    SetSplash(QStringLiteral("Loading data settings..."), 45);
    LoadDataSettings();
}

// Each save has its own handler, so one that fails does not keep the next from running. An
// exception that left a destructor would end the program, hence the errors are only logged.
TApplicationData::~TApplicationData()
{
    // All that is saved on the way out reaches the hive file in one write.
    RegistryBatch shutdownWrites(HKEY_CURRENT_USER);
    try {
        SaveDataSettings();
    } catch (const std::exception &error) {
        qWarning("korv: the data settings were not saved: %s", error.what());
    }
    // The cache index, then the favourites: both are rewritten at every
    // shutdown, and neither before this run's data settings were loaded.
    if (m_dataSettingsLoaded) {
        try {
            // GetDiskCache builds the cache and reads its index if nothing in this run used it, so
            // the write starts from the stored index and not from an empty one.
            GetDiskCache()->SaveIndex();
        } catch (const std::exception &error) {
            qWarning("korv: the picture cache index was not saved: %s", error.what());
        }
        try {
            if (m_vehicleState)
                m_vehicleState->GetVehicleFavorites()->Save();
        } catch (const std::exception &error) {
            qWarning("korv: the favourite vehicles were not saved: %s", error.what());
        }
    }
    // Comes after the saves, while the context and the data module are both still whole.
    Logoff();
    m_dataAbstract.reset();
    // Precedes the teardown. The slot emptied next makes a click on an alert that is still open
    // return without using this object.
    m_context->SetDestroying();
    *m_self = nullptr;
    CrashReporter::Instance().RemoveFilter(m_crashFilterId);
    // The browser's state first, then the models it shares; the settings,
    // session, history, dispatcher and prompt overrides go with the context.
    m_context->SetVehicleState(nullptr);
    m_vehicleState.reset();
    m_manufacturers.reset();
    m_documentPaths.reset();
    m_vehicleList.reset();
    m_diskCache.reset();
    m_context.reset();
    // The reference is cleared only if it still points here; an instance created later keeps its
    // place.
    if (g_applicationData == this)
        g_applicationData = nullptr;
}

QString TApplicationData::GetDefaultServiceLocation()
{
    // The qualified name picks the free function. Without the korv:: the method would call itself
    // without end.
    return korv::GetDefaultServiceLocation();
}

// True means the start may go on, not that a connection was made: the NoInternetCheck flag and the
// Ignore answer give true as well. Abort is the one way to false, and it also records the choice
// in m_startupAborted. The loop has no limit on retries; it runs until one of these exits is
// taken.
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
        // No common buttons, so the three links are the only buttons offered.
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

bool TApplicationData::CheckInternetConnection()
{
    if (const auto &seam = ApplicationDataSeams().CheckInternetConnection)
        return seam();
    // The scheme is put in front so that QUrl can split host and port: a content host ending in
    // ":8080" is tried on port 8080, one without a port on 80.
    const QUrl url(QStringLiteral("http://") + GetContentHost());
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(DefaultHttpPort)));
    // Only a TCP connection is tried and no request is sent, so a true result says the host
    // accepts connections, not that its service answers. The call blocks until it connects, fails
    // or runs out of time.
    const bool connected = socket.waitForConnected(InternetCheckTimeoutMs);
    // Drops the connection at once instead of waiting for an orderly close; the result was taken
    // before.
    socket.abort();
    return connected;
}

void TApplicationData::LoadDataSettings()
{
    TqelSettings *settings = GetSettings();
    // The request to restore defaults works once: it is read into the member for this run and
    // cleared in the settings straight away, so the next start loads normally. It has to be read
    // before the printing settings and the prompts, which both depend on it.
    m_restoreDefaults = RestoreDefaultsSetting.Get(*settings);
    RestoreDefaultsSetting.Set(*settings, false);
    LoadPrintingSettings();
    if (m_vehicleState)
        m_vehicleState->LoadRecentVehicles();

    TPromptOverrideList *prompts = GetPromptOverrides();
    for (const TPromptRow &row : PromptRows) {
        prompts->Register(QString::fromLatin1(row.name), QString::fromLatin1(row.description))
            ->SetDefaultAnswer(row.defaultAnswer);
    }
    // After the loop, so every row of the table is registered by the time the answers are reset.
    if (m_restoreDefaults)
        ResetPromptAnswers();
    // Set last, so a load that threw part way does not count as done and SaveDataSettings then
    // writes nothing.
    m_dataSettingsLoaded = true;
}

void TApplicationData::SaveDataSettings()
{
    // Nothing of this run's data settings exists before they were loaded;
    // saving then would overwrite the stored ones with empty defaults.
    if (!m_dataSettingsLoaded)
        return;
    // A failure of one leaves the other to be saved.
    try {
        if (m_vehicleState)
            m_vehicleState->SaveRecentVehicles();
    } catch (const std::exception &error) {
        qWarning("korv: the recent vehicles were not saved: %s", error.what());
    }
    // Not caught here: the exception goes to the caller, and the destructor logs it. The recent
    // vehicles have had their turn by then.
    SavePrintingSettings();
}

void TApplicationData::ResetPromptAnswers()
{
    m_context->ResetPromptAnswers();
}

// Turns a failed login into a message box and a plain result. The answer comes from the session
// and not from the absence of an error, because a login can end without an exception and still
// leave nobody logged in.
bool TApplicationData::TryLogin()
{
    if (const auto &seam = ApplicationDataSeams().TryLogin)
        return seam();
    QString error;
    {
        // The message is kept in error until this block closes, so the busy cursor is gone before
        // the box is shown.
        BusyCursorScope busy;
        try {
            Login();
        } catch (const Exception &e) {
            error = e.Message();
        }
    }
    if (!error.isEmpty())
        ShowMessageBox(MessageKind::Error, error, ApplicationPopupParent());
    return GetSessionManager()->LoggedIn();
}

void TApplicationData::Login()
{
    m_context->Login();
}

void TApplicationData::LoginStarting()
{
    // The current progress is passed back unchanged, so only the text moves on; with no splash
    // form it is 0.
    SetSplash(QStringLiteral("Logging in to web service..."), SplashForm() ? SplashForm()->Progress() : 0);
}

// Blocks until the login form is closed and hands no result back.
void TApplicationData::PromptLogin(const QString &reason)
{
    TLoginForm form(ApplicationPopupParent());
    form.SetReason(reason);
    form.ShowModal();
}


void TApplicationData::Reconnect()
{
    m_context->Reconnect();
}

void TApplicationData::Logoff()
{
    m_context->Logoff();
}

// A filter for the crash reporter: true claims the error, false leaves it to the usual handling.
// It claims just the remoting errors whose message names the channel error below.
bool TApplicationData::HandleHttpChannelError(const std::exception &error)
{
    // The cast works on the address, so another exception type gives null instead of a throw. The
    // message is lowered before the search, which means the text looked for must itself stay in
    // lower case.
    const auto *remoting = dynamic_cast<const EROException *>(&error);
    if (!remoting || !remoting->Message().toLower().contains(QStringLiteral("wininet http channel (2)")))
        return false;
    // Posted and not handled on the spot, so the filter returns at once and no dialog runs inside
    // error handling. ExecuteWinInet2Dialog holds the explanation for this problem.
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
    // The footer is rich text, unlike the content above, so the address is escaped before it goes
    // into the attribute; a quote or ampersand in it could otherwise break the link.
    dialog.SetFooter(QStringLiteral("Click <a href=\"%1\">here</a> for more information on Offline Viewing.")
                         .arg(OfflineViewingArticle.toHtmlEscaped()));
    dialog.Execute(ApplicationPopupParent());
}

QString TApplicationData::GetSupportMailBody()
{
    return SupportMailBody(*GetSettings());
}

// The session manager belongs to the context, as do the settings, prompt overrides, history and
// dispatcher the getters below return. None of these pointers may be used after the destructor has
// reset m_context.
TkxSessionManager *TApplicationData::GetSessionManager()
{
    return m_context->GetSessionManager();
}

TqelSettings *TApplicationData::GetSettings()
{
    return m_context->GetSettings();
}

TqelSettings *TApplicationData::GetRankSettings()
{
    return m_context->GetRankSettings();
}

TPromptOverrideList *TApplicationData::GetPromptOverrides()
{
    return m_context->GetPromptOverrides();
}

TqelHistory *TApplicationData::GetHistory()
{
    return m_context->GetHistory();
}

TkxMessageDispatcher *TApplicationData::GetMessageDispatcher()
{
    return m_context->GetMessageDispatcher();
}

namespace {

} // namespace

TkxVehicleList *TApplicationData::GetVehicleList()
{
    return SessionModel(m_vehicleList, GetSessionManager());
}

// Built on the first call and kept. The constructor may be that first caller, when it passes the
// list to the vehicle state factory, so this must not need anything set up later than the context.
TkxManufacturerList *TApplicationData::GetManufacturers()
{
    if (!m_manufacturers) {
        m_manufacturers = std::make_unique<TkxManufacturerList>();
        m_manufacturers->SetSessionManager(GetSessionManager());
    }
    return m_manufacturers.get();
}

TkxDocumentPaths *TApplicationData::GetDocumentPaths()
{
    if (!m_documentPaths) {
        // Prepared in a local and moved to the member only when complete. If a step throws, the
        // member stays null and the next call starts over instead of returning a half-prepared
        // object.
        auto paths = std::make_unique<TkxDocumentPaths>();
        paths->SetSessionManager(GetSessionManager());
        paths->SetBasePath(IncludeTrailingPathDelimiter(GetCommonFolder()));
        // The setting wins, and the content host fills in when it is empty. The loop takes off all
        // trailing slashes and not just one, so a server given as "host//" is stored as "host".
        QString server = ContentFileServerSetting.Get(*GetSettings());
        if (server.isEmpty())
            server = QStringLiteral("http://") + GetContentHost();
        while (server.endsWith(u'/'))
            server.chop(1);
        paths->SetServerAddress(server);
        paths->SetProgressFactory([] { return std::make_unique<TDownloadDialog>(); });
        m_documentPaths = std::move(paths);
    }
    return m_documentPaths.get();
}

TkxDiskCache *TApplicationData::GetDiskCache()
{
    if (!m_diskCache) {
        // Kept in a local until the index is read, for the same reason as in GetDocumentPaths: a
        // failed load leaves no half-made cache behind.
        auto cache = std::make_unique<TkxDiskCache>();
        cache->SetFolder(CacheFolder());
        cache->SetIndexFileName(QStringLiteral("cache.dat"));
        cache->SetCapacity(250);
        // LoadIndex takes no arguments, so the folder and the file name have to be set before it.
        cache->LoadIndex();
        m_diskCache = std::move(cache);
    }
    return m_diskCache.get();
}

QString TApplicationData::GetInstallsFolder()
{
    return InstallsFolder(*GetSettings());
}

QString TApplicationData::GetCommonFolder()
{
    return CommonFolder(*GetSettings());
}

// Leaves the details in three members because the user's click on the alert comes later, when
// ShowAvailableUpdate reads them. Errors are not caught here; RunStartupChecks reports them. When
// there is no update the members are left as they were.
void TApplicationData::CheckForUpdates()
{
    BusyCursorScope busy;
    const std::optional<TAvailableUpdate> update = RunUpdateCheck(*GetSessionManager(), *GetSettings());
    if (!update)
        return;
    m_updateAddress = update->DownloadUrl;
    m_updateVersion = update->Version;
    m_updateNotes = update->WhatsNew;
    ShowAlert(3, QStringLiteral("New updates are available for %1. Click here to see what's new and download updates.")
                     .arg(ProgramTitle()));
}

void TApplicationData::ShowAvailableUpdate()
{
    // The destructor clears the stored update however the wizard ends, by an exception too. The
    // object is declared before the wizard and is therefore destroyed after it, so the details
    // last as long as the form.
    struct ForgetUpdate {
        TApplicationData *data;
        ~ForgetUpdate()
        {
            data->m_updateVersion.clear();
            data->m_updateAddress.clear();
            data->m_updateNotes.clear();
        }
    } forget{this};
    TUpdatesForm wizard(ApplicationPopupParent());
    wizard.ShowAvailableUpdate(m_updateVersion, m_updateAddress, m_updateNotes);
    wizard.ShowModal();
}

// Start-up checks and desktop alerts ---------------------------------------------

namespace {

const QString HelpFileName = QStringLiteral("KORV.chm");
const QString LargeFontsText = QStringLiteral(
    "You are running Windows with large fonts, which may distort program screens. Click here to learn how to "
    "disable this setting.");
const QString OldWindowsText = QStringLiteral(
    "You are running an outdated and unsupported version of Windows. Features may be disabled. Please upgrade to "
    "Windows 2000, XP, or greater.");
const QString QuickBooksNotRunningText = QStringLiteral(
    "QuickBooks is not running. This will slow down %1 when accessing QuickBooks data. Click here to launch "
    "QuickBooks now.");
const QString WeeklyReportText = QStringLiteral(
    "Your NPD report for the previous week is ready to be submitted. Please take a moment and click here to submit "
    "your report to the NPD Group.");
const QString GridResetText = QStringLiteral(
    "Your %1 data grid customizations have been reset to reflect newly added data grid columns.");

// Kept as plain values so the alert table stays constant data; ShowAlert turns them into actions
// when the click comes.
enum class TAlertClick { None, OpenForum, ShowUpdate, StartQuickBooks, OpenHelp, RunReport };

struct TAlertItem {
    int item;
    const char *caption;
    int picture;
    TAlertClick click;
};

// Links an alert number to its caption, its picture in Images32 and the action of a click. A
// number without a row, such as the 0 that LoadPrintingSettings passes, shows the caller's caption
// with no picture and no action. The caption of row 2 is empty, so a title there must come from
// the caller.
const TAlertItem AlertItems[] = {
    {2, "", 48, TAlertClick::OpenForum},
    {3, "Updates Available", 67, TAlertClick::ShowUpdate},
    {4, "QuickBooks is Not Running", 105, TAlertClick::StartQuickBooks},
    {5, "Large Fonts Detected", 115, TAlertClick::OpenHelp},
    {6, "Outdated Windows Detected", 43, TAlertClick::None},
    {8, "Report Ready for Submission", 129, TAlertClick::RunReport},
    {9, "Error Loading Structure from Cache", 43, TAlertClick::None},
};

const TAlertItem *FindAlertItem(int item)
{
    for (const TAlertItem &row : AlertItems) {
        if (row.item == item)
            return &row;
    }
    return nullptr;
}

// Only web addresses go to the browser.
void OpenWebAddress(const QString &address)
{
    const QUrl url(address);
    // QUrl gives the scheme in lower case, so one typed in capitals passes too. An address without
    // a scheme opens nothing, and no message says so.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        OpenLinkOrShowAddress(url, ApplicationPopupParent());
}

QString GridLayoutFile(const QString &name)
{
    // The parts are joined without a separator, so the folder must end in one. The name "Invoice"
    // gives InvoiceView.dat here and InvoiceFilter.dat below; the suffixes keep the two files of
    // one grid apart.
    return GridLayoutFolder() + name + QStringLiteral("View.dat");
}

QString GridFilterFile(const QString &name)
{
    return GridLayoutFolder() + name + QStringLiteral("Filter.dat");
}

} // namespace

// Creates the alert object once, with this object as its Qt parent, which deletes it; that is why
// the destructor does not. The status bar is looked up on each call and not just at creation,
// because the main window may not exist yet when the first alert is shown.
DesktopAlert *TApplicationData::GetDesktopAlert()
{
    if (!m_desktopAlert) {
        m_desktopAlert = new DesktopAlert(this);
        m_desktopAlert->SetDuration(15000);
        m_desktopAlert->SetTransparency(10);
    }
    // The alerts stack above the main window's status bar, not over its panels.
    if (IApplicationWindow *window = ApplicationWindow(); window && window->PopupParent())
        m_desktopAlert->SetKeepClearOf(window->PopupParent()->findChild<QWidget *>(QStringLiteral("StatusBar")));
    return m_desktopAlert;
}

void TApplicationData::ShowAlert(int item, const QString &text, const QString &caption)
{
    const TAlertItem *row = FindAlertItem(item);
    // A caption from the caller beats the one in the table.
    const QString title = row && caption.isEmpty() ? QString::fromLatin1(row->caption) : caption;
    const QIcon icon = row ? Images32().Icon(row->picture) : QIcon();
    std::function<void()> onClick;
    const TAlertClick click = row ? row->click : TAlertClick::None;
    if (click != TAlertClick::None) {
        // The click may come long after this call returns, when the object could be gone. The
        // handler therefore holds only the weak reference and a copy of the action, and looks at
        // both the slot and the pointer in it before doing anything.
        std::weak_ptr<TApplicationData *> self = m_self;
        onClick = [self, click] {
            auto data = self.lock();
            if (!data || !*data)
                return;
            switch (click) {
            case TAlertClick::OpenForum:
                // The outside forum site that feeds the Community section.
                OpenWebAddress(ForumSiteAddressSetting.Get(*(*data)->GetSettings()) + u'/');
                break;
            case TAlertClick::ShowUpdate:
                (*data)->ShowAvailableUpdate();
                break;
            case TAlertClick::StartQuickBooks:
                StartQuickBooks();
                break;
            case TAlertClick::OpenHelp:
                // The help file is not part of every installation; topics
                // cannot be addressed from outside, so the file opens.
                if (const QString help = GetAppDir() + HelpFileName; QFileInfo::exists(help))
                    OpenWithDesktopOrNotify(QUrl::fromLocalFile(help), ApplicationPopupParent());
                break;
            case TAlertClick::RunReport:
                // Goes through the window's own action, so the click does the same as choosing
                // that command. With no window, or no action of that name, nothing happens.
                if (IApplicationWindow *window = ApplicationWindow()) {
                    if (QAction *action = window->Action(QStringLiteral("NpdReportAction")))
                        action->trigger();
                }
                break;
            case TAlertClick::None:
                break;
            }
        };
    }
    GetDesktopAlert()->Show(title, text, icon, std::move(onClick));
}

void TApplicationData::RunStartupChecks()
{
    TqelSettings *settings = GetSettings();
    // Read once, so the update check and the weekly report check judge by the same moment.
    const TDateTime now = StartupCheckNow();
    if (IsUpdateCheckDue(LastUpdateCheckSetting.Get(*settings), now)) {
        // An update service that cannot be reached must not cost the user
        // the other checks: the error is reported as any unhandled one, and
        // the check stays due for the next start.
        try {
            if (const auto &seam = StartupCheckSeams().CheckForUpdates)
                seam();
            else
                CheckForUpdates();
        } catch (...) {
            CrashReporter::Instance().HandleException(std::current_exception());
        }
    }
    // From here on the checks are independent of each other, and several alerts can come up in one
    // start.
    if (IsLargeFonts(WindowsFacts().ScreenPixelsPerInch()))
        ShowAlert(5, LargeFontsText);
    if (WindowsFacts().IsWin9xPlatform())
        ShowAlert(6, OldWindowsText);
    CheckQuickBooksRunning();
    CheckWeeklyReport(now);
}

// Says something only when QuickBooks is configured, installed and not running. The tests run in
// that order, and the busy cursor covers only what follows the first two.
void TApplicationData::CheckQuickBooksRunning()
{
    if (!IsQuickBooksConfigured() || !IsQuickBooksInstalled())
        return;
    BusyCursorScope busy;
    if (IsQuickBooksRunning())
        return;
    // The setting picks the reaction: 0, also used when nothing is stored, shows the alert, 1
    // starts QuickBooks without asking, and any other value keeps quiet.
    switch (GetSettings()->GetInteger(QStringLiteral("QBPrompt"), 0)) {
    case 0:
        ShowAlert(4, QuickBooksNotRunningText.arg(ProgramTitle()));
        break;
    case 1:
        StartQuickBooks();
        break;
    default:
        break;
    }
}

// Uses the login result without testing it, so it must run after a login has supplied one. The
// alert appears only if every condition holds: QuickBooks configured, a report due since the last
// submission, and all of the account settings filled in.
void TApplicationData::CheckWeeklyReport(TDateTime now)
{
    if (!IsQuickBooksConfigured())
        return;
    if (!IsWeeklyReportDue(GetSessionManager()->LoginResult()->LastNPDSubmission, now))
        return;
    TqelSettings *settings = GetSettings();
    // One empty value is enough to leave without an alert.
    for (const char *name : {"NPDId", "NPDUsername", "NPDPassword"}) {
        if (settings->GetString(QString::fromLatin1(name), QString()).isEmpty())
            return;
    }
    ShowAlert(8, WeeklyReportText);
}

// Grid layouts and drawing helpers ------------------------------------------------

void TApplicationData::LoadGridLayout(DataGrid *view, const QString &name, const QString &captionWord,
                                      const QString &revision, const QString &revisionSetting)
{
    TqelSettings *settings = GetSettings();
    // With advanced grids off, or in a run that restores defaults, the view keeps the layout it
    // already has and no file is read.
    if (!AdvancedGridsSetting.Get(*settings) || m_restoreDefaults)
        return;
    if (!revisionSetting.isEmpty()) {
        const QString stored = settings->GetString(revisionSetting, QString());
        // No stored revision lets the load go on, since there is nothing to compare. A stored one
        // that differs, case aside, means the saved layout belongs to another set of columns: the
        // user is told and neither layout nor filter is loaded. The stored revision is not changed
        // here; SaveGridLayout does that.
        if (!stored.isEmpty() && stored.compare(revision, Qt::CaseInsensitive) != 0) {
            ShowMessageBox(MessageKind::Information, GridResetText.arg(captionWord.toLower()), ApplicationPopupParent());
            return;
        }
    }
    // The revision setting decides; the revision inside the file is only
    // what the last save wrote.
    QString error;
    // Only an unreadable file is an error; with the other results the method goes on to the
    // filter.
    if (view->RestoreLayoutFromFile(GridLayoutFile(name), QString(), &error) == LayoutRestore::Unreadable)
        throw Exception(error);
    // The filter criteria stored on their own; a damaged file is reported
    // and leaves the view's filter as the layout gave it.
    const QString filterFile = GridFilterFile(name);
    QByteArray filter;
    QString reason;
    // The layout comes first and the filter second, so criteria from the filter file replace those
    // the layout brought. A missing file is normal and leaves the layout's own.
    switch (ReadUserFile(filterFile, &filter, &reason)) {
    case UserFileRead::Missing:
        break;
    case UserFileRead::Failed:
        throw Exception(QStringLiteral("Cannot read the grid filter \"%1\": %2").arg(filterFile, reason));
    case UserFileRead::Read:
        try {
            view->RestoreFilter(filter);
        } catch (const Exception &e) {
            // Thrown again with the file name in front, so the report tells which file is damaged.
            throw Exception(QStringLiteral("\"%1\": %2").arg(filterFile, e.Message()));
        }
        break;
    }
}

// Writes the layout, then the filter, and the revision setting last. If either file fails, the
// exception leaves the old revision in the settings, so they never claim a revision whose files
// were not written by this call. LoadGridLayout compares against that setting on the next load.
void TApplicationData::SaveGridLayout(DataGrid *view, const QString &name, const QString &revision,
                                      const QString &revisionSetting)
{
    const QString fileName = GridLayoutFile(name);
    QString error;
    if (!view->SaveLayoutToFile(fileName, revision, &error))
        throw Exception(QStringLiteral("The grid layout \"%1\" could not be saved: %2").arg(fileName, error));
    const QString filterName = GridFilterFile(name);
    if (!WriteFileAtomically(filterName, view->SaveFilter(), &error))
        throw Exception(QStringLiteral("The grid filter \"%1\" could not be saved: %2").arg(filterName, error));
    if (!revisionSetting.isEmpty())
        GetSettings()->SetString(revisionSetting, revision);
}

QColor TApplicationData::GetAccentColor() const
{
    // Qt styles always draw themed, with one known colour scheme.
    const IApplicationWindow *window = ApplicationWindow();
    // A dark look supplies a link colour of its own: the painter's blue does not read on it.
    const QPalette palette = QGuiApplication::palette();
    // Lightness runs from 0 to 255, so 128 splits dark from light: a white base (255) gives the
    // fixed blue, a base of lightness 30 gives the palette's link colour.
    const QColor painter = palette.color(QPalette::Base).lightness() < 128 ? palette.color(QPalette::Link) : PainterAccent;
    // Without a main window the standard look and an empty skin name stand in, which always leads
    // to the painter's colour.
    return AccentColorFor(true, window ? window->LookAndFeelKind() : TLookAndFeelKind::lfStandard, true,
                          window ? window->SkinName() : QString(), painter);
}

// Depends on its arguments alone, so the choice can be worked out without a window. The fixed
// Office colour needs an active theme, the lfOffice11 look, the 2003 scheme and a skin name that
// is empty or contains "office2007" in any case. A skin named "Office2007Blue" gets it, one named
// "Black" gets painterColor.
QColor TApplicationData::AccentColorFor(bool themesActive, TLookAndFeelKind kind, bool office2003Scheme,
                                        const QString &skinName, const QColor &painterColor)
{
    if (themesActive && kind == TLookAndFeelKind::lfOffice11 && office2003Scheme
        && (skinName.isEmpty() || skinName.toLower().contains(QStringLiteral("office2007"))))
        return Office2003Accent;
    return painterColor;
}

// Receives the context's RemoteCallLogged signal. Calls reported while the program is being taken
// down are dropped, as are those made before there is a main window.
void TApplicationData::LogRemoteCall(const QString &method, qint64 bytes, qint64 duration)
{
    if (IsDestroying())
        return;
    if (IApplicationWindow *window = ApplicationWindow())
        window->LogRemoteCall(method, bytes, duration);
}

// Printing -----------------------------------------------------------------------

namespace {

// Changing this text makes LoadPrintingSettings pass over what earlier runs stored, with a notice
// to the user; SavePrintingSettings then stores the new text. Change it when stored printing
// settings no longer fit the program.
const QString PrinterRevision = QStringLiteral("{C1AB965A-2937-4EC5-81BE-F1985AD187C0}");
const QString PrintStylesFileName = QStringLiteral("PrintStyles2.dat");
constexpr int BottomMarginWithFooter = 790;
constexpr int BottomMarginWithoutFooter = 500;

// A key below the program's "Printing\" key, from the registry's root.
QString PrintingKey(const QString &name)
{
    return u'\\' + QString::fromUtf16(ProgramKey) + QStringLiteral("Printing\\") + name + u'\\';
}

bool IsPrinterRevision(const QString &revision)
{
    // An empty revision counts as a match, so a user who has never saved printer settings gets no
    // notice about a reset.
    return revision.isEmpty() || revision.compare(PrinterRevision, Qt::CaseInsensitive) == 0;
}

// The background picture of the default style: the program title written
// faintly across the page.
QImage MakeWatermark(const QString &title)
{
    QImage picture(640, 640, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn;
    // transparent lets the page show around the letters.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Arial"));
    // The size is in pixels, so the text fills the same part of the picture whatever the screen's
    // resolution.
    font.setPixelSize(150);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xEC, 0xEC, 0xEC));
    // The origin moves to the middle first and is turned afterwards; the other way round, the
    // shift itself would be turned. The text box runs from -400 to 400 and -100 to 100, so it is
    // centred on that point and rises from bottom left to top right. Its 800 pixels are wider than
    // the 640 of a side but fit the diagonal of about 905.
    painter.translate(picture.rect().center());
    painter.rotate(-45);
    painter.drawText(QRect(-400, -100, 800, 200), Qt::AlignCenter, title);
    return picture;
}

} // namespace

// Builds all printing objects together, and the style manager stands for the whole set in the test
// below. The engine is made before the component printer, which is given a pointer to it. Each
// printing getter calls this first, so any of them may be the first one used.
void TApplicationData::CreatePrintingComponents()
{
    if (m_printStyleManager)
        return;
    m_printStyleManager = std::make_unique<TPrintStyleManager>();
    // Letter paper with the page's default distances.
    m_defaultPrintStyle = m_printStyleManager->AddStyle(QStringLiteral("Default"));
    m_defaultPrintStyle->PageHeader().Font = QFont(QStringLiteral("Arial"), 8);
    m_defaultPrintStyle->PageFooter().Font = QFont(QStringLiteral("Arial"), 8);
    m_defaultPrintStyle->SetBackgroundPicture(MakeWatermark(ProgramTitle()));
    m_printEngine = std::make_unique<TPrintEngine>();
    m_printEngine->SetActive(true);
    m_printEngine->SetPreviewWindowStyle(TPreviewWindowStyle::Ribbon);
    m_componentPrinter = std::make_unique<TComponentPrinter>();
    m_componentPrinter->SetEngine(m_printEngine.get());
    m_printExplorer = std::make_unique<TReportExplorer>();
}

TPrintStyleManager *TApplicationData::GetPrintStyleManager()
{
    CreatePrintingComponents();
    return m_printStyleManager.get();
}

TPrintStyle *TApplicationData::DefaultPrintStyle()
{
    CreatePrintingComponents();
    return m_defaultPrintStyle;
}

TComponentPrinter *TApplicationData::GetComponentPrinter()
{
    CreatePrintingComponents();
    return m_componentPrinter.get();
}

TPrintEngine *TApplicationData::GetPrintEngine()
{
    CreatePrintingComponents();
    return m_printEngine.get();
}

TReportExplorer *TApplicationData::GetPrintExplorer()
{
    CreatePrintingComponents();
    return m_printExplorer.get();
}

namespace {

QString PrinterSettingsError(const Exception &e)
{
    QString className = ExceptionClassName(e);
    // The prefix "korv::" is six characters long, so "korv::EPrintingError" is shown as
    // "EPrintingError".
    if (className.startsWith(QLatin1String("korv::")))
        className.remove(0, 6);
    return QStringLiteral("There was an error loading your printer settings:\n") + className + QStringLiteral(": ")
           + e.Message();
}

// Loads the styles file; one that cannot be used leaves the styles as they
// are and gives what to tell the user. A damaged file is replaced at
// shutdown; what is no file at all (a folder, a pipe) is left as it is.
QString LoadPrintStyles(TPrintStyleManager &styles, const QString &fileName, bool &leaveFile)
{
    // An empty result means success. Only printing errors are handled here; any other exception
    // goes on to LoadPrintingSettings, which stops loading there.
    try {
        styles.LoadFromFile(fileName);
        return QString();
    } catch (const EPrintingError &e) {
        // The caller keeps this as m_printStylesUnread, which stops SavePrintingSettings from
        // writing the file. A damaged regular file gives false and is replaced; a folder of that
        // name gives true.
        leaveFile = !QFileInfo(fileName).isFile();
        return e.Message() + QStringLiteral(". The default print styles are used.");
    }
}

} // namespace

void TApplicationData::LoadPrintingSettings()
{
    // The fonts and the explorer's folder are set before the early returns below, so they hold
    // even when the stored settings are passed over.
    TPrintStyle *style = DefaultPrintStyle();
    style->PageHeader().Font.setFamily(QStringLiteral("Arial"));
    style->PageFooter().Font.setFamily(QStringLiteral("Arial"));
    GetPrintExplorer()->SetRootFolder(ReportExplorerRoot());
    if (m_restoreDefaults)
        return;
    // Settings of another revision are left unread, and neither unread flag is set here, so the
    // next save replaces them and records the current revision.
    if (!IsPrinterRevision(GetSettings()->GetString(QStringLiteral("PrinterRevision"), QString()))) {
        ShowMessageBox(MessageKind::Information,
                       QStringLiteral("Your printer settings have been reset to reflect changes to print outs and "
                                      "reports."),
                       ApplicationPopupParent());
        return;
    }
    QString error;
    QString stylesError;
    {
        BusyCursorScope busy;
        // The store that fails is rewritten at shutdown; the ones after it
        // were never read and are kept as they are.
        int read = 0;
        // The counter tells how far loading came. If the printer fails, read is 0 and both flags
        // are set, so styles and explorer are kept. If an error gets out of the styles, read is 1
        // and only the explorer is kept. If the explorer fails, read is 2 and this handler
        // protects nothing more.
        try {
            GetComponentPrinter()->LoadFromRegistry(PrintingKey(QStringLiteral("Printer")));
            read = 1;
            stylesError = LoadPrintStyles(*GetPrintStyleManager(), PrintingFolder() + PrintStylesFileName,
                                          m_printStylesUnread);
            read = 2;
            GetPrintEngine()->SetRegistryPath(PrintingKey(QStringLiteral("Engine")));
            GetPrintExplorer()->LoadFromRegistry(PrintingKey(QStringLiteral("Explorer")));
        } catch (const Exception &e) {
            // The old value takes part because LoadPrintStyles may already have set the flag for a
            // path that is not a file.
            m_printStylesUnread = m_printStylesUnread || read < 1;
            m_printExplorerUnread = read < 2;
            error = PrinterSettingsError(e);
        }
    }
    // What was loaded before the error stays.
    if (!error.isEmpty())
        ShowMessageBox(MessageKind::Error, error, ApplicationPopupParent());
    // The start goes on with the default styles; a word is enough.
    if (!stylesError.isEmpty())
        ShowAlert(0, stylesError, QStringLiteral("Print Styles"));
}

void TApplicationData::SavePrintingSettings()
{
    BusyCursorScope busy;
    GetComponentPrinter()->SaveToRegistry(PrintingKey(QStringLiteral("Printer")));
    // What was never read is not written, since the objects hold only defaults and saving them
    // would replace the user's stored settings.
    if (!m_printStylesUnread)
        GetPrintStyleManager()->SaveToFile(PrintingFolder() + PrintStylesFileName);
    if (!m_printExplorerUnread)
        GetPrintExplorer()->SaveToRegistry(PrintingKey(QStringLiteral("Explorer")));
    // Written after the stores, so a save that throws before this line leaves the earlier revision
    // in the settings.
    GetSettings()->SetString(QStringLiteral("PrinterRevision"), PrinterRevision);
}

void TApplicationData::PreviewReport(TReportLink *link, bool withHeaderFooter, bool withBackground,
                                     TOutputProgressWindow *progress)
{
    // OutputReport takes the background before the header and footer, the reverse of this method's
    // own order. Both are bool, so the compiler would not notice a mix-up.
    OutputReport(link, true, withBackground, withHeaderFooter, progress);
}

void TApplicationData::PrintReport(TReportLink *link, bool withHeaderFooter, bool withBackground)
{
    OutputReport(link, false, withBackground, withHeaderFooter);
}

void TApplicationData::OutputReport(TReportLink *link, bool preview, bool withBackground, bool withHeaderFooter,
                                    TOutputProgressWindow *progress)
{
    // Remembered because the link must leave the preparation with the component it came with; it
    // is put back on the normal path and on the error path alike.
    QObject *component = link->Component();
    try {
        // This style is one object shared by all reports, so the footer, margin and background are
        // set anew for each output. Otherwise a report would inherit them from the one before.
        TPrintStyle *style = DefaultPrintStyle();
        if (withHeaderFooter) {
            style->PageHeader().CenterText = QString::fromUtf16(PageOfPagesMacro);
            style->PageHeader().RightText = QString::fromUtf16(DatePrintedMacro);
            style->PageFooter().CenterText = GetPrintDisclaimer();
            style->Page().MarginBottom = BottomMarginWithFooter;
        } else {
            style->PageFooter().ClearTexts();
            style->Page().MarginBottom = BottomMarginWithoutFooter;
        }
        style->SetBackgroundMode(withBackground ? TBackgroundMode::Picture : TBackgroundMode::None);
        // Settings first, style second: the fonts, title and date applied by ApplyReportLinkStyle
        // then win over anything the stored link settings contain.
        LoadReportLinkSettings(link);
        ApplyReportLinkStyle(link);
        const IApplicationWindow *window = ApplicationWindow();
        const bool ribbonVisible = window && window->RibbonVisible();
        // The preview follows the main window: a ribbon there gives a ribbon here. Without a
        // window it is the Advanced style.
        GetPrintEngine()->SetPreviewWindowStyle(ribbonVisible ? TPreviewWindowStyle::Ribbon
                                                              : TPreviewWindowStyle::Advanced);
    } catch (...) {
        link->SetComponent(component);
        throw;
    }
    link->SetComponent(component);
    if (preview)
        GetComponentPrinter()->Preview(*link, ApplicationPopupParent(), progress);
    else
        GetComponentPrinter()->Print(*link, true, ApplicationPopupParent());
    // Saved after the output, so the printer and orientation in force by then become the starting
    // point of the next report. If the output throws, nothing is saved.
    SaveReportLinkSettings(link);
}

void TApplicationData::ApplyReportLinkStyle(TReportLink *link)
{
    link->SetComponentPrinter(GetComponentPrinter());
    link->SetStyleManager(GetPrintStyleManager());
    QFont titleFont(QStringLiteral("Arial"), 14);
    titleFont.setBold(true);
    link->SetReportTitleFont(titleFont);
    link->SetCreationDate(QDateTime::currentDateTime());
    // Changed on a copy and set back, so the link keeps its own size and weight and only the
    // family is replaced.
    QFont font = link->Font();
    font.setFamily(QStringLiteral("Arial"));
    link->SetFont(font);
    // A grid link prints none of the grid's on-screen background pictures.
    if (auto *grid = dynamic_cast<TGridReportLink *>(link))
        grid->SetAutoWidth(true);
}

void TApplicationData::LoadReportLinkSettings(TReportLink *link)
{
    TqelSettings *settings = GetSettings();
    // With settings of another revision the link keeps its printer, page set-up and orientation as
    // they are.
    if (!IsPrinterRevision(settings->GetString(QStringLiteral("PrinterRevision"), QString())))
        return;
    BusyCursorScope busy;
    GetComponentPrinter()->SelectPrinter(settings->GetString(QStringLiteral("PrinterName"), QString()));
    // A damaged page set-up is reported and the report prints with the
    // link's defaults, which the output then stores in its place; otherwise
    // that report could never be printed again.
    try {
        link->LoadFromRegistry(PrintingKey(QStringLiteral("Links\\") + link->Name()));
    } catch (const Exception &e) {
        ShowMessageBox(MessageKind::Error, PrinterSettingsError(e), ApplicationPopupParent());
    }
    // Portrait applies until a choice has been stored. The setting is one for all reports, not one
    // for each link.
    const TPrintOrientation orientation = settings->GetBoolean(QStringLiteral("PrintPortrait"), true)
                                              ? TPrintOrientation::Portrait
                                              : TPrintOrientation::Landscape;
    // Set on the page and on the style below, because SaveReportLinkSettings reads the style
    // first; if only the page had it, the style's older value would be stored afterwards.
    link->PrinterPage().Orientation = orientation;
    // A link that is not yet given the style manager prints with its
    // current style all the same, so that style takes the orientation too.
    TPrintStyle *style = link->StyleManager() ? link->CurrentPrintStyle() : GetPrintStyleManager()->CurrentStyle();
    if (style)
        style->Page().Orientation = orientation;
}

void TApplicationData::SaveReportLinkSettings(TReportLink *link)
{
    BusyCursorScope busy;
    TqelSettings *settings = GetSettings();
    const TComponentPrinter *printer = GetComponentPrinter();
    // With no default printer, or none selected, the stored name stays as it is, so a spell
    // without printers does not wipe out the user's choice.
    if (!TComponentPrinter::DefaultPrinter().isEmpty() && !printer->CurrentPrinter().isEmpty())
        settings->SetString(QStringLiteral("PrinterName"), printer->CurrentPrinter());
    link->SaveToRegistry(PrintingKey(QStringLiteral("Links\\") + link->Name()));
    const TPrintStyle *style = link->CurrentPrintStyle();
    // The style has the last word on orientation, and the link's own page counts only when it has
    // no current style. LoadReportLinkSettings sets both, so the two agree unless something
    // changed one in between.
    const TPrintOrientation orientation = style ? style->Page().Orientation : link->PrinterPage().Orientation;
    settings->SetBoolean(QStringLiteral("PrintPortrait"), orientation == TPrintOrientation::Portrait);
}

// The text for the middle of the page footer, broken by hand into three lines. Each arg() call
// belongs to the literal right before it, so the name is filled in twice; a %1 added to another
// piece would need a call of its own.
QString TApplicationData::GetPrintDisclaimer()
{
    const QString company = QStringLiteral("Quellton, Inc.");
    return QStringLiteral("Note: %1 makes no representation or warranty with respect to the above information "
                          "including its accuracy, completeness,")
               .arg(company)
           + QStringLiteral("\r\n")
           + QStringLiteral("or its freedom from third parties' proprietary rights. %1 disclaims all liability or "
                            "responsibility for errors or omissions therein")
                 .arg(company)
           + QStringLiteral("\r\n")
           + QStringLiteral("or any decision made by the recipient in reliance thereon. The installer must verify "
                            "any circuitry with the ")
           + QStringLiteral("proper test equipment prior to installation.");
}

} // namespace korv
