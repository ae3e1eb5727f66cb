// The account and update services as a server library. Tests load the same
// file and set the update service's answer through UpdateServiceControl
// (the library keeps its own copy of the service).
#include "AccountService.h"
#include "RODLLEntry.h"
#include "ServerLibrary.h"
#include "UpdateService.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace {

korv::testsvc::TUpdateService *g_updates = nullptr;

// Commands:
//   "offer next"          offer the client's next release (the default)
//   "offer <a>.<b>.<c>"   offer that version
//   "whatsnew <html>"     the notes ("whatsnew" alone: none)
//   "url <address>"       the setup program's address
//   "request"             the last request: ApplicationId|Major|Minor|Release|Build
//   "checks"              how many checks were served
QString Control(const QString &command)
{
    if (!g_updates)
        return QStringLiteral("not started");
    const QString verb = command.section(u' ', 0, 0);
    const QString rest = command.section(u' ', 1);
    if (verb == QLatin1String("offer")) {
        if (rest == QLatin1String("next")) {
            g_updates->SetOfferedVersion(std::nullopt);
        } else {
            const QStringList parts = rest.split(u'.');
            if (parts.size() != 3)
                return QStringLiteral("bad version");
            g_updates->SetOfferedVersion(
                korv::testsvc::TUpdateVersion{parts[0].toInt(), parts[1].toInt(), parts[2].toInt()});
        }
        return QString();
    }
    if (verb == QLatin1String("whatsnew")) {
        g_updates->SetWhatsNew(rest);
        return QString();
    }
    if (verb == QLatin1String("url")) {
        g_updates->SetDownloadUrl(rest);
        return QString();
    }
    if (verb == QLatin1String("request")) {
        const auto request = g_updates->LastRequest();
        if (!request)
            return QString();
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(request->ApplicationId)
            .arg(request->Major)
            .arg(request->Minor)
            .arg(request->Release)
            .arg(request->Build);
    }
    if (verb == QLatin1String("checks"))
        return QString::number(g_updates->CheckCount());
    return QStringLiteral("unknown command");
}

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    TAccountService &accounts = RegisterAccountService(server);
    g_updates = &RegisterUpdateService(server, accounts.Accounts());
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void UpdateServiceControl(const char *command,
                                                                            TRODLLReplyWriter writer, void *context)
{
    const QByteArray answer = Control(QString::fromUtf8(command)).toUtf8();
    writer(context, answer.constData(), size_t(answer.size()));
}
