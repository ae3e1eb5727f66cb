// korv-testsvc: the test services over HTTP on 127.0.0.1 until interrupted.
//   korv-testsvc [--port <n>] [--chat-port <n>] [--homepage-delay <ms>] [--data <folder>]
// Without a port, a free one is chosen. The chat service listens on a
// listener of its own, on the chat port. With a data folder, what users send
// (appointments, posts, saved values, report submissions) and the merchant
// connection tickets issued are kept in <folder>/services.sqlite, made from
// the sample data on the first start; without one, they last as long as the
// process.

#include "HTTPServiceHost.h"
#include "QBMSService.h"
#include "ROServer.h"
#include "ServerSettings.h"
#include "TestServices.h"
#include "ChatService.h"
#include "ClientHomes.h"
#include "TranslationService.h"

#include "SampleData.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// How long a stop may take, whatever is in flight.
constexpr std::chrono::milliseconds StopDeadline{1500};

} // namespace

int main(int argc, char **argv)
{
    // The server shows every sample set unless told otherwise.
    if (!qEnvironmentVariableIsSet("KORV_SAMPLE_EXTRAS"))
        qputenv("KORV_SAMPLE_EXTRAS", "attributegrid");
    QCoreApplication app(argc, argv);
    int port = 0;
    int chatPort = 0;
    int homepageDelay = 0;
    QString dataFolder;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1StringView("--data") && i + 1 < args.size() && !args[i + 1].isEmpty()) {
            dataFolder = args[++i];
            continue;
        }
        bool ok = false;
        int *target = args[i] == QLatin1StringView("--port")        ? &port
                      : args[i] == QLatin1StringView("--chat-port") ? &chatPort
                      : args[i] == QLatin1StringView("--homepage-delay") ? &homepageDelay
                                                                     : nullptr;
        if (target && i + 1 < args.size())
            *target = args[++i].toInt(&ok);
        if (!ok || *target < 0 || *target > 65535) {
            std::fprintf(stderr, "usage: korv-testsvc [--port <n>] [--chat-port <n>] [--homepage-delay <ms>] "
                                 "[--data <folder>]\n");
            return 2;
        }
    }
    if (!dataFolder.isEmpty()) {
        if (!QDir().mkpath(dataFolder)) {
            std::fprintf(stderr, "korv-testsvc: cannot make the data folder %s\n", qPrintable(dataFolder));
            return 1;
        }
        korv::testsvc::SetSampleStoreFile(QDir(dataFolder).absoluteFilePath(QStringLiteral("services.sqlite")));
    }

    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    korv::TROServer server;
    korv::testsvc::ConfigureServerEnvelope(server);
    korv::testsvc::TSampleDatabase *store = nullptr;
    try {
        store = &korv::testsvc::RegisterTestServices(server);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "korv-testsvc: %s\n", error.what());
        return 1;
    }
    korv::testsvc::THTTPServiceHost host(server);
    // parlochat's messages carry no envelope: the chat service has a server
    // of its own.
    korv::TROServer chatServer(korv::testsvc::ChatServerLimits());
    const std::unique_ptr<korv::testsvc::TChatService> chat = korv::testsvc::RegisterChatService(chatServer);
    korv::testsvc::THTTPServiceHost chatHost(chatServer);
    korv::testsvc::TQBMSService merchant(*store);
    host.AddRoutes([&merchant](korv::testsvc::THTTPRoutes &http) { merchant.Install(http); });
    korv::testsvc::TTranslationService translation;
    host.AddRoutes([&translation, homepageDelay](korv::testsvc::THTTPRoutes &http) {
        translation.Install(http);
        korv::testsvc::InstallClientHomes(http, std::chrono::milliseconds(homepageDelay));
    });
    try {
        host.Start(port);
        chatHost.Start(chatPort);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "korv-testsvc: %s\n", error.what());
        return 1;
    }
    std::printf("korv test services listening on %s/\n", qPrintable(host.BaseURL()));
    std::printf("chat test service listening on %s/bin\n", qPrintable(chatHost.BaseURL()));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    // Requests waiting for a handler are answered at once; one that a
    // handler still works on (a large body inflating) is not waited for past
    // the deadline: what the services keep is in SQLite, which a process
    // ended mid-write leaves whole.
    std::thread([] {
        std::this_thread::sleep_for(StopDeadline);
        std::fprintf(stderr, "korv-testsvc: requests still being handled after %lld ms; stopping without them\n",
                     static_cast<long long>(StopDeadline.count()));
        std::_Exit(0);
    }).detach();
    chatHost.Stop();
    host.Stop();
    return 0;
}
