/*
 * Sets a grid's common options and keeps the popup menus built for grids in one program-wide list.
 * The list owns these menus, and the grid is handed a plain pointer. GetGridPopupMenu first drops
 * the entries of destroyed grids, then reuses a menu that exists, and builds one only as the last
 * step.
 */
#include "GridViewDefaults.h"

#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <vector>

namespace korv {
namespace {

// The grid pointer turns null when the grid is destroyed; erasing the entry deletes the menu.
struct PopupMenuEntry {
    QPointer<DataGrid> grid;
    std::unique_ptr<QMenu> menu;
};

std::vector<PopupMenuEntry> &PopupMenus()
{
    static std::vector<PopupMenuEntry> menus;
    return menus;
}

// The sorting commands of the column under the mouse, as the grid's own
// context menu offers them.
std::unique_ptr<QMenu> MakeGridPopupMenu(DataGrid *grid)
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("GridPopupMenu"));
    // Shared by the handlers below, which outlive this call; -1 means no column is under the
    // mouse.
    auto column = std::make_shared<int>(-1);
    QAction *ascending = menu->addAction(QStringLiteral("Sort Ascending"));
    QAction *descending = menu->addAction(QStringLiteral("Sort Descending"));
    QAction *clear = menu->addAction(QStringLiteral("Clear Sorting"));
    QPointer<DataGrid> target(grid);
    // The position is global, while columnAt wants viewport coordinates. This has to run before
    // aboutToShow, which would otherwise judge the column of the previous request.
    QObject::connect(grid, &DataGrid::PopupMenuRequested, menu.get(), [target, column](const QPoint &position) {
        if (target)
            *column = target->View()->columnAt(target->View()->viewport()->mapFromGlobal(position).x());
    });
    QObject::connect(menu.get(), &QMenu::aboutToShow, menu.get(), [ascending, descending, column] {
        ascending->setEnabled(*column >= 0);
        descending->setEnabled(*column >= 0);
    });
    QObject::connect(ascending, &QAction::triggered, menu.get(), [target, column] {
        if (target && *column >= 0)
            target->SortByColumn(*column, Qt::AscendingOrder);
    });
    QObject::connect(descending, &QAction::triggered, menu.get(), [target, column] {
        if (target && *column >= 0)
            target->SortByColumn(*column, Qt::DescendingOrder);
    });
    QObject::connect(clear, &QAction::triggered, menu.get(), [target] {
        if (target)
            target->SortByColumn(-1, Qt::AscendingOrder);
    });
    return menu;
}

} // namespace

void ApplyGridViewDefaults(DataGrid *grid, bool editable)
{
    grid->Proxy()->setSortLocaleAware(true);
    grid->SetEmptyText(QString::fromUtf16(EmptyGridText));
    grid->SetGridLines(DataGrid::GridLines::Horizontal);
    // Columns fill the grid's width; a grid that scrolls sideways turns
    // this off after the defaults.
    grid->SetColumnAutoWidth(true);
    GetGridPopupMenu(grid);
    // Incremental search is the item view's own keyboard search.
    grid->SetEditable(editable);
}

QMenu *GetGridPopupMenu(DataGrid *grid)
{
    auto &menus = PopupMenus();
    // Menus of grids that are gone go with them.
    menus.erase(std::remove_if(menus.begin(), menus.end(), [](const PopupMenuEntry &entry) { return !entry.grid; }),
                menus.end());
    // The list is asked before the grid: a grid whose menu was switched off holds none, yet its
    // entry is still here, so switching it on brings back the same menu.
    for (const PopupMenuEntry &entry : menus) {
        if (entry.grid == grid)
            return entry.menu.get();
    }
    if (grid->PopupMenu())
        return grid->PopupMenu();
    PopupMenuEntry entry{grid, MakeGridPopupMenu(grid)};
    QMenu *menu = entry.menu.get();
    grid->SetPopupMenu(menu);
    // Entries are matched by menu, because guarded pointers to the grid are already null when
    // destroyed is emitted. After FreeGridPopupMenus this finds nothing to erase.
    QObject::connect(grid, &QObject::destroyed, [menu] {
        auto &all = PopupMenus();
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [menu](const PopupMenuEntry &e) { return e.menu.get() == menu; }),
                  all.end());
    });
    menus.push_back(std::move(entry));
    return menu;
}

void SetGridPopupMenuEnabled(DataGrid *grid, bool enabled)
{
    grid->SetPopupMenu(enabled ? GetGridPopupMenu(grid) : nullptr);
}

int GridPopupMenuCount()
{
    return int(PopupMenus().size());
}

// Has to run while the application object still exists, since menus are widgets and the static
// list itself lasts until after main.
void FreeGridPopupMenus()
{
    PopupMenus().clear();
}

} // namespace korv
