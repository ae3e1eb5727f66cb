// The category frame base: favourite folders kept in the registry, the
// favourites panel, drops, opening nodes and favourites; and the node data.
#include "QStringPrinter.h"

#include "Registry.h"
#include "fCategoriesBase.h"
#include "kxApplicationContext.h"
#include "kxCategoryFavorites.h"
#include "kxForumStructure.h"
#include "kxProductStructure.h"
#include "uFavoriteValue.h"
#include "widgets/GizmoHeader.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The key of a frame named "TestCategories", the default of NewFrame(), so StoredCaptions() reads
// what such a frame has saved.
const QString TestKeyPath = u"Software\\Quellton, Inc.\\KORV\\FavoriteCategories\\TestCategories\\"_s;

// A frame over product categories: "P;<id>" values; ids below 0 give none.
class TTestFrame : public TCategoriesBaseFrame {
public:
    // The nodes hold plain pointers to the categories, which must therefore outlive the frame; the
    // fixture owns them.
    explicit TTestFrame(QString key, std::vector<std::unique_ptr<TkxProductCategory>> *categories)
        : TCategoriesBaseFrame(nullptr), m_key(std::move(key))
    {
        for (auto &category : *categories) {
            auto *node = new TCategoryNode(category->Category, TNodeData::Of(category.get()), 37, 38);
            CategoryTree()->addTopLevelItem(node);
        }
        // Called here, with the key set and the tree filled, and not from the base constructor:
        // while a base class is being constructed, virtual calls don't reach the overrides below.
        CompleteCreation();
    }
    QString GetFavoritesKey() const override { return m_key; }
    // A null node, a node of another kind and a negative id all give an empty string, which means
    // that the node can't be a favourite. Category 12 gives "P;12".
    QString GetNodeFavoriteValue(TCategoryNode *node) override
    {
        TkxProductCategory *category = node ? node->Data.ProductCategory() : nullptr;
        return category && category->CategoryId >= 0 ? u"P;%1"_s.arg(category->CategoryId) : QString();
    }
    // The way back from a stored value to its node. Ids are compared as text, so "P;12" finds
    // category 12, while "P;99" matches no category of the fixture and gives null.
    TCategoryNode *FindFavoriteNode(const TkxCategoryFavorite *favorite) override
    {
        const TFavoriteValue value = SplitFavoriteValue(favorite->CategoryPath);
        for (QTreeWidgetItem *item : CategoryTree()->AllItems()) {
            TCategoryNode *node = TCategoryNode::Of(item);
            if (node->Data.ProductCategory() && QString::number(node->Data.ProductCategory()->CategoryId) == value.Id)
                return node;
        }
        return nullptr;
    }
    // Records the caption instead of showing a page, so a test can tell both which nodes were
    // opened and how many times.
    void OpenNode(TCategoryNode *node) override { opened.append(node->text(0)); }

    QStringList opened;

private:
    QString m_key;
};

// Each test gets a registry without favourites and the same four categories. Tests add favourites
// by sending drag events, then compare the frame's trees with what a separate list reads from the
// registry.
class CategoriesBaseTest : public ::testing::Test {
protected:
    CategoriesBaseTest()
    {
        TRegistry reg;
        // Removes the favourites of every frame key, not just the test key, since one test lists
        // the keys below this one.
        reg.DeleteKey(u"Software\\Quellton, Inc.\\KORV\\FavoriteCategories"_s);
        // Indexes 0 and 2 share the caption "Audio" but have different ids, which separates checks
        // by caption from checks by value. Index 3 has a negative id and so no favourite value.
        for (auto [id, name] : std::vector<std::pair<int, QString>>{
                 {11, u"Audio"_s}, {12, u"Video"_s}, {13, u"Audio"_s}, {-1, u"No Value"_s}}) {
            auto category = std::make_unique<TkxProductCategory>();
            category->CategoryId = id;
            category->Category = name;
            m_categories.push_back(std::move(category));
        }
    }

    // Making a frame again with the same key after freeing the first stands for a restart of the
    // program. The frame is shown because isVisible() is false for the children of a hidden
    // window.
    std::unique_ptr<TTestFrame> NewFrame(const QString &key = u"TestCategories"_s)
    {
        auto frame = std::make_unique<TTestFrame>(key, &m_categories);
        frame->resize(310, 412);
        frame->show();
        return frame;
    }
    // Nodes have the same indexes as m_categories, as the frame adds them in that order.
    static QTreeWidgetItem *Node(TTestFrame &frame, int index) { return frame.CategoryTree()->topLevelItem(index); }

    // A drag of the source tree's selection, entered and dropped on target;
    // false when the target refused it.
    static bool Drop(TCategoryTree *source, QWidget *target)
    {
        // Owned here, because the events only point to the data and it has to last through both of
        // them.
        std::unique_ptr<QMimeData> data(source->CreateDragData());
        // An item view gets its drag events through its viewport, whereas a plain panel or label
        // gets them itself.
        QWidget *receiver = qobject_cast<QAbstractItemView *>(target)
                                ? static_cast<QAbstractItemView *>(target)->viewport()
                                : target;
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        // As in a real drag, a widget that refuses the enter event is never sent the drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);
        return drop.isAccepted();
    }
    // Selects the node first, since the drag data is made from the selection. Events are sent
    // straight to the target, so the default panel takes a drop even while it is hidden, as it is
    // once there is a favourite.
    static bool AddFavorite(TTestFrame &frame, int index, QWidget *target = nullptr)
    {
        frame.CategoryTree()->SelectItem(Node(frame, index));
        return Drop(frame.CategoryTree(), target ? target : frame.NoFavoritesPanel());
    }
    // Loads a list of its own from the registry, so the result shows what was stored and not what
    // a frame holds in memory. An entry reads like "Video=P;12".
    static QStringList StoredCaptions()
    {
        TkxCategoryFavoriteList list;
        list.SetRootKey(HKEY_CURRENT_USER);
        list.SetKeyPath(TestKeyPath);
        list.Load();
        QStringList captions;
        for (int i = 0; i < list.GetCount(); ++i)
            captions << list.GetItem(i)->Caption + u'=' + list.GetItem(i)->CategoryPath;
        return captions;
    }
    static QStringList Captions(TCategoryTree *tree)
    {
        QStringList captions;
        for (QTreeWidgetItem *item : tree->AllItems())
            captions << item->text(0);
        return captions;
    }

    // Lives in the fixture and so outlasts the frames, which are locals of the test bodies.
    std::vector<std::unique_ptr<TkxProductCategory>> m_categories;
};

TEST_F(CategoriesBaseTest, FavoritesAreSavedAtOnceAndSurviveARestart)
{
    auto frame = NewFrame();
    EXPECT_TRUE(frame->NoFavoritesPanel()->isVisible());
    EXPECT_FALSE(frame->FavoritesPanel()->isVisible());

    ASSERT_TRUE(AddFavorite(*frame, 1));
    // Saved with the drop, not only at exit.
    EXPECT_EQ(StoredCaptions(), QStringList{u"Video=P;12"_s});
    // The new favourite is neither highlighted nor opened.
    EXPECT_EQ(frame->FavoritesTree()->SelectedItem(), nullptr);
    EXPECT_TRUE(frame->opened.isEmpty());
    ASSERT_TRUE(AddFavorite(*frame, 0, frame->FavoritesTree()));

    // Freed in a step of its own: in the assignment alone, the new frame would be made and would
    // load while the old one was still alive.
    frame.reset();
    frame = NewFrame();
    // "Video" was added first and stays first, so the order of adding survives and is not replaced
    // by an alphabetical one.
    EXPECT_EQ(Captions(frame->FavoritesTree()), (QStringList{u"Video"_s, u"Audio"_s}));
    EXPECT_EQ(frame->FavoritesTree()->SelectedItem(), nullptr);
}

// A caption is the name of its registry value, so two equal captions would overwrite each other.
// The second "Audio", category 13, gets " (2)" and keeps its own entry.
TEST_F(CategoriesBaseTest, SameCaptionFavoritesAreBothKept)
{
    auto frame = NewFrame();
    ASSERT_TRUE(AddFavorite(*frame, 0));
    ASSERT_TRUE(AddFavorite(*frame, 2, frame->FavoritesPanel()));
    EXPECT_EQ(Captions(frame->FavoritesTree()), (QStringList{u"Audio"_s, u"Audio (2)"_s}));
    frame.reset();
    EXPECT_EQ(StoredCaptions().size(), 2);
    frame = NewFrame();
    EXPECT_EQ(Captions(frame->FavoritesTree()), (QStringList{u"Audio"_s, u"Audio (2)"_s}));
}

TEST_F(CategoriesBaseTest, PanelHeightFollowsTheFavorites)
{
    auto frame = NewFrame();
    // Measured at run time, because the font differs between machines.
    const int h = QFontMetrics(frame->FavoritesTree()->font()).height();
    ASSERT_TRUE(AddFavorite(*frame, 0));
    EXPECT_TRUE(frame->FavoritesPanel()->isVisible());
    EXPECT_FALSE(frame->NoFavoritesPanel()->isVisible());
    // A row takes the font height plus 3, and the panel adds 8 once. With a font height of 16, one
    // favourite gives 27 and two give 46.
    EXPECT_EQ(frame->FavoritesPanel()->height(), (h + 3) * 1 + 8);
    // The label inside the empty panel takes drops as well, so the user need not hit a free spot.
    ASSERT_TRUE(AddFavorite(*frame, 1, frame->NoFavLabel()));
    EXPECT_EQ(frame->FavoritesPanel()->height(), (h + 3) * 2 + 8);
    // The tree is larger than its panel, which clips it.
    EXPECT_EQ(frame->FavoritesTree()->height(), frame->FavoritesPanel()->height() + 50);

    frame->ShowFavorites(false);
    EXPECT_FALSE(frame->FavoritesHeaderPanel()->isVisible());
    EXPECT_FALSE(frame->FavoritesPanel()->isVisible());
    EXPECT_FALSE(frame->HeaderPanel()->isVisible());
    // The panel returns without a new drop, so hiding it has not lost the favourites.
    frame->ShowFavorites(true);
    EXPECT_TRUE(frame->FavoritesPanel()->isVisible());
}

// A refused drop must leave the list as it was, which the count in the middle of the test confirms
// after five attempts, of which only the first may succeed.
TEST_F(CategoriesBaseTest, DropsAreRefusedForEqualOrEmptyValuesAndOtherSources)
{
    auto frame = NewFrame();
    ASSERT_TRUE(AddFavorite(*frame, 0));
    EXPECT_FALSE(AddFavorite(*frame, 0, frame->FavoritesTree()));  // the same value
    EXPECT_FALSE(AddFavorite(*frame, 3, frame->FavoritesTree()));  // no value
    // A drag of another frame's tree, and one from the favourites onto themselves.
    auto other = NewFrame(u"Other"_s);
    // Category 12 is not yet a favourite of the first frame, so its value can't be the reason for
    // the refusal; only the foreign source can.
    other->CategoryTree()->SelectItem(Node(*other, 1));
    EXPECT_FALSE(Drop(other->CategoryTree(), frame->FavoritesTree()));
    frame->FavoritesTree()->SelectItem(frame->FavoritesTree()->topLevelItem(0));
    EXPECT_FALSE(Drop(frame->FavoritesTree(), frame->FavoritesPanel()));
    EXPECT_EQ(frame->FavoriteList()->GetCount(), 1);
    // Category nodes dropped on the category tree remove nothing.
    frame->CategoryTree()->SelectItem(Node(*frame, 1));
    EXPECT_FALSE(Drop(frame->CategoryTree(), frame->CategoryTree()));
}

TEST_F(CategoriesBaseTest, AFavoriteDroppedOnTheTreeIsRemoved)
{
    auto frame = NewFrame();
    ASSERT_TRUE(AddFavorite(*frame, 0));
    ASSERT_TRUE(AddFavorite(*frame, 1));
    frame->FavoritesTree()->SelectItem(frame->FavoritesTree()->topLevelItem(0));
    ASSERT_TRUE(Drop(frame->FavoritesTree(), frame->CategoryTree()));
    EXPECT_EQ(Captions(frame->FavoritesTree()), QStringList{u"Video"_s});
    EXPECT_EQ(StoredCaptions(), QStringList{u"Video=P;12"_s});
    // "Video" has moved up to index 0 after the removal of "Audio".
    frame->FavoritesTree()->SelectItem(frame->FavoritesTree()->topLevelItem(0));
    ASSERT_TRUE(Drop(frame->FavoritesTree(), frame->CategoryTree()));
    // Removing the last favourite swaps the panels back, the reverse of what the first drop does.
    EXPECT_TRUE(frame->NoFavoritesPanel()->isVisible());
    EXPECT_FALSE(frame->FavoritesPanel()->isVisible());
    EXPECT_TRUE(StoredCaptions().isEmpty());
}

TEST_F(CategoriesBaseTest, AnEmptyKeyNeverTouchesTheRegistry)
{
    {
        // An entry under another frame's key, which a frame without a key must neither load nor
        // change.
        TRegistry reg;
        reg.OpenKey(TestKeyPath, true);
        reg.WriteString(u"Audio"_s, u"P;11"_s);
    }
    auto frame = NewFrame(QString());
    EXPECT_EQ(frame->FavoriteList()->GetCount(), 0);
    EXPECT_TRUE(frame->FavoriteList()->KeyPath().isEmpty());
    // Favourites still work for as long as the frame lives; they are just not stored.
    ASSERT_TRUE(AddFavorite(*frame, 1));
    frame.reset();
    EXPECT_EQ(StoredCaptions(), QStringList{u"Audio=P;11"_s});
    // Nothing was written beside the other frame's key.
    TRegistry reg;
    // An empty key joined to this path would name the parent itself, so a stray save would show up
    // here as a value or as a further key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Quellton, Inc.\\KORV\\FavoriteCategories\\"_s));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{u"TestCategories"_s});
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
}

TEST_F(CategoriesBaseTest, OpeningFavoritesAndNodes)
{
    {
        // Written before the frame is made, as it loads its favourites on creation. "P;99" belongs
        // to no category and stands for one that has since disappeared.
        TRegistry reg;
        reg.OpenKey(TestKeyPath, true);
        reg.WriteString(u"Video"_s, u"P;12"_s);
        reg.WriteString(u"Gone"_s, u"P;99"_s);
    }
    auto frame = NewFrame();
    ASSERT_EQ(frame->FavoriteList()->GetCount(), 2);
    // Found by caption, so the test doesn't depend on the order. value(0) is null when nothing
    // matches, which the assertion below catches.
    QTreeWidgetItem *video = frame->FavoritesTree()->findItems(u"Video"_s, Qt::MatchExactly).value(0);
    QTreeWidgetItem *gone = frame->FavoritesTree()->findItems(u"Gone"_s, Qt::MatchExactly).value(0);
    ASSERT_TRUE(video && gone);

    // A favourite whose category is gone opens nothing, but it is kept in the list.
    frame->OpenFavorite(gone);
    EXPECT_TRUE(frame->opened.isEmpty());
    EXPECT_EQ(frame->FavoriteList()->GetCount(), 2);

    frame->FavoritesTree()->SelectItem(video);
    // Without an argument the selected favourite is opened. The highlight stays in the favourites
    // tree, and the matching category node is reached through SelectedFavoriteTarget().
    frame->OpenFavorite();
    EXPECT_EQ(frame->opened, QStringList{u"Video"_s});
    EXPECT_EQ(frame->CategoryTree()->SelectedItem(), nullptr);
    EXPECT_EQ(frame->FavoritesTree()->SelectedItem(), video);
    EXPECT_EQ(frame->SelectedFavoriteTarget(), Node(*frame, 1));

    // Drilling down: a node already selected is neither reselected nor opened.
    frame->opened.clear();
    frame->SelectNodeByData(TNodeData::Of(m_categories[0].get()), true);
    EXPECT_EQ(frame->opened, QStringList{u"Audio"_s});
    frame->SelectNodeByData(TNodeData::Of(m_categories[0].get()), true);
    EXPECT_EQ(frame->opened, QStringList{u"Audio"_s});
    // Unlike SelectNodeByData(), this opens the node even when it is already selected, hence the
    // second "Audio".
    frame->OpenSelectedNode();
    EXPECT_EQ(frame->opened, (QStringList{u"Audio"_s, u"Audio"_s}));
    // Opening from the category tree clears the highlight in the favourites, so just one of the
    // two trees shows one.
    EXPECT_EQ(frame->FavoritesTree()->SelectedItem(), nullptr);
}

TEST_F(CategoriesBaseTest, KeysAndClicksThatOpenNodes)
{
    auto frame = NewFrame();
    TCategoryTree *tree = frame->CategoryTree();
    tree->SelectItem(Node(*frame, 0));
    tree->setFocus();
    // End and Home by themselves open nothing, whereas the Down key below opens the node it moves
    // to.
    for (Qt::Key key : {Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(tree, key);
    EXPECT_TRUE(frame->opened.isEmpty());
    // Sets a known start again, so that Down leads from "Audio" to "Video".
    tree->SelectItem(Node(*frame, 0));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(frame->opened, QStringList{u"Video"_s});

    frame->opened.clear();
    const QRect rect = tree->visualItemRect(Node(*frame, 2));
    // Three pixels from the right edge is within the row but beside its label, and such a click
    // opens nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(tree->viewport()->width() - 3, rect.center().y()));
    EXPECT_TRUE(frame->opened.isEmpty());
    // Nor does it take the highlight from the node that is open.
    EXPECT_EQ(tree->SelectedItem(), Node(*frame, 1));
    // 24 pixels from the left edge of the row falls on the label.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 24, rect.center().y()));
    EXPECT_EQ(frame->opened, QStringList{u"Audio"_s});
}

// Every button highlights the node it is pressed on, so every button's
// release opens it, also where the button comes up beside the label; a press
// beside a label moves the highlight with no button. Highlight and page
// never part.
TEST_F(CategoriesBaseTest, EveryButtonOpensTheNodeItHighlights)
{
    auto frame = NewFrame();
    TCategoryTree *tree = frame->CategoryTree();
    tree->SelectItem(Node(*frame, 0));
    // The rectangles are read anew at each call, so the points stay right if the rows move.
    const auto label = [&](int node) { return QPoint(tree->visualItemRect(Node(*frame, node)).left() + 24,
                                                     tree->visualItemRect(Node(*frame, node)).center().y()); };
    const auto beside = [&](int node) { return QPoint(tree->viewport()->width() - 3, label(node).y()); };
    const QStringList names = {u"Audio"_s, u"Video"_s, u"Audio"_s};
    int node = 0;
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        SCOPED_TRACE(int(button));
        // The rounds use nodes 1, 2 and 1, and each ends on the other of the two. The second and
        // third rounds therefore start with their node already highlighted, and a click on its
        // label must open it all the same.
        node = node == 1 ? 2 : 1;
        frame->opened.clear();
        QTreeWidgetItem *before = tree->SelectedItem();
        QTest::mouseClick(tree->viewport(), button, {}, beside(node));
        EXPECT_EQ(tree->SelectedItem(), before);
        EXPECT_TRUE(frame->opened.isEmpty());

        QTest::mouseClick(tree->viewport(), button, {}, label(node));
        EXPECT_EQ(tree->SelectedItem(), Node(*frame, node));
        EXPECT_EQ(frame->opened, QStringList{names[node]});

        // Pressed on the label, let go beside it.
        const int other = node == 1 ? 2 : 1;
        frame->opened.clear();
        // The press has already moved the highlight, so the release must open that node although
        // the pointer has left the label.
        QTest::mousePress(tree->viewport(), button, {}, label(other));
        QTest::mouseRelease(tree->viewport(), button, {}, beside(other));
        EXPECT_EQ(tree->SelectedItem(), Node(*frame, other));
        EXPECT_EQ(frame->opened, QStringList{names[other]});
    }
}

// A node dragged onto the favourites is added, and the page does not
// change: the highlight stays on the node that shows, in either tree, and the
// new favourite is not highlighted. A drag dropped nowhere opens what the
// press highlighted.
TEST_F(CategoriesBaseTest, ADropLeavesTheHighlightWithThePageShown)
{
    auto frame = NewFrame();
    TCategoryTree *tree = frame->CategoryTree();
    TCategoryTree *favorites = frame->FavoritesTree();
    const auto label = [](TCategoryTree *on, QTreeWidgetItem *item) {
        const QRect rect = on->visualItemRect(item);
        return QPoint(rect.left() + 24, rect.center().y());
    };
    // The page shows "Audio", opened from the tree.
    tree->SelectItem(Node(*frame, 0));
    // Selecting in code opens nothing, so this call is what makes "Audio" the page shown, to which
    // the highlight must return after the drop.
    frame->OpenSelectedNode();
    // Cleared, so that the empty list checked after the drop proves that nothing was opened by it.
    frame->opened.clear();

    // The press that begins the drag highlights "Video"; the drop takes it.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, label(tree, Node(*frame, 1)));
    // A real press, where AddFavorite() would select in code: the highlight has to move first for
    // the drop to be able to bring it back. No release is sent, as the drag takes its place.
    ASSERT_EQ(tree->SelectedItem(), Node(*frame, 1));
    ASSERT_TRUE(Drop(tree, frame->NoFavoritesPanel()));
    EXPECT_EQ(Captions(favorites), QStringList{u"Video"_s});
    // Back from "Video" to "Audio", the node whose page is still shown.
    EXPECT_EQ(tree->SelectedItem(), Node(*frame, 0));
    EXPECT_EQ(favorites->SelectedItem(), nullptr);
    EXPECT_TRUE(frame->opened.isEmpty());

    // The page shows the favourite "Video"; "Audio" dragged in beside it.
    favorites->SelectItem(favorites->topLevelItem(0));
    frame->OpenFavorite();
    ASSERT_EQ(favorites->SelectedItem(), favorites->topLevelItem(0));
    frame->opened.clear();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, label(tree, Node(*frame, 0)));
    ASSERT_TRUE(Drop(tree, favorites));
    EXPECT_EQ(Captions(favorites), (QStringList{u"Video"_s, u"Audio"_s}));
    // The press had highlighted "Audio" in this tree. As the page was opened from a favourite, the
    // highlight goes back to the favourites and none is left here.
    EXPECT_EQ(tree->SelectedItem(), nullptr);
    EXPECT_EQ(favorites->SelectedItem(), favorites->topLevelItem(0));
    EXPECT_TRUE(frame->opened.isEmpty());

    // "Audio" dragged back out of the favourites while "Video" shows.
    QTest::mousePress(favorites->viewport(), Qt::LeftButton, {}, label(favorites, favorites->topLevelItem(1)));
    ASSERT_TRUE(Drop(favorites, tree));
    EXPECT_EQ(Captions(favorites), QStringList{u"Video"_s});
    // The favourite removed was highlighted by the press, yet the highlight returns to "Video",
    // whose page is shown.
    EXPECT_EQ(favorites->SelectedItem(), favorites->topLevelItem(0));
    EXPECT_EQ(tree->SelectedItem(), nullptr);
    EXPECT_TRUE(frame->opened.isEmpty());
}

// A node text longer than the tree is wide scrolls sideways, whole; short
// ones leave the column as wide as the tree.
TEST(CategoryTree, ALongNodeTextScrollsInsteadOfBeingCut)
{
    // The tree alone, without a frame, as the column width is its own concern.
    TCategoryTree tree;
    tree.resize(300, 200);
    auto *folder = new TCategoryNode(u"Passive Crossovers"_s, {}, 37, 38);
    tree.addTopLevelItem(folder);
    tree.show();
    QCoreApplication::processEvents();
    // With short texts the column fills the view exactly, so there is nothing to scroll.
    EXPECT_EQ(tree.columnWidth(0), tree.viewport()->width());
    EXPECT_EQ(tree.horizontalScrollBar()->maximum(), 0);

    const QString text = u"Low, High, & Band Pass Filters for two-way systems with their Zobel networks"_s;
    folder->addChild(new TCategoryNode(text, {}, 37, 38));
    folder->setExpanded(true);
    // The width is checked only once pending events have been handled, here and after the folder
    // is closed.
    QCoreApplication::processEvents();
    EXPECT_GT(tree.columnWidth(0), tree.viewport()->width());
    // The child sits one level deep, so the column needs the width of its text plus at least one
    // indentation.
    EXPECT_GE(tree.columnWidth(0), tree.fontMetrics().horizontalAdvance(text) + tree.indentation());
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);

    folder->setExpanded(false);
    QCoreApplication::processEvents();
    // A long text inside a closed folder doesn't count, so the column shrinks back.
    EXPECT_EQ(tree.columnWidth(0), tree.viewport()->width());
}

TEST(NodeData, KindComesFromTheTagAndKeysOutliveAddresses)
{
    TkxProductCategory category;
    category.CategoryId = 7;
    const TNodeData product = TNodeData::Of(&category);
    EXPECT_EQ(product.Kind(), TNodeKind::ProductCategory);
    EXPECT_EQ(product.ProductCategory(), &category);
    // Asking for another kind than the one stored gives null, so the pointer is never taken for
    // the wrong type.
    EXPECT_EQ(product.DocumentCategory(), nullptr);
    EXPECT_EQ(product.Key(), (TNodeKey{TNodeKind::ProductCategory, u"7"_s}));

    // One address seen as two kinds is two different data.
    auto *address = reinterpret_cast<TkxForum *>(&category);
    // Comparing the addresses alone would make these two equal; the kind has to be compared too.
    EXPECT_FALSE(TNodeData::Of(address) == product);

    // A topic freed and another made (maybe at its address) by the next
    // load: the key names the topic id, not the address.
    auto first = std::make_unique<TkxTopic>();
    first->SetTopicId(101);
    // Used after the topic has been freed, so the key must hold the id itself and not point into
    // the topic.
    const TNodeKey kept = TNodeData::Of(first.get()).Key();
    first.reset();
    auto second = std::make_unique<TkxTopic>();
    second->SetTopicId(104);
    // Topic 104 differs from 101 even if the second object was given the first one's address.
    EXPECT_NE(TNodeData::Of(second.get()).Key(), kept);
    second->SetTopicId(101);
    // With the same id the keys are equal again, although the objects are different. A node can
    // thus be found again after a reload.
    EXPECT_EQ(TNodeData::Of(second.get()).Key(), kept);

    QAction action;
    action.setObjectName(u"SelectVehicleAction"_s);
    // An action has no id, so its object name serves as the key.
    EXPECT_EQ(TNodeData::Of(QPointer<QAction>(&action)).Key(), (TNodeKey{TNodeKind::Action, u"SelectVehicleAction"_s}));
    EXPECT_EQ(TNodeData::Of(TCommonInstallBookmark{3}).CommonInstallBookmark(), 3);
    // For bookmarks, which are numbers, a request for the wrong kind gives 0 where the pointer
    // kinds give null.
    EXPECT_EQ(TNodeData::Of(TCommonInstallBookmark{3}).TabularBookmark(), 0);
    // Equal numbers of different kinds are still different data.
    EXPECT_FALSE(TNodeData::Of(TCommonInstallBookmark{3}) == TNodeData::Of(TTabularBookmark{3}));
    EXPECT_TRUE(TNodeData().IsNone());

    // Serials are never handed out twice.
    TCategoryNode a(u"a"_s), b(u"b"_s);
    EXPECT_NE(a.Serial(), b.Serial());
}

} // namespace
} // namespace korv::test
