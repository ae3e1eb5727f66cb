#pragma once

#include "RegistryHive.h"

#include <QByteArray>
#include <QString>

namespace korv {

// The text of a Windows .reg export ("Windows Registry Editor Version 5.00")
// for one hive. Written as UTF-8; read as UTF-8 or UTF-16 (with its byte
// order mark), with "\r\n" or "\n" line ends and "\" line continuations.

struct RegFileError {
    int line = 0;        // 1-based, 0 when the whole file is at fault
    QString message;
    bool tooManyKeys = false;  // sound text, but more keys than it may make
};

// Parses the file into tree (the root key of the hive whose name is
// rootName, e.g. "HKEY_CURRENT_USER"). Returns false and fills *error when
// the text is not a .reg file of that hive, or when its lines nest many
// more new keys than there are lines (tooManyKeys).
bool ParseRegFile(const QByteArray &contents, const QString &rootName, RegKeyNode &tree,
                  RegFileError *error = nullptr);

// The .reg text of the tree: every key in its own section, parents first,
// values and subkeys in insertion order. With maxBytes not negative it
// stops once the text is longer than that, so the text is then not whole:
// a key's full path heads each of its sections, and a tree of deep keys
// would otherwise make gigabytes of text.
QByteArray FormatRegFile(const RegKeyNode &tree, const QString &rootName, qint64 maxBytes = -1);

} // namespace korv
