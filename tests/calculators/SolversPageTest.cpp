/*
 * Drives the calculators page from its three ways in, the tree, the list and the favourites, first
 * alone and then inside the main window. A category fills the list on the category sheet, while a
 * calculator gets a sheet of its own that is found again on later requests. The tests therefore
 * compare sheet pointers and sheet counts after each step. In the window tests the page and the
 * tree also have to follow each other's selection. Those tests change tables shared by the whole
 * program, so a guard object saves and restores them.
 */
#include "CalculatorsUi.h"
#include "MainFormTables.h"
#include "fMain.h"
#include "fMeasurementSolvers.h"
#include "fSolverCategories.h"
#include "fSolverList.h"
#include "kxCategoryFavorites.h"
#include "fSolvers.h"
#include "uPageControl.h"
#include "uSolverTree.h"
#include "widgets/DataGrid.h"
#include "widgets/NavigationBar.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// Each test gets a new page without a parent. Tests that click have to size and show it first,
// because the click positions come from the laid out view.
class SolversPageTest : public ::testing::Test {
protected:
    // Names and types as the list shows them, top to bottom.
    QStringList Rows(int column) const
    {
        QStringList rows;
        // Reads the model the view itself uses, so the rows come in the order the user sees.
        const QAbstractItemModel *model = m_page.SolversList()->SolversGrid()->View()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, column).data().toString();
        return rows;
    }
    void DoubleClickRow(int row)
    {
        QTableView *view = m_page.SolversList()->SolversGrid()->View();
        // A list that was just filled is laid out by pending events; before that the row's
        // rectangle could be out of date.
        QApplication::processEvents();
        const QRect rect = view->visualRect(view->model()->index(row, TSolversList::NameColumn));
        // A real double click starts with a click, which the view's double
        // click needs to have seen.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Gives -1 for a name that is not listed, and a click on that row then hits no item.
    int RowOf(const QString &name) const { return int(Rows(TSolversList::NameColumn).indexOf(name)); }

    TSolversPage m_page{nullptr};
};

TEST_F(SolversPageTest, ACategoryListsItsSubCategoriesFirst)
{
    m_page.resize(600, 400);
    m_page.show();
    m_page.SelectCategoryNode(1);
    EXPECT_EQ(Rows(TSolversList::NameColumn), QStringList({"Circuits", "Ohm's Law", "Passive Crossovers",
                                                           "Two Way Crossovers", "Resistor Color Codes"}));
    // The type is the name of the listed category, followed by "Category" for a row that has
    // children and "Solver" for one that has none.
    EXPECT_EQ(Rows(TSolversList::TypeColumn),
              QStringList({"Electricity Category", "Electricity Category", "Electricity Category",
                           "Electricity Category", "Electricity Solver"}));
    m_page.SelectCategoryNode(13);
    EXPECT_EQ(Rows(TSolversList::NameColumn),
              QStringList({"Enclosure Volume", "Fraction to Decimal", "Metric Conversions", "Port Length"}));
    EXPECT_EQ(m_page.PageControl()->ActiveSheet(), m_page.CategorySheet());
    EXPECT_FALSE(m_page.PageControl()->TabsVisible());
    // The first row is the current one.
    EXPECT_EQ(m_page.SolversList()->SolversGrid()->View()->currentIndex().row(), 0);
    EXPECT_FALSE(m_page.SolversList()->SolversGrid()->IsColumnVisible(TSolversList::SolverIdColumn));
    EXPECT_FALSE(m_page.SolversList()->SolversGrid()->IsColumnVisible(TSolversList::HasChildrenColumn));
}

TEST_F(SolversPageTest, TreeListAndFavouriteOpenOneSheet)
{
    m_page.resize(600, 400);
    m_page.show();
    // From the tree: the node's own selection.
    m_page.SelectCategoryNode(14);
    // The category sheet counts too, so one open calculator makes 2.
    ASSERT_EQ(m_page.PageControl()->SheetCount(), 2);
    // Kept so that the later steps can tell the same sheet from a new one of the same class.
    TTabSheet *sheet = m_page.PageControl()->ActiveSheet();
    EXPECT_NE(qobject_cast<TPortLengthSolver *>(sheet->Page()), nullptr);

    // From the list.
    m_page.SelectCategoryNode(13);
    EXPECT_EQ(m_page.PageControl()->ActiveSheet(), m_page.CategorySheet());
    DoubleClickRow(RowOf(QStringLiteral("Port Length")));
    EXPECT_EQ(m_page.PageControl()->SheetCount(), 2);
    EXPECT_EQ(m_page.PageControl()->ActiveSheet(), sheet);

    // From a favourite, whose code is compared without regard to case.
    m_page.PageControl()->SetActiveSheet(m_page.CategorySheet());
    m_page.OpenSolver(solvers::FindSolverFavorite(QStringLiteral("ps;14")));
    EXPECT_EQ(m_page.PageControl()->SheetCount(), 2);
    EXPECT_EQ(m_page.PageControl()->ActiveSheet(), sheet);
    // The calculator's sheet comes after the category sheet at index 0. A class that was never
    // opened gives -1, and asking for it opens nothing.
    EXPECT_EQ(m_page.FindSolverSheet(&TPortLengthSolver::staticMetaObject), 1);
    EXPECT_EQ(m_page.FindSolverSheet(&TMetricSolver::staticMetaObject), -1);
}

TEST_F(SolversPageTest, DoubleClickingACategoryRowListsItsChildren)
{
    m_page.resize(600, 400);
    m_page.show();
    QList<int> selected;
    // Stands in for the tree: it notes the id the page asks for, lists that category as the tree's
    // selection would, and reports success.
    m_page.SelectTreeNode = [this, &selected](int id) {
        selected << id;
        m_page.SelectCategoryNode(id);
        return true;
    };
    m_page.SelectCategoryNode(13);
    DoubleClickRow(RowOf(QStringLiteral("Enclosure Volume")));
    // One request only, although the double click is sent as a single click followed by a double
    // one.
    EXPECT_EQ(selected, QList<int>({16}));
    EXPECT_EQ(Rows(TSolversList::NameColumn), QStringList({"Wedge Enclosures", "Cylindrical", "Rectangular"}));
    EXPECT_EQ(Rows(TSolversList::TypeColumn),
              QStringList({"Enclosure Volume Category", "Enclosure Volume Solver", "Enclosure Volume Solver"}));
    // A row that is a category must not open a sheet.
    EXPECT_EQ(m_page.PageControl()->SheetCount(), 1);
    EXPECT_EQ(m_page.PageControl()->ActiveSheet(), m_page.CategorySheet());
}

TEST(SolverClassTableTest, PairsEveryCalculatorIdWithItsClass)
{
    // Ids must rise strictly from above 0, which also rules out duplicates.
    int previous = 0;
    for (const TSolverClass &entry : SolverClassTable()) {
        EXPECT_GT(entry.Id, previous);
        previous = entry.Id;
        // Only nodes without children may have a calculator class, and each id has to exist in the
        // tree.
        EXPECT_FALSE(solvers::SolverHasChildren(entry.Id)) << entry.Id;
        EXPECT_NE(solvers::FindSolverNode(entry.Id), nullptr) << entry.Id;
    }
    EXPECT_EQ(SolverClassTable().size(), 21u);
    // Id 1 is the Electricity category and 99 is not in the table; both give null and not some
    // default class.
    EXPECT_EQ(TSolversPage::FindSolverClass(1), nullptr);
    EXPECT_EQ(TSolversPage::FindSolverClass(99), nullptr);
}

// Restores the main window's tables after the registration.
class ScopedTables {
public:
    // Copies both tables, so the object has to be made before the registration changes them.
    ScopedTables() : m_pages(PageTable()), m_groups(NavigationGroupTable()) {}
    ~ScopedTables()
    {
        PageTable() = m_pages;
        NavigationGroupTable() = m_groups;
    }

private:
    std::vector<TkxPage> m_pages;
    std::vector<TNavigationGroupRow> m_groups;
};

// Answers OK to task dialogs, so that none waits for a user during the test.
TaskDialogResult AnswerOk(const TaskDialog &)
{
    TaskDialogResult result;
    result.modalResult = mrOk;
    return result;
}

TEST(SolversPageWindowTest, TheRegisteredPageOpensInTheMainWindowAndShowsItsGroup)
{
    // Declared first and so destroyed last: the form is gone before the tables get their old rows
    // back.
    ScopedTables tables;
    ScopedTaskDialogAnswerer answerer(AnswerOk);
    RegisterCalculatorsUi();
    // Made after the registration, so that the calculators' page and group are already in the
    // tables.
    TMainForm form;
    auto *page = form.OpenPage<TSolversPage>();
    ASSERT_NE(page, nullptr);
    page->PageActivated();
    EXPECT_EQ(form.GetNavigationBar()->ActiveGroup(), form.Group(QStringLiteral("SolversGroup")));
    page->OpenSolver(26);
    EXPECT_EQ(page->PageControl()->SheetCount(), 2);
}

TEST(SolversPageWindowTest, TheCalculatorTreeOpensThePageAndKeepsFavourites)
{
    ScopedTables tables;
    ScopedTaskDialogAnswerer answerer(AnswerOk);
    RegisterCalculatorsUi();
    TMainForm form;
    NavigationGroup *group = form.Group(QStringLiteral("SolversGroup"));
    auto *frame = qobject_cast<TSolverCategoriesFrame *>(TMainForm::GroupFrame(group));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(group->Caption(), QStringLiteral("Installer Toolbox"));

    // The first activation builds the tree, selects "Electricity" and lists it.
    frame->GroupActivated();
    ASSERT_NE(frame->CategoryTree()->SelectedNode(), nullptr);
    EXPECT_EQ(frame->CategoryTree()->SelectedNode()->text(0), QStringLiteral("Electricity"));
    auto *page = qobject_cast<TSolversPage *>(form.GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageControl()->ActiveSheet(), page->CategorySheet());
    // The same five rows that selecting node 1 gives on the page alone.
    EXPECT_EQ(page->SolversList()->SolversGrid()->View()->model()->rowCount(), 5);

    // A calculator opened on the page selects its node in the tree.
    page->OpenSolver(14);
    // Here the selection travels from the page to the tree, the opposite way to the activation
    // above.
    EXPECT_EQ(frame->CategoryTree()->SelectedNode()->Data.SolverId(), 14);
    ASSERT_EQ(page->PageControl()->SheetCount(), 2);
    TTabSheet *portSheet = page->PageControl()->ActiveSheet();

    // The node as a favourite, stored under its own key, opens the same sheet.
    ASSERT_NE(frame->AddFavoriteFromNode(frame->CategoryTree()->SelectedNode()), nullptr);
    ASSERT_EQ(frame->FavoriteList()->GetCount(), 1);
    EXPECT_EQ(frame->FavoriteList()->GetItem(0)->CategoryPath, QStringLiteral("PS;14"));
    // Moves the page back to the category sheet, so that the favourite has to switch sheets and
    // not just find its own already active.
    ASSERT_TRUE(frame->SelectSolver(1));
    EXPECT_EQ(page->PageControl()->ActiveSheet(), page->CategorySheet());
    frame->OpenFavorite(frame->FavoritesTree()->topLevelItem(0));
    EXPECT_EQ(page->PageControl()->SheetCount(), 2);
    EXPECT_EQ(page->PageControl()->ActiveSheet(), portSheet);
    // The favourite keeps the selection; the tree's goes.
    EXPECT_EQ(frame->CategoryTree()->SelectedNode(), nullptr);
    // An id that is not in the tree is refused with false.
    EXPECT_FALSE(frame->SelectSolver(999));
}

} // namespace
} // namespace korv::test
