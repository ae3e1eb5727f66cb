// The rows a column table makes for a page that keeps its rows as items: what
// each kind of column leaves in a cell, for a record with every value and for
// one without. The hand-over of found rows to a grouped grid.

#include "uColumnTable.h"

#include <QScrollBar>
#include <QStandardItem>
#include <QTableView>

#include <gtest/gtest.h>

#include <optional>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

struct TRecord {
    QString Name;
    std::optional<double> Amount;
    std::optional<bool> Flag;
};

constexpr int ValueRole = Qt::UserRole + 40;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

using C = TListColumn<TRecord>;
using R = const TRecord &;
constexpr C Columns[] = {
    {0, "Name", [](R r) -> QVariant { return r.Name; }},
    C{1, "Amount", [](R r) { return r.Amount ? QVariant(QString::number(*r.Amount, 'f', 2)) : QVariant(); }}
        .TypedAs([](R r) { return r.Amount ? QVariant(*r.Amount) : QVariant(); })
        .Aligned(Right),
    C{2, "Flag", [](R r) { return r.Flag ? QVariant(*r.Flag) : QVariant(); }}.AsCheck(),
    {3, "Nothing", nullptr},
};

struct TCellCase {
    const char *Label;
    TRecord Record;
    int Column;
    QVariant Display;
    std::optional<Qt::CheckState> Check;
    QVariant Value;
    Qt::Alignment Alignment;
};

TEST(ColumnTableTest, EachKindOfColumnFillsItsCellOnlyWithAValue)
{
    const TRecord full{u"Ann"_s, 12.5, true};
    const TRecord empty{QString(), std::nullopt, std::nullopt};
    const QVariant none;
    const std::optional<Qt::CheckState> noCheck;
    const TCellCase cases[] = {
        // A text is its own typed value, an empty text still a value.
        {"text", full, 0, u"Ann"_s, noCheck, u"Ann"_s, {}},
        {"empty text", empty, 0, QString(), noCheck, QString(), {}},
        // An amount shows as text, keeps its number, and is aligned.
        {"amount", full, 1, u"12.50"_s, noCheck, 12.5, Right},
        {"no amount", empty, 1, none, noCheck, none, {}},
        // A flag is a check, not a text.
        {"flag", full, 2, none, Qt::Checked, true, {}},
        {"no flag", empty, 2, none, noCheck, none, {}},
        {"column without a value", full, 3, none, noCheck, none, {}},
    };
    for (const TCellCase &c : cases) {
        SCOPED_TRACE(c.Label);
        const QList<QStandardItem *> row = ColumnItems(TColumnTable<TRecord>(Columns), c.Record, ValueRole);
        ASSERT_EQ(row.size(), 4);
        const QStandardItem &cell = *row[c.Column];
        EXPECT_EQ(cell.data(Qt::DisplayRole), c.Display);
        EXPECT_EQ(cell.data(Qt::CheckStateRole).isValid(), c.Check.has_value());
        if (c.Check) {
            EXPECT_EQ(cell.checkState(), *c.Check);
        }
        EXPECT_EQ(cell.data(ValueRole), c.Value);
        EXPECT_EQ(cell.data(Qt::TextAlignmentRole).isValid(), bool(c.Alignment));
        EXPECT_EQ(cell.textAlignment(), c.Alignment);
        EXPECT_FALSE(cell.isEditable());
        qDeleteAll(row);
    }
    // Without a value role the cells keep no typed value.
    const QList<QStandardItem *> row = ColumnItems(TColumnTable<TRecord>(Columns), full);
    EXPECT_FALSE(row[1]->data(ValueRole).isValid());
    EXPECT_EQ(row[1]->text(), u"12.50"_s);
    qDeleteAll(row);
}

// Answers every step and every taking of input, Cancel at the nth of them.
struct TCancellingProgress : TOutputProgress {
    int calls = 0;
    int cancelAt = 0; // 0: never
    bool Step(double) override { return ++calls != cancelAt; }
    bool TakeInput() override { return ++calls != cancelAt; }
};

// A grid grouped by name, its rows as a page's: what the view lists.
struct TGroupedGrid {
    TColumnTableModel<TRecord> model{TColumnTable<TRecord>(Columns), nullptr, ValueRole};
    DataGrid grid;

    TGroupedGrid()
    {
        grid.SetModel(&model);
        grid.SetValueRole(ValueRole);
        grid.GroupByColumn(0);
        grid.SortByColumn(1, Qt::DescendingOrder);
        grid.resize(400, 300);
        grid.show();
    }
    bool Take(std::vector<TRecord> &found, TOutputProgress *progress)
    {
        return TakeFoundRows(&grid, &model, found, progress, [this] { grid.SetAllGroupsExpanded(true); });
    }
    QStringList Shown() const
    {
        QStringList rows;
        const QAbstractItemModel *shown = grid.View()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            rows << (grid.IsGroupRow(row) ? shown->index(row, 0).data(GridGroupingModel::GroupTextRole).toString()
                                          : shown->index(row, 1).data().toString());
        return rows;
    }
};

std::vector<TRecord> Records(int count, int names)
{
    std::vector<TRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({u"Customer %1"_s.arg(i % names), double(i), std::nullopt});
    return records;
}

// Found rows of many groups are grouped in parts, the user heard between
// them: a Cancel at any of these moments, up to the last before the rows
// show, puts the rows shown before back as they were (groups, current row,
// scroll) and leaves the found ones to the caller.
TEST(ColumnTableTest, ACancelAnywhereInTheHandOverPutsTheRowsShownBeforeBack)
{
    TGroupedGrid shown;
    std::vector<TRecord> before = Records(60, 20);
    ASSERT_TRUE(shown.Take(before, nullptr));
    QTableView *view = shown.grid.View();
    // One group closed, a row current further down, the grid scrolled.
    shown.grid.SetGroupExpanded(0, false);
    view->setCurrentIndex(view->model()->index(30, 1));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const QStringList rowsBefore = shown.Shown();
    const int currentBefore = shown.grid.SourceRow(view->currentIndex().row());
    const int scrolledBefore = view->verticalScrollBar()->value();
    ASSERT_GE(currentBefore, 0);
    ASSERT_GT(scrolledBefore, 0);

    // Without a Cancel: how often the hand-over of 6,000 rows in 3,000
    // groups hears the user.
    int calls = 0;
    {
        TGroupedGrid other;
        std::vector<TRecord> found = Records(6000, 3000);
        TCancellingProgress counted;
        ASSERT_TRUE(other.Take(found, &counted));
        EXPECT_EQ(other.model.rowCount(), 6000);
        calls = counted.calls;
    }
    EXPECT_GE(calls, 20) << "the grouping hears the user as it goes";

    for (const int cancelAt : {1, 2, 3, calls / 2, calls - 1, calls}) {
        SCOPED_TRACE(cancelAt);
        std::vector<TRecord> found = Records(6000, 3000);
        TCancellingProgress progress;
        progress.cancelAt = cancelAt;
        EXPECT_FALSE(shown.Take(found, &progress));
        EXPECT_EQ(progress.calls, cancelAt);
        EXPECT_EQ(found.size(), 6000u) << "the found rows stay with the caller";
        EXPECT_EQ(shown.model.rowCount(), 60);
        EXPECT_EQ(shown.Shown(), rowsBefore);
        EXPECT_EQ(shown.grid.SourceRow(view->currentIndex().row()), currentBefore);
        EXPECT_EQ(view->verticalScrollBar()->value(), scrolledBefore);
    }
    // Given no Cancel, the found rows show, every group open.
    std::vector<TRecord> found = Records(6000, 3000);
    TCancellingProgress progress;
    EXPECT_TRUE(shown.Take(found, &progress));
    EXPECT_EQ(shown.model.rowCount(), 6000);
    EXPECT_EQ(shown.Shown().size(), 9000);
}

} // namespace
