/*
 * Keeps category favorites as registry values, with the caption as value name and the category
 * path as data; loading replaces the list.
 */
#include "kxCategoryFavorites.h"

#include "qelRegFuncs.h"

namespace korv {

void TkxCategoryFavoriteList::Load()
{
    Clear();
    TRegistry reg(m_rootKey);
    if (!OpenFavoritesKey(reg, m_keyPath))
        return;
    const QStringList names = reg.GetValueNames();
    for (const QString &name : names) {
        const QString path = ReadRegStringDef(reg, name, QString());
        if (path.isEmpty())
            continue;
        TkxCategoryFavorite *favorite = Add();
        favorite->Caption = name;
        favorite->CategoryPath = path;
    }
}

void TkxCategoryFavoriteList::Save()
{
    SaveFavoritesKey(m_rootKey, m_keyPath, [this](TRegistry &reg) {
        QStringList written;
        for (int i = 0; i < m_items.Count(); ++i) {
            // A registry key holds one value per name, so a repeated caption needs a name not yet
            // in written. The entry in the list keeps its own caption.
            written.append(UniqueFavoriteCaption(written, m_items.At(i)->Caption));
            reg.WriteString(written.last(), m_items.At(i)->CategoryPath);
        }
    });
}

} // namespace korv
