/*
 * Fills the product catalogue from the product service: a tree of categories, the products of each
 * category, search results and manufacturers. Each loading method checks the session, asks the
 * service for an answer array and copies its items into objects the list owns. Categories form the
 * tree by holding a category list and a product list, both linked back to them, and a new category
 * takes its session manager from its list. Methods differ in when they clear, which decides what a
 * failed call leaves behind.
 */
#include "kxProductStructure.h"

#include "Exception.h"
#include "kxCommon_Intf.h"
#include "kxProducts_Intf.h"
#include "kxServiceCall.h"
#include "qelMiscFuncs.h"
#include "uAnswerArrays.h"

namespace korv {

namespace {

using TProductServiceCall = TkxServiceCall<CokxProductServices>;

// Lets the loading methods pass a possibly null manager: null raises here instead of being
// dereferenced in the service call.
TkxSessionManager &Session(TkxSessionManager *manager)
{
    if (!manager)
        throw Exception(QStringLiteral("The product catalogue has no session"));
    return *manager;
}

} // namespace

// ---- products ------------------------------------------------------------

TkxProduct::TkxProduct() : m_attributeGroups(std::make_unique<kxIntegerArray>()) {}

TkxProduct::~TkxProduct() = default;

void TkxProduct::Assign(const TkxProduct &source)
{
    ApplicationNotes = source.ApplicationNotes;
    CategoryId = source.CategoryId;
    CreateDate = source.CreateDate;
    Description = source.Description;
    // Each product keeps its own array object, created in the constructor, and only fills it from
    // the other's.
    m_attributeGroups->Assign(source.m_attributeGroups.get());
    Image = source.Image;
    Instructions = source.Instructions;
    Link = source.Link;
    Manufacturer = source.Manufacturer;
    ManufacturerId = source.ManufacturerId;
    PartNumber = source.PartNumber;
    ProductId = source.ProductId;
    SessionManager = source.SessionManager;
    Universal = source.Universal;
    UpdateDate = source.UpdateDate;
    VehicleId = source.VehicleId;
}

// Unlike Assign, this leaves SessionManager and VehicleId as they are, since they are not read
// from the service's product. A caller that needs them sets them itself, as TkxProductList::Load
// does.
void TkxProduct::AssignFromService(kxProduct4 &source)
{
    ApplicationNotes = source.ApplicationNotes;
    CategoryId = source.CategoryID;
    CreateDate = source.CreateDate;
    Description = source.Description;
    m_attributeGroups->Assign(source.GetAttributeGroups());
    Image = source.Image;
    Instructions = source.Instructions;
    Link = source.Link;
    Manufacturer = source.Manufacturer;
    ManufacturerId = source.ManufacturerID;
    PartNumber = source.PartNumber;
    ProductId = source.ProductID;
    Universal = source.Universal;
    UpdateDate = source.Updatedate;
}

TkxProduct *TkxCustomProductList::Add()
{
    return m_items.Append(std::make_unique<TkxProduct>());
}

int TkxCustomProductList::IndexOfProductId(int productId) const
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (m_items.At(i)->ProductId == productId)
            return i;
    }
    return -1;
}

// The list is cleared before the owner and session checks and before the request, so an exception
// from any of them leaves it empty, not with its old products.
void TkxProductList::Load()
{
    BusyCursorScope busy;
    Clear();
    if (!m_ownerCategory)
        throw Exception(QStringLiteral("The product list belongs to no category"));
    TProductServiceCall call(Session(m_sessionManager));
    std::unique_ptr<kxProduct4Array> answer;
    // The owner's CategoryId is read at the time of the call, so it must be set before loading.
    call->GetProducts2(call.SessionId(), m_ownerCategory->CategoryId, answer);
    const int count = ArrayCount(answer.get());
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        TkxProduct *product = Add();
        product->SetSessionManager(m_sessionManager);
        product->SetVehicleId(-1);
        product->AssignFromService(ArrayItem(answer.get(), i));
    }
    SetCapacity(GetCount());
}

void TkxProductSearchResults::Search(const QString &text)
{
    kxStringArray terms;
    terms.Add(text);
    SearchTerms(terms);
}

// The old results are cleared only in LoadFromArray, after the answer has come, so a call that
// raises leaves them in place.
void TkxProductSearchResults::SearchTerms(kxStringArray &terms)
{
    BusyCursorScope busy;
    TProductServiceCall call(Session(m_sessionManager));
    std::unique_ptr<kxProduct4Array> answer;
    call->SearchAllProducts(call.SessionId(), &terms, answer);
    LoadFromArray(answer.get());
}

// Sets no session manager and no VehicleId on the products, in contrast to TkxProductList::Load.
void TkxProductSearchResults::LoadFromArray(kxProduct4Array *products)
{
    Clear();
    const int count = ArrayCount(products);
    SetCapacity(count);
    for (int i = 0; i < count; ++i)
        Add()->AssignFromService(ArrayItem(products, i));
}

// ---- categories ----------------------------------------------------------

TkxProductCategory::TkxProductCategory()
    : m_categories(std::make_unique<TkxProductCategoryList>()), m_products(std::make_unique<TkxProductList>())
{
    // Both lists get a plain pointer back to this category. The product list cannot load without
    // it, because it takes the category id from there.
    m_categories->SetOwnerCategory(this);
    m_products->SetOwnerCategory(this);
}

TkxProductCategory::~TkxProductCategory() = default;

// Both child lists need the manager: the product list for its own service calls, the category list
// to pass it to the categories it creates.
void TkxProductCategory::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_categories->SetSessionManager(session);
    m_products->SetSessionManager(session);
}

void TkxProductCategory::SetHasVehicleProducts(int value)
{
    m_hasVehicleProducts = value;
}

// Counts only products already loaded, here or at any depth below, and stops at the first hit. A
// category whose products have not been fetched counts as empty, whatever its HasProducts flag
// says.
bool TkxProductCategory::HasAnyProducts() const
{
    if (m_products->GetCount() > 0)
        return true;
    for (int i = 0; i < m_categories->GetCount(); ++i) {
        if (m_categories->Items(i)->HasAnyProducts())
            return true;
    }
    return false;
}

// Add and the generic XML loading both create items through this method, so every category made
// that way knows its list and has the session manager before its data is filled in.
TXObject *TkxProductCategoryList::NewItem()
{
    TkxProductCategory *category = m_items.Append(std::make_unique<TkxProductCategory>());
    category->SetOwnerList(this);
    category->SetSessionManager(m_sessionManager);
    return category;
}

void TkxProductCategoryList::Delete(int index)
{
    // Items raises for an index out of range, before anything is taken from the list.
    m_items.Extract(Items(index));
}

// Searches this level only; FindById goes into the subcategories.
int TkxProductCategoryList::IndexOfCategoryId(int categoryId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (Items(i)->CategoryId == categoryId)
            return i;
    }
    return -1;
}

// Checks the whole level before going down, then searches each branch in turn to its full depth.
// If id 7 is both a child of the first category and the second category itself, the second
// category is returned.
TkxProductCategory *TkxProductCategoryList::FindById(int categoryId) const
{
    const int index = IndexOfCategoryId(categoryId);
    if (index >= 0)
        return Items(index);
    for (int i = 0; i < GetCount(); ++i) {
        if (TkxProductCategory *found = Items(i)->Categories()->FindById(categoryId))
            return found;
    }
    return nullptr;
}

void TkxProductCategoryList::LoadFromArray(kxProductCategory4Array *categories)
{
    BusyCursorScope busy;
    Clear();
    const int count = ArrayCount(categories);
    SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        kxProductCategory4 &source = ArrayItem(categories, i);
        // The new category already has this list's session manager, so the nested load below hands
        // it on to each deeper level.
        TkxProductCategory *category = Add();
        category->SetCategoryId(source.CategoryId);
        category->SetCategory(source.Category);
        category->SetFlattenedName(source.FlattenedName);
        category->SetParentCategoryId(source.ParentCategoryId);
        category->SetHasProducts(source.HasProducts);
        category->SetHasNonUniversalProducts(source.HasNonUniversalProducts);
        category->SetCreateDate(source.CreateDate);
        category->SetUpdateDate(source.UpdateDate);
        // Recurses once per level of the answer. Without the flag, the new category simply keeps
        // its empty child list.
        if (source.HasCategories)
            category->Categories()->LoadFromArray(source.GetCategories());
    }
}

// Searches all products, not just those under this list, which only lends its session manager. The
// text goes out as a single term, and the caller owns the result.
std::unique_ptr<TkxProductSearchResults> TkxProductCategoryList::Search(const QString &text) const
{
    auto results = std::make_unique<TkxProductSearchResults>();
    results->SetSessionManager(m_sessionManager);
    results->Search(text);
    return results;
}

// ---- manufacturers -------------------------------------------------------

void TkxManufacturer::AssignFromService(const kxProductManufacturer &source)
{
    Address1 = source.Address1;
    Address2 = source.Address2;
    City = source.City;
    Country = source.Country;
    Email = source.Email;
    Fax = source.Fax;
    Manufacturer = source.Manufacturer;
    ManufacturerId = source.ManufacturerID;
    Phone = source.Phone;
    PostalCode = source.PostalCode;
    Region = source.Region;
    Website = source.Website;
}

int TkxManufacturerList::IndexOfManufacturerId(int manufacturerId) const
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (m_items.At(i)->ManufacturerId == manufacturerId)
            return i;
    }
    return -1;
}

namespace {

// Appends one manufacturer per item of an answer.
template <class Array>
void AppendManufacturers(TkxManufacturerList &list, Array *answer)
{
    // Adds to what the list holds, so callers wanting a fresh list clear it first. With 3
    // manufacturers held and 2 in the answer, room is made for 5.
    const int count = ArrayCount(answer);
    list.SetCapacity(list.GetCount() + count);
    for (int i = 0; i < count; ++i)
        list.Add()->AssignFromService(ArrayItem(answer, i));
    list.SetCapacity(list.GetCount());
}

} // namespace

// Clears before asking, so the list is empty after a false result as well as after an exception.
bool TkxManufacturerList::LoadAll()
{
    BusyCursorScope busy;
    Clear();
    TProductServiceCall call(Session(m_sessionManager));
    std::unique_ptr<kxProductManufacturerArray> answer;
    if (!call->GetAllProductManufacturers(call.SessionId(), answer))
        return false;
    AppendManufacturers(*this, answer.get());
    return true;
}

void TkxManufacturerList::LoadVisible()
{
    BusyCursorScope busy;
    Clear();
    TProductServiceCall call(Session(m_sessionManager));
    // This answer has another array type than the one in LoadAll. The shared template takes both,
    // as long as the items can be passed to AssignFromService.
    std::unique_ptr<kxProductManufacturer2Array> answer;
    call->GetVisibleProductManufacturers(call.SessionId(), answer);
    AppendManufacturers(*this, answer.get());
}

// Fetches only manufacturers the list does not hold yet. With 3 and 4 held and ids 4 and 7 given,
// the request contains just 7.
void TkxManufacturerList::AddManufacturers(const kxIntegerArray &ids)
{
    BusyCursorScope busy;
    auto request = std::make_unique<kxProductManufacturerArray>();
    for (int i = 0; i < ids.Count(); ++i) {
        const int id = ids.GetItems(i);
        if (IndexOfManufacturerId(id) < 0)
            request->AddNew()->ManufacturerID = id;
    }
    // With nothing new to fetch, no service call is made and no session is needed.
    if (request->Count() == 0)
        return;
    TProductServiceCall call(Session(m_sessionManager));
    // The array serves as request and answer: it goes out with only the ids set, and the
    // manufacturers are read from the same pointer after the call. Nothing is appended if the call
    // raises.
    call->PopulateManufacturers(call.SessionId(), request);
    AppendManufacturers(*this, request.get());
}

} // namespace korv
