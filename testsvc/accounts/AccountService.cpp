#include "AccountService.h"

#include "ROServer.h"
#include "kxUsers_Intf_Invoker.h"

namespace korv::testsvc {

namespace {

std::unique_ptr<kxAppService2> SchedulingService()
{
    auto service = std::make_unique<kxAppService2>();
    service->AppServiceId = QStringLiteral("{6E0B1F52-3C1A-4D7E-9B55-0C2D4E6F8A10}");
    service->AppServiceName = QStringLiteral("Scheduling");
    service->Price = 250000; // 25.0000
    return service;
}

} // namespace

bool TAccountService::Login25(kxLoginInfo5 *LoginRequest, std::unique_ptr<kxLoginResult19> &LoginResult)
{
    if (!LoginRequest)
        return false;
    const TSampleUser *user = m_accounts.FindUser(LoginRequest->Username);
    if (!user)
        return false;
    if (!user->Active) {
        if (user->Password != LoginRequest->Password)
            return false;
        throw LoginException(QStringLiteral("The account of user %1 is disabled").arg(user->Username));
    }
    const QString session = m_accounts.OpenSession(*user, LoginRequest->Password);
    if (session.isEmpty())
        return false;

    const TSampleCompany company = m_accounts.Company();
    auto result = std::make_unique<kxLoginResult19>();
    result->SessionId = session;
    result->CanAdmin = user->CanAdmin;
    result->CanEdit = user->CanEdit;
    result->CanSelect = user->CanSelect;
    result->CanSynch = user->CanSynch;
    result->CanLocal = user->CanLocal;
    result->CanCall = user->CanCall;
    result->CanTask = user->CanTask;
    result->CanWebAdmin = user->CanWebAdmin;
    result->VrennLevel = company.VrennLevel;
    result->ForumAuthorId = company.ForumAuthorId;
    result->CompanyId = company.CompanyId;
    kxVehicleSubscriptionInfo *subscription = result->GetVehicleSubscriptionInfo();
    subscription->AllowedVehicles = company.AllowedVehicles;
    subscription->AvailableVehicles = company.AllowedVehicles - qint32(company.SubscribedVehicleIds.size());
    for (qint32 id : company.SubscribedVehicleIds)
        subscription->GetSubscribedVehicleIds()->Add(id);
    result->SerialPrefix = company.SerialPrefix;
    kxStructureDates3 *dates = result->GetStructureDates();
    dates->Attributes = company.AttributesDate;
    dates->Documents = company.DocumentsDate;
    dates->Products = company.ProductsDate;
    dates->CommonInstalls = company.CommonInstallsDate;
    dates->HorizontalStructure = company.HorizontalStructureDate;
    result->GetSchedulingInfo()->SchedulingEnabled = company.SchedulingEnabled;
    result->GetSchedulingInfo()->SchedulingSetup = company.SchedulingSetup;
    result->LoginDateTime = Now();
    if (company.SchedulingEnabled)
        result->GetServices()->Add(SchedulingService());
    result->Member = true;
    result->LastNPDSubmission = company.LastNPDSubmission;
    result->HomepagePath = company.HomepagePath;
    result->AuthorizedUse = true;
    LoginResult = std::move(result);
    return true;
}

bool TAccountService::Logoff(const QString &SessionID)
{
    return m_accounts.EndSession(SessionID);
}

bool TAccountService::ReLogin(const QString &SessionId, const QString &Username, const QString &Password)
{
    return m_accounts.RenewSession(SessionId, Username, Password);
}

bool TAccountService::VerifySessionExists(const QString &SessionId)
{
    return m_accounts.IsOpen(SessionId);
}

void TAccountService::GetCompany23(const QString &SessionId, qint32 CompanyId,
                                   std::unique_ptr<kxCompany23> &Company)
{
    m_accounts.CheckSession(SessionId);
    const TSampleCompany c = m_accounts.Company();
    if (CompanyId != c.CompanyId)
        throw kxInsufficientPrivileges(QStringLiteral("Access to company %1 is denied").arg(CompanyId));

    auto record = std::make_unique<kxCompany23>();
    record->CompanyId = c.CompanyId;
    record->CompanyName = c.CompanyName;
    record->Address1 = c.Address1;
    record->Phone = c.Phone;
    record->Address2 = c.Address2;
    record->City = c.City;
    record->Region = c.Region;
    record->PostalCode = c.PostalCode;
    record->Country = c.Country;
    record->Fax = c.Fax;
    record->Email = c.Email;
    record->Active = true;
    record->CreateDate = c.CreateDate;
    record->Contact = c.Contact;
    record->VrennLevel = c.VrennLevel;
    record->Scheduling = c.SchedulingEnabled;
    auto locale = std::make_unique<kxLocale>();
    locale->LocaleId = 1;
    locale->Locale = QStringLiteral("en-US");
    locale->Default = true;
    record->GetLocales()->Add(std::move(locale));
    for (const TSampleUser &u : m_accounts.Users()) {
        auto user = std::make_unique<kxUser6>();
        user->UserID = u.UserId;
        user->Username = u.Username;
        user->CreateDate = u.CreateDate;
        user->CompanyID = c.CompanyId;
        user->CanAdmin = u.CanAdmin;
        user->CanSelect = u.CanSelect;
        user->CanEdit = u.CanEdit;
        user->CanLocal = u.CanLocal;
        user->Active = u.Active;
        user->CanTask = u.CanTask;
        user->CanCall = u.CanCall;
        user->UserEmail = u.UserEmail;
        user->CanWebAdmin = u.CanWebAdmin;
        record->GetUsers()->Add(std::move(user)); // Password stays empty
    }
    if (c.SchedulingEnabled)
        record->GetAppServices()->Add(SchedulingService());
    Company = std::move(record);
}

TAccountService &RegisterAccountService(TROServer &server)
{
    static TAccountService service;
    kxUsers_Intf_Initialize();
    server.RegisterService(std::make_unique<TkxUserServices_Invoker>(service));
    return service;
}

} // namespace korv::testsvc
