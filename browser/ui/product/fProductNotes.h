#pragma once

#include <QFrame>

class QPlainTextEdit;

namespace korv {

class DataGrid;

// The "Notes" tab: the vehicles the product has notes for, and the focused
// vehicle's application notes beside them.
class TProductNotesFrame : public QFrame {
    Q_OBJECT

public:
    explicit TProductNotesFrame(QWidget *parent = nullptr);

    void RefreshNotes();
    DataGrid *VehicleView() const { return m_grid; }
    QPlainTextEdit *NoteMemo() const { return m_memo; }

private:
    void VehicleViewFocusedRecordChanged();

    DataGrid *m_grid;
    QPlainTextEdit *m_memo;
};

} // namespace korv
