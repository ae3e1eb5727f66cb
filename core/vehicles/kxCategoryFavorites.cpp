/*
 * Keeps favourite categories in the registry: Load and Save supply the step for one value, which
 * LoadValues and SaveValues run, and an empty path is reported as unusable.
 */
#include "kxCategoryFavorites.h"

#include "qelRegFuncs.h"

namespace korv {

void TkxCategoryFavoriteList::Load()
{
    LoadValues([](TRegistry &reg, const QString &name, TkxCategoryFavorite &favorite) {
        favorite.CategoryPath = ReadRegStringDef(reg, name, QString());
        return !favorite.CategoryPath.isEmpty();
    });
}

void TkxCategoryFavoriteList::Save()
{
    SaveValues([](TRegistry &reg, const QString &name, const TkxCategoryFavorite &favorite) {
        reg.WriteString(name, favorite.CategoryPath);
    });
}

} // namespace korv
