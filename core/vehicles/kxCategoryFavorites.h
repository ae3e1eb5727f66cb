#pragma once

#include "kxFavorites.h"

namespace korv {

class TkxCategoryFavorite {
public:
    QString CategoryPath;
    QString Caption;
    void SetCaption(const QString &caption) { Caption = caption; }
    void SetCategoryPath(const QString &path) { CategoryPath = path; }
};

// Favourite categories of one category tree, one REG_SZ value per favourite
// (name = caption, data = the tree's opaque category path). The creator sets
// the root key and key path; a list without them neither loads nor saves.
class TkxCategoryFavoriteList : public TkxFavoriteList<TkxCategoryFavorite> {
public:
    // Values that are no text or empty text are skipped.
    void Load();
    void Save();
};

} // namespace korv
