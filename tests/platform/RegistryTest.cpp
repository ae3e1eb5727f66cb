/*
 * Drives the registry classes from the typed TRegistry calls down to the text file that holds a
 * hive. Tests write through a handle or a RegistryHive and then look at the file, at a second
 * handle or at what a helper process did, because the file is what processes share. UserHiveFile
 * names the file behind the default root, which some tests damage directly; StartHelper and Finish
 * run the other process. Failures come from folders that cannot be made, full disks, refused files
 * and killed lock holders, and the tests check the error as well as what stays on disk.
 */
#include "FileLock.h"
#include "Registry.h"
#include "RegFile.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include <sys/stat.h>

using namespace korv;

namespace {

// Ends in a backslash so that a subkey can be appended directly. OpenKey accepts it that way;
// CurrentPath returns the path without it.
const QString kKey = QStringLiteral("Software\\Quellton, Inc.\\KORV\\");

// The file a TRegistry without an explicit root works on, inside the test's own registry folder.
QString UserHiveFile()
{
    return QDir(test::Folders().registry).filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
}

// A missing file reads as empty, so a check that some text is absent would pass for it too.
QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes straight to the file, without the hive's lock or any replacement by rename. The contents
// are complete once the QFile is closed at the end of this function, so a following read sees
// them. A failed ASSERT leaves this function only; the calling test goes on.
void WriteAll(const QString &fileName, const QByteArray &contents)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// The caller owns the returned process and hands it to Finish, which deletes it. The helper's
// error output is passed through to the test's own, so that its messages can be seen.
QProcess *StartHelper(const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(KORV_REGISTRY_TEST_HELPER), arguments);
    EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
    return process;
}

// Waits up to 60 seconds, expects a normal end with exit code 0 and deletes the process.
void Finish(QProcess *process)
{
    EXPECT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    delete process;
}

// Value names that share the low 16 bits of an unseeded 32-bit FNV-1a over
// their case-folded code points, four bytes each: a "v", six digits and one
// ideograph picked, by running the hash backwards from the shared bits, to
// lead there. An index of names under such a hash holds them all in one run
// of slots, so each one added or looked up walks past all the others.
QStringList NamesSharingAnUnseededHash(int count)
{
    constexpr quint32 Prime = 16777619u;
    constexpr quint32 Shared = 0x4b1d;
    // An odd number is its own inverse modulo 8, so the starting value is right in its lowest 3
    // bits. Each step doubles the number of right bits, 6, 12, 24, 48, so the five steps cover all
    // 32.
    quint32 inverse = Prime;  // Newton's steps to the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - Prime * inverse;
    // Takes one code point as four bytes, lowest first; each is XORed in before the
    // multiplication.
    const auto mix = [](quint32 hash, char32_t c) {
        for (int shift = 0; shift < 32; shift += 8)
            hash = (hash ^ ((c >> shift) & 0xFF)) * Prime;
        return hash;
    };
    // Undoes mix: the bytes come in reverse order, and each step multiplies by the inverse before
    // the XOR. Neither operation carries anything from higher bits to lower ones, so the low 16
    // bits of the result depend only on the low 16 bits given.
    const auto unmix = [inverse](quint32 hash, char32_t c) {
        for (int shift = 24; shift >= 0; shift -= 8)
            hash = (hash * inverse) ^ ((c >> shift) & 0xFF);
        return hash;
    };
    // For each value of the low 16 bits before the last character, the characters that turn it
    // into the shared value.
    std::vector<std::vector<char16_t>> leadingThere(0x10000);
    // These 20,992 characters spread over 65,536 slots, so on average about one prefix in three
    // finds a character that fits.
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
        leadingThere[unmix(Shared, c) & 0xFFFF].push_back(c);
    QStringList names;
    for (int i = 0; names.size() < count; ++i) {
        // The number makes the prefix different in each round, so no name occurs twice. A small v,
        // digits and ideographs are unchanged by case folding, so the names are hashed just as
        // they are spelled.
        const QString prefix = QStringLiteral("v%1").arg(i, 6, 10, QLatin1Char('0'));
        quint32 hash = 2166136261u;
        for (const QChar c : prefix)
            hash = mix(hash, c.unicode());
        // One slot may hold several characters, so the count is tested for each one. The full hash
        // is computed again to confirm the character found by running backwards.
        for (const char16_t c : leadingThere[hash & 0xFFFF]) {
            if (names.size() < count && (mix(hash, c) & 0xFFFF) == Shared)
                names << prefix + QChar(c);
        }
    }
    return names;
}

} // namespace

TEST(TRegistry, NamesIgnoreCaseAndKeepInsertionOrder)
{
    TRegistry reg;
    // The second argument asks for missing keys to be created along the path.
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(QStringLiteral("Beta"), QStringLiteral("1"));
    reg.WriteString(QStringLiteral("alpha"), QStringLiteral("2"));
    reg.WriteInteger(QStringLiteral("Gamma"), 3);
    // Another spelling of an existing name changes that value in place: Beta stays first and keeps
    // its capital letter.
    reg.WriteString(QStringLiteral("BETA"), QStringLiteral("changed"));
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("Zulu")));
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("apple")));
    // Creating a key that exists succeeds and adds nothing.
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("ZULU")));

    EXPECT_EQ(reg.GetValueNames(), QStringList({"Beta", "alpha", "Gamma"}));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Zulu", "apple"}));
    EXPECT_EQ(reg.ReadString(QStringLiteral("beta")), QStringLiteral("changed"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("GAMMA")));
    // Only letter case is ignored; a space in front makes another name.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral(" Gamma")));

    // Another handle, another spelling of the path; the file keeps the order.
    TRegistry other;
    // A backslash at the front means a path from the root of the hive.
    ASSERT_TRUE(other.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\quellton, inc.\\Korv")));
    EXPECT_EQ(other.GetValueNames(), QStringList({"Beta", "alpha", "Gamma"}));
    // The order has to hold in the file too, since a later process knows nothing else.
    const QByteArray file = ReadAll(UserHiveFile());
    EXPECT_LT(file.indexOf("\"Beta\"=\"changed\""), file.indexOf("\"alpha\"=\"2\""));
    EXPECT_LT(file.indexOf("\"alpha\""), file.indexOf("\"Gamma\"=dword:00000003"));
    // Like the Windows hive, the current user's file is the user's alone.
    EXPECT_EQ(QFile::permissions(UserHiveFile()) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(TRegistry, TypedReadsRaiseOnTheWrongType)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("abc"));
    reg.WriteExpandString(QStringLiteral("Expand"), QStringLiteral("%HOME%"));
    reg.WriteInteger(QStringLiteral("Number"), -7);
    reg.WriteBool(QStringLiteral("Flag"), true);
    reg.WriteFloat(QStringLiteral("Real"), 2.5);
    // The length is passed along with the bytes, so the value holds exactly four.
    reg.WriteBinaryData(QStringLiteral("Four"), QByteArray("\1\2\3\4", 4));
    reg.WriteBinaryData(QStringLiteral("Nothing"), QByteArray());

    // The text comes back as stored; %HOME% is not replaced on reading.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Expand")), QStringLiteral("%HOME%"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Number")), -7);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Flag")));
    EXPECT_EQ(reg.ReadFloat(QStringLiteral("Real")), 2.5);
    // A missing string reads as empty, whereas a missing integer raises, as the table below shows.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("Nothing")), QString());   // empty data of any type
    char buffer[8] = {};
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Four"), buffer, sizeof buffer), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("\1\2\3\4", 4));

    EXPECT_EQ(reg.GetDataType(QStringLiteral("Text")), rdString);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Expand")), rdExpandString);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Number")), rdInteger);
    // A float has no type of its own and is stored as the eight bytes of a double.
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Real")), rdBinary);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Missing")), rdUnknown);
    // Three characters and the terminator at two bytes each: 4 * 2 = 8. The float beside it has
    // the same size, so the size alone does not tell the types apart.
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("Text")), 8);   // UTF-16 with its terminator
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("Real")), 8);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("Missing")), -1);

    // Binary reads also check the size. "Four" is binary but too short for a double, and the eight
    // bytes of "Real" do not go into the four the caller offers. Both raise the same message as a
    // wrong type.
    const struct {
        const char *what;
        std::function<void()> read;
        const char *message;
    } failures[] = {
        {"integer from text", [&] { reg.ReadInteger(QStringLiteral("Text")); }, "Invalid data type for 'Text'"},
        {"missing integer", [&] { reg.ReadInteger(QStringLiteral("Missing")); }, "Failed to get data for 'Missing'"},
        {"text from integer", [&] { reg.ReadString(QStringLiteral("Number")); }, "Invalid data type for 'Number'"},
        {"float of 4 bytes", [&] { reg.ReadFloat(QStringLiteral("Four")); }, "Invalid data type for 'Four'"},
        {"float from integer", [&] { reg.ReadFloat(QStringLiteral("Number")); }, "Invalid data type for 'Number'"},
        {"binary too large", [&] { reg.ReadBinaryData(QStringLiteral("Real"), buffer, 4); }, "Invalid data type for 'Real'"},
        {"binary from text", [&] { reg.ReadBinaryData(QStringLiteral("Text")); }, "Invalid data type for 'Text'"},
    };
    // Each read has to raise: if it returns, ADD_FAILURE names the row and the loop goes on with
    // the next.
    for (const auto &f : failures) {
        try {
            f.read();
            ADD_FAILURE() << f.what << ": no error";
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.Message().toStdString(), f.message) << f.what;
        }
    }
}

TEST(TRegistry, KeyPathsDeletionAndCopy)
{
    TRegistry reg;
    // Creates every level down to user in one call.
    ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("Servers\\Old Service\\user"), true));
    reg.WriteString(QStringLiteral("Password"), QStringLiteral("x"));
    // The open key is now far below, so without the backslash at the front the path would be
    // looked up under user.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kKey, false));   // absolute
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Quellton, Inc.\\KORV"));
    reg.WriteInteger(QStringLiteral("Kept"), 1);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Servers\\Old Service")));   // relative to the open key
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Missing"), false));
    // A failed OpenKey keeps the key that was open before, so relative paths go on meaning the
    // same.
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Quellton, Inc.\\KORV"));

    // With false as the last argument the source stays, so this is a copy of the key with
    // everything below it.
    reg.MoveKey(QStringLiteral("Servers\\Old Service"), QStringLiteral("Servers\\New Service"), false);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Servers\\Old Service\\user")));
    TRegistry check;
    // Opened through a second handle and in other letter case to show that the copy took the
    // subkey and its value along.
    ASSERT_TRUE(check.OpenKey(kKey + QStringLiteral("Servers\\New Service\\User"), false));
    EXPECT_EQ(check.ReadString(QStringLiteral("Password")), QStringLiteral("x"));

    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Servers")));   // with everything below it
    // Deleting what is no longer there returns false and does not raise.
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Servers")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\") + kKey + QStringLiteral("Servers\\New Service")));
    // The value belongs to the open key itself and so survives the removal of its subkey.
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Kept")));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("kept")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("kept")));
    EXPECT_FALSE(reg.HasSubKeys());

    // The hive file gives each key and name a line, which a line break inside a name would split.
    EXPECT_THROW(reg.CreateKey(QStringLiteral("Bad\nName")), ERegistryException);
    EXPECT_THROW(reg.WriteString(QStringLiteral("Bad\nName"), QString()), ERegistryException);
}

TEST(TRegistry, MachineHiveIsReadOnly)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Opening a missing key with the wish to create it returns false here, while CreateKey for the
    // same path raises.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Other"), true));
    EXPECT_THROW(reg.CreateKey(QStringLiteral("Software\\Other")), ERegistryException);
    // The key exists already, so the wish to create it asks for nothing and the call succeeds even
    // though the hive takes no changes.
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_EQ(reg.ReadString(QStringLiteral("CipherKey")), QString::fromUtf16(test::TestCipherKey));
    EXPECT_THROW(reg.WriteString(QStringLiteral("CipherKey"), QStringLiteral("x")), ERegistryException);
    // Writing raises, but deleting only reports false.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("CipherKey")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\Software")));
    // Reads the value again to show that none of the refused calls changed it.
    EXPECT_EQ(reg.ReadString(QStringLiteral("CipherKey")), QString::fromUtf16(test::TestCipherKey));

    TRegistry classes(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(classes.OpenKey(QStringLiteral("htmlfile"), true));
}

TEST(RegistryHive, SeesWhatAnotherProcessWrote)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(QStringLiteral("Mine"), QStringLiteral("1"));
    // Looking before the helper runs gives this process a view of the hive without the value. The
    // later read succeeds only if that view is renewed from the file.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Theirs")));

    Finish(StartHelper({"set", kKey, "Theirs", "from the helper"}));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Theirs")), QStringLiteral("from the helper"));
    // The helper added its value to the file it found and did not replace it, so Mine stays and
    // comes first.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Mine", "Theirs"}));
}

TEST(RegistryHive, TwoProcessesKeepEachOthersChanges)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString(QStringLiteral("Doomed"), QStringLiteral("delete me"));
        reg.WriteString(QStringLiteral("Stays"), QStringLiteral("untouched"));
    }
    // Both wait for one signal so that their writes overlap: one deletes a
    // value midway while the other keeps writing its own.
    const QString go = QDir(test::Folders().root).filePath(QStringLiteral("go"));
    const int count = 100;
    QProcess *a = StartHelper({"wait", go, "fill", kKey, "A", QString::number(count), "40", "Doomed"});
    QProcess *b = StartHelper({"wait", go, "fill", kKey, "B", QString::number(count)});
    WriteAll(go, "go");
    Finish(a);
    Finish(b);

    // Parses the file directly, so the result does not depend on what this process holds of the
    // hive in memory.
    RegKeyNode tree;
    RegFileError error;
    ASSERT_TRUE(ParseRegFile(ReadAll(UserHiveFile()), QStringLiteral("HKEY_CURRENT_USER"), tree, &error))
        << error.message.toStdString();
    // The key path ends in a backslash; skipping empty parts keeps that from becoming a last key
    // without a name.
    const RegKeyNode *key = tree.Find(kKey.split(u'\\', Qt::SkipEmptyParts));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->FindValue(QStringLiteral("Doomed")), nullptr);
    ASSERT_NE(key->FindValue(QStringLiteral("Stays")), nullptr);
    // A process that wrote back an old view of the hive would have dropped some of the other's
    // values, and one of these lookups would find nothing.
    for (int i = 0; i < count; ++i) {
        for (const char *prefix : {"A", "B"}) {
            const RegValue *value = key->FindValue(prefix + QString::number(i));
            ASSERT_NE(value, nullptr) << prefix << i;
            EXPECT_EQ(value->Integer(), i);
        }
    }
    // This process's view follows as well.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Doomed")));
    // 100 values from each helper and Stays make 201, so nothing unexpected was added either.
    EXPECT_EQ(reg.GetValueNames().size(), 2 * count + 1);
}

TEST(RegistryHive, DamagedFileIsKeptAside)
{
    const QByteArray header = "Windows Registry Editor Version 5.00\n\n";
    const struct {
        const char *name;
        QByteArray text;
        const char *reason;
    } cases[] = {
        {"a bad dword", header + "[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:zz\n", "line 4"},
        {"a key 300,000 levels deep", header + "[HKEY_CURRENT_USER" + QByteArray("\\a").repeated(300000) + "]\n",
         "levels deep"},
    };
    const QDir folder(test::Folders().registry);
    const QStringList pattern{QStringLiteral("HKEY_CURRENT_USER.reg.damaged-*")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The files set aside by earlier rounds stay in the folder, so they are noted first and
        // taken off the list afterwards.
        const QStringList before = folder.entryList(pattern, QDir::Files);
        WriteAll(UserHiveFile(), c.text);
        // Drops the hives held in memory, so that the next access loads the file just written.
        RegistryHive::ResetAll();

        TRegistry reg;
        // The first row names Software before the line at fault, and it still must not appear: a
        // damaged file is refused whole, not read up to the damage.
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("a")));
        const QString error = RegistryHive::ForRoot(HKEY_CURRENT_USER)->LoadError();
        EXPECT_TRUE(error.contains(UserHiveFile())) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();

        QStringList aside = folder.entryList(pattern, QDir::Files);
        for (const QString &old : before)
            aside.removeOne(old);
        // Exactly one new file: the damaged one under its new name.
        ASSERT_EQ(aside.size(), 1);
        // The error tells under which name the damaged file was kept, so that it can be found.
        EXPECT_TRUE(error.contains(aside.first()));
        EXPECT_EQ(ReadAll(folder.filePath(aside.first())), c.text);

        // The hive goes on in a new file; the damaged one stays as it was.
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(QStringLiteral("After"), 1);
        // A write after the damage works at once, without another reset.
        EXPECT_TRUE(ReadAll(UserHiveFile()).contains("\"After\"=dword:00000001"));
        EXPECT_EQ(ReadAll(folder.filePath(aside.first())), c.text);
    }
}

TEST(RegistryHive, FailedWriteRaisesAndLeavesNothingBehind)
{
    // A folder that cannot be created, even by root.
    RegistryHive hive(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("/proc/korv-no-such/HKEY_CURRENT_USER.reg"));
    const QStringList key{QStringLiteral("Software")};
    // SetValue outside a batch writes at once, so the failure comes from this very call. The key
    // it would have made must not stay in memory.
    EXPECT_THROW(hive.SetValue(key, RegValue::FromInteger(QStringLiteral("a"), 1)), ERegistryException);
    EXPECT_FALSE(hive.KeyExists(key));

    // Inside a batch the change is only held in memory, so SetValue succeeds and the failure moves
    // to EndBatch, which then drops the pending value.
    hive.BeginBatch();
    hive.SetValue(key, RegValue::FromInteger(QStringLiteral("a"), 1));
    EXPECT_TRUE(hive.Value(key, QStringLiteral("a")).has_value());   // pending, seen by this process
    EXPECT_THROW(hive.EndBatch(), ERegistryException);
    EXPECT_FALSE(hive.Value(key, QStringLiteral("a")).has_value());
}

// A hive is read and written up to its size limit: a change that would take
// the file past it is refused with the reason, and the file keeps what it
// held (a larger file would not be read back). A larger file is not read.
TEST(RegistryHive, TheFileStaysWithinItsSizeLimit)
{
    // A file name of its own keeps this test away from the hive that the TRegistry tests use.
    const QString fileName = QDir(test::Folders().registry).filePath(QStringLiteral("Limit.reg"));
    QFile::remove(fileName);
    const QStringList key{QStringLiteral("Software"), QStringLiteral("Big")};
    // A third of the limit as UTF-8 text in the file.
    const QString third(RegistryHive::MaxFileBytes / 3, u'x');
    {
        RegistryHive hive(QStringLiteral("HKEY_CURRENT_USER"), fileName);
        hive.SetValue(key, RegValue::FromString(QStringLiteral("a"), third));
        hive.SetValue(key, RegValue::FromString(QStringLiteral("b"), third));
        try {
            hive.SetValue(key, RegValue::FromString(QStringLiteral("c"), third + u'x'));
            ADD_FAILURE() << "a change past the limit was written";
        } catch (const ERegistryException &error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("would hold more than"))) << error.Message().toStdString();
        }
        // The refused value is taken back in memory too, so the hive and its file still agree.
        EXPECT_FALSE(hive.Value(key, QStringLiteral("c")).has_value());
    }
    EXPECT_LE(QFileInfo(fileName).size(), RegistryHive::MaxFileBytes);
    // A second object has to load the file anew, which shows that what was written can be read
    // back.
    RegistryHive again(QStringLiteral("HKEY_CURRENT_USER"), fileName);
    // An empty value stands in for a missing one, so a lost value fails the comparison of sizes
    // instead of being read from an empty optional.
    EXPECT_EQ(again.Value(key, QStringLiteral("b")).value_or(RegValue()).Text().size(), third.size());
    EXPECT_TRUE(again.LoadError().isEmpty()) << again.LoadError().toStdString();

    // The filler is one long comment line, so the size is the only thing that can be refused here.
    WriteAll(fileName, "Windows Registry Editor Version 5.00\n\n" + QByteArray(RegistryHive::MaxFileBytes, ';'));
    RegistryHive tooLarge(QStringLiteral("HKEY_CURRENT_USER"), fileName);
    EXPECT_FALSE(tooLarge.KeyExists({QStringLiteral("Software")}));
    EXPECT_TRUE(tooLarge.LoadError().contains(QStringLiteral("the most such a file may hold"))) << tooLarge.LoadError().toStdString();
    QFile::remove(fileName);
}

// A value set to what it holds changes nothing and writes nothing, so a
// write that could only fail (a full disk, a file at its limit) is not
// tried; the file keeps its inode, time and text. A value that changes, if
// only in its type, is written.
TEST(RegistryHive, AValueSetToWhatItHoldsWritesNothing)
{
    const QString fileName = QDir(test::Folders().registry).filePath(QStringLiteral("Unchanged.reg"));
    QFile::remove(fileName);
    const QStringList key{QStringLiteral("Software"), QStringLiteral("Chat")};
    // Identifies the state of the file. A file replaced by rename gets another inode, so a rewrite
    // is noticed even when both writes fall on the same time stamp. The zeroed struct gives a
    // defined result if the file is missing.
    const auto stamp = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(fileName).constData(), &st);
        return std::tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    RegistryHive hive(QStringLiteral("HKEY_CURRENT_USER"), fileName);
    hive.SetValue(key, RegValue::FromString(QStringLiteral("USERID"), QStringLiteral("Pat")));
    const auto written = stamp();
    const QByteArray text = ReadAll(fileName);
    // Another spelling of the name with the same text is no change either.
    hive.SetValue(key, RegValue::FromString(QStringLiteral("userid"), QStringLiteral("Pat")));
    // This hive has just loaded the file, so the comparison has to work with values read from disk
    // and not only with those a hive wrote itself.
    RegistryHive(QStringLiteral("HKEY_CURRENT_USER"), fileName)
        .SetValue(key, RegValue::FromString(QStringLiteral("USERID"), QStringLiteral("Pat")));
    EXPECT_EQ(stamp(), written);
    EXPECT_EQ(ReadAll(fileName), text);

    // The text is the same and only the type differs, which still has to be written.
    hive.SetValue(key, RegValue::FromString(QStringLiteral("USERID"), QStringLiteral("Pat"), RegValueType::ExpandString));
    EXPECT_NE(stamp(), written);
    EXPECT_EQ(RegistryHive(QStringLiteral("HKEY_CURRENT_USER"), fileName).Value(key, QStringLiteral("USERID"))->type,
              quint32(RegValueType::ExpandString));
    QFile::remove(fileName);
}

// A hive file of keys nested many to a line, far more keys than its size
// allows, is refused as a file past the size limit is: it stays where it
// is, unused, and nothing is written to it.
TEST(RegistryHive, AFileOfKeysNestedManyToALineIsLeftUnused)
{
    const QString fileName = QDir(test::Folders().registry).filePath(QStringLiteral("Chained.reg"));
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    // Each line makes one key named xyz and 510 below it, so 500 lines ask for 255,500 keys from
    // about half a megabyte of text.
    for (int i = 0; i < 500; ++i)
        text += "[HKEY_CURRENT_USER\\xyz" + QByteArray::number(i) + QByteArray("\\a").repeated(510) + "]\n";
    WriteAll(fileName, text);
    RegistryHive hive(QStringLiteral("HKEY_CURRENT_USER"), fileName);
    EXPECT_FALSE(hive.KeyExists({QStringLiteral("xyz0")}));
    EXPECT_TRUE(hive.LoadError().contains(QStringLiteral("cannot be read")) && hive.LoadError().contains(QStringLiteral("keys nested many to a line")))
        << hive.LoadError().toStdString();
    // Unlike a damaged file, this one is not renamed, so there is no name to report.
    EXPECT_TRUE(hive.KeptAsideAs().isEmpty());
    // The hive loaded nothing from the file, so writing its own state would replace everything in
    // there; the change raises instead.
    EXPECT_THROW(hive.SetValue({QStringLiteral("Software")}, RegValue::FromInteger(QStringLiteral("a"), 1)), ERegistryException);
    EXPECT_EQ(ReadAll(fileName), text);
    QFile::remove(fileName);
}

// A settings file of value names chosen to share a hash loads, and finds
// each name, with work that grows with the names alone (counted in index
// slots looked at, which a keyed hash keeps near one a name); they keep
// their order and are found without regard to case.
TEST(RegistryHive, NamesChosenToShareAHashLoadInWorkInProportionToThem)
{
    constexpr int Count = 4096;
    const QStringList names = NamesSharingAnUnseededHash(Count);
    ASSERT_EQ(names.size(), Count);
    const QString fileName = QDir(test::Folders().registry).filePath(QStringLiteral("Crowded.reg"));
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Crowded]\n";
    // The number is padded to the eight hex digits of a dword, so 255 becomes 000000ff. It is also
    // the name's position, which lets the loop below check each value.
    for (int i = 0; i < Count; ++i)
        text += '"' + names[i].toUtf8() + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + '\n';
    WriteAll(fileName, text);

    // The counter runs on through the whole process, so only the difference belongs to this test.
    const quint64 before = RegKeyNode::IndexProbes();
    RegistryHive hive(QStringLiteral("HKEY_CURRENT_USER"), fileName);
    const QStringList key{QStringLiteral("Software"), QStringLiteral("Crowded")};
    // This first access loads the file, and the list must have the order of the lines in it.
    EXPECT_EQ(hive.ValueNames(key), names);
    for (int i = 0; i < Count; ++i) {
        const std::optional<RegValue> value = hive.Value(key, names[i].toUpper());
        ASSERT_TRUE(value) << i;
        EXPECT_EQ(value->Integer(), i);
    }
    const quint64 probes = RegKeyNode::IndexProbes() - before;
    // The bound is 16 * 4096 = 65,536 slots for loading and finding together. Names that all fell
    // into one run would cost about 4096 * 4096 / 2, over 8 million, for the loading alone.
    // Counting slots instead of time keeps the result independent of the machine's speed.
    EXPECT_LT(probes, quint64(16) * Count) << "index slots looked at for " << Count << " names";
    QFile::remove(fileName);
}

// A real full disk: a tiny file system of its own for the helper process,
// in a mount namespace of its own (skipped where none may be made).
TEST(RegistryHive, AFullDiskIsNamedAndTheOldFileStays)
{
    // Tries the same unshare options on the command true first; any failure, a missing program
    // included, skips the test.
    if (QProcess::execute(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "true"}) != 0)
        GTEST_SKIP() << "no private mount namespace here";
    const QString folder = QDir(test::Folders().root).filePath(QStringLiteral("full-disk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // $0 is the folder, $1 the helper and $2 the large value. The exit code tells where the script
    // stopped: 77 if the mount was not allowed, 1 if the small write failed, 2 or 3 if a write
    // succeeded that should have found the disk full.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=32k tmpfs \"$0\" || exit 77\n"
        "\"$1\" set Software Small kept || exit 1\n"
        "\"$1\" set Software Big \"$2\" && exit 2\n"
        "cat \"$0/HKEY_CURRENT_USER.reg\"\n"
        "ls -A \"$0\"\n"
        // Not a block left, not even for the lock file.
        "dd if=/dev/zero of=\"$0/filler\" bs=1k count=64 2>/dev/null\n"
        "\"$1\" set Software Next value && exit 3\n"
        "exit 0\n");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the helper at the tiny file system, so the real registry folder is not touched.
    environment.insert(QStringLiteral("KORV_REGISTRY_DIR"), folder);
    process.setProcessEnvironment(environment);
    // The helper's messages and the output of cat and ls are all searched below, so both channels
    // are read as one.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The large value has 100,000 characters against the 32 KB of the file system. The mount
    // exists only inside the private namespace and goes away with the last process in it.
    process.start(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "sh", "-c", script, folder,
                                              QStringLiteral(KORV_REGISTRY_TEST_HELPER), QString(100000, u'x')});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    // Checked before the test for 0, because a system that allows no tmpfs is a reason to skip and
    // not a failure.
    if (process.exitCode() == 77)
        GTEST_SKIP() << "no tmpfs may be mounted here: " << output.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Failed to set data for 'Big': Cannot write \"%1/HKEY_CURRENT_USER.reg\": "
                                               "No space left on device")
                                    .arg(folder)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\"Small\"=\"kept\""))) << output.toStdString();
    // The file puts names in double quotes and the error message in single ones, so the message
    // about 'Big' does not match here.
    EXPECT_FALSE(output.contains(QStringLiteral("\"Big\""))) << output.toStdString();
    // Nothing but the hive and its (empty) lock file is left in the folder.
    EXPECT_TRUE(output.contains(QStringLiteral("\nHKEY_CURRENT_USER.reg\nHKEY_CURRENT_USER.reg.lock\n")))
        << output.toStdString();
    // Only the lock file has a name with ".reg." in it. A temporary file of the failed write,
    // named after the hive, would raise the count.
    EXPECT_EQ(output.count(QStringLiteral(".reg.")), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Failed to set data for 'Next': Cannot write \"%1/HKEY_CURRENT_USER.reg\": "
                                               "No space left on device")
                                    .arg(folder)))
        << output.toStdString();
}

// What a process killed while locking leaves behind never blocks the next
// writer: the lock dies with its holder, whatever its lock file holds.
TEST(RegistryHive, ALockFileLeftByAKilledProcessDoesNotBlock)
{
    // The contents differ as much as they can: none, a process number of another process, and the
    // number of this process itself.
    const struct {
        const char *name;
        QByteArray contents;
    } leftovers[] = {
        {"an empty lock file", ""},
        {"one naming a process long gone", "999999\nkorv-setup\nhost\n"},
        {"one naming this very process", QByteArray::number(QCoreApplication::applicationPid()) + "\nkorv\n"},
    };
    for (const auto &leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        WriteAll(UserHiveFile() + QStringLiteral(".lock"), leftover.contents);
        // Started after the lock file is in place, so it covers the opening of the key and the
        // write.
        QElapsedTimer elapsed;
        elapsed.start();
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        EXPECT_NO_THROW(reg.WriteString(QStringLiteral("After"), QString::fromLatin1(leftover.name)));
        EXPECT_LT(elapsed.elapsed(), 10000);   // not the wait for a live holder
        // The value written is the name of the row, so this round's own write is what is found and
        // not one from the round before.
        EXPECT_TRUE(ReadAll(UserHiveFile()).contains(leftover.name));
    }
}

// A holder that is killed lets go at once.
TEST(RegistryHive, AKilledHolderLetsGo)
{
    const QString lockFile = UserHiveFile() + QStringLiteral(".lock");
    // Not started through StartHelper, because this process is to be killed and would not end with
    // code 0.
    QProcess holder;
    // The shell becomes `sleep` with the lock held on its descriptor 9.
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\"; flock 9; exec sleep 600"), lockFile});
    ASSERT_TRUE(holder.waitForStarted());
    // Wait until it holds the lock.
    TFileLock probe(lockFile);
    QElapsedTimer waited;
    waited.start();
    // Having started, the shell need not have taken the lock yet. Each time the probe gets the
    // lock it must let go at once, or it would itself keep flock waiting.
    while (probe.TryLock(0)) {
        probe.Unlock();
        ASSERT_LT(waited.elapsed(), 10000) << "flock never took the lock";
        QThread::msleep(5);
    }
    // The loop ended because the lock could not be had; this confirms that another holder is the
    // cause.
    EXPECT_TRUE(probe.HeldElsewhere());
    // The process gets no chance to tidy up. The system closes its descriptors, and the lock goes
    // with them.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_NO_THROW(reg.WriteString(QStringLiteral("AfterTheHolder"), QStringLiteral("written")));
    EXPECT_TRUE(ReadAll(UserHiveFile()).contains("AfterTheHolder"));
}

TEST(RegistryBatch, WritesOnceOrNotAtAll)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    {
        RegistryBatch batch(HKEY_CURRENT_USER);
        reg.WriteInteger(QStringLiteral("One"), 1);
        reg.WriteInteger(QStringLiteral("Two"), 2);
        // While the batch is open the changes exist only in memory.
        EXPECT_FALSE(ReadAll(UserHiveFile()).contains("\"One\""));
        batch.Commit();
    }
    EXPECT_TRUE(ReadAll(UserHiveFile()).contains("\"Two\"=dword:00000002"));

    // The exception leaves the block without a Commit, so the batch's destructor has to take back
    // both the new value and the deletion.
    try {
        RegistryBatch batch(HKEY_CURRENT_USER);
        reg.WriteInteger(QStringLiteral("Three"), 3);
        reg.DeleteValue(QStringLiteral("One"));
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Three")));
    // One was written by the first batch, and its deletion was only pending, so it is there again.
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("One")));
    EXPECT_FALSE(ReadAll(UserHiveFile()).contains("\"Three\""));
}

TEST(RegistryBatch, ADroppedNestedBatchReturnsToWhereItBeganAndTheOuterKeepsItsOwn)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    // Written before any batch begins, so it is already in the file when the inner batch deletes
    // it.
    reg.WriteInteger(QStringLiteral("Kept"), 1);
    {
        RegistryBatch outer(HKEY_CURRENT_USER);
        reg.WriteInteger(QStringLiteral("Outer"), 1);
        try {
            // Dropping this batch goes back to the state at this line and not to the start of the
            // outer one. Kept returns and Inner vanishes, while Outer, set before, stays pending.
            RegistryBatch inner(HKEY_CURRENT_USER);
            reg.DeleteValue(QStringLiteral("Kept"));
            reg.WriteInteger(QStringLiteral("Inner"), 2);
            throw std::runtime_error("interrupted");
        } catch (const std::runtime_error &) {
        }
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("Kept")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Inner")));
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("Outer")));
        {
            // A nested batch that is committed passes its changes on to the outer one and writes
            // nothing itself.
            RegistryBatch committed(HKEY_CURRENT_USER);
            reg.WriteInteger(QStringLiteral("Later"), 3);
            committed.Commit();
        }
        // The inner commit has just happened, yet the file still lacks the outer batch's value;
        // only the outer Commit writes.
        EXPECT_FALSE(ReadAll(UserHiveFile()).contains("\"Outer\""));
        outer.Commit();
    }
    // One write brings Outer and Later into the file together, with Kept as it was and no trace of
    // the dropped batch.
    const QByteArray file = ReadAll(UserHiveFile());
    EXPECT_TRUE(file.contains("\"Kept\"=dword:00000001"));
    EXPECT_TRUE(file.contains("\"Outer\"=dword:00000001"));
    EXPECT_TRUE(file.contains("\"Later\"=dword:00000003"));
    EXPECT_FALSE(file.contains("\"Inner\""));
}
