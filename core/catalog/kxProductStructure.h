#pragma once

// The product catalogue: a tree of product categories (kept in the
// structure cache), the products of each category (fetched when a category
// is opened), products found by a search and the product manufacturers
// with their contact details.
//
// The category properties (Q_PROPERTY) are what the XML cache keeps;
// products, vehicle marks, owners and session managers are not kept. Lists
// own their items; the session manager is shared. A search result list
// belongs to whoever asked for it.

#include "OwnedList.h"
#include "XObjects.h"

#include "DateTime.h"

#include <QString>

#include <memory>

namespace korv {

class TkxSessionManager;
class kxIntegerArray;
class kxProduct4;
class kxProduct4Array;
class kxProductCategory4Array;
class kxProductManufacturer;
class kxStringArray;

class TkxProductCategory;

// The client copy of one product.
class TkxProduct {
public:
    TkxProduct();
    virtual ~TkxProduct();
    TkxProduct(const TkxProduct &) = delete;
    TkxProduct &operator=(const TkxProduct &) = delete;

    // Every field, the vehicle mark and the session manager included.
    void Assign(const TkxProduct &source);
    // The wire fields; the vehicle mark and the session manager stay.
    // Later wire versions are read through their kxProduct4 part.
    void AssignFromService(kxProduct4 &source);
    void SetVehicleId(int vehicleId) { VehicleId = vehicleId; }
    void SetSessionManager(TkxSessionManager *session) { SessionManager = session; }

    QString ApplicationNotes;
    int CategoryId = 0;
    QString CreateDate; // "m/d/yyyy" as the service sends it
    QString Description;
    kxIntegerArray *AttributeGroups() const { return m_attributeGroups.get(); }
    QString Image;
    QString Instructions;
    QString Link;
    QString Manufacturer;
    int ManufacturerId = 0;
    QString PartNumber;
    int ProductId = 0;
    TkxSessionManager *SessionManager = nullptr;
    bool Universal = false;
    QString UpdateDate;
    // The vehicle this product was matched to; -1 for none.
    int VehicleId = -1;

private:
    std::unique_ptr<kxIntegerArray> m_attributeGroups;
};

// Base of a category's products and of search results.
class TkxCustomProductList {
public:
    virtual ~TkxCustomProductList() = default;

    // A new product (no vehicle, no attribute groups) at the end.
    TkxProduct *Add();
    void Clear() { m_items.Clear(); }
    int GetCount() const { return m_items.Count(); }
    TkxProduct *GetItem(int index) const { return m_items.At(index); }
    // The first product with the id, -1 for none.
    int IndexOfProductId(int productId) const;
    void SetCapacity(int capacity) { m_items.SetCapacity(capacity); }
    int Capacity() const { return m_items.Capacity(); }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Set by the caller that loaded the list; nothing here changes it.
    bool Loaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

protected:
    TOwnedList<TkxProduct> m_items;
    TkxSessionManager *m_sessionManager = nullptr;
    bool m_loaded = false;
};

// The products of one category.
class TkxProductList : public TkxCustomProductList {
public:
    TkxProductCategory *OwnerCategory() const { return m_ownerCategory; }
    void SetOwnerCategory(TkxProductCategory *category) { m_ownerCategory = category; }
    // Replaces the list by the owning category's products (GetProducts2),
    // each with the list's session manager and no vehicle. Emptied before
    // the call, so a failed call leaves it empty. Does not set Loaded.
    void Load();

private:
    TkxProductCategory *m_ownerCategory = nullptr;
};

// The products found by one search.
class TkxProductSearchResults : public TkxCustomProductList {
public:
    // The text, as given, is the one search term.
    void Search(const QString &text);
    void SearchTerms(kxStringArray &terms);
    // Replaces the list by the products of an answer.
    void LoadFromArray(kxProduct4Array *products);
};

// One level of the category tree.
class TkxProductCategoryList : public TXObjectList<TkxProductCategory> {
    Q_OBJECT

public:
    // Appends a category that knows this level and has its session manager
    // (also for the categories that loading the cache creates).
    TXObject *NewItem() override;

    TkxProductCategory *OwnerCategory() const { return m_ownerCategory; }
    void SetOwnerCategory(TkxProductCategory *category) { m_ownerCategory = category; }
    // For categories added later; those present keep theirs.
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Removes and frees the category at the index with its subtree.
    void Delete(int index);
    // The first category of this level with the id, -1 for none.
    int IndexOfCategoryId(int categoryId) const;
    // This level first, then each category's subtree in order; nullptr
    // when unknown.
    TkxProductCategory *FindById(int categoryId) const;
    // Replaces the level by the service's categories; a branch whose
    // HasCategories is clear is not read.
    void LoadFromArray(kxProductCategory4Array *categories);
    // Searches the whole catalogue (SearchAllProducts) for the text as one
    // term. The caller owns the result.
    std::unique_ptr<TkxProductSearchResults> Search(const QString &text) const;

private:
    TkxProductCategory *m_ownerCategory = nullptr;
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxProductCategory : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxProductCategoryList *Categories READ Categories CONSTANT)
    Q_PROPERTY(QString Category MEMBER Category)
    Q_PROPERTY(QString FlattenedName MEMBER FlattenedName)
    Q_PROPERTY(int CategoryId MEMBER CategoryId)
    Q_PROPERTY(double CreateDate MEMBER CreateDate)
    Q_PROPERTY(bool HasProducts MEMBER HasProducts)
    Q_PROPERTY(bool HasNonUniversalProducts MEMBER HasNonUniversalProducts)
    Q_PROPERTY(int ParentCategoryId MEMBER ParentCategoryId)
    Q_PROPERTY(double UpdateDate MEMBER UpdateDate)

public:
    TkxProductCategory();
    ~TkxProductCategory() override;

    TkxProductCategoryList *Categories() const { return m_categories.get(); }
    TkxProductList *Products() const { return m_products.get(); }
    TkxProductCategoryList *OwnerList() const { return m_ownerList; }
    void SetOwnerList(TkxProductCategoryList *list) { m_ownerList = list; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Passed on to the child level and the product list.
    void SetSessionManager(TkxSessionManager *session);

    void SetCategory(const QString &category) { Category = category; }
    void SetFlattenedName(const QString &name) { FlattenedName = name; }
    void SetCategoryId(int categoryId) { CategoryId = categoryId; }
    void SetCreateDate(TDateTime date) { CreateDate = date; }
    void SetHasProducts(bool value) { HasProducts = value; }
    void SetHasNonUniversalProducts(bool value) { HasNonUniversalProducts = value; }
    void SetParentCategoryId(int parentId) { ParentCategoryId = parentId; }
    void SetUpdateDate(TDateTime date) { UpdateDate = date; }
    int GetHasVehicleProducts() const { return m_hasVehicleProducts; }
    void SetHasVehicleProducts(int value);

    // Products held in memory here or in a subcategory (never the
    // service's HasProducts).
    bool HasAnyProducts() const;

    QString Category;
    QString FlattenedName;
    int CategoryId = 0;
    TDateTime CreateDate = 0;
    bool HasProducts = false;
    bool HasNonUniversalProducts = false;
    int ParentCategoryId = 0;
    TDateTime UpdateDate = 0;

private:
    std::unique_ptr<TkxProductCategoryList> m_categories;
    std::unique_ptr<TkxProductList> m_products;
    TkxProductCategoryList *m_ownerList = nullptr;
    TkxSessionManager *m_sessionManager = nullptr;
    int m_hasVehicleProducts = 0;
};

// One product manufacturer with its contact details.
class TkxManufacturer {
public:
    // The twelve fields; the argument may be a kxProductManufacturer2.
    void AssignFromService(const kxProductManufacturer &source);

    QString Address1;
    QString Address2;
    QString City;
    QString Country;
    QString Email;
    QString Fax;
    QString Manufacturer;
    int ManufacturerId = 0;
    QString Phone;
    QString PostalCode;
    QString Region;
    QString Website;
};

class TkxManufacturerList {
public:
    TkxManufacturer *Add() { return m_items.Append(std::make_unique<TkxManufacturer>()); }
    void Clear() { m_items.Clear(); }
    int GetCount() const { return m_items.Count(); }
    TkxManufacturer *GetItem(int index) const { return m_items.At(index); }
    void SetCapacity(int capacity) { m_items.SetCapacity(capacity); }
    // The first manufacturer with the id, -1 for none.
    int IndexOfManufacturerId(int manufacturerId) const;
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Set by the caller that loaded the list; nothing here changes it.
    bool Loaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

    // Every manufacturer (GetAllProductManufacturers). The list is emptied
    // first; a refusal (false) leaves it empty.
    bool LoadAll();
    // The manufacturers shown to this user (GetVisibleProductManufacturers);
    // emptied first.
    void LoadVisible();
    // Asks the service for the details of the ids the list lacks
    // (PopulateManufacturers) and appends the answer; no call when the list
    // holds them all. Callers pass distinct ids.
    void AddManufacturers(const kxIntegerArray &ids);

private:
    TOwnedList<TkxManufacturer> m_items;
    TkxSessionManager *m_sessionManager = nullptr;
    bool m_loaded = false;
};

} // namespace korv
