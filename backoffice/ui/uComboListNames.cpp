/*
 * Copies the combo's item texts in index order, so that the position FindListName gives is the
 * combo's own index.
 */
#include "uComboListNames.h"

#include "uListNames.h"

#include <QComboBox>
#include <QStringList>

namespace korv {

int FindComboListName(const QComboBox &combo, const QString &typed)
{
    QStringList entries;
    entries.reserve(combo.count());
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return int(FindListName(entries, typed));
}

} // namespace korv
