/*
 * Gives grid tests a small, ready-filled table: the constructor fills a model with six rows, hands
 * it to the grid and sizes the grid. Tests then act on the grid and read back what it lists, each
 * view row being mapped to its model row before its name is looked up.
 */
#pragma once

#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"

#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace korv::test {

// Installs: make, model, year and price (numbers as numbers).
struct InstallsGrid {
    // Declared before the grid, so it is destroyed after it and outlives the grid that points to
    // it.
    QStandardItemModel model{0, 4};
    DataGrid grid;

    InstallsGrid()
    {
        model.setHorizontalHeaderLabels({"Make", "Model", "Year", "Price"});
        Add("Ford", "Focus", 2019, 100);
        Add("Ford", "Fiesta", 2021, 250);
        Add("Audi", "A4", 2020, 300);
        Add("Audi", "A3", 2018, 50);
        Add("Toyota", "Corolla", 2019, 120);
        Add("Ford", "Ranger", 2018, 400);
        grid.SetModel(&model);
        grid.resize(600, 300);
    }

    void Add(const QString &make, const QString &name, int year, int price)
    {
        QList<QStandardItem *> row{new QStandardItem(make), new QStandardItem(name), new QStandardItem,
                                   new QStandardItem};
        // Stored as an int, not as text, so 50 can sort before 100; as strings "100" would come
        // first.
        row[2]->setData(year, Qt::DisplayRole);
        row[3]->setData(price, Qt::DisplayRole);
        model.appendRow(row);
    }

    // The models of the rows the grid shows, in order.
    QStringList Shown() const
    {
        QStringList names;
        for (int row = 0; row < grid.View()->model()->rowCount(); ++row)
            names << model.item(grid.SourceRow(row), 1)->text();
        // The result is alphabetical whatever the grid's order; use Rows() to check order.
        names.sort();
        return names;
    }

    // The rows as the view lists them: a group row's text, a data row's model.
    QStringList Rows() const
    {
        QStringList rows;
        const QAbstractItemModel *shown = grid.View()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            rows << (grid.IsGroupRow(row) ? shown->index(row, 0).data(GridGroupingModel::GroupTextRole).toString()
                                          : model.item(grid.SourceRow(row), 1)->text());
        return rows;
    }

    QAction *HeaderAction(int column, const QString &text)
    {
        // Deletes the menu of the previous call, so use a returned action before asking again.
        menu.reset(grid.CreateHeaderMenu(column));
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<QMenu> menu;
};

} // namespace korv::test
