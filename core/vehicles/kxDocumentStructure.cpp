/*
 * Turns the answers of the document service into a tree of categories, each with its own document
 * list, and into flat search results. The session manager is handed down from a category to its
 * lists and on to new documents; it has to be set before Load or a search, since both dereference
 * it for the service call. The category tree is built by a recursive LoadFromArray, while the
 * documents of one category are fetched separately by Load. Vehicle marks do not come from the
 * service: Load carries them across a reload and ResetVehicleMarks wipes them.
 */
#include "kxDocumentStructure.h"

#include "kxCommon_Intf.h"
#include "kxDocuments_Intf.h"
#include "kxServiceCall.h"
#include "kxVehicleList.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uAnswerArrays.h"

#include <QHash>

namespace korv {

using TDocumentServiceCall = TkxServiceCall<CokxDocumentServices>;

// ---- documents -----------------------------------------------------------

void TkxDocumentAppServiceList::LoadFromArray(kxDocumentAppServiceArray *services)
{
    Clear();
    const int count = ArrayCount(services);
    m_items.SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        const kxDocumentAppService &source = ArrayItem(services, i);
        TkxDocumentAppService *service = Add();
        service->AppServiceId = source.AppServiceId;
        service->Deleted = source.Deleted;
    }
}

TkxDocument::TkxDocument()
    : m_vehicles(std::make_unique<TkxVehicleList>()), m_appServices(std::make_unique<TkxDocumentAppServiceList>())
{
}

// Defined here because the header only forward declares TkxVehicleList, and destroying the
// unique_ptr needs the complete type.
TkxDocument::~TkxDocument() = default;

// The names are copied as they stand, without the upper-casing of the setters. Owner is left alone
// too, so the target stays a member of its own list.
void TkxDocument::Assign(const TkxDocument &source)
{
    VehicleId = source.VehicleId;
    DocumentID = source.DocumentID;
    DocumentName = source.DocumentName;
    CreateDate = source.CreateDate;
    FileName = source.FileName;
    UpdateDate = source.UpdateDate;
    Publish = source.Publish;
    CategoryID = source.CategoryID;
    SessionManager = source.SessionManager;
}

void TkxDocument::AssignFromService(kxDocument6 &source)
{
    CreateDate = source.CreateDate;
    UpdateDate = source.UpdateDate;
    SetDocumentName(source.DocumentName);
    SetFileName(source.FileName);
    Publish = source.Publish;
    CategoryID = source.CategoryID;
    DocumentID = source.DocumentID;
    Universal = source.Universal;
    VehicleImage = source.VehicleImage;
    // The vehicle list needs the session before it is filled. It is this document's own
    // SessionManager, which AddDocument sets, so a document should be in its list before it is
    // read.
    m_vehicles->SetSessionManager(SessionManager);
    m_vehicles->LoadFromVehicles(source.GetVehicles());
    m_appServices->LoadFromArray(source.GetAppServices());
}

void TkxDocument::SetDocumentName(const QString &name)
{
    DocumentName = UpperCase(name);
}

void TkxDocument::SetFileName(const QString &name)
{
    FileName = UpperCase(name);
}

TkxDocument *TkxCustomDocumentList::Add()
{
    return AddDocument(std::make_unique<TkxDocument>());
}

TkxDocument *TkxCustomDocumentList::AddDocument(std::unique_ptr<TkxDocument> document)
{
    document->Owner = this;
    document->SessionManager = m_sessionManager;
    return m_items.Append(std::move(document));
}

// With duplicate ids the first position wins; -1 when the id is not in the list.
int TkxCustomDocumentList::IndexOfDocumentId(int documentId) const
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (m_items.At(i)->DocumentID == documentId)
            return i;
    }
    return -1;
}

void TkxCustomDocumentList::AssignFromArray(kxDocument6Array *documents)
{
    Clear();
    const int count = ArrayCount(documents);
    SetCapacity(count);
    for (int i = 0; i < count; ++i)
        Add()->AssignFromService(ArrayItem(documents, i));
}

void TkxCustomDocumentList::SearchTerms(kxStringArray *terms, bool vehicles, bool appServices)
{
    BusyCursorScope busy;
    TDocumentServiceCall call(*m_sessionManager);
    kxDocumentRequest request;
    request.Vehicles = vehicles;
    request.AppServices = appServices;
    std::unique_ptr<kxDocument6Array> answer;
    // The old results are replaced only after the call has returned, so a call that raises leaves
    // them in place. The documents found are new objects and start with the mark -1.
    call->SearchAllDocuments5(call.SessionId(), terms, &request, answer);
    AssignFromArray(answer.get());
}

// The text goes out as one single term; it is not split into words here.
void TkxCustomDocumentList::SearchText(const QString &text, bool vehicles, bool appServices)
{
    kxStringArray terms;
    terms.Add(text);
    SearchTerms(&terms, vehicles, appServices);
}

void TkxDocumentList::Load(bool vehicles, bool appServices)
{
    BusyCursorScope busy;
    // The marks of the current vehicle outlive the reload.
    QHash<int, int> marks;
    // Collected before Clear drops the documents that hold the marks. If an id occurs twice, its
    // first nonzero mark is kept.
    for (int i = 0; i < m_items.Count(); ++i) {
        const TkxDocument *document = m_items.At(i);
        if (document->VehicleId != 0 && !marks.contains(document->DocumentID))
            marks.insert(document->DocumentID, document->VehicleId);
    }
    // Unlike a search, the list is emptied before the call, so it stays empty when the call
    // raises.
    Clear();
    TDocumentServiceCall call(*m_sessionManager);
    kxDocumentRequest request;
    request.Vehicles = vehicles;
    request.AppServices = appServices;
    std::unique_ptr<kxDocument6Array> answer;
    call->GetDocuments5(call.SessionId(), CategoryId, &request, answer);
    const int count = ArrayCount(answer.get());
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        TkxDocument *document = Add();
        document->AssignFromService(ArrayItem(answer.get(), i));
        // Has to follow AssignFromService, which supplies the DocumentID to look up. If document 7
        // had mark 42, it gets 42 again, while a document new to the list gets -1; a former mark
        // of 0 also comes back as -1.
        document->SetVehicleId(marks.value(document->DocumentID, -1));
    }
    SetCapacity(GetCount());
}

// ---- categories ----------------------------------------------------------

TkxDocumentCategory::TkxDocumentCategory()
    : m_categories(std::make_unique<TkxDocumentCategoryList>()), m_documents(std::make_unique<TkxDocumentList>())
{
    m_categories->SetCategory(this);
    m_documents->SetCategory(this);
}

TkxDocumentCategory::~TkxDocumentCategory() = default;

void TkxDocumentCategory::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_categories->SetSessionManager(session);
    m_documents->SetSessionManager(session);
}

// Both lists must follow the id: Load asks the service for the list's CategoryId, and NewItem
// gives new subcategories the list's ParentCategoryId. Subcategories that already exist keep the
// parent id they have.
void TkxDocumentCategory::SetCategoryId(int categoryId)
{
    m_categoryId = categoryId;
    m_categories->SetParentCategoryId(categoryId);
    m_documents->SetCategoryId(categoryId);
}

void TkxDocumentCategory::AssignFromService(kxDocumentCategory2 &source)
{
    // Goes through the setter so that the id reaches both lists as well. Subcategories are not
    // read here; LoadFromArray does that afterwards.
    SetCategoryId(source.CategoryId);
    Category = source.Category;
    ParentCategoryId = source.ParentCategoryId;
    HasDocuments = source.HasDocuments;
    CreateDate = source.CreateDate;
    UpdateDate = source.UpdateDate;
}

bool TkxDocumentCategory::HasAnyDocuments() const
{
    if (m_documents->GetCount() > 0)
        return true;
    for (int i = 0; i < m_categories->GetCount(); ++i) {
        if (m_categories->Items(i)->HasAnyDocuments())
            return true;
    }
    return false;
}

// Unmarked documents carry -1, so asking for vehicle -1 finds any unmarked document rather than
// none.
bool TkxDocumentCategory::HasVehicleDocument(int vehicleId) const
{
    for (int i = 0; i < m_documents->GetCount(); ++i) {
        if (m_documents->GetItem(i)->VehicleId == vehicleId)
            return true;
    }
    for (int i = 0; i < m_categories->GetCount(); ++i) {
        if (m_categories->Items(i)->HasVehicleDocument(vehicleId))
            return true;
    }
    return false;
}

TXObject *TkxDocumentCategoryList::NewItem()
{
    TkxDocumentCategory *category = m_items.Append(std::make_unique<TkxDocumentCategory>());
    category->Owner = this;
    category->SetSessionManager(m_sessionManager);
    // Only a starting value: AssignFromService overwrites it with the parent id sent by the
    // server.
    category->ParentCategoryId = ParentCategoryId;
    return category;
}

void TkxDocumentCategoryList::Delete(int index)
{
    m_items.Extract(Items(index));
}

int TkxDocumentCategoryList::IndexOfId(int categoryId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (Items(i)->GetCategoryId() == categoryId)
            return i;
    }
    return -1;
}

TkxDocumentCategory *TkxDocumentCategoryList::FindById(int categoryId) const
{
    const int index = IndexOfId(categoryId);
    if (index >= 0)
        return Items(index);
    // The whole level has been checked before any branch is entered, so a match in this list wins
    // over one deeper down.
    for (int i = 0; i < GetCount(); ++i) {
        if (TkxDocumentCategory *found = Items(i)->Categories()->FindById(categoryId))
            return found;
    }
    return nullptr;
}

void TkxDocumentCategoryList::LoadFromArray(kxDocumentCategory2Array *categories)
{
    BusyCursorScope busy;
    Clear();
    const int count = ArrayCount(categories);
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        kxDocumentCategory2 &source = ArrayItem(categories, i);
        TkxDocumentCategory *category = Add();
        // Session and id are set before the recursion below, because the nested LoadFromArray
        // passes its own list's session on to the next level.
        category->SetSessionManager(m_sessionManager);
        category->AssignFromService(source);
        if (source.HasCategories)
            category->Categories()->LoadFromArray(source.GetCategories());
    }
    SetCapacity(GetCount());
}

// Only the session is taken from this list. No category id is sent, so the search is not limited
// to this branch.
std::unique_ptr<TkxDocumentSearchResults> TkxDocumentCategoryList::Search(const QString &text, bool vehicles,
                                                                          bool appServices) const
{
    auto results = std::make_unique<TkxDocumentSearchResults>();
    results->SetSessionManager(m_sessionManager);
    results->SearchText(text, vehicles, appServices);
    return results;
}

// The documents stay in memory and only lose their marks. Run it before marking the documents of
// the next vehicle, since it would wipe those marks too; a later Load then carries over -1.
void TkxDocumentCategoryList::ResetVehicleMarks()
{
    for (int i = 0; i < GetCount(); ++i) {
        TkxDocumentCategory *category = Items(i);
        category->SetHasVehicleDocuments(false);
        TkxDocumentList *documents = category->Documents();
        for (int d = 0; d < documents->GetCount(); ++d)
            documents->GetItem(d)->SetVehicleId(-1);
        category->Categories()->ResetVehicleMarks();
    }
}

} // namespace korv
