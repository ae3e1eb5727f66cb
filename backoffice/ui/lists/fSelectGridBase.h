#pragma once

// The grid pickers of a cached QuickBooks list (tax codes, sales tax items,
// sales reps): one row per list entry matched by its hidden "List Id", and a
// ListID kept waiting while the grid is still empty.

#include "fBase.h"
#include "uColumnTable.h"

#include <QString>
#include <QStringList>

namespace korv {

class DataGrid;

class TSelectGridFrame : public TBasePage {
    Q_OBJECT

public:
    // Fills the rows from the list, then selects a waiting ListID.
    void Populate();
    // Selects the row of that ListID (case ignored); kept waiting while the
    // grid has no rows.
    void SelectListID(const QString &listId);
    DataGrid *Grid() const { return m_grid; }
    // The focused row's ListID; "" when no row is focused.
    QString FocusedListID() const;
    QString WaitingListID() const { return m_waitingListId; }
    // The text a host's edit shows for the focused row ("" when none).
    QString FocusedChoice() const;
    // Focuses the row whose choice text that text names (IsSameListName);
    // with no such row none stays focused and it gives false.
    bool SelectChoice(const QString &text);

protected:
    // The columns, "List Id" first; the columns not shown start hidden.
    template <class TRecord>
    TSelectGridFrame(QWidget *owner, const QString &viewName, TColumnTable<TRecord> columns)
        : TSelectGridFrame(owner, viewName, new TColumnTableModel<TRecord>(columns))
    {
        for (const TListColumn<TRecord> &column : columns)
            if (!column.Shown)
                m_grid->SetColumnVisible(column.Id, false);
    }
    // Copies the cached list's entries into the rows.
    virtual void FillRows() = 0;
    template <class TList> void SetRows(const TList &list)
    {
        using TRecord = std::remove_cvref_t<decltype(*list.GetItem(0))>;
        std::vector<TRecord> records;
        records.reserve(std::size_t(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            records.push_back(*list.GetItem(i));
        static_cast<TColumnTableModel<TRecord> *>(m_model)->SetRecords(std::move(records));
    }
    // The entry of a cached list whose ListID the focused row holds.
    template <class TList> auto SelectedEntry(TList *list) const -> decltype(list->GetItem(0))
    {
        const QString listId = FocusedListID();
        const int index = listId.isEmpty() ? -1 : list->IndexOfListID(listId);
        return index < 0 ? nullptr : list->GetItem(index);
    }

    QAbstractItemModel *m_model;
    DataGrid *m_grid;
    // The column whose text stands for an entry in a host's edit.
    int m_choiceColumn = 1;

private:
    TSelectGridFrame(QWidget *owner, const QString &viewName, QAbstractItemModel *model);

    QString m_waitingListId;
};

} // namespace korv
