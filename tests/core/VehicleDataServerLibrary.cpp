// The account, content, content-table and catalogue test services as a
// server library for the data module's structure, value and vehicle tests.
// Tests reach its copy of the services through VehicleDataTestControl:
//   "structures"        the flags of the last structure request and the count
//   "dates <a> <d> <p>" the structure dates that the next logins report
//   "refuse <0|1>"      value writes answered false
//   "fault <0|1>"       the vehicle values failing with a server fault
//   "reset"             all of it off and the data set as loaded
//   anything else       the catalogue's commands (CatalogControl.h)
#include "AccountService.h"
#include "CatalogControl.h"
#include "CatalogServices.h"
#include "ContentServices.h"
#include "ContentTableServices.h"
#include "RODLLEntry.h"
#include "SampleAccounts.h"
#include "ServerLibrary.h"

#include <QByteArray>
#include <QStringList>

namespace {

korv::testsvc::TSampleAccounts *g_accounts = nullptr;
korv::testsvc::TCatalogServices *g_catalog = nullptr;

} // namespace

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    TAccountService &accounts = RegisterAccountService(server);
    g_accounts = &accounts.Accounts();
    TContentServices &content = RegisterContentServices(server, accounts.Accounts());
    RegisterContentTableServices(server, accounts.Accounts());
    g_catalog = &RegisterCatalogServices(server, accounts.Accounts(), content);
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void VehicleDataTestControl(const char *command,
                                                                              TRODLLReplyWriter writer, void *context)
{
    using namespace korv::testsvc;
    QByteArray answer("not started");
    const QStringList words = QString::fromUtf8(command).split(QLatin1Char(' '));
    TContentServices *content = ContentServices();
    if (content && g_accounts && g_catalog) {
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
            g_catalog->Products().ResetRequests();
        } else {
            answer = korv::test::CatalogControl(*g_catalog, *content, QString::fromUtf8(command)).toUtf8();
        }
    }
    writer(context, answer.constData(), size_t(answer.size()));
}
