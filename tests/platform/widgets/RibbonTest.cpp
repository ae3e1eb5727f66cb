/*
 * Builds a shown ribbon of four tabs with one group of five buttons, then checks it from outside
 * through captions, button styles, geometry and signals. Each test gets its own ribbon from the
 * fixture and looks buttons up by their action, so an action's state is what links a command to
 * its widget. The narrowing tests resize the ribbon until the tab has a chosen width and let the
 * event loop lay it out before they read how the groups adapted. Reading geometry without that
 * step would give the old layout.
 */
#include "WidgetTestSupport.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonApplicationMenu.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korv;

namespace {

// Members are destroyed in reverse order, so the actions go before the ribbon that holds their
// buttons.
struct RibbonFixture : ::testing::Test {
    Ribbon ribbon;
    QAction back{QStringLiteral("&Back")};
    QAction forward{QStringLiteral("&Forward")};
    QAction home{QStringLiteral("&Home Page")};
    QAction refresh{QStringLiteral("&Refresh")};
    QAction goTo{QStringLiteral("&Go To")};

    void SetUp() override
    {
        // The tests address these tabs by index: 0 is Home, 1 Sales & Scheduling, 3 Help.
        for (const char *caption : {"Home", "Sales & Scheduling", "Installation", "Help"})
            ribbon.AddTab(QString::fromLatin1(caption));
        // The button's own object name is made from this one (BackAction gives BackActionButton),
        // so it is set before the button is added.
        back.setObjectName(QStringLiteral("BackAction"));
        // QAction does not own its menu; the ribbon as parent deletes it.
        back.setMenu(new QMenu(&ribbon));
        RibbonGroup *navigation = ribbon.Tab(0)->AddGroup(QStringLiteral("Navigation"), QStringLiteral("NavigationToolBar"));
        // The adding order matters to the layout test: two small buttons, a large one, a small
        // one, a large one.
        navigation->AddSmallButton(&back);
        navigation->AddSmallButton(&forward);
        navigation->AddLargeButton(&home);
        navigation->AddSmallButton(&goTo);
        navigation->AddLargeButton(&refresh);
        ribbon.resize(900, ribbon.sizeHint().height());
        ribbon.show();
        // Lets the pending show and layout events run, so that the tests read final geometry.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(RibbonFixture, TabsKeepTheirCaptionsAndSwitchPages)
{
    ASSERT_EQ(ribbon.Tabs().size(), 4);
    // Lookup takes the caption as it was given, with a single "&", although the tab bar shows it
    // doubled.
    RibbonTab *sales = ribbon.FindTab(QStringLiteral("Sales & Scheduling"));
    ASSERT_NE(sales, nullptr);
    // The tab bar must not turn "&" into an accelerator.
    EXPECT_EQ(ribbon.findChild<QTabBar *>()->tabText(1), QStringLiteral("Sales && Scheduling"));
    QSignalSpy changed(&ribbon, &Ribbon::CurrentTabChanged);
    ribbon.SetCurrentTab(sales);
    EXPECT_EQ(ribbon.CurrentTab(), sales);
    EXPECT_TRUE(sales->isVisible());
    EXPECT_FALSE(ribbon.Tab(0)->isVisible());
    ASSERT_EQ(changed.size(), 1);
}

TEST_F(RibbonFixture, ButtonsRunTheirActionsAndFollowTheirState)
{
    RibbonGroup *navigation = ribbon.Tab(0)->Group(0);
    QSignalSpy homeRun(&home, &QAction::triggered);
    QToolButton *homeButton = navigation->ButtonOf(&home);
    ASSERT_NE(homeButton, nullptr);
    EXPECT_EQ(homeButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QTest::mouseClick(homeButton, Qt::LeftButton);
    EXPECT_EQ(homeRun.size(), 1);

    // The test touches the action and not the button: enabling and visibility have to pass from
    // one to the other.
    home.setEnabled(false);
    EXPECT_FALSE(homeButton->isEnabled());
    refresh.setVisible(false);
    EXPECT_FALSE(navigation->ButtonOf(&refresh)->isVisible());
    refresh.setVisible(true);
    EXPECT_TRUE(navigation->ButtonOf(&refresh)->isVisible());
    // An action with a menu drops it down beside the button.
    EXPECT_EQ(navigation->ButtonOf(&back)->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(navigation->ButtonOf(&back)->objectName(), QStringLiteral("BackActionButton"));
}

TEST_F(RibbonFixture, SmallButtonsStackThreeToAColumnBetweenLargeOnes)
{
    RibbonGroup *navigation = ribbon.Tab(0)->Group(0);
    const QRect backBox = navigation->ButtonOf(&back)->geometry();
    const QRect forwardBox = navigation->ButtonOf(&forward)->geometry();
    const QRect homeBox = navigation->ButtonOf(&home)->geometry();
    const QRect goToBox = navigation->ButtonOf(&goTo)->geometry();
    EXPECT_EQ(backBox.left(), forwardBox.left());
    EXPECT_LT(backBox.top(), forwardBox.top());
    EXPECT_GT(homeBox.left(), backBox.left());
    // A large button takes the full height of a column that can hold three small ones, so it is
    // more than twice as high as one of them.
    EXPECT_GT(homeBox.height(), backBox.height() * 2);
    // A large button ends a column: "&Go To" starts a new one after "&Home Page".
    EXPECT_GT(goToBox.left(), homeBox.left());
    EXPECT_EQ(navigation->ItemCount(), 5);
}

TEST_F(RibbonFixture, GroupsCanBeInsertedEmptiedAndCaptionsHidden)
{
    RibbonTab *sales = ribbon.Tab(1);
    sales->AddGroup(QStringLiteral("Scheduling"));
    sales->AddGroup(QStringLiteral("Reporting"));
    // Inserted at index 1 it pushes Reporting to index 2, giving Scheduling, Sales, Reporting.
    RibbonGroup *salesGroup = sales->InsertGroup(1, QStringLiteral("Sales"), QStringLiteral("SalesBar"));
    QAction invoice(QStringLiteral("New Invoice"));
    salesGroup->AddSmallButton(&invoice);
    ASSERT_EQ(sales->Groups().size(), 3);
    EXPECT_EQ(sales->Group(1), salesGroup);
    EXPECT_EQ(sales->Group(2)->Caption(), QStringLiteral("Reporting"));

    salesGroup->Clear();
    EXPECT_EQ(salesGroup->ItemCount(), 0);
    // Clearing drops the button but not the action, which is a local of this test; the lookup then
    // answers null.
    EXPECT_EQ(salesGroup->ButtonOf(&invoice), nullptr);

    // Set before the next group exists, so the setting has to reach groups added later too.
    ribbon.SetShowGroupCaptions(false);
    RibbonGroup *later = ribbon.Tab(3)->AddGroup(QStringLiteral("Support"));
    // A child of a hidden page is never visible. The tab must be the current one, or the caption
    // check below would pass for the wrong reason.
    ribbon.SetCurrentTab(ribbon.Tab(3));
    EXPECT_FALSE(later->findChild<QWidget *>(QStringLiteral("GroupCaption"))->isVisible());
    sales->RemoveGroup(salesGroup);
    EXPECT_EQ(sales->Groups().size(), 2);
}

TEST_F(RibbonFixture, ApplicationMenuRunsACommandAndCloses)
{
    QAction options(QStringLiteral("&Application Options"));
    QAction exitAction(QStringLiteral("E&xit"));
    QAction print(QStringLiteral("&Print"));
    QAction recent(QStringLiteral("2004 FORD F-150"));
    RibbonApplicationMenu *menu = ribbon.ApplicationMenu();
    menu->AddAction(&print);
    menu->AddSeparator();
    menu->AddFooterAction(&options);
    menu->AddFooterAction(&exitAction);
    menu->SetExtraPaneCaption(QStringLiteral("Recent Vehicles"));
    menu->SetExtraPaneWidth(320);
    menu->AddExtraPaneAction(&recent);
    // Both spies are in place before the menu opens, so the opening itself is counted.
    QSignalSpy opening(menu, &RibbonApplicationMenu::AboutToShow);
    QSignalSpy printed(&print, &QAction::triggered);

    QTest::mouseClick(ribbon.ApplicationButton(), Qt::LeftButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(opening.size(), 1);
    EXPECT_EQ(menu->findChild<QWidget *>(QStringLiteral("ApplicationMenuExtraPane"))->width(), 320);
    EXPECT_EQ(menu->ExtraPaneActions(), QList<QAction *>{&recent});

    // Print is the first command button; the options and exit actions went to the footer.
    menu->CommandButtons().first()->click();
    EXPECT_EQ(printed.size(), 1);
    EXPECT_FALSE(menu->isVisible());

    menu->ClearExtraPane();
    EXPECT_TRUE(menu->ExtraPaneActions().isEmpty());
}

// A tab too narrow for its groups shows the rightmost ones' large buttons as
// small stacked ones first; given the room back, they return to large.
TEST_F(RibbonFixture, NarrowTabsReduceTheirRightmostGroupsFirst)
{
    RibbonTab *tab = ribbon.Tab(0);
    QAction organize{QStringLiteral("Organize Favorites")};
    QAction add{QStringLiteral("Add Favorite Vehicle")};
    RibbonGroup *favorites = tab->AddGroup(QStringLiteral("Favorite Vehicles"));
    favorites->AddLargeButton(&organize);
    favorites->AddLargeButton(&add);
    RibbonGroup *navigation = tab->Group(0);
    QCoreApplication::processEvents();   // the new group shows
    // The tab takes the ribbon's width, less its frame.
    const auto setTabWidth = [&](int width) {
        // Keeps the difference between ribbon and tab and changes the rest: with a ribbon of 900,
        // a tab of 890 and a wanted 500, the ribbon becomes 900 - 890 + 500 = 510.
        ribbon.resize(ribbon.width() - tab->width() + width, ribbon.height());
        QCoreApplication::processEvents();
    };
    // The width the tab asks for while no group is reduced; the widths below are counted from it.
    const int needed = tab->sizeHint().width();
    setTabWidth(needed + 50);
    EXPECT_FALSE(navigation->Reduced());
    EXPECT_FALSE(favorites->Reduced());

    // Room for the favourites only once they are reduced.
    const int full = favorites->sizeHint().width();
    // Reduced by hand for a moment to measure what that saves, then put back so that the tab makes
    // its own choice.
    favorites->SetReduced(true);
    const int saved = full - favorites->sizeHint().width();
    favorites->SetReduced(false);
    // With 60 saved the tab gets 30 too little. Reducing the favourites gives back 60, so
    // navigation can stay large. A tiny saving would leave no margin for this.
    ASSERT_GT(saved, 20);
    setTabWidth(needed - saved / 2);
    EXPECT_FALSE(navigation->Reduced());
    EXPECT_TRUE(favorites->Reduced());
    QToolButton *organizeButton = favorites->ButtonOf(&organize);
    EXPECT_EQ(organizeButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Stacked: the second button sits below the first.
    EXPECT_EQ(favorites->ButtonOf(&add)->x(), organizeButton->x());
    EXPECT_GT(favorites->ButtonOf(&add)->y(), organizeButton->y());

    setTabWidth(needed + 50);
    EXPECT_FALSE(favorites->Reduced());
    EXPECT_EQ(organizeButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// A large button shows a caption of several words on two lines. A tab too
// narrow for its reduced groups shows the small buttons of its rightmost
// groups by their images alone, captions as their tips, and cuts no caption;
// given the room back, the captions return.
TEST_F(RibbonFixture, LargeCaptionsTakeTwoLinesAndCrampedGroupsShowImagesOnly)
{
    RibbonTab *tab = ribbon.Tab(0);
    RibbonGroup *navigation = tab->Group(0);
    QToolButton *homeButton = navigation->ButtonOf(&home);
    // The caption "&Home Page" loses its mnemonic sign and breaks at the space.
    EXPECT_EQ(homeButton->text(), QStringLiteral("Home\nPage"));
    QAction organize{QStringLiteral("Organize Favorites")};
    QAction add{QStringLiteral("Add Favorite Vehicle")};
    QAction recent{QStringLiteral("Recent Vehicles")};
    RibbonGroup *favorites = tab->AddGroup(QStringLiteral("Favorite Vehicles"));
    favorites->AddSmallButton(&recent);
    favorites->AddLargeButton(&organize);
    favorites->AddLargeButton(&add);
    QCoreApplication::processEvents();
    const auto setTabWidth = [&](int width) {
        ribbon.resize(ribbon.width() - tab->width() + width, ribbon.height());
        QCoreApplication::processEvents();
    };
    // Checks that a visible button which shows text is at least as wide as its size hint, as a
    // narrower one would cut the caption. Image-only buttons are passed over, having no caption to
    // cut.
    const auto captionsWhole = [&] {
        for (RibbonGroup *group : tab->Groups()) {
            for (QToolButton *button : group->Buttons()) {
                if (button->isVisible() && button->toolButtonStyle() != Qt::ToolButtonIconOnly) {
                    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                }
            }
        }
    };
    const int needed = tab->sizeHint().width();
    // Half the wanted width is too little even for reduced groups, which forces the next step,
    // images alone.
    setTabWidth(needed / 2);
    EXPECT_TRUE(favorites->Compact());
    EXPECT_EQ(favorites->ButtonOf(&recent)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // In a compact group the large buttons have become small ones, so they lose their captions as
    // well.
    EXPECT_EQ(favorites->ButtonOf(&organize)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    captionsWhole();

    setTabWidth(needed + 50);
    EXPECT_FALSE(favorites->Compact());
    EXPECT_FALSE(favorites->Reduced());
    EXPECT_EQ(favorites->ButtonOf(&recent)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(favorites->ButtonOf(&organize)->text(), QStringLiteral("Organize\nFavorites"));
    captionsWhole();
}
