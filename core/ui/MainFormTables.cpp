#include "MainFormTables.h"

#include "Exception.h"

#include <QMetaObject>

#include <algorithm>

namespace korv {
namespace {

template <class Row, class Same>
void Append(std::vector<Row> &table, const Row &row, Same same, const QString &what)
{
    if (std::any_of(table.cbegin(), table.cend(), same))
        throw Exception(QStringLiteral("%1 is registered twice").arg(what));
    table.push_back(row);
}

// Groups are named; the window's own come first among equal order keys.
template <class Row>
std::vector<Row> InOrder(std::vector<Row> rows, const std::vector<Row> &registered, const QString &kind)
{
    for (const Row &row : registered) {
        Append(rows, row, [&row](const Row &other) { return other.Name == row.Name; },
               QStringLiteral("%1 %2").arg(kind, row.Name));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.Order < b.Order; });
    return rows;
}

} // namespace

std::vector<TkxPage> &PageTable()
{
    static std::vector<TkxPage> table;
    return table;
}

void RegisterPage(const TkxPage &page)
{
    Append(PageTable(), page, [&page](const TkxPage &row) { return row.PageClass == page.PageClass; },
           QStringLiteral("Page class %1").arg(QString::fromLatin1(page.PageClass->className())));
}

std::vector<TNavigationGroupRow> &NavigationGroupTable()
{
    static std::vector<TNavigationGroupRow> table;
    return table;
}

void RegisterNavigationGroup(const TNavigationGroupRow &row)
{
    NavigationGroupTable() = InOrder(NavigationGroupTable(), {row}, QStringLiteral("Navigation group"));
}

std::vector<TNavigationGroupRow> NavigationGroupsInOrder(std::vector<TNavigationGroupRow> own)
{
    return InOrder(std::move(own), NavigationGroupTable(), QStringLiteral("Navigation group"));
}

std::vector<TRibbonGroupRow> &RibbonGroupTable()
{
    static std::vector<TRibbonGroupRow> table;
    return table;
}

void RegisterRibbonGroup(const TRibbonGroupRow &row)
{
    RibbonGroupTable() = InOrder(RibbonGroupTable(), {row}, QStringLiteral("Ribbon group"));
}

std::vector<TRibbonGroupRow> RibbonGroupsInOrder(std::vector<TRibbonGroupRow> own)
{
    return InOrder(std::move(own), RibbonGroupTable(), QStringLiteral("Ribbon group"));
}

} // namespace korv
