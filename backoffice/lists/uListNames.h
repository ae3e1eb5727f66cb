#pragma once

// How a name typed into a box that offers a list finds its entry: the same
// rule for every such box, so a name is taken in one box exactly when it
// would be taken in another.

#include <QString>
#include <QStringList>

namespace korv {

// The form two names share when they name the same entry: case folded, blanks
// at the ends dropped and every run of blanks inside one space.
QString ListNameKey(const QString &name);
bool IsSameListName(const QString &a, const QString &b);
// The index of the first entry the typed name names; -1 when none does (and
// for a name of blanks only).
qsizetype FindListName(const QStringList &entries, const QString &typed);
// The refusal of a typed name that names no entry of the list of that noun
// ("payment method", "sales tax item").
QString NoListEntryText(const QString &noun, const QString &typed);

} // namespace korv
