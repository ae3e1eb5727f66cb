#include "fClassSelect.h"

#include "qelMiscFuncs.h"
#include "dmScheduling.h"
#include "uQBClasses.h"
#include "uSelectTree.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

TClassSelectPage::TClassSelectPage(QWidget *owner)
    : TBasePage(owner), m_model(new QStandardItemModel(0, 3, this)), m_tree(new QTreeView(this))
{
    setObjectName(QStringLiteral("ClassSelect"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("List Id"), QStringLiteral("Name"), QStringLiteral("Full Name")});
    m_tree->setObjectName(QStringLiteral("ClassTreeList"));
    m_tree->setModel(m_model);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setColumnHidden(ClassIdColumn, true);
    m_tree->setColumnHidden(FullNameColumn, true);
    m_tree->setTreePosition(ClassNameColumn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

void TClassSelectPage::Populate()
{
    TSchedulingData *data = SchedulingData();
    if (!data->GetClasses()->IsFresh())
        data->PopulateClasses();
    BusyCursorScope busy;
    TQBClassList *classes = data->GetClasses();
    std::vector<TSelectTreeEntry> entries;
    entries.reserve(std::size_t(classes->Count()));
    for (int i = 0; i < classes->Count(); ++i) {
        const TQBClass *entry = classes->GetItem(i);
        QList<QStandardItem *> row{new QStandardItem(entry->ListID), new QStandardItem(entry->Name),
                                   new QStandardItem(entry->FullName)};
        for (QStandardItem *cell : row)
            cell->setEditable(false);
        entries.push_back({entry->ListID, entry->ParentRef.ListID, row});
    }
    m_tree->setUpdatesEnabled(false);
    BuildSelectTree(*m_model, std::move(entries), ClassIdColumn);
    m_tree->setUpdatesEnabled(true);
    m_tree->expandAll();
    m_tree->resizeColumnToContents(ClassNameColumn);
    if (m_model->rowCount() > 0)
        m_tree->setCurrentIndex(m_model->index(0, ClassNameColumn));
}

void TClassSelectPage::SelectClass(const QString &listId)
{
    SelectTreeNode(*m_tree, listId, ClassIdColumn);
}

QString TClassSelectPage::GetSelectedFullName() const
{
    return FocusedTreeNodeText(*m_tree, FullNameColumn);
}

QString TClassSelectPage::GetSelectedListID() const
{
    return FocusedTreeNodeText(*m_tree, ClassIdColumn);
}

} // namespace korv
