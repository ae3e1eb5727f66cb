#pragma once

#include "fBase.h"

#include <functional>

class QStandardItemModel;

namespace korv {

class DataGrid;

// The Problem Solvers page's list of a category's children: sub-categories
// first, then calculators, each by name.
class TSolversList : public TBasePage {
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, SolverIdColumn, HasChildrenColumn };

    Q_INVOKABLE explicit TSolversList(QWidget *owner);

    DataGrid *SolversGrid() const { return m_grid; }
    QStandardItemModel *Model() const { return m_model; }

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;

    // Lists the children of the tree node with that id.
    void ShowNodeChildren(int id);
    void UpdateWatermark();
    // The id of the row the view shows at that position; 0 for none.
    int SolverIdAt(int viewRow) const;

    // Runs when the grid is resized; by default the watermark is renewed
    // while this is the main window's active page.
    std::function<void()> OnGridResize;

signals:
    // A row was double-clicked.
    void SolverActivated(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataGrid *m_grid;
    QStandardItemModel *m_model;
};

} // namespace korv
