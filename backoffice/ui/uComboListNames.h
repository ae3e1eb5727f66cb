#pragma once

// The list-name rule (uListNames.h) for a combo box whose items are a list's
// entries.

#include <QString>

class QComboBox;

namespace korv {

// The index of the item the typed name names; -1 when none does.
int FindComboListName(const QComboBox &combo, const QString &typed);

} // namespace korv
