#pragma once

#include "fBase.h"

class QStandardItemModel;
class QTreeView;

namespace korv {

// The QuickBooks classes as a tree, a sub-class under its parent.
class TClassSelectPage : public TBasePage {
    Q_OBJECT

public:
    enum Column { ClassIdColumn, ClassNameColumn, FullNameColumn };
    Q_INVOKABLE explicit TClassSelectPage(QWidget *owner);
    // Refills the class list when stale, rebuilds the tree, expands it and
    // fits the columns.
    void Populate();
    void SelectClass(const QString &listId);
    // Focuses the class whose full name the text names (IsSameListName);
    // false, none focused, when it names none.
    bool SelectClassNamed(const QString &text);
    QString GetSelectedFullName() const;
    QString GetSelectedListID() const;
    QTreeView *ClassTreeList() const { return m_tree; }

private:
    QStandardItemModel *m_model;
    QTreeView *m_tree;
};

} // namespace korv
