/*
 * Builds the program-wide services on first request, runs the login and accounts for remote calls.
 * Login settles the location, hooks the call log to that location's message, tries the stored
 * account and falls back on the login prompt. The message handlers gather method, bytes and start
 * time in three fields, which CallLogRead turns into one RemoteCallLogged signal. The destroying
 * flag stops both login and reporting.
 */
#include "kxApplicationContext.h"

#include "MachineSettings.h"
#include "kxMessageDispatcher.h"
#include "kxSessionManager.h"
#include "qelHistory.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "uPromptOverrides.h"
#include "uServiceLocation.h"

#include <utility>

namespace korv {

namespace {

TkxApplicationContext *g_context = nullptr;

TContextModuleFactory &ModuleFactory()
{
    static TContextModuleFactory factory;
    return factory;
}

} // namespace

void SetContextModuleFactory(TContextModuleFactory factory)
{
    ModuleFactory() = std::move(factory);
}

TkxApplicationContext *ApplicationContext()
{
    return g_context;
}

TkxApplicationContext::TkxApplicationContext() : m_self(std::make_shared<TkxApplicationContext *>(this))
{
    // Set before the factory runs, so a module that calls ApplicationContext() while being built
    // already finds this context.
    g_context = this;
    if (ModuleFactory())
        m_module = ModuleFactory()(*this);
}

TkxApplicationContext::~TkxApplicationContext()
{
    // Set first, so Login and the call log do nothing for whatever the teardown triggers. The
    // module goes next, while the services are still there.
    m_destroying = true;
    m_module.reset();
    *m_self = nullptr;
    // The settings write themselves back as they go.
    m_settings.reset();
    m_rankSettings.reset();
    m_sessionManager.reset();
    m_history.reset();
    m_messageDispatcher.reset();
    m_promptOverrides.reset();
    // Cleared last, so code run by the resets above can still reach the context. The test keeps a
    // pointer set by a newer instance.
    if (g_context == this)
        g_context = nullptr;
}

TkxSessionManager *TkxApplicationContext::GetSessionManager()
{
    if (!m_sessionManager) {
        m_sessionManager = std::make_unique<TkxSessionManager>();
        // The handler holds a weak pointer to the shared cell instead of this, so once the cell is
        // null or gone it does nothing.
        std::weak_ptr<TkxApplicationContext *> self = m_self;
        m_sessionManager->OnBeforeSession = [self](TkxSessionManager &) {
            if (auto context = self.lock(); context && *context)
                (*context)->Login();
        };
    }
    return m_sessionManager.get();
}

TqelSettings *TkxApplicationContext::GetSettings()
{
    if (!m_settings) {
        m_settings = std::make_unique<TqelSettings>();
        m_settings->SetRootKey(HKEY_CURRENT_USER);
        m_settings->SetKeyPath(QString::fromUtf16(ProgramKey));
    }
    return m_settings.get();
}

TqelSettings *TkxApplicationContext::GetRankSettings()
{
    if (!m_rankSettings) {
        m_rankSettings = std::make_unique<TqelSettings>();
        m_rankSettings->SetRootKey(HKEY_CURRENT_USER);
        m_rankSettings->SetKeyPath(QString::fromUtf16(ProgramKey) + QStringLiteral("Rank\\"));
    }
    return m_rankSettings.get();
}

TPromptOverrideList *TkxApplicationContext::GetPromptOverrides()
{
    if (!m_promptOverrides) {
        m_promptOverrides = std::make_unique<TPromptOverrideList>();
        m_promptOverrides->SetRegistryKey(QString::fromUtf16(ProgramKey));
    }
    return m_promptOverrides.get();
}

TqelHistory *TkxApplicationContext::GetHistory()
{
    if (!m_history)
        m_history = std::make_unique<TqelHistory>();
    return m_history.get();
}

TkxMessageDispatcher *TkxApplicationContext::GetMessageDispatcher()
{
    if (!m_messageDispatcher)
        m_messageDispatcher = std::make_unique<TkxMessageDispatcher>();
    return m_messageDispatcher.get();
}

void TkxApplicationContext::SaveSettings()
{
    RegistryBatch batch(HKEY_CURRENT_USER);
    if (m_settings)
        m_settings->Save();
    if (m_rankSettings)
        m_rankSettings->Save();
    batch.Commit();
}

void TkxApplicationContext::ResetPromptAnswers()
{
    GetPromptOverrides()->ResetAll(*GetSettings());
}

void TkxApplicationContext::Login()
{
    TkxSessionManager *session = GetSessionManager();
    if (session->LoggedIn() || m_destroying)
        return;
    TqelSettings &settings = *GetSettings();
    ReadServiceChoice(settings);
    ImportLocalServiceLogin(settings);
    // A location already set (by Reconnect or the login dialog) is kept.
    if (session->Location().trimmed().isEmpty())
        session->SetLocation(ServiceLocationOf(ReadServiceChoice(settings)));

    const TLastLogin last = ReadLastLogin(settings);
    AttachCallLog(session->Location());
    QString failure;
    // Both parts must be stored: a name with an empty password skips the automatic login and goes
    // to the prompt with no reason.
    if (!last.UserName.isEmpty() && !last.Password.isEmpty()) {
        if (m_loginPrompt)
            m_loginPrompt->LoginStarting();
        try {
            session->Login(GetApplicationId(), last.UserName, last.Password);
        } catch (const std::exception &error) {
            // The login prompt follows and says why.
            qWarning("korv: the automatic login failed: %s", error.what());
            failure = QString::fromUtf8(error.what()).simplified();
            // A blank error text gets the general wording, so a login that threw gives the prompt
            // a reason.
            if (failure.isEmpty())
                failure = QStringLiteral("The automatic login failed.");
        } catch (...) {
            qWarning("korv: the automatic login failed");
            failure = QStringLiteral("The automatic login failed.");
        }
    }
    // The session decides, not the absence of an exception: a login that returns normally but
    // leaves no session still prompts, with an empty reason.
    if (!session->LoggedIn() && m_loginPrompt)
        m_loginPrompt->PromptLogin(failure);
}

void TkxApplicationContext::Reconnect()
{
    // The order matters: Login returns at once while a session is open and keeps a location
    // already set, so the session is ended and the location replaced first.
    Logoff();
    GetSessionManager()->SetLocation(ServiceLocationOf(ReadServiceChoice(*GetSettings())));
    Login();
}

void TkxApplicationContext::Logoff()
{
    if (!m_sessionManager || !m_sessionManager->LoggedIn())
        return;
    // The session ends with the program either way; a failure is only noted.
    try {
        m_sessionManager->Logout();
    } catch (const std::exception &error) {
        qWarning("korv: the logoff failed: %s", error.what());
    } catch (...) {
        qWarning("korv: the logoff failed");
    }
}

void TkxApplicationContext::AttachCallLog(const QString &location)
{
    TROMessage &message = GetRemoteMessage(location);
    std::weak_ptr<TkxApplicationContext *> self = m_self;
    message.OnInitializeMessage = [self](const QString &interfaceName, const QString &messageName) {
        if (auto context = self.lock(); context && *context)
            (*context)->CallLogInitialize(interfaceName, messageName);
    };
    message.OnWriteToStream = [self](const QByteArray &stream) {
        if (auto context = self.lock(); context && *context)
            (*context)->m_callLogBytes = stream.size();
    };
    message.OnReadFromStream = [self](const QByteArray &stream) {
        if (auto context = self.lock(); context && *context)
            (*context)->CallLogRead(stream.size());
    };
}

void TkxApplicationContext::LogRemoteCall(const QString &method, qint64 bytes, qint64 duration)
{
    if (!m_destroying)
        emit RemoteCallLogged(method, bytes, duration);
}

void TkxApplicationContext::CallLogInitialize(const QString &interfaceName, const QString &messageName)
{
    m_callLogMethod = interfaceName + u':' + messageName;
    m_callLogStart = TkxSessionManager::SystemTickCount();
}

void TkxApplicationContext::CallLogRead(qint64 size)
{
    // The method holds at least the ':' between its parts, so empty means that no call is open. A
    // second read for the same call ends here too.
    if (m_callLogMethod.isEmpty())
        return;
    // Unsigned 32-bit subtraction stays right when the tick count wraps: a start of 4294967290 and
    // an end of 10 give 16.
    const std::uint32_t duration = TkxSessionManager::SystemTickCount() - m_callLogStart;
    // Adds to the size set when the request was written: 200 sent and 1500 received are reported
    // as 1700.
    m_callLogBytes += size;
    // Taken out and cleared before the signal, so a slot that makes a remote call of its own
    // starts with empty fields.
    const QString method = std::exchange(m_callLogMethod, QString());
    const qint64 bytes = std::exchange(m_callLogBytes, 0);
    m_callLogStart = 0;
    if (!m_destroying)
        emit RemoteCallLogged(method, bytes, qint64(duration));
}

} // namespace korv
