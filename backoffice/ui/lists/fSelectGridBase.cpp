/*
 * Runs the shared life of the list pickers, whose rows are copies of cached entries with the
 * ListID in column 0. Populate fills the rows, focuses the first and then applies a waiting
 * ListID. SelectListID focuses a shown row or, with none shown, stores the ListID for the next
 * Populate. Row numbers of the view are translated by SourceRow before the model is read.
 */
#include "fSelectGridBase.h"

#include "GridViewDefaults.h"
#include "uGridViews.h"
#include "uListNames.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

TSelectGridFrame::TSelectGridFrame(QWidget *owner, const QString &viewName, QAbstractItemModel *model)
    : TBasePage(owner), m_model(model), m_grid(new DataGrid(this))
{
    // The model arrives from the template constructor without a parent; this ties its lifetime to
    // the frame.
    m_model->setParent(this);
    m_grid->setObjectName(viewName);
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetGroupingEnabled(false);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetRowSelect(true);
    m_grid->View()->setFrameShape(QFrame::NoFrame);
    m_grid->View()->setAlternatingRowColors(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void TSelectGridFrame::Populate()
{
    m_grid->View()->setUpdatesEnabled(false);
    FillRows();
    m_grid->View()->setUpdatesEnabled(true);
    // Comes before the waiting selection, so this focus stands when no row has that ListID.
    FocusFirstDataRow(m_grid);
    if (!m_waitingListId.isEmpty()) {
        // Emptied before the call: a filled grid leaves nothing waiting, while a still empty one
        // makes SelectListID store the value again.
        const QString waiting = std::exchange(m_waitingListId, QString());
        SelectListID(waiting);
    }
}

void TSelectGridFrame::SelectListID(const QString &listId)
{
    QTableView *view = m_grid->View();
    QAbstractItemModel *shown = view->model();
    if (!shown || shown->rowCount() == 0) {
        m_waitingListId = listId;
        return;
    }
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int source = m_grid->SourceRow(row);
        if (source < 0 || m_model->index(source, 0).data().toString().compare(listId, Qt::CaseInsensitive) != 0)
            continue;
        view->clearSelection();
        // Column 1 takes the focus because column 0, the List Id, is hidden.
        view->selectionModel()->setCurrentIndex(shown->index(row, 1),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(shown->index(row, 1));
        return;
    }
}

QString TSelectGridFrame::FocusedListID() const
{
    const QModelIndex current = m_grid->View()->currentIndex();
    if (!current.isValid())
        return {};
    const int source = m_grid->SourceRow(current.row());
    return source < 0 ? QString() : m_model->index(source, 0).data().toString();
}

QString TSelectGridFrame::FocusedChoice() const
{
    const QModelIndex current = m_grid->View()->currentIndex();
    const int source = current.isValid() ? m_grid->SourceRow(current.row()) : -1;
    return source < 0 ? QString() : m_model->index(source, m_choiceColumn).data().toString();
}

bool TSelectGridFrame::SelectChoice(const QString &text)
{
    // A choice by text replaces a ListID still waiting, which the next Populate would otherwise
    // select over it.
    m_waitingListId.clear();
    for (int source = 0; source < m_model->rowCount(); ++source) {
        if (IsSameListName(m_model->index(source, m_choiceColumn).data().toString(), text)) {
            SelectListID(m_model->index(source, 0).data().toString());
            return true;
        }
    }
    QTableView *view = m_grid->View();
    view->clearSelection();
    view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    return false;
}

} // namespace korv
