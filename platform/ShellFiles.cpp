/*
 * Copies, moves, renames and trashes single files or folders, reporting failure through a bool and
 * an optional text. Paths are first made absolute and clean, because the checks for "same" and
 * "inside" compare them as text. Moving and trashing try a plain rename and fall back on CopyTree
 * followed by RemoveItem when that does not work. Symbolic links are treated as items of their own
 * throughout: they are copied as links and removed without touching what they point to.
 */
#include "ShellFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace korv {
namespace {

// Returns false in every case, so a caller can report and leave in one statement.
bool FailWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// QFileInfo::exists() follows links, so a link with a missing target needs the second test to
// count as present.
bool Exists(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

// isDir() is also true for a link to a folder. Without the second test, copying would descend into
// the link's target and removal would empty it.
bool IsRealDir(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink();
}

// Also drops a trailing slash, without which fileName() would be empty and Inside() would compare
// wrongly. Links in the path are not resolved.
QString AbsoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool RemoveItem(const QString &path)
{
    const QFileInfo info(path);
    if (IsRealDir(info))
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Copies src onto dst, replacing files and merging into existing folders.
bool CopyTree(const QString &src, const QString &dst, QString *error)
{
    const QFileInfo source(src);
    const QFileInfo target(dst);
    if (IsRealDir(source)) {
        if (Exists(target) && !IsRealDir(target))
            return FailWith(error, QStringLiteral("Cannot replace the file \"%1\" with a folder.").arg(dst));
        // mkpath also succeeds for a folder that is there already, which is what makes the copy
        // merge.
        if (!QDir().mkpath(dst))
            return FailWith(error, QStringLiteral("Cannot create the folder \"%1\".").arg(dst));
        // Hidden and System bring in dot files, broken links and special files. Left out, they
        // would be skipped without an error, and a move would then delete them with the source.
        const QStringList entries =
            QDir(src).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            if (!CopyTree(src + u'/' + entry, dst + u'/' + entry, error))
                return false;
        }
        return true;
    }
    if (Exists(target)) {
        if (IsRealDir(target))
            return FailWith(error, QStringLiteral("Cannot replace the folder \"%1\" with a file.").arg(dst));
        // QFile::copy and QFile::link do not overwrite, so the old item has to go first. If the
        // copy then fails, the old item is gone.
        if (!QFile::remove(dst))
            return FailWith(error, QStringLiteral("Cannot replace \"%1\".").arg(dst));
    }
    if (source.isSymLink()) {
        if (!QFile::link(source.symLinkTarget(), dst))
            return FailWith(error, QStringLiteral("Cannot copy the link \"%1\".").arg(src));
        return true;
    }
    QFile file(src);
    if (!file.copy(dst))
        return FailWith(error, QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(src, dst, file.errorString()));
    return true;
}

// The destination of a copy or move of `from` to `to`.
QString Destination(const QString &from, const QString &to)
{
    // With /b an existing folder, copying /a/x.txt to /b gives /b/x.txt; copying it to /b/y.txt,
    // which is no folder, gives that path itself.
    const QString target = AbsoluteClean(to);
    if (IsRealDir(QFileInfo(target)))
        return target + u'/' + QFileInfo(from).fileName();
    return target;
}

bool Inside(const QString &path, const QString &folder)
{
    // The added slash keeps /a/bc from counting as inside /a/b.
    return path == folder || path.startsWith(folder + u'/');
}

bool CheckSource(const QString &from, QString *error)
{
    if (!Exists(QFileInfo(from)))
        return FailWith(error, QStringLiteral("\"%1\" does not exist.").arg(from));
    return true;
}

} // namespace

bool MoveToTrash(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!Exists(info))
        return FailWith(error, QStringLiteral("\"%1\" does not exist.").arg(path));
    const QString absolute = AbsoluteClean(path);
    const QString baseName = QFileInfo(absolute).fileName();
    // The root folder is the path that has no name of its own.
    if (baseName.isEmpty())
        return FailWith(error, QStringLiteral("Cannot move \"%1\" to the trash.").arg(path));

    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash");
    const QString filesDir = trash + QStringLiteral("/files");
    const QString infoDir = trash + QStringLiteral("/info");
    // Must be asked before mkpath creates the folder: only a new trash is restricted to its owner,
    // an existing one keeps its permissions.
    const bool created = !QFileInfo::exists(trash);
    if (!QDir().mkpath(filesDir) || !QDir().mkpath(infoDir))
        return FailWith(error, QStringLiteral("Cannot create the trash folder \"%1\".").arg(trash));
    if (created)
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (Inside(absolute, QDir::cleanPath(trash)))
        return FailWith(error, QStringLiteral("\"%1\" is in the trash already.").arg(path));

    // The path is percent-encoded except for its slashes, so "/a b" is written as "/a%20b" and a
    // line break in a name cannot start a new entry. The time is local.
    const QByteArray contents =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';

    // Names are tried in the order x, x.2, x.3, up to x.9999.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? baseName : QStringLiteral("%1.%2").arg(baseName).arg(n);
        const QString trashed = filesDir + u'/' + name;
        if (Exists(QFileInfo(trashed)))
            continue;
        // Creating the info file exclusively reserves the name.
        QFile infoFile(infoDir + u'/' + name + QStringLiteral(".trashinfo"));
        // NewOnly makes the open fail when the file exists, so two programs trashing the same name
        // cannot both get it. An existing file means trying the next name; any other failure ends
        // the search.
        if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (infoFile.exists())
                continue;
            return FailWith(error, QStringLiteral("Cannot write to the trash: %1").arg(infoFile.errorString()));
        }
        const bool written = infoFile.write(contents) == contents.size() && infoFile.flush();
        infoFile.close();
        if (written) {
            if (QDir().rename(absolute, trashed))
                return true;
            // Another file system: copy, then remove the original.
            if (CopyTree(absolute, trashed, error)) {
                if (RemoveItem(absolute))
                    return true;
                FailWith(error, QStringLiteral("Cannot remove \"%1\".").arg(path));
            }
            RemoveItem(trashed);
        } else {
            FailWith(error, QStringLiteral("Cannot write to the trash: %1").arg(infoFile.errorString()));
        }
        // Gives the reserved name back, so that no record is left for an item that was not
        // trashed.
        infoFile.remove();
        return false;
    }
    return FailWith(error, QStringLiteral("The trash holds too many items named \"%1\".").arg(baseName));
}

bool CopyFileOrFolder(const QString &from, const QString &to, QString *error)
{
    if (!CheckSource(from, error))
        return false;
    const QString source = AbsoluteClean(from);
    const QString target = Destination(source, to);
    // Also refuses a copy onto itself, where CopyTree would remove the target, and so the source,
    // first. A folder copied below itself would find its own new copy among its entries and never
    // finish.
    if (Inside(target, source))
        return FailWith(error, QStringLiteral("Cannot copy \"%1\" into itself.").arg(from));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return FailWith(error, QStringLiteral("Cannot create the folder of \"%1\".").arg(target));
    return CopyTree(source, target, error);
}

bool MoveFileOrFolder(const QString &from, const QString &to, QString *error)
{
    if (!CheckSource(from, error))
        return false;
    const QString source = AbsoluteClean(from);
    const QString target = Destination(source, to);
    // Moving an item to where it already is succeeds without doing anything, while
    // CopyFileOrFolder refuses the same case.
    if (target == source)
        return true;
    if (Inside(target, source))
        return FailWith(error, QStringLiteral("Cannot move \"%1\" into itself.").arg(from));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return FailWith(error, QStringLiteral("Cannot create the folder of \"%1\".").arg(target));
    // The quick rename is only for a free target. An existing one goes through CopyTree, which
    // merges folders and replaces files, and so does a move to another file system.
    if (!Exists(QFileInfo(target)) && QDir().rename(source, target))
        return true;
    if (!CopyTree(source, target, error))
        return false;
    // Reached only after a complete copy, so a failed copy leaves the source whole. A failure here
    // can leave items in both places.
    if (!RemoveItem(source))
        return FailWith(error, QStringLiteral("Cannot remove \"%1\" after copying it.").arg(from));
    return true;
}

bool RenameFileOrFolder(const QString &from, const QString &to, QString *error)
{
    if (!CheckSource(from, error))
        return false;
    const QString source = AbsoluteClean(from);
    // Taken literally, without Destination: an existing folder as the new path is refused below,
    // not entered.
    const QString target = AbsoluteClean(to);
    if (target == source)
        return true;
    if (Exists(QFileInfo(target)))
        return FailWith(error, QStringLiteral("\"%1\" exists already.").arg(to));
    // No fallback on copying and no creation of parent folders: a new path on another file system
    // or in a missing folder fails.
    if (!QDir().rename(source, target))
        return FailWith(error, QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(from, to));
    return true;
}

} // namespace korv
