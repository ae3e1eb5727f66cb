// The rows a column table makes for a page that keeps its rows as items: what
// each kind of column leaves in a cell, for a record with every value and for
// one without.

#include "uColumnTable.h"

#include <QStandardItem>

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

} // namespace
