#pragma once

// The pick trees of cached QuickBooks lists whose entries name their parent
// by ListID (items, classes).

#include <QList>
#include <QModelIndex>
#include <QString>

#include <vector>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace korv {

struct TSelectTreeEntry {
    QString ListID;
    QString ParentListID;
    QList<QStandardItem *> Row;   // the node's cells; taken over by the tree
};

// Clears the model and attaches the entries in passes: one without a parent
// goes to the root, one with a parent under the first node (in tree order)
// whose id column holds that ListID (case ignored). Passes go on while one
// attached something; entries whose parent never appears are dropped, with
// their own children. List order is kept among siblings.
void BuildSelectTree(QStandardItemModel &model, std::vector<TSelectTreeEntry> entries, int idColumn);

// The first node (in tree order) whose id column holds the ListID.
QModelIndex FindTreeNode(const QStandardItemModel &model, const QString &listId, int idColumn);

// Focuses, selects and shows that node; nothing when none has the ListID.
void SelectTreeNode(QTreeView &tree, const QString &listId, int idColumn);

// The id column's text of the focused node; "" when none is focused.
QString FocusedTreeNodeText(const QTreeView &tree, int column);

} // namespace korv
