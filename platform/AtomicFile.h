#pragma once

#include <QByteArray>
#include <QString>

namespace korv {

// Writes a whole file so that a crash mid-write leaves either the old or the
// new contents, never a torn file. Creates missing parent folders.
// Returns false and fills *error (when given) on failure; the old file stays.
// An ownerOnly file is readable and writable by its owner alone.
bool WriteFileAtomically(const QString &fileName, const QByteArray &contents,
                         QString *error = nullptr, bool ownerOnly = false);

// Moves a damaged file out of the way, beside it under a dated name
// ("<name>.damaged-yyyyMMdd-HHmmss", then "-2", "-3"... when taken), so that
// it can be written anew and nothing in it is lost. Returns the new name, or
// "" and fills *error (when given) when it could not be moved.
QString SetFileAside(const QString &fileName, QString *error = nullptr);

} // namespace korv
