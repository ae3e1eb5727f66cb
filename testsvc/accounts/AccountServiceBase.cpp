#include "AccountServiceBase.h"

namespace korv::testsvc {

namespace {

[[noreturn]] void Refuse(const char *operation)
{
    throw EROException(QStringLiteral("\"%1\" is not served by the test account service")
                           .arg(QLatin1StringView(operation)));
}

} // namespace

bool TAccountServiceBase::AddCompany(const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, bool, const QString &, const QString &, const QString &, const QString &, double, const QString &, const QString &, const QString &, const QString &, qint32 &)
{
    Refuse("AddCompany");
}

void TAccountServiceBase::AddCompany10(const QString &, kxCompany11 *, qint32 &)
{
    Refuse("AddCompany10");
}

void TAccountServiceBase::AddCompany11(const QString &, kxCompany12 *, qint32 &)
{
    Refuse("AddCompany11");
}

void TAccountServiceBase::AddCompany12(const QString &, kxCompany13 *, qint32 &)
{
    Refuse("AddCompany12");
}

void TAccountServiceBase::AddCompany13(const QString &, kxCompany14 *, qint32 &)
{
    Refuse("AddCompany13");
}

void TAccountServiceBase::AddCompany14(const QString &, kxCompany15 *, qint32 &)
{
    Refuse("AddCompany14");
}

void TAccountServiceBase::AddCompany15(const QString &, kxCompany16 *, qint32 &)
{
    Refuse("AddCompany15");
}

void TAccountServiceBase::AddCompany16(const QString &, kxCompany17 *, qint32 &)
{
    Refuse("AddCompany16");
}

void TAccountServiceBase::AddCompany17(const QString &, kxCompany18 *, qint32 &)
{
    Refuse("AddCompany17");
}

void TAccountServiceBase::AddCompany18(const QString &, kxCompany19 *, qint32 &)
{
    Refuse("AddCompany18");
}

void TAccountServiceBase::AddCompany19(const QString &, kxCompany20 *, qint32 &, bool &)
{
    Refuse("AddCompany19");
}

bool TAccountServiceBase::AddCompany2(const QString &, kxCompany2 *, qint32 &)
{
    Refuse("AddCompany2");
}

void TAccountServiceBase::AddCompany20(const QString &, kxCompany22 *, qint32 &, bool &)
{
    Refuse("AddCompany20");
}

void TAccountServiceBase::AddCompany21(const QString &, kxCompany23 *, qint32 &, bool &)
{
    Refuse("AddCompany21");
}

bool TAccountServiceBase::AddCompany3(const QString &, kxCompany4 *, qint32 &)
{
    Refuse("AddCompany3");
}

void TAccountServiceBase::AddCompany4(const QString &, kxCompany4 *, qint32 &)
{
    Refuse("AddCompany4");
}

void TAccountServiceBase::AddCompany5(const QString &, kxCompany5 *, qint32 &)
{
    Refuse("AddCompany5");
}

void TAccountServiceBase::AddCompany6(const QString &, kxCompany6 *, qint32 &)
{
    Refuse("AddCompany6");
}

void TAccountServiceBase::AddCompany7(const QString &, kxCompany8 *, qint32 &)
{
    Refuse("AddCompany7");
}

void TAccountServiceBase::AddCompany8(const QString &, kxCompany9 *, qint32 &)
{
    Refuse("AddCompany8");
}

void TAccountServiceBase::AddCompany9(const QString &, kxCompany10 *, qint32 &)
{
    Refuse("AddCompany9");
}

void TAccountServiceBase::AddCompanyNewsItem(const QString &, kxNews *)
{
    Refuse("AddCompanyNewsItem");
}

void TAccountServiceBase::AddCompanyWebLink(const QString &, kxWebLink *)
{
    Refuse("AddCompanyWebLink");
}

void TAccountServiceBase::AddLead(const QString &, kxCompanyLead *, qint32 &)
{
    Refuse("AddLead");
}

void TAccountServiceBase::AddLead2(const QString &, kxCompanyLead2 *, qint32 &)
{
    Refuse("AddLead2");
}

void TAccountServiceBase::AddLead3(const QString &, kxCompanyLead3 *, qint32 &)
{
    Refuse("AddLead3");
}

void TAccountServiceBase::AddPressRelease(const QString &, kxPressRelease *)
{
    Refuse("AddPressRelease");
}

bool TAccountServiceBase::AddUser(const QString &, qint32, const QString &, const QString &, bool, bool, bool, bool, bool, bool, qint32 &)
{
    Refuse("AddUser");
}

void TAccountServiceBase::AddUser2(const QString &, kxUser3 *, qint32 &)
{
    Refuse("AddUser2");
}

void TAccountServiceBase::AddUser3(const QString &, kxUser4 *, qint32 &)
{
    Refuse("AddUser3");
}

void TAccountServiceBase::AddUser4(const QString &, kxUser5 *, qint32 &)
{
    Refuse("AddUser4");
}

void TAccountServiceBase::AddUser5(const QString &, kxUser6 *, qint32 &)
{
    Refuse("AddUser5");
}

bool TAccountServiceBase::DeleteCompany(const QString &, qint32)
{
    Refuse("DeleteCompany");
}

void TAccountServiceBase::DeleteCompanyNews(const QString &, qint32)
{
    Refuse("DeleteCompanyNews");
}

void TAccountServiceBase::DeleteCompanyNews2(const QString &, qint32, qint32)
{
    Refuse("DeleteCompanyNews2");
}

void TAccountServiceBase::DeleteCompanyWebLink(const QString &, qint32)
{
    Refuse("DeleteCompanyWebLink");
}

void TAccountServiceBase::DeletePressRelease(const QString &, qint32, const QString &)
{
    Refuse("DeletePressRelease");
}

bool TAccountServiceBase::DeleteUser(const QString &, qint32)
{
    Refuse("DeleteUser");
}

void TAccountServiceBase::GetAllApplications(const QString &, std::unique_ptr<kxApplicationArray> &)
{
    Refuse("GetAllApplications");
}

void TAccountServiceBase::GetAllLocales(const QString &, std::unique_ptr<kxLocaleArray> &)
{
    Refuse("GetAllLocales");
}

void TAccountServiceBase::GetAuthorizeNetSettings(const QString &, qint32, std::unique_ptr<kxAuthorizeNetSettings> &)
{
    Refuse("GetAuthorizeNetSettings");
}

bool TAccountServiceBase::GetCompanies(const QString &, std::unique_ptr<kxCompanyArray> &)
{
    Refuse("GetCompanies");
}

void TAccountServiceBase::GetCompanies10(const QString &, std::unique_ptr<kxCompany10Array> &)
{
    Refuse("GetCompanies10");
}

void TAccountServiceBase::GetCompanies11(const QString &, std::unique_ptr<kxCompany11Array> &)
{
    Refuse("GetCompanies11");
}

void TAccountServiceBase::GetCompanies12(const QString &, std::unique_ptr<kxCompany12Array> &)
{
    Refuse("GetCompanies12");
}

void TAccountServiceBase::GetCompanies13(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany13Array> &)
{
    Refuse("GetCompanies13");
}

void TAccountServiceBase::GetCompanies14(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany14Array> &)
{
    Refuse("GetCompanies14");
}

void TAccountServiceBase::GetCompanies15(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany15Array> &)
{
    Refuse("GetCompanies15");
}

void TAccountServiceBase::GetCompanies16(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany16Array> &)
{
    Refuse("GetCompanies16");
}

void TAccountServiceBase::GetCompanies17(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany17Array> &)
{
    Refuse("GetCompanies17");
}

void TAccountServiceBase::GetCompanies18(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany18Array> &)
{
    Refuse("GetCompanies18");
}

void TAccountServiceBase::GetCompanies19(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany19Array> &)
{
    Refuse("GetCompanies19");
}

bool TAccountServiceBase::GetCompanies2(const QString &, std::unique_ptr<kxCompany2Array> &)
{
    Refuse("GetCompanies2");
}

void TAccountServiceBase::GetCompanies20(const QString &, kxRequestCompanies *, std::unique_ptr<kxCompany20Array> &)
{
    Refuse("GetCompanies20");
}

void TAccountServiceBase::GetCompanies21(const QString &, kxRequestCompanies2 *, std::unique_ptr<kxCompany20Array> &)
{
    Refuse("GetCompanies21");
}

void TAccountServiceBase::GetCompanies22(const QString &, kxRequestCompanies2 *, std::unique_ptr<kxCompany21Array> &)
{
    Refuse("GetCompanies22");
}

void TAccountServiceBase::GetCompanies23(const QString &, kxRequestCompanies2 *, std::unique_ptr<kxCompany22Array> &)
{
    Refuse("GetCompanies23");
}

void TAccountServiceBase::GetCompanies24(const QString &, kxRequestCompanies2 *, std::unique_ptr<kxCompany23Array> &)
{
    Refuse("GetCompanies24");
}

void TAccountServiceBase::GetCompanies25(const QString &, kxRequestCompanies3 *, std::unique_ptr<kxCompany23Array> &)
{
    Refuse("GetCompanies25");
}

bool TAccountServiceBase::GetCompanies3(const QString &, std::unique_ptr<kxCompany3Array> &)
{
    Refuse("GetCompanies3");
}

bool TAccountServiceBase::GetCompanies4(const QString &, std::unique_ptr<kxCompany4Array> &)
{
    Refuse("GetCompanies4");
}

void TAccountServiceBase::GetCompanies5(const QString &, std::unique_ptr<kxCompany5Array> &)
{
    Refuse("GetCompanies5");
}

void TAccountServiceBase::GetCompanies6(const QString &, std::unique_ptr<kxCompany6Array> &)
{
    Refuse("GetCompanies6");
}

void TAccountServiceBase::GetCompanies7(const QString &, std::unique_ptr<kxCompany7Array> &)
{
    Refuse("GetCompanies7");
}

void TAccountServiceBase::GetCompanies8(const QString &, std::unique_ptr<kxCompany8Array> &)
{
    Refuse("GetCompanies8");
}

void TAccountServiceBase::GetCompanies9(const QString &, std::unique_ptr<kxCompany9Array> &)
{
    Refuse("GetCompanies9");
}

bool TAccountServiceBase::GetCompany(const QString &, qint32, std::unique_ptr<kxCompany> &)
{
    Refuse("GetCompany");
}

void TAccountServiceBase::GetCompany10(const QString &, qint32, std::unique_ptr<kxCompany10> &)
{
    Refuse("GetCompany10");
}

void TAccountServiceBase::GetCompany11(const QString &, qint32, std::unique_ptr<kxCompany11> &)
{
    Refuse("GetCompany11");
}

void TAccountServiceBase::GetCompany12(const QString &, qint32, std::unique_ptr<kxCompany12> &)
{
    Refuse("GetCompany12");
}

void TAccountServiceBase::GetCompany13(const QString &, qint32, std::unique_ptr<kxCompany13> &)
{
    Refuse("GetCompany13");
}

void TAccountServiceBase::GetCompany14(const QString &, qint32, std::unique_ptr<kxCompany14> &)
{
    Refuse("GetCompany14");
}

void TAccountServiceBase::GetCompany15(const QString &, qint32, std::unique_ptr<kxCompany15> &)
{
    Refuse("GetCompany15");
}

void TAccountServiceBase::GetCompany16(const QString &, qint32, std::unique_ptr<kxCompany16> &)
{
    Refuse("GetCompany16");
}

void TAccountServiceBase::GetCompany17(const QString &, qint32, std::unique_ptr<kxCompany17> &)
{
    Refuse("GetCompany17");
}

void TAccountServiceBase::GetCompany18(const QString &, qint32, std::unique_ptr<kxCompany18> &)
{
    Refuse("GetCompany18");
}

void TAccountServiceBase::GetCompany19(const QString &, qint32, std::unique_ptr<kxCompany19> &)
{
    Refuse("GetCompany19");
}

bool TAccountServiceBase::GetCompany2(const QString &, qint32, std::unique_ptr<kxCompany2> &)
{
    Refuse("GetCompany2");
}

void TAccountServiceBase::GetCompany20(const QString &, qint32, std::unique_ptr<kxCompany20> &)
{
    Refuse("GetCompany20");
}

void TAccountServiceBase::GetCompany21(const QString &, qint32, std::unique_ptr<kxCompany21> &)
{
    Refuse("GetCompany21");
}

void TAccountServiceBase::GetCompany22(const QString &, qint32, std::unique_ptr<kxCompany22> &)
{
    Refuse("GetCompany22");
}

void TAccountServiceBase::GetCompany23(const QString &, qint32, std::unique_ptr<kxCompany23> &)
{
    Refuse("GetCompany23");
}

void TAccountServiceBase::GetCompany24(const QString &, qint32, kxRequestCompany *, std::unique_ptr<kxCompany23> &)
{
    Refuse("GetCompany24");
}

bool TAccountServiceBase::GetCompany3(const QString &, qint32, std::unique_ptr<kxCompany3> &)
{
    Refuse("GetCompany3");
}

bool TAccountServiceBase::GetCompany4(const QString &, qint32, std::unique_ptr<kxCompany4> &)
{
    Refuse("GetCompany4");
}

void TAccountServiceBase::GetCompany5(const QString &, qint32, std::unique_ptr<kxCompany5> &)
{
    Refuse("GetCompany5");
}

void TAccountServiceBase::GetCompany6(const QString &, qint32, std::unique_ptr<kxCompany6> &)
{
    Refuse("GetCompany6");
}

void TAccountServiceBase::GetCompany7(const QString &, qint32, std::unique_ptr<kxCompany7> &)
{
    Refuse("GetCompany7");
}

void TAccountServiceBase::GetCompany8(const QString &, qint32, std::unique_ptr<kxCompany8> &)
{
    Refuse("GetCompany8");
}

void TAccountServiceBase::GetCompany9(const QString &, qint32, std::unique_ptr<kxCompany9> &)
{
    Refuse("GetCompany9");
}

void TAccountServiceBase::GetCompanyAttributeDenials(const QString &, qint32, std::unique_ptr<kxIntegerArray> &, std::unique_ptr<kxIntegerArray> &)
{
    Refuse("GetCompanyAttributeDenials");
}

bool TAccountServiceBase::GetCompanyBrowse(const QString &, std::unique_ptr<kxCompanyBrowseArray> &)
{
    Refuse("GetCompanyBrowse");
}

void TAccountServiceBase::GetCompanyDatasources(const QString &, qint32, std::unique_ptr<kxOrderedPairArray> &)
{
    Refuse("GetCompanyDatasources");
}

void TAccountServiceBase::GetCompanyFitGuide(const QString &, qint32, bool &)
{
    Refuse("GetCompanyFitGuide");
}

void TAccountServiceBase::GetCompanyFitGuideOptions(const QString &, qint32, bool &, std::unique_ptr<kxFitGuideOptions> &, std::unique_ptr<kxFitGuideAttributeArray> &)
{
    Refuse("GetCompanyFitGuideOptions");
}

void TAccountServiceBase::GetCompanyFitGuideOptions2(const QString &, qint32, bool &, std::unique_ptr<kxFitGuideOptions2> &, std::unique_ptr<kxFitGuideAttribute3Array> &)
{
    Refuse("GetCompanyFitGuideOptions2");
}

void TAccountServiceBase::GetCompanyFitGuideOptions3(const QString &, qint32, bool &, std::unique_ptr<kxFitGuideOptions3> &, std::unique_ptr<kxFitGuideAttribute3Array> &)
{
    Refuse("GetCompanyFitGuideOptions3");
}

void TAccountServiceBase::GetCompanyFitGuideOptions4(const QString &, qint32, bool &, std::unique_ptr<kxFitGuideOptions4> &, std::unique_ptr<kxFitGuideAttribute3Array> &)
{
    Refuse("GetCompanyFitGuideOptions4");
}

void TAccountServiceBase::GetCompanyFitGuideOptions5(const QString &, qint32, bool &, std::unique_ptr<kxFitGuideOptions5> &, std::unique_ptr<kxFitGuideAttribute3Array> &)
{
    Refuse("GetCompanyFitGuideOptions5");
}

bool TAccountServiceBase::GetCompanyList(const QString &, std::unique_ptr<kxCompanyArray> &)
{
    Refuse("GetCompanyList");
}

void TAccountServiceBase::GetCompanyLocales(const QString &, qint32, std::unique_ptr<kxLocaleArray> &)
{
    Refuse("GetCompanyLocales");
}

void TAccountServiceBase::GetCompanyManufacturers(const QString &, qint32, std::unique_ptr<kxIntegerArray> &)
{
    Refuse("GetCompanyManufacturers");
}

void TAccountServiceBase::GetCompanyNews(const QString &, std::unique_ptr<kxNewsArray> &)
{
    Refuse("GetCompanyNews");
}

void TAccountServiceBase::GetCompanyNews2(const QString &, qint32, std::unique_ptr<kxNewsArray> &)
{
    Refuse("GetCompanyNews2");
}

void TAccountServiceBase::GetCompanySizeLinks(const QString &, qint32, std::unique_ptr<kxCompanySizeLinkArray> &)
{
    Refuse("GetCompanySizeLinks");
}

void TAccountServiceBase::GetCompanyWebLinks(const QString &, std::unique_ptr<kxWebLinkArray> &)
{
    Refuse("GetCompanyWebLinks");
}

void TAccountServiceBase::GetCompanyWebLinks2(const QString &, qint32, std::unique_ptr<kxWebLinkArray> &)
{
    Refuse("GetCompanyWebLinks2");
}

void TAccountServiceBase::GetDistributorCompanies(const QString &, const QString &, kxRequestCompanies3 *, std::unique_ptr<kxCompany23Array> &)
{
    Refuse("GetDistributorCompanies");
}

void TAccountServiceBase::GetLead(const QString &, qint32, std::unique_ptr<kxCompanyLead> &)
{
    Refuse("GetLead");
}

void TAccountServiceBase::GetLead2(const QString &, qint32, std::unique_ptr<kxCompanyLead2> &)
{
    Refuse("GetLead2");
}

void TAccountServiceBase::GetLead3(const QString &, qint32, std::unique_ptr<kxCompanyLead3> &)
{
    Refuse("GetLead3");
}

void TAccountServiceBase::GetLeads(const QString &, std::unique_ptr<kxCompanyLeadArray> &)
{
    Refuse("GetLeads");
}

void TAccountServiceBase::GetLeads2(const QString &, std::unique_ptr<kxCompanyLead2Array> &)
{
    Refuse("GetLeads2");
}

void TAccountServiceBase::GetLeads3(const QString &, std::unique_ptr<kxCompanyLead3Array> &)
{
    Refuse("GetLeads3");
}

void TAccountServiceBase::GetLeads4(const QString &, kxLeadRequest *, std::unique_ptr<kxCompanyLead3Array> &)
{
    Refuse("GetLeads4");
}

void TAccountServiceBase::GetLocaleTemplates(const QString &, std::unique_ptr<kxLTemplateArray> &)
{
    Refuse("GetLocaleTemplates");
}

void TAccountServiceBase::GetMultipleStructures(const QString &, kxCompanyStructRequest *, std::unique_ptr<kxCompanyStructResponse> &)
{
    Refuse("GetMultipleStructures");
}

void TAccountServiceBase::GetMultipleStructures2(const QString &, kxCompanyStructRequest *, std::unique_ptr<kxCompanyStructResponse> &)
{
    Refuse("GetMultipleStructures2");
}

void TAccountServiceBase::GetPressRelease(const QString &, const QString &, std::unique_ptr<kxPressRelease> &)
{
    Refuse("GetPressRelease");
}

void TAccountServiceBase::GetPressReleases(const QString &, qint32, std::unique_ptr<kxPressReleaseArray> &)
{
    Refuse("GetPressReleases");
}

bool TAccountServiceBase::GetUser(const QString &, qint32, std::unique_ptr<kxUser> &)
{
    Refuse("GetUser");
}

void TAccountServiceBase::GetUser2(const QString &, qint32, std::unique_ptr<kxUser2> &)
{
    Refuse("GetUser2");
}

void TAccountServiceBase::GetUser3(const QString &, qint32, std::unique_ptr<kxUser3> &)
{
    Refuse("GetUser3");
}

void TAccountServiceBase::GetUser4(const QString &, qint32, std::unique_ptr<kxUser4> &)
{
    Refuse("GetUser4");
}

void TAccountServiceBase::GetUser5(const QString &, qint32, std::unique_ptr<kxUser5> &)
{
    Refuse("GetUser5");
}

void TAccountServiceBase::GetUser6(const QString &, qint32, std::unique_ptr<kxUser6> &)
{
    Refuse("GetUser6");
}

void TAccountServiceBase::GetUserApplications(const QString &, qint32, std::unique_ptr<kxUserApplicationArray> &)
{
    Refuse("GetUserApplications");
}

bool TAccountServiceBase::GetUserBrowse(const QString &, qint32, std::unique_ptr<kxUserBrowseArray> &)
{
    Refuse("GetUserBrowse");
}

bool TAccountServiceBase::GetUsers(const QString &, qint32, std::unique_ptr<kxUserArray> &)
{
    Refuse("GetUsers");
}

void TAccountServiceBase::GetUsers2(const QString &, qint32, std::unique_ptr<kxUser2Array> &)
{
    Refuse("GetUsers2");
}

void TAccountServiceBase::GetUsers3(const QString &, qint32, std::unique_ptr<kxUser3Array> &)
{
    Refuse("GetUsers3");
}

void TAccountServiceBase::GetUsers4(const QString &, qint32, std::unique_ptr<kxUser4Array> &)
{
    Refuse("GetUsers4");
}

void TAccountServiceBase::GetUsers5(const QString &, qint32, std::unique_ptr<kxUser5Array> &)
{
    Refuse("GetUsers5");
}

void TAccountServiceBase::GetUsers6(const QString &, qint32, std::unique_ptr<kxUser6Array> &)
{
    Refuse("GetUsers6");
}

void TAccountServiceBase::GetWebsiteSettings(const QString &, qint32, std::unique_ptr<kxWebsiteSettings> &)
{
    Refuse("GetWebsiteSettings");
}

void TAccountServiceBase::GetWebsiteSettings10(const QString &, qint32, std::unique_ptr<kxWebsiteSettings10> &)
{
    Refuse("GetWebsiteSettings10");
}

void TAccountServiceBase::GetWebsiteSettings11(const QString &, qint32, std::unique_ptr<kxWebsiteSettings11> &)
{
    Refuse("GetWebsiteSettings11");
}

void TAccountServiceBase::GetWebsiteSettings12(const QString &, qint32, std::unique_ptr<kxWebsiteSettings12> &)
{
    Refuse("GetWebsiteSettings12");
}

void TAccountServiceBase::GetWebsiteSettings13(const QString &, qint32, std::unique_ptr<kxWebsiteSettings13> &)
{
    Refuse("GetWebsiteSettings13");
}

void TAccountServiceBase::GetWebsiteSettings14(const QString &, qint32, std::unique_ptr<kxWebsiteSettings14> &)
{
    Refuse("GetWebsiteSettings14");
}

void TAccountServiceBase::GetWebsiteSettings15(const QString &, qint32, std::unique_ptr<kxWebsiteSettings15> &)
{
    Refuse("GetWebsiteSettings15");
}

void TAccountServiceBase::GetWebsiteSettings16(const QString &, qint32, std::unique_ptr<kxWebsiteSettings16> &)
{
    Refuse("GetWebsiteSettings16");
}

void TAccountServiceBase::GetWebsiteSettings17(const QString &, qint32, std::unique_ptr<kxWebsiteSettings17> &)
{
    Refuse("GetWebsiteSettings17");
}

void TAccountServiceBase::GetWebsiteSettings18(const QString &, qint32, std::unique_ptr<kxWebsiteSettings18> &)
{
    Refuse("GetWebsiteSettings18");
}

void TAccountServiceBase::GetWebsiteSettings2(const QString &, qint32, std::unique_ptr<kxWebsiteSettings2> &)
{
    Refuse("GetWebsiteSettings2");
}

void TAccountServiceBase::GetWebsiteSettings3(const QString &, qint32, std::unique_ptr<kxWebsiteSettings3> &)
{
    Refuse("GetWebsiteSettings3");
}

void TAccountServiceBase::GetWebsiteSettings4(const QString &, qint32, std::unique_ptr<kxWebsiteSettings4> &)
{
    Refuse("GetWebsiteSettings4");
}

void TAccountServiceBase::GetWebsiteSettings5(const QString &, qint32, std::unique_ptr<kxWebsiteSettings5> &)
{
    Refuse("GetWebsiteSettings5");
}

void TAccountServiceBase::GetWebsiteSettings6(const QString &, qint32, std::unique_ptr<kxWebsiteSettings6> &)
{
    Refuse("GetWebsiteSettings6");
}

void TAccountServiceBase::GetWebsiteSettings7(const QString &, qint32, std::unique_ptr<kxWebsiteSettings7> &)
{
    Refuse("GetWebsiteSettings7");
}

void TAccountServiceBase::GetWebsiteSettings8(const QString &, qint32, std::unique_ptr<kxWebsiteSettings8> &)
{
    Refuse("GetWebsiteSettings8");
}

void TAccountServiceBase::GetWebsiteSettings9(const QString &, qint32, std::unique_ptr<kxWebsiteSettings9> &)
{
    Refuse("GetWebsiteSettings9");
}

bool TAccountServiceBase::Login(const QString &, const QString &, QString &, bool &, bool &, bool &, bool &, bool &)
{
    Refuse("Login");
}

bool TAccountServiceBase::Login10(kxLoginInfo2 *, std::unique_ptr<kxLoginResult7> &)
{
    Refuse("Login10");
}

bool TAccountServiceBase::Login11(kxLoginInfo2 *, std::unique_ptr<kxLoginResult8> &)
{
    Refuse("Login11");
}

bool TAccountServiceBase::Login12(kxLoginInfo2 *, std::unique_ptr<kxLoginResult9> &)
{
    Refuse("Login12");
}

bool TAccountServiceBase::Login13(kxLoginInfo2 *, std::unique_ptr<kxLoginResult10> &)
{
    Refuse("Login13");
}

bool TAccountServiceBase::Login14(kxLoginInfo2 *, std::unique_ptr<kxLoginResult11> &)
{
    Refuse("Login14");
}

bool TAccountServiceBase::Login15(kxLoginInfo3 *, std::unique_ptr<kxLoginResult11> &)
{
    Refuse("Login15");
}

bool TAccountServiceBase::Login16(kxLoginInfo3 *, std::unique_ptr<kxLoginResult12> &)
{
    Refuse("Login16");
}

bool TAccountServiceBase::Login17(kxLoginInfo3 *, std::unique_ptr<kxLoginResult13> &)
{
    Refuse("Login17");
}

bool TAccountServiceBase::Login18(kxLoginInfo3 *, std::unique_ptr<kxLoginResult14> &)
{
    Refuse("Login18");
}

bool TAccountServiceBase::Login19(kxLoginInfo3 *, std::unique_ptr<kxLoginResult15> &)
{
    Refuse("Login19");
}

bool TAccountServiceBase::Login2(kxLoginInfo *, std::unique_ptr<kxLogoutInfo> &)
{
    Refuse("Login2");
}

bool TAccountServiceBase::Login20(kxLoginInfo3 *, std::unique_ptr<kxLoginResult16> &)
{
    Refuse("Login20");
}

bool TAccountServiceBase::Login21(kxLoginInfo4 *, std::unique_ptr<kxLoginResult16> &)
{
    Refuse("Login21");
}

bool TAccountServiceBase::Login22(kxLoginInfo4 *, std::unique_ptr<kxLoginResult16> &)
{
    Refuse("Login22");
}

bool TAccountServiceBase::Login23(kxLoginInfo4 *, std::unique_ptr<kxLoginResult17> &)
{
    Refuse("Login23");
}

bool TAccountServiceBase::Login24(kxLoginInfo5 *, std::unique_ptr<kxLoginResult18> &)
{
    Refuse("Login24");
}

bool TAccountServiceBase::Login25(kxLoginInfo5 *, std::unique_ptr<kxLoginResult19> &)
{
    Refuse("Login25");
}

bool TAccountServiceBase::Login3(kxLoginInfo *, std::unique_ptr<kxLoginResult> &)
{
    Refuse("Login3");
}

bool TAccountServiceBase::Login4(kxLoginInfo *, std::unique_ptr<kxLoginResult2> &)
{
    Refuse("Login4");
}

bool TAccountServiceBase::Login5(kxLoginInfo *, std::unique_ptr<kxLoginResult3> &)
{
    Refuse("Login5");
}

bool TAccountServiceBase::Login6(kxLoginInfo2 *, std::unique_ptr<kxLoginResult3> &)
{
    Refuse("Login6");
}

bool TAccountServiceBase::Login7(kxLoginInfo2 *, std::unique_ptr<kxLoginResult4> &)
{
    Refuse("Login7");
}

bool TAccountServiceBase::Login8(kxLoginInfo2 *, std::unique_ptr<kxLoginResult5> &)
{
    Refuse("Login8");
}

bool TAccountServiceBase::Login9(kxLoginInfo2 *, std::unique_ptr<kxLoginResult6> &)
{
    Refuse("Login9");
}

bool TAccountServiceBase::LoginWebsiteUser(qint32, const QString &, const QString &, std::unique_ptr<kxLoginResult16> &)
{
    Refuse("LoginWebsiteUser");
}

bool TAccountServiceBase::LoginWebsiteUser2(qint32, const QString &, const QString &, const QString &, std::unique_ptr<kxLoginResult16> &)
{
    Refuse("LoginWebsiteUser2");
}

bool TAccountServiceBase::LoginWebsiteUser3(qint32, const QString &, const QString &, const QString &, const QString &, std::unique_ptr<kxLoginResult18> &)
{
    Refuse("LoginWebsiteUser3");
}

bool TAccountServiceBase::Logoff(const QString &)
{
    Refuse("Logoff");
}

bool TAccountServiceBase::ReLogin(const QString &, const QString &, const QString &)
{
    Refuse("ReLogin");
}

bool TAccountServiceBase::ReLogin2(const QString &, const QString &, const QString &, const QString &)
{
    Refuse("ReLogin2");
}

bool TAccountServiceBase::ReloginWebsiteUser(const QString &, const QString &)
{
    Refuse("ReloginWebsiteUser");
}

void TAccountServiceBase::ResetCompanySessions(const QString &, qint32)
{
    Refuse("ResetCompanySessions");
}

void TAccountServiceBase::SelectLeadOptions(const QString &, std::unique_ptr<kxStringArray> &, std::unique_ptr<kxStringArray> &)
{
    Refuse("SelectLeadOptions");
}

void TAccountServiceBase::SendEmail(const QString &, kxEmail *)
{
    Refuse("SendEmail");
}

void TAccountServiceBase::SendEmail2(const QString &, kxEmail2 *)
{
    Refuse("SendEmail2");
}

void TAccountServiceBase::SendEmails(const QString &, kxEmailArray *)
{
    Refuse("SendEmails");
}

void TAccountServiceBase::SendEmails2(const QString &, kxEmail2Array *, kxEmailAttachmentArray *)
{
    Refuse("SendEmails2");
}

bool TAccountServiceBase::SetCompany(const QString &, qint32, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, bool, const QString &, const QString &, const QString &, const QString &, double, const QString &, const QString &, const QString &, const QString &)
{
    Refuse("SetCompany");
}

void TAccountServiceBase::SetCompany10(const QString &, kxCompany11 *)
{
    Refuse("SetCompany10");
}

void TAccountServiceBase::SetCompany11(const QString &, kxCompany12 *)
{
    Refuse("SetCompany11");
}

void TAccountServiceBase::SetCompany12(const QString &, kxCompany13 *)
{
    Refuse("SetCompany12");
}

void TAccountServiceBase::SetCompany13(const QString &, kxCompany14 *)
{
    Refuse("SetCompany13");
}

void TAccountServiceBase::SetCompany14(const QString &, kxCompany15 *)
{
    Refuse("SetCompany14");
}

void TAccountServiceBase::SetCompany15(const QString &, kxCompany16 *)
{
    Refuse("SetCompany15");
}

void TAccountServiceBase::SetCompany16(const QString &, kxCompany17 *)
{
    Refuse("SetCompany16");
}

void TAccountServiceBase::SetCompany17(const QString &, kxCompany18 *)
{
    Refuse("SetCompany17");
}

void TAccountServiceBase::SetCompany18(const QString &, kxCompany19 *)
{
    Refuse("SetCompany18");
}

void TAccountServiceBase::SetCompany19(const QString &, kxCompany20 *, bool &)
{
    Refuse("SetCompany19");
}

bool TAccountServiceBase::SetCompany2(const QString &, kxCompany2 *)
{
    Refuse("SetCompany2");
}

void TAccountServiceBase::SetCompany20(const QString &, kxCompany21 *, bool &)
{
    Refuse("SetCompany20");
}

void TAccountServiceBase::SetCompany21(const QString &, kxCompany22 *, bool &)
{
    Refuse("SetCompany21");
}

void TAccountServiceBase::SetCompany22(const QString &, kxCompany23 *, bool &)
{
    Refuse("SetCompany22");
}

bool TAccountServiceBase::SetCompany3(const QString &, kxCompany4 *)
{
    Refuse("SetCompany3");
}

void TAccountServiceBase::SetCompany4(const QString &, kxCompany4 *)
{
    Refuse("SetCompany4");
}

void TAccountServiceBase::SetCompany5(const QString &, kxCompany5 *)
{
    Refuse("SetCompany5");
}

void TAccountServiceBase::SetCompany6(const QString &, kxCompany6 *)
{
    Refuse("SetCompany6");
}

void TAccountServiceBase::SetCompany7(const QString &, kxCompany8 *)
{
    Refuse("SetCompany7");
}

void TAccountServiceBase::SetCompany8(const QString &, kxCompany9 *)
{
    Refuse("SetCompany8");
}

void TAccountServiceBase::SetCompany9(const QString &, kxCompany10 *)
{
    Refuse("SetCompany9");
}

void TAccountServiceBase::SetCompanyDataSources(const QString &, qint32, kxOrderedPairArray *)
{
    Refuse("SetCompanyDataSources");
}

void TAccountServiceBase::SetCompanyFitGuide(const QString &, qint32, bool)
{
    Refuse("SetCompanyFitGuide");
}

void TAccountServiceBase::SetCompanyFitGuide2(const QString &, qint32, bool, bool)
{
    Refuse("SetCompanyFitGuide2");
}

void TAccountServiceBase::SetCompanyFitGuide3(const QString &, qint32, bool, bool, kxIntegerArray *)
{
    Refuse("SetCompanyFitGuide3");
}

void TAccountServiceBase::SetCompanyFitGuide4(const QString &, qint32, bool, bool, kxIntegerArray *, kxFitGuideOptions *, kxFitGuideAttributeArray *)
{
    Refuse("SetCompanyFitGuide4");
}

void TAccountServiceBase::SetCompanyFitGuide5(const QString &, qint32, bool, kxIntegerArray *, kxFitGuideOptions2 *, kxFitGuideAttribute3Array *)
{
    Refuse("SetCompanyFitGuide5");
}

void TAccountServiceBase::SetCompanyFitGuide6(const QString &, qint32, bool, kxIntegerArray *, kxFitGuideOptions3 *, kxFitGuideAttribute3Array *)
{
    Refuse("SetCompanyFitGuide6");
}

void TAccountServiceBase::SetCompanyFitGuide7(const QString &, qint32, bool, kxIntegerArray *, kxFitGuideOptions4 *, kxFitGuideAttribute3Array *)
{
    Refuse("SetCompanyFitGuide7");
}

void TAccountServiceBase::SetCompanyFitGuide8(const QString &, qint32, bool, kxIntegerArray *, kxFitGuideOptions5 *, kxFitGuideAttribute3Array *)
{
    Refuse("SetCompanyFitGuide8");
}

void TAccountServiceBase::SetCompanySizeLink(const QString &, qint32, kxCompanySizeLink *)
{
    Refuse("SetCompanySizeLink");
}

void TAccountServiceBase::SetCompanySizeLinks(const QString &, qint32, kxCompanySizeLinkArray *)
{
    Refuse("SetCompanySizeLinks");
}

void TAccountServiceBase::SetDeniedCompanyAttributeCategories(const QString &, qint32, kxIntegerArray *)
{
    Refuse("SetDeniedCompanyAttributeCategories");
}

void TAccountServiceBase::SetDeniedCompanyAttributeGroups(const QString &, qint32, kxIntegerArray *)
{
    Refuse("SetDeniedCompanyAttributeGroups");
}

void TAccountServiceBase::SetIPAddressOwner(const QString &, const QString &, const QString &)
{
    Refuse("SetIPAddressOwner");
}

void TAccountServiceBase::SetLead(const QString &, kxCompanyLead *)
{
    Refuse("SetLead");
}

void TAccountServiceBase::SetLead2(const QString &, kxCompanyLead2 *)
{
    Refuse("SetLead2");
}

void TAccountServiceBase::SetLead3(const QString &, kxCompanyLead3 *)
{
    Refuse("SetLead3");
}

bool TAccountServiceBase::SetUser(const QString &, qint32, qint32, const QString &, const QString &, bool, bool, bool, bool, bool, bool)
{
    Refuse("SetUser");
}

void TAccountServiceBase::SetUser2(const QString &, kxUser3 *)
{
    Refuse("SetUser2");
}

void TAccountServiceBase::SetUser3(const QString &, kxUser4 *)
{
    Refuse("SetUser3");
}

void TAccountServiceBase::SetUser4(const QString &, kxUser5 *)
{
    Refuse("SetUser4");
}

void TAccountServiceBase::SetUser5(const QString &, kxUser6 *)
{
    Refuse("SetUser5");
}

bool TAccountServiceBase::SetUserActive(const QString &, qint32, bool)
{
    Refuse("SetUserActive");
}

void TAccountServiceBase::SetWebsiteSettings(const QString &, qint32, kxWebsiteSettings14 *)
{
    Refuse("SetWebsiteSettings");
}

void TAccountServiceBase::SimpleLogin(const QString &, const QString &, const QString &, QString &)
{
    Refuse("SimpleLogin");
}

void TAccountServiceBase::SimpleLoginWebsiteUser(qint32, const QString &, QString &)
{
    Refuse("SimpleLoginWebsiteUser");
}

void TAccountServiceBase::UpdateCompanyLocales(const QString &, qint32, kxLocaleArray *)
{
    Refuse("UpdateCompanyLocales");
}

void TAccountServiceBase::UpdateCompanyNews(const QString &, kxNews *)
{
    Refuse("UpdateCompanyNews");
}

void TAccountServiceBase::UpdateLocaleTemplates(const QString &, kxLTemplateArray *)
{
    Refuse("UpdateLocaleTemplates");
}

void TAccountServiceBase::UpdatePressRelease(const QString &, kxPressRelease *)
{
    Refuse("UpdatePressRelease");
}

void TAccountServiceBase::UpdateTemplateLocales(const QString &, qint32, kxLocaleArray *)
{
    Refuse("UpdateTemplateLocales");
}

void TAccountServiceBase::UpdateUserApplications(const QString &, qint32, kxUserApplicationArray *)
{
    Refuse("UpdateUserApplications");
}

bool TAccountServiceBase::VerifySessionExists(const QString &)
{
    Refuse("VerifySessionExists");
}

} // namespace korv::testsvc
