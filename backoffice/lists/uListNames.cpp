/*
 * Compares list names by a normalised key, so that "net   30 " typed finds the entry "Net 30"; the
 * search is linear and builds each entry's key as it goes.
 */
#include "uListNames.h"

namespace korv {

QString ListNameKey(const QString &name)
{
    return name.simplified().toCaseFolded();
}

bool IsSameListName(const QString &a, const QString &b)
{
    return ListNameKey(a) == ListNameKey(b);
}

qsizetype FindListName(const QStringList &entries, const QString &typed)
{
    const QString key = ListNameKey(typed);
    // Checked first, or a blank input would match a blank entry.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (ListNameKey(entries.at(i)) == key)
            return i;
    return -1;
}

QString NoListEntryText(const QString &noun, const QString &typed)
{
    return QStringLiteral("QuickBooks has no %1 named \"%2\". Choose one from the list, or clear the box.")
        .arg(noun, typed.simplified());
}

} // namespace korv
