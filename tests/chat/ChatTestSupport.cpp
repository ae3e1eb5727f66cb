/*
 * Sets up what the chat tests run against: registry values, a chat service hosted from the test's
 * own objects, and a mail server in a separate process. Constructing a ChatServiceHost also writes
 * its address to the machine hive as the chat host setting. WaitFor keeps the event loop turning
 * while a test waits, and SmtpServer uses it to learn when its port accepts connections.
 */
#include "ChatTestSupport.h"

#include "ChatSettings.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace korv::test {

void SetChatInstallation(const QString &name, const QString &value)
{
    RegistryHive *hive = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
    // The key ends in a backslash, so a plain split would add an empty last part.
    const QStringList key = QString::fromUtf16(chat::ChatSettingsKey).split(u'\\', Qt::SkipEmptyParts);
    hive->SetValue(key, RegValue::FromString(name, value));
}

void ClearChatUserSettings()
{
    TRegistry reg(HKEY_CURRENT_USER);
    reg.DeleteKey(u'\\' + QString::fromUtf16(chat::ChatSettingsKey));
}

bool WaitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so it gets one try even with a time of 0. One
    // that never holds makes this a pause that still handles events.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

ChatServiceHost::ChatServiceHost(const testsvc::TChatServiceLimits &limits)
    : m_service(testsvc::RegisterChatService(m_server, limits)), m_host(m_server)
{
    // Port 0 asks for a free port; the one obtained is kept so that Restart can ask for the same.
    m_port = m_host.Start(0);
    SetChatInstallation(QString::fromUtf16(chat::ChatHostSetting), Address());
}

bool ChatServiceHost::Restart()
{
    return m_host.Start(m_port) == m_port;
}

QString ChatServiceHost::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

ChatServiceHost::~ChatServiceHost()
{
    m_host.Stop();
}

QString ChatServiceHost::URL() const
{
    return m_host.BaseURL() + QStringLiteral("/bin");
}

SmtpServer::SmtpServer()
{
    {
        // The probe closes at the end of this block, which frees the port for aiosmtpd to bind.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    // Debian's aiosmtpd belongs to the system's Python.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                             QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                             QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"),
                             m_dir.filePath(QStringLiteral("mail"))});
    if (!m_process.waitForStarted(5000))
        return;
    // A process that has ended also stops the wait, so its state is checked again afterwards.
    m_started = WaitFor([this] {
        if (m_process.state() != QProcess::Running)
            return true;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        return socket.waitForConnected(100);
    }, 10000) && m_process.state() == QProcess::Running;
}

SmtpServer::~SmtpServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(1000);
}

QStringList SmtpServer::Messages() const
{
    QStringList messages;
    const QDir fresh(m_dir.filePath(QStringLiteral("mail/new")));
    // QDir::Time puts the newest first; reversed, the oldest message leads.
    for (const QString &name : fresh.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(fresh.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            messages << QString::fromUtf8(file.readAll());
    }
    return messages;
}

} // namespace korv::test
