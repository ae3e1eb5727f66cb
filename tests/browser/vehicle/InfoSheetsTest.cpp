// The vehicle information page's Documents, Products and Community sheets,
// opened from the vehicle category tree in the main window against the
// test services as a server library.

#include "VehiclePagesFixture.h"

#include "fCommunityInfo.h"
#include "fDocumentsInfo.h"
#include "fInfo.h"
#include "fProductsInfo.h"
#include "fVehicleCategories.h"
#include "kxDocumentStructure.h"
#include "kxForumStructure.h"
#include "kxProductStructure.h"
#include "uBrowserState.h"
#include "uCategoryNodeData.h"
#include "uDocumentRows.h"
#include "uInfoSheetHost.h"
#include "widgets/DataGrid.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>

namespace korv::test {
namespace {

// Clicks nodes of the vehicle tree and checks which sheet of the information page comes to the
// front, which rows it holds and what gets loaded. ShowVehicle has to run first, as it creates the
// form and sets the m_frame that Open uses; Open selects and opens a node and returns the active
// page, from which SheetFrame takes the frame of one tab. Expected rows are worked out from the
// browser state's own categories with the row helpers, so a grid is compared with the data for
// vehicle 101 and not with a fixed list.
class InfoSheetsTest : public VehiclePagesFixture {
protected:
    // A failed assertion marks the test as failed but leaves only this helper, not the test that
    // called it.
    void ShowVehicle(int vehicleId)
    {
        CreateForm();
        m_form->SetActiveNavigationGroup(QStringLiteral("VehiclesGroup"));
        m_frame = qobject_cast<TVehicleCategoriesFrame *>(m_form->VehicleCategoriesFrame());
        ASSERT_TRUE(m_frame);
        BrowserState()->ShowVehicle(vehicleId);
    }
    // Opens the node as a click in the tree does; the page it shows.
    TInfoPage *Open(QTreeWidgetItem *node)
    {
        // Siblings can stay selected together when one of them is opened, so the selection of an
        // earlier Open is dropped to leave this node alone.
        m_frame->CategoryTree()->ClearSelection();
        m_frame->CategoryTree()->setCurrentItem(node);
        node->setSelected(true);
        m_frame->OpenNode(TCategoryNode::Of(node));
        // Null when the page in front is of another kind, which the tests assert on before they
        // use it.
        return qobject_cast<TInfoPage *>(m_form->GetActivePage());
    }
    // Two casts must hold: the page's tab has to be a TPageInfoSheet, and the frame it hosts has
    // to be of the type asked for. Either mismatch gives null.
    template <typename Frame>
    static Frame *SheetFrame(TInfoPage *page, int tab)
    {
        auto *sheet = qobject_cast<TPageInfoSheet *>(page->Frame(tab));
        return sheet ? qobject_cast<Frame *>(sheet->Frame()) : nullptr;
    }
    // Column 0 from top to bottom. Each row needs an item there, since item() returns null for a
    // cell that was never set.
    static QStringList Names(QStandardItemModel *model)
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->item(row, 0)->text();
        return names;
    }

    // The documents a grid lists below the category, through all levels.
    static QStringList DocumentsBelow(const TkxDocumentCategory &category, int vehicleFilter)
    {
        QStringList names;
        for (const TkxDocument *document : DocumentRows(category, vehicleFilter))
            names << document->DocumentName;
        // Depth first, with a category's own documents ahead of its children's. The filter goes
        // down unchanged, and a category without child rows ends the recursion.
        for (const TkxDocumentCategory *child : DocumentCategoryRows(category, vehicleFilter))
            names << DocumentsBelow(*child, vehicleFilter);
        return names;
    }

    // Borrowed from the main window, and null until ShowVehicle has run.
    TVehicleCategoriesFrame *m_frame = nullptr;
};

TEST_F(InfoSheetsTest, DocumentNodesShowTheVehiclesDocumentsAndTheSameNodeAgainLoadsNothing)
{
    ShowVehicle(101);
    TInfoPage *page = Open(m_frame->TechnicalDiagramsNode());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::DocumentsTab);
    auto *documents = SheetFrame<TDocumentsInfoFrame>(page, TInfoPage::DocumentsTab);
    ASSERT_TRUE(documents);
    // The checks on this root compare pointers, so the frame has to show the browser state's own
    // object and not an equal copy.
    TkxDocumentCategory *root = BrowserState()->GetDocumentCategories()->Items(0);
    EXPECT_EQ(documents->ShownCategory(), root);
    EXPECT_EQ(documents->VehicleFilter(), 101);

    // Only what was delivered for the vehicle: fewer rows than the library.
    QStringList expected;
    // Category rows come before document rows in the grid, so the expected list is built in that
    // order.
    for (const TkxDocumentCategory *child : DocumentCategoryRows(*root, 101))
        expected << child->Category;
    for (const TkxDocument *document : DocumentRows(*root, 101))
        expected << document->DocumentName;
    EXPECT_EQ(Names(documents->DocumentsModel()), expected);
    // Two empty lists would compare equal, so this makes the comparison above count.
    ASSERT_FALSE(expected.isEmpty());
    // The vehicle's own documents, none of another vehicle's.
    const QStringList below = DocumentsBelow(*root, 101);
    // A document may sit at any depth, so these look through the recursive list and not just the
    // rows of the root.
    EXPECT_TRUE(below.contains("F-150 REMOTE START GUIDE"));
    EXPECT_TRUE(below.contains("AMPLIFIER WIRING NOTES"));
    EXPECT_FALSE(below.contains("CIVIC SPEAKER REPLACEMENT"));
    EXPECT_FALSE(below.contains("SUBWOOFER BOX DRAWING"));

    // The same node again, and Refresh: nothing loaded, nothing refilled.
    m_calls.clear();
    // The text is a marker: a refill would write the real name over it, even one that needed no
    // service call.
    documents->DocumentsModel()->item(0, 0)->setText("unchanged");
    Open(m_frame->TechnicalDiagramsNode());
    page->RefreshPage();
    EXPECT_EQ(m_calls, QStringList());
    EXPECT_EQ(documents->DocumentsModel()->item(0, 0)->text(), "unchanged");

    // A category row opens its node in the tree, which shows it here.
    page->ShowSelectedNode();
    Open(m_frame->TechnicalDiagramsNode()->child(0));
    ASSERT_TRUE(documents->GetRowDocumentCategory(0) || documents->GetRowDocument(0));
    Open(m_frame->TechnicalDiagramsNode());
    // Brings back the root's rows after the child's, so that row 0 is a category again. For a
    // document row the next call would give null.
    documents->ShowCategory(root, 101);
    TkxDocumentCategory *first = documents->GetRowDocumentCategory(0);
    ASSERT_TRUE(first);
    documents->ActivateRow(0);
    TCategoryNode *selected = m_frame->CategoryTree()->SelectedNode();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Data.DocumentCategory(), first);
    EXPECT_EQ(documents->ShownCategory(), first);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::DocumentsTab);
}

TEST_F(InfoSheetsTest, ProductNodesShowTheVehiclesProducts)
{
    ShowVehicle(101);
    TInfoPage *page = Open(m_frame->ProductsNode());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::ProductsTab);
    auto *products = SheetFrame<TProductsInfoFrame>(page, TInfoPage::ProductsTab);
    ASSERT_TRUE(products);
    TkxProductCategory *root = BrowserState()->GetProductCategories()->Items(0);
    EXPECT_EQ(products->ShownCategory(), root);
    EXPECT_EQ(products->VehicleFilter(), 101);
    // Taken from the frame itself, so the expected rows follow the rules it applies at this
    // moment.
    const TProductRowRules rules = products->Rules();
    QStringList expected;
    for (const TkxProductCategory *child : rules.CategoryRows(*root, 101))
        expected << child->Category;
    // Product rows show the part number in column 0, while category rows show the category's name.
    for (const TkxProduct *product : rules.ProductRows(*root, 101))
        expected << product->PartNumber;
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Names(products->ProductsModel()), expected);
    for (int row = 0; row < products->ProductsModel()->rowCount(); ++row) {
        // Null for a category row, so the vehicle is checked on product rows only.
        if (const TkxProduct *product = products->GetRowProduct(row)) {
            EXPECT_EQ(product->VehicleId, 101) << product->PartNumber.toStdString();
        }
    }

    m_calls.clear();
    Open(m_frame->ProductsNode());
    EXPECT_EQ(m_calls, QStringList());

    // A category row opens its node in the tree.
    TkxProductCategory *first = products->GetRowProductCategory(0);
    // Needs vehicle 101 to have a product category directly below the root, as categories fill the
    // first rows.
    ASSERT_TRUE(first);
    products->ActivateRow(0);
    TCategoryNode *selected = m_frame->CategoryTree()->SelectedNode();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Data.ProductCategory(), first);
    EXPECT_EQ(products->ShownCategory(), first);
    // Search and print go to the sheet's frame.
    EXPECT_TRUE(page->CanSearch());
}

TEST_F(InfoSheetsTest, TheForumsNodeShowsTheVehiclesTopicsAndATopicNodeItsPosts)
{
    ShowVehicle(101);
    TInfoPage *page = Open(m_frame->InstallerForumsNode());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::CommunityTab);
    auto *community = SheetFrame<TCommunityInfoFrame>(page, TInfoPage::CommunityTab);
    ASSERT_TRUE(community);
    TkxTopicSearchResults *topics = BrowserState()->GetTopicSearchResults();
    // With no topics the row counts below would agree at 0 and prove nothing.
    ASSERT_GT(topics->GetCount(), 0);
    EXPECT_EQ(community->TopicList(), topics);
    EXPECT_EQ(community->TopicsModel()->rowCount(), topics->GetCount());
    // isVisibleTo asks whether the panel would show if the frame did, so the window need not be on
    // the screen.
    EXPECT_TRUE(community->SearchPanel()->isVisibleTo(community));
    // Search is the attribute grid's and the other sheets' only.
    EXPECT_FALSE(page->CanSearch());

    ASSERT_GT(m_frame->InstallerForumsNode()->childCount(), 0);
    QTreeWidgetItem *topicNode = m_frame->InstallerForumsNode()->child(0);
    // Kept for the pointer comparison below: the sheet must show the very topic that the node
    // carries.
    TkxTopic *topic = TCategoryNode::Of(topicNode)->Data.Topic();
    ASSERT_TRUE(topic);
    Open(topicNode);
    EXPECT_EQ(page->ActiveTab(), TInfoPage::CommunityTab);
    EXPECT_EQ(community->CurrentTopic(), topic);
    EXPECT_GT(topic->Threads().GetCount(), 0);
    // One frame for each post of the topic, so a topic with 3 threads needs 3 frames.
    EXPECT_EQ(int(community->ThreadFrames().size()), topic->Threads().GetCount());
    EXPECT_FALSE(community->TopicsView()->isVisibleTo(community));

    // New Topic goes to the forum of the vehicle's age, the vehicle in the
    // subject.
    Open(m_frame->InstallerForumsNode());
    // click() runs directly connected slots before it returns, so the sheet can be checked on the
    // next lines.
    community->NewTopicButton()->click();
    EXPECT_EQ(community->Forum()->ForumId(), 12);
    EXPECT_EQ(community->PageControl()->currentWidget(), community->TopicPostSheet());
    EXPECT_FALSE(community->SearchPanel()->isVisibleTo(community));
}

} // namespace
} // namespace korv::test
