/*
 * Keeps the main window's growth points in process-wide tables, each a static inside its accessor
 * function, built at the first call so that registration does not depend on the order of static
 * initialisation. Pages, action handlers and message handlers are checked for duplicates and stay
 * in registration order. Navigation and ribbon groups are also sorted, at registration and again
 * when the window's own rows are merged with them. The translate frame has a single slot in place
 * of a table.
 */
#include "MainFormTables.h"

#include "Exception.h"

#include <QMetaObject>

#include <algorithm>

namespace korv {
namespace {

// The check runs before the push, so a duplicate raises with the table unchanged.
template <class Row, class Same>
void Append(std::vector<Row> &table, const Row &row, Same same, const QString &what)
{
    if (std::any_of(table.cbegin(), table.cend(), same))
        throw Exception(QStringLiteral("%1 is registered twice").arg(what));
    table.push_back(row);
}

// Groups are named; the window's own come first among equal order keys.
// With replaceOwn, a registered row takes the place of the window's own row
// of its name.
template <class Row>
std::vector<Row> InOrder(std::vector<Row> rows, const std::vector<Row> &registered, const QString &kind,
                         bool replaceOwn = false)
{
    // Appending may reallocate the vector, so the own rows are remembered by count and the
    // iterators taken anew for each row. New rows go behind them, which keeps the first ownCount
    // places the window's until the sort.
    const std::size_t ownCount = rows.size();
    for (const Row &row : registered) {
        if (replaceOwn) {
            const auto own = std::find_if(rows.begin(), rows.begin() + qsizetype(ownCount),
                                          [&row](const Row &other) { return other.Name == row.Name; });
            // The replacement brings its own Order too, so it may move: with own rows A 100 and B
            // 200, registering C 100 and B 50 gives B, A, C.
            if (own != rows.begin() + qsizetype(ownCount)) {
                *own = row;
                continue;
            }
        }
        Append(rows, row, [&row](const Row &other) { return other.Name == row.Name; },
               QStringLiteral("%1 %2").arg(kind, row.Name));
    }
    // The sort has to be stable, since equal keys rely on the sequence built above.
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
    // Sameness is the meta-object's address, not the class name.
    Append(PageTable(), page, [&page](const TkxPage &row) { return row.PageClass == page.PageClass; },
           QStringLiteral("Page class %1").arg(QString::fromLatin1(page.PageClass->className())));
}

const QMetaObject *FindPageClass(const QString &className)
{
    for (const TkxPage &row : PageTable()) {
        // Takes what follows the last "::", so "korv::THomePage" matches "THomePage"; the first
        // registered match wins.
        if (QString::fromLatin1(row.PageClass->className()).section(QStringLiteral("::"), -1) == className)
            return row.PageClass;
    }
    return nullptr;
}

std::vector<TNavigationGroupRow> &NavigationGroupTable()
{
    static std::vector<TNavigationGroupRow> table;
    return table;
}

void RegisterNavigationGroup(const TNavigationGroupRow &row)
{
    // InOrder works on a copy, and a duplicate name raises before the assignment, leaving the
    // table as it was.
    NavigationGroupTable() = InOrder(NavigationGroupTable(), {row}, QStringLiteral("Navigation group"));
}

std::vector<TNavigationGroupRow> NavigationGroupsInOrder(std::vector<TNavigationGroupRow> own)
{
    return InOrder(std::move(own), NavigationGroupTable(), QStringLiteral("Navigation group"), true);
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
    // Without replaceOwn, a registered group named like one of the window's own raises here, not
    // at registration. Names must differ across tabs as well, as Tab is not compared.
    return InOrder(std::move(own), RibbonGroupTable(), QStringLiteral("Ribbon group"));
}

std::vector<TActionHandlerRow> &ActionHandlerTable()
{
    static std::vector<TActionHandlerRow> table;
    return table;
}

void RegisterActionHandler(const TActionHandlerRow &row)
{
    Append(ActionHandlerTable(), row, [&row](const TActionHandlerRow &other) { return other.Action == row.Action; },
           QStringLiteral("Action handler %1").arg(row.Action));
}

const TActionHandlerRow *FindActionHandler(const QString &action)
{
    const std::vector<TActionHandlerRow> &table = ActionHandlerTable();
    const auto it = std::find_if(table.cbegin(), table.cend(),
                                 [&action](const TActionHandlerRow &row) { return row.Action == action; });
    // The pointer goes into the vector, so a later registration may invalidate it; use it at once
    // rather than keep it.
    return it == table.cend() ? nullptr : &*it;
}

std::vector<TMessageHandlerRow> &MessageHandlerTable()
{
    static std::vector<TMessageHandlerRow> table;
    return table;
}

void RegisterMessageHandler(const TMessageHandlerRow &row)
{
    // The number is put in the text in base 16, so 2049 reads 0x801.
    Append(MessageHandlerTable(), row, [&row](const TMessageHandlerRow &other) { return other.Message == row.Message; },
           QStringLiteral("Message handler 0x%1").arg(row.Message, 0, 16));
}

const TMessageHandlerRow *FindMessageHandler(int message)
{
    const std::vector<TMessageHandlerRow> &table = MessageHandlerTable();
    const auto it = std::find_if(table.cbegin(), table.cend(),
                                 [message](const TMessageHandlerRow &row) { return row.Message == message; });
    return it == table.cend() ? nullptr : &*it;
}

static TranslateFrameFactory &TranslateFrameSlot()
{
    static TranslateFrameFactory factory;
    return factory;
}

void RegisterTranslateFrame(TranslateFrameFactory factory)
{
    // Unlike the tables, a second registration silently replaces the first.
    TranslateFrameSlot() = std::move(factory);
}

const TranslateFrameFactory &RegisteredTranslateFrame()
{
    // The function is empty until a factory is registered, so test it before calling.
    return TranslateFrameSlot();
}

} // namespace korv
