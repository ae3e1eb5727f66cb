/*
 * Builds a temporary folder tree for the test process, points HOME, the XDG variables and
 * KORV_REGISTRY_DIR into it, and writes the machine settings through the registry hive. The folder
 * paths are file-level state: PrepareTestEnvironment fills them and Folders hands them out, so
 * preparation comes first, and until then the paths are empty.
 */
#include "TestEnvironment.h"

#include "RegistryHive.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace korv::test {
namespace {

// Owns the folder on disk: QTemporaryDir deletes it with its contents when this pointer is
// destroyed at exit or given a new folder.
std::unique_ptr<QTemporaryDir> g_root;
TestFolders g_folders;

QString MakeFolder(const QString &name)
{
    const QString path = g_root->filePath(name);
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create test folder " + path.toStdString());
    return path;
}

void SetEnv(const char *name, const QString &value)
{
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

} // namespace

void PrepareTestEnvironment()
{
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korv-test-XXXXXX"));
    if (!g_root->isValid())
        throw std::runtime_error("cannot create the temporary test folder");
    g_folders.root = g_root->path();
    g_folders.home = MakeFolder(QStringLiteral("home"));
    g_folders.registry = MakeFolder(QStringLiteral("registry"));
    // mkpath creates missing parents too, so "home/.local" needs no call of its own.
    g_folders.data = MakeFolder(QStringLiteral("home/.local/share"));
    g_folders.config = MakeFolder(QStringLiteral("home/.config"));
    const QString runtime = MakeFolder(QStringLiteral("runtime"));
    // The XDG rules want the runtime folder open to its owner alone (mode 0700), and Qt warns
    // about other permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    SetEnv("HOME", g_folders.home);
    SetEnv("KORV_REGISTRY_DIR", g_folders.registry);
    SetEnv("XDG_DATA_HOME", g_folders.data);
    SetEnv("XDG_CONFIG_HOME", g_folders.config);
    SetEnv("XDG_CACHE_HOME", MakeFolder(QStringLiteral("home/.cache")));
    SetEnv("XDG_RUNTIME_DIR", runtime);
}

void WriteTestMachineSettings()
{
    korv::RegistryHive *hive = korv::RegistryHive::ForRoot(korv::HKEY_LOCAL_MACHINE);
    const QStringList key{QStringLiteral("Software"), QStringLiteral("Quellton, Inc."), QStringLiteral("KORV")};
    const std::pair<const char *, const char16_t *> values[] = {
        {"CipherKey", TestCipherKey},
        {"EnvelopePassword", TestEnvelopePassword},
        {"ApplicationId", TestApplicationId},
        {"ContentHost", TestContentHost},
    };
    hive->BeginBatch();
    for (const auto &[name, value] : values)
        hive->SetValue(key, korv::RegValue::FromString(QString::fromLatin1(name), QString::fromUtf16(value)));
    hive->EndBatch();
}

const TestFolders &Folders()
{
    return g_folders;
}

} // namespace korv::test
