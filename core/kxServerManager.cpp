/*
 * Keeps a list of servers, each with its users, in step with a registry key that holds one subkey
 * per server and, below it, one per user. Load merges what it finds into the lists and notes on
 * each entry the key name and values it came from. Save compares the entries with those notes,
 * writes what differs and renews the notes once the batch is committed. A built-in server's own
 * values are neither taken from the registry nor written; only its users are. SetName refuses a
 * name that another entry of the same list holds.
 */
#include "kxServerManager.h"

#include "Exception.h"
#include "qelRegFuncs.h"
#include "qelStringFuncs.h"

namespace korv {
namespace {

const QString LocationValue = QStringLiteral("Location");
const QString DescriptionValue = QStringLiteral("Description");
const QString RememberPasswordValue = QStringLiteral("RememberPassword");
const QString PasswordValue = QStringLiteral("Password");

// The key path from the root, with a trailing delimiter.
QString AbsoluteKey(const QString &keyPath)
{
    QString key = keyPath;
    // Extra leading backslashes are dropped and a missing trailing one is added, so "Servers" and
    // "\\Servers\" both become "\Servers\".
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    if (!key.endsWith(u'\\'))
        key += u'\\';
    return u'\\' + key;
}

// Registry key names ignore case, so this must too: if "Main" renamed to "MAIN" counted as a move,
// Save would write the key and then delete that same key under its old spelling.
bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void TkxUser::SetName(const QString &name)
{
    // An entry may take its own name again, for instance in another case; a clash throws before
    // the name changes.
    const int index = m_owner->IndexOfName(name);
    if (index >= 0 && m_owner->Items(index) != this)
        throw Exception(QStringLiteral("A user named '%1' already exists").arg(name));
    m_name = name;
}

// The list owns the entry. The returned pointer stays valid while the list grows, since the vector
// holds pointers rather than the users themselves.
TkxUser *TkxUserList::Add()
{
    m_items.push_back(std::make_unique<TkxUser>(this));
    return m_items.back().get();
}

void TkxServer::SetName(const QString &name)
{
    const int index = m_owner->IndexOfName(name);
    if (index >= 0 && m_owner->Items(index) != this)
        throw Exception(QStringLiteral("A server named '%1' already exists").arg(name));
    m_name = name;
}

TkxServer *TkxServerList::Add()
{
    m_items.push_back(std::make_unique<TkxServer>(this));
    return m_items.back().get();
}

TkxServer *TkxServerList::AddServer(const QString &name, const QString &description, const QString &location,
                                    bool builtIn)
{
    TkxServer *server = Add();
    // The entry is in the list before its name is checked, so a clash must take it out again, or a
    // server without its name would remain.
    try {
        server->SetName(name);
    } catch (...) {
        m_items.pop_back();
        throw;
    }
    server->Description = description;
    server->Location = location;
    server->BuiltIn = builtIn;
    return server;
}

void TkxServerManager::Load(HKEY rootKey, const QString &keyPath)
{
    const QString base = AbsoluteKey(keyPath);
    TRegistry reg(rootKey);
    if (!reg.OpenKeyReadOnly(base))
        return;
    const QStringList serverKeys = reg.GetKeyNames();
    reg.CloseKey();

    for (const QString &serverKey : serverKeys) {
        const QString serverPath = base + serverKey + u'\\';
        if (!reg.OpenKeyReadOnly(serverPath))
            continue;
        const QStringList userKeys = reg.GetKeyNames();
        const QString name = serverKey.trimmed();
        const QString location = ReadRegStringDef(reg, LocationValue, QString()).trimmed();
        const QString description = ReadRegStringDef(reg, DescriptionValue, QString()).trimmed();
        reg.CloseKey();
        if (name.isEmpty())
            continue;

        // A key without a location adds no server; its users are read only
        // when a server of its name is listed already (the built-in one).
        const int index = m_servers->IndexOfName(name);
        TkxServer *server = index >= 0 ? m_servers->Items(index) : nullptr;
        if (!location.isEmpty()) {
            if (!server) {
                server = m_servers->AddServer(name, description, location, false);
            } else if (!server->BuiltIn) {
                server->SetName(name);
                server->Location = location;
                server->Description = description;
            }
            if (!server->BuiltIn) {
                server->m_stored = true;
                // The raw key name is kept, not the trimmed one: a key " Main" is listed as
                // "Main", so the next Save sees a move, writes "Main" and deletes " Main".
                server->m_storedKey = serverKey;
                server->m_storedLocation = location;
                server->m_storedDescription = description;
            }
        }
        if (!server)
            continue;

        for (const QString &userKey : userKeys) {
            const QString userName = userKey.trimmed();
            if (userName.isEmpty())
                continue;
            if (!reg.OpenKeyReadOnly(serverPath + userKey + u'\\'))
                continue;
            TkxUserList *users = server->Users();
            const int userIndex = users->IndexOfName(userName);
            TkxUser *user = userIndex >= 0 ? users->Items(userIndex) : users->Add();
            user->SetName(userName);
            user->RememberPassword = ReadRegBoolDef(reg, RememberPasswordValue, false);
            user->Password = user->RememberPassword
                                 ? DecryptString(ReadRegStringDef(reg, PasswordValue, QString()))
                                 : QString();
            user->m_stored = true;
            user->m_storedKey = userKey;
            user->m_storedRemember = user->RememberPassword;
            user->m_storedPassword = user->Password;
            reg.CloseKey();
        }
    }
}

void TkxServerManager::Save(HKEY rootKey, const QString &keyPath)
{
    const QString base = AbsoluteKey(keyPath);
    {
        // One write of the hive: under its lock the file is read again and
        // only these changes are applied to it.
        RegistryBatch batch(rootKey);
        TRegistry reg(rootKey);
        if (!reg.OpenKey(base, true))
            throw ERegistryException(QStringLiteral("Failed to create key %1").arg(base));

        for (int i = 0; i < m_servers->Count(); ++i) {
            TkxServer *server = m_servers->Items(i);
            if (server->Name().trimmed().isEmpty())
                continue;
            const QString serverPath = base + server->Name() + u'\\';
            // A renamed server needs its users written again, because the old key that held them
            // is deleted: renaming "Old" to "New" writes "New" with its users, then removes "Old".
            const bool moved = !server->BuiltIn && server->m_stored && !SameName(server->m_storedKey, server->Name());
            if (!server->BuiltIn
                && (!server->m_stored || moved || server->Location != server->m_storedLocation
                    || server->Description != server->m_storedDescription)) {
                reg.OpenKey(serverPath, true);
                reg.WriteString(DescriptionValue, server->Description);
                reg.WriteString(LocationValue, server->Location);
            }

            TkxUserList *users = server->Users();
            for (int j = 0; j < users->Count(); ++j) {
                TkxUser *user = users->Items(j);
                if (user->Name().trimmed().isEmpty())
                    continue;
                const bool userMoved = user->m_stored && !SameName(user->m_storedKey, user->Name());
                // A password counts only while it is remembered. Changing one that is not
                // remembered writes nothing, but switching the flag either way is a change by
                // itself.
                const bool changed = user->RememberPassword != user->m_storedRemember
                                  || (user->RememberPassword && user->Password != user->m_storedPassword);
                if (user->m_stored && !moved && !userMoved && !changed)
                    continue;
                reg.OpenKey(serverPath + user->Name() + u'\\', true);
                reg.WriteBool(RememberPasswordValue, user->RememberPassword);
                // Turning remembering off also removes the encrypted value stored earlier.
                if (user->RememberPassword)
                    reg.WriteString(PasswordValue, EncryptString(user->Password));
                else
                    reg.DeleteValue(PasswordValue);
                // When the server moved as well, the old user key lies below the server's old key,
                // not below serverPath, which already names the new one.
                if (userMoved && !moved)
                    reg.DeleteKey(serverPath + user->m_storedKey);
            }
            if (moved)
                reg.DeleteKey(base + server->m_storedKey);
        }
        reg.CloseKey();
        // If anything throws up to here, the notes below are not renewed, so the next Save finds
        // the same differences and tries again.
        batch.Commit();
    }

    // What the registry holds now.
    for (int i = 0; i < m_servers->Count(); ++i) {
        TkxServer *server = m_servers->Items(i);
        if (!server->BuiltIn) {
            server->m_stored = true;
            server->m_storedKey = server->Name();
            server->m_storedLocation = server->Location;
            server->m_storedDescription = server->Description;
        }
        TkxUserList *users = server->Users();
        for (int j = 0; j < users->Count(); ++j) {
            TkxUser *user = users->Items(j);
            user->m_stored = true;
            user->m_storedKey = user->Name();
            user->m_storedRemember = user->RememberPassword;
            // Copied even when no password is stored: the copy is compared only while remembering
            // is on, and turning it on is itself a change that writes the password.
            user->m_storedPassword = user->Password;
        }
    }
}

} // namespace korv
