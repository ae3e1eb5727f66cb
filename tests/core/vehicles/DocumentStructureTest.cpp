// The document category tree and its document lists against the test
// document service over the sample content, as a server library.

#include "QStringPrinter.h"
#include "VehicleModelsTestSupport.h"

#include "MachineSettings.h"
#include "SampleAccounts.h"
#include "XmlDocument.h"
#include "kxDocumentStructure.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicles_Intf.h"
#include "qelROFuncs.h"

#include <gtest/gtest.h>

namespace korv::test {
namespace {

// Gives "id:file name:vehicle id" for each document in list order, so that one comparison checks
// content, order and marks. A last part of -1 means the document has no vehicle mark.
QStringList DocumentNames(const TkxCustomDocumentList &list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << QStringLiteral("%1:%2:%3").arg(list.GetItem(i)->DocumentID).arg(list.GetItem(i)->FileName).arg(list.GetItem(i)->VehicleId);
    return names;
}

// Logs in to the sample service and hangs its document categories below a root made here. The tree
// keeps a pointer to the session, so m_session is declared first and destroyed last.
class DocumentStructureTest : public ::testing::Test {
protected:
    DocumentStructureTest()
    {
        kxUsers_Intf_Initialize();
        m_session.SetLocation(QStringLiteral(VEHICLES_SERVER_DLL));
        m_session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                        QString::fromUtf16(testsvc::SamplePassword));
        // As korv's data module builds it.
        m_tree.SetSessionManager(&m_session);
        // The root does not come from the service. Its id stays 0, which is why FindById(0) finds
        // it.
        m_tree.Add()->SetCategory(QStringLiteral("Documents"));
        auto request = std::make_unique<kxStructureRequest3>();
        request->DocumentCategories = true;
        std::unique_ptr<kxStructureResult4> structures;
        {
            // The inner scope ends the call before the tree is loaded, while the result lives on
            // in the pointer declared outside.
            TkxServiceCall<CokxVehicleServices> call(m_session);
            call->GetMultipleStructures4(call.SessionId(), request.get(), structures);
        }
        Root()->Categories()->LoadFromArray(structures->GetDocumentCategories());
    }
    // This body runs before the members are destroyed, so the tree and the session still exist
    // during the call.
    ~DocumentStructureTest() override { FreeRemoteObjects(); }

    TkxDocumentCategory *Root() const { return m_tree.Items(0); }

    TkxSessionManager m_session;
    TkxDocumentCategoryList m_tree;
};

TEST_F(DocumentStructureTest, TheTreeLoadsBelowTheRootAndFindsCategoriesById)
{
    EXPECT_EQ(m_tree.FindById(0), Root());
    TkxDocumentCategoryList *top = Root()->Categories();
    ASSERT_EQ(top->GetCount(), 3);
    // Category 11 sits under category 1, two levels below the root, so the search has to go down
    // through the nested lists.
    TkxDocumentCategory *remoteStart = m_tree.FindById(11);
    ASSERT_NE(remoteStart, nullptr);
    EXPECT_EQ(remoteStart->Category, u"Remote Start");
    EXPECT_EQ(remoteStart->ParentCategoryId, 1);
    EXPECT_EQ(remoteStart->Owner, top->Items(0)->Categories());
    EXPECT_EQ(remoteStart->Documents()->CategoryId, 11);
    EXPECT_EQ(remoteStart->Documents()->GetSessionManager(), &m_session);
    EXPECT_EQ(m_tree.FindById(999), nullptr);
    // The outermost list holds only the root, so index 5 is out of range.
    EXPECT_THROW(m_tree.Delete(5), std::exception);

    // The cache round trip keeps the tree, and the lists know their ids again.
    TXmlDocument xml;
    // Receives the node that SaveToNode wrote; the copy below is loaded from that same node, with
    // no file in between.
    TXmlElement *element = nullptr;
    ASSERT_TRUE(m_tree.SaveToNode(xml.CreateRoot(QStringLiteral("DocumentStructure")), element));
    TkxDocumentCategoryList copy;
    // Set before the load, so that the categories it creates can take over the session, as
    // category 21 shows two levels down.
    copy.SetSessionManager(&m_session);
    ASSERT_TRUE(copy.LoadFromNode(element));
    ASSERT_NE(copy.FindById(21), nullptr);
    EXPECT_EQ(copy.FindById(21)->Documents()->CategoryId, 21);
    EXPECT_EQ(copy.FindById(21)->Category, u"Dash");
    EXPECT_EQ(copy.FindById(21)->GetSessionManager(), &m_session);
}

TEST_F(DocumentStructureTest, AReloadKeepsVehicleMarksByDocumentId)
{
    TkxDocumentList *documents = m_tree.FindById(11)->Documents();
    documents->Load(false, false);
    // The order is 1, 6, 5: here that follows the file names, not the ids.
    EXPECT_EQ(DocumentNames(*documents),
              QStringList({"1:F150-REMOTESTART.PDF:-1", "6:HILUX-WIRING-OVERVIEW.PDF:-1", "5:STARTERKIT-MANUAL.PDF:-1"}));
    EXPECT_EQ(documents->GetItem(0)->DocumentName, u"F-150 REMOTE START GUIDE");

    // Document 1 came with vehicle 42; document 5 has the mark 0; 6 is new.
    documents->Clear();
    // These entries stand for a list already in memory. Marks must be matched by id and not by
    // position, since document 5 is at index 1 now and at index 2 after the load.
    documents->Add()->DocumentID = 1;
    documents->GetItem(0)->SetVehicleId(42);
    documents->Add()->DocumentID = 5;
    documents->GetItem(1)->SetVehicleId(0);
    documents->Load(true, true);
    // The 42 is carried over, but a mark of 0 is not: document 5 ends with -1, just like the new
    // document 6.
    EXPECT_EQ(DocumentNames(*documents),
              QStringList({"1:F150-REMOTESTART.PDF:42", "6:HILUX-WIRING-OVERVIEW.PDF:-1", "5:STARTERKIT-MANUAL.PDF:-1"}));
    // The sum is 0 only if both lists are empty, so either one is enough to show that the details
    // came along.
    EXPECT_GT(documents->GetItem(0)->AppServices()->GetCount() + documents->GetItem(0)->Vehicles()->GetMakes()->GetCount(), 0);
    // Still false after two loads, so this flag does not tell whether Load has run.
    EXPECT_FALSE(documents->Loaded());

    // An empty category answers nothing.
    m_tree.FindById(1)->Documents()->Load(false, false);
    EXPECT_EQ(m_tree.FindById(1)->Documents()->GetCount(), 0);
}

TEST_F(DocumentStructureTest, SearchesGiveIndependentLists)
{
    auto starter = m_tree.Search(QStringLiteral("starter"), false, false);
    auto civic = m_tree.Search(QStringLiteral("civic"), false, false);
    EXPECT_EQ(DocumentNames(*starter), QStringList({"4:STARTERKIT-BOX.PNG:-1", "5:STARTERKIT-MANUAL.PDF:-1"}));
    EXPECT_EQ(DocumentNames(*civic), QStringList({"2:CIVIC-SPEAKERS.PDF:-1"}));
    // The owner is the result list itself, not a list in the category tree.
    EXPECT_EQ(starter->GetItem(0)->Owner, starter.get());

    TkxDocumentSearchResults own;
    // Assign copies into a document that the new list owns, so the entry survives when civic is
    // freed on the next line. A pointer kept from civic would dangle.
    own.AddDocument(std::make_unique<TkxDocument>())->Assign(*civic->GetItem(0));
    civic.reset();
    EXPECT_EQ(DocumentNames(own), QStringList({"2:CIVIC-SPEAKERS.PDF:-1"}));
}

TEST_F(DocumentStructureTest, VehicleDocumentsMarkTheirCategoriesUntilTheMarksAreReset)
{
    TkxDocumentCategory *pictures = m_tree.FindById(2);
    TkxDocumentCategory *dash = m_tree.FindById(21);
    // The server's flag alone is not a document in memory.
    EXPECT_FALSE(pictures->HasAnyDocuments());

    // As when vehicle 101 is shown: its documents land in their categories.
    TkxDocument *document = dash->Documents()->Add();
    document->DocumentID = 3;
    document->SetVehicleId(101);
    dash->SetHasVehicleDocuments(true);
    // Dash lies below pictures, so a document there counts for its parent and for the root, but
    // not for category 1 on the other branch.
    EXPECT_TRUE(pictures->HasAnyDocuments());
    EXPECT_TRUE(Root()->HasAnyDocuments());
    EXPECT_FALSE(m_tree.FindById(1)->HasAnyDocuments());
    EXPECT_TRUE(pictures->HasVehicleDocument(101));
    EXPECT_FALSE(pictures->HasVehicleDocument(205));

    // Called on the outermost list, this reaches down to dash. It clears the flag and sets the
    // mark to -1 but keeps the document, so HasAnyDocuments stays true while
    // HasVehicleDocument(101) turns false.
    m_tree.ResetVehicleMarks();
    EXPECT_FALSE(dash->HasVehicleDocuments);
    EXPECT_EQ(document->VehicleId, -1);
    EXPECT_FALSE(pictures->HasVehicleDocument(101));
    EXPECT_TRUE(pictures->HasAnyDocuments());
}

} // namespace
} // namespace korv::test
