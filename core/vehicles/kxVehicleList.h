#pragma once

// The vehicle tree behind every vehicle picker: make, model, year, body
// type, trim and chassis (one steering variant of a trim, a concrete
// vehicle). Each level loads its own entries from the vehicle service on
// demand; a "Down" load also fills the first entry's branch to the bottom
// from the same answer. A whole make, or a whole tree, can also be built
// from flat vehicle rows sorted by make, model, year, body type and trim.
//
// Keys travel down: setting a key on a node sets it on the node's child
// list, and lists copy their keys into every entry they create, so each
// list knows the path it loads. The session manager travels the same way;
// the entries the grouping creates below the model level get none (they
// are complete and never load).
//
// Names are stored trimmed of characters up to the blank and with a to z
// upper-cased, so they read back that way; an empty child list means "not
// loaded yet".

#include "OwnedList.h"

#include <QString>

#include <memory>

namespace korv {

class TkxSessionManager;
class kxIntegerArray;
class kxSteeringSideArray;
class kxStringArray;
class kxVehicle2Array;
class kxVehicleBodyTypeArray;
class kxVehicleBrowse5Array;
class kxVehicleMakeArray;
class kxVehicleModelArray;

// Trimmed of characters up to code 32, a to z upper-cased.
QString NormalizeVehicleName(const QString &name);

// The keys of a place in the tree; a level uses those above it.
struct TkxVehicleKeys {
    int MakeId = 0;
    int ModelId = 0;
    int Year = 0;
    int BodyTypeId = 0;
};

// The entries of one level of the tree, owned, with the keys of the level.
template <class T>
class TkxVehicleLevel {
public:
    int GetCount() const { return m_items.Count(); }
    // Raises "List index out of bounds (%d)" outside 0..GetCount-1.
    T *GetItem(int index) const { return m_items.At(index); }
    void Clear() { m_items.Clear(); }
    int Capacity() const { return m_items.Capacity(); }
    // Room for `capacity` entries; not above the count, trims the storage.
    void SetCapacity(int capacity) { m_items.SetCapacity(capacity); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }

    int GetMakeId() const { return m_keys.MakeId; }
    void SetMakeId(int id) { m_keys.MakeId = id; }
    int GetModelId() const { return m_keys.ModelId; }
    void SetModelId(int id) { m_keys.ModelId = id; }
    int GetYear() const { return m_keys.Year; }
    void SetYear(int year) { m_keys.Year = year; }
    int GetBodyTypeId() const { return m_keys.BodyTypeId; }
    void SetBodyTypeId(int id) { m_keys.BodyTypeId = id; }

protected:
    // A new last entry with the list's keys (entries that have keys).
    T *AppendEntry()
    {
        T *entry = m_items.Append(std::make_unique<T>());
        if constexpr (requires { entry->SetMakeId(0); }) {
            entry->SetMakeId(m_keys.MakeId);
            entry->SetModelId(m_keys.ModelId);
            entry->SetYear(m_keys.Year);
            entry->SetBodyTypeId(m_keys.BodyTypeId);
        }
        return entry;
    }

    TOwnedList<T> m_items;
    TkxSessionManager *m_sessionManager = nullptr;
    TkxVehicleKeys m_keys;
};

// A node above the chassis: its keys and session manager, which setting
// passes on to its child list.
template <class List>
class TkxVehicleNode {
public:
    TkxVehicleNode() : m_children(std::make_unique<List>()) {}

    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session)
    {
        m_sessionManager = session;
        m_children->SetSessionManager(session);
    }
    int GetMakeId() const { return m_keys.MakeId; }
    void SetMakeId(int id)
    {
        m_keys.MakeId = id;
        m_children->SetMakeId(id);
    }
    int GetModelId() const { return m_keys.ModelId; }
    void SetModelId(int id)
    {
        m_keys.ModelId = id;
        m_children->SetModelId(id);
    }
    int GetYear() const { return m_keys.Year; }
    void SetYear(int year)
    {
        m_keys.Year = year;
        m_children->SetYear(year);
    }
    int GetBodyTypeId() const { return m_keys.BodyTypeId; }
    void SetBodyTypeId(int id)
    {
        m_keys.BodyTypeId = id;
        m_children->SetBodyTypeId(id);
    }
    // Names (of makes, models, body types and trims) as stored.
    const QString &GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = NormalizeVehicleName(name); }

protected:
    List *Children() const { return m_children.get(); }

    QString m_name;

private:
    std::unique_ptr<List> m_children;
    TkxSessionManager *m_sessionManager = nullptr;
    TkxVehicleKeys m_keys;
};

class TkxChassis {
public:
    QString CreateDate; // as the text arrived
    bool Publish = false;
    bool RightHandDrive = false;
    QString UpdateDate;
    int VehicleId = 0;
};

class TkxChassisList : public TkxVehicleLevel<TkxChassis> {
public:
    TkxChassis *AddNew() { return AppendEntry(); }
    const QString &GetTrim() const { return m_trim; }
    void SetTrim(const QString &trim) { m_trim = trim; }

    // "GetVehicleSteeringSides" with the keys and the trim as stored.
    void Load();
    // Appends one chassis per steering side (no dates, not published).
    void AssignSteeringSides(kxSteeringSideArray *sides);

private:
    QString m_trim;
};

class TkxTrim;

class TkxTrimList : public TkxVehicleLevel<TkxTrim> {
public:
    // With the list's keys and session manager.
    TkxTrim *Add();
    TkxTrim *AddNew() { return Add(); }

    // "GetVehicleTrims3": the trims only.
    void Load();
    // "GetVehicleTrimsDown": the trims and the steering sides of the first.
    void LoadDown();
    void AssignTrims(kxStringArray *trims);
};

class TkxTrim : public TkxVehicleNode<TkxChassisList> {
public:
    TkxChassisList *GetChassis() const { return Children(); }
    // The trim text; also the chassis list's Trim.
    void SetName(const QString &name);
};

class TkxBodyType;

class TkxBodyTypeList : public TkxVehicleLevel<TkxBodyType> {
public:
    // With the list's keys, without a session manager.
    TkxBodyType *AddNew();

    // "GetVehicleBodyTypesDown2": the body types and the first branch below.
    void LoadDown();
    void AssignBodyTypes(kxVehicleBodyTypeArray *bodyTypes);
};

class TkxBodyType : public TkxVehicleNode<TkxTrimList> {
public:
    TkxTrimList *GetTrims() const { return Children(); }
};

class TkxYear;

class TkxYearList : public TkxVehicleLevel<TkxYear> {
public:
    // With the list's keys, without a session manager.
    TkxYear *AddNew();

    // "GetVehicleYearsDown2": the years and the first branch below.
    void LoadDown();
    void AssignYears(kxIntegerArray *years);
};

class TkxYear : public TkxVehicleNode<TkxBodyTypeList> {
public:
    TkxBodyTypeList *GetBodyTypes() const { return Children(); }
};

class TkxModel;

class TkxModelList : public TkxVehicleLevel<TkxModel> {
public:
    // With the list's key and session manager.
    TkxModel *Add();
    TkxModel *AddNew() { return Add(); }

    // "GetVehicleModelsDown3": the models and the first branch below.
    void LoadDown();
    // "GetVehicleBrowse4": the make's whole tree. The new tree replaces the
    // list only when the call and the grouping succeeded; a failure leaves
    // the list as it was and passes on.
    void LoadBrowse();
    void AssignModels(kxVehicleModelArray *models);
    // Replaces the list by the tree the browse rows give (see
    // TkxVehicleList::LoadFromVehicles).
    void AssignBrowse(kxVehicleBrowse5Array *rows);
};

class TkxModel : public TkxVehicleNode<TkxYearList> {
public:
    TkxYearList *GetYears() const { return Children(); }
    bool GetHasVehicles() const { return m_hasVehicles; }
    void SetHasVehicles(bool hasVehicles) { m_hasVehicles = hasVehicles; }

private:
    bool m_hasVehicles = false;
};

class TkxMake;

class TkxMakeList : public TkxVehicleLevel<TkxMake> {
public:
    // With the list's session manager.
    TkxMake *Add();
    TkxMake *AddNew() { return Add(); }

    // "GetVehicleMakes3": the makes only.
    void Load();
    // "GetVehicleMakesDown3": the makes and the first branch below.
    void LoadDown();
    void AssignMakes(kxVehicleMakeArray *makes);
};

class TkxMake : public TkxVehicleNode<TkxModelList> {
public:
    TkxModelList *GetModels() const { return Children(); }
    bool GetHasVehicles() const { return m_hasVehicles; }
    void SetHasVehicles(bool hasVehicles) { m_hasVehicles = hasVehicles; }
    // 1 once the browse page has loaded the make's whole tree; nothing in
    // the tree reads or clears it.
    int GetBrowseLoaded() const { return m_browseLoaded; }
    void SetBrowseLoaded(int loaded) { m_browseLoaded = loaded; }

private:
    bool m_hasVehicles = false;
    int m_browseLoaded = 0;
};

class TkxVehicleList {
public:
    TkxVehicleList();
    ~TkxVehicleList();
    TkxVehicleList(const TkxVehicleList &) = delete;
    TkxVehicleList &operator=(const TkxVehicleList &) = delete;

    TkxMakeList *GetMakes() const { return m_makes.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session);

    // Replaces the tree by the one the rows give. Rows are compared with the
    // row before only, so they must come sorted by make, model, year, body
    // type and trim; a group that comes back after another is a new node.
    void LoadFromVehicles(kxVehicle2Array *vehicles);

private:
    std::unique_ptr<TkxMakeList> m_makes;
    TkxSessionManager *m_sessionManager = nullptr;
};

} // namespace korv
