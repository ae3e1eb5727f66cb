#pragma once

#include "ChatService.h"
#include "HTTPServiceHost.h"
#include "ROServer.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace korv::test {

// Writes an installation value of parlochat into this process's machine hive.
void SetChatInstallation(const QString &name, const QString &value);
// Removes parlochat's per-user key.
void ClearChatUserSettings();

// Processes events until the condition holds or the time is up; generous,
// since a loaded CI machine can take seconds to deliver a poll.
bool WaitFor(const std::function<bool()> &condition, int milliseconds = 20000);

// The chat test service behind its own HTTP host on a free port, with the
// machine-wide chat host pointing at it.
class ChatServiceHost {
public:
    explicit ChatServiceHost(const testsvc::TChatServiceLimits &limits = {});
    ~ChatServiceHost();
    testsvc::TChatService &Service() { return *m_service; }
    TROServer &Server() { return m_server; }
    QString URL() const;
    void Stop() { m_host.Stop(); }
    // Serves again on the same port after a Stop; answers whether it could.
    bool Restart();
    // "127.0.0.1:port", as sentences name the service's address.
    QString Address() const;

private:
    TROServer m_server;
    std::unique_ptr<testsvc::TChatService> m_service;
    testsvc::THTTPServiceHost m_host;
    int m_port = 0;
};

// `python3 -m aiosmtpd` on a free port, keeping each message in a maildir.
class SmtpServer {
public:
    SmtpServer();
    ~SmtpServer();
    bool Started() const { return m_started; }
    int Port() const { return m_port; }
    // The messages received so far, as stored (headers X-MailFrom and
    // X-RcptTo added by the server).
    QStringList Messages() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_started = false;
};

} // namespace korv::test
