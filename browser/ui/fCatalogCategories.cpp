/*
 * Builds the product, document and forum trees of the navigation bar and passes the node being
 * opened to a page through a hook. The shared base drives the order: the first activation runs
 * LoadSource, then BuildTree, which clears the tree and calls the frame's FillTree, and then
 * OpenNode for the selected node. Each node carries the category or forum it stands for, and
 * opening, favourites and reselection all read it from there. Products and documents are loaded
 * only when their category is opened, and just once, guarded by the list's loaded flag.
 */
#include "fCatalogCategories.h"

#include "kxApplicationContext.h"
#include "kxCategoryFavorites.h"
#include "kxDocumentStructure.h"
#include "kxForumStructure.h"
#include "kxProductStructure.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uBrowserState.h"
#include "uCategoryFrames.h"
#include "uFavoriteValue.h"

#include <QAction>
#include <QHash>

namespace korv {

namespace {

constexpr int CategoryImage = 37;
constexpr int CategorySelectedImage = 38;
constexpr int LockedForumImage = 69;

// A null parent makes a top-level node. The tree or the parent owns the node, so the returned
// pointer is valid only until the tree is cleared.
TCategoryNode *AddNode(TCategoryTree *tree, QTreeWidgetItem *parent, const QString &text, TNodeData data,
                       int image = CategoryImage, int selectedImage = CategorySelectedImage)
{
    auto *node = new TCategoryNode(text, std::move(data), image, selectedImage);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    return node;
}

} // namespace

// ---- shared ----------------------------------------------------------------------

QString TCatalogCategoriesFrame::GetNodeFavoriteValue(TCategoryNode *node)
{
    if (!node)
        return {};
    // A product category with id 12 gives "P;12". The empty code, not the id, marks a node that
    // can't be a favourite, since FavoriteId returns 0 for such nodes.
    const QString code = FavoriteCode(node->Data);
    return code.isEmpty() ? QString() : code + u';' + QString::number(FavoriteId(node->Data));
}

TCategoryNode *TCatalogCategoriesFrame::FindFavoriteNode(const TkxCategoryFavorite *favorite)
{
    const TFavoriteValue value = SplitFavoriteValue(favorite->CategoryPath);
    bool number = false;
    // toInt reports failure through number, so an id such as "abc" ends the search here instead of
    // being taken as 0.
    const int id = value.Id.toInt(&number);
    if (!number)
        return nullptr;
    for (QTreeWidgetItem *item : CategoryTree()->AllItems()) {
        TCategoryNode *node = TCategoryNode::Of(item);
        // Code and id must both match, because different kinds of nodes in one tree may share an
        // id.
        if (node && FavoriteCode(node->Data).compare(value.Code, Qt::CaseInsensitive) == 0
            && FavoriteId(node->Data) == id)
            return node;
    }
    return nullptr;
}

void TCatalogCategoriesFrame::GroupActivated()
{
    TCategoriesBaseFrame::GroupActivated();
    // An empty tree counts as not yet built, so a source that yielded no nodes is loaded again at
    // the next activation. A filled tree is kept as it is.
    if (CategoryTree()->topLevelItemCount() == 0) {
        LoadSource();
        BuildTree();
    }
    // RebuildTree selects the first node while the tree's signals are blocked, so the node is
    // opened explicitly here.
    if (TCategoryNode *node = CategoryTree()->SelectedNode())
        OpenNode(node);
}

void TCatalogCategoriesFrame::RebuildTree()
{
    BusyCursorScope busy;
    TCategoryTree *tree = CategoryTree();
    // Blocks the tree's signals until the method returns, so neither clearing nor the selection at
    // the end is announced to listeners.
    const QSignalBlocker blocker(tree);
    tree->setUpdatesEnabled(false);
    tree->clear();
    try {
        FillTree();
    } catch (...) {
        // Painting must be switched on again before the exception leaves, or the tree would stay
        // frozen.
        tree->setUpdatesEnabled(true);
        throw;
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
    if (QTreeWidgetItem *first = tree->topLevelItem(0))
        tree->SelectItem(first);
}

// ---- products ------------------------------------------------------------------

TProductCategoriesFrame::TProductCategoriesFrame(QWidget *owner) : TCatalogCategoriesFrame(owner)
{
    setObjectName(QStringLiteral("ProductCategoriesFrame"));
    CompleteCreation();
}

std::function<void(TkxProductCategory *, bool)> &TProductCategoriesFrame::ShowCategoryOnPage()
{
    static std::function<void(TkxProductCategory *, bool)> hook;
    return hook;
}

QString TProductCategoriesFrame::FavoriteCode(const TNodeData &data) const
{
    return data.ProductCategory() ? QStringLiteral("P") : QString();
}

int TProductCategoriesFrame::FavoriteId(const TNodeData &data) const
{
    return data.ProductCategory() ? data.ProductCategory()->CategoryId : 0;
}

void TProductCategoriesFrame::LoadSource()
{
    BrowserState()->LoadStructures();
}

void TProductCategoriesFrame::FillTree()
{
    // Only the children of the first root are shown, as top-level nodes; the root itself gets no
    // node. Without a root the tree stays empty.
    TkxProductCategoryList *roots = BrowserState()->GetProductCategories();
    if (roots->GetCount() > 0)
        AddCategories(nullptr, roots->Items(0)->Categories());
}

void TProductCategoriesFrame::AddCategories(QTreeWidgetItem *parent, TkxProductCategoryList *categories)
{
    TBrowserState *data = BrowserState();
    TqelSettings *rank = ApplicationContext()->GetRankSettings();
    const auto checked = [rank](int manufacturerId) {
        // The key is the id followed by "chk", such as "42chk" for manufacturer 42. A missing
        // setting counts as checked.
        return rank->GetBoolean(QString::number(manufacturerId) + QStringLiteral("chk"), true);
    };
    const bool universal = data->ShowUniversalProducts();
    for (int i = 0; i < categories->GetCount(); ++i) {
        TkxProductCategory *category = categories->Items(i);
        // Skipping a category also skips everything below it, because the recursion runs only for
        // categories that got a node.
        if (!ShowsProductCategory(category, data->GetCategoryNonUniversalManufacturers(),
                                  data->GetCategoryManufacturers(), universal, checked))
            continue;
        TCategoryNode *node = AddNode(CategoryTree(), parent, category->Category, TNodeData::Of(category));
        AddCategories(node, category->Categories());
    }
}

void TProductCategoriesFrame::OpenCategory(TCategoryNode *node, bool open)
{
    if (!node)
        return;
    // A node that carries an action runs it and shows no category.
    if (QAction *action = node->Data.Action()) {
        action->trigger();
        return;
    }
    TkxProductCategory *category = node->Data.ProductCategory();
    if (!category)
        return;
    TkxProductList *products = category->Products();
    // The list may already hold products although it is not marked as loaded. Their vehicle ids
    // are noted by ProductId before Load and set again afterwards: if product 7 was marked with
    // vehicle 3, it is marked with 3 again when the loaded list contains it. Products without a
    // noted mark are left as Load delivered them.
    if (!products->Loaded()) {
        // Products merged in with the shown vehicle keep their vehicle mark.
        QHash<int, int> marks;
        for (int i = 0; i < products->GetCount(); ++i) {
            const TkxProduct *product = products->GetItem(i);
            if (product->VehicleId != 0)
                marks.insert(product->ProductId, product->VehicleId);
        }
        products->Load();
        // Set only after Load has returned, so that a load ended by an exception is tried again at
        // the next opening.
        products->SetLoaded(true);
        for (int i = 0; i < products->GetCount(); ++i) {
            TkxProduct *product = products->GetItem(i);
            if (const auto mark = marks.constFind(product->ProductId); mark != marks.cend())
                product->SetVehicleId(*mark);
        }
    }
    if (const auto &show = ShowCategoryOnPage())
        show(category, open);
}

// The rebuild deletes the nodes, so the selection is remembered by category id, with -1 for none,
// and looked up in the new tree. If that category no longer shows, the first node selected by
// RebuildTree stays selected.
void TProductCategoriesFrame::ApplySettings()
{
    MainFormUpdateScope freeze;
    TCategoryNode *selected = CategoryTree()->SelectedNode();
    const int noted = selected && selected->Data.ProductCategory() ? selected->Data.ProductCategory()->CategoryId : -1;
    BuildTree();
    if (noted != -1) {
        for (QTreeWidgetItem *item : CategoryTree()->AllItems()) {
            TCategoryNode *node = TCategoryNode::Of(item);
            if (node && node->Data.ProductCategory() && node->Data.ProductCategory()->CategoryId == noted) {
                CategoryTree()->SelectItem(node);
                break;
            }
        }
    }
    // Passing false refreshes the products page without asking for it to be opened.
    if (TCategoryNode *node = CategoryTree()->SelectedNode())
        OpenCategory(node, false);
}

// ---- documents -----------------------------------------------------------------

namespace {

// True as soon as the category or any descendant has documents. A category without documents of
// its own thus stays in the tree when, say, a grandchild has some, which keeps the path to that
// grandchild reachable.
bool HoldsDocuments(const TkxDocumentCategory *category)
{
    if (category->HasDocuments)
        return true;
    const TkxDocumentCategoryList *children = category->Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (HoldsDocuments(children->Items(i)))
            return true;
    }
    return false;
}

} // namespace

TDocumentCategoriesFrame::TDocumentCategoriesFrame(QWidget *owner) : TCatalogCategoriesFrame(owner)
{
    setObjectName(QStringLiteral("DocumentCategoriesFrame"));
    CompleteCreation();
}

std::function<void(TkxDocumentCategory *)> &TDocumentCategoriesFrame::ShowCategoryOnPage()
{
    static std::function<void(TkxDocumentCategory *)> hook;
    return hook;
}

QString TDocumentCategoriesFrame::FavoriteCode(const TNodeData &data) const
{
    return data.DocumentCategory() ? QStringLiteral("D") : QString();
}

int TDocumentCategoriesFrame::FavoriteId(const TNodeData &data) const
{
    return data.DocumentCategory() ? data.DocumentCategory()->GetCategoryId() : 0;
}

void TDocumentCategoriesFrame::LoadSource()
{
    BrowserState()->LoadStructures();
}

void TDocumentCategoriesFrame::FillTree()
{
    // As with the products, the first root gets no node and its children form the top level.
    TkxDocumentCategoryList *roots = BrowserState()->GetDocumentCategories();
    if (roots->GetCount() > 0)
        AddCategories(nullptr, roots->Items(0)->Categories());
}

void TDocumentCategoriesFrame::AddCategories(QTreeWidgetItem *parent, TkxDocumentCategoryList *categories)
{
    for (int i = 0; i < categories->GetCount(); ++i) {
        TkxDocumentCategory *category = categories->Items(i);
        // Nothing is lost below a skipped category, since the check has already covered its whole
        // subtree.
        if (!HoldsDocuments(category))
            continue;
        TCategoryNode *node = AddNode(CategoryTree(), parent, category->Category, TNodeData::Of(category));
        AddCategories(node, category->Categories());
    }
}

void TDocumentCategoriesFrame::OpenNode(TCategoryNode *node)
{
    if (!node)
        return;
    if (QAction *action = node->Data.Action()) {
        action->trigger();
        return;
    }
    TkxDocumentCategory *category = node->Data.DocumentCategory();
    if (!category)
        return;
    TkxDocumentList *documents = category->Documents();
    // The tree is built from HasDocuments alone, so the documents themselves are fetched here at
    // the first opening. Later openings reuse the list.
    if (!documents->Loaded()) {
        // The load keeps the marks of the shown vehicle's documents.
        documents->Load(false, false);
        documents->SetLoaded(true);
    }
    // While the hook is empty, the documents are still loaded but no page is shown.
    if (const auto &show = ShowCategoryOnPage())
        show(category);
}

// ---- forums --------------------------------------------------------------------

TCommunityCategoriesFrame::TCommunityCategoriesFrame(QWidget *owner) : TCatalogCategoriesFrame(owner)
{
    setObjectName(QStringLiteral("CommunityCategoriesFrame"));
    CompleteCreation();
}

std::function<void(TkxForumCategory *)> &TCommunityCategoriesFrame::ShowForumCategoryOnPage()
{
    static std::function<void(TkxForumCategory *)> hook;
    return hook;
}

std::function<void(TkxForum *)> &TCommunityCategoriesFrame::ShowForumOnPage()
{
    static std::function<void(TkxForum *)> hook;
    return hook;
}

// Categories and forums share this tree, and their ids may coincide. The codes keep them apart:
// category 5 is written as "FC;5" and forum 5 as "F;5". FindFavoriteNode compares the whole code,
// so "F" doesn't match "FC".
QString TCommunityCategoriesFrame::FavoriteCode(const TNodeData &data) const
{
    if (data.ForumCategory())
        return QStringLiteral("FC");
    return data.Forum() ? QStringLiteral("F") : QString();
}

// Tests the category before the forum, as FavoriteCode does, so that code and id come from the
// same object.
int TCommunityCategoriesFrame::FavoriteId(const TNodeData &data) const
{
    if (const TkxForumCategory *category = data.ForumCategory())
        return category->CategoryId;
    return data.Forum() ? data.Forum()->ForumId() : 0;
}

void TCommunityCategoriesFrame::LoadSource()
{
    BrowserState()->GetForumStructure()->Categories().Load();
}

// Builds two levels, with each category at the top and its forums below. Nothing is filtered out:
// a category without forums still gets a node.
void TCommunityCategoriesFrame::FillTree()
{
    TkxForumCategoryList &categories = BrowserState()->GetForumStructure()->Categories();
    for (int i = 0; i < categories.GetCount(); ++i) {
        TkxForumCategory *category = categories.GetItem(i);
        TCategoryNode *node = AddNode(CategoryTree(), nullptr, category->Category, TNodeData::Of(category));
        TkxForumList &forums = category->Forums();
        for (int j = 0; j < forums.GetCount(); ++j) {
            TkxForum *forum = forums.GetItem(j);
            // A locked forum uses one image for both states, so it looks locked even while
            // selected.
            if (forum->Locked)
                AddNode(CategoryTree(), node, forum->Forum, TNodeData::Of(forum), LockedForumImage, LockedForumImage);
            else
                AddNode(CategoryTree(), node, forum->Forum, TNodeData::Of(forum));
        }
    }
}

// Categories and forums go to different hooks. A node that carries neither does nothing, and
// nothing is loaded here before the page is shown.
void TCommunityCategoriesFrame::OpenNode(TCategoryNode *node)
{
    if (!node)
        return;
    if (TkxForumCategory *category = node->Data.ForumCategory()) {
        if (const auto &show = ShowForumCategoryOnPage())
            show(category);
    } else if (TkxForum *forum = node->Data.Forum()) {
        if (const auto &show = ShowForumOnPage())
            show(forum);
    }
}

} // namespace korv
