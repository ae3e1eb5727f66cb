// A chat server that floods parlochat, for measuring the client by hand
// (bench/chat-flood.sh runs it beside parlochat):
//   chat-flood [--shape <shape>] [--messages <n>] [--length <characters>] [--seconds <s>]
// It serves the chat test service on a free port with room for far more than
// the service keeps, points this user's parlochat settings at it (nickname
// "Pat"), waits for Pat to log in, prints "chat-flood: flood starts" and then
// sends Pat <n> events spread over <s> seconds, or one event for the shapes
// of one. It ends when the time is up. Shapes:
//   messages  private messages of <length> random characters from the technician;
//   huge      one private message of <length> random characters;
//   senders   private messages, each from a sender not seen before;
//   name      one private message from a sender whose name has <length> characters;
//   bombs     compressed private messages of <length> equal characters (they
//             inflate to <length> bytes and more);
//   shutdown  shutdown notices of the server;
//   reason    one shutdown notice whose reason has <length> characters.
// --huge <characters> is short for --shape huge --length <characters>.

#include "ChatLibrary_Intf.h"
#include "ChatService.h"
#include "ChatSession.h"
#include "ChatSettings.h"
#include "HTTPServiceHost.h"
#include "ROBinMessage.h"
#include "ROServer.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <functional>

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
    QString shape = QStringLiteral("messages");
    qint64 messages = 40000;
    qint64 length = -1;
    qint64 seconds = 40;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--shape") {
            shape = args[i + 1];
            continue;
        }
        if (args[i] == u"--huge") {
            shape = QStringLiteral("huge");
            length = args[i + 1].toLongLong();
            continue;
        }
        qint64 *target = args[i] == u"--messages" ? &messages
                         : args[i] == u"--length" ? &length
                         : args[i] == u"--seconds" ? &seconds
                                                   : nullptr;
        if (!target) {
            std::fprintf(stderr, "usage: chat-flood [--shape messages|huge|senders|name|bombs|shutdown|reason] "
                                 "[--messages <n>] [--length <characters>] [--seconds <s>]\n");
            return 2;
        }
        *target = args[i + 1].toLongLong();
    }
    if (length < 0)
        length = shape == u"huge" || shape == u"reason" ? 15 * 1024 * 1024 : shape == u"name" ? 8 * 1024 * 1024
                 : shape == u"bombs"                   ? 16'000'000
                                                       : 2000;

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
    const QString pat = service->ClientOf(watcher.FindUser(QStringLiteral("Pat"))->SessionID);
    const QString technician = QString::fromUtf16(testsvc::SampleTechnicianName);

    // Events straight into Pat's queue, for what the service itself never sends.
    TROBinMessage plain;
    plain.SetUseCompression(false);
    TROBinMessage packed;
    TChatEvents_Writer chatEvents(plain, server.EventQueue());
    TChatEvents_Writer packedEvents(packed, server.EventQueue());
    TChatServerEvents_Writer serverEvents(plain, server.EventQueue());
    for (TROEventWriter *writer : {static_cast<TROEventWriter *>(&chatEvents), static_cast<TROEventWriter *>(&packedEvents),
                                   static_cast<TROEventWriter *>(&serverEvents)}) {
        writer->ExcludeSender = false;
        writer->SessionList = {pat};
    }

    std::function<void(qint64)> send;
    bool once = false;
    const QString text = shape == u"bombs" ? QString(length, u'z') : shape == u"messages" || shape == u"huge" ? RandomText(length) : QStringLiteral("Hello, are you there?");
    if (shape == u"messages") {
        send = [&](qint64) { service->TechnicianSends(pat, text, true); };
    } else if (shape == u"huge") {
        once = true;
        send = [&](qint64) { service->TechnicianSends(pat, text, true); };
    } else if (shape == u"senders") {
        send = [&](qint64 i) { chatEvents.OnSendMessage(QUuid(), QStringLiteral("Sender %1").arg(i), text, true); };
    } else if (shape == u"name") {
        once = true;
        const QString name = RandomText(length);
        send = [&, name](qint64) { chatEvents.OnSendMessage(QUuid(), name, text, true); };
    } else if (shape == u"bombs") {
        send = [&](qint64) { packedEvents.OnSendMessage(QUuid(), technician, text, true); };
    } else if (shape == u"shutdown") {
        send = [&](qint64) { serverEvents.OnSystemShutdown(QUuid(), 10, QStringLiteral("maintenance")); };
    } else if (shape == u"reason") {
        once = true;
        const QString reason = RandomText(length);
        send = [&, reason](qint64) { serverEvents.OnSystemShutdown(QUuid(), 10, reason); };
    } else {
        std::fprintf(stderr, "chat-flood: no shape \"%s\"\n", qPrintable(shape));
        return 2;
    }

    std::printf("chat-flood: flood starts\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    if (once) {
        send(0);
        std::printf("chat-flood: sent one %s event (%lld characters)\n", qPrintable(shape), length);
    } else {
        // A tenth of a second's share at a time.
        const qint64 steps = std::max<qint64>(seconds * 10, 1);
        for (qint64 step = 0, sent = 0; step < steps; ++step) {
            for (const qint64 until = messages * (step + 1) / steps; sent < until; ++sent)
                send(sent);
            QThread::msleep(ulong(std::max<qint64>(0, (step + 1) * 100 - clock.elapsed())));
        }
        std::printf("chat-flood: sent %lld %s events (%lld characters) in %lld ms\n", messages, qPrintable(shape),
                    length, clock.elapsed());
    }
    std::fflush(stdout);
    QThread::msleep(ulong(std::max<qint64>(0, seconds * 1000 - clock.elapsed())));
    watcher.LogOut();
    return 0;
}
