#pragma once

// Which server korv logs in to, and as whom: the one place that reads,
// normalises and writes the settings "DefaultService", "ServiceLoc",
// "LastUser" and "LastPassword", and the steps of the server list that the
// login dialog and the connection options share.

#include <QString>

namespace korv {

class TkxServer;
class TkxServerList;
class TqelSettings;

// The built-in default service location: the content host's
// "/kxt/carguides/KXHarbor25.dll/BIN".
QString GetDefaultServiceLocation();

// The stored choice of server.
struct TServiceChoice {
    // The built-in server: "DefaultService" is on or no location is stored.
    bool BuiltIn = true;
    // The stored location, trimmed (empty for none).
    QString Location;
};

// A stored "ServiceLoc" equal to the built-in location (trimmed, in any
// case) is removed and "DefaultService" set; then the choice is read.
TServiceChoice ReadServiceChoice(TqelSettings &settings);
// The location a choice logs in to.
QString ServiceLocationOf(const TServiceChoice &choice);
// Stores the user's choice: the built-in server, or the location as typed.
void StoreServiceChoice(TqelSettings &settings, bool builtIn, const QString &location);

// The account korv last logged in with.
struct TLastLogin {
    QString UserName;
    QString Password;
};
// Both trimmed; the stored password decrypted.
TLastLogin ReadLastLogin(TqelSettings &settings);
// Stores both trimmed, the password encrypted: the next start logs in with it.
void StoreLastLogin(TqelSettings &settings, const QString &userName, const QString &password);
// StoreLastLogin when the password is to be saved; else the user name alone,
// and no password is kept (the next start asks for it).
void StoreLastLogin(TqelSettings &settings, const QString &userName, const QString &password, bool savePassword);

// With "LocalService" on: the built-in server becomes the choice and the
// first user stored under its server entry the last login, once.
void ImportLocalServiceLogin(TqelSettings &settings);

// Server list steps.
// Appends the built-in server's entry (name, description, the built-in
// default location).
void AddBuiltInServer(TkxServerList &servers);
// The first server whose location, trimmed, equals the text, trimmed,
// without regard to case; else the first whose name does; else -1.
int IndexOfServer(const TkxServerList &servers, const QString &text);
// Adds or updates the server entry for a location typed by the user (not
// when the text is blank).
void StoreServer(TkxServerList &servers, const QString &text);
// Adds or updates the user (not when the name is blank or there is no server).
void StoreUser(TkxServer *server, const QString &userText, const QString &password, bool rememberPassword);

} // namespace korv
