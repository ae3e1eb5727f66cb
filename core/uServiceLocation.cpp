/*
 * Decides which server the program logs in to and with which account, and keeps the server list in
 * step with what the user types. ReadServiceChoice cleans up the stored settings and returns a
 * choice, which ServiceLocationOf turns into an address; StoreServiceChoice writes the choice
 * back. The last login passes through EncryptString on its way into the settings and through
 * DecryptString on its way out. The settings and the server list belong to the caller; no state is
 * held here between calls.
 */
#include "uServiceLocation.h"

#include "MachineSettings.h"
#include "Registry.h"
#include "kxServerManager.h"
#include "qelRegFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uProgramTitle.h"
#include "uSettingKeys.h"

#include <QStringList>

namespace korv {

namespace {

const QString DefaultServicePath = QStringLiteral("/kxt/carguides/KXHarbor25.dll/BIN");
// Set by an installation that brings its own login for the built-in server.
const TSettingKey<bool> LocalServiceSetting{u"LocalService", false};

} // namespace

QString GetDefaultServiceLocation()
{
    return QStringLiteral("http://") + GetContentHost() + DefaultServicePath;
}

TServiceChoice ReadServiceChoice(TqelSettings &settings)
{
    const QString defaultLocation = GetDefaultServiceLocation();
    // With no location stored, the default passed to Get makes both sides equal, so a new
    // installation takes this branch too.
    if (ServiceLocSetting.Get(settings, defaultLocation).trimmed().compare(defaultLocation, Qt::CaseInsensitive)
        == 0) {
        DefaultServiceSetting.Set(settings, true);
        ServiceLocSetting.Set(settings, QString());
    }
    TServiceChoice choice;
    choice.Location = ServiceLocSetting.Get(settings).trimmed();
    // A blank location counts as built-in even when "DefaultService" is off, so a choice read here
    // does not lead ServiceLocationOf to an empty address.
    choice.BuiltIn = DefaultServiceSetting.Get(settings) || choice.Location.isEmpty();
    return choice;
}

QString ServiceLocationOf(const TServiceChoice &choice)
{
    return choice.BuiltIn ? GetDefaultServiceLocation() : choice.Location;
}

void StoreServiceChoice(TqelSettings &settings, bool builtIn, const QString &location)
{
    // Choosing the built-in server leaves the stored location as it is, so the user's own address
    // is still there for a later switch back.
    if (!builtIn)
        ServiceLocSetting.Set(settings, location);
    DefaultServiceSetting.Set(settings, builtIn);
}

TLastLogin ReadLastLogin(TqelSettings &settings)
{
    return {LastUserSetting.Get(settings).trimmed(), DecryptString(LastPasswordSetting.Get(settings).trimmed())};
}

void StoreLastLogin(TqelSettings &settings, const QString &userName, const QString &password)
{
    LastUserSetting.Set(settings, userName.trimmed());
    LastPasswordSetting.Set(settings, EncryptString(password.trimmed()));
}

void StoreLastLogin(TqelSettings &settings, const QString &userName, const QString &password, bool savePassword)
{
    if (savePassword) {
        StoreLastLogin(settings, userName, password);
        return;
    }
    LastUserSetting.Set(settings, userName.trimmed());
    // Overwrites a password saved earlier; otherwise ReadLastLogin would pair the old password
    // with the new user name.
    LastPasswordSetting.Set(settings, QString());
}

void ImportLocalServiceLogin(TqelSettings &settings)
{
    if (!LocalServiceSetting.Get(settings))
        return;
    DefaultServiceSetting.Set(settings, true);
    // Cleared before the registry is read, so the import is not tried again even when the server's
    // key or its users are missing.
    LocalServiceSetting.Set(settings, false);
    TRegistry reg(HKEY_CURRENT_USER);
    const QString serverKey = u'\\' + QString::fromUtf16(ServersKey) + QString::fromUtf16(BuiltInServerName) + u'\\';
    if (!reg.OpenKeyReadOnly(serverKey))
        return;
    // The subkeys of the server's key are named after its users; the first one listed is taken.
    const QStringList users = reg.GetKeyNames();
    if (users.isEmpty() || !reg.OpenKeyReadOnly(serverKey + users.first() + u'\\'))
        return;
    LastUserSetting.Set(settings, users.first());
    // Stored in the form that ReadLastLogin decrypts. The user name has been set already and stays
    // even when the key holds no password.
    LastPasswordSetting.Set(settings,
                            EncryptString(DecryptString(ReadRegStringDef(reg, QStringLiteral("Password"), QString()))));
}

void AddBuiltInServer(TkxServerList &servers)
{
    servers.AddServer(QString::fromUtf16(BuiltInServerName),
                      QStringLiteral("Built in web service hosted by Quellton, Inc."), GetDefaultServiceLocation(),
                      true);
}

int IndexOfServer(const TkxServerList &servers, const QString &text)
{
    const QString wanted = text.trimmed();
    // Two passes, so that a location match anywhere in the list wins over a name match nearer the
    // top: if entry 0 has the wanted text as its name and entry 3 as its location, the result is
    // 3.
    for (int i = 0; i < servers.Count(); ++i) {
        if (servers.Items(i)->Location.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < servers.Count(); ++i) {
        if (servers.Items(i)->Name().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void StoreServer(TkxServerList &servers, const QString &text)
{
    const QString location = text.trimmed();
    if (location.isEmpty())
        return;
    const int index = IndexOfServer(servers, location);
    TkxServer *server = index >= 0 ? servers.Items(index) : servers.Add();
    // A server's name can be one level of a registry key, as in ImportLocalServiceLogin, and a
    // backslash there would split it into two. The location keeps the text as typed: "host\app" is
    // stored under the name "host/app".
    server->SetName(QString(location).replace(u'\\', u'/'));
    server->Location = location;
    server->Description = QStringLiteral("Added by ") + ProgramTitle();
}

void StoreUser(TkxServer *server, const QString &userText, const QString &password, bool rememberPassword)
{
    const QString name = userText.trimmed();
    if (name.isEmpty() || !server)
        return;
    // Looking the name up first makes a repeated login update the existing entry instead of adding
    // a second one.
    const int index = server->Users()->IndexOfName(name);
    TkxUser *user = index >= 0 ? server->Users()->Items(index) : server->Users()->Add();
    user->SetName(name);
    user->Password = password;
    user->RememberPassword = rememberPassword;
}

} // namespace korv
