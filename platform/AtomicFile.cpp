/*
 * Replaces a file's contents in one step: the new bytes go to a temporary file, are synced, and
 * only then take the target's name. WriteFileAtomically drives this, passing one QSaveFile through
 * WriteAll and then CommitSaveFile. Failures come back as false or an empty name, with the reason
 * stored only where the caller gave a string for it.
 */
#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace korv {

bool CreateFolder(const QString &folder, QString *reason)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    // The error code decides, since create_directories also returns false for a folder that
    // already exists.
    if (!error)
        return true;
    if (reason)
        *reason = QString::fromStdString(error.message());
    return false;
}

bool WriteAll(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        // Zero counts as failure too, or the loop would never end. After 4 of 10 bytes, data moves
        // on by 4 and 6 remain; a size of 0 succeeds without a write.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool CommitSaveFile(QSaveFile &file, QString *reason)
{
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        file.cancelWriting();
        return false;
    };
    // A flush cut short leaves no reason behind; the next one fails with it.
    if (!file.flush() && !file.flush())
        return fail(file.errorString());
    // The sync comes before the rename, so that the target's name never points at contents not yet
    // on disk.
    if (::fsync(file.handle()) != 0)
        return fail(QString::fromStdString(std::generic_category().message(errno)));
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

QString SetFileAside(const QString &fileName, QString *error)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = fileName + QStringLiteral(".damaged-") + stamp;
    // Stamps are exact to the second: a second file set aside within it gets "-2", a third "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = fileName + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    QFile file(fileName);
    // QFile::rename does not overwrite, so a name taken since the check makes this fail.
    if (file.rename(aside))
        return aside;
    if (error)
        *error = file.errorString();
    return QString();
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &contents, QString *error,
                         bool ownerOnly)
{
    const QFileInfo info(fileName);
    QString reason;
    if (!CreateFolder(info.absolutePath(), &reason)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder \"%1\": %2").arg(info.absolutePath(), reason);
        return false;
    }
    // The new file is renamed over the old one (over a link's target): a
    // FIFO or a device in its place must stay as it is.
    struct stat existing;
    // stat follows links, so a link to a regular file passes, as does a missing file, for which
    // stat fails.
    if (::stat(QFile::encodeName(fileName).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": it is not a regular file").arg(fileName);
        return false;
    }
    // Unbuffered, so that a failing write shows its reason at once.
    QSaveFile file(fileName);
    // Permissions are narrowed before the first byte is written, so an ownerOnly file's contents
    // are not exposed meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || (ownerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        || !WriteAll(file, contents.constData(), contents.size())) {
        reason = file.errorString();
        file.cancelWriting();
    } else if (CommitSaveFile(file, &reason)) {
        return true;
    }
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, reason);
    return false;
}

} // namespace korv
