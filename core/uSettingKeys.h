#pragma once

// The program settings that more than one unit reads or writes, each
// declared once with its default. A setting used by one unit only stays
// with that unit.

#include "qelSettings.h"
#include "uSkins.h"

namespace korv {

// The server and account korv logs in with (uServiceLocation).
inline const TSettingKey<bool> DefaultServiceSetting{u"DefaultService", true};
// Empty when the built-in location is meant.
inline const TSettingKey<QString> ServiceLocSetting{u"ServiceLoc", QString()};
inline const TSettingKey<QString> LastUserSetting{u"LastUser", QString()};
// Encrypted with EncryptString under the default key.
inline const TSettingKey<QString> LastPasswordSetting{u"LastPassword", QString()};

// When the last update check answered (a TDateTime; 0: never).
inline const TSettingKey<double> LastUpdateCheckSetting{u"LastUpdateCheck", 0};

// Folders; their defaults depend on the machine (uDataFolders).
inline const TSettingKey<QString> InstallsPathSetting{u"InstallsPath", QString()};
inline const TSettingKey<QString> CommonFolderSetting{u"CommonFolder", QString()};
// The content file server's address; "" means "http://" and the content host.
inline const TSettingKey<QString> ContentFileServerSetting{u"ContentFileServer", QString()};

// Interface options.
inline const TSettingKey<bool> AdvancedBarsSetting{u"AdvancedBars", false};
inline const TSettingKey<bool> AdvancedGridsSetting{u"AdvancedGrids", false};
// Set by the options: the next start uses the default layouts, once.
inline const TSettingKey<bool> RestoreDefaultsSetting{u"RestoreDefaults", false};
// The seasonal rule of uSkins may replace it once a season.
inline const TSettingKey<QString> InterfaceSkinSetting{u"InterfaceSkin", QString::fromUtf16(DefaultSkinName)};
inline const TSettingKey<bool> MetricSetting{u"Metric", false};
// Products: universal products shown (program settings), and the
// manufacturer ranking switched on (the "Rank\" settings).
inline const TSettingKey<bool> UniversalProductsSetting{u"UniversalProducts", false};
inline const TSettingKey<bool> RankedSetting{u"Ranked", false};
// The outside forum site that feeds the Community section: its name and its
// address ("http://" and the host, no "/" at the end).
inline const TSettingKey<QString> ForumSiteNameSetting{u"ForumSiteName", QStringLiteral("Quellton Installer Forums")};
inline const TSettingKey<QString> ForumSiteAddressSetting{u"ForumSiteAddress",
                                                          QStringLiteral("http://forums.quellton.com")};

} // namespace korv

namespace korv {

// QuickBooks integration: the company file or the remote connector text
// (without its password), the connector's parts, and how QuickBooks is
// started. The time-outs are unsigned and read through the scheduling data.
inline const TSettingKey<QString> QBFileNameSetting{u"QBFileName", QString()};
// Encrypted with EncryptString under the default key.
inline const TSettingKey<QString> QBPasswordSetting{u"QBPassword", QString()};
inline const TSettingKey<QString> QBHostSetting{u"QBHost", QString()};
inline const TSettingKey<int> QBPortSetting{u"QBPort", 2080};
inline const TSettingKey<QString> QBUsernameSetting{u"QBUsername", QString()};
inline const TSettingKey<QString> QBCertificateSetting{u"QBCertificate", QString()};
// 0 ask to open QuickBooks, 1 open it, 2 do nothing.
inline const TSettingKey<int> QBPromptSetting{u"QBPrompt", 0};
inline const TSettingKey<bool> KeepQBOpenSetting{u"KeepQBOpen", false};
inline const TSettingKey<bool> UpdateWorkOrdersSetting{u"UpdateWorkOrders", true};
// How the schedulers show the shop's bays.
inline const TSettingKey<bool> WorkDaysOnlySetting{u"WorkDaysOnly", false};
inline const TSettingKey<bool> LimitBaysSetting{u"LimitBays", false};
inline const TSettingKey<int> BaysPerPageSetting{u"BaysPerPage", 3};
inline const TSettingKey<bool> AllDayEventsAboveSetting{u"AllDayEventsAbove", true};
inline const TSettingKey<bool> SchedulerNavigationButtonsSetting{u"SchedulerNavigationButtons", true};
// The picture file of the company logo on printed forms.
inline const TSettingKey<QString> LogoFileNameSetting{u"LogoFileName", QString()};
// The weekly sales report's account and stores; the user name and the
// password encrypted with EncryptString under the default key.
inline const TSettingKey<QString> NPDIdSetting{u"NPDId", QString()};
inline const TSettingKey<int> NPDStoreCountSetting{u"NPDStoreCount", 1};
inline const TSettingKey<int> NPDStoreNumberSetting{u"NPDStoreNumber", 1};
inline const TSettingKey<QString> NPDUsernameSetting{u"NPDUsername", QString()};
inline const TSettingKey<QString> NPDPasswordSetting{u"NPDPassword", QString()};
inline const TSettingKey<bool> NPDPassiveSetting{u"NPDPassive", true};

// The maker's web site and software help desk; deployment settings
// defaulting to the maker's domain.
inline const TSettingKey<QString> WebsiteAddressSetting{u"WebsiteAddress", QStringLiteral("https://www.quellton.com/")};
inline const TSettingKey<QString> SoftwareSupportAddressSetting{u"SoftwareSupportAddress",
                                                                QStringLiteral("support@quellton.com")};

} // namespace korv
