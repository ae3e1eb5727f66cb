/*
 * Drives a DataGrid the way a user and a calling window would and checks what comes out: sums, row
 * order, saved layouts, column widths, the preview line, the printed page and where the focus
 * goes. Rows run from a source model through a sorting proxy to the view, and the tests go back
 * from a view row to its model row with SourceRow. Footer texts and sizes are brought up to date
 * in the event loop, so the tests let events through before they read them. Two small ready-made
 * grids supply most of the data, and their row order and numbers are what the expected values are
 * worked out from.
 */
#include "AtomicFile.h"
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFooter.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/ReportLink.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace korv;

namespace {

// The revision the layout tests save and restore under. The grid only compares it with the one in
// the file, so its content carries no meaning here.
const QString kRevision = QStringLiteral("{BEC9C77B-06F3-4EEA-9CC2-8E450D174503}");

// The remote call log's shape: method, size in bytes, duration in milliseconds.
struct LogGrid {
    // Declared before the grid, so it is destroyed after it: the grid does not outlive the model
    // it shows.
    QStandardItemModel model{0, 3};
    DataGrid grid;

    // Each row goes in at the top, so the model ends up in reverse: Logoff in row 0,
    // GetVehicleValues14 in row 1, Login25 in row 2. The sizes add up to 1536 + 20480 = 22016 and
    // the durations to 120 + 900 + 15 = 1035.
    LogGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Method"), QStringLiteral("Size"), QStringLiteral("Duration")});
        AddRow(QStringLiteral("kxUserServices:Login25"), 1536, 120);
        AddRow(QStringLiteral("kxVehicleServices:GetVehicleValues14"), 20480, 900);
        AddRow(QStringLiteral("kxUserServices:Logoff"), QVariant(), 15);
        grid.SetModel(&model);
        grid.SetSummary(0, SummaryKind::Count);
        grid.SetSummary(1, SummaryKind::Sum);
        grid.SetSummary(2, SummaryKind::Sum);
        grid.SetFooterVisible(true);
        // The three widths add up to 544, the whole that the test of shared widths takes its
        // proportions from.
        grid.SetColumnWidth(0, 307);
        grid.SetColumnWidth(1, 93);
        grid.SetColumnWidth(2, 144);
        grid.resize(600, 300);
    }

    // Puts the newest call first. The model takes ownership of the items.
    void AddRow(const QString &method, const QVariant &size, int duration)
    {
        QList<QStandardItem *> row{new QStandardItem(method), new QStandardItem, new QStandardItem};
        // Stored as numbers, not as text, so that sorting and summing go by value. An invalid
        // QVariant leaves the cell empty.
        row[1]->setData(size, Qt::DisplayRole);
        row[2]->setData(duration, Qt::DisplayRole);
        model.insertRow(0, row);
    }
};

// Each test uses a name of its own, so that none reads the layout another one saved.
QString LayoutFile(const char *name)
{
    return test::Folders().data + QStringLiteral("/GridViews/") + QString::fromLatin1(name);
}

} // namespace

// Takes the same rows through each kind of summary, then through a formatter, an added row and an
// emptied model. Direct questions to the grid are answered at once; the footer's texts are read
// after events were let through.
TEST(DataGrid, FooterSummariesFollowTheRows)
{
    LogGrid log;
    EXPECT_EQ(log.grid.SummaryValue(0), 3.0);
    EXPECT_EQ(log.grid.SummaryValue(1), 22016.0);  // the empty size cell counts for nothing
    EXPECT_EQ(log.grid.SummaryText(2), QStringLiteral("1035"));

    log.grid.SetSummary(2, SummaryKind::Max);
    EXPECT_EQ(log.grid.SummaryValue(2), 900.0);
    log.grid.SetSummary(2, SummaryKind::Min);
    EXPECT_EQ(log.grid.SummaryValue(2), 15.0);
    log.grid.SetSummary(2, SummaryKind::Average);
    // 1035 over three rows.
    EXPECT_EQ(log.grid.SummaryText(2), QStringLiteral("345"));
    log.grid.SetSummary(1, SummaryKind::Average);
    // 22016 over two, not three: the empty cell is left out of the divisor as well as of the sum.
    EXPECT_EQ(log.grid.SummaryText(1), QStringLiteral("11008"));

    // The footer cell shows the formatter's text; counts stay plain numbers.
    log.grid.SetSummary(1, SummaryKind::Sum);
    // An empty string from the formatter means that the plain number is shown, which is how the
    // count keeps its own form.
    log.grid.SetSummaryFormatter([](int, SummaryKind kind, double value) {
        return kind == SummaryKind::Count ? QString() : QStringLiteral("%1 KB").arg(qint64(value) / 1024);
    });
    // The sum becomes 22016 + 2048 = 24064, and 24064 / 1024 in whole numbers is 23, as the footer
    // shows below.
    log.AddRow(QStringLiteral("kxUserServices:Login25"), 2048, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.grid.Footer()->CellText(1), QStringLiteral("23 KB"));
    EXPECT_EQ(log.grid.Footer()->CellText(0), QStringLiteral("4"));

    log.model.removeRows(0, log.model.rowCount());
    QCoreApplication::processEvents();
    EXPECT_EQ(log.grid.SummaryValue(0), 0.0);
    // With no rows a count is 0, but a sum has no value at all, and its footer cell is empty
    // rather than "0 KB".
    EXPECT_FALSE(log.grid.SummaryValue(1).has_value());
    EXPECT_EQ(log.grid.Footer()->CellText(1), QString());
    EXPECT_EQ(log.grid.EmptyText(), QStringLiteral("There are no items to show in this view."));
}

// Rows added in one change, with events let through as they come (a long
// search showing its progress), are summed once when the change ends, not
// again at every pass of the event loop.
TEST(DataGrid, RowsAddedInOneChangeAreSummedOnceItEnds)
{
    LogGrid log;
    int summed = 0;
    // Called for each summary the footer works out, so counting the calls counts the summing.
    log.grid.SetSummaryFormatter([&summed](int, SummaryKind, double value) {
        ++summed;
        return QString::number(value);
    });
    // Lets the updates from filling the grid and setting the formatter run first; left pending,
    // they could be mixed up with those of the change.
    QCoreApplication::processEvents();
    log.grid.GroupingModel()->BeginChange();
    // Set back after the change has begun, so that only what happens inside it is counted.
    summed = 0;
    for (int pass = 0; pass < 20; ++pass) {
        log.AddRow(QStringLiteral("kxUserServices:Ping"), 100, 1);
        // The pass of the event loop in which a footer update would run if the open change did not
        // hold it back.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(summed, 0);
    log.grid.GroupingModel()->EndChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(summed, 3);   // once for each summed column
    // The 1035 of the first three rows and 1 for each of the twenty added.
    EXPECT_EQ(log.grid.Footer()->CellText(2), QStringLiteral("1055"));
}

TEST(DataGrid, FooterCellsLineUpWithTheirColumns)
{
    LogGrid log;
    // The positions compared below exist only once the grid has been laid out.
    log.grid.show();
    QCoreApplication::processEvents();
    QHeaderView *header = log.grid.View()->horizontalHeader();
    // Puts the third column first on the screen, so that a footer going by column number instead
    // of by position would show its cell in the wrong place.
    header->moveSection(header->visualIndex(2), 0);
    const QRect durationCell = log.grid.Footer()->CellRect(2);
    // Header and footer are different widgets with coordinates of their own, so both edges are
    // mapped to the grid before they are compared.
    const QPoint headerLeft = header->mapTo(&log.grid, QPoint(header->sectionViewportPosition(2), 0));
    EXPECT_EQ(log.grid.Footer()->mapTo(&log.grid, durationCell.topLeft()).x(), headerLeft.x());
    EXPECT_EQ(durationCell.width(), header->sectionSize(2));
    log.grid.SetColumnVisible(1, false);
    // A hidden column keeps no room in the footer.
    EXPECT_TRUE(log.grid.Footer()->CellRect(1).isEmpty());
}

// The longest duration, 900, is in model row 1. Sorted downwards it shows in view row 0, while the
// model's own first row stays the one with 15.
TEST(DataGrid, SortsThroughTheProxyLeavingTheModelAlone)
{
    LogGrid log;
    log.grid.SortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(log.grid.Proxy()->index(0, 2).data().toInt(), 900);
    EXPECT_EQ(log.model.index(0, 2).data().toInt(), 15);
    EXPECT_EQ(log.grid.SourceRow(0), 1);
}

// A sort reads each row's value once, not at each comparison (a cell may be
// worked out whenever it is read), and follows every later change of the
// values, rows added and removed, and the model filled anew.
TEST(DataGrid, ASortReadsEachValueOnceAndFollowsChangedValues)
{
    // Counts how often the sorted column's displayed value is asked for. The counter is mutable
    // because data() is const.
    struct CountingModel : QStandardItemModel {
        using QStandardItemModel::QStandardItemModel;
        mutable int reads = 0;
        QVariant data(const QModelIndex &index, int role) const override
        {
            // The condition adds 1 when it holds and 0 otherwise, so reads for other roles, such
            // as fonts or colours, do not count.
            reads += role == Qt::DisplayRole && index.column() == 0;
            return QStandardItemModel::data(index, role);
        }
    } model(0, 1);
    const auto add = [&model](int value) {
        auto *item = new QStandardItem;
        item->setData(value, Qt::DisplayRole);
        model.appendRow(item);
    };
    // 7919 and 2000 have no common factor, so the values are 0 to 1999, each once, in scattered
    // order: 0, 1919, 1838 and so on.
    constexpr int Rows = 2000;
    for (int i = 0; i < Rows; ++i)
        add(i * 7919 % Rows);
    DataGrid grid;
    grid.SetModel(&model);
    // Compares the rows as shown with a sorted copy of them. This reads the model too, so the
    // count has to be checked before the first call.
    const auto sorted = [&grid] {
        QList<int> shown, expected;
        for (int row = 0; row < grid.Proxy()->rowCount(); ++row)
            shown << grid.Proxy()->index(row, 0).data().toInt();
        expected = shown;
        std::sort(expected.begin(), expected.end());
        return shown == expected;
    };
    model.reads = 0;
    grid.SortByColumn(0, Qt::AscendingOrder);
    // Leaves room for two reads a row, 4000 in all. Reading at each comparison would take far
    // more, as sorting 2000 scattered rows needs some twenty thousand comparisons.
    EXPECT_LE(model.reads, 2 * Rows);
    EXPECT_TRUE(sorted());

    // Smaller than every other value, so the model's last row has to come first in the view.
    model.item(Rows - 1)->setData(-5, Qt::DisplayRole);
    EXPECT_EQ(grid.Proxy()->index(0, 0).data().toInt(), -5);
    // The opposite move: the smallest of the first values becomes 4000 and has to go to the end.
    model.item(0)->setData(Rows * 2, Qt::DisplayRole);
    EXPECT_TRUE(sorted());
    // 1000 is already in the list, so this also tries equal values; the next one, -10, has to go
    // in before the -5.
    add(Rows / 2);
    add(-10);
    EXPECT_EQ(grid.Proxy()->index(0, 0).data().toInt(), -10);
    // Takes out the model's first ten rows, among them the one changed to 4000. They are scattered
    // over the view, so the sort has to drop each from its own place.
    model.removeRows(0, 10);
    EXPECT_TRUE(sorted());
    // Empties the model while the grid stays sorted, then fills it anew with 0 to 99, each once.
    // Values remembered from the old rows would put the new ones in the wrong order.
    model.setRowCount(0);
    for (int i = 0; i < 100; ++i)
        add((i * 37) % 100);
    EXPECT_TRUE(sorted());
    // Turning the direction round has to work on the new rows as well: the largest, 99, comes
    // first.
    grid.SortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(grid.Proxy()->index(0, 0).data().toInt(), 99);
    EXPECT_EQ(grid.Proxy()->rowCount(), 100);
}

// One grid is changed in every respect a layout covers here, saved and destroyed; a fresh one then
// has to take all of it over from the file: width, visibility, position, summary kind and sort.
TEST(DataGrid, LayoutIsSavedAndRestoredByColumnName)
{
    const QString file = LayoutFile("LogView.dat");
    {
        LogGrid log;
        log.grid.SetColumnWidth(0, 250);
        log.grid.SetColumnVisible(1, false);
        QHeaderView *header = log.grid.View()->horizontalHeader();
        header->moveSection(header->visualIndex(2), 0);
        log.grid.SetSummary(2, SummaryKind::Max);
        log.grid.SortByColumn(2, Qt::DescendingOrder);
        QString error;
        ASSERT_TRUE(log.grid.SaveLayoutToFile(file, kRevision, &error)) << error.toStdString();
    }
    LogGrid log;
    QString error;
    ASSERT_EQ(log.grid.RestoreLayoutFromFile(file, kRevision, &error), LayoutRestore::Restored)
        << error.toStdString();
    EXPECT_EQ(log.grid.ColumnWidth(0), 250);
    EXPECT_FALSE(log.grid.IsColumnVisible(1));
    // Position is kept apart from column number: column 2 is still column 2, but it stands first.
    EXPECT_EQ(log.grid.View()->horizontalHeader()->visualIndex(2), 0);
    EXPECT_EQ(log.grid.Summary(2), SummaryKind::Max);
    EXPECT_EQ(log.grid.Proxy()->sortColumn(), 2);
    EXPECT_EQ(log.grid.Proxy()->sortOrder(), Qt::DescendingOrder);
}

// A file saved under another revision is not applied at all. The grid goes back to the layout
// noted by CaptureDefaultLayout and tells the caller so through the result.
TEST(DataGrid, AChangedRevisionResetsToTheDefaultLayoutAndSaysSo)
{
    const QString file = LayoutFile("DocumentsView.dat");
    {
        LogGrid log;
        // Settings the second grid does not have, so that it would show if the outdated file were
        // applied after all.
        log.grid.SetColumnVisible(2, false);
        log.grid.SetColumnWidth(0, 111);
        ASSERT_TRUE(log.grid.SaveLayoutToFile(file, QStringLiteral("{OLD-REVISION}")));
    }
    LogGrid log;
    // Changed since the default was noted: the reset must undo this too.
    log.grid.SetColumnWidth(0, 400);
    // From here on the default is a first column 400 wide. The 50 set next is a later change,
    // which the reset has to undo.
    log.grid.CaptureDefaultLayout();
    log.grid.SetColumnWidth(0, 50);
    EXPECT_EQ(log.grid.RestoreLayoutFromFile(file, kRevision), LayoutRestore::RevisionChanged);
    EXPECT_TRUE(log.grid.IsColumnVisible(2));
    // Neither the 50 from before the call nor the 111 from the file.
    EXPECT_EQ(log.grid.ColumnWidth(0), 400);
    // Revisions compare without regard to case; an empty revision accepts any.
    EXPECT_EQ(log.grid.RestoreLayoutFromFile(file, QStringLiteral("{old-revision}")), LayoutRestore::Restored);
    // The same file, now accepted, does hide the column, so it was the revision alone that kept it
    // out above.
    EXPECT_FALSE(log.grid.IsColumnVisible(2));
    EXPECT_EQ(log.grid.RestoreLayoutFromFile(file, QString()), LayoutRestore::Restored);
    // The next save writes the new revision, and the layout loads again.
    ASSERT_TRUE(log.grid.SaveLayoutToFile(file, kRevision));
    EXPECT_EQ(log.grid.RestoreLayoutFromFile(file, kRevision), LayoutRestore::Restored);
}

// The width of 222 differs from the grid's first 307, so either a reset to the starting layout or
// a half-applied file would show.
TEST(DataGrid, AMissingOrDamagedLayoutChangesNothing)
{
    LogGrid log;
    log.grid.SetColumnWidth(0, 222);
    EXPECT_EQ(log.grid.RestoreLayoutFromFile(LayoutFile("NoSuchView.dat"), kRevision), LayoutRestore::NoFile);

    const QString damaged = LayoutFile("DamagedView.dat");
    // Damage of four kinds: text that breaks off, sound JSON that is not an object, a value of the
    // wrong type, and a summary kind that does not exist. None of them holds the revision asked
    // for, yet all must come out as unreadable and not as a changed revision.
    const QByteArray contents[] = {
        QByteArray("{\"revision\": \"x\", \"columns\": [ {\"name\": \"Method\""),  // cut off
        QByteArray("[1, 2, 3]"),
        QByteArray("{\"columns\": [{\"name\": \"Method\", \"visible\": \"yes\", \"width\": 10, \"position\": 0}]}"),
        QByteArray("{\"columns\": [{\"name\": \"Size\", \"visible\": true, \"width\": 10, \"position\": 0, "
                   "\"summary\": \"median\"}]}"),
    };
    for (const QByteArray &content : contents) {
        ASSERT_TRUE(WriteFileAtomically(damaged, content));
        QString error;
        EXPECT_EQ(log.grid.RestoreLayoutFromFile(damaged, kRevision, &error), LayoutRestore::Unreadable)
            << content.toStdString();
        // The message names the file, so that a user can tell which view is meant.
        EXPECT_TRUE(error.contains(QStringLiteral("DamagedView.dat"))) << error.toStdString();
        // The width of 10 in the last two files must not get through: a layout is taken whole or
        // not at all.
        EXPECT_EQ(log.grid.ColumnWidth(0), 222);
        EXPECT_TRUE(log.grid.IsColumnVisible(1));
        // A file that cannot be read is left where it is, not deleted.
        EXPECT_TRUE(QFile::exists(damaged));
    }
}

TEST(DataGrid, ContextMenuPopsUpTheGridsMenu)
{
    LogGrid log;
    log.grid.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    QSignalSpy requested(&log.grid, &DataGrid::PopupMenuRequested);
    QWidget *viewport = log.grid.View()->viewport();
    // Sent while the grid has no menu yet: the request is still announced by the signal, but
    // nothing pops up.
    QContextMenuEvent withoutMenu(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    // Goes to the viewport, the inner widget that receives mouse events over the cells.
    QCoreApplication::sendEvent(viewport, &withoutMenu);
    EXPECT_EQ(requested.size(), 1);
    EXPECT_FALSE(menu.isVisible());

    log.grid.SetPopupMenu(&menu);
    QContextMenuEvent withMenu(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(viewport, &withMenu);
    // The menu is open although sendEvent has already returned, so the grid pops it up without
    // waiting for a choice.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST(DataGrid, AutoWidthSharesTheWidthInProportion)
{
    LogGrid log;
    log.grid.SetColumnAutoWidth(true);
    log.grid.show();
    QCoreApplication::processEvents();
    QHeaderView *header = log.grid.View()->horizontalHeader();
    // The viewport's width, not the grid's, as frame and scroll bars take their part of the
    // latter.
    const int available = log.grid.View()->viewport()->width();
    // The sum has to be exact: a pixel lost to rounding would leave a gap at the right edge.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), available);
    // The first column was given 307 of 544, about 56 per cent, and keeps that share. Two pixels
    // are allowed for rounding.
    EXPECT_NEAR(header->sectionSize(0), available * 307.0 / 544.0, 2);
    // The room of a hidden column goes to those still shown.
    log.grid.SetColumnVisible(0, false);
    EXPECT_EQ(header->sectionSize(1) + header->sectionSize(2), available);
}

TEST(DataGrid, SharedWidthNeverCutsACaptionWhileTheyAllFit)
{
    // In the second row plain proportion would give 400, 50 and 50; the last two need 120 and 110
    // for their captions, which leaves 500 - 230 = 270 for the first. In the third the captions
    // need 300 of 200, so nothing is shared: each column takes the larger of its own width and its
    // caption, 150 and 180, and together they are wider than the grid. In the fourth a third of
    // 100 is 33, and the last column gets the remaining 34.
    const struct {
        const char *name;
        int available;
        QList<int> designs, floors, expected;
    } rows[] = {
        {"in proportion when every share holds its caption", 600, {300, 100, 200}, {50, 50, 50}, {300, 100, 200}},
        {"a narrow column keeps its caption, the others share the rest", 500, {400, 50, 50}, {60, 120, 110},
         {270, 120, 110}},
        {"captions wider than the grid: their own widths, not below the captions", 200, {100, 180}, {150, 150},
         {150, 180}},
        {"the last column takes the rounding", 100, {1, 1, 1}, {10, 10, 10}, {33, 33, 34}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Static and free of widgets, so the arithmetic is tried without a grid or fonts.
        const QList<int> widths = DataGrid::ShareWidth(row.available, row.designs, row.floors);
        EXPECT_EQ(widths, row.expected);
    }
}

// A date with no time of day reads as a date; one with a time keeps it.
TEST(DataGrid, CellsShowMidnightDatesWithoutTheirTime)
{
    DataGrid grid;
    // The grid puts this delegate on its view by itself; were it another class, the cast would
    // give null and the test would stop here.
    auto *delegate = dynamic_cast<GridItemDelegate *>(grid.View()->itemDelegate());
    ASSERT_TRUE(delegate);
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QDate date(2019, 1, 10);
    // Midnight exactly counts as no time of day, so the date alone is shown.
    EXPECT_EQ(delegate->displayText(QDateTime(date, QTime(0, 0)), locale), locale.toString(date, QLocale::ShortFormat));
    const QDateTime reply(QDate(2024, 2, 2), QTime(8, 5));
    EXPECT_EQ(delegate->displayText(reply, locale), locale.toString(reply, QLocale::ShortFormat));
    // A value that is no date and time passes through unchanged.
    EXPECT_EQ(delegate->displayText(QStringLiteral("text"), locale), QStringLiteral("text"));
}

// A Boolean cell shows its check box alone; a check box beside a text keeps it.
TEST(DataGrid, ABooleanCellShowsItsCheckBoxWithoutTrueOrFalse)
{
    // Makes the protected initStyleOption callable, so the test can see what would be painted
    // without painting it.
    struct Probe : GridItemDelegate {
        using GridItemDelegate::initStyleOption;
    } probe;
    QStandardItemModel model(1, 2);
    // A displayed value of type bool, which would otherwise be written out as a word beside the
    // check box.
    model.setData(model.index(0, 0), false, Qt::DisplayRole);
    model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    model.setData(model.index(0, 1), QStringLiteral("Bay 1"), Qt::DisplayRole);
    model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole);
    QStyleOptionViewItem boolean, named;
    probe.initStyleOption(&boolean, model.index(0, 0));
    probe.initStyleOption(&named, model.index(0, 1));
    EXPECT_TRUE(boolean.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_TRUE(boolean.text.isEmpty());
    // Having a check box is not what blanks the text; the displayed value's being a Boolean is.
    EXPECT_EQ(named.text, QStringLiteral("Bay 1"));
}

TEST(DataGrid, AutoWidthKeepsEveryCaptionWhole)
{
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Forum"), QStringLiteral("Number of Topics"),
                                     QStringLiteral("Number of Posts"), QStringLiteral("Locked")});
    DataGrid grid;
    grid.SetModel(&model);
    grid.SetColumnAutoWidth(true);
    // Asks for most of the 700 pixels for the first column, so that sharing in plain proportion
    // would squeeze the others below their captions.
    grid.SetColumnWidth(0, 600);
    grid.resize(700, 200);
    grid.show();
    QCoreApplication::processEvents();
    QHeaderView *header = grid.View()->horizontalHeader();
    int used = 0;
    for (int column = 0; column < 4; ++column) {
        // The size hint is the width the header needs to show the caption in full.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
        used += header->sectionSize(column);
    }
    EXPECT_EQ(used, grid.View()->viewport()->width());
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1)) << "the rest goes by proportion";
}

namespace {

// Categories and products: the kind column tells them apart, the last
// column is the description shown as the preview line.
struct CatalogueGrid {
    enum { Name, Kind, Description };
    // Declared before the grid so that it is destroyed after it.
    QStandardItemModel model{0, 3};
    DataGrid grid;

    // The rows are mixed on purpose of the checks: neither the names nor the kinds are in order in
    // the model, so a sorted view cannot be mistaken for an unsorted one.
    CatalogueGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kind"), QStringLiteral("Description")});
        Add("Beta remote", "product", "Two-way remote");
        Add("Remotes", "category", "Category for distinguishing remote products");
        Add("Alpha starter", "product", "Starter kit");
        Add("Antennas", "category", "Category for distinguishing antenna products");
        grid.SetModel(&model);
        grid.resize(500, 300);
    }

    // Appends, so the model keeps the order of the calls: Beta remote, Remotes, Alpha starter,
    // Antennas.
    void Add(const char *name, const char *kind, const char *description)
    {
        model.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QString::fromLatin1(kind)),
                         new QStandardItem(QString::fromLatin1(description))});
    }

    // The names from top to bottom as the view shows them, each looked up in the model by way of
    // SourceRow, so a wrong mapping of rows would show too.
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < grid.View()->model()->rowCount(); ++row)
            names << model.item(grid.SourceRow(row), Name)->text();
        return names;
    }
};

// Paints nothing; notes where it was asked to paint the preview column.
class RecordingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Mutable because paint() is const.
    mutable QList<std::pair<int, QRect>> previews;  // view row, rectangle
    // No column has the number -1, so nothing is noted until a test sets it.
    int previewColumn = -1;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == previewColumn)
            previews.append({index.row(), option.rect});
        // The call goes on to the base class, so noting it leaves the painting as it is.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

TEST(DataGrid, TheCompareHookAnswersForAscendingOrderAndDescendingReversesIt)
{
    CatalogueGrid catalogue;
    QList<int> defaults;
    // The hook gets rows of the source model, as its use of the model's items shows, and the order
    // the grid itself would give. It puts categories before products and leaves rows of one kind
    // to that default.
    catalogue.grid.SetCompareHook([&](int a, int b, int column, int defaultOrder) {
        defaults << defaultOrder;
        const bool categoryA = catalogue.model.item(a, CatalogueGrid::Kind)->text() == u"category";
        const bool categoryB = catalogue.model.item(b, CatalogueGrid::Kind)->text() == u"category";
        EXPECT_EQ(column, catalogue.grid.Proxy()->sortColumn());
        // A negative answer puts `a` first.
        if (categoryA != categoryB)
            return categoryA ? -1 : 1;
        return defaultOrder;
    });
    catalogue.grid.SortByColumn(CatalogueGrid::Name, Qt::AscendingOrder);
    EXPECT_EQ(catalogue.Names(), QStringList({"Antennas", "Remotes", "Alpha starter", "Beta remote"}));
    EXPECT_TRUE(defaults.contains(-1) || defaults.contains(1));
    catalogue.grid.SortByColumn(CatalogueGrid::Name, Qt::DescendingOrder);
    // The exact reverse of the ascending list, products now before categories: the hook answers as
    // for ascending order and the grid turns the answer round.
    EXPECT_EQ(catalogue.Names(), QStringList({"Beta remote", "Alpha starter", "Remotes", "Antennas"}));
    // Without the hook the default order holds again.
    catalogue.grid.SetCompareHook({});
    catalogue.grid.SortByColumn(CatalogueGrid::Name, Qt::AscendingOrder);
    EXPECT_EQ(catalogue.Names(), QStringList({"Alpha starter", "Antennas", "Beta remote", "Remotes"}));
}

// A row order stands for every column's own, which is never worked out;
// a descending sort reverses it.
TEST(DataGrid, ARowOrderStandsForEveryColumnsOwn)
{
    // The names have 13, 11, 8 and 7 letters, spaces counted, from Alpha starter to Remotes. No
    // two are equally long, so there is exactly one right order.
    CatalogueGrid catalogue;
    int asked = 0;
    catalogue.grid.SetRowOrder([&](int a, int b) {
        ++asked;
        // Longest name first.
        const auto length = [&](int row) { return catalogue.model.item(row, CatalogueGrid::Name)->text().size(); };
        // Negative when `a` is the longer one, which puts it first.
        return length(b) - length(a);
    });
    // Sorting by either column has to give the same rows; by its own values the kind column would
    // put the categories together.
    for (int column : {int(CatalogueGrid::Name), int(CatalogueGrid::Kind)}) {
        catalogue.grid.SortByColumn(column, Qt::AscendingOrder);
        EXPECT_EQ(catalogue.Names(), QStringList({"Alpha starter", "Beta remote", "Antennas", "Remotes"}));
        catalogue.grid.SortByColumn(column, Qt::DescendingOrder);
        EXPECT_EQ(catalogue.Names(), QStringList({"Remotes", "Antennas", "Beta remote", "Alpha starter"}));
    }
    EXPECT_GT(asked, 0);
    // An empty function takes the row order away, and the names sort by their letters again.
    catalogue.grid.SetRowOrder({});
    catalogue.grid.SortByColumn(CatalogueGrid::Name, Qt::AscendingOrder);
    EXPECT_EQ(catalogue.Names(), QStringList({"Alpha starter", "Antennas", "Beta remote", "Remotes"}));
}

TEST(DataGrid, ThePreviewLineIsPartOfItsRowButNoColumn)
{
    CatalogueGrid catalogue;
    DataGrid &grid = catalogue.grid;
    // Owned by the grid as its parent, since setItemDelegate does not take ownership.
    auto *delegate = new RecordingDelegate(&grid);
    delegate->previewColumn = CatalogueGrid::Description;
    grid.View()->setItemDelegate(delegate);
    // Measured after the delegate was changed, so that the only difference from the later height
    // is the preview line.
    const int plainHeight = grid.View()->rowHeight(0);
    grid.SetPreviewColumn(CatalogueGrid::Description);
    EXPECT_EQ(grid.PreviewColumn(), CatalogueGrid::Description);
    // Becoming the preview takes the description out of the columns, and asking for it to be
    // visible, as the next line does, must not bring it back while it is the preview.
    EXPECT_FALSE(grid.IsColumnVisible(CatalogueGrid::Description));
    grid.SetColumnVisible(CatalogueGrid::Description, true);
    EXPECT_FALSE(grid.IsColumnVisible(CatalogueGrid::Description));
    // The caller owns the menu, hence the unique_ptr. A column that cannot be switched on must not
    // be offered in it.
    std::unique_ptr<QMenu> menu(grid.CreateHeaderMenu(0));
    for (QAction *action : menu->actions())
        EXPECT_NE(action->text(), QStringLiteral("Description"));
    EXPECT_GT(grid.View()->rowHeight(0), plainHeight);

    // The line spans the columns under the row's cells.
    grid.show();
    const QRect strip = grid.PreviewRect(1);
    // The whole of row 1 in viewport coordinates, built from the view's own numbers, to check the
    // grid's division of it into cells and preview line.
    const QRect row(0, grid.View()->rowViewportPosition(1), strip.width(), grid.View()->rowHeight(1));
    EXPECT_EQ(strip.bottom(), row.bottom());
    EXPECT_EQ(strip.width(), grid.View()->horizontalHeader()->length());
    // A QRect's bottom is its last pixel line, so one more is the first line of the strip: cells
    // and preview meet without gap or overlap.
    EXPECT_EQ(grid.CellsRect(row).bottom() + 1, strip.top());
    // Rendering into a picture makes the view paint at once, and so calls the delegate.
    grid.View()->viewport()->grab();
    bool painted = false;
    // The preview must have been painted through the view's delegate, for this row and in exactly
    // this rectangle.
    for (const auto &[viewRow, rect] : delegate->previews)
        painted = painted || (viewRow == 1 && rect == strip);
    EXPECT_TRUE(painted);

    // A click on the line selects its row; copying takes the line along.
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, strip.center());
    EXPECT_EQ(grid.View()->currentIndex().row(), 1);
    const QString name = catalogue.model.item(grid.SourceRow(1), CatalogueGrid::Name)->text();
    const QString kind = catalogue.model.item(grid.SourceRow(1), CatalogueGrid::Kind)->text();
    const QString description = catalogue.model.item(grid.SourceRow(1), CatalogueGrid::Description)->text();
    // The description comes last, after a tab like the other cells, although it is shown as no
    // column.
    EXPECT_EQ(grid.SelectedRowsText(), name + u'\t' + kind + u'\t' + description);

    // Switching the preview off gives the column back.
    grid.SetPreviewColumn(-1);
    // The wish to see the column, made above while it was the preview, does not matter here:
    // leaving preview duty makes it visible.
    EXPECT_TRUE(grid.IsColumnVisible(CatalogueGrid::Description));
    EXPECT_EQ(grid.View()->rowHeight(0), plainHeight);
    EXPECT_TRUE(grid.PreviewRect(1).isNull());
}

TEST(DataGrid, TheGridLinkPrintsThePreviewLineUnderEachRow)
{
    CatalogueGrid catalogue;
    TGridReportLink link(QStringLiteral("CatalogueLink"), &catalogue.grid);
    const QImage plain = link.RenderPage(0, 96);
    const int plainRows = link.RowsPerPage();
    catalogue.grid.SetPreviewColumn(CatalogueGrid::Description);
    const QImage withPreview = link.RenderPage(0, 96);
    // A row with its preview takes the height of two, so half as many fit; an odd number is
    // rounded down by the division.
    EXPECT_EQ(link.RowsPerPage(), plainRows / 2);
    // The row count alone would not show that the page itself is drawn differently.
    EXPECT_NE(plain, withPreview);
}

} // namespace

// Tab runs through the cells and on out of the grid past its last cell
// (Shift+Tab before its first), from a cell or from an open editor; Ctrl+Tab
// and Ctrl+Shift+Tab leave it from any cell. It never goes round to the
// grid's other end.
TEST(DataGrid, TabLeavesTheGridPastItsLastCellAndCtrlTabFromAnyCell)
{
    struct Case {
        const char *name;
        // A QPoint serves as a pair here: x holds the row and y the column, the other way round
        // from a position on the screen.
        QPoint from;   // row, column
        bool editing;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *focused;   // the control's name, or "grid" with the cell
        QPoint to;
    };
    // The grid has two rows of three cells, so {1, 2} is the last cell and {0, 0} the first. Qt
    // reports Shift+Tab as the key Backtab with Shift held, which is why the backward cases do not
    // use Key_Tab.
    const Case cases[] = {
        {"Tab in a row", {0, 0}, false, Qt::Key_Tab, Qt::NoModifier, "grid", {0, 1}},
        {"Tab at a row's end", {0, 2}, false, Qt::Key_Tab, Qt::NoModifier, "grid", {1, 0}},
        {"Tab past the last cell", {1, 2}, false, Qt::Key_Tab, Qt::NoModifier, "after", {}},
        {"Shift+Tab before the first cell", {0, 0}, false, Qt::Key_Backtab, Qt::ShiftModifier, "before", {}},
        {"Shift+Tab back a row", {1, 0}, false, Qt::Key_Backtab, Qt::ShiftModifier, "grid", {0, 2}},
        {"Ctrl+Tab", {0, 1}, false, Qt::Key_Tab, Qt::ControlModifier, "after", {}},
        {"Ctrl+Shift+Tab", {1, 1}, false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "before", {}},
        {"Tab in the last cell's editor", {1, 2}, true, Qt::Key_Tab, Qt::NoModifier, "after", {}},
        {"Tab in an editor", {0, 2}, true, Qt::Key_Tab, Qt::NoModifier, "grid", {1, 0}},
        {"Ctrl+Tab in an editor", {0, 2}, true, Qt::Key_Tab, Qt::ControlModifier, "after", {}},
    };
    // Each case gets a window, a model and a grid of its own, so neither the focus nor a typed
    // text carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        before->setObjectName(QStringLiteral("before"));
        QStandardItemModel model(2, 3);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                auto *item = new QStandardItem(QStringLiteral("%1.%2").arg(row).arg(column));
                // Only the last column can be edited, and the three editing cases all start in it.
                item->setEditable(column == 2);
                model.setItem(row, column, item);
            }
        auto *grid = new DataGrid;
        grid->SetModel(&model);
        grid->SetEditable(true);
        auto *after = new QLineEdit;
        after->setObjectName(QStringLiteral("after"));
        // The order in which the three join the window is their Tab order, with the grid between
        // the two line edits.
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.show();
        // Focus is reported for the active window, so focusWidget() below depends on this.
        QApplication::setActiveWindow(&window);
        QTableView *view = grid->View();
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(c.from.x(), c.from.y()));
        QWidget *target = view;
        if (c.editing) {
            view->edit(view->currentIndex());
            // The open editor is what has the keyboard while a cell is edited, so the key has to
            // go to it and not to the view.
            target = view->indexWidget(view->currentIndex());
            ASSERT_NE(target, nullptr);
            // Selects the old text first, so that what is typed replaces it instead of being added
            // to it.
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(target, QStringLiteral("typed"));
        }
        QTest::keyClick(target, c.key, c.modifiers);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (QString::fromLatin1(c.focused) == u"grid") {
            // The view itself has the focus again, so an editor the case began in has been left.
            EXPECT_EQ(focus, view);
            EXPECT_EQ(view->currentIndex().row(), c.to.x());
            EXPECT_EQ(view->currentIndex().column(), c.to.y());
        } else {
            EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focused));
        }
        // Leaving by Tab or Ctrl+Tab stores the typed text in the model, whether the focus stays
        // in the grid or not.
        if (c.editing) {
            EXPECT_EQ(model.item(c.from.x(), c.from.y())->text(), QStringLiteral("typed")) << "the editor's text is taken";
        }
    }
}
