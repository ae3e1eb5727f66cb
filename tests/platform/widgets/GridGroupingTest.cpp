/*
 * Checks how a grid gathers its rows under group headings and keeps them right while the user or
 * the source model changes things. Grouping calls, clicks, keys and header drags reach the grid,
 * GridGroupingModel arranges the rows, and the tests read them back through Rows(), where a
 * heading looks like "Make: Audi (2)". Groups start closed and nest in the order their columns
 * were added. Two helpers watch from outside: one records what a widget repaints, the other
 * collects complaints from Qt's model tester. The last tests cover changes held together between
 * BeginChange() and EndChange().
 */
#include "GridTestSupport.h"
#include "WidgetTestSupport.h"
#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QAbstractItemModelTester>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace korv;
using korv::test::InstallsGrid;

namespace {

// Gives the middle of a row in viewport coordinates, where the clicks are sent, so scrolling is
// already allowed for: a row at 30 with height 20 gives y = 40. The caller's x picks the target: 9
// hits the mark that opens a group, 100 lies beyond it on the heading.
QPoint RowPoint(const QTableView *view, int row, int x)
{
    return QPoint(x, view->rowViewportPosition(row) + view->rowHeight(row) / 2);
}

TEST(GridGroupingTest, GroupsByOneColumnWithCountsExpandingAndSortingInside)
{
    InstallsGrid installs;
    installs.grid.show();
    QTableView *view = installs.grid.View();
    installs.grid.GroupByColumn(0);
    EXPECT_EQ(installs.Rows(), QStringList({"Make: Audi (2)", "Make: Ford (3)", "Make: Toyota (1)"}));
    EXPECT_EQ(view->model()->index(1, 0).data(GridGroupingModel::GroupCountRole).toInt(), 3);
    // A group row stands for no source row, hence -1. It has no display text either, so its
    // heading has to be read through the model's own roles.
    EXPECT_EQ(installs.grid.SourceRow(1), -1);
    EXPECT_FALSE(view->model()->index(1, 0).data(Qt::DisplayRole).isValid());

    // The mark opens a group; the rows inside follow the grid's sorting.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(view, 1, 9));
    EXPECT_TRUE(installs.grid.IsGroupExpanded(1));
    EXPECT_EQ(installs.Rows(),
              QStringList({"Make: Audi (2)", "Make: Ford (3)", "Focus", "Fiesta", "Ranger", "Make: Toyota (1)"}));
    // Sorting by another column reorders only inside the groups: by year the Fords run Ranger
    // (2018), Focus (2019), Fiesta (2021), while Audi, Ford and Toyota keep their places.
    installs.grid.SortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(installs.Rows(),
              QStringList({"Make: Audi (2)", "Make: Ford (3)", "Ranger", "Focus", "Fiesta", "Make: Toyota (1)"}));
    EXPECT_EQ(installs.grid.SourceRow(2), 5);
    EXPECT_EQ(installs.grid.SourceRow(4), 1);

    // Groups follow their value, backwards while their column sorts descending.
    installs.grid.SortByColumn(0, Qt::DescendingOrder);
    EXPECT_TRUE(installs.Rows().first().startsWith("Make: "));
    EXPECT_EQ(installs.Rows().last(), "Make: Audi (2)");

    // A double click closes it again; the keys open and close the current one.
    const int ford = int(installs.Rows().indexOf("Make: Ford (3)"));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, RowPoint(view, ford, 100));
    EXPECT_EQ(installs.Rows().size(), 3);
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(installs.Rows(), QStringList({"Make: Toyota (1)", "Corolla", "Make: Ford (3)", "Make: Audi (2)"}));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(installs.Rows().size(), 3);
}

TEST(GridGroupingTest, GroupsNestForTwoColumnsAndComeApartAgain)
{
    InstallsGrid installs;
    installs.grid.show();
    installs.grid.GroupByColumn(0);
    installs.grid.GroupByColumn(2);
    // The third argument opens the nested groups as well, so the cars under each year show. The
    // call for Audi further down leaves it out and reveals only closed year groups.
    installs.grid.SetGroupExpanded(1, true, true);
    EXPECT_EQ(installs.Rows(),
              QStringList({"Make: Audi (2)", "Make: Ford (3)", "Year: 2018 (1)", "Ranger", "Year: 2019 (1)", "Focus",
                           "Year: 2021 (1)", "Fiesta", "Make: Toyota (1)"}));
    EXPECT_EQ(installs.grid.View()->model()->index(2, 0).data(GridGroupingModel::GroupLevelRole).toInt(), 1);
    installs.grid.SetGroupExpanded(0, true);
    EXPECT_EQ(installs.Rows().mid(0, 4),
              QStringList({"Make: Audi (2)", "Year: 2018 (1)", "Year: 2020 (1)", "Make: Ford (3)"}));

    // The box lists the grouped columns; removing the outer one leaves the inner.
    QWidget *box = installs.grid.GroupByBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->findChild<QLabel *>("GroupByBoxText")->isVisible());
    const QList<QToolButton *> remove = box->findChildren<QToolButton *>("UngroupButton");
    ASSERT_EQ(remove.size(), 2);
    // The first button belongs to the outer column, Make. With it gone the years gather cars
    // across makes, so 2018 now counts both A3 and Ranger.
    remove.first()->click();
    EXPECT_EQ(installs.grid.GroupedColumns(), QList<int>({2}));
    EXPECT_EQ(installs.Rows(), QStringList({"Year: 2018 (2)", "Year: 2019 (2)", "Year: 2020 (1)", "Year: 2021 (1)"}));

    installs.grid.ClearGrouping();
    EXPECT_TRUE(box->findChild<QLabel *>("GroupByBoxText")->isVisible());
    EXPECT_EQ(installs.Rows().size(), 6);
    // With neither groups nor sorting, each view row is the source row of the same number.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(installs.grid.SourceRow(row), row);
}

TEST(GridGroupingTest, GroupsFollowRowsAddedChangedAndRemoved)
{
    InstallsGrid installs;
    QTableView *view = installs.grid.View();
    installs.grid.GroupByColumn(0);
    installs.grid.SetGroupExpanded(1, true);
    view->setCurrentIndex(view->model()->index(2, 1));  // Focus
    // The new car joins the open group at its end and raises the count to 4. The current index
    // must stay on Focus, not merely on a row number.
    installs.Add("Ford", "Puma", 2022, 500);
    EXPECT_EQ(installs.Rows(), QStringList({"Make: Audi (2)", "Make: Ford (4)", "Focus", "Fiesta", "Ranger", "Puma",
                                            "Make: Toyota (1)"}));
    EXPECT_EQ(view->currentIndex().data().toString(), "Focus");

    // The new BMW heading comes in above Ford and pushes Focus from row 2 to row 3, so the current
    // index has to move with its car.
    installs.model.item(2, 0)->setText("BMW");  // A4 changes make
    EXPECT_EQ(installs.Rows().mid(0, 2), QStringList({"Make: Audi (1)", "Make: BMW (1)"}));
    EXPECT_EQ(view->currentIndex().data().toString(), "Focus");
    // The current row is among those removed, so the current index becomes invalid instead of
    // sliding to a neighbour. Ford stays open for the cars that remain.
    installs.model.removeRows(0, 2);  // Focus and Fiesta go
    EXPECT_EQ(installs.Rows(), QStringList({"Make: Audi (1)", "Make: BMW (1)", "Make: Ford (2)", "Ranger", "Puma",
                                            "Make: Toyota (1)"}));
    EXPECT_FALSE(view->currentIndex().isValid());
    installs.model.setRowCount(0);
    EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST(GridGroupingTest, TheHeaderGroupsByItsMenuAndByDraggingOntoTheBox)
{
    InstallsGrid installs;
    installs.grid.show();
    EXPECT_FALSE(installs.grid.GroupByBox()->isVisible());
    installs.HeaderAction(0, "Group By This Column")->trigger();
    EXPECT_EQ(installs.grid.GroupedColumns(), QList<int>({0}));
    EXPECT_TRUE(installs.grid.GroupByBox()->isVisible());
    EXPECT_NE(installs.HeaderAction(0, "Remove from Grouping"), nullptr);
    installs.HeaderAction(0, "Remove from Grouping")->trigger();
    EXPECT_TRUE(installs.grid.GroupedColumns().isEmpty());

    QHeaderView *header = installs.grid.View()->horizontalHeader();
    QWidget *box = installs.grid.GroupByBox();
    const QPoint start(header->sectionViewportPosition(1) + 10, header->height() / 2);
    // The whole drag is sent to the header's viewport, where it was pressed, so the centre of the
    // box is converted through global coordinates into the header's own.
    const QPoint target = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(header->viewport(), start + QPoint(30, 0));
    QTest::mouseMove(header->viewport(), target);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, target);
    QCoreApplication::processEvents();
    EXPECT_EQ(installs.grid.GroupedColumns(), QList<int>({1}));
    // Dropping on the box must group by the column without also moving its section in the header.
    EXPECT_EQ(header->visualIndex(1), 1);

    // The group-by box can be asked for and put away from the header.
    installs.HeaderAction(-1, "Group By Box")->trigger();
    EXPECT_FALSE(box->isVisible());
}

TEST(GridGroupingTest, GroupingIsPartOfTheLayout)
{
    InstallsGrid first;
    // Grouped by column 2 before column 0, so the restored list {2, 0} proves that nesting order
    // is saved, not just the set of columns.
    first.grid.GroupByColumn(2);
    first.grid.GroupByColumn(0);
    const QByteArray layout = first.grid.SaveLayout("r");

    InstallsGrid second;
    second.grid.show();
    ASSERT_EQ(second.grid.RestoreLayout(layout, "r"), LayoutRestore::Restored);
    EXPECT_EQ(second.grid.GroupedColumns(), QList<int>({2, 0}));
    EXPECT_TRUE(second.grid.GroupByBox()->isVisible());
    EXPECT_EQ(second.Rows().size(), 4);

    // The default layout brings the plain table back.
    second.grid.ResetLayout();
    EXPECT_TRUE(second.grid.GroupedColumns().isEmpty());
    EXPECT_EQ(second.Rows().size(), 6);
}

TEST(GridGroupingTest, SummariesAndSelectionCoverDataRowsOnly)
{
    InstallsGrid installs;
    installs.grid.SetSummary(0, SummaryKind::Count);
    installs.grid.SetSummary(3, SummaryKind::Sum);
    installs.grid.GroupByColumn(0);
    installs.grid.SetGroupExpanded(0, true);
    // Headings and closed groups do not affect the totals: the count is 6 cars although 5 rows
    // show. After filtering, the three Fords give 100 + 250 + 400 = 750.
    EXPECT_EQ(installs.grid.SummaryValue(0), 6);
    EXPECT_EQ(installs.grid.SummaryValue(3), 1220);
    installs.grid.SetColumnFilter({"Make", {"Ford"}, std::nullopt});
    EXPECT_EQ(installs.Rows(), QStringList({"Make: Ford (3)"}));
    EXPECT_EQ(installs.grid.SummaryValue(0), 3);
    EXPECT_EQ(installs.grid.SummaryValue(3), 750);

    installs.grid.ClearFilter();
    QTableView *view = installs.grid.View();
    ASSERT_EQ(installs.Rows().size(), 5);  // Audi open with its two rows
    view->selectAll();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // Only the two Audi rows are selected, 4 cells each. The three headings stay out, so code that
    // walks the selection gets real source rows.
    ASSERT_EQ(selected.size(), 2 * 4);
    for (const QModelIndex &index : selected)
        EXPECT_GE(installs.grid.SourceRow(index.row()), 0);
}

// The region a widget has painted since the recorder was made.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion Painted() const { return m_painted; }

    // Adds up the regions of the paint events on their way to the widget. Returning false lets
    // each event continue, so the widget still paints itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion m_painted;
};

// A group heading is painted across the whole row: as the current row
// leaves it or comes to it the whole row is painted again, so no part keeps
// the colour of the row it no longer is.
TEST(GridGroupingTest, AGroupHeadingIsRepaintedWholeAsTheCurrentRowComesAndGoes)
{
    InstallsGrid installs;
    installs.grid.GroupByColumn(0);
    installs.grid.SetGroupExpanded(0, true);
    installs.grid.show();
    QApplication::setActiveWindow(&installs.grid);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&installs.grid));
    QTableView *view = installs.grid.View();
    ASSERT_EQ(installs.Rows().value(0), "Make: Audi (2)");
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 1));
    const QRect heading(0, view->rowViewportPosition(0), view->viewport()->width(), view->rowHeight(0));
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(key == Qt::Key_Down ? "leaving the heading" : "coming back to it");
        // Lets paints that are already waiting finish first, so that the recorder made next sees
        // only those the key press causes.
        QCoreApplication::processEvents();
        PaintRecorder recorder(view->viewport());
        QTest::keyClick(view, key);
        EXPECT_EQ(view->currentIndex().row(), key == Qt::Key_Down ? 1 : 0);
        // Painting happens later, from the event loop, so this waits for it. Taking the painted
        // region from the heading must leave nothing; if only the cell of the old current index
        // were repainted, the rest of the row would remain.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (QRegion(heading) - recorder.Painted()).isEmpty(); }))
            << "painted " << recorder.Painted().boundingRect().width() << " of " << heading.width();
    }
}

} // namespace

namespace {

// Collects what Qt's model tester finds wrong with a model.
class ModelContract {
public:
    // The handler goes in before the tester is made, because the tester checks the model at once
    // and reports only through Qt's messages. The list is shared by all instances and emptied
    // here, so only one contract may be in use at a time.
    explicit ModelContract(QAbstractItemModel *model)
    {
        s_failures.clear();
        m_previous = qInstallMessageHandler(&ModelContract::Handler);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester goes first, while its messages are still collected; then the earlier handler
    // comes back.
    ~ModelContract()
    {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
    }
    QStringList Failures() const { return s_failures; }

private:
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Keeps only the tester's warnings, known by their category, which may be null for other
        // messages. Those others are not handed on to the earlier handler while this object lives.
        if (type == QtWarningMsg && QLatin1String(context.category ? context.category : "") == "qt.modeltest")
            s_failures << message;
    }
    // Static because Qt takes a plain function as message handler, which has no object to reach
    // the list through.
    static inline QStringList s_failures;
    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The view's own row count follows every change of the rows.
void ExpectViewInStep(const DataGrid &grid)
{
    // The header counts rows from the signals it receives, so a change the model did not announce
    // properly shows up as a difference here.
    EXPECT_EQ(grid.View()->verticalHeader()->count(), grid.View()->model()->rowCount());
}

TEST(GridGroupingTest, GroupRowsKeepTheModelContractWhileTheSourceChanges)
{
    InstallsGrid installs;
    installs.grid.show();
    // Made before any grouping, so the step from a plain table to groups is checked as well.
    ModelContract contract(installs.grid.GroupingModel());
    QTableView *view = installs.grid.View();
    installs.grid.GroupByColumn(0);
    installs.grid.GroupByColumn(2);
    // The rows now run Audi, Ford, Year 2018, Ranger, Year 2019, Focus, which is why Focus is at
    // row 5 below.
    installs.grid.SetGroupExpanded(1, true, true);  // Ford open, Audi and Toyota closed
    view->setCurrentIndex(view->model()->index(5, 1));
    view->selectionModel()->select(view->currentIndex(),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(view->currentIndex().data().toString(), "Focus");

    installs.Add("Ford", "Puma", 2022, 500);
    installs.model.item(2, 0)->setText("Ford");       // A4 moves into the open group
    installs.model.item(1, 2)->setData(2030, Qt::DisplayRole);  // Fiesta moves to another year
    installs.grid.SortByColumn(1, Qt::DescendingOrder);
    installs.grid.SortByColumn(0, Qt::DescendingOrder);
    // Switching the filter off again brings the other makes back, so rows both leave and return
    // under the tester.
    installs.grid.SetColumnFilter({"Make", {"Ford"}, std::nullopt});
    installs.grid.SetFilterActive(false);
    installs.model.removeRows(1, 2);  // Fiesta and A4 go
    EXPECT_EQ(view->currentIndex().data().toString(), "Focus");
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    ExpectViewInStep(installs.grid);

    // Columns coming and going keep the groups on their columns.
    installs.model.insertColumn(0);
    EXPECT_EQ(installs.grid.GroupedColumns(), QList<int>({1, 3}));
    installs.model.removeColumn(0);
    EXPECT_EQ(installs.grid.GroupedColumns(), QList<int>({0, 2}));
    EXPECT_TRUE(installs.Rows().first().startsWith("Make: "));
    // Make drops out of the grouping and Year, until now column 2, carries on as column 1 and
    // becomes the outer group.
    installs.model.removeColumn(0);  // the outer grouped column goes
    EXPECT_EQ(installs.grid.GroupedColumns(), QList<int>({1}));
    EXPECT_TRUE(installs.Rows().first().startsWith("Year: "));
    ExpectViewInStep(installs.grid);
    installs.model.removeColumn(1);  // and the last one
    EXPECT_FALSE(installs.grid.GroupingModel()->IsGrouped());
    EXPECT_EQ(view->model()->rowCount(), installs.model.rowCount());
    ExpectViewInStep(installs.grid);

    installs.grid.GroupByColumn(0);
    installs.model.setRowCount(0);
    EXPECT_EQ(view->model()->rowCount(), 0);
    installs.model.clear();
    EXPECT_EQ(view->model()->columnCount(), 0);
    ExpectViewInStep(installs.grid);
    EXPECT_TRUE(contract.Failures().isEmpty()) << contract.Failures().join('\n').toStdString();
}

// Rows filled in one batch group as they would one by one; every group,
// nested ones included, opens in one change, and the data rows are counted
// past the group rows.
TEST(GridGroupingTest, ABatchFillGroupsAndOpensAsRowByRow)
{
    // Makes that are numbers sort as numbers, before and among the names.
    const struct {
        const char *make;
        const char *name;
        int year;
    } fill[] = {{"Saab", "900", 1994}, {"10", "Ten", 2001}, {"Audi", "Quattro", 1985}, {"4", "Four", 1999},
                {"Audi", "TT", 2001}, {"Saab", "9-3", 2001}, {"Zastava", "Yugo", 1985}, {"4", "Quad", 2001}};
    // Builds the same grid in two ways: all rows within one change and opened together, or row by
    // row with each group opened singly. The results are compared below.
    const auto filled = [&](bool batch) {
        auto installs = std::make_unique<InstallsGrid>();
        installs->model.setRowCount(0);
        installs->grid.GroupByColumn(0);
        installs->grid.GroupByColumn(2);
        GridGroupingModel *grouping = installs->grid.GroupingModel();
        int layouts = 0;
        // Counted only while `layouts` lives.
        const QObject counting;
        QObject::connect(grouping, &QAbstractItemModel::layoutChanged, &counting, [&layouts] { ++layouts; });
        if (batch)
            grouping->BeginChange();
        for (const auto &row : fill)
            installs->Add(row.make, row.name, row.year, 1);
        if (batch) {
            grouping->EndChange();
            // Eight added rows cause a single layout change, and opening all groups adds one more,
            // which makes two.
            EXPECT_EQ(layouts, 1);
            installs->grid.SetAllGroupsExpanded(true);
            EXPECT_EQ(layouts, 2);
        } else {
            // Goes from the bottom up, because opening a group adds rows only below it and leaves
            // the numbers still to be visited valid.
            for (int row = grouping->rowCount() - 1; row >= 0; --row)
                if (installs->grid.IsGroupRow(row))
                    installs->grid.SetGroupExpanded(row, true, true);
        }
        return installs;
    };
    const auto batch = filled(true);
    EXPECT_EQ(batch->Rows(), filled(false)->Rows());
    // As numbers 4 comes before 10, where text would put "10" first. Inside Saab the years decide,
    // so "900" (1994) precedes "9-3" (2001).
    EXPECT_EQ(batch->Rows(),
              QStringList({"Make: 4 (2)", "Year: 1999 (1)", "Four", "Year: 2001 (1)", "Quad", "Make: 10 (1)",
                           "Year: 2001 (1)", "Ten", "Make: Audi (2)", "Year: 1985 (1)", "Quattro",
                           "Year: 2001 (1)", "TT", "Make: Saab (2)", "Year: 1994 (1)", "900", "Year: 2001 (1)", "9-3",
                           "Make: Zastava (1)", "Year: 1985 (1)", "Yugo"}));
    GridGroupingModel *grouping = batch->grid.GroupingModel();
    int dataRows = 0;
    // The counter moves on at data rows only: the first five rows, Make, Year, Four, Year, Quad,
    // give -1, -1, 0, -1, 1.
    for (int row = 0; row < grouping->rowCount(); ++row)
        EXPECT_EQ(grouping->DataRowOf(row), batch->grid.IsGroupRow(row) ? -1 : dataRows++) << row;

    // Closing them all leaves the outer groups, and opening a shown one opens it again.
    batch->grid.SetAllGroupsExpanded(false);
    EXPECT_EQ(batch->Rows(), QStringList({"Make: 4 (2)", "Make: 10 (1)", "Make: Audi (2)", "Make: Saab (2)",
                                          "Make: Zastava (1)"}));
    // Closing all reached the nested groups too, so opening Saab shows its years still closed.
    batch->grid.SetGroupExpanded(3, true);
    EXPECT_EQ(batch->Rows().mid(3, 4),
              QStringList({"Make: Saab (2)", "Year: 1994 (1)", "Year: 2001 (1)", "Make: Zastava (1)"}));
}

} // namespace

// A change that comes while the user is heard as the rows are grouped is
// not lost: the rows are grouped again when the change ends.
TEST(GridGroupingTest, AChangeWhileTheRowsAreGroupedInPartsCounts)
{
    InstallsGrid installs;
    installs.model.setRowCount(0);
    installs.grid.GroupByColumn(0);
    GridGroupingModel *grouping = installs.grid.GroupingModel();
    grouping->BeginChange();
    // Each of the 300 makes comes twice: "Make 000" holds Model 0 and Model 300. Padding to three
    // digits makes the text order match the numeric one.
    for (int i = 0; i < 600; ++i)
        installs.Add(QString("Make %1").arg(i % 300, 3, 10, QChar('0')), QString("Model %1").arg(i), 2000, 1);
    bool changed = false;
    // The callback runs while the rows are being prepared. The exchange lets only its first call
    // edit the model, moving Model 0 from "Make 000" to a make that sorts last.
    EXPECT_TRUE(grouping->PrepareRows([&] {
        if (!std::exchange(changed, true))
            installs.model.item(0, 0)->setText("Zz Last");
        return true;
    }));
    EXPECT_TRUE(changed) << "heard at least once";
    grouping->EndChange();
    installs.grid.SetAllGroupsExpanded(true);
    const QStringList rows = installs.Rows();
    // 600 cars and 301 headings, the 300 makes plus "Zz Last", make 901 rows. Had the edit been
    // lost there would be 900, with "Make 000" still counting 2.
    ASSERT_EQ(rows.size(), 901);
    EXPECT_EQ(rows.mid(0, 2), QStringList({"Make: Make 000 (1)", "Model 300"}));
    EXPECT_EQ(rows.mid(899), QStringList({"Make: Zz Last (1)", "Model 0"}));
}
