// The account, content and content-table test services as a server library
// for the data module's structure, value and vehicle tests. Tests reach its
// copy of the services through VehicleDataTestControl:
//   "structures"        the flags of the last structure request and the count
//   "dates <a> <d> <p>" the structure dates that the next logins report
//   "refuse <0|1>"      value writes answered false
//   "fault <0|1>"       the vehicle values failing with a server fault
//   "reset"             all of it off and the data set as loaded
#include "AccountService.h"
#include "ContentServices.h"
#include "ContentTableServices.h"
#include "RODLLEntry.h"
#include "SampleAccounts.h"
#include "ServerLibrary.h"

#include <QByteArray>
#include <QStringList>

namespace {

korv::testsvc::TSampleAccounts *g_accounts = nullptr;

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    TAccountService &accounts = RegisterAccountService(server);
    g_accounts = &accounts.Accounts();
    RegisterContentServices(server, accounts.Accounts());
    RegisterContentTableServices(server, accounts.Accounts());
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void VehicleDataTestControl(const char *command,
                                                                              TRODLLReplyWriter writer, void *context)
{
    using namespace korv::testsvc;
    QByteArray answer("not started");
    const QStringList words = QString::fromUtf8(command).split(QLatin1Char(' '));
    TContentServices *content = ContentServices();
    if (content && g_accounts) {
        TVehicleService &vehicles = content->Vehicles();
        const QString verb = words.value(0);
        answer = "ok";
        if (verb == QStringLiteral("structures")) {
            answer = (vehicles.LastStructureRequest() + QStringLiteral("|%1").arg(vehicles.StructureRequestCount()))
                         .toUtf8();
        } else if (verb == QStringLiteral("dates") && words.size() == 4) {
            g_accounts->SetStructureDates(words[1].toDouble(), words[2].toDouble(), words[3].toDouble());
        } else if (verb == QStringLiteral("refuse")) {
            vehicles.SetRefuseValueWrites(words.value(1) == QStringLiteral("1"));
        } else if (verb == QStringLiteral("fault")) {
            vehicles.SetValuesFault(words.value(1) == QStringLiteral("1"));
        } else if (verb == QStringLiteral("reset")) {
            vehicles.SetRefuseValueWrites(false);
            vehicles.SetValuesFault(false);
            g_accounts->SetStructureDates(0, 0, 0);
            content->Reload();
        } else {
            answer = "unknown";
        }
    }
    writer(context, answer.constData(), size_t(answer.size()));
}
