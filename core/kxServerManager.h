#pragma once

// The servers korv knows, each with the users that logged in there and
// their saved passwords, kept in the registry below
// "Software\Quellton, Inc.\KORV\Servers\": one key per server (values
// "Location" and "Description"), one subkey per user ("RememberPassword" and,
// when that is on, "Password" encrypted with EncryptString under the default
// key). The built-in server's key holds only its users.

#include "Registry.h"

#include <QString>

#include <memory>
#include <vector>

namespace korv {

class TkxServer;
class TkxServerList;
class TkxUserList;

// The servers key below the program key.
inline constexpr char16_t ServersKey[] = u"Software\\Quellton, Inc.\\KORV\\Servers\\";
// The name of the built-in server's entry.
inline constexpr char16_t BuiltInServerName[] = u"Quellton Web Service";

class TkxUser {
public:
    explicit TkxUser(TkxUserList *owner) : m_owner(owner) {}

    TkxUserList *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    // Raises "A user named '%s' already exists" when another user of the
    // list bears the name (without regard to case).
    void SetName(const QString &name);

    QString Password;   // plain text in memory
    bool RememberPassword = false;

private:
    friend class TkxServerManager;

    TkxUserList *m_owner;
    QString m_name;
    // What the registry held when this user was read (or last saved), so
    // that a save writes only what changed.
    bool m_stored = false;
    QString m_storedKey;
    bool m_storedRemember = false;
    QString m_storedPassword;
};

template <class T>
class TkxNamedList {
public:
    int Count() const { return int(m_items.size()); }
    T *Items(int index) const { return m_items.at(size_t(index)).get(); }
    // The first item whose name equals the text without regard to case, else -1.
    int IndexOfName(const QString &name) const
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

protected:
    std::vector<std::unique_ptr<T>> m_items;
};

class TkxUserList : public TkxNamedList<TkxUser> {
public:
    // Appends a new user with an empty name.
    TkxUser *Add();
};

class TkxServer {
public:
    explicit TkxServer(TkxServerList *owner) : m_owner(owner), m_users(std::make_unique<TkxUserList>()) {}

    QString Description;
    TkxServerList *Owner() const { return m_owner; }
    QString Location;
    const QString &Name() const { return m_name; }
    // Raises "A server named '%s' already exists" when another server of the
    // list bears the name (without regard to case).
    void SetName(const QString &name);
    bool BuiltIn = false;
    TkxUserList *Users() const { return m_users.get(); }

private:
    friend class TkxServerManager;

    TkxServerList *m_owner;
    QString m_name;
    std::unique_ptr<TkxUserList> m_users;
    // What the registry held when this server was read (or last saved).
    bool m_stored = false;
    QString m_storedKey;
    QString m_storedLocation;
    QString m_storedDescription;
};

class TkxServerList : public TkxNamedList<TkxServer> {
public:
    // Appends a new server with an empty name.
    TkxServer *Add();
    TkxServer *AddServer(const QString &name, const QString &description, const QString &location, bool builtIn);
};

class TkxServerManager {
public:
    TkxServerManager() : m_servers(std::make_unique<TkxServerList>()) {}

    TkxServerList *Servers() const { return m_servers.get(); }

    // Merges the servers and users stored below the key into the list.
    // Servers without a location are skipped with their users; a built-in
    // entry keeps its name, location and description. Keys that cannot be
    // opened are skipped.
    void Load(HKEY rootKey, const QString &keyPath);
    void Load(const QString &keyPath) { Load(HKEY_CURRENT_USER, keyPath); }

    // Writes what this list added or changed since it was read, in one write
    // of the hive that merges with the file as it is then. Servers and users
    // that another running copy of the program stored meanwhile are kept.
    // A server or user now named differently from its key moves to a key of
    // its new name.
    void Save(HKEY rootKey, const QString &keyPath);
    void Save(const QString &keyPath) { Save(HKEY_CURRENT_USER, keyPath); }

private:
    std::unique_ptr<TkxServerList> m_servers;
};

} // namespace korv
