/*
 * Fills the navigation tree with calculators and categories and turns a selected node into a call
 * on the solvers page. Nodes are keyed by solver id, and both favourites and SelectSolver find
 * them by that key. The tree is built on first use, either when its group is activated or when a
 * solver is selected from elsewhere. Opening a node passes its id to
 * TSolversPage::SelectCategoryNode, which shows a list or a calculator.
 */
#include "fSolverCategories.h"

#include "fMain.h"
#include "fSolvers.h"
#include "kxCategoryFavorites.h"
#include "uSolverTree.h"

namespace korv {
namespace {

constexpr int NoNodeImage = 37;
constexpr int NoNodeSelectedImage = 38;

TNodeData SolverData(int id)
{
    return TNodeData::Of(TSolverNode{id});
}

// Adds the children of parentId depth first, each node being attached before its own children are
// added. A null parent means the top level, which BuildTree starts with id 0.
void AddChildren(QTreeWidget *tree, QTreeWidgetItem *parent, int parentId)
{
    for (int id : solvers::SolverChildren(parentId)) {
        auto *node = new TCategoryNode(solvers::SolverCaption(id), SolverData(id), solvers::SolverImage(id),
                                       solvers::SolverSelectedImage(id));
        if (parent)
            parent->addChild(node);
        else
            tree->addTopLevelItem(node);
        AddChildren(tree, node, id);
    }
}

} // namespace

TSolverCategoriesFrame::TSolverCategoriesFrame(QWidget *owner)
    : TCategoriesBaseFrame(owner)
{
    setObjectName(QStringLiteral("SolverCategoriesFrame"));
    CompleteCreation();
}

TSolverCategoriesFrame *TSolverCategoriesFrame::OfMainForm()
{
    TMainForm *form = MainForm();
    NavigationGroup *group = form ? form->Group(QStringLiteral("SolversGroup")) : nullptr;
    // Null results when there is no main window, no such group, or a group holding another kind of
    // frame.
    return group ? qobject_cast<TSolverCategoriesFrame *>(TMainForm::GroupFrame(group)) : nullptr;
}

void TSolverCategoriesFrame::GroupActivated()
{
    TCategoriesBaseFrame::GroupActivated();
    if (CategoryTree()->topLevelItemCount() == 0)
        BuildTree();
    // Runs on later activations as well, so returning to the group reopens the node that is still
    // selected.
    if (TCategoryNode *node = CategoryTree()->SelectedNode())
        OpenNode(node);
}

void TSolverCategoriesFrame::BuildTree()
{
    TCategoriesBaseFrame::BuildTree();
    QTreeWidget *tree = CategoryTree();
    // Clearing first lets the tree be rebuilt without doubling its nodes.
    tree->clear();
    AddChildren(tree, nullptr, 0);
    tree->expandAll();
    if (QTreeWidgetItem *first = tree->topLevelItem(0)) {
        tree->scrollToItem(first);
        CategoryTree()->SelectItem(first);
    }
}

TCategoryNode *TSolverCategoriesFrame::FindSolverNode(int id) const
{
    // Id 0 is the root the tree is built under and has no node of its own.
    return id == 0 ? nullptr : FindNodeByData(SolverData(id));
}

int TSolverCategoriesFrame::GetFavoriteImageIndex(const TkxCategoryFavorite *favorite) const
{
    // A favourite takes the picture of the node it points to; one whose node is not found gets the
    // fallback picture.
    const TCategoryNode *node = FindSolverNode(solvers::FindSolverFavorite(favorite->CategoryPath));
    return node ? node->ImageIndex() : NoNodeImage;
}

int TSolverCategoriesFrame::GetFavoriteSelectedIndex(const TkxCategoryFavorite *favorite) const
{
    const TCategoryNode *node = FindSolverNode(solvers::FindSolverFavorite(favorite->CategoryPath));
    return node ? node->SelectedIndex() : NoNodeSelectedImage;
}

QString TSolverCategoriesFrame::GetNodeFavoriteValue(TCategoryNode *node)
{
    return node ? solvers::SolverFavoriteValue(node->Data.SolverId()) : QString();
}

TCategoryNode *TSolverCategoriesFrame::FindFavoriteNode(const TkxCategoryFavorite *favorite)
{
    return favorite ? FindSolverNode(solvers::FindSolverFavorite(favorite->CategoryPath)) : nullptr;
}

void TSolverCategoriesFrame::OpenNode(TCategoryNode *node)
{
    TCategoriesBaseFrame::OpenNode(node);
    const int id = node ? node->Data.SolverId() : 0;
    TMainForm *form = MainForm();
    if (id == 0 || !form)
        return;
    if (auto *page = form->OpenPage<TSolversPage>())
        page->SelectCategoryNode(id);
}

bool TSolverCategoriesFrame::SelectSolver(int id)
{
    if (CategoryTree()->topLevelItemCount() == 0)
        BuildTree();
    // Checked before selecting, so an unknown id leaves the current selection alone and tells the
    // caller to manage without the tree.
    if (!FindSolverNode(id))
        return false;
    SelectNodeByData(SolverData(id), true);
    return true;
}

} // namespace korv
