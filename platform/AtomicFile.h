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

} // namespace korv
