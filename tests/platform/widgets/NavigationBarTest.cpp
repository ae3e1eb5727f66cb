/*
 * Tests a navigation bar whose groups each have a button and a control holding links or a frame.
 * The fixture builds and shows a new bar with four groups for each test, which then clicks buttons
 * or calls the bar and checks which group is active, what is visible and which signals came.
 * Buttons are found by object name, so the names given to the groups in the setup are part of what
 * the tests rely on. Within a test the steps build on each other, so their order matters.
 */
#include "WidgetTestSupport.h"
#include "widgets/NavigationBar.h"

#include <QAction>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace korv;

namespace {

struct NavigationFixture : ::testing::Test {
    NavigationBar bar;
    QAction schedule{QStringLiteral("Install &Schedule")};
    QAction select{QStringLiteral("&Select a Vehicle")};
    // The doubled ampersand stands for a literal one, the single one marks the accelerator; the
    // link test needs both in one caption.
    QAction options{QStringLiteral("Sales && Sc&heduling Options")};
    NavigationGroup *tasks = nullptr;
    NavigationGroup *vehicles = nullptr;
    NavigationGroup *documents = nullptr;
    NavigationGroup *favorites = nullptr;
    // Turns null when the widget is deleted, which lets a test see that removing the group
    // destroys its frame.
    QPointer<QWidget> vehicleFrame;

    void SetUp() override
    {
        tasks = bar.AddGroup(QStringLiteral("KORV Shortcuts"), QIcon(), QStringLiteral("TasksGroup"));
        tasks->AddLink(&select);
        tasks->AddLink(&options);
        // Added last on purpose: the link test moves it from the end to the front.
        tasks->AddLink(&schedule);
        vehicles = bar.AddGroup(QStringLiteral("Vehicles"), QIcon(), QStringLiteral("VehiclesGroup"));
        vehicleFrame = new QWidget;
        vehicles->SetFrame(vehicleFrame);
        documents = bar.AddGroup(QStringLiteral("Technical Diagrams"), QIcon(), QStringLiteral("DocumentsGroup"));
        favorites = bar.AddGroup(QStringLiteral("Favorite Vehicles"), QIcon(), QStringLiteral("FavoritesGroup"));
        // The collapse test expects this width of 260 again after expanding.
        bar.resize(260, 600);
        bar.show();
        // Lets the pending show and layout events run before a test looks at visibility or clicks.
        QCoreApplication::processEvents();
    }

    QToolButton *GroupButton(const char *group) const
    {
        // Gives nullptr when no button has that name, which the test for hidden groups uses as its
        // check.
        return bar.findChild<QToolButton *>(QString::fromLatin1(group) + QStringLiteral("Button"));
    }
};

} // namespace

TEST_F(NavigationFixture, TheActiveGroupShowsItsControlAndItsFrame)
{
    // No test code has chosen a group yet: the first one added is active from the start.
    EXPECT_EQ(bar.ActiveGroup(), tasks);
    QSignalSpy changed(&bar, &NavigationBar::ActiveGroupChanged);
    QTest::mouseClick(GroupButton("VehiclesGroup"), Qt::LeftButton);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(bar.ActiveGroup(), vehicles);
    EXPECT_TRUE(vehicleFrame->isVisible());
    EXPECT_EQ(vehicleFrame->parentWidget(), vehicles->Control());
    EXPECT_FALSE(tasks->Control()->isVisible());
    EXPECT_TRUE(GroupButton("VehiclesGroup")->isChecked());
    EXPECT_FALSE(GroupButton("TasksGroup")->isChecked());
}

TEST_F(NavigationFixture, AtMostThreeLargeGroupButtonsTheRestSmall)
{
    // With four groups in the order they were added, this one is third, the last to get a large
    // button, and the favorites are fourth.
    EXPECT_EQ(GroupButton("DocumentsGroup")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(GroupButton("FavoritesGroup")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Moving a group to index 1 moves its button with it.
    bar.MoveGroup(favorites, 1);
    EXPECT_EQ(bar.IndexOf(favorites), 1);
    EXPECT_EQ(GroupButton("FavoritesGroup")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The order is now tasks, favorites, vehicles, documents, so this group has dropped to fourth
    // place and lost its large button.
    EXPECT_EQ(GroupButton("DocumentsGroup")->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(NavigationFixture, CollapsesToAStripAndExpandsAgain)
{
    QSignalSpy collapsed(&bar, &NavigationBar::CollapsedChanged);
    bar.SetCollapsed(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.IsCollapsed());
    EXPECT_LT(bar.width(), 60);
    EXPECT_FALSE(tasks->Control()->isVisible());
    // Every visible group keeps a button in the strip.
    EXPECT_TRUE(GroupButton("FavoritesGroup")->isVisible());

    bar.findChild<QToolButton *>(QStringLiteral("CollapseButton"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.IsCollapsed());
    EXPECT_EQ(bar.width(), 260);
    EXPECT_TRUE(tasks->Control()->isVisible());
    // One signal for collapsing and one for expanding, though the first came from a call and the
    // second from a click.
    EXPECT_EQ(collapsed.size(), 2);
}

TEST_F(NavigationFixture, LinksShowCaptionsWithoutAcceleratorsAndRunTheirActions)
{
    QToolButton *link = tasks->LinkOf(&schedule);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Install Schedule"));
    // A doubled ampersand shows as one (the button escapes it again for drawing).
    EXPECT_EQ(tasks->LinkOf(&options)->text(), QStringLiteral("Sales && Scheduling Options"));

    tasks->MoveLink(&schedule, 0);
    // The order was select, options, schedule; moving the last to index 0 shifts the other two
    // down without swapping them.
    EXPECT_EQ(tasks->Links(), (QList<QAction *>{&schedule, &select, &options}));

    QSignalSpy run(&schedule, &QAction::triggered);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(run.size(), 1);
    // The link follows its action's visibility, with no call to the group.
    schedule.setVisible(false);
    EXPECT_FALSE(link->isVisible());
}

TEST_F(NavigationFixture, HidingOrRemovingTheActiveGroupActivatesTheNextVisibleOne)
{
    bar.SetActiveGroup(vehicles);
    // Hidden while another group is active, so that when the vehicles go too, only documents and
    // favorites are left to choose from.
    tasks->SetVisible(false);
    // The button of a hidden group can no longer be found at all, rather than being found but
    // invisible.
    EXPECT_EQ(GroupButton("TasksGroup"), nullptr);
    vehicles->SetVisible(false);
    EXPECT_EQ(bar.ActiveGroup(), documents);

    bar.SetActiveGroup(documents);
    bar.RemoveGroup(documents);
    EXPECT_EQ(bar.ActiveGroup(), favorites);
    vehicles->SetVisible(true);
    bar.RemoveGroup(vehicles);
    // Checked without running the event loop, so the frame must be gone by the time RemoveGroup
    // returns.
    EXPECT_TRUE(vehicleFrame.isNull());
    // The tasks group is still hidden but counts here, along with the favorites.
    EXPECT_EQ(bar.Groups().size(), 2);
}

// A frame maker runs when the group is first shown, once, and its frame
// takes the place it would have had if set at once (above links added
// later). A maker that declines or throws is asked again next time.
TEST_F(NavigationFixture, AFrameMakerRunsWhenItsGroupIsFirstShown)
{
    int made = 0;
    bool decline = true;
    bool fail = false;
    // The maker reads the flags by reference, so the test changes its answer between calls: first
    // it declines, then throws, then makes a frame.
    documents->SetFrameMaker([&]() -> QWidget * {
        if (fail)
            throw std::runtime_error("cannot make the frame");
        if (decline)
            return nullptr;
        ++made;
        auto *frame = new QWidget;
        frame->setObjectName(QStringLiteral("DocumentsFrame"));
        return frame;
    });
    // Added before the frame exists, so that the check for layout index 0 later proves the frame
    // goes above it.
    documents->AddLink(&select);
    EXPECT_TRUE(documents->FramePending());
    EXPECT_EQ(documents->Frame(), nullptr);

    bar.SetActiveGroup(documents);
    // Activating the group asked the maker, which returned nullptr, so the frame stays pending.
    EXPECT_TRUE(documents->FramePending());
    fail = true;
    EXPECT_THROW(documents->MakeFrame(), std::runtime_error);
    EXPECT_TRUE(documents->FramePending());
    fail = decline = false;

    // The documents group is already active; leaving it first makes the next click show it anew
    // and ask the maker again.
    QTest::mouseClick(GroupButton("TasksGroup"), Qt::LeftButton);
    QTest::mouseClick(GroupButton("DocumentsGroup"), Qt::LeftButton);
    QWidget *frame = documents->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(documents->FramePending());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(documents->Control()->layout()->indexOf(frame), 0);
    // Once the frame exists, this returns it without running the maker; the count of 1 below
    // confirms it.
    EXPECT_EQ(documents->MakeFrame(), frame);
    bar.SetActiveGroup(tasks);
    bar.SetActiveGroup(documents);
    EXPECT_EQ(made, 1);

    // A frame set outright replaces a pending one, which is never made.
    favorites->SetFrameMaker([&]() -> QWidget * {
        ++made;
        return new QWidget;
    });
    auto *own = new QWidget;
    favorites->SetFrame(own);
    EXPECT_FALSE(favorites->FramePending());
    bar.SetActiveGroup(favorites);
    EXPECT_EQ(favorites->Frame(), own);
    EXPECT_EQ(made, 1);
}
