// The account, content and content-table test services as a server library.
// Tests load the same file and reach its copy of the services through
// TablesTestControl: "count" answers the data services' request count,
// "dates <commonInstalls> <horizontal>" sets the structure dates that the
// next logins report.
#include "AccountService.h"
#include "ContentServices.h"
#include "ContentTableServices.h"
#include "RODLLEntry.h"
#include "ServerLibrary.h"

#include <QByteArray>
#include <QStringList>

namespace {

korv::testsvc::TContentTableData *g_tables = nullptr;

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    TAccountService &accounts = RegisterAccountService(server);
    RegisterContentServices(server, accounts.Accounts());
    g_tables = &RegisterContentTableServices(server, accounts.Accounts());
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void TablesTestControl(const char *command,
                                                                         TRODLLReplyWriter writer, void *context)
{
    QByteArray answer("not started");
    const QStringList words = QString::fromUtf8(command).split(QLatin1Char(' '));
    if (g_tables && words.value(0) == QStringLiteral("count")) {
        answer = QByteArray::number(g_tables->RequestCount());
    } else if (g_tables && words.value(0) == QStringLiteral("dates") && words.size() == 3) {
        g_tables->SetStructureDates(words[1].toDouble(), words[2].toDouble());
        answer = "ok";
    }
    writer(context, answer.constData(), size_t(answer.size()));
}
