#pragma once

#include "fCategoriesBase.h"

#include <functional>

namespace korv {

class TkxDocumentCategory;
class TkxDocumentCategoryList;
class TkxForum;
class TkxForumCategory;
class TkxProductCategory;
class TkxProductCategoryList;

// The frames of the catalogue trees that do not depend on the vehicle: the
// product catalogue, the document library and the forums. Each builds its
// tree at the first activation of its group and opens its page through a
// hook that the page's subsystem sets when it registers the page; while a
// hook is empty, opening a node only selects it.

// Category nodes and all favourites of these frames show images 37 and 38.
class TCatalogCategoriesFrame : public TCategoriesBaseFrame {
    Q_OBJECT

public:
    using TCategoriesBaseFrame::TCategoriesBaseFrame;

    int GetFavoriteImageIndex(const TkxCategoryFavorite *) const override { return 37; }
    int GetFavoriteSelectedIndex(const TkxCategoryFavorite *) const override { return 38; }
    // "<code>;<id>" of the node's data; empty for other nodes.
    QString GetNodeFavoriteValue(TCategoryNode *node) override;
    // The first node in tree order whose code matches (without regard to
    // case) and whose id is the favourite's; a non-numeric id designates none.
    TCategoryNode *FindFavoriteNode(const TkxCategoryFavorite *favorite) override;
    // Loads the tree's source and builds it when the tree is empty, then
    // opens the selected node.
    void GroupActivated() override;

protected:
    // The code and the id a node is written with; empty code: none.
    virtual QString FavoriteCode(const TNodeData &data) const = 0;
    virtual int FavoriteId(const TNodeData &data) const = 0;
    // Fetches what the tree shows (before its first build).
    virtual void LoadSource() {}
    // Clears, fills (FillTree), expands, selects the first node; busy cursor.
    void RebuildTree();
    virtual void FillTree() = 0;
};

// Group Products: the catalogue below the root category, without the
// categories whose manufacturers are all unchecked.
class TProductCategoriesFrame : public TCatalogCategoriesFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TProductCategoriesFrame(QWidget *owner);

    // The products page shows a category's subcategories and products
    // (open false: only when the page is already open).
    static std::function<void(TkxProductCategory *category, bool open)> &ShowCategoryOnPage();

    QString GetFavoritesKey() const override { return QStringLiteral("ProductCategories"); }
    void BuildTree() override { RebuildTree(); }
    void OpenNode(TCategoryNode *node) override { OpenCategory(node, true); }
    // Rebuilds after the settings changed (manufacturer check boxes,
    // universal products), keeping the selected category when it still shows.
    void ApplySettings() override;
    // Loads the category's products once, keeping the vehicle marks, and
    // shows them on the page.
    void OpenCategory(TCategoryNode *node, bool open);

protected:
    QString FavoriteCode(const TNodeData &data) const override;
    int FavoriteId(const TNodeData &data) const override;
    void LoadSource() override;
    void FillTree() override;

private:
    void AddCategories(QTreeWidgetItem *parent, TkxProductCategoryList *categories);
};

// Group Technical Diagrams: the document categories that hold documents.
class TDocumentCategoriesFrame : public TCatalogCategoriesFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDocumentCategoriesFrame(QWidget *owner);

    static std::function<void(TkxDocumentCategory *category)> &ShowCategoryOnPage();

    QString GetFavoritesKey() const override { return QStringLiteral("DocumentCategories"); }
    void BuildTree() override { RebuildTree(); }
    void OpenNode(TCategoryNode *node) override;

protected:
    QString FavoriteCode(const TNodeData &data) const override;
    int FavoriteId(const TNodeData &data) const override;
    void LoadSource() override;
    void FillTree() override;

private:
    void AddCategories(QTreeWidgetItem *parent, TkxDocumentCategoryList *categories);
};

// Group Installer Forums: the forum categories with their forums.
class TCommunityCategoriesFrame : public TCatalogCategoriesFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCommunityCategoriesFrame(QWidget *owner);

    static std::function<void(TkxForumCategory *category)> &ShowForumCategoryOnPage();
    static std::function<void(TkxForum *forum)> &ShowForumOnPage();

    QString GetFavoritesKey() const override { return QStringLiteral("CommunityCategories"); }
    void BuildTree() override { RebuildTree(); }
    void OpenNode(TCategoryNode *node) override;

protected:
    QString FavoriteCode(const TNodeData &data) const override;
    int FavoriteId(const TNodeData &data) const override;
    void LoadSource() override;
    void FillTree() override;
};

} // namespace korv
