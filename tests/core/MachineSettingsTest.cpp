/*
 * Checks how the four per-machine settings are read, how a missing one is reported, and what the
 * set-up tool writes when it runs as a separate process. The child process finds its registry
 * through KORV_REGISTRY_DIR, a folder of .reg files, while in-process code goes through
 * RegistryHive and TRegistry. The two sides meet only on disk, so a test flushes its hive before
 * it starts the tool and calls ResetAll before it reads back what the tool wrote. Many tests run
 * the tool twice, since a second run must leave earlier values and user changes alone.
 */
#include "MachineSettings.h"
#include "QBStandIn.h"
#include "RegFile.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "ShellFolders.h"
#include "TestEnvironment.h"
#include "kxServerManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// One key name per element, below the root. The comma is part of the middle name and separates
// nothing.
const QStringList kMachineKey{QStringLiteral("Software"), QStringLiteral("Quellton, Inc."), QStringLiteral("KORV")};

// Result of one child process. The tests expect exit codes 0, 1 and 2, so the -1 that stands for a
// crash can't match any of them.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end with its registry in registryFolder. It returns a value, so it can't
// use ASSERT: a failed wait is recorded and the caller carries on.
ProgramRun RunProgram(const QString &program, const QString &registryFolder, const QStringList &arguments = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces only this variable in the copied environment. The child inherits the rest, so it
    // resolves other folders from the same variables as the test.
    env.insert(QStringLiteral("KORV_REGISTRY_DIR"), registryFolder);
    process.setProcessEnvironment(env);
    // Error output joins standard output, so the message checks hold whichever stream the child
    // writes to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Fails for a program that can't start as well as for one that runs longer than 30 seconds.
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// Parses the hive file directly instead of through RegistryHive, so the result is what is on disk
// and not what this process has loaded. If the file can't be opened or parsed, the test is marked
// as failed.
RegKeyNode ReadMachineHive(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    RegKeyNode tree;
    EXPECT_TRUE(ParseRegFile(file.readAll(), QStringLiteral("HKEY_LOCAL_MACHINE"), tree));
    return tree;
}

// Gives an empty string when the key is absent, the value is absent or its type is not String.
// Callers that need to know a value exists must therefore check for non-empty text.
QString Text(RegKeyNode &tree, const char *name)
{
    const RegKeyNode *key = tree.Find(kMachineKey);
    const RegValue *value = key ? key->FindValue(QString::fromLatin1(name)) : nullptr;
    return value && RegValueType(value->type) == RegValueType::String ? value->Text() : QString();
}

} // namespace

// Writes no settings itself, so the machine hive must already hold the test values. An empty
// string from CheckMachineSettings means that nothing is missing.
TEST(MachineSettings, ReadsTheMachineHive)
{
    EXPECT_EQ(MachineSetting(u"CipherKey"), QString::fromUtf16(test::TestCipherKey));
    EXPECT_EQ(GetCipherKey(), QString::fromUtf16(test::TestCipherKey));
    EXPECT_EQ(GetEnvelopePassword(), QString::fromUtf16(test::TestEnvelopePassword));
    EXPECT_EQ(GetApplicationId(), QString::fromUtf16(test::TestApplicationId));
    EXPECT_EQ(GetContentHost(), QString::fromUtf16(test::TestContentHost));
    EXPECT_EQ(CheckMachineSettings(), QString());
    EXPECT_NO_THROW(RequireMachineSettings());
}

// Runs 4 names in 3 forms, 12 passes in all. A deleted value, an empty string and a value of the
// wrong type must each count as missing.
TEST(MachineSettings, CheckNamesTheMissingValue)
{
    RegistryHive *hive = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
    for (const char *name : {"CipherKey", "EnvelopePassword", "ApplicationId", "ContentHost"}) {
        for (int form = 0; form < 3; ++form) {
            // Starts each pass from a full set. Otherwise the value broken in the previous pass
            // could be the one that the message names.
            test::WriteTestMachineSettings();
            const QString valueName = QString::fromLatin1(name);
            // Form 0 removes the value, form 1 leaves it as an empty string and form 2 stores the
            // integer 1 under the same name.
            if (form == 0)
                hive->DeleteValue(kMachineKey, valueName);
            else if (form == 1)
                hive->SetValue(kMachineKey, RegValue::FromString(valueName, QString()));
            else
                hive->SetValue(kMachineKey, RegValue::FromInteger(valueName, 1));
            const QString message = CheckMachineSettings();
            EXPECT_TRUE(message.contains(u'"' + valueName + u'"')) << name << form << ": " << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("HKEY_LOCAL_MACHINE"))) << message.toStdString();
            // Uses try instead of EXPECT_THROW because the exception's text is compared too: it
            // must equal what CheckMachineSettings returned.
            try {
                MachineSetting(valueName);
                ADD_FAILURE() << name << " read although missing";
            } catch (const EMachineSettingMissing &e) {
                EXPECT_EQ(e.Message(), message);
            }
            EXPECT_THROW(RequireMachineSettings(), EMachineSettingMissing);
        }
    }
}

TEST(MachineSettings, SetupToolWritesEachValueOnceOnlyWhenAbsent)
{
    // A folder of its own keeps the tool's values apart from the registry the other tests use. It
    // must hold no hive yet, as the first checks rely on that.
    const QString folder = QDir(test::Folders().root).filePath(QStringLiteral("machine"));
    const QString tool = QStringLiteral(KORV_SETUP_TOOL);

    // A mistyped option is refused before anything is written.
    EXPECT_EQ(RunProgram(tool, folder, {"--help"}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg"))));
    // With no values written, --check gives 1. The same call gives 0 after the first full run
    // below.
    EXPECT_EQ(RunProgram(tool, folder, {"--check"}).exitCode, 1);
    const ProgramRun first = RunProgram(tool, folder);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_EQ(RunProgram(tool, folder, {"--check"}).exitCode, 0);

    RegKeyNode tree = ReadMachineHive(folder);
    const QString cipherKey = Text(tree, "CipherKey");
    const QString password = Text(tree, "EnvelopePassword");
    const QString applicationId = Text(tree, "ApplicationId");
    EXPECT_EQ(cipherKey.size(), 32);
    EXPECT_FALSE(password.isEmpty());
    EXPECT_LE(password.size(), 73);
    // Braces around upper-case hex digits grouped 8-4-4-4-12: 32 digits, 4 hyphens and 2 braces
    // make 38 characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(applicationId)
                    .hasMatch())
        << applicationId.toStdString();
    // A fixed default, so it is compared exactly. The other three values are checked only for
    // their length or form.
    EXPECT_EQ(Text(tree, "ContentHost"), QStringLiteral("127.0.0.1:8377"));
    // The secrets are never printed.
    EXPECT_FALSE(first.output.contains(cipherKey));
    EXPECT_FALSE(first.output.contains(password));

    // Run again: nothing changes.
    const QByteArray before = [&] {
        QFile f(QDir(folder).filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_EQ(RunProgram(tool, folder).exitCode, 0);
    RegKeyNode again = ReadMachineHive(folder);
    // Compares the re-formatted tree with the raw bytes from before the second run. This holds
    // only if the values are unchanged and the tool writes exactly the layout FormatRegFile
    // produces.
    EXPECT_EQ(FormatRegFile(again, QStringLiteral("HKEY_LOCAL_MACHINE")), before);

    // Only what is missing is added; other values stay.
    RegistryHive hive(QStringLiteral("HKEY_LOCAL_MACHINE"), QDir(folder).filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
    // The deletion must be in the file before the tool starts. A tool that still saw the old
    // password would keep it, and the last check of this test would fail.
    hive.DeleteValue(kMachineKey, QStringLiteral("EnvelopePassword"));
    ASSERT_EQ(RunProgram(tool, folder).exitCode, 0);
    RegKeyNode third = ReadMachineHive(folder);
    EXPECT_EQ(Text(third, "CipherKey"), cipherKey);
    EXPECT_EQ(Text(third, "ApplicationId"), applicationId);
    EXPECT_FALSE(Text(third, "EnvelopePassword").isEmpty());
    EXPECT_NE(Text(third, "EnvelopePassword"), password);
}

// The set-up writes the sample user without korv's code: korv's own server
// list must find it under the built-in server, its password readable.
TEST(MachineSettings, SetupToolOffersTheSampleUserToKorvsServerList)
{
    const QString tool = QStringLiteral(KORV_SETUP_TOOL);
    const QString userName = QString::fromUtf16(testsvc::SampleUserName);
    // ResetAll makes the new manager read what the tool wrote instead of hives loaded earlier. The
    // built-in server is added before Load and is the first entry, which is why the test looks at
    // Items(0).
    const auto load = [] {
        RegistryHive::ResetAll();
        auto manager = std::make_unique<TkxServerManager>();
        manager->Servers()->AddServer(QString::fromUtf16(BuiltInServerName), QString(), QStringLiteral("x.dll"), true);
        manager->Load(QString::fromUtf16(ServersKey));
        return manager;
    };

    // The first pass checks the seeding, the second that seeding again neither adds a second user
    // nor overwrites the rank.
    for (int run = 0; run < 2; ++run) {
        const ProgramRun seeded = RunProgram(tool, test::Folders().registry, {"--sample-user"});
        ASSERT_EQ(seeded.exitCode, 0) << seeded.output.toStdString();
        const auto manager = load();
        const TkxUserList *users = manager->Servers()->Items(0)->Users();
        ASSERT_EQ(users->Count(), 1) << run;
        const TkxUser *user = users->Items(users->IndexOfName(userName));
        EXPECT_EQ(user->Name(), userName);
        EXPECT_TRUE(user->RememberPassword);
        EXPECT_EQ(user->Password, QString::fromUtf16(testsvc::SamplePassword));
        // The sample ranking, written once: a rank the user changed stays.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quellton, Inc.\\KORV\\Rank\\"), true));
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("Ranked")));
        // Pass 0 must find the seeded 1. It then stores 7, and pass 1 must still find 7, which
        // shows that the tool kept the user's rank.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("1")), run == 0 ? 1 : 7);
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("3chk")));
        reg.WriteInteger(QStringLiteral("1"), 7);
        // The demo shop's logo beside the demo company, for the printed forms.
        TRegistry program(HKEY_CURRENT_USER);
        ASSERT_TRUE(program.OpenKey(QStringLiteral("\\Software\\Quellton, Inc.\\KORV\\"), false));
        QFile logo(program.ReadString(QStringLiteral("LogoFileName")));
        EXPECT_TRUE(logo.fileName().endsWith(QStringLiteral("/QuickBooks/Harbor Mobile Electronics logo.png")))
            << logo.fileName().toStdString();
        ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
        EXPECT_TRUE(logo.read(4).startsWith("\x89PNG"));
        // Puts the changed rank on disk. Without this the next run of the tool would not see the
        // 7.
        RegistryHive::ForRoot(HKEY_CURRENT_USER)->Flush();
    }
    RegistryHive::ResetAll();
}

// The sample user's custom install goes where korv looks for the installs,
// once: a folder that exists is left as it is.
TEST(MachineSettings, SetupToolSeedsASampleCustomInstallOnce)
{
    const QString installs = QDir(test::Folders().root).filePath(QStringLiteral("sample-installs"));
    // An existing folder is left as it is, so one remaining from an earlier run would keep the
    // tool from seeding.
    QDir(installs).removeRecursively();
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quellton, Inc.\\KORV\\"), true));
        reg.WriteString(QStringLiteral("InstallsPath"), installs);
        // The tool learns the path only from the registry file, so the value must be written out
        // before the tool starts.
        RegistryHive::ForRoot(HKEY_CURRENT_USER)->Flush();
    }
    const QString tool = QStringLiteral(KORV_SETUP_TOOL);
    const ProgramRun seeded = RunProgram(tool, test::Folders().registry, {"--sample-user"});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.output.toStdString();
    const QString project = installs + QStringLiteral("/2004 Ford F-150 Pickup XLT/Remote Start/");
    const QStringList files = QDir(project).entryList(QDir::Files, QDir::Name);
    // Sorting by name fixes the order of the list. The outer parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(files, (QStringList{"Bypass Module.jpg", "Bypass Module.jpg.txt", "Ignition Harness.jpg",
                                  "Ignition Harness.jpg.txt", "project_description.txt"}));
    QFile picture(project + QStringLiteral("Bypass Module.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // The three bytes that a JPEG file starts with.
    EXPECT_TRUE(picture.read(3).startsWith("\xFF\xD8\xFF"));
    QFile description(project + QStringLiteral("project_description.txt"));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    // Stands for a user's edit. Opening with WriteOnly emptied the file, so after the second run
    // it must hold exactly these four characters.
    description.write("mine");
    description.close();
    ASSERT_EQ(RunProgram(tool, test::Folders().registry, {"--sample-user"}).exitCode, 0);
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    EXPECT_EQ(description.readAll(), "mine");
    RegistryHive::ResetAll();
}

// A demo company that a crash or an interrupted run left damaged is kept
// aside under a dated name and written anew; a whole one, changed by its
// user, stays as it is.
TEST(MachineSettings, SetupToolReplacesADamagedDemoCompanyAndKeepsAWholeOne)
{
    const QString folder =
        ShellFolderPath(ShellFolderKind::LocalAppData) + QStringLiteral("/Quellton, Inc./KORV/QuickBooks");
    const QString company = folder + QStringLiteral("/Harbor Mobile Electronics.qbw");
    const QString tool = QStringLiteral(KORV_SETUP_TOOL);
    // Lists the files set aside. The pattern wants a digit at the end, so a set-aside journal,
    // whose name ends in -journal, is not counted.
    const auto asides = [&] {
        return QDir(folder).entryList({QStringLiteral("*.damaged-*[0-9]")}, QDir::Files);
    };
    // Builds a fresh demo company and runs the given SQL on it. An ASSERT inside a lambda leaves
    // only the lambda, not the test.
    const auto writeCompany = [&](const QString &sql) {
        // Also removes files set aside by an earlier case, so that asides() finds exactly one for
        // the current case.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        testsvc::TQBStandIn::SeedDemoCompany(company);
        if (!sql.isEmpty())
            testsvc::TQBStandIn::RunSql(company, sql);
    };
    const auto readAll = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Each row damages the file in one way: with sql set, the statement runs on a whole company;
    // with sql null, the bytes replace the file's content.
    const struct {
        const char *name;
        const char *sql;  // run on a whole demo company
        QByteArray bytes; // else the file's bytes
    } damaged[] = {
        {"not a database", nullptr, "SQLite format 3\0 but nothing more"},
        {"empty", nullptr, ""},
        {"a transaction gone", "DELETE FROM txns WHERE txn_id = '10006-1262304000'", {}},
        {"a table gone", "DROP TABLE counters", {}},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.name);
        if (d.sql) {
            writeCompany(QString::fromUtf8(d.sql));
        } else {
            writeCompany(QString());
            QFile file(company);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(d.bytes);
        }
        // Taken before the tool runs, to prove below that the file set aside is the damaged one,
        // byte for byte.
        const QByteArray before = readAll(company);
        // An unfinished write's journal belongs to the damaged file.
        QFile journal(company + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\0'));
        journal.close();
        const ProgramRun run = RunProgram(tool, test::Folders().registry, {"--sample-user"});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("was damaged"))) << run.output.toStdString();
        EXPECT_EQ(testsvc::TQBStandIn::DemoCompanyProblem(company), QString());
        const QStringList kept = asides();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(run.output.contains(kept.first())) << run.output.toStdString();
        EXPECT_EQ(readAll(folder + u'/' + kept.first()), before);
        // SQLite drops the journal of an empty file itself.
        EXPECT_FALSE(QFile::exists(journal.fileName()));
        // The rows damaged by SQL must keep their journal next to the set-aside file, under its
        // new name. For the other two it need only be gone from the old name.
        if (d.sql) {
            EXPECT_TRUE(QFile::exists(folder + u'/' + kept.first() + QStringLiteral("-journal")));
        }
    }

    // A journal left without its company is not played into the new one.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile stray(company + QStringLiteral("-journal"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    // 8 + 4088 = 4096 bytes. The length 8 is given so that the array doesn't depend on a
    // terminating zero.
    stray.write(QByteArray("\xD9\xD5\x05\xF9\x20\xA1\x63\xD7", 8) + QByteArray(4088, '\x5A'));
    stray.close();
    ASSERT_EQ(RunProgram(tool, test::Folders().registry, {"--sample-user"}).exitCode, 0);
    // SQLite finds a journal by the database's name plus -journal, so one left here would be taken
    // as belonging to the new company.
    EXPECT_FALSE(stray.exists());
    EXPECT_EQ(testsvc::TQBStandIn::DemoCompanyProblem(company), QString());

    // A renamed entry and an added customer still make a whole company. The tool must not treat a
    // difference from the seeded data as damage.
    writeCompany(QStringLiteral("UPDATE lists SET name = 'Smith & Daughters' WHERE list_id = '80000001-1262304000';"
                                "INSERT INTO lists (kind, list_id, name, full_name) VALUES"
                                " ('Customer', '90000001-1262304000', 'New Customer', 'New Customer')"));
    const QByteArray mine = readAll(company);
    const ProgramRun run = RunProgram(tool, test::Folders().registry, {"--sample-user"});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(readAll(company), mine);
    EXPECT_EQ(asides(), QStringList());
    // The names start with a dot, so on Unix they are listed only with QDir::Hidden. None may
    // remain after a run.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*.partial")}, QDir::Files | QDir::Hidden), QStringList());
    RegistryHive::ResetAll();
}

// A run that cannot finish says why and exits with 1.
TEST(MachineSettings, SetupToolFailsWhenItCannotWriteTheDemoCompany)
{
    const QString folder =
        ShellFolderPath(ShellFolderKind::LocalAppData) + QStringLiteral("/Quellton, Inc./KORV/QuickBooks");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    // A plain file under the folder's own name makes it impossible to create the folder. Only the
    // parent was created above, so the name is free.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProgramRun run = RunProgram(QStringLiteral(KORV_SETUP_TOOL), test::Folders().registry, {"--sample-user"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("Cannot create the folder"))) << run.output.toStdString();
    // Frees the name again, or later code could not create the folder either.
    QFile::remove(folder);
    RegistryHive::ResetAll();
}

// Runs korv itself, not the set-up tool, on a registry without machine settings. It must end by
// itself within RunProgram's 30 seconds and name the missing value in quotes.
TEST(MachineSettings, KorvStopsWhenOneIsMissing)
{
    const QString folder = QDir(test::Folders().root).filePath(QStringLiteral("empty-registry"));
    QDir().mkpath(folder);
    const ProgramRun run = RunProgram(QStringLiteral(KORV_PROGRAM), folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("\"CipherKey\""))) << run.output.toStdString();
}
