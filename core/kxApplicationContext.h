#pragma once

// The application context of korv's logic: the program settings, the
// session with its login flow, the message dispatcher, the navigation
// history and the prompt overrides, each created on first use. One instance,
// owned by the central data module and reachable through
// ApplicationContext(); later logic units take what they need from here
// without reaching a window.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace korv {

class IVehicleState;
class TkxMessageDispatcher;
class TkxSessionManager;
class TPromptOverrideList;
class TqelHistory;
class TqelSettings;

// The program key below HKEY_CURRENT_USER.
inline constexpr char16_t ProgramKey[] = u"Software\\Quellton, Inc.\\KORV\\";

// What the login needs of the windows.
class IkxLoginPrompt {
public:
    virtual ~IkxLoginPrompt() = default;
    // The automatic login with the stored account is about to start.
    virtual void LoginStarting() = 0;
    // No session resulted: the user logs in (the login dialog). reason is
    // why the automatic login failed, empty when none was tried.
    virtual void PromptLogin(const QString &reason) = 0;
};

class TkxApplicationContext;

// A data module of a later subsystem (the back office's scheduling data)
// that the context creates with itself and frees before anything else.
using TContextModuleFactory = std::function<std::unique_ptr<QObject>(TkxApplicationContext &)>;
void SetContextModuleFactory(TContextModuleFactory factory);

class TkxApplicationContext : public QObject {
    Q_OBJECT

public:
    TkxApplicationContext();
    ~TkxApplicationContext() override;
    TkxApplicationContext(const TkxApplicationContext &) = delete;
    TkxApplicationContext &operator=(const TkxApplicationContext &) = delete;

    // Without a prompt, a login that finds no session leaves it at that.
    void SetLoginPrompt(IkxLoginPrompt *prompt) { m_loginPrompt = prompt; }

    // The session manager runs Login before every read of the session id.
    TkxSessionManager *GetSessionManager();
    TqelSettings *GetSettings();
    TqelSettings *GetRankSettings();
    TPromptOverrideList *GetPromptOverrides();
    TqelHistory *GetHistory();
    TkxMessageDispatcher *GetMessageDispatcher();
    // The browser's vehicle state (core/vehicles/uVehicleState.h), set by the
    // data module that owns it; null without the browser.
    IVehicleState *GetVehicleState() const { return m_vehicleState; }
    void SetVehicleState(IVehicleState *state) { m_vehicleState = state; }

    // Logs in with the stored location and account when no one is logged
    // in; when that gives no session, asks the login prompt.
    void Login();
    // Logs off and logs in again from the stored location and account
    // (after the connection options changed).
    void Reconnect();
    // Logs off when logged in; errors are ignored.
    void Logoff();
    // Writes both settings objects to the registry in one batch, after a
    // change the user confirmed (raises ERegistryException when it cannot);
    // they save again as the context goes.
    void SaveSettings();
    // Forgets every remembered prompt answer.
    void ResetPromptAnswers();

    // Reports a remote call made on a channel of the caller's own (the
    // content tables' data module); nothing once the context goes.
    void LogRemoteCall(const QString &method, qint64 bytes, qint64 duration);

    // Once set, Login does nothing and no remote call is reported.
    bool IsDestroying() const { return m_destroying; }
    void SetDestroying() { m_destroying = true; }

signals:
    // A remote call ended: its interface and operation, the bytes sent and
    // received, its duration.
    void RemoteCallLogged(const QString &method, qint64 bytes, qint64 duration);

private:
    void AttachCallLog(const QString &location);
    void CallLogInitialize(const QString &interfaceName, const QString &messageName);
    void CallLogRead(qint64 size);

    IkxLoginPrompt *m_loginPrompt = nullptr;
    IVehicleState *m_vehicleState = nullptr;
    bool m_destroying = false;
    QString m_callLogMethod;
    qint64 m_callLogBytes = 0;
    std::uint32_t m_callLogStart = 0;
    // Handlers given to the process-wide messages hold this; it is cleared
    // when the context goes, so they then do nothing.
    std::shared_ptr<TkxApplicationContext *> m_self;
    std::unique_ptr<TqelSettings> m_settings;
    std::unique_ptr<TqelSettings> m_rankSettings;
    std::unique_ptr<TkxSessionManager> m_sessionManager;
    std::unique_ptr<TqelHistory> m_history;
    std::unique_ptr<TkxMessageDispatcher> m_messageDispatcher;
    std::unique_ptr<TPromptOverrideList> m_promptOverrides;
    std::unique_ptr<QObject> m_module;
};

// The context while it exists.
TkxApplicationContext *ApplicationContext();

} // namespace korv
