#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QSaveFile;

namespace korv {

// Writes a whole file so that a crash mid-write leaves either the old or the
// new contents, never a torn file. Creates missing parent folders.
// Returns false and fills *error (when given) with the file and the
// system's reason on failure; the old file stays.
// An ownerOnly file is readable and writable by its owner alone.
bool WriteFileAtomically(const QString &fileName, const QByteArray &contents,
                         QString *error = nullptr, bool ownerOnly = false);

// Moves a damaged file out of the way, beside it under a dated name
// ("<name>.damaged-yyyyMMdd-HHmmss", then "-2", "-3"... when taken), so that
// it can be written anew and nothing in it is lost. Returns the new name, or
// "" and fills *error (when given) when it could not be moved.
QString SetFileAside(const QString &fileName, QString *error = nullptr);

// Creates the folder and its missing parents; on failure *reason (when
// given) holds the system's reason ("Not a directory", ...).
bool CreateFolder(const QString &folder, QString *reason = nullptr);

// Writes all of the bytes, going on after a short write so that a failure
// (a full disk) leaves its reason in device.errorString().
bool WriteAll(QIODevice &device, const char *data, qint64 size);

// Finishes a QSaveFile opened for writing: flushes and syncs the new
// contents, then renames them over the target. On failure the new contents
// are dropped, the old file stays and *reason (when given) holds the
// system's reason. QSaveFile::commit alone forgets why a flush failed and
// takes a flush cut short by a full disk for success.
bool CommitSaveFile(QSaveFile &file, QString *reason = nullptr);

} // namespace korv
