#include "fSelectGridBase.h"

#include "GridViewDefaults.h"
#include "uGridViews.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

TSelectGridFrame::TSelectGridFrame(QWidget *owner, const QString &viewName, const QStringList &captions)
    : TBasePage(owner), m_model(new QStandardItemModel(0, int(captions.size()), this)), m_grid(new DataGrid(this))
{
    m_model->setHorizontalHeaderLabels(captions);
    m_grid->setObjectName(viewName);
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetGroupingEnabled(false);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnVisible(0, false);
    m_grid->View()->setFrameShape(QFrame::NoFrame);
    m_grid->View()->setAlternatingRowColors(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void TSelectGridFrame::Populate()
{
    m_grid->View()->setUpdatesEnabled(false);
    m_model->setRowCount(0);
    const int count = EntryCount();
    m_model->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const QStringList values = EntryValues(i);
        for (int c = 0; c < values.size() && c < m_model->columnCount(); ++c) {
            auto *item = new QStandardItem;
            if (c == m_booleanColumn) {
                item->setCheckable(false);
                item->setData(values[c] == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            } else if (c == m_numberColumn) {
                item->setData(values[c].toDouble(), Qt::DisplayRole);
            } else {
                item->setText(values[c]);
            }
            item->setEditable(false);
            m_model->setItem(i, c, item);
        }
    }
    m_grid->View()->setUpdatesEnabled(true);
    FocusFirstDataRow(m_grid);
    if (!m_waitingListId.isEmpty()) {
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
        if (source < 0 || m_model->item(source, 0)->text().compare(listId, Qt::CaseInsensitive) != 0)
            continue;
        view->clearSelection();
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
    return source < 0 ? QString() : m_model->item(source, 0)->text();
}

} // namespace korv
