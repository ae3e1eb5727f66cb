#pragma once

// The documents: a tree of document categories (kept in the structure
// cache), the documents of each category (fetched when a category is opened
// or delivered with a vehicle's values) and search result lists.
//
// The category properties (Q_PROPERTY) are what the XML cache keeps;
// documents, vehicle marks, owners and session managers are not kept.

#include "OwnedList.h"
#include "XObjects.h"

#include <QString>

#include <memory>

namespace korv {

class TkxSessionManager;
class TkxVehicleList;
class kxDocument6;
class kxDocument6Array;
class kxDocumentAppServiceArray;
class kxDocumentCategory2;
class kxDocumentCategory2Array;
class kxStringArray;

class TkxDocumentAppService {
public:
    bool Deleted = false;
    QString AppServiceId;
};

class TkxDocumentAppServiceList {
public:
    TkxDocumentAppService *Add() { return m_items.Append(std::make_unique<TkxDocumentAppService>()); }
    void Clear() { m_items.Clear(); }
    int GetCount() const { return m_items.Count(); }
    TkxDocumentAppService *GetItem(int index) const { return m_items.At(index); }
    void LoadFromArray(kxDocumentAppServiceArray *services);

private:
    TOwnedList<TkxDocumentAppService> m_items;
};

class TkxCustomDocumentList;

class TkxDocument {
public:
    TkxDocument();
    ~TkxDocument();
    TkxDocument(const TkxDocument &) = delete;
    TkxDocument &operator=(const TkxDocument &) = delete;

    TkxCustomDocumentList *Owner = nullptr;
    TkxSessionManager *SessionManager = nullptr;
    bool Universal = false;
    QString UpdateDate;
    // The current vehicle's id when the document came with its values, else -1.
    int VehicleId = -1;
    int CategoryID = 0;
    QString CreateDate;
    QString DocumentName; // upper case
    int DocumentID = 0;
    QString FileName;     // upper case
    bool Publish = false;
    bool VehicleImage = false;

    TkxVehicleList *Vehicles() const { return m_vehicles.get(); }
    TkxDocumentAppServiceList *AppServices() const { return m_appServices.get(); }

    // Copies the listed fields, not Universal, VehicleImage, the vehicles or
    // the application services.
    void Assign(const TkxDocument &source);
    // Everything the server sent except CompanyId; the vehicle mark stays.
    void AssignFromService(kxDocument6 &source);
    void SetVehicleId(int vehicleId) { VehicleId = vehicleId; }
    void SetDocumentName(const QString &name);
    void SetFileName(const QString &name);

private:
    std::unique_ptr<TkxVehicleList> m_vehicles;
    std::unique_ptr<TkxDocumentAppServiceList> m_appServices;
};

class TkxCustomDocumentList {
public:
    virtual ~TkxCustomDocumentList() = default;

    TkxDocument *Add();
    // Appends the document, taking it over, and gives it this list's session.
    TkxDocument *AddDocument(std::unique_ptr<TkxDocument> document);
    void Clear() { m_items.Clear(); }
    int GetCount() const { return m_items.Count(); }
    TkxDocument *GetItem(int index) const { return m_items.At(index); }
    int IndexOfDocumentId(int documentId) const;
    void SetCapacity(int capacity) { m_items.SetCapacity(capacity); }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    bool Loaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

    void AssignFromArray(kxDocument6Array *documents);
    void SearchTerms(kxStringArray *terms, bool vehicles, bool appServices);
    void SearchText(const QString &text, bool vehicles, bool appServices);

protected:
    TOwnedList<TkxDocument> m_items;
    TkxSessionManager *m_sessionManager = nullptr;
    bool m_loaded = false;
};

class TkxDocumentCategory;

class TkxDocumentList : public TkxCustomDocumentList {
public:
    int CategoryId = 0;
    TkxDocumentCategory *Category = nullptr;

    // Fetches the category's documents; vehicle marks other than 0 stay with
    // their document ids. Does not set Loaded.
    void Load(bool vehicles, bool appServices);
    void SetCategoryId(int categoryId) { CategoryId = categoryId; }
    void SetCategory(TkxDocumentCategory *category) { Category = category; }
};

class TkxDocumentSearchResults : public TkxCustomDocumentList {
};

class TkxDocumentCategoryList : public TXObjectList<TkxDocumentCategory> {
    Q_OBJECT

public:
    TXObject *NewItem() override;

    TkxDocumentCategory *Category = nullptr; // the owning category, none at the top
    int ParentCategoryId = 0;

    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetParentCategoryId(int parentId) { ParentCategoryId = parentId; }
    void SetCategory(TkxDocumentCategory *category) { Category = category; }
    // Removes and frees the category at the index.
    void Delete(int index);
    int IndexOfId(int categoryId) const;
    // This list first, then depth first; nullptr when unknown.
    TkxDocumentCategory *FindById(int categoryId) const;
    // Replaces the categories by the server's; a branch whose HasCategories
    // is clear is not read.
    void LoadFromArray(kxDocumentCategory2Array *categories);
    // A new result list, owned by the caller.
    std::unique_ptr<TkxDocumentSearchResults> Search(const QString &text, bool vehicles, bool appServices) const;
    // Gives every document the mark -1 and clears HasVehicleDocuments, as
    // one step when another vehicle is shown.
    void ResetVehicleMarks();

private:
    TkxSessionManager *m_sessionManager = nullptr;
};

class TkxDocumentCategory : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxDocumentCategoryList *Categories READ Categories CONSTANT)
    Q_PROPERTY(QString Category MEMBER Category)
    Q_PROPERTY(int CategoryId READ GetCategoryId WRITE SetCategoryId)
    Q_PROPERTY(QString CreateDate MEMBER CreateDate)
    Q_PROPERTY(bool HasDocuments MEMBER HasDocuments)
    Q_PROPERTY(int ParentCategoryId MEMBER ParentCategoryId)
    Q_PROPERTY(QString UpdateDate MEMBER UpdateDate)

public:
    TkxDocumentCategory();
    ~TkxDocumentCategory() override;

    TkxDocumentCategoryList *Categories() const { return m_categories.get(); }
    TkxDocumentList *Documents() const { return m_documents.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    // Passed on to both lists.
    void SetSessionManager(TkxSessionManager *session);

    QString Category;
    QString CreateDate;
    bool HasDocuments = false; // the server's flag
    int ParentCategoryId = 0;
    QString UpdateDate;
    TkxDocumentCategoryList *Owner = nullptr;
    // Documents of the current vehicle were added here.
    bool HasVehicleDocuments = false;

    int GetCategoryId() const { return m_categoryId; }
    // Also the parent id of the subcategories and the documents' category.
    void SetCategoryId(int categoryId);
    void SetCategory(const QString &category) { Category = category; }
    void SetCreateDate(const QString &date) { CreateDate = date; }
    void SetHasDocuments(bool hasDocuments) { HasDocuments = hasDocuments; }
    void SetParentCategoryId(int parentId) { ParentCategoryId = parentId; }
    void SetUpdateDate(const QString &date) { UpdateDate = date; }
    void SetHasVehicleDocuments(bool value) { HasVehicleDocuments = value; }

    void AssignFromService(kxDocumentCategory2 &source);
    // Documents in memory here or in a subcategory (not the server's flag).
    bool HasAnyDocuments() const;
    // A document marked with that vehicle here or in a subcategory.
    bool HasVehicleDocument(int vehicleId) const;

private:
    std::unique_ptr<TkxDocumentCategoryList> m_categories;
    std::unique_ptr<TkxDocumentList> m_documents;
    int m_categoryId = 0;
    TkxSessionManager *m_sessionManager = nullptr;
};

} // namespace korv
