/*
 * Keeps a note on disk of each change meant for QuickBooks, one JSON file per message-set id,
 * together with the token of the korv process that owns it. Put writes the note before the change
 * is sent, All reads the notes back and Remove deletes one. A process proves that it is running by
 * holding a file lock on its owner file, and IsAlive tests that lock for a given token. The owners
 * of this process sit in one table per folder, guarded by a single mutex.
 */
#include "uQBPendingChanges.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "ibqTransport.h"
#include "uDataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korv {
namespace {

// Our own ids are base64url; nothing else becomes a file name.
bool IsFileId(const QString &id)
{
    // Letters, digits, "-" and "_" only, so an id can hold neither a dot nor a slash and cannot
    // lead out of the folder.
    if (id.isEmpty() || id.size() > 23)
        return false;
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_')
            return false;
    return true;
}

const QString Suffix = QStringLiteral(".pending");

QString OwnersFolder(const QString &folder)
{
    return folder + QStringLiteral("/owners");
}

QString OwnerFile(const QString &folder, const QString &token)
{
    return OwnersFolder(folder) + u'/' + token + QStringLiteral(".lock");
}

// Guards the table below. It is not recursive, so code holding it must not call Current or
// IsAlive.
QMutex &OwnersLock()
{
    static QMutex mutex;
    return mutex;
}

// The owner that stands for this process, per folder.
QHash<QString, TQBPendingOwner *> &Owners()
{
    static QHash<QString, TQBPendingOwner *> owners;
    return owners;
}

} // namespace

QString CompanyOf(const QString &connectionString)
{
    try {
        const TibqConnectionString connection(connectionString);
        // The URL is lowered so that its spelling in either case names one company; the user name
        // keeps its case.
        if (connection.IsRemote())
            return QStringLiteral("remote:%1/%2")
                .arg(connection.Value(QStringLiteral("URL")).trimmed().toLower(),
                     connection.Value(QStringLiteral("User")).trimmed());
        const QString file = connection.Value(QStringLiteral("CompanyFile")).trimmed();
        // A relative path is made absolute, and no file at all gives just "file:". A connection
        // string that raises gives a null string instead.
        return QStringLiteral("file:") + (file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath());
    } catch (const Exception &) {
        return QString();
    }
}

TQBPendingOwner::TQBPendingOwner(const QString &folder)
{
    // Twelve random bytes make a token of 16 base64url characters without padding, fit for a file
    // name.
    quint32 words[3];
    QRandomGenerator::system()->fillRange(words);
    m_token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QString reason;
    if (!CreateFolder(OwnersFolder(folder), &reason))
        throw Exception(QStringLiteral("korv could not make its folder of QuickBooks changes (%1).").arg(reason));
    // Locked under a name no sweep reads, then put in place, so that no
    // other korv ever finds it unlocked.
    const QString file = OwnerFile(folder, m_token);
    const QByteArray fresh = QFile::encodeName(file + QStringLiteral(".new"));
    // O_EXCL refuses a file that already exists, and O_CLOEXEC keeps programs started by korv from
    // inheriting the descriptor and holding the lock after korv has ended. The lock belongs to the
    // open file, so it survives the rename.
    m_fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(fresh.constData(), QFile::encodeName(file).constData()) != 0) {
        // Read first, since unlink and close may change errno. The descriptor is closed by hand
        // because a constructor that throws runs no destructor.
        const QString why = QString::fromLocal8Bit(strerror(errno));
        if (m_fd >= 0) {
            ::unlink(fresh.constData());
            ::close(m_fd);
        }
        throw Exception(QStringLiteral("korv could not hold its QuickBooks changes (%1).").arg(why));
    }
}

TQBPendingOwner::~TQBPendingOwner()
{
    // Ending as a process ends: the lock goes, the file stays until another
    // korv finds it unheld.
    if (m_fd >= 0)
        ::close(m_fd);
}

const TQBPendingOwner &TQBPendingOwner::Current(const QString &folder)
{
    const QMutexLocker locker(&OwnersLock());
    // A reference into the table: if the constructor throws, the entry stays null and the next
    // call tries again.
    TQBPendingOwner *&owner = Owners()[folder];
    if (!owner) {
        owner = new TQBPendingOwner(folder);   // for the life of the process, as its lock
        // The files of korvs that have ended go.
        const QStringList files = QDir(OwnersFolder(folder)).entryList({QStringLiteral("*.lock")}, QDir::Files);
        for (const QString &name : files) {
            const QString token = name.chopped(5);
            if (token == owner->Token())
                continue;
            const QString path = OwnersFolder(folder) + u'/' + name;
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            // Getting the lock means that no process holds the file any more. A running korv keeps
            // its lock, so its file stays.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                QFile::remove(path);
            ::close(fd);
        }
    }
    return *owner;
}

bool TQBPendingOwner::IsAlive(const QString &folder, const QString &token)
{
    if (token.isEmpty())
        return false;
    {
        // Owners of this process are answered from memory. The block ends the mutex before the
        // file is touched.
        const QMutexLocker locker(&OwnersLock());
        for (const TQBPendingOwner *owner : std::as_const(Owners()))
            if (owner && owner->Token() == token)
                return true;
    }
    // A token is base64url; anything else names no owner of ours.
    for (const QChar c : token)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_')
            return false;
    const QString file = OwnerFile(folder, token);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;   // unreadable: taken as alive, never settled behind its back
    // Another open file holding the lock makes this attempt fail at once with EWOULDBLOCK, which
    // proves the owner is running. This also finds an owner that TActAs has replaced in the table,
    // as it still holds its lock.
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!alive)
        QFile::remove(file);   // its process is gone and never comes back under this token
    ::close(fd);
    return alive;
}

TQBPendingOwner::TActAs::TActAs(const QString &folder, TQBPendingOwner &owner) : m_folder(folder)
{
    // Makes sure the process has its own owner to put back later. It must come before the locker,
    // since Current takes the same mutex.
    TQBPendingOwner::Current(folder);
    const QMutexLocker locker(&OwnersLock());
    m_previous = std::exchange(Owners()[folder], &owner);
}

TQBPendingOwner::TActAs::~TActAs()
{
    // Puts back what was there before, so nested scopes on one folder must end in reverse order,
    // and the given owner must outlive its scope.
    const QMutexLocker locker(&OwnersLock());
    Owners()[m_folder] = m_previous;
}

QString TQBPendingChanges::DefaultFolder()
{
    return DataFolder() + QStringLiteral("/QuickBooks changes");
}

QString TQBPendingChanges::FileName(const QString &id) const
{
    if (!IsFileId(id))
        throw Exception(QStringLiteral("\"%1\" is not a message-set id korv makes.").arg(id));
    return m_folder + u'/' + id + Suffix;
}

void TQBPendingChanges::Put(TQBPendingChange change) const
{
    // Checked first, so a bad id raises before an owner is made or anything is written.
    const QString fileName = FileName(change.Id);
    if (change.Owner.isEmpty()) {
        try {
            // The change was passed by value, so the caller's copy does not receive the token. An
            // owner already given is kept.
            change.Owner = TQBPendingOwner::Current(m_folder).Token();
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("The %1 was not sent to QuickBooks: %2").arg(change.Noun, e.Message()));
        }
    }
    QJsonObject object;
    object.insert(QStringLiteral("id"), change.Id);
    object.insert(QStringLiteral("noun"), change.Noun);
    object.insert(QStringLiteral("what"), change.What);
    object.insert(QStringLiteral("company"), change.Company);
    object.insert(QStringLiteral("owner"), change.Owner);
    // The two flags are written only when true; All reads a missing one as false.
    if (change.Check)
        object.insert(QStringLiteral("check"), true);
    if (change.Change)
        object.insert(QStringLiteral("change"), true);
    QString error;
    if (!WriteFileAtomically(fileName, QJsonDocument(object).toJson(), &error))
        throw Exception(QStringLiteral("The %1 was not sent to QuickBooks: korv could not first note it in its data "
                                       "folder (%2).")
                            .arg(change.Noun, error));
}

void TQBPendingChanges::Remove(const QString &id) const
{
    // A note that is already gone is no error, but an id of the wrong form raises.
    QFile::remove(FileName(id));
}

QList<TQBPendingChange> TQBPendingChanges::All() const
{
    QList<TQBPendingChange> changes;
    // Time order is newest first, so reversing it gives the oldest note first. A folder that does
    // not exist gives an empty list.
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        const QString id = info.completeBaseName();
        if (!IsFileId(id))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // At most 64 KiB is read. A longer note is cut short, no longer parses and yields an empty
        // object.
        const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
        // The id inside must match the file name, which passes over renamed files as well as those
        // that do not parse.
        if (object.value(QStringLiteral("id")).toString() != id)
            continue;
        changes.append({id, object.value(QStringLiteral("noun")).toString(),
                        object.value(QStringLiteral("what")).toString(),
                        object.value(QStringLiteral("company")).toString(),
                        object.value(QStringLiteral("owner")).toString(),
                        object.value(QStringLiteral("check")).toBool(),
                        object.value(QStringLiteral("change")).toBool()});
    }
    return changes;
}

} // namespace korv
