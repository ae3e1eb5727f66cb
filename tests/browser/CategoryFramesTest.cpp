// The install, product, document and community frames and the vehicle
// favourites, against the test services as a server library.
#include "QStringPrinter.h"

#include "BrowserUi.h"
#include "MainFormTables.h"
#include "MainWindowTestPages.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "TestApplicationData.h"
#include "fCatalogCategories.h"
#include "fDocuments.h"
#include "fForums.h"
#include "fProducts.h"
#include "fInstallCategories.h"
#include "fMain.h"
#include "fVehicleFavorites.h"
#include "kxCategoryFavorites.h"
#include "kxDocumentStructure.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "kxProductStructure.h"
#include "kxVehicleFavorites.h"
#include "qelSettings.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uBrowserFrames.h"
#include "uBrowserState.h"
#include "uDataFolders.h"
#include "uInstallChange.h"
#include "uServiceLocation.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "widgets/NavigationBar.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The build passes this path in as a macro. The fixture stores it as ServiceLoc and turns
// DefaultService off, so the login in the constructor runs against this library.
const QString ServerLibrary = QStringLiteral(VEHICLE_DATA_SERVER_DLL);

// The tree as "text(child child) text", depth first.
QString Tree(QTreeWidgetItem *item)
{
    // A leaf returns its bare text, so parentheses mean children: Speakers with the one child
    // Coaxial Speakers gives "Speakers(Coaxial Speakers)".
    QString text = item->text(0);
    if (item->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << Tree(item->child(i));
        // Siblings are parted by the same single space that occurs inside names. "Installation
        // Guides(Audio Remote Start)" therefore holds two children, Audio and Remote Start, and
        // not one.
        text += u'(' + children.join(u' ') + u')';
    }
    return text;
}

// Joins the top-level nodes in their order in the widget, so one string comparison checks order,
// nesting and names together. An item that was merely hidden would still be listed here, so a
// category absent from the string is not in the tree at all. An empty tree gives an empty string.
QString Tree(QTreeWidget *tree)
{
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << Tree(tree->topLevelItem(i));
    return roots.join(u' ');
}

// Gives each test its own installs folder and application data already logged in with the sample
// account. The constructor's order matters: seams and stored settings first, then the data that
// works from them, then the login. Tests that build a TMainForm release m_data again before they
// do so.
class CategoryFramesTest : public ::testing::Test {
protected:
    CategoryFramesTest()
    {
        // Starts from default seams whatever an earlier test left behind, then fixes the
        // connection check so that the outcome does not depend on the machine's network.
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        TqelSettings settings;
        settings.SetRootKey(HKEY_CURRENT_USER);
        settings.SetKeyPath(u"Software\\Quellton, Inc.\\KORV\\"_s);
        settings.SetBoolean(u"DefaultService"_s, false);
        settings.SetString(u"ServiceLoc"_s, ServerLibrary);
        // Stored with a trailing slash, giving the same root that InstallPath puts before its
        // relative paths; the tests compare those paths literally.
        settings.SetString(u"InstallsPath"_s, m_installs.path() + u'/');
        StoreLastLogin(settings, QString::fromUtf16(testsvc::SampleUserName),
                       QString::fromUtf16(testsvc::SamplePassword));
        // Has to come before MakeApplicationData and TryLogin, which are given none of these
        // values as arguments.
        settings.Save();
        // Structure files left by an earlier test would otherwise still be there when the data is
        // made. A folder that does not exist is no error.
        QDir(StructureFolder()).removeRecursively();
        RegisterBrowserStateUi();
        m_data = MakeApplicationData();
        // An EXPECT because the ASSERT macros return from the function and cannot be used in a
        // constructor. A failed login is recorded and the test body still runs.
        EXPECT_TRUE(TryLogin(*m_data));
    }
    ~CategoryFramesTest() override
    {
        // Members are destroyed after this body, so without the explicit reset the data would
        // outlive the seams cleared on the next line.
        m_data.reset();
        ApplicationDataSeams() = {};
    }

    // A main window that neither listens for vehicles nor fills its
    // selectors, with every question answered OK.
    static ScopedTaskDialogAnswerer QuietMainWindow()
    {
        // These seams are global and stay changed after this function returns, so a caller sets
        // MainFormSeams() back itself once its window is gone. Call this before the window is
        // constructed.
        MainFormSeams().ListenForVehicleRequests = false;
        MainFormSeams().FillSelectorsAtStart = false;
        // The caller has to keep the returned object in a local variable for as long as questions
        // may come up.
        return ScopedTaskDialogAnswerer([](const TaskDialog &) -> std::optional<TaskDialogResult> {
            TaskDialogResult result;
            result.modalResult = mrOk;
            return result;
        });
    }

    // Makes a frame on its own, without a main window, owned by the returned pointer. It is sized
    // and shown because item rectangles need a laid-out tree, and because isVisible() on a child
    // says nothing about the frame's logic while the frame itself is not shown.
    template <class T>
    std::unique_ptr<T> Frame()
    {
        auto frame = std::make_unique<T>(nullptr);
        frame->resize(310, 500);
        frame->show();
        return frame;
    }
    void MakeFolders(const QStringList &paths)
    {
        // mkpath creates the missing parents too, so "CUSTOM BUILD/Lights" makes both the vehicle
        // folder and its project. A failure here ends this helper but not the test that called it.
        for (const QString &path : paths)
            ASSERT_TRUE(QDir().mkpath(m_installs.path() + u'/' + path));
    }
    // Builds the text of a path without looking at the disk, so it also serves for projects that
    // exist only in a message. A trailing slash in the argument is kept.
    QString InstallPath(const QString &relative) const { return m_installs.path() + u'/' + relative; }
    static TCategoryNode *FindText(TCategoriesBaseFrame &frame, const QString &text)
    {
        // The match is exact and the first one wins, so a text that occurs twice in a tree finds
        // the earlier node of AllItems().
        for (QTreeWidgetItem *item : frame.CategoryTree()->AllItems()) {
            if (item->text(0) == text)
                return TCategoryNode::Of(item);
        }
        // A normal result, not an error: the install test relies on it to show that a year has
        // gone.
        return nullptr;
    }

    QTemporaryDir m_installs;
    std::unique_ptr<IApplicationServices> m_data;
};

// Takes one frame through three states of the settings and checks the tree, the selection and the
// page calls after them.
TEST_F(CategoryFramesTest, ProductTreeHidesUniversalOnlyAndUncheckedCategories)
{
    auto frame = Frame<TProductCategoriesFrame>();
    QStringList shown;
    // The hook is static, shared by the whole class, and this lambda refers to a local list; that
    // is why it is cleared at the end of the test. The suffix records the open flag, + for true
    // and - for false.
    TProductCategoriesFrame::ShowCategoryOnPage() = [&](TkxProductCategory *category, bool open) {
        shown << category->Category + (open ? u"+"_s : u"-"_s);
    };
    frame->GroupActivated();
    // Categories of universal products only stay hidden until those are shown.
    EXPECT_EQ(Tree(frame->CategoryTree()), u"Remote Starters(1-Way Remote Starters) Speakers(Coaxial Speakers)"_s);
    EXPECT_EQ(frame->CategoryTree()->SelectedItem()->text(0), u"Remote Starters"_s);
    // The first activation selects the first node and shows its category with the open flag set.
    EXPECT_EQ(shown, QStringList{u"Remote Starters+"_s});

    m_data->GetSettings()->SetBoolean(u"UniversalProducts"_s, true);
    frame->CategoryTree()->SelectItem(FindText(*frame, u"1-Way Remote Starters"_s));
    // Drops whatever selecting the node may have reported, so that the list below holds just the
    // calls made by ApplySettings.
    shown.clear();
    frame->ApplySettings();
    EXPECT_EQ(Tree(frame->CategoryTree()),
              u"Remote Starters(1-Way Remote Starters(Digital Remote Starters) 2-Way Remote Starters) "
              "Speakers(Coaxial Speakers)"_s);
    // The selected category survives the rebuild of the tree and stays selected, although new
    // siblings and children have appeared around it.
    EXPECT_EQ(frame->CategoryTree()->SelectedItem()->text(0), u"1-Way Remote Starters"_s);
    // Applying settings shows the category again with the open flag false, unlike the first
    // activation.
    EXPECT_EQ(shown, QStringList{u"1-Way Remote Starters-"_s});

    // Manufacturers 1 and 2 unchecked: the starters go, the selection moves
    // to the first node.
    m_data->GetSettings()->SetBoolean(u"UniversalProducts"_s, false);
    // The key is the manufacturer's number followed by "chk".
    m_data->GetRankSettings()->SetBoolean(u"1chk"_s, false);
    m_data->GetRankSettings()->SetBoolean(u"2chk"_s, false);
    frame->ApplySettings();
    EXPECT_EQ(Tree(frame->CategoryTree()), u"Speakers(Coaxial Speakers)"_s);
    EXPECT_EQ(frame->CategoryTree()->SelectedItem()->text(0), u"Speakers"_s);
    TProductCategoriesFrame::ShowCategoryOnPage() = nullptr;
}

TEST_F(CategoryFramesTest, ProductsAreLoadedOnceAndKeepTheVehicleMarks)
{
    auto frame = Frame<TProductCategoriesFrame>();
    frame->GroupActivated();
    TCategoryNode *node = FindText(*frame, u"1-Way Remote Starters"_s);
    ASSERT_NE(node, nullptr);
    // The pointer is taken before loading and used afterwards, so loading has to fill this same
    // list object and not put another in its place.
    TkxProductList *products = node->Data.ProductCategory()->Products();
    // A product merged in with the shown vehicle.
    TkxProduct *merged = products->Add();
    // The entry carries just an id and a vehicle, and adding it must not make the list count as
    // loaded, or opening the node would fetch nothing.
    merged->ProductId = 5003;
    merged->SetVehicleId(101);
    frame->CategoryTree()->SelectItem(node);
    frame->OpenSelectedNode();
    ASSERT_TRUE(products->Loaded());
    ASSERT_EQ(products->GetCount(), 4);
    // Product 5003 keeps vehicle 101 through the load and the others have -1. A second entry for
    // 5003 without the mark would fail here as well.
    for (int i = 0; i < products->GetCount(); ++i)
        EXPECT_EQ(products->GetItem(i)->VehicleId, products->GetItem(i)->ProductId == 5003 ? 101 : -1);
    // A second opening asks the service for nothing: the list stays as it is.
    products->Add()->ProductId = 1;
    frame->OpenSelectedNode();
    // The 4 loaded products and the made-up product 1 make 5; a list filled afresh would have lost
    // the made-up one.
    EXPECT_EQ(products->GetCount(), 5);
}

TEST_F(CategoryFramesTest, DocumentAndForumTreesAndTheirFavorites)
{
    {
        // The favourites are written before the community frame is made, and the block ends reg's
        // life before then too. A value is a code, a semicolon and an id: F for a forum, FC for a
        // forum category.
        TRegistry reg;
        reg.OpenKey(u"Software\\Quellton, Inc.\\KORV\\FavoriteCategories\\CommunityCategories\\"_s, true);
        reg.WriteString(u"Shop"_s, u"f;21"_s);
        reg.WriteString(u"Help"_s, u"FC;1"_s);
        reg.WriteString(u"Bad"_s, u"F;x"_s);
    }
    auto documents = Frame<TDocumentCategoriesFrame>();
    QStringList opened;
    // Notes how many documents the category holds at the moment of the call, which shows whether
    // they were loaded before the page was asked to show it.
    TDocumentCategoriesFrame::ShowCategoryOnPage() = [&](TkxDocumentCategory *category) {
        opened << category->Category + u':' + QString::number(category->Documents()->GetCount());
    };
    documents->GroupActivated();
    EXPECT_EQ(Tree(documents->CategoryTree()), u"Installation Guides(Audio Remote Start) Pictures(Dash Products)"_s);
    EXPECT_EQ(opened, QStringList{u"Installation Guides:0"_s});
    documents->CategoryTree()->SelectItem(FindText(*documents, u"Remote Start"_s));
    documents->OpenSelectedNode();
    // Opening the node loads its 3 documents first and calls the hook afterwards; the count would
    // be 0 the other way round.
    EXPECT_EQ(opened.last(), u"Remote Start:3"_s);
    EXPECT_EQ(documents->GetNodeFavoriteValue(FindText(*documents, u"Audio"_s)), u"D;12"_s);
    TDocumentCategoriesFrame::ShowCategoryOnPage() = nullptr;

    auto forums = Frame<TCommunityCategoriesFrame>();
    forums->GroupActivated();
    EXPECT_EQ(Tree(forums->CategoryTree()),
              u"Installation Help(New Vehicles Older Cars Announcements) Community(Shop Talk Install Showcase)"_s);
    TCategoryNode *locked = FindText(*forums, u"Announcements"_s);
    // A node has separate images for its normal and selected state, so both are checked; otherwise
    // the mark could vanish on selection.
    EXPECT_EQ(locked->ImageIndex(), 69);
    EXPECT_EQ(locked->SelectedIndex(), 69);
    EXPECT_EQ(FindText(*forums, u"Shop Talk"_s)->ImageIndex(), 37);
    // Codes are compared without regard to case; an id that is no number
    // designates nothing.
    const TkxCategoryFavoriteList *favorites = forums->FavoriteList();
    // The entry with the unusable id still counts as a favourite; just the search for its node
    // comes back empty.
    ASSERT_EQ(favorites->GetCount(), 3);
    QStringList found;
    for (int i = 0; i < favorites->GetCount(); ++i) {
        TCategoryNode *node = forums->FindFavoriteNode(favorites->GetItem(i));
        found << favorites->GetItem(i)->Caption + u'=' + (node ? node->text(0) : u"-"_s);
    }
    // Sorted so that the order in which the registry values were read does not matter.
    found.sort();
    EXPECT_EQ(found, (QStringList{u"Bad=-"_s, u"Help=Installation Help"_s, u"Shop=Shop Talk"_s}));
    // Values are written with the capital code, even though a small one is accepted when reading.
    EXPECT_EQ(forums->GetNodeFavoriteValue(locked), u"F;13"_s);
}

TEST_F(CategoryFramesTest, InstallTreeOrderAndProjectMessages)
{
    // Covers the kinds of folder the tree tells apart: a leading year, no year (goes under Other),
    // a vehicle without projects and a hidden folder. The last two must leave no node. Years run
    // downwards with Other at the end, and projects are in alphabetical order.
    MakeFolders({u"2003 FORD F-150 XLT/Remote Start"_s, u"2005 TOYOTA HILUX/Speakers"_s,
                 u"2005 TOYOTA HILUX/Alarm"_s, u"CUSTOM BUILD/Lights"_s, u"2010 EMPTY/"_s, u".hidden/x"_s});
    auto frame = Frame<TInstallCategoriesFrame>();
    QList<TInstallsPageRequest> requests;
    TInstallCategoriesFrame::ShowOnPage() = [&](const TInstallsPageRequest &request) { requests << request; };
    int closed = 0;
    TInstallCategoriesFrame::CloseInstallsPage() = [&] { ++closed; };
    frame->GroupActivated();
    EXPECT_EQ(Tree(frame->CategoryTree()),
              u"2005(TOYOTA HILUX(Alarm Speakers)) 2003(FORD F-150 XLT(Remote Start)) Other(Lights)"_s);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].What, TInstallsPageRequest::Kind::Year);
    EXPECT_EQ(requests[0].Year, 2005);
    EXPECT_EQ(frame->HelpPanel()->Text(), u"Click the categories below to view the various areas available"_s);
    // Other has no vehicle level here: its project hangs directly below it, and its favourite
    // value is the path of the one folder without a year.
    EXPECT_EQ(frame->GetNodeFavoriteValue(FindText(*frame, u"Other"_s)), u"CIP;"_s + InstallPath(u"CUSTOM BUILD/"_s));
    // A year node stands for no folder of its own, so there is nothing to store as a favourite.
    EXPECT_EQ(frame->GetNodeFavoriteValue(FindText(*frame, u"2003"_s)), QString());

    // A project or vehicle folder that exists opens as such.
    frame->CategoryTree()->SelectItem(FindText(*frame, u"Speakers"_s));
    frame->OpenSelectedNode();
    EXPECT_EQ(requests.last().What, TInstallsPageRequest::Kind::Project);
    EXPECT_EQ(requests.last().Path, InstallPath(u"2005 TOYOTA HILUX/Speakers/"_s));
    frame->CategoryTree()->SelectItem(FindText(*frame, u"Other"_s));
    frame->OpenSelectedNode();
    EXPECT_EQ(requests.last().What, TInstallsPageRequest::Kind::VehicleFolder);

    TkxMessageDispatcher *dispatcher = m_data->GetMessageDispatcher();
    TkxMessageReceiver sender;
    // A new vehicle and year, sorted in; a project of a folder without year
    // goes directly below "Other".
    TInstallChange created{InstallPath(u"2004 HONDA CIVIC/Amp/"_s), u"Amp"_s, {}};
    // The Honda folder was not created on disk, so the year, vehicle and project nodes come from
    // the path in the message.
    dispatcher->Dispatch(InstallProjectCreatedCode, &created, &sender);
    TInstallChange other{InstallPath(u"CUSTOM BUILD/Horn/"_s), u"Horn"_s, {}};
    dispatcher->Dispatch(InstallProjectCreatedCode, &other, &sender);
    // 2004 lands between 2005 and 2003, and Horn before Lights, so new nodes are placed by the
    // order of the first build and not appended.
    EXPECT_EQ(Tree(frame->CategoryTree()), u"2005(TOYOTA HILUX(Alarm Speakers)) 2004(HONDA CIVIC(Amp)) "
                                           "2003(FORD F-150 XLT(Remote Start)) Other(Horn Lights)"_s);
    EXPECT_EQ(frame->CategoryTree()->SelectedItem()->text(0), u"Horn"_s);

    // The path is the one before the rename, with its trailing slash; the second field is the new
    // name.
    TInstallChange renamed{InstallPath(u"2004 HONDA CIVIC/Amp/"_s), u"Amplifier"_s, {}};
    dispatcher->Dispatch(InstallProjectRenamedCode, &renamed, &sender);
    EXPECT_EQ(FindText(*frame, u"Amplifier"_s)->text(0), u"Amplifier"_s);
    // The favourite is static because the lambda returns its address, which must still be valid
    // during the call. Its path has the new name and no trailing slash, so the rename must have
    // updated the node's path and the slash must not matter.
    ASSERT_EQ(frame->FindFavoriteNode([&] {
        static TkxCategoryFavorite favorite;
        favorite.CategoryPath = u"CIP;"_s + InstallPath(u"2004 HONDA CIVIC/Amplifier"_s);
        return &favorite;
    }()), FindText(*frame, u"Amplifier"_s));

    // The last project of a vehicle takes the vehicle and its year along.
    TInstallChange deleted{InstallPath(u"2004 HONDA CIVIC/Amplifier/"_s), {}, {}};
    dispatcher->Dispatch(InstallProjectDeletedCode, &deleted, &sender);
    EXPECT_EQ(FindText(*frame, u"2004"_s), nullptr);
    // The F-150, the Hilux and the custom build remain; the folder without projects was not
    // counted.
    EXPECT_EQ(frame->VehicleFolders().size(), 3);
    for (const char *path : {"2005 TOYOTA HILUX/Alarm/", "2005 TOYOTA HILUX/Speakers/", "2003 FORD F-150 XLT/Remote Start/",
                             "CUSTOM BUILD/Lights/", "CUSTOM BUILD/Horn/"}) {
        TInstallChange gone{InstallPath(QString::fromUtf8(path)), {}, {}};
        dispatcher->Dispatch(InstallProjectDeletedCode, &gone, &sender);
    }
    EXPECT_EQ(frame->CategoryTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(frame->GetProjectFolders().isEmpty());
    EXPECT_TRUE(frame->VehicleFolders().isEmpty());
    // Six deletions were sent in all, yet the page is closed once.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(frame->HelpPanel()->Text().startsWith(u"To add a custom install"_s));
    // Both hooks refer to locals of this test, so they are taken out before those go.
    TInstallCategoriesFrame::ShowOnPage() = nullptr;
    TInstallCategoriesFrame::CloseInstallsPage() = nullptr;
}

// An installs folder that has vehicles but no projects must look the same as one whose last
// project was deleted: no nodes, and the help on adding an install.
TEST_F(CategoryFramesTest, OnlyEmptyVehicleFoldersGiveAnEmptyInstallTree)
{
    MakeFolders({u"2003 FORD F-150/"_s, u"2005 TOYOTA HILUX/"_s});
    auto frame = Frame<TInstallCategoriesFrame>();
    frame->GroupActivated();
    EXPECT_EQ(frame->CategoryTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(frame->HelpPanel()->Text().startsWith(u"To add a custom install"_s));
}

TEST_F(CategoryFramesTest, VehicleFavoritesActions)
{
    auto frame = Frame<TVehicleFavoritesFrame>();
    // No main window is there to build the tree, so the test does it. The root node is present
    // even without favourites.
    frame->BuildTree();
    TCategoryTree *tree = frame->CategoryTree();
    EXPECT_EQ(Tree(tree), u"Favorites"_s);
    EXPECT_FALSE(frame->FavoritesHeaderPanel()->isVisible());
    EXPECT_FALSE(frame->NoFavoritesPanel()->isVisible());
    for (QAction *action : {frame->DisplayAction(), frame->RenameAction(), frame->RestoreAction(),
                            frame->DeleteAction(), frame->ClearAction()})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(Images16().Contains(frame->RenameAction()->property("ImageIndex").toInt()));

    // An added favourite reaches the frame and the registry at once.
    TkxVehicleFavoriteList *favorites = BrowserState()->GetVehicleFavorites();
    // Adding to the list tells nobody by itself; the signal below carries the new entry's index,
    // the last one, and makes the frame add a node and save.
    TkxVehicleFavorite *added = favorites->Add();
    added->SetCaption(u"Shop truck"_s);
    added->SetVehicleId(101);
    emit BrowserState()->FavoriteAdded(favorites->GetCount() - 1);
    EXPECT_EQ(Tree(tree), u"Favorites(Shop truck)"_s);
    EXPECT_EQ(tree->SelectedItem()->text(0), u"Shop truck"_s);
    EXPECT_TRUE(frame->DisplayAction()->isEnabled());
    EXPECT_TRUE(frame->ClearAction()->isEnabled());
    // Reads the favourites back through a separate list at each call, so the comparison sees what
    // was saved and not what the frame holds in memory.
    const auto stored = [] {
        TkxVehicleFavoriteList list;
        list.SetKeyPath(u"Software\\Quellton, Inc.\\KORV\\Favorites\\"_s);
        list.Load();
        QStringList captions;
        for (int i = 0; i < list.GetCount(); ++i)
            captions << list.GetItem(i)->Caption;
        return captions;
    };
    EXPECT_EQ(stored(), QStringList{u"Shop truck"_s});

    // Renaming: the root refuses, a blank name keeps the old one, a taken one
    // gets a number.
    TkxVehicleFavorite *second = favorites->Add();
    second->SetCaption(u"Civic"_s);
    second->SetVehicleId(201);
    // Enters the second favourite by the direct call instead of the signal. The new node becomes
    // the selected one, which the next lines use to get hold of it.
    frame->AddFavoriteNode(second);
    EXPECT_FALSE(tree->topLevelItem(0)->flags() & Qt::ItemIsEditable);
    QTreeWidgetItem *civic = tree->SelectedItem();
    civic->setText(0, u"  "_s);
    // The frame corrects the text while setText is still running, so no event loop is needed
    // before checking.
    EXPECT_EQ(civic->text(0), u"Civic"_s);
    civic->setText(0, u"Shop truck"_s);
    EXPECT_EQ(second->Caption, u"Shop truck (2)"_s);
    EXPECT_EQ(civic->text(0), u"Shop truck (2)"_s);
    EXPECT_EQ(stored(), (QStringList{u"Shop truck"_s, u"Shop truck (2)"_s}));

    // A double click on the root shows nothing; on a favourite, its vehicle.
    const QRect rootRect = tree->visualItemRect(tree->topLevelItem(0));
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree widget.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rootRect.center());
    EXPECT_EQ(BrowserState()->CurrentVehicleId(), -1);
    tree->SelectItem(tree->topLevelItem(0)->child(0));
    frame->DisplayAction()->trigger();
    EXPECT_EQ(BrowserState()->CurrentVehicleId(), 101);
    tree->SelectItem(civic);

    frame->RestoreAction()->trigger();
    EXPECT_EQ(civic->text(0), BrowserState()->GetVehicleDescription(201));
    // Without this, two empty strings would pass the comparison above.
    EXPECT_FALSE(civic->text(0).isEmpty());

    // Delete and Clear ask first; No changes nothing.
    int asked = 0;
    // The answerer holds reply by reference, so assigning to it further down changes the answer to
    // later questions.
    TaskDialogResult reply = TaskDialogResult{mrNo};
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &) -> std::optional<TaskDialogResult> {
        ++asked;
        return reply;
    });
    frame->DeleteAction()->trigger();
    frame->ClearAction()->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(favorites->GetCount(), 2);
    reply = TaskDialogResult{mrYes};
    // The refused deletion left the selection on the renamed favourite, so that is the one that
    // goes now.
    frame->DeleteAction()->trigger();
    EXPECT_EQ(Tree(tree), u"Favorites(Shop truck)"_s);
    EXPECT_EQ(stored(), QStringList{u"Shop truck"_s});
    frame->ClearAction()->trigger();
    EXPECT_EQ(Tree(tree), u"Favorites"_s);
    // With the last favourite gone the selection falls back to the root, and there is nothing left
    // to clear.
    EXPECT_EQ(tree->SelectedItem(), tree->topLevelItem(0));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(frame->ClearAction()->isEnabled());
}

// The window of a logged-in start: each frame in its group, the favourites
// built during the start, a favourite added through the data module shown.
TEST_F(CategoryFramesTest, FramesFillTheirGroupsInTheMainWindow)
{
    m_data.reset();
    // Registering the frames changes this global table, so a copy is kept and put back at the end
    // for later tests.
    const std::vector<TNavigationGroupRow> saved = NavigationGroupTable();
    RegisterCategoryFrames();
    ScopedTaskDialogAnswerer answerer = QuietMainWindow();
    {
        // The inner block destroys the window before the check that follows it.
        TMainForm form;
        ASSERT_NE(ProductCategoriesFrame(), nullptr);
        ASSERT_NE(DocumentCategoriesFrame(), nullptr);
        ASSERT_NE(CommunityCategoriesFrame(), nullptr);
        ASSERT_NE(InstallCategoriesFrame(), nullptr);
        ASSERT_NE(VehicleFavoritesFrame(), nullptr);
        EXPECT_EQ(TMainForm::GroupFrame(form.Group(u"ProductsGroup"_s)), ProductCategoriesFrame());
        EXPECT_EQ(Tree(VehicleFavoritesFrame()->CategoryTree()), u"Favorites"_s);
        // The frame was made before the data module, and still hears of a new favourite.
        TBrowserState *data = BrowserState();
        TkxVehicleFavorite *added = data->GetVehicleFavorites()->Add();
        added->SetCaption(u"Shop truck"_s);
        added->SetVehicleId(101);
        emit data->FavoriteAdded(data->GetVehicleFavorites()->GetCount() - 1);
        EXPECT_EQ(Tree(VehicleFavoritesFrame()->CategoryTree()), u"Favorites(Shop truck)"_s);
        EXPECT_TRUE(VehicleFavoritesFrame()->ClearAction()->isEnabled());
        QStringList captions;
        for (NavigationGroup *group : form.GetNavigationBar()->Groups())
            captions << group->Caption();
        EXPECT_EQ(captions, QStringList({"KORV Shortcuts", "Scheduling", "Vehicles", "Technical Diagrams", "Products",
                                         "My Installs", "Installer Forums", "Installer Toolbox",
                                         "Favorite Vehicles"}));
    }
    // The accessor must give null once the window and its frames are gone, not a pointer to a
    // destroyed frame.
    EXPECT_EQ(ProductCategoriesFrame(), nullptr);
    MainFormSeams() = {};
    NavigationGroupTable() = saved;
}

TEST_F(CategoryFramesTest, FrameNodesOpenTheirPagesAndPagesOpenThroughTheTrees)
{
    m_data.reset();
    // Takes the place of the hand-made copy of the table in the test above.
    ScopedMainFormTables tables;
    RegisterBrowserUi();
    ScopedTaskDialogAnswerer answerer = QuietMainWindow();
    {
        TMainForm form;
        // The fixture's data was released, so the login goes to the services that exist once the
        // window has been made.
        ASSERT_TRUE(TryLogin(*ApplicationServices()));

        TProductCategoriesFrame *products = ProductCategoriesFrame();
        products->GroupActivated();
        TCategoryNode *speakers = FindText(*products, u"Coaxial Speakers"_s);
        ASSERT_NE(speakers, nullptr);
        products->OpenSelectedNode(speakers);
        // The cast gives null when the active page is of another type, so this also checks that
        // opening the node switched pages.
        auto *productsPage = qobject_cast<TProductsPage *>(form.GetActivePage());
        ASSERT_NE(productsPage, nullptr);
        // Compares pointers: page and tree node must share the same category object, not hold
        // equal copies.
        EXPECT_EQ(productsPage->ShownCategory(), speakers->Data.ProductCategory());
        // A category row of the page goes through the tree, which then names it.
        TkxProductCategory *parent = FindText(*products, u"Speakers"_s)->Data.ProductCategory();
        // The request starts at the page, moves the tree's selection to the parent and comes back
        // to the page, so both must end on the same category.
        ProductPageSeams().OpenCategory(parent);
        EXPECT_EQ(products->CategoryTree()->SelectedNode()->Data.ProductCategory(), parent);
        EXPECT_EQ(productsPage->ShownCategory(), parent);

        TDocumentCategoriesFrame *documents = DocumentCategoriesFrame();
        documents->GroupActivated();
        TCategoryNode *audio = FindText(*documents, u"Audio"_s);
        documents->OpenSelectedNode(audio);
        auto *documentsPage = qobject_cast<TDocumentsPage *>(form.GetActivePage());
        ASSERT_NE(documentsPage, nullptr);
        EXPECT_EQ(documentsPage->ShownCategory(), audio->Data.DocumentCategory());

        TCommunityCategoriesFrame *forums = CommunityCategoriesFrame();
        forums->GroupActivated();
        TCategoryNode *newVehicles = FindText(*forums, u"New Vehicles"_s);
        forums->OpenSelectedNode(newVehicles);
        auto *forumsPage = qobject_cast<TForumsPage *>(form.GetActivePage());
        ASSERT_NE(forumsPage, nullptr);
        EXPECT_EQ(forumsPage->CurrentForum(), newVehicles->Data.Forum());
    }
    // Done after the block so that the window lives its whole life under the quiet settings.
    MainFormSeams() = {};
}

} // namespace
} // namespace korv::test
