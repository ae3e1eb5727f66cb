#pragma once

#include <QString>

namespace korv {

// True when a name that came from a server or another user may be used as a
// single path component: not empty, not "." or "..", no path separators, no
// drive letter and no control characters.
bool IsSafePathComponent(const QString &name);

// A folder name made from a title (a vehicle's custom-installs folder):
// "/", "\\" and ":" become "-", control characters are dropped, leading
// blanks and dots go. The result passes IsSafePathComponent; a title
// without such characters keeps its name. A title with nothing left gives "".
QString SafeFolderName(const QString &title);

// Joins a folder and a name that must be a safe component; throws
// std::invalid_argument naming the refused component otherwise.
QString JoinSafePath(const QString &folder, const QString &name);

// The extension of a server-supplied name (the text from its last "." when
// no "\" or ":" follows that point), kept only when it is "." and 1 to 10
// ASCII letters or digits; any other extension, and none, give "".
QString SafeExtension(const QString &name);

} // namespace korv
