#pragma once

#include "Exception.h"

#include <QString>
#include <QStringView>

namespace korv {

// Machine-wide values that the set-up writes once under HKEY_LOCAL_MACHINE
// "Software\Quellton, Inc.\KORV\" and the program only reads. They hold the
// program's secrets, which therefore never appear in its code.
inline constexpr char16_t MachineSettingsKey[] = u"Software\\Quellton, Inc.\\KORV\\";
inline constexpr char16_t CipherKeySetting[] = u"CipherKey";               // default key of the string cipher (32 characters)
inline constexpr char16_t EnvelopePasswordSetting[] = u"EnvelopePassword"; // password of the encryption envelope (at most 73 characters)
inline constexpr char16_t ApplicationIdSetting[] = u"ApplicationId";       // the program's application id, a braced GUID
inline constexpr char16_t ContentHostSetting[] = u"ContentHost";           // host[:port] of the built-in default service location
inline constexpr char16_t QuickBooksStandInSetting[] = u"QuickBooksStandIn"; // the QuickBooks stand-in's server library
// The weekly sales report's FTP server (host, optional ":port") and the
// firm's web site; optional.
inline constexpr char16_t NPDFtpHostSetting[] = u"NPDFtpHost";
inline constexpr char16_t NPDWebAddressSetting[] = u"NPDWebAddress";

class EMachineSettingMissing : public Exception {
public:
    using Exception::Exception;
};

// The string value of that name; raises EMachineSettingMissing naming it when
// it is absent, empty or not a string.
QString MachineSetting(QStringView name);

QString GetCipherKey();
QString GetEnvelopePassword();
QString GetApplicationId();
QString GetContentHost();

// Empty when all four values are present; otherwise the message naming the
// first one missing.
QString CheckMachineSettings();
// Raises EMachineSettingMissing with that message.
void RequireMachineSettings();

} // namespace korv
