// korv-testsvc: the test services over HTTP on 127.0.0.1 until interrupted.
//   korv-testsvc [--port <n>]     (without a port, a free one is chosen)

#include "HTTPServiceHost.h"
#include "QBMSService.h"
#include "ROServer.h"
#include "ServerSettings.h"
#include "TestServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int port = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == QLatin1StringView("--port") && i + 1 < args.size())
            port = args[++i].toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            std::fprintf(stderr, "usage: korv-testsvc [--port <n>]\n");
            return 2;
        }
    }

    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    korv::TROServer server;
    korv::testsvc::ConfigureServerEnvelope(server);
    korv::testsvc::RegisterTestServices(server);
    korv::testsvc::THTTPServiceHost host(server);
    korv::testsvc::TQBMSService merchant;
    host.AddRoutes([&merchant](httplib::Server &http) { merchant.Install(http); });
    try {
        host.Start(port);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "korv-testsvc: %s\n", error.what());
        return 1;
    }
    std::printf("korv test services listening on %s/\n", qPrintable(host.BaseURL()));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    host.Stop();
    return 0;
}
