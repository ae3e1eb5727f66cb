// A chat server that floods parlochat, for measuring the client's memory by
// hand (bench/chat-flood.sh runs it beside parlochat under /usr/bin/time):
//   chat-flood [--messages <n>] [--length <characters>] [--seconds <s>] [--huge <characters>]
// It serves the chat test service on a free port with room for far more than
// the service keeps, points this user's parlochat settings at it (nickname
// "Pat"), waits for Pat to log in and then sends Pat, as the technician,
// <n> private messages of <length> characters spread over <s> seconds, or
// one message of <huge> random characters. It ends when the time is up.

#include "ChatService.h"
#include "ChatSession.h"
#include "ChatSettings.h"
#include "HTTPServiceHost.h"
#include "ROServer.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

class NoEvents : public korv::IChatEvents, public korv::IChatServerEvents {
public:
    void OnLogin(korv::TUserInfo *) override {}
    void OnLogout(const QString &) override {}
    void OnSendMessage(const QString &, const QString &, bool) override {}
    void OnSystemShutdown(qint32, const QString &) override {}
    void OnMandatoryClose(const QString &, const QString &) override {}
};

QString RandomText(qsizetype length)
{
    QString text(length, u'a');
    for (QChar &c : text)
        c = QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace korv;
    QCoreApplication app(argc, argv);
    qint64 messages = 40000;
    qint64 length = 2000;
    qint64 seconds = 40;
    qint64 huge = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        qint64 *target = args[i] == u"--messages" ? &messages
                         : args[i] == u"--length" ? &length
                         : args[i] == u"--seconds" ? &seconds
                         : args[i] == u"--huge"    ? &huge
                                                   : nullptr;
        if (!target) {
            std::fprintf(stderr, "usage: chat-flood [--messages <n>] [--length <characters>] [--seconds <s>] "
                                 "[--huge <characters>]\n");
            return 2;
        }
        *target = args[i + 1].toLongLong();
    }

    testsvc::TChatServiceLimits limits;
    limits.MaxEventsPerSession = 10'000'000;
    limits.MaxEventBytesPerSession = qsizetype(16) * 1024 * 1024 * 1024;
    limits.MaxEventBytesInAll = limits.MaxEventBytesPerSession;
    TROServer server;
    const auto service = testsvc::RegisterChatService(server, limits);
    testsvc::THTTPServiceHost host(server);
    const int port = host.Start(0);
    const QStringList key = QString::fromUtf16(chat::ChatSettingsKey).split(u'\\', Qt::SkipEmptyParts);
    RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)
        ->SetValue(key, RegValue::FromString(QString::fromUtf16(chat::ChatHostSetting),
                                             QStringLiteral("127.0.0.1:%1").arg(port)));
    chat::TChatSettings::SetUserID(QStringLiteral("Pat"));
    std::printf("chat-flood: serving on port %d, waiting for Pat\n", port);
    std::fflush(stdout);

    while (!service->LoggedUserIds().contains(QStringLiteral("Pat")))
        QThread::msleep(50);
    NoEvents events;
    chat::TChatSession watcher(events);
    watcher.LogIn(host.BaseURL() + QStringLiteral("/bin"), QStringLiteral("Watcher"), {});
    const QString pat = watcher.FindUser(QStringLiteral("Pat"))->SessionID;

    QElapsedTimer clock;
    clock.start();
    if (huge > 0) {
        service->TechnicianSends(pat, RandomText(huge), true);
        std::printf("chat-flood: sent one message of %lld characters\n", huge);
    } else {
        const QString text = RandomText(length);
        // A tenth of a second's share at a time.
        const qint64 steps = std::max<qint64>(seconds * 10, 1);
        for (qint64 step = 0, sent = 0; step < steps; ++step) {
            for (const qint64 until = messages * (step + 1) / steps; sent < until; ++sent)
                service->TechnicianSends(pat, text, true);
            QThread::msleep(ulong(std::max<qint64>(0, (step + 1) * 100 - clock.elapsed())));
        }
        std::printf("chat-flood: sent %lld messages of %lld characters in %lld ms\n", messages, length,
                    clock.elapsed());
    }
    std::fflush(stdout);
    QThread::msleep(ulong(std::max<qint64>(0, seconds * 1000 - clock.elapsed())));
    watcher.LogOut();
    return 0;
}
