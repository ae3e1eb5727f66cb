/*
 * Checks the list of servers and their users, and how it is stored in the registry. Some tests
 * write keys by hand and let a TkxServerManager load them; others save from a manager and read the
 * raw keys back. Each server has a key under Servers with its users as subkeys, and a password is
 * stored only in encrypted form. The expected counts hold only if the registry has no other
 * servers when a test starts.
 */
#include "QStringPrinter.h"

#include "Exception.h"
#include "Registry.h"
#include "kxServerManager.h"
#include "qelStringFuncs.h"

#include <gtest/gtest.h>

namespace korv::test {
namespace {

const QString Servers = QString::fromUtf16(ServersKey);

// The leading backslash makes the path start at the root, so one TRegistry can open several keys
// in turn. Nothing is put between Servers and the rest; callers join a server and its user with a
// backslash themselves.
QString Key(const QString &below)
{
    return u'\\' + Servers + below;
}

// Writes the values exactly as given, without the manager, so a test can store blank or untrimmed
// ones.
void WriteServer(const QString &name, const QString &location, const QString &description = QString())
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key(name), true));
    reg.WriteString("Description", description);
    reg.WriteString("Location", location);
}

void WriteUser(const QString &server, const QString &user, bool remember, const QString &password = QString())
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key(server + u'\\' + user), true));
    reg.WriteBool("RememberPassword", remember);
    // Without the remember flag no Password value exists at all, which is the state Save leaves as
    // well.
    if (remember)
        reg.WriteString("Password", EncryptString(password));
}

TEST(ServerManagerTest, NamesAreUniqueWithoutRegardToCase)
{
    TkxServerList servers;
    servers.AddServer("Shop", "", "http://a/BIN", false);
    TkxServer *second = servers.Add();
    EXPECT_THROW(
        {
            try {
                second->SetName("SHOP");
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "A server named 'SHOP' already exists");
                // Thrown on so that EXPECT_THROW sees it; the catch is there only to check the
                // message, which quotes the name asked for, "SHOP", and not the existing "Shop".
                throw;
            }
        },
        Exception);
    servers.Items(0)->SetName("shop");   // renaming itself is fine
    EXPECT_EQ(servers.IndexOfName("SHOP"), 0);

    TkxUser *user = servers.Items(0)->Users()->Add();
    user->SetName("Ann");
    TkxUser *other = servers.Items(0)->Users()->Add();
    try {
        other->SetName("ann");
        // Reached only if the duplicate name was accepted.
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "A user named 'ann' already exists");
    }
}

TEST(ServerManagerTest, LoadSkipsServersWithoutLocationAndKeepsTheBuiltInEntry)
{
    WriteServer("Quellton Web Service", "http://elsewhere/BIN", "changed");
    WriteUser("Quellton Web Service", "harbor", true, "secret & more");
    WriteUser("Quellton Web Service", "nosave", false);
    WriteServer("Blank", "   ");
    WriteUser("Blank", "lost", true, "x");
    // The name, location and description all carry outer blanks, which Load has to trim.
    WriteServer(" /srv/lib.dll ", " /srv/lib.dll ", " Added by KORV ");

    TkxServerManager manager;
    // The built-in entry must be there before Load, which then matches the stored key by name,
    // takes over its users and ignores its location and description.
    manager.Servers()->AddServer("Quellton Web Service", "Built in", "http://host/BIN", true);
    manager.Load(Servers);

    TkxServerList *servers = manager.Servers();
    // Three keys were written, but "Blank" has only spaces as its location and is dropped with its
    // user.
    ASSERT_EQ(servers->Count(), 2);
    TkxServer *builtIn = servers->Items(0);
    EXPECT_EQ(builtIn->Location, "http://host/BIN");
    EXPECT_EQ(builtIn->Description, "Built in");
    ASSERT_EQ(builtIn->Users()->Count(), 2);
    EXPECT_EQ(builtIn->Users()->Items(0)->Name(), "harbor");
    EXPECT_TRUE(builtIn->Users()->Items(0)->RememberPassword);
    EXPECT_EQ(builtIn->Users()->Items(0)->Password, "secret & more");
    EXPECT_FALSE(builtIn->Users()->Items(1)->RememberPassword);
    EXPECT_EQ(builtIn->Users()->Items(1)->Password, "");

    TkxServer *library = servers->Items(1);
    EXPECT_EQ(library->Name(), "/srv/lib.dll");
    EXPECT_EQ(library->Location, "/srv/lib.dll");
    EXPECT_EQ(library->Description, "Added by KORV");
    EXPECT_FALSE(library->BuiltIn);
}

TEST(ServerManagerTest, SaveStoresEncryptedPasswordsOnlyWhenRemembered)
{
    TkxServerManager manager;
    TkxServerList *servers = manager.Servers();
    TkxServer *builtIn = servers->AddServer("Quellton Web Service", "Built in", "http://host/BIN", true);
    TkxUser *saved = builtIn->Users()->Add();
    saved->SetName("harbor");
    saved->Password = "Bench-Test-2025";
    saved->RememberPassword = true;
    // A backslash separates registry keys, so the name is written with forward slashes while the
    // location keeps its backslashes.
    TkxServer *other = servers->AddServer("C:/libs/shop.dll", "Added by KORV", "C:\\libs\\shop.dll", false);
    TkxUser *unsaved = other->Users()->Add();
    unsaved->SetName("clerk");
    unsaved->Password = "typed";
    manager.Save(Servers);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key("Quellton Web Service")));
    // A built-in server's key only holds its users: no location or description is stored that
    // could later contradict the program's own.
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key("Quellton Web Service\\harbor")));
    EXPECT_TRUE(reg.ReadBool("RememberPassword"));
    const QString stored = reg.ReadString("Password");
    EXPECT_NE(stored, "Bench-Test-2025");
    EXPECT_EQ(DecryptString(stored), "Bench-Test-2025");
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key("C:/libs/shop.dll")));
    EXPECT_EQ(reg.ReadString("Location"), "C:\\libs\\shop.dll");
    EXPECT_EQ(reg.ReadString("Description"), "Added by KORV");
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key("C:/libs/shop.dll\\clerk")));
    EXPECT_FALSE(reg.ReadBool("RememberPassword"));
    // The password "typed" was set in memory, but without RememberPassword it must not reach the
    // registry.
    EXPECT_FALSE(reg.ValueExists("Password"));

    // Turning "RememberPassword" off later removes the stored password.
    saved->RememberPassword = false;
    // The password is still set in memory, so Save must actively delete the stored value; merely
    // not writing it would leave the old one.
    manager.Save(Servers);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key("Quellton Web Service\\harbor")));
    EXPECT_FALSE(reg.ValueExists("Password"));
}

// Two copies of the program read the list, each adds its own entries and
// saves: neither loses the other's.
TEST(ServerManagerTest, SaveKeepsWhatAnotherCopyAddedMeanwhile)
{
    WriteServer("http://old/BIN", "http://old/BIN", "Added by KORV");
    WriteUser("http://old/BIN", "ann", true, "one");

    TkxServerManager first;
    first.Load(Servers);
    // Loaded before the first copy saves, so this one knows nothing of the new server or of "bob".
    TkxServerManager second;
    second.Load(Servers);

    TkxServer *added = first.Servers()->AddServer("http://first/BIN", "Added by KORV", "http://first/BIN", false);
    added->Users()->Add()->SetName("bob");
    first.Save(Servers);

    TkxUser *carl = second.Servers()->Items(0)->Users()->Add();
    carl->SetName("carl");
    carl->RememberPassword = true;
    carl->Password = "two";
    second.Save(Servers);

    TkxServerManager reader;
    reader.Load(Servers);
    ASSERT_EQ(reader.Servers()->Count(), 2);
    const TkxServer *old = reader.Servers()->Items(0);
    // "ann" from the start and "carl" from the second copy; the first copy's Save had not heard of
    // "carl", which came later.
    EXPECT_EQ(old->Users()->Count(), 2);
    EXPECT_EQ(old->Users()->Items(0)->Password, "one");
    EXPECT_EQ(old->Users()->Items(1)->Password, "two");
    EXPECT_EQ(reader.Servers()->Items(1)->Name(), "http://first/BIN");
    EXPECT_EQ(reader.Servers()->Items(1)->Users()->Items(0)->Name(), "bob");
}

TEST(ServerManagerTest, ARenamedServerMovesToTheKeyOfItsNewName)
{
    WriteServer("Shop library", "/srv/shop.dll", "by hand");
    WriteUser("Shop library", "ann", true, "pw");
    TkxServerManager manager;
    manager.Load(Servers);
    // Only the name changes in memory; the registry still has the old key until Save.
    manager.Servers()->Items(0)->SetName("/srv/shop.dll");
    manager.Save(Servers);

    TRegistry reg;
    // The old key has to go, although the test above wants unknown keys kept. Save must therefore
    // tell a renamed server's former key from one that another copy added.
    EXPECT_FALSE(reg.KeyExists(Key("Shop library")));
    // The user moves along with the server, and the password can still be decrypted under the new
    // key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key("/srv/shop.dll\\ann")));
    EXPECT_EQ(DecryptString(reg.ReadString("Password")), "pw");
}

} // namespace
} // namespace korv::test
