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

// The entries of one level of the tree, owned.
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

protected:
    TOwnedList<T> m_items;
    TkxSessionManager *m_sessionManager = nullptr;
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
    TkxChassis *AddNew();
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id) { m_makeId = id; }
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id) { m_modelId = id; }
    int GetYear() const { return m_year; }
    void SetYear(int year) { m_year = year; }
    int GetBodyTypeId() const { return m_bodyTypeId; }
    void SetBodyTypeId(int id) { m_bodyTypeId = id; }
    const QString &GetTrim() const { return m_trim; }
    void SetTrim(const QString &trim) { m_trim = trim; }

    // "GetVehicleSteeringSides" with the keys and the trim as stored.
    void Load();
    // Appends one chassis per steering side (no dates, not published).
    void AssignSteeringSides(kxSteeringSideArray *sides);

private:
    int m_makeId = 0;
    int m_modelId = 0;
    int m_year = 0;
    int m_bodyTypeId = 0;
    QString m_trim;
};

class TkxTrim {
public:
    TkxTrim();
    TkxChassisList *GetChassis() const { return m_chassis.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session);
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id);
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id);
    int GetYear() const { return m_year; }
    void SetYear(int year);
    int GetBodyTypeId() const { return m_bodyTypeId; }
    void SetBodyTypeId(int id);
    // The trim text; also the chassis list's Trim.
    const QString &GetName() const { return m_name; }
    void SetName(const QString &name);

private:
    std::unique_ptr<TkxChassisList> m_chassis;
    TkxSessionManager *m_sessionManager = nullptr;
    int m_makeId = 0;
    int m_modelId = 0;
    int m_year = 0;
    int m_bodyTypeId = 0;
    QString m_name;
};

class TkxTrimList : public TkxVehicleLevel<TkxTrim> {
public:
    // With the list's keys and session manager.
    TkxTrim *Add();
    TkxTrim *AddNew() { return Add(); }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id) { m_makeId = id; }
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id) { m_modelId = id; }
    int GetYear() const { return m_year; }
    void SetYear(int year) { m_year = year; }
    int GetBodyTypeId() const { return m_bodyTypeId; }
    void SetBodyTypeId(int id) { m_bodyTypeId = id; }

    // "GetVehicleTrims3": the trims only.
    void Load();
    // "GetVehicleTrimsDown": the trims and the steering sides of the first.
    void LoadDown();
    void AssignTrims(kxStringArray *trims);

private:
    int m_makeId = 0;
    int m_modelId = 0;
    int m_year = 0;
    int m_bodyTypeId = 0;
};

class TkxBodyType {
public:
    TkxBodyType();
    TkxTrimList *GetTrims() const { return m_trims.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session);
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id);
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id);
    int GetYear() const { return m_year; }
    void SetYear(int year);
    int GetBodyTypeId() const { return m_bodyTypeId; }
    void SetBodyTypeId(int id);
    const QString &GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = NormalizeVehicleName(name); }

private:
    std::unique_ptr<TkxTrimList> m_trims;
    TkxSessionManager *m_sessionManager = nullptr;
    int m_makeId = 0;
    int m_modelId = 0;
    int m_year = 0;
    int m_bodyTypeId = 0;
    QString m_name;
};

class TkxBodyTypeList : public TkxVehicleLevel<TkxBodyType> {
public:
    // With the list's keys, without a session manager.
    TkxBodyType *AddNew();
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id) { m_makeId = id; }
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id) { m_modelId = id; }
    int GetYear() const { return m_year; }
    void SetYear(int year) { m_year = year; }

    // "GetVehicleBodyTypesDown2": the body types and the first branch below.
    void LoadDown();
    void AssignBodyTypes(kxVehicleBodyTypeArray *bodyTypes);

private:
    int m_makeId = 0;
    int m_modelId = 0;
    int m_year = 0;
};

class TkxYear {
public:
    TkxYear();
    TkxBodyTypeList *GetBodyTypes() const { return m_bodyTypes.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session);
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id);
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id);
    int GetYear() const { return m_year; }
    void SetYear(int year);

private:
    std::unique_ptr<TkxBodyTypeList> m_bodyTypes;
    TkxSessionManager *m_sessionManager = nullptr;
    int m_makeId = 0;
    int m_modelId = 0;
    int m_year = 0;
};

class TkxYearList : public TkxVehicleLevel<TkxYear> {
public:
    // With the list's keys, without a session manager.
    TkxYear *AddNew();
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id) { m_makeId = id; }
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id) { m_modelId = id; }

    // "GetVehicleYearsDown2": the years and the first branch below.
    void LoadDown();
    void AssignYears(kxIntegerArray *years);

private:
    int m_makeId = 0;
    int m_modelId = 0;
};

class TkxModel {
public:
    TkxModel();
    TkxYearList *GetYears() const { return m_years.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session);
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id);
    int GetModelId() const { return m_modelId; }
    void SetModelId(int id);
    bool GetHasVehicles() const { return m_hasVehicles; }
    void SetHasVehicles(bool hasVehicles) { m_hasVehicles = hasVehicles; }
    const QString &GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = NormalizeVehicleName(name); }

private:
    std::unique_ptr<TkxYearList> m_years;
    TkxSessionManager *m_sessionManager = nullptr;
    int m_makeId = 0;
    int m_modelId = 0;
    bool m_hasVehicles = false;
    QString m_name;
};

class TkxModelList : public TkxVehicleLevel<TkxModel> {
public:
    // With the list's key and session manager.
    TkxModel *Add();
    TkxModel *AddNew() { return Add(); }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id) { m_makeId = id; }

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

private:
    int m_makeId = 0;
};

class TkxMake {
public:
    TkxMake();
    TkxModelList *GetModels() const { return m_models.get(); }
    TkxSessionManager *GetSessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *session);
    int GetMakeId() const { return m_makeId; }
    void SetMakeId(int id);
    bool GetHasVehicles() const { return m_hasVehicles; }
    void SetHasVehicles(bool hasVehicles) { m_hasVehicles = hasVehicles; }
    const QString &GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = NormalizeVehicleName(name); }
    // 1 once the browse page has loaded the make's whole tree; nothing in
    // the tree reads or clears it.
    int GetBrowseLoaded() const { return m_browseLoaded; }
    void SetBrowseLoaded(int loaded) { m_browseLoaded = loaded; }

private:
    std::unique_ptr<TkxModelList> m_models;
    TkxSessionManager *m_sessionManager = nullptr;
    int m_makeId = 0;
    bool m_hasVehicles = false;
    QString m_name;
    int m_browseLoaded = 0;
};

class TkxMakeList : public TkxVehicleLevel<TkxMake> {
public:
    // With the list's session manager.
    TkxMake *Add();
    TkxMake *AddNew() { return Add(); }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }

    // "GetVehicleMakes3": the makes only.
    void Load();
    // "GetVehicleMakesDown3": the makes and the first branch below.
    void LoadDown();
    void AssignMakes(kxVehicleMakeArray *makes);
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
