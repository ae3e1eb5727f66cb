/*
 * Drives a shown VerticalGrid through its public calls and reads the outcome back from its row
 * model, its value rectangles and its LinkClicked signal. SampleGrid builds the same categories
 * and rows for each test, so the row names and counts below refer to it. Values go in through
 * SetValue on the grid and come out through Rows(), by row name or by model index. Clicks are sent
 * to the viewport at the centre of a ValueRect, so they depend on the window that SampleGrid has
 * exposed.
 */
#include "WidgetTestSupport.h"
#include "widgets/VerticalGrid.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace korv;

namespace {

// A grid of one category with a row of every kind, shown.
struct SampleGrid {
    VerticalGrid grid;
    SampleGrid()
    {
        // The order of calls builds the tree: a row goes under the category added last. EmptyRow
        // comes after the five rows and therefore stays without children.
        grid.AddCategory(QStringLiteral("StandardRow"), QStringLiteral("Standard"));
        grid.AddRow(QStringLiteral("NameRow"), QStringLiteral("Name"), VerticalRowKind::Text);
        grid.AddRow(QStringLiteral("NotesRow"), QStringLiteral("Notes"), VerticalRowKind::Memo);
        grid.AddRow(QStringLiteral("FlagRow"), QStringLiteral("Flag"), VerticalRowKind::CheckBox);
        grid.AddRow(QStringLiteral("LinkRow"), QStringLiteral("Website"), VerticalRowKind::Hyperlink);
        grid.AddRow(QStringLiteral("PriceRow"), QStringLiteral("Price"), VerticalRowKind::Currency);
        grid.AddCategory(QStringLiteral("EmptyRow"), QStringLiteral("Empty"));
        grid.resize(400, 300);
        grid.show();
        // Rectangles and clicks need a window that is on screen. EXPECT is used because the ASSERT
        // macros return from the function and cannot stand in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
};

} // namespace

TEST(VerticalGrid, RowsSitUnderTheirCategoriesAndShowTheirValuesByKind)
{
    SampleGrid sample;
    VerticalGridModel *rows = sample.grid.Rows();
    // Without a parent, rowCount counts the top level, which is the two categories and not their
    // rows.
    ASSERT_EQ(rows->rowCount(), 2);
    const QModelIndex standard = rows->RowIndex(QStringLiteral("StandardRow"));
    EXPECT_EQ(rows->rowCount(standard), 5);
    EXPECT_EQ(rows->rowCount(rows->RowIndex(QStringLiteral("EmptyRow"))), 0);
    EXPECT_EQ(rows->RowIndex(QStringLiteral("PriceRow")).parent(), standard);
    EXPECT_TRUE(sample.grid.isExpanded(standard));
    EXPECT_FALSE(rows->HasRow(QStringLiteral("NoSuchRow")));

    sample.grid.SetValue(QStringLiteral("NameRow"), QStringLiteral("VL-4200"));
    sample.grid.SetValue(QStringLiteral("FlagRow"), true);
    sample.grid.SetValue(QStringLiteral("PriceRow"), 249.5);
    sample.grid.SetValue(QStringLiteral("NoSuchRow"), 1);  // ignored
    sample.grid.SetValue(QStringLiteral("StandardRow"), 1); // categories have no value
    EXPECT_EQ(rows->DisplayText(QStringLiteral("NameRow")), QStringLiteral("VL-4200"));
    // The expected text comes from the same default locale, so the test does not depend on the
    // currency format of the machine.
    EXPECT_EQ(rows->DisplayText(QStringLiteral("PriceRow")), QLocale().toCurrencyString(249.5));
    EXPECT_FALSE(rows->Value(QStringLiteral("StandardRow")).isValid());
    // Column 0 holds the heading and column 1 the value. This plain index is used again after the
    // next SetValue, which works as long as SetValue changes the value in place and does not
    // rebuild the rows.
    const QModelIndex flag = rows->RowIndex(QStringLiteral("FlagRow")).siblingAtColumn(1);
    EXPECT_EQ(flag.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The check mark alone carries the value; no text stands beside it.
    EXPECT_TRUE(flag.data(Qt::DisplayRole).toString().isEmpty());
    sample.grid.SetValue(QStringLiteral("FlagRow"), false);
    EXPECT_EQ(flag.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    rows->ClearValues();
    EXPECT_TRUE(rows->DisplayText(QStringLiteral("NameRow")).isEmpty());
    EXPECT_TRUE(rows->DisplayText(QStringLiteral("PriceRow")).isEmpty());
}

TEST(VerticalGrid, MemoRowsGrowWithTheirTextAndTheHeadingKeepsItsMinimum)
{
    SampleGrid sample;
    const int singleLine = sample.grid.ValueRect(QStringLiteral("NotesRow")).height();
    sample.grid.SetValue(QStringLiteral("NotesRow"), QStringLiteral("one\ntwo\nthree"));
    // The view may put off its layout. Pending events are handled and the layout is forced, or
    // ValueRect could still give the one-line height.
    QCoreApplication::processEvents();
    sample.grid.doItemsLayout();
    EXPECT_GT(sample.grid.ValueRect(QStringLiteral("NotesRow")).height(), singleLine * 2);

    sample.grid.SetHeaderMinWidth(136);
    // A width below the minimum is raised to it: 80 becomes 136. The 150 set afterwards lies above
    // the minimum and is taken as it is.
    sample.grid.SetHeaderWidth(80);
    EXPECT_EQ(sample.grid.HeaderWidth(), 136);
    sample.grid.SetHeaderWidth(150);
    EXPECT_EQ(sample.grid.HeaderWidth(), 150);
}

TEST(VerticalGrid, AClickOnALinkValueReportsItAndOtherCellsDoNot)
{
    SampleGrid sample;
    QSignalSpy clicked(&sample.grid, &VerticalGrid::LinkClicked);
    sample.grid.SetValue(QStringLiteral("NameRow"), QStringLiteral("plain"));
    QTest::mouseClick(sample.grid.viewport(), Qt::LeftButton, {},
                      sample.grid.ValueRect(QStringLiteral("LinkRow")).center());
    EXPECT_EQ(clicked.count(), 0); // empty link
    sample.grid.SetValue(QStringLiteral("LinkRow"), QStringLiteral("www.example.com"));
    QTest::mouseClick(sample.grid.viewport(), Qt::LeftButton, {},
                      sample.grid.ValueRect(QStringLiteral("LinkRow")).center());
    // ASSERT stops the test here, since reading clicked[0] from an empty spy would be out of
    // range.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("LinkRow"));
    EXPECT_EQ(clicked[0][1].toString(), QStringLiteral("www.example.com"));
    // NameRow holds text, so this click differs from the one before by the kind of the row and not
    // by an empty value.
    QTest::mouseClick(sample.grid.viewport(), Qt::LeftButton, {},
                      sample.grid.ValueRect(QStringLiteral("NameRow")).center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(VerticalGrid, ARowDelegateTakesOverItsRowsEditing)
{
    SampleGrid sample;
    QStyledItemDelegate editor;
    sample.grid.Delegate()->SetRowDelegate(QStringLiteral("NameRow"), &editor);
    const QModelIndex name = sample.grid.Rows()->RowIndex(QStringLiteral("NameRow")).siblingAtColumn(1);
    const QModelIndex notes = sample.grid.Rows()->RowIndex(QStringLiteral("NotesRow")).siblingAtColumn(1);
    QStyleOptionViewItem option;
    // The grid is the parent of the new editor, but own deletes it first; a QWidget takes itself
    // off its parent when destroyed, so it is not deleted twice.
    std::unique_ptr<QWidget> own(sample.grid.Delegate()->createEditor(&sample.grid, option, name));
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(sample.grid.Delegate()->createEditor(&sample.grid, option, notes), nullptr);
    // The editor delegate is declared after the sample and is destroyed before the grid. Taking it
    // off the row leaves the grid's delegate without a reference to it.
    sample.grid.Delegate()->SetRowDelegate(QStringLiteral("NameRow"), nullptr);
    EXPECT_EQ(sample.grid.Delegate()->RowDelegate(QStringLiteral("NameRow")), nullptr);
}
