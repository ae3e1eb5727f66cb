#pragma once

#include <QString>

namespace korv {

// What the shell's file operations do with one item, without asking: each
// returns false and fills *error (when given) on failure, and never throws.

// Moves a file or folder into the user's trash ($XDG_DATA_HOME/Trash) as the
// freedesktop.org trash layout has it: the item goes to files/ under
// a name not used there yet, and info/<name>.trashinfo records its original
// path and the deletion time, so that a file manager can restore it. On
// failure nothing is left behind in the trash.
bool MoveToTrash(const QString &path, QString *error = nullptr);

// Copies a file or a folder with its contents. When `to` is an existing
// folder the item is copied into it; otherwise `to` names the copy, and
// missing parent folders are created. Existing files are replaced.
bool CopyFileOrFolder(const QString &from, const QString &to, QString *error = nullptr);

// Moves a file or a folder, with the same destination rules as the copy.
bool MoveFileOrFolder(const QString &from, const QString &to, QString *error = nullptr);

// Gives a file or folder a new path; refuses to replace an existing item.
bool RenameFileOrFolder(const QString &from, const QString &to, QString *error = nullptr);

} // namespace korv
