#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

namespace korv {

// The settings, layout and cache files of the user's are read through
// here. Only a regular file is opened: a FIFO put in its place would block
// the program, and a link to a device such as /dev/zero would never end.
// Neither blocks the opening: such a file is refused with a reason.

// The most such a file may hold; a layout or settings file is a small
// fraction of it.
inline constexpr qint64 MaxUserFileBytes = qint64(64) * 1024 * 1024;

enum class UserFileRead {
    Read,     // *contents holds the whole file
    Missing,  // no file of that name (*reason says so)
    Failed,   // *reason says why, without the file's name
};

// Opens the file for reading when it is a regular file. On failure,
// *reason (when given) holds why: "not a regular file" or the system's
// reason.
bool OpenUserFile(QFile &file, const QString &fileName, QString *reason = nullptr);

// The rest of a file opened by OpenUserFile, up to maxBytes; a larger one
// fails with a reason that names the limit.
bool ReadUserFileContents(QFile &file, QByteArray *contents, QString *reason = nullptr,
                          qint64 maxBytes = MaxUserFileBytes);

// Opens and reads the whole file, up to maxBytes.
UserFileRead ReadUserFile(const QString &fileName, QByteArray *contents, QString *reason = nullptr,
                          qint64 maxBytes = MaxUserFileBytes);

} // namespace korv
