/*
 * Reads and writes the chat's settings in the registry. User values pass through ReadString to
 * ReadText, which turns strings and integers alike into text, and ReadInteger and ReadBool parse
 * that text; installation values take the same path from the local-machine root. Nothing is cached
 * here, so each call opens its key anew. Save checks the nickname and port first, then sends its
 * writes through WriteString inside one batch. The functions at the end parse a log-out time and
 * compare it with a given time of day.
 */
#include "ChatSettings.h"

#include "Registry.h"

#include <QRegularExpression>

namespace korv::chat {

namespace {

QString SectionKey(const QString &section)
{
    // ChatSettingsKey already ends in a backslash, so the section name is appended without
    // another.
    return u'\\' + QString::fromUtf16(ChatSettingsKey) + section;
}

QString ReadText(HKEY root, const QString &key, const QString &name, const QString &def)
{
    TRegistry reg(root);
    if (!reg.OpenKeyReadOnly(key))
        return def;
    // An integer becomes decimal text, so 3000 stored as a number and "3000" stored as a string
    // read alike. A type outside these three yields def.
    switch (reg.GetDataType(name)) {
    case rdString:
    case rdExpandString:
        return reg.ReadString(name);
    case rdInteger:
        return QString::number(reg.ReadInteger(name));
    default:
        return def;
    }
}

QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

QString TChatSettings::ReadString(const QString &section, const QString &name, const QString &def)
{
    return ReadText(HKEY_CURRENT_USER, SectionKey(section), name, def);
}

int TChatSettings::ReadInteger(const QString &section, const QString &name, int def)
{
    // No default is passed to ReadString, so a missing value arrives as empty text, fails toInt
    // and gives def, as "abc" does; " 42 " gives 42.
    bool ok = false;
    const int value = ReadString(section, name).trimmed().toInt(&ok);
    return ok ? value : def;
}

bool TChatSettings::ReadBool(const QString &section, const QString &name, bool def)
{
    const QString text = ReadString(section, name).trimmed();
    if (text.isEmpty())
        return def;
    // A non-zero number is true, so "2" reads as true. Text that is neither a number nor "true",
    // such as "yes", reads as false; def stands in only for blank or missing text.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value != 0;
    return text.compare(u"true", Qt::CaseInsensitive) == 0;
}

void TChatSettings::WriteString(const QString &section, const QString &name, const QString &value)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(SectionKey(section), true)) {
        // A hive file that could not be read takes no key: its reason says why.
        const RegistryHive *hive = RegistryHive::ForRoot(HKEY_CURRENT_USER);
        const QString why = hive ? hive->LoadError() : QString();
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(SectionKey(section))
                                 + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    reg.WriteString(name, value);
}

QString TChatSettings::UserID()
{
    return ReadString(S(GeneralSection), QStringLiteral("USERID"));
}

void TChatSettings::SetUserID(const QString &nickname)
{
    WriteString(S(GeneralSection), QStringLiteral("USERID"), nickname);
}

QString TChatSettings::UserType()
{
    return ReadString(S(GeneralSection), QStringLiteral("USERTYPE"));
}

bool TChatSettings::IsTechnicianType(const QString &userType)
{
    return userType.compare(u"TECH", Qt::CaseInsensitive) == 0;
}

QString TChatSettings::LogoutTime()
{
    return ReadString(S(GeneralSection), QStringLiteral("LOGOUTTIME"));
}

QString TChatSettings::Response()
{
    return ReadString(S(GeneralSection), QStringLiteral("RESPONSE"));
}

bool TChatSettings::HideToTray()
{
    return ReadBool(S(GeneralSection), QStringLiteral("HIDETOTRAY"), false);
}

QString TChatSettings::PortalIP()
{
    // The gateway is looked up on every call, since the argument is evaluated first, but it is
    // returned only when ReadText falls back to its default.
    return ReadString(S(PortalSection), QStringLiteral("IP"), Installation(S(GatewayAddressSetting)));
}

int TChatSettings::PortalPort()
{
    return ReadInteger(S(PortalSection), QStringLiteral("PORT"), DefaultPortalPort);
}

QString TChatSettings::Installation(const QString &name)
{
    // Trimming makes a value of blanks count as absent for ChatServiceURL and CustomerId, which
    // test for empty text.
    return ReadText(HKEY_LOCAL_MACHINE, u'\\' + S(ChatSettingsKey), name, QString()).trimmed();
}

QString TChatSettings::ChatServiceURL()
{
    const QString host = Installation(S(ChatHostSetting));
    if (host.isEmpty())
        throw EChatSettingsError(QStringLiteral("The chat service is not configured: the machine-wide setting "
                                                "\"%1\" under HKEY_LOCAL_MACHINE\\%2 is missing. Run the set-up "
                                                "(korv-setup) to create it.")
                                     .arg(S(ChatHostSetting), S(ChatSettingsKey)));
    // The port group is optional: "host" gives port 8099 and "host:9000" gives 9000. Five digits
    // at most keep toInt from overflowing, but still admit 70000, hence the range check below.
    static const QRegularExpression hostPort(QStringLiteral(R"(^([A-Za-z0-9.-]+)(?::(\d{1,5}))?$)"));
    const QRegularExpressionMatch match = hostPort.match(host);
    const int port = match.hasMatch() && match.hasCaptured(2) ? match.captured(2).toInt() : DefaultChatPort;
    if (!match.hasMatch() || port < 1 || port > 65535)
        throw EChatSettingsError(QStringLiteral("The chat service host \"%1\" is not a host name with an "
                                                "optional port.").arg(host));
    return QStringLiteral("http://%1:%2/bin").arg(match.captured(1)).arg(port);
}

QString TChatSettings::CustomerId()
{
    const QString id = Installation(S(CustomerIdSetting));
    return id.isEmpty() ? S(DefaultCustomerId) : id;
}

bool TChatSettings::IsValidNickname(const QString &nickname)
{
    // The comparison is case-sensitive: "User" is refused, "user" is accepted.
    return !nickname.isEmpty() && nickname != u"User";
}

void TChatSettings::Save(const TChatUserSettings &settings)
{
    if (!IsValidNickname(settings.UserID))
        throw EChatSettingsError(QStringLiteral("You must enter a valid Nickname"));
    // Text that fails the pattern, such as "+80" or "123456", becomes port 0, so the range check
    // below refuses it along with 0 and 70000.
    static const QRegularExpression digits(QStringLiteral(R"(^\d{1,5}$)"));
    const QString portText = settings.PortalPort.trimmed();
    const int port = digits.match(portText).hasMatch() ? portText.toInt() : 0;
    if (port < 1 || port > 65535)
        throw EChatSettingsError(
            QStringLiteral("\"%1\" is not a valid port: enter a number from 1 to 65535.").arg(settings.PortalPort));

    // Commit is reached only when every WriteString has returned; one that throws leaves the
    // function before it.
    RegistryBatch batch(HKEY_CURRENT_USER);
    const QString general = S(GeneralSection);
    const QString portal = S(PortalSection);
    WriteString(general, QStringLiteral("USERID"), settings.UserID);
    WriteString(general, QStringLiteral("LOGOUTTIME"), settings.LogoutTime);
    WriteString(general, QStringLiteral("RESPONSE"), settings.Response);
    WriteString(portal, QStringLiteral("IP"), settings.PortalIP);
    // The parsed number is stored rather than the typed text, so " 0080 " is written as "80".
    WriteString(portal, QStringLiteral("PORT"), QString::number(port));
    WriteString(general, QStringLiteral("HIDETOTRAY"), settings.HideToTray ? QStringLiteral("1") : QStringLiteral("0"));
    batch.Commit();
}

std::optional<QTime> ParseLogoutTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The first format that fits wins: "6:05 pm" is upper-cased and fits the first, while "18:05"
    // has no AM or PM and falls through to "H:mm".
    static const char *const formats[] = {"h:mm AP", "h:mm:ss AP", "h:mmAP", "H:mm", "H:mm:ss"};
    for (const char *format : formats) {
        const QTime time = QTime::fromString(trimmed.toUpper(), QLatin1StringView(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

bool IsLogoutDue(const QString &logoutTime, const QTime &now)
{
    const std::optional<QTime> time = ParseLogoutTime(logoutTime);
    // Strictly later: with "6:05 PM" stored, 18:05:00 exactly is not yet due and 18:05:01 is.
    // After midnight the comparison starts over, so 00:10 is not due.
    return time && now > *time;
}

} // namespace korv::chat
