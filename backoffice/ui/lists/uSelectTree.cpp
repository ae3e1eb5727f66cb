/*
 * Turns a flat list of entries into a tree by looking up each parent's ListID among the nodes
 * already attached, and finds, focuses and reads nodes by the same id column. The model owns the
 * cells of attached rows; the rest are freed at the end of the build.
 */
#include "uSelectTree.h"

#include <QStandardItemModel>
#include <QTreeView>

#include <functional>

namespace korv {
namespace {

// Searches depth first: a row's own id, then its whole subtree, then the next row. The answer is
// the cell in column 0, the one that carries children.
QStandardItem *FindNode(QStandardItem *parent, const QString &listId, int idColumn)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *id = parent->child(row, idColumn);
        if (id && id->text().compare(listId, Qt::CaseInsensitive) == 0)
            return parent->child(row, 0);
        if (QStandardItem *found = FindNode(parent->child(row, 0), listId, idColumn))
            return found;
    }
    return nullptr;
}

} // namespace

void BuildSelectTree(QStandardItemModel &model, std::vector<TSelectTreeEntry> entries, int idColumn)
{
    model.removeRows(0, model.rowCount());
    QStandardItem *root = model.invisibleRootItem();
    bool attached = true;
    while (!entries.empty() && attached) {
        // The loop ends after a pass that attaches nothing. With a parent listed before its child,
        // the child fails in the first pass and is attached in the second; listed the other way
        // round, both go in during one pass.
        attached = false;
        // From the last entry to the first; inserting in front keeps the
        // list's order among siblings.
        for (std::size_t i = entries.size(); i-- > 0;) {
            TSelectTreeEntry &entry = entries[i];
            QStandardItem *parent = entry.ParentListID.isEmpty() ? root : FindNode(root, entry.ParentListID, idColumn);
            if (!parent)
                continue;
            parent->insertRow(0, entry.Row);
            // Erasing shifts only entries already visited in this pass, so the smaller indexes
            // still to come stay right.
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            attached = true;
        }
    }
    // No model took over these cells, so they would leak if not deleted here.
    for (TSelectTreeEntry &entry : entries)
        qDeleteAll(entry.Row);
}

QModelIndex FindTreeNode(const QStandardItemModel &model, const QString &listId, int idColumn)
{
    QStandardItem *node = FindNode(model.invisibleRootItem(), listId, idColumn);
    return node ? node->index() : QModelIndex();
}

void SelectTreeNode(QTreeView &tree, const QString &listId, int idColumn)
{
    // A tree showing another kind of model gives null here, and nothing is selected.
    auto *model = qobject_cast<QStandardItemModel *>(tree.model());
    const QModelIndex node = model ? FindTreeNode(*model, listId, idColumn) : QModelIndex();
    if (!node.isValid())
        return;
    tree.selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree.scrollTo(node);
}

QString FocusedTreeNodeText(const QTreeView &tree, int column)
{
    const QModelIndex current = tree.currentIndex();
    if (!current.isValid())
        return {};
    return current.sibling(current.row(), column).data().toString();
}

} // namespace korv
