/*
 * Shows the QuickBooks classes as a tree and finds a class by id or by name. Populate refills the
 * shared class list if it is stale and rebuilds the model, with each entry placed by its parent's
 * id. The id and full name sit in hidden columns, from which the selection functions read, so they
 * depend on the tree having been populated.
 */
#include "fClassSelect.h"

#include "qelMiscFuncs.h"
#include "dmScheduling.h"
#include "uColumnTable.h"
#include "uListNames.h"
#include "uQBClasses.h"
#include "uSelectTree.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

namespace {

using P = TClassSelectPage;
using C = TListColumn<TQBClass>;
using R = const TQBClass &;
// The rows must stand in the order of the Column enum, since its values serve as model column
// numbers; the static_assert below stops the build otherwise.
constexpr C Columns[] = {
    C{P::ClassIdColumn, "List Id", [](R c) -> QVariant { return c.ListID; }}.Hidden(),
    {P::ClassNameColumn, "Name", [](R c) -> QVariant { return c.Name; }},
    C{P::FullNameColumn, "Full Name", [](R c) -> QVariant { return c.FullName; }}.Hidden(),
};
static_assert(ColumnsInOrder(Columns));

} // namespace

TClassSelectPage::TClassSelectPage(QWidget *owner)
    : TBasePage(owner), m_model(new QStandardItemModel(0, int(std::size(Columns)), this)), m_tree(new QTreeView(this))
{
    setObjectName(QStringLiteral("ClassSelect"));
    SetColumnHeader(*m_model, TColumnTable<TQBClass>(Columns));
    m_tree->setObjectName(QStringLiteral("ClassTreeList"));
    m_tree->setModel(m_model);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    HideColumnsNotShown(*m_tree, TColumnTable<TQBClass>(Columns));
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
        entries.push_back(
            {entry->ListID, entry->ParentRef.ListID, ColumnItems(TColumnTable<TQBClass>(Columns), *entry)});
    }
    // Painting is held back while the model is rebuilt, so half-built states are not drawn.
    m_tree->setUpdatesEnabled(false);
    BuildSelectTree(*m_model, std::move(entries), ClassIdColumn);
    m_tree->setUpdatesEnabled(true);
    // Expanded before the column is sized, because QTreeView measures the rows that are laid out
    // and would miss collapsed sub-classes.
    m_tree->expandAll();
    m_tree->resizeColumnToContents(ClassNameColumn);
    if (m_model->rowCount() > 0)
        m_tree->setCurrentIndex(m_model->index(0, ClassNameColumn));
}

void TClassSelectPage::SelectClass(const QString &listId)
{
    SelectTreeNode(*m_tree, listId, ClassIdColumn);
}

bool TClassSelectPage::SelectClassNamed(const QString &text)
{
    Populate();
    const TQBClassList *classes = SchedulingData()->GetClasses();
    // Built in list order, so an index found in names is also the index of the class.
    QStringList names;
    for (int i = 0; i < classes->Count(); ++i)
        names << classes->GetItem(i)->FullName;
    const qsizetype index = FindListName(names, text);
    if (index < 0) {
        // Populate made the first row current; without this reset, an unknown name would leave
        // that class selected.
        m_tree->setCurrentIndex(QModelIndex());
        return false;
    }
    SelectClass(classes->GetItem(int(index))->ListID);
    return true;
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
