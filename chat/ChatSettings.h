#pragma once

// parlochat's settings. The user's own live in the current-user hive under
// "Software\Drennik\DK Support Chat\", one subkey per section, and are read
// at each use. What an installation decides (where the chat service, the
// mail server and the remote-control gateway are, who gets the mails, the
// customer identifier) lies machine-wide under the same key, written by the
// set-up.

#include "Exception.h"

#include <QString>
#include <QTime>

#include <optional>

namespace korv::chat {

inline constexpr char16_t ChatSettingsKey[] = u"Software\\Drennik\\DK Support Chat\\";
inline constexpr char16_t GeneralSection[] = u"GENERAL";
inline constexpr char16_t PortalSection[] = u"PORTAL";

// Installation values (machine-wide).
inline constexpr char16_t ChatHostSetting[] = u"ChatHost";                   // host[:port] of the chat service
inline constexpr char16_t SMTPServerSetting[] = u"SMTPServer";               // host[:port] of the mail server
inline constexpr char16_t SupportRecipientsSetting[] = u"SupportRecipients"; // addresses separated by ";"
inline constexpr char16_t CustomerIdSetting[] = u"CustomerId";
inline constexpr char16_t AboutURLSetting[] = u"AboutURL";
inline constexpr char16_t GatewayAddressSetting[] = u"GatewayAddress";
inline constexpr char16_t SupportHoursSetting[] = u"SupportHours";

inline constexpr char16_t DefaultCustomerId[] = u"DEZEZADE";
inline constexpr int DefaultChatPort = 8099;
inline constexpr int DefaultPortalPort = 3000;
// What the settings tab shows while no log-out time is stored.
inline constexpr char16_t DefaultLogoutTimeText[] = u"6:05 PM";

class EChatSettingsError : public Exception {
public:
    using Exception::Exception;
};

// The values the settings tab edits.
struct TChatUserSettings {
    QString UserID;
    QString LogoutTime;  // as the time editor shows it
    QString Response;
    QString PortalIP;
    QString PortalPort;  // as typed
    bool HideToTray = false;
};

class TChatSettings {
public:
    // A section's value with its default (values the set-up or an older
    // program stored as numbers read as their text).
    static QString ReadString(const QString &section, const QString &name, const QString &def = QString());
    static int ReadInteger(const QString &section, const QString &name, int def);
    static bool ReadBool(const QString &section, const QString &name, bool def);
    static void WriteString(const QString &section, const QString &name, const QString &value);

    static QString UserID();
    static void SetUserID(const QString &nickname);
    static QString UserType();
    static bool IsTechnicianType(const QString &userType);
    static QString LogoutTime();
    static QString Response();
    static bool HideToTray();
    static QString PortalIP();    // the installation's gateway when not set
    static int PortalPort();

    // An installation value; empty when absent.
    static QString Installation(const QString &name);
    // "http://<host>[:8099]/bin"; raises EChatSettingsError when the chat
    // host is not set or not a host with an optional port.
    static QString ChatServiceURL();
    static QString CustomerId();  // "DEZEZADE" when absent

    // Neither empty nor "User".
    static bool IsValidNickname(const QString &nickname);

    // Checks everything first, then writes all values in one batch: a bad
    // value raises EChatSettingsError and writes nothing.
    static void Save(const TChatUserSettings &settings);
};

// A stored log-out time ("6:05 PM", "18:05", with or without seconds).
std::optional<QTime> ParseLogoutTime(const QString &text);
// True when an automatic log-out is due: a time is set and `now` is past it
// (time of day only). An unreadable time never logs out.
bool IsLogoutDue(const QString &logoutTime, const QTime &now);

} // namespace korv::chat
