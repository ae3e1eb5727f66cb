// korv-setup: writes the machine-wide settings of korv once. Each value is
// written only when it is absent, so running it again changes nothing and
// keeps the keys that existing encrypted data depends on.
//
//   korv-setup          create what is missing
//   korv-setup --check  exit 0 when all values exist, 1 otherwise; writes nothing
//   korv-setup --sample-user
//                       for the current user: offer the test services' sample
//                       user in the login dialog (its entry under the built-in
//                       server, password saved encrypted) and the sample
//                       manufacturer ranking ("Ranked", "Rank\"), when absent;
//                       point the outside forum site ("ForumSiteAddress") at
//                       the test host, which serves the sample posts' pictures;
//                       write the QuickBooks stand-in's demo company into
//                       korv's data folder ("QuickBooks/") when absent or
//                       damaged (a damaged one is kept under a dated name)
//                       and point an empty "QBFileName" at it, with the demo
//                       shop's logo beside it for an empty "LogoFileName"; a sample custom
//                       install when the user has no installs folder yet
//
// korv's values go to HKEY_LOCAL_MACHINE "Software\Quellton, Inc.\KORV\",
// parlochat's installation values (chat host, mail server, support
// recipients, customer identifier, about address, remote-control gateway,
// support hours) to "Software\Drennik\DK Support Chat\", in the machine
// hive (the system folder, or $KORV_REGISTRY_DIR when set). The secrets are
// never printed. "QuickBooksStandIn" names the stand-in's server library and
// is written again when its file is gone; beside it the
// "Software\Intuit\QuickBooks\13.0\" key names the stand-in's QBW32.EXE.
// Every file is written under another name and renamed into place, so a run
// cut short leaves whole files or none; the tool exits non-zero when it
// could not finish.

#include "AtomicFile.h"
#include "ChatSettings.h"
#include "MachineSettings.h"
#include "QBStandIn.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "SampleData.h"
#include "SampleInstalls.h"
#include "ShellFolders.h"
#include "StringCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QUuid>

#include <cstdio>
#include <exception>
#include <functional>

namespace {

// Where korv keeps the users of its built-in server, and how it stores their
// passwords (the string cipher under the default key). The set-up links no
// client code; a login test reads this entry back through korv's server list.
constexpr char16_t BuiltInServerUsersKey[] = u"\\Software\\Quellton, Inc.\\KORV\\Servers\\Quellton Web Service\\";
constexpr char16_t ProgramKey[] = u"\\Software\\Quellton, Inc.\\KORV\\";

// The sample manufacturer ranking of the test services' catalogue: ranking
// on, three makers ranked (by id), all of them shown.
struct SampleRank {
    int manufacturerId;
    int rank;
};
constexpr SampleRank SampleRanks[] = {{1, 1}, {3, 2}, {2, 3}};

QString RandomText(int length)
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    text.reserve(length);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        text += alphabet.at(int(random->bounded(quint32(alphabet.size()))));
    return text;
}

struct Seed {
    const char16_t *key;
    const char16_t *name;
    std::function<QString()> make;
    bool isFile = false; // written again when the file it names is gone
};

// The stand-in's files as the build lays them out beside this tool.
QString StandInFile(const QString &name)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" KORV_QB_STANDIN_DIR "/") + name);
}

constexpr char16_t QuickBooksVersionKey[] = u"Software\\Intuit\\QuickBooks\\13.0\\";

QString Fixed(const char16_t *text)
{
    return QString::fromUtf16(text);
}

void Print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
}

// "Ranked" and the sample ranks under "Rank\\" (where korv reads both),
// each only when absent.
void SeedSampleRanks(korv::TRegistry &reg)
{
    const QString program = QString::fromUtf16(ProgramKey);
    if (!reg.OpenKey(program + QStringLiteral("Rank\\"), true))
        throw korv::ERegistryException(QStringLiteral("Failed to create key %1Rank\\").arg(program));
    if (!reg.ValueExists(QStringLiteral("Ranked")))
        reg.WriteBool(QStringLiteral("Ranked"), true);
    for (const SampleRank &r : SampleRanks) {
        const QString id = QString::number(r.manufacturerId);
        if (!reg.ValueExists(id))
            reg.WriteInteger(id, r.rank);
        if (!reg.ValueExists(id + QStringLiteral("chk")))
            reg.WriteBool(id + QStringLiteral("chk"), true);
    }
    reg.CloseKey();
}

// The forum posts' smileys and site pictures come from the test host, the
// content host that the machine-wide settings name.
void SeedForumSite(korv::TRegistry &reg)
{
    const QString program = QString::fromUtf16(ProgramKey);
    if (!reg.OpenKey(program, true))
        throw korv::ERegistryException(QStringLiteral("Failed to create key %1").arg(program));
    if (!reg.ValueExists(QStringLiteral("ForumSiteAddress")))
        reg.WriteString(QStringLiteral("ForumSiteAddress"), QStringLiteral("http://127.0.0.1:8377"));
    reg.CloseKey();
}

// Writes the sample user's entry below the built-in server unless that user
// is there already (its stored password then stays as it is), and the
// sample ranking where it is missing.
int SeedSampleUser()
{
    const QString key = QString::fromUtf16(BuiltInServerUsersKey) + QString::fromUtf16(korv::testsvc::SampleUserName);
    korv::TRegistry reg(korv::HKEY_CURRENT_USER);
    korv::RegistryBatch batch(korv::HKEY_CURRENT_USER);
    SeedSampleRanks(reg);
    SeedForumSite(reg);
    if (reg.KeyExists(key)) {
        batch.Commit();
        Print(stdout, QStringLiteral("korv-setup: the sample user is in place."));
        return 0;
    }
    if (!reg.OpenKey(key, true))
        throw korv::ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    reg.WriteBool(QStringLiteral("RememberPassword"), true);
    // As EncryptString stores it: under the default key.
    reg.WriteString(QStringLiteral("Password"), korv::CipherEncryptString(QString::fromUtf16(korv::testsvc::SamplePassword),
                                                                          korv::GetCipherKey()));
    batch.Commit();
    Print(stdout, QStringLiteral("korv-setup: the login dialog offers the sample user %1.")
                      .arg(QString::fromUtf16(korv::testsvc::SampleUserName)));
    return 0;
}

// The demo company in korv's data folder, and "QBFileName" pointing at it
// when the user has no company file yet.
int SeedDemoCompany()
{
    const QString base = korv::ShellFolderPath(korv::ShellFolderKind::LocalAppData);
    const QString folder = base + QStringLiteral("/Quellton, Inc./KORV/QuickBooks/");
    const QString file = folder + QStringLiteral("Harbor Mobile Electronics.qbw");
    if (QFileInfo::exists(file)) {
        // One that an earlier run or a crash left damaged is kept aside and
        // written anew.
        if (const QString problem = korv::testsvc::TQBStandIn::DemoCompanyProblem(file); !problem.isEmpty()) {
            QString error;
            const QString aside = korv::testsvc::TQBStandIn::SetCompanyAside(file, &error);
            if (aside.isEmpty())
                throw korv::Exception(QStringLiteral("The demo company %1 is damaged (%2) and cannot be moved aside: %3")
                                          .arg(file, problem, error));
            Print(stderr, QStringLiteral("korv-setup: the demo company %1 was damaged (%2); it is kept as %3.")
                              .arg(file, problem, aside));
        }
    }
    if (!QFileInfo::exists(file)) {
        if (!QDir().mkpath(folder))
            throw korv::Exception(QStringLiteral("Cannot create the folder %1").arg(folder));
        korv::testsvc::TQBStandIn::SeedDemoCompany(file);
        Print(stdout, QStringLiteral("korv-setup: wrote the demo company %1.").arg(file));
    }
    korv::TRegistry reg(korv::HKEY_CURRENT_USER);
    const QString key = QStringLiteral("\\Software\\Quellton, Inc.\\KORV\\");
    if (!reg.OpenKey(key, true))
        throw korv::ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    if (reg.ReadString(QStringLiteral("QBFileName")).isEmpty()) {
        reg.WriteString(QStringLiteral("QBFileName"), file);
        Print(stdout, QStringLiteral("korv-setup: the back office uses the demo company."));
    }
    // The demo shop's logo for the printed work orders, invoices and quotes.
    const QString logo = folder + QStringLiteral("Harbor Mobile Electronics logo.png");
    if (!QFileInfo::exists(logo)) {
        QString error;
        if (!korv::WriteFileAtomically(logo, korv::testsvc::SampleFixture(u"files/Harbor-Logo.png").toByteArray(),
                                       &error))
            throw korv::Exception(QStringLiteral("Cannot write %1: %2").arg(logo, error));
    }
    if (reg.ReadString(QStringLiteral("LogoFileName")).isEmpty())
        reg.WriteString(QStringLiteral("LogoFileName"), logo);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // An unknown word must not fall through to writing the machine hive.
    const QStringList options = app.arguments().mid(1);
    const QStringList known{QStringLiteral("--check"), QStringLiteral("--sample-user")};
    if (options.size() > 1 || (options.size() == 1 && !known.contains(options.first()))) {
        Print(stderr, QStringLiteral("usage: korv-setup [--check | --sample-user]"));
        return 2;
    }
    if (options.contains(QStringLiteral("--sample-user"))) {
        try {
            int rc = SeedSampleUser();
            rc = rc != 0 ? rc : SeedDemoCompany();
            if (rc == 0) {
                if (const QString done = korv::setup::SeedSampleInstalls(); !done.isEmpty())
                    Print(stdout, done);
            }
            return rc;
        } catch (const std::exception &e) {
            Print(stderr, QStringLiteral("korv-setup: %1").arg(QString::fromUtf8(e.what())));
            return 1;
        }
    }
    const bool checkOnly = options.contains(QStringLiteral("--check"));

    using namespace korv::chat;
    const char16_t *korvKey = korv::MachineSettingsKey;
    const Seed seeds[] = {
        {korvKey, korv::CipherKeySetting, [] { return RandomText(32); }},
        {korvKey, korv::EnvelopePasswordSetting, [] { return RandomText(64); }},
        {korvKey, korv::ApplicationIdSetting, [] { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }},
        {korvKey, korv::ContentHostSetting, [] { return QStringLiteral("127.0.0.1:8377"); }},
        {korvKey, korv::QuickBooksStandInSetting, [] { return StandInFile(QStringLiteral("QBStandIn.dll")); }, true},
        // The weekly sales report's FTP server: the run command's local one.
        {korvKey, korv::NPDFtpHostSetting, [] { return QStringLiteral("127.0.0.1:8021"); }},
        // parlochat's: the local test services stand in for the chat service.
        {ChatSettingsKey, ChatHostSetting, [] { return QStringLiteral("127.0.0.1:8099"); }},
        {ChatSettingsKey, SMTPServerSetting, [] { return QStringLiteral("127.0.0.1:25"); }},
        {ChatSettingsKey, SupportRecipientsSetting, [] { return QStringLiteral("support@quellton.example"); }},
        {ChatSettingsKey, CustomerIdSetting, [] { return Fixed(DefaultCustomerId); }},
        {ChatSettingsKey, AboutURLSetting, [] { return QStringLiteral("https://www.quellton.example/"); }},
        {ChatSettingsKey, GatewayAddressSetting, [] { return QStringLiteral("127.0.0.1"); }},
        {ChatSettingsKey, SupportHoursSetting,
         [] { return QStringLiteral("Monday-Friday, 9:00 AM to 6:00 PM EST (closed for major holidays)"); }},
    };
    const QStringList programKey = QString::fromUtf16(QuickBooksVersionKey).split(u'\\', Qt::SkipEmptyParts);
    const QString program = StandInFile(QStringLiteral("QBW32.EXE"));

    korv::RegistryHive *hive = korv::RegistryHive::ForRoot(korv::HKEY_LOCAL_MACHINE);
    const auto keyOf = [](const Seed &seed) { return QString::fromUtf16(seed.key).split(u'\\', Qt::SkipEmptyParts); };
    try {
        QStringList missing;
        for (const Seed &seed : seeds) {
            const QString name = QString::fromUtf16(seed.name);
            const auto value = hive->Value(keyOf(seed), name);
            if (!value || !value->IsText() || value->Text().isEmpty() ||
                (seed.isFile && !QFileInfo::exists(value->Text())))
                missing << name;
        }
        const auto programPath = hive->Value(programKey, QStringLiteral("path"));
        const bool programMissing = !programPath || !programPath->IsText() || !QFileInfo::exists(programPath->Text());
        if (programMissing)
            missing << QStringLiteral("QuickBooks program");
        if (checkOnly) {
            if (!missing.isEmpty())
                Print(stderr, QStringLiteral("korv-setup: missing in %1: %2").arg(hive->FileName(), missing.join(u", ")));
            return missing.isEmpty() ? 0 : 1;
        }
        if (missing.isEmpty()) {
            Print(stdout, QStringLiteral("korv-setup: the machine-wide settings in %1 are in place.").arg(hive->FileName()));
            return 0;
        }
        hive->BeginBatch();
        try {
            for (const Seed &seed : seeds) {
                const QString name = QString::fromUtf16(seed.name);
                if (missing.contains(name))
                    hive->SetValue(keyOf(seed), korv::RegValue::FromString(name, seed.make()));
            }
            if (programMissing)
                hive->SetValue(programKey, korv::RegValue::FromString(QStringLiteral("path"), program));
        } catch (...) {
            hive->DiscardBatch();
            throw;
        }
        hive->EndBatch();
        Print(stdout, QStringLiteral("korv-setup: created %1 in %2.").arg(missing.join(u", "), hive->FileName()));
        return 0;
    } catch (const std::exception &e) {
        Print(stderr, QStringLiteral("korv-setup: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
