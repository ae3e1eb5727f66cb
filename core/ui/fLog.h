#pragma once

#include <QFrame>

class QLabel;
class QStandardItemModel;

namespace korv {

class DataGrid;
class GizmoHeader;

// The remote call log at the bottom of the main window: one row per remote
// call, newest first, with its size and duration, and their totals below.
class TLogFrame : public QFrame {
    Q_OBJECT

public:
    enum Column { MethodColumn, SizeColumn, DurationColumn };

    explicit TLogFrame(QWidget *owner = nullptr);

    // Method (interface ":" operation), request and answer bytes together,
    // duration in milliseconds.
    void InsertCall(const QString &method, qint64 bytes, qint64 duration);
    void Clear();
    int RowCount() const;
    void UpdateAccentColor();

    GizmoHeader *HeaderPanel() const { return m_header; }
    QLabel *ClearLabel() const { return m_clearLabel; }
    DataGrid *LogGrid() const { return m_grid; }

    // The footer text of a summary: sizes and durations in words, counts as
    // plain numbers.
    static QString FooterText(int column, int kind, double value);

private:
    GizmoHeader *m_header;
    QLabel *m_clearLabel;
    DataGrid *m_grid;
    QStandardItemModel *m_model;
};

} // namespace korv
