#pragma once

// The grid pickers of a cached QuickBooks list (tax codes, sales tax items,
// sales reps): one row per list entry matched by its hidden "List Id", and a
// ListID kept waiting while the grid is still empty.

#include "fBase.h"

#include <QString>
#include <QStringList>

class QStandardItemModel;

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

protected:
    // The captions, "List Id" first (hidden).
    TSelectGridFrame(QWidget *owner, const QString &viewName, const QStringList &captions);
    virtual int EntryCount() const = 0;
    virtual QStringList EntryValues(int index) const = 0;   // List Id first
    // The entry of a cached list whose ListID the focused row holds.
    template <class TList> auto SelectedEntry(TList *list) const -> decltype(list->GetItem(0))
    {
        const QString listId = FocusedListID();
        const int index = listId.isEmpty() ? -1 : list->IndexOfListID(listId);
        return index < 0 ? nullptr : list->GetItem(index);
    }
    // A column that holds a Boolean shown as a check.
    void SetBooleanColumn(int column) { m_booleanColumn = column; }
    void SetNumberColumn(int column) { m_numberColumn = column; }

    QStandardItemModel *m_model;
    DataGrid *m_grid;

private:
    QString m_waitingListId;
    int m_booleanColumn = -1;
    int m_numberColumn = -1;
};

} // namespace korv
