/*
 * Keeps favourites as the values of one registry key, with captions as value names, which is why
 * captions must be unique regardless of case.
 */
#include "kxFavorites.h"

#include "qelRegFuncs.h"

namespace korv {

namespace {

QString KeyWithDelimiter(const QString &keyPath)
{
    return keyPath.endsWith(u'\\') ? keyPath : keyPath + u'\\';
}

} // namespace

QString UniqueFavoriteCaption(const QStringList &taken, const QString &caption)
{
    QString result = caption;
    // Each try starts from the wanted caption, so suffixes do not pile up: with "Van" and "VAN
    // (2)" taken, "van" becomes "van (3)".
    for (int number = 2; taken.contains(result, Qt::CaseInsensitive); ++number)
        result = QStringLiteral("%1 (%2)").arg(caption).arg(number);
    return result;
}

bool OpenFavoritesKey(TRegistry &reg, const QString &keyPath)
{
    if (keyPath.isEmpty() || reg.RootKey() == HKEY(0))
        return false;
    try {
        return reg.OpenKeyReadOnly(KeyWithDelimiter(keyPath));
    } catch (const ERegistryException &) {
        return false;
    }
}

void SaveFavoritesKey(HKEY rootKey, const QString &keyPath, const std::function<void(TRegistry &)> &writeValues)
{
    if (keyPath.isEmpty() || rootKey == HKEY(0))
        return;
    TRegistry reg(rootKey);
    RegistryBatch batch(rootKey);
    try {
        if (!reg.OpenKey(KeyWithDelimiter(keyPath), true))
            return;
    } catch (const ERegistryException &) {
        return;
    }
    // Without this, removed or renamed favourites would return at the next load.
    DeleteRegValues(reg);
    writeValues(reg);
    batch.Commit();
}

} // namespace korv
