/*
 * Answers the program's questions about its Windows surroundings from the effective user id,
 * /proc, sysconf and TRegistry, or with a fixed reply where there is nothing to look up. Callers
 * go through WindowsFacts(), which returns the one installed object and creates the default one on
 * demand. SetWindowsFacts swaps that object and hands the former one to its caller.
 */
#include "WindowsFacts.h"

#include "OSError.h"
#include "Registry.h"

#include <QDir>
#include <QFile>

#include <unistd.h>
#include <utility>

namespace korv {
namespace {

// A function-local static is built on first use, so the holder is ready even when another static's
// constructor asks for it.
std::unique_ptr<TWindowsFacts> &Installed()
{
    static std::unique_ptr<TWindowsFacts> facts;
    return facts;
}

// The target of /proc/<pid>/exe; empty when it cannot be read (a process of
// another user, a kernel thread, one that has just ended).
QString ExecutableOf(const QString &pid)
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    QByteArray target(4096, Qt::Uninitialized);
    for (;;) {
        // readlink cuts a long target short without an error. A result that fills the buffer may
        // therefore be incomplete, so the read is repeated with 8192 bytes, then 16384, until some
        // space is left over.
        const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return {};
        if (n < target.size()) {
            target.truncate(n);
            break;
        }
        target.resize(target.size() * 2);
    }
    QString path = QFile::decodeName(target);
    // A program replaced on disk while it runs is still that program.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

} // namespace

TWindowsFacts::~TWindowsFacts() = default;

bool TWindowsFacts::UACEnabled() const
{
    try {
        TRegistry registry(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System")))
            return false;
        // A missing value, one of another type and an exception all count as switched off.
        if (!registry.ValueExists(QStringLiteral("EnableLUA")) ||
            registry.GetDataType(QStringLiteral("EnableLUA")) != rdInteger)
            return false;
        return registry.ReadInteger(QStringLiteral("EnableLUA")) != 0;
    } catch (const Exception &) {
        return false;
    }
}

bool TWindowsFacts::IsUserInLocalGroup(quint32 groupRid) const
{
    switch (groupRid) {
    case DOMAIN_ALIAS_RID_ADMINS:
        return ::geteuid() == 0;
    case DOMAIN_ALIAS_RID_USERS:
        return true;
    default:
        return false;
    }
}

void TWindowsFacts::EnsureInstallerService()
{
    throw EOSError(ERROR_SERVICE_DOES_NOT_EXIST);
}

int TWindowsFacts::InstallerProductState(const QString &) const
{
    return INSTALLSTATE_UNKNOWN;
}

int TWindowsFacts::InstallerComponentPath(const QString &, const QString &, QString *path) const
{
    if (path)
        path->clear();
    return INSTALLSTATE_UNKNOWN;
}

void TWindowsFacts::RegisterComServer(const QString &) {}

QStringList TWindowsFacts::RunningProcesses() const
{
    QStringList result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toULongLong(&numeric);
        if (!numeric)
            continue;
        const QString path = ExecutableOf(entry);
        if (!path.isEmpty())
            result.append(path);
    }
    return result;
}

quint64 TWindowsFacts::TotalPhysicalMemory() const
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell, which the cast to quint64 would turn into a huge size.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}

int TWindowsFacts::DriveType(QChar) const
{
    return DRIVE_NO_ROOT_DIR;
}

bool TWindowsFacts::DriveHasSize(QChar) const
{
    return false;
}

TWindowsFacts &WindowsFacts()
{
    auto &facts = Installed();
    // Empty on the first call and after SetWindowsFacts(nullptr), which is how nullptr brings the
    // Linux answers back.
    if (!facts)
        facts = std::make_unique<TWindowsFacts>();
    return *facts;
}

// The old object lives on only in the returned pointer: ignoring the result destroys it, and
// references taken earlier from WindowsFacts() end with it.
std::unique_ptr<TWindowsFacts> SetWindowsFacts(std::unique_ptr<TWindowsFacts> facts)
{
    return std::exchange(Installed(), std::move(facts));
}

} // namespace korv
