// The vehicle selection and browse pages in the main window, against the
// test services as a server library.

#include "VehiclePagesFixture.h"
#include "GridEdgeLines.h"

#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"
#include "fBrowse.h"
#include "fSelect.h"
#include "kxUsers_Intf.h"
#include "kxVehicleList.h"
#include "qelSettings.h"
#include "uImageEx.h"
#include "uVehicleSelectors.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace korv::test {
namespace {

class VehiclePagesTest : public VehiclePagesFixture {
protected:
    TSelectPage *OpenSelectPage()
    {
        auto *page = m_form->OpenPage<TSelectPage>();
        EXPECT_TRUE(page);
        return page;
    }
    TBrowsePage *OpenBrowsePage()
    {
        auto *page = m_form->OpenPage<TBrowsePage>();
        EXPECT_TRUE(page);
        return page;
    }

    static QStringList Texts(TSelectPage *page)
    {
        QStringList texts;
        for (int level = 0; level < TVehicleSelectors::LevelCount; ++level)
            texts << page->Selectors()->Selector(level)->Text();
        return texts;
    }
    // As the user picks an entry from a box.
    static void Choose(QComboBox *box, const QString &caption)
    {
        const int index = box->findText(caption);
        ASSERT_GE(index, 0) << qPrintable(caption);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static QList<int> SourceVehicles(TBrowsePage *page)
    {
        QList<int> ids;
        for (int row = 0; row < page->BrowseModel()->rowCount(); ++row)
            ids << page->BrowseModel()->index(row, TBrowsePage::VehicleIdColumn).data().toInt();
        return ids;
    }
    // The vehicle ids in the order the grid shows them, group rows skipped.
    static QList<int> ShownVehicles(TBrowsePage *page)
    {
        QList<int> ids;
        QAbstractItemModel *shown = page->BrowseGrid()->View()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            const int source = page->BrowseGrid()->SourceRow(row);
            if (source >= 0)
                ids << page->BrowseModel()->index(source, TBrowsePage::VehicleIdColumn).data().toInt();
        }
        return ids;
    }
    static void FocusViewRow(TBrowsePage *page, int row)
    {
        QTableView *view = page->BrowseGrid()->View();
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

TEST_F(VehiclePagesTest, PickingAMakeSelectsTheFirstChassisOfItsFirstBranch)
{
    CreateForm();
    TSelectPage *page = OpenSelectPage();
    QList<int> pageHeard;
    CountPageMessages(page->Receiver(), pageHeard);
    // Creating and activating the page announces nothing.
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_EQ(page->Box(TVehicleSelectors::MakeLevel)->count(), 5);

    Choose(page->Box(TVehicleSelectors::MakeLevel), "TOYOTA");
    EXPECT_EQ(Texts(page), QStringList({"TOYOTA", "CAMRY", "2015", "SEDAN", "LE", "LEFT HAND DRIVE"}));
    ASSERT_FALSE(m_announced.isEmpty());
    for (int id : std::as_const(m_announced))
        EXPECT_EQ(id, 210);
    EXPECT_EQ(SelectedVehicleId(), 210);
    EXPECT_EQ(BrowserState()->GetSelectedVehicle()->GetMake()->Make, "TOYOTA");
    // The page sent it and never heard it back.
    EXPECT_FALSE(pageHeard.contains(VehicleSelectedCode));
    // The selector bar followed the announcement.
    EXPECT_EQ(m_form->Selectors()->Selector(TVehicleSelectors::ModelLevel)->Text(), "CAMRY");

    // The years of a model come newest first.
    QStringList years;
    Choose(page->Box(TVehicleSelectors::ModelLevel), "CAMRY");
    for (int i = 0; i < page->Box(TVehicleSelectors::YearLevel)->count(); ++i)
        years << page->Box(TVehicleSelectors::YearLevel)->itemText(i);
    EXPECT_EQ(years, QStringList({"2015", "2012"}));
    EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.join('\n').toStdString();
}

// Which rows show, and where the display link goes, for each shape of a
// branch: the link is 36 pixels under the lowest visible box.
TEST_F(VehiclePagesTest, TrimAndChassisRowsShowOnlyWithAChoice)
{
    CreateForm();
    TSelectPage *page = OpenSelectPage();
    QComboBox *trim = page->Box(TVehicleSelectors::TrimLevel);
    QComboBox *chassis = page->Box(TVehicleSelectors::ChassisLevel);
    QComboBox *bodyType = page->Box(TVehicleSelectors::BodyTypeLevel);

    // One trim with one chassis: both rows hidden, the link under the body type.
    Choose(page->Box(TVehicleSelectors::MakeLevel), "TOYOTA");
    EXPECT_FALSE(trim->isVisibleTo(page));
    EXPECT_FALSE(chassis->isVisibleTo(page));
    EXPECT_FALSE(page->Label(TVehicleSelectors::TrimLevel)->isVisibleTo(page));
    EXPECT_EQ(page->DisplayLabel()->y(), bodyType->y() + 36);
    EXPECT_EQ(page->DisplayImage()->y(), page->DisplayLabel()->y());

    // Two trims, the chosen one with both sides: both rows, the chassis row
    // 32 pixels under the trim row.
    Choose(page->Box(TVehicleSelectors::MakeLevel), "FORD");
    Choose(page->Box(TVehicleSelectors::YearLevel), "2004");
    Choose(trim, "XLT");
    EXPECT_TRUE(trim->isVisibleTo(page));
    EXPECT_TRUE(chassis->isVisibleTo(page));
    EXPECT_EQ(chassis->y(), trim->y() + 32);
    EXPECT_EQ(page->Label(TVehicleSelectors::ChassisLevel)->y() - chassis->y(),
              page->Label(TVehicleSelectors::TrimLevel)->y() - trim->y());
    EXPECT_EQ(page->DisplayLabel()->y(), chassis->y() + 36);

    // Two trims, one chassis: the link under the trim box.
    Choose(trim, "LARIAT");
    EXPECT_TRUE(trim->isVisibleTo(page));
    EXPECT_FALSE(chassis->isVisibleTo(page));
    EXPECT_EQ(page->DisplayLabel()->y(), trim->y() + 36);
    EXPECT_EQ(SelectedVehicleId(), 103);

    // One trim with both sides: the chassis row takes the trim row's place.
    Choose(page->Box(TVehicleSelectors::MakeLevel), "TOYOTA");
    Choose(page->Box(TVehicleSelectors::ModelLevel), "HILUX");
    EXPECT_FALSE(trim->isVisibleTo(page));
    EXPECT_TRUE(chassis->isVisibleTo(page));
    EXPECT_EQ(chassis->y(), bodyType->y() + 32);
    EXPECT_EQ(page->DisplayLabel()->y(), chassis->y() + 36);
}

TEST_F(VehiclePagesTest, RefreshRebuildsTheBoxesWithoutAnnouncing)
{
    CreateForm();
    TSelectPage *page = OpenSelectPage();
    Choose(page->Box(TVehicleSelectors::MakeLevel), "HONDA");
    m_announced.clear();
    m_calls.clear();
    page->RefreshPage();
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(", ").toStdString();
    EXPECT_EQ(Texts(page), QStringList({"FORD", "F-150", "2006", "PICKUP", "XL", "LEFT HAND DRIVE"}));
    EXPECT_TRUE(m_form->Action("RefreshAction")->isEnabled() || !m_form->isVisible());
}

TEST_F(VehiclePagesTest, AnnouncedVehiclesMoveOnlyTheActivePage)
{
    CreateForm();
    TSelectPage *page = OpenSelectPage();
    kxVehicle2 hilux;
    hilux.VehicleID = 205;
    hilux.GetMake()->Make = "Toyota";
    hilux.GetModel()->Model = "Hilux";
    hilux.Year = 2012;
    hilux.GetBodyType()->BodyType = "Pickup";
    hilux.Trim = "SR5";
    hilux.RightHandDrive = true;
    m_announced.clear();
    ApplicationServices()->GetMessageDispatcher()->Dispatch(VehicleSelectedCode, &hilux, nullptr);
    EXPECT_EQ(Texts(page), QStringList({"TOYOTA", "HILUX", "2012", "PICKUP", "SR5", "RIGHT HAND DRIVE"}));
    // Following it announced nothing more.
    EXPECT_EQ(m_announced, QList<int>({205}));

    // Behind another page the boxes stay; activation brings them along.
    OpenBrowsePage();
    kxVehicle2 civic;
    civic.VehicleID = 201;
    civic.GetMake()->Make = "HONDA";
    civic.GetModel()->Model = "CIVIC";
    civic.Year = 2010;
    civic.GetBodyType()->BodyType = "SEDAN";
    civic.Trim = "LX";
    BrowserState()->GetSelectedVehicle()->Assign(&civic);
    ApplicationServices()->GetMessageDispatcher()->Dispatch(VehicleSelectedCode, &civic, nullptr);
    EXPECT_EQ(Texts(page).first(), "TOYOTA");
    m_form->ShowPage<TSelectPage>();
    EXPECT_EQ(Texts(page), QStringList({"HONDA", "CIVIC", "2010", "SEDAN", "LX", "LEFT HAND DRIVE"}));
}

TEST_F(VehiclePagesTest, BrowsingAMakeListsItsVehiclesByModelNewestFirst)
{
    CreateForm();
    TBrowsePage *page = OpenBrowsePage();
    EXPECT_EQ(page->BrowseModel()->rowCount(), 0);
    EXPECT_TRUE(m_announced.isEmpty());
    QList<int> pageHeard;
    CountPageMessages(page->Receiver(), pageHeard);

    m_calls.clear();
    Choose(page->MakeComboBox(), "HONDA");
    EXPECT_EQ(m_calls.size(), 1) << m_calls.join(", ").toStdString();
    EXPECT_EQ(m_reloads, 1);
    // Newest year first; within a year body type, then trim.
    EXPECT_EQ(ShownVehicles(page), QList<int>({202, 201, 28001, 28002}));
    EXPECT_TRUE(page->BrowseGrid()->IsGroupRow(0));
    EXPECT_EQ(page->BrowseGrid()->View()->model()->index(0, 0).data(GridGroupingModel::GroupTextRole).toString(),
              "Model: CIVIC (4)");
    // The first row is the selected vehicle, announced; the page heard
    // neither of its own messages.
    EXPECT_EQ(m_announced, QList<int>({202}));
    EXPECT_EQ(SelectedVehicleId(), 202);
    EXPECT_TRUE(pageHeard.isEmpty());
    // Moving through the rows announces each.
    FocusViewRow(page, 2);
    FocusViewRow(page, 3);
    EXPECT_EQ(m_announced, QList<int>({202, 201, 28001}));
    EXPECT_EQ(BrowserState()->GetSelectedVehicle()->Trim, "LX");
    EXPECT_EQ(BrowserState()->GetSelectedVehicle()->Year, 2008);
    EXPECT_EQ(BrowserState()->GetSelectedVehicle()->GetMake()->Make, "HONDA");

    // The Year filter lists the newest year first.
    EXPECT_EQ(page->BrowseGrid()->ColumnValues(TBrowsePage::YearColumn), QStringList({"2010", "2008", "2006"}));

    // A second visit reuses the make's tree.
    m_calls.clear();
    page->RefreshPage();
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_EQ(m_reloads, 1);
}

TEST_F(VehiclePagesTest, TheChassisColumnShowsOnlyForMakesWithBothSides)
{
    CreateForm();
    TBrowsePage *page = OpenBrowsePage();
    // Columns are offered in the header menu with the advanced grids.
    ApplicationServices()->GetSettings()->SetBoolean("AdvancedGrids", true);
    page->ApplySettings();
    const auto offered = [page](const QString &caption) {
        std::unique_ptr<QMenu> menu(page->BrowseGrid()->CreateHeaderMenu(TBrowsePage::YearColumn));
        for (QAction *action : menu->actions()) {
            if (action->text() == caption)
                return true;
        }
        return false;
    };
    struct Case {
        const char *make;
        bool chassis;
    } cases[] = {{"HONDA", false}, {"TOYOTA", true}, {"VOLKSWAGEN", false}, {"FORD", true}};
    for (const Case &each : cases) {
        Choose(page->MakeComboBox(), each.make);
        EXPECT_EQ(page->BrowseGrid()->IsColumnVisible(TBrowsePage::ChassisColumn), each.chassis) << each.make;
        EXPECT_EQ(offered("Chassis"), each.chassis) << each.make;
        EXPECT_FALSE(offered("Vehicle Id"));
        EXPECT_FALSE(offered("Model Id"));
        EXPECT_FALSE(offered("Body Type Id"));
        EXPECT_TRUE(offered("Date Created"));
    }
    // The chassis text of a right-hand drive row, and the trim that was empty.
    Choose(page->MakeComboBox(), "FORD");
    const int row = int(SourceVehicles(page).indexOf(102));
    ASSERT_GE(row, 0);
    EXPECT_EQ(page->BrowseModel()->index(row, TBrowsePage::ChassisColumn).data().toString(), "RIGHT HAND DRIVE");
    const int focus = int(SourceVehicles(page).indexOf(110));
    EXPECT_EQ(page->BrowseModel()->index(focus, TBrowsePage::TrimLevelColumn).data().toString(), " ");
    EXPECT_EQ(page->BrowseModel()->index(row, TBrowsePage::CreatedColumn).data().toDate(),
              QDate(2019, 3, 1));
}

TEST_F(VehiclePagesTest, PrintingNeedsTheEditRight)
{
    CreateForm();
    TBrowsePage *page = OpenBrowsePage();
    kxLoginResult19 *login = ApplicationServices()->GetSessionManager()->LoginResult();
    for (bool canEdit : {true, false}) {
        login->CanEdit = canEdit;
        EXPECT_EQ(page->CanPrint(), canEdit);
    }
}

// The first browse of a make rebuilds its tree: a select page showing that
// make falls back to its first vehicle, and one that no longer hears the
// dispatcher looks its nodes up by id instead of reading freed ones.
TEST_F(VehiclePagesTest, AMakesFirstBrowseRefillsTheSelectPage)
{
    CreateForm();
    TSelectPage *select = OpenSelectPage();
    Choose(select->Box(TVehicleSelectors::MakeLevel), "FORD");
    Choose(select->Box(TVehicleSelectors::YearLevel), "2004");
    Choose(select->Box(TVehicleSelectors::TrimLevel), "XLT");
    Choose(select->Box(TVehicleSelectors::ChassisLevel), "RIGHT HAND DRIVE");
    EXPECT_EQ(SelectedVehicleId(), 102);

    // The browse page follows the selected vehicle into its make, the
    // make's first browse.
    m_announced.clear();
    TBrowsePage *browse = OpenBrowsePage();
    EXPECT_EQ(m_reloads, 1);
    ASSERT_TRUE(browse->FocusedRow());
    EXPECT_EQ(browse->FocusedRow()->VehicleId, 102);
    // The select page refilled from the new tree without announcing.
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_EQ(Texts(select), QStringList({"FORD", "F-150", "2006", "PICKUP", "XL", "LEFT HAND DRIVE"}));
    EXPECT_EQ(SelectedVehicleId(), 102);
}

TEST_F(VehiclePagesTest, AStaleSelectPageFindsItsNodesById)
{
    CreateForm();
    TSelectPage *select = OpenSelectPage();
    Choose(select->Box(TVehicleSelectors::MakeLevel), "FORD");
    Choose(select->Box(TVehicleSelectors::YearLevel), "2004");
    ApplicationServices()->GetMessageDispatcher()->RemoveReceiver(select->Receiver());

    TBrowsePage *browse = OpenBrowsePage();
    Choose(browse->MakeComboBox(), "FORD");
    // The select page kept its lists; changing them reads the new tree.
    EXPECT_EQ(Texts(select).mid(0, 3), QStringList({"FORD", "F-150", "2004"}));
    m_form->ShowPage<TSelectPage>();
    m_announced.clear();
    Choose(select->Box(TVehicleSelectors::YearLevel), "2006");
    EXPECT_EQ(m_announced, QList<int>({104}));
    Choose(select->Box(TVehicleSelectors::ModelLevel), "FOCUS");
    EXPECT_EQ(m_announced.last(), 111);
}

TEST_F(VehiclePagesTest, ActivatingABrowsePageFocusesTheSelectedVehicle)
{
    CreateForm();
    TSelectPage *select = OpenSelectPage();
    Choose(select->Box(TVehicleSelectors::MakeLevel), "TOYOTA");
    Choose(select->Box(TVehicleSelectors::ModelLevel), "HILUX");
    Choose(select->Box(TVehicleSelectors::ChassisLevel), "LEFT HAND DRIVE");
    EXPECT_EQ(SelectedVehicleId(), 206);
    m_announced.clear();
    TBrowsePage *browse = OpenBrowsePage();
    EXPECT_EQ(browse->MakeComboBox()->currentText(), "TOYOTA");
    ASSERT_TRUE(browse->FocusedRow());
    EXPECT_EQ(browse->FocusedRow()->VehicleId, 206);
    // Following the selection announced nothing.
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_EQ(SelectedVehicleId(), 206);
}

TEST_F(VehiclePagesTest, TheBrowseGridLinesItsRightEdgesAndItsMenuFollowsTheAdvancedGrids)
{
    CreateForm();
    m_form->resize(1100, 800);
    m_form->show();
    TBrowsePage *page = OpenBrowsePage();
    Choose(page->MakeComboBox(), "HONDA");
    // The columns take the width once the resizes are done.
    QTableView *view = page->BrowseGrid()->View();
    for (int wait = 0; wait < 100 && view->horizontalHeader()->length() != view->viewport()->width(); ++wait)
        QTest::qWait(10);
    // The last visible column and the trim line under the row end in a
    // line of the button-shadow colour.
    const QRgb shadow = view->palette().color(QPalette::Dark).rgb();
    const auto [cell, preview] = RightEdgeColors(page->BrowseGrid(), 1);
    EXPECT_EQ(cell, shadow);
    EXPECT_EQ(preview, shadow);

    // The grid's popup menu only with the advanced grids.
    ApplicationServices()->GetSettings()->SetBoolean("AdvancedGrids", false);
    page->ApplySettings();
    EXPECT_FALSE(page->BrowseGrid()->PopupMenu());
    ApplicationServices()->GetSettings()->SetBoolean("AdvancedGrids", true);
    page->ApplySettings();
    EXPECT_TRUE(page->BrowseGrid()->PopupMenu());
    ApplicationServices()->GetSettings()->SetBoolean("AdvancedGrids", false);
}

} // namespace
} // namespace korv::test
