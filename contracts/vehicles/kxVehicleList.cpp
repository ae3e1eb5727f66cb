/*
 * Builds the vehicle tree from service answers in two ways. The level loads ask for one list, or
 * for a list plus the branch under its first entry, and pass the arrays to the Assign methods and
 * the Fill helpers. The flat loads run sorted rows through TVehicleGrouping, which opens a node
 * wherever a key changes. In both, a node gets its keys before its children are created, because
 * children copy the keys from the list that creates them.
 */
#include "kxVehicleList.h"

#include "Exception.h"
#include "kxCommon_Intf.h"
#include "kxServiceCall.h"
#include "kxVehicles_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"

namespace korv {
namespace {

using TVehicleServiceCall = TkxServiceCall<CokxVehicleServices>;

// Turns a missing session manager into an error before a call is made. The loads that clear first
// have emptied their list by then.
TkxSessionManager &SessionOf(TkxSessionManager *session)
{
    if (!session)
        throw Exception(QStringLiteral("The vehicle list has no session manager"));
    return *session;
}

// An array the answer left out counts as empty.
int CountOf(const TROArray *array)
{
    return array ? array->Count() : 0;
}

// For arrays of objects, whose items can be null. The caller keeps index below CountOf(array),
// which also rules out a null array.
template <class Array>
auto &ItemOf(Array *array, int index)
{
    auto *item = array->GetItems(index);
    if (!item)
        throw Exception(QStringLiteral("The vehicle service answered an empty item (%1)").arg(index));
    return *item;
}

// The "Down" chain below a level: each step tests the count of its answer
// array and fills the first entry of the level above.
void FillTrimsDown(TkxTrimList &trims, kxStringArray *trimTexts, kxSteeringSideArray *sides)
{
    if (CountOf(trimTexts) == 0)
        return;
    trims.AssignTrims(trimTexts);
    // Entry 0 exists because the count was tested above, and it is the first trim of this answer
    // because LoadDown starts from an empty list.
    trims.GetItem(0)->GetChassis()->AssignSteeringSides(sides);
}

void FillBodyTypesDown(TkxBodyTypeList &bodyTypes, kxVehicleBodyTypeArray *bodyTypeRows, kxStringArray *trims,
                       kxSteeringSideArray *sides)
{
    // Without a body type there is no node to hold the trims and sides, so they are dropped even
    // if the answer has some.
    if (CountOf(bodyTypeRows) == 0)
        return;
    bodyTypes.AssignBodyTypes(bodyTypeRows);
    FillTrimsDown(*bodyTypes.GetItem(0)->GetTrims(), trims, sides);
}

void FillYearsDown(TkxYearList &years, kxIntegerArray *yearValues, kxVehicleBodyTypeArray *bodyTypes,
                   kxStringArray *trims, kxSteeringSideArray *sides)
{
    if (CountOf(yearValues) == 0)
        return;
    years.AssignYears(yearValues);
    FillBodyTypesDown(*years.GetItem(0)->GetBodyTypes(), bodyTypes, trims, sides);
}

// An answer with 3 models, 5 years and 2 body types gives three models, five years under model 0
// and two body types under the first of those years. The other models keep empty year lists, which
// can be loaded later.
void FillModelsDown(TkxModelList &models, kxVehicleModelArray *modelRows, kxIntegerArray *years,
                    kxVehicleBodyTypeArray *bodyTypes, kxStringArray *trims, kxSteeringSideArray *sides)
{
    if (CountOf(modelRows) == 0)
        return;
    models.AssignModels(modelRows);
    FillYearsDown(*models.GetItem(0)->GetYears(), years, bodyTypes, trims, sides);
}

// One vehicle of a flat answer, below the make.
struct TVehicleRow {
    int ModelId = 0;
    QString Model;
    int Year = 0;
    int BodyTypeId = 0;
    QString BodyType;
    QString Trim;
    int VehicleId = 0;
    QString CreateDate;
    QString UpdateDate;
    bool RightHandDrive = false;
    bool Publish = false;
};

// Groups sorted rows into a make's models by comparing each row with the
// row before. The trim marker after every change above the trim is a text
// no stored name can equal, so an empty trim still gets a node of its own.
class TVehicleGrouping {
public:
    TVehicleGrouping() { StartMake(); }

    // Forgets the open nodes of all levels. It must run between makes, since the next make may
    // begin with the model id the last one ended with, and its rows would then land in the old
    // make's tree.
    void StartMake()
    {
        m_modelId = -1;
        m_model = nullptr;
        StartModel();
    }

    // Opens nodes from the changed level downwards, then adds one chassis. Rows (model 7, 2001,
    // body 3, "LX"), (7, 2001, 3, "EX") and (7, 2002, 3, "EX") give one model with two years: 2001
    // with trims LX and EX, and 2002 with its own body type 3 and trim EX.
    void Add(TkxModelList &models, const TVehicleRow &row)
    {
        // The null test opens the first node even when the row's id equals the -1 marker; the year
        // and body type tests below work the same way.
        if (!m_model || row.ModelId != m_modelId) {
            // Resets the levels below before the new model is filled, so a year equal to the
            // previous model's still gets its own node.
            StartModel();
            m_model = models.Add();
            m_model->SetHasVehicles(true);
            m_model->SetMakeId(models.GetMakeId());
            m_model->SetModelId(row.ModelId);
            m_model->SetName(row.Model);
            m_modelId = m_model->GetModelId();
        }
        if (!m_year || row.Year != m_yearValue) {
            StartYear();
            m_year = m_model->GetYears()->AddNew();
            // Set before any body type is added, as the body type list hands its year to each
            // entry it creates.
            m_year->SetYear(row.Year);
            m_yearValue = row.Year;
        }
        if (!m_bodyType || row.BodyTypeId != m_bodyTypeId) {
            StartBodyType();
            m_bodyType = m_year->GetBodyTypes()->AddNew();
            m_bodyType->SetBodyTypeId(row.BodyTypeId);
            m_bodyType->SetName(row.BodyType);
            m_bodyTypeId = row.BodyTypeId;
        }
        // Both sides are in normalized form, so "Lx " directly after "LX" stays in the same trim.
        // There is no null test because the marker set by StartBodyType differs from every
        // normalized name, which makes the first row of a body type open a trim.
        if (NormalizeVehicleName(row.Trim) != m_trimName) {
            m_trim = m_bodyType->GetTrims()->Add();
            m_trim->SetName(row.Trim);
            m_trimName = m_trim->GetName();
        }
        // Runs for every row without a comparison, so a vehicle id that comes twice gives two
        // chassis.
        TkxChassis *chassis = m_trim->GetChassis()->AddNew();
        chassis->VehicleId = row.VehicleId;
        chassis->CreateDate = row.CreateDate;
        chassis->UpdateDate = row.UpdateDate;
        chassis->RightHandDrive = row.RightHandDrive;
        chassis->Publish = row.Publish;
    }

private:
    // Each Start method clears its child level and calls the next one down, so no pointer into an
    // earlier branch remains in use.
    void StartModel()
    {
        m_yearValue = -1;
        m_year = nullptr;
        StartYear();
    }
    void StartYear()
    {
        m_bodyTypeId = -1;
        m_bodyType = nullptr;
        StartBodyType();
    }
    void StartBodyType()
    {
        // A lone zero character would be trimmed away by NormalizeVehicleName, so normalizing can
        // never produce this text.
        m_trimName = QString(1, QChar(0));
        m_trim = nullptr;
    }

    int m_modelId = -1;
    int m_yearValue = -1;
    int m_bodyTypeId = -1;
    QString m_trimName;
    TkxModel *m_model = nullptr;
    TkxYear *m_year = nullptr;
    TkxBodyType *m_bodyType = nullptr;
    TkxTrim *m_trim = nullptr;
};

} // namespace

// Applied by the name setters and by the trim comparison in the grouping, which must agree: " dx
// Coupe " becomes "DX COUPE" in both.
QString NormalizeVehicleName(const QString &name)
{
    return UpperCase(TrimText(name));
}

// ---- chassis ----------------------------------------------------------

TkxChassis *TkxChassisList::AddNew()
{
    return m_items.Append(std::make_unique<TkxChassis>());
}

void TkxChassisList::Load()
{
    // Clearing comes before the session check and the call, so a failure leaves the list empty,
    // which reads as not loaded.
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxSteeringSideArray> sides;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleSteeringSides(call.SessionId(), m_makeId, m_modelId, m_year, m_bodyTypeId, m_trim, sides);
    AssignSteeringSides(sides.get());
}

// Appends without clearing, so the callers that want a replacement clear first. A null array adds
// nothing.
void TkxChassisList::AssignSteeringSides(kxSteeringSideArray *sides)
{
    const int count = CountOf(sides);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxSteeringSide &side = ItemOf(sides, i);
        TkxChassis *chassis = AddNew();
        chassis->RightHandDrive = side.RightHandDrive;
        chassis->VehicleId = side.VehicleId;
    }
    // Gives back room that is not in use, as a capacity equal to the count trims the storage.
    SetCapacity(GetCount());
}

// ---- trims ------------------------------------------------------------

TkxTrim::TkxTrim() : m_chassis(std::make_unique<TkxChassisList>()) {}

void TkxTrim::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_chassis->SetSessionManager(session);
}

// Reaches the chassis list, which uses the key in its next Load. The other setters of this class
// pass their values down in the same way.
void TkxTrim::SetMakeId(int id)
{
    m_makeId = id;
    m_chassis->SetMakeId(id);
}

void TkxTrim::SetModelId(int id)
{
    m_modelId = id;
    m_chassis->SetModelId(id);
}

void TkxTrim::SetYear(int year)
{
    m_year = year;
    m_chassis->SetYear(year);
}

void TkxTrim::SetBodyTypeId(int id)
{
    m_bodyTypeId = id;
    m_chassis->SetBodyTypeId(id);
}

void TkxTrim::SetName(const QString &name)
{
    // The chassis list gets the normalized text, so its Load sends that form to the service and
    // not the text as it arrived.
    m_name = NormalizeVehicleName(name);
    m_chassis->SetTrim(m_name);
}

// The setters also pass the values on to the new trim's chassis list, so that list is ready to
// load once SetName has supplied the last key.
TkxTrim *TkxTrimList::Add()
{
    TkxTrim *trim = m_items.Append(std::make_unique<TkxTrim>());
    trim->SetSessionManager(m_sessionManager);
    trim->SetMakeId(m_makeId);
    trim->SetModelId(m_modelId);
    trim->SetYear(m_year);
    trim->SetBodyTypeId(m_bodyTypeId);
    return trim;
}

void TkxTrimList::Load()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxStringArray> trims;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleTrims3(call.SessionId(), m_makeId, m_modelId, m_year, m_bodyTypeId, trims);
    AssignTrims(trims.get());
}

void TkxTrimList::LoadDown()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxStringArray> trims;
    std::unique_ptr<kxSteeringSideArray> sides;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    // One call returns both arrays; the steering sides belong to the first trim alone.
    call->GetVehicleTrimsDown(call.SessionId(), m_makeId, m_modelId, m_year, m_bodyTypeId, trims, sides);
    FillTrimsDown(*this, trims.get(), sides.get());
}

void TkxTrimList::AssignTrims(kxStringArray *trims)
{
    const int count = CountOf(trims);
    SetCapacity(GetCount() + count);
    // Text items need no null check, unlike the object arrays read through ItemOf.
    for (int i = 0; i < count; ++i)
        Add()->SetName(trims->GetItems(i));
    SetCapacity(GetCount());
}

// ---- body types -------------------------------------------------------

TkxBodyType::TkxBodyType() : m_trims(std::make_unique<TkxTrimList>()) {}

void TkxBodyType::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_trims->SetSessionManager(session);
}

// Changes this node and the key of its trim list. Trims already in that list keep the make they
// were created with, so keys belong before children.
void TkxBodyType::SetMakeId(int id)
{
    m_makeId = id;
    m_trims->SetMakeId(id);
}

void TkxBodyType::SetModelId(int id)
{
    m_modelId = id;
    m_trims->SetModelId(id);
}

void TkxBodyType::SetYear(int year)
{
    m_year = year;
    m_trims->SetYear(year);
}

void TkxBodyType::SetBodyTypeId(int id)
{
    m_bodyTypeId = id;
    m_trims->SetBodyTypeId(id);
}

// Leaves the session manager unset, which suits the grouping, whose nodes arrive complete. A
// caller whose entries load later must set it, as AssignBodyTypes does.
TkxBodyType *TkxBodyTypeList::AddNew()
{
    TkxBodyType *bodyType = m_items.Append(std::make_unique<TkxBodyType>());
    bodyType->SetMakeId(m_makeId);
    bodyType->SetModelId(m_modelId);
    bodyType->SetYear(m_year);
    return bodyType;
}

void TkxBodyTypeList::LoadDown()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxVehicleBodyTypeArray> bodyTypes;
    std::unique_ptr<kxStringArray> trims;
    std::unique_ptr<kxSteeringSideArray> sides;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleBodyTypesDown2(call.SessionId(), m_makeId, m_modelId, m_year, bodyTypes, trims, sides);
    FillBodyTypesDown(*this, bodyTypes.get(), trims.get(), sides.get());
}

void TkxBodyTypeList::AssignBodyTypes(kxVehicleBodyTypeArray *bodyTypes)
{
    const int count = CountOf(bodyTypes);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxVehicleBodyType &row = ItemOf(bodyTypes, i);
        TkxBodyType *bodyType = AddNew();
        // Needed here because AddNew does not pass it on; without it, a later load of this entry's
        // trims would raise the error from SessionOf.
        bodyType->SetSessionManager(m_sessionManager);
        bodyType->SetBodyTypeId(row.BodyTypeID);
        bodyType->SetName(row.BodyType);
    }
    SetCapacity(GetCount());
}

// ---- years ------------------------------------------------------------

TkxYear::TkxYear() : m_bodyTypes(std::make_unique<TkxBodyTypeList>()) {}

void TkxYear::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_bodyTypes->SetSessionManager(session);
}

void TkxYear::SetMakeId(int id)
{
    m_makeId = id;
    m_bodyTypes->SetMakeId(id);
}

void TkxYear::SetModelId(int id)
{
    m_modelId = id;
    m_bodyTypes->SetModelId(id);
}

// The year is a key for all levels below, so it goes to the body type list, which copies it into
// the body types it creates.
void TkxYear::SetYear(int year)
{
    m_year = year;
    m_bodyTypes->SetYear(year);
}

TkxYear *TkxYearList::AddNew()
{
    TkxYear *year = m_items.Append(std::make_unique<TkxYear>());
    year->SetMakeId(m_makeId);
    year->SetModelId(m_modelId);
    return year;
}

void TkxYearList::LoadDown()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxIntegerArray> years;
    std::unique_ptr<kxVehicleBodyTypeArray> bodyTypes;
    std::unique_ptr<kxStringArray> trims;
    std::unique_ptr<kxSteeringSideArray> sides;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleYearsDown2(call.SessionId(), m_makeId, m_modelId, years, bodyTypes, trims, sides);
    FillYearsDown(*this, years.get(), bodyTypes.get(), trims.get(), sides.get());
}

void TkxYearList::AssignYears(kxIntegerArray *years)
{
    const int count = CountOf(years);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        TkxYear *year = AddNew();
        // Entries after the first have no body types yet and need the session manager to load
        // them.
        year->SetSessionManager(m_sessionManager);
        year->SetYear(years->GetItems(i));
    }
    SetCapacity(GetCount());
}

// ---- models -----------------------------------------------------------

TkxModel::TkxModel() : m_years(std::make_unique<TkxYearList>()) {}

void TkxModel::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_years->SetSessionManager(session);
}

void TkxModel::SetMakeId(int id)
{
    m_makeId = id;
    m_years->SetMakeId(id);
}

void TkxModel::SetModelId(int id)
{
    m_modelId = id;
    m_years->SetModelId(id);
}

// Unlike the year and body type lists, this one passes on its session manager, so models built by
// the grouping have one too.
TkxModel *TkxModelList::Add()
{
    TkxModel *model = m_items.Append(std::make_unique<TkxModel>());
    model->SetSessionManager(m_sessionManager);
    model->SetMakeId(m_makeId);
    return model;
}

void TkxModelList::LoadDown()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxVehicleModelArray> models;
    std::unique_ptr<kxIntegerArray> years;
    std::unique_ptr<kxVehicleBodyTypeArray> bodyTypes;
    std::unique_ptr<kxStringArray> trims;
    std::unique_ptr<kxSteeringSideArray> sides;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleModelsDown3(call.SessionId(), m_makeId, models, years, bodyTypes, trims, sides);
    FillModelsDown(*this, models.get(), years.get(), bodyTypes.get(), trims.get(), sides.get());
}

// Does not clear first, unlike the other loads, because the current entries have to survive a
// failed call.
void TkxModelList::LoadBrowse()
{
    BusyCursorScope busy;
    std::unique_ptr<kxVehicleBrowse5Array> rows;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleBrowse4(call.SessionId(), m_makeId, rows);
    // Built aside, so that views holding entries of the old tree keep them
    // when the call or the grouping fails.
    TkxModelList fresh;
    // The models copy both values from the list that creates them, so they must be set before
    // AssignBrowse. After the swap the models stay in use while fresh goes away.
    fresh.SetMakeId(m_makeId);
    fresh.SetSessionManager(m_sessionManager);
    fresh.AssignBrowse(rows.get());
    // The old entries now belong to fresh and are destroyed when this method returns. Pointers to
    // them must not be used after a successful load.
    m_items.Swap(fresh.m_items);
}

void TkxModelList::AssignModels(kxVehicleModelArray *models)
{
    const int count = CountOf(models);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxVehicleModel &row = ItemOf(models, i);
        TkxModel *model = Add();
        model->SetModelId(row.ModelID);
        model->SetName(row.Model);
        model->SetHasVehicles(row.HasVehicles);
    }
    SetCapacity(GetCount());
}

void TkxModelList::AssignBrowse(kxVehicleBrowse5Array *rows)
{
    Clear();
    const int count = CountOf(rows);
    // Room for the largest case, one model per row. With 100 rows in 3 models, the last line cuts
    // the capacity back to 3.
    SetCapacity(count);
    TVehicleGrouping grouping;
    for (int i = 0; i < count; ++i) {
        const kxVehicleBrowse5 &row = ItemOf(rows, i);
        // The values fill TVehicleRow by position, so their order must match its fields. Swapping
        // two integers such as the year and the body type id would still compile.
        grouping.Add(*this, {row.ModelId, row.Model, row.Year, row.BodyTypeId, row.BodyType, row.Trim, row.VehicleID,
                             row.CreateDate, row.UpdateDate, row.RightHandDrive, row.Publish});
    }
    SetCapacity(GetCount());
}

// ---- makes ------------------------------------------------------------

TkxMake::TkxMake() : m_models(std::make_unique<TkxModelList>()) {}

void TkxMake::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_models->SetSessionManager(session);
}

// Must run before models are added, since the model list stamps its make id on each of them.
void TkxMake::SetMakeId(int id)
{
    m_makeId = id;
    m_models->SetMakeId(id);
}

TkxMake *TkxMakeList::Add()
{
    TkxMake *make = m_items.Append(std::make_unique<TkxMake>());
    make->SetSessionManager(m_sessionManager);
    return make;
}

void TkxMakeList::Load()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxVehicleMakeArray> makes;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleMakes3(call.SessionId(), makes);
    AssignMakes(makes.get());
}

void TkxMakeList::LoadDown()
{
    BusyCursorScope busy;
    Clear();
    std::unique_ptr<kxVehicleMakeArray> makes;
    std::unique_ptr<kxVehicleModelArray> models;
    std::unique_ptr<kxIntegerArray> years;
    std::unique_ptr<kxVehicleBodyTypeArray> bodyTypes;
    std::unique_ptr<kxStringArray> trims;
    std::unique_ptr<kxSteeringSideArray> sides;
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleMakesDown3(call.SessionId(), makes, models, years, bodyTypes, trims, sides);
    // Ensures that entry 0 exists for the branch below.
    if (CountOf(makes.get()) == 0)
        return;
    AssignMakes(makes.get());
    FillModelsDown(*GetItem(0)->GetModels(), models.get(), years.get(), bodyTypes.get(), trims.get(), sides.get());
}

void TkxMakeList::AssignMakes(kxVehicleMakeArray *makes)
{
    const int count = CountOf(makes);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxVehicleMake &row = ItemOf(makes, i);
        TkxMake *make = Add();
        make->SetMakeId(row.MakeID);
        make->SetName(row.Make);
        make->SetHasVehicles(row.HasVehicles);
    }
    SetCapacity(GetCount());
}

// ---- the tree ---------------------------------------------------------

TkxVehicleList::TkxVehicleList() : m_makes(std::make_unique<TkxMakeList>()) {}

TkxVehicleList::~TkxVehicleList() = default;

void TkxVehicleList::SetSessionManager(TkxSessionManager *session)
{
    m_sessionManager = session;
    m_makes->SetSessionManager(session);
}

// Clears the tree before reading the rows, so an empty item raises an error with the makes built
// so far still in place. A null or empty array leaves an empty tree.
void TkxVehicleList::LoadFromVehicles(kxVehicle2Array *vehicles)
{
    m_makes->Clear();
    const int count = CountOf(vehicles);
    m_makes->SetCapacity(count);
    TVehicleGrouping grouping;
    TkxMake *make = nullptr;
    for (int i = 0; i < count; ++i) {
        kxVehicle2 &row = ItemOf(vehicles, i);
        kxVehicleMake &rowMake = *row.GetMake();
        // The null test makes the first row open a make whatever its id is. Later rows are
        // compared with the make opened last, so makes 1, 2, 1 give three nodes.
        if (!make || rowMake.MakeID != make->GetMakeId()) {
            // Has to come before the first row of the new make is added, as the grouping still
            // points into the previous make's models.
            grouping.StartMake();
            make = m_makes->Add();
            make->SetHasVehicles(true);
            make->SetMakeId(rowMake.MakeID);
            make->SetName(rowMake.Make);
        }
        grouping.Add(*make->GetModels(),
                     {row.GetModel()->ModelID, row.GetModel()->Model, row.Year, row.GetBodyType()->BodyTypeID,
                      row.GetBodyType()->BodyType, row.Trim, row.VehicleID, row.CreateDate, row.UpdateDate,
                      row.RightHandDrive, row.Publish});
    }
    m_makes->SetCapacity(m_makes->GetCount());
}

} // namespace korv
