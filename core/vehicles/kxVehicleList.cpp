/*
 * Turns the vehicle service's answers into tree nodes. The single-level and "Down" loads run
 * through LoadLevel, which hands a held call to a lambda; the lambda fetches the arrays and passes
 * them to the Assign methods, directly or through the Fill chain. Flat rows go one by one through
 * a TVehicleGrouping instead, which remembers the open node of each level. On every route a node's
 * id must be set before its children are added, because a list copies its keys into an entry only
 * when it creates that entry.
 */
#include "kxVehicleList.h"

#include "Exception.h"
#include "kxCommon_Intf.h"
#include "kxServiceCall.h"
#include "kxVehicles_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uAnswerArrays.h"

namespace korv {
namespace {

using TVehicleServiceCall = TkxServiceCall<CokxVehicleServices>;

TkxSessionManager &SessionOf(TkxSessionManager *session)
{
    // Turns a missing session manager into an exception before a service call is built on it.
    if (!session)
        throw Exception(QStringLiteral("The vehicle list has no session manager"));
    return *session;
}

// The six arrays of a "Down" answer; a call fills those of its level and
// below.
struct TDownAnswer {
    // The pointers own the arrays until the Fill chain has copied them into nodes. An array the
    // call does not ask for stays null, which ArrayCount reads as 0, so the chain stops there.
    std::unique_ptr<kxVehicleMakeArray> Makes;
    std::unique_ptr<kxVehicleModelArray> Models;
    std::unique_ptr<kxIntegerArray> Years;
    std::unique_ptr<kxVehicleBodyTypeArray> BodyTypes;
    std::unique_ptr<kxStringArray> Trims;
    std::unique_ptr<kxSteeringSideArray> Sides;
};

// The "Down" chain below a level: each step tests the count of its answer
// array and fills the first entry of the level above.
void FillTrimsDown(TkxTrimList &trims, const TDownAnswer &answer)
{
    // Leaving early on an empty answer also protects GetItem(0) below, which raises on an empty
    // list.
    if (ArrayCount(answer.Trims.get()) == 0)
        return;
    trims.AssignTrims(answer.Trims.get());
    // The Assign methods append, so entry 0 is the answer's first trim only because the list was
    // empty before. A missing sides array leaves that trim without chassis.
    trims.GetItem(0)->GetChassis()->AssignSteeringSides(answer.Sides.get());
}

void FillBodyTypesDown(TkxBodyTypeList &bodyTypes, const TDownAnswer &answer)
{
    if (ArrayCount(answer.BodyTypes.get()) == 0)
        return;
    bodyTypes.AssignBodyTypes(answer.BodyTypes.get());
    FillTrimsDown(*bodyTypes.GetItem(0)->GetTrims(), answer);
}

void FillYearsDown(TkxYearList &years, const TDownAnswer &answer)
{
    if (ArrayCount(answer.Years.get()) == 0)
        return;
    years.AssignYears(answer.Years.get());
    FillBodyTypesDown(*years.GetItem(0)->GetBodyTypes(), answer);
}

// With models A and B and years 2001 and 2002 in the answer, both years go below A. B keeps an
// empty year list and so still counts as not loaded.
void FillModelsDown(TkxModelList &models, const TDownAnswer &answer)
{
    if (ArrayCount(answer.Models.get()) == 0)
        return;
    models.AssignModels(answer.Models.get());
    FillYearsDown(*models.GetItem(0)->GetYears(), answer);
}

// The frame of every loader: under the busy cursor, the level emptied
// before the call (so a failed call leaves it empty), the answer used
// while the call is held.
template <class Level, class Use>
void LoadLevel(Level &level, Use &&use)
{
    BusyCursorScope busy;
    // Clear drops the entries only. The keys and the session manager stay in the level, and the
    // call and the lambda read them afterwards.
    level.Clear();
    TVehicleServiceCall call(SessionOf(level.GetSessionManager()));
    use(call);
}

// One vehicle of a flat answer, below the make.
struct TVehicleRow {
    // Both callers fill this struct by position, so the field order is part of their code.
    // Swapping two neighbours of the same type, such as the two dates, would still compile and mix
    // up the values.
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

    // Must run before the first row of each further make, because Add compares no make ids. If one
    // make ends with model 7 and the next starts with model 7, the rows would otherwise join the
    // first make's node.
    void StartMake()
    {
        m_modelId = -1;
        m_model = nullptr;
        StartModel();
    }

    // Opens nodes from the first level that differs and adds one chassis per row. Take rows of one
    // model and body type: 2001 "GL", 2001 "gl " and 2002 "GL". The first opens a model, year,
    // body type and trim; the second adds only a chassis, as its trim normalizes to "GL"; the
    // third opens a new year, body type and trim.
    void Add(TkxModelList &models, const TVehicleRow &row)
    {
        // The null test decides whether a node is open. The id alone could not, since a row whose
        // id is -1 would match the reset value and lead to a null node.
        if (!m_model || row.ModelId != m_modelId) {
            // Closes the levels below as well, so a year equal to the previous model's year still
            // gets its own node under the new model.
            StartModel();
            m_model = models.Add();
            m_model->SetHasVehicles(true);
            m_model->SetMakeId(models.GetMakeId());
            // Also sets the id on the model's year list, so it must come before the first year is
            // added below.
            m_model->SetModelId(row.ModelId);
            m_model->SetName(row.Model);
            m_modelId = m_model->GetModelId();
        }
        if (!m_year || row.Year != m_yearValue) {
            StartYear();
            m_year = m_model->GetYears()->AddNew();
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
        // Needs no null test: the reset marker is a single NUL character, which trimming would
        // remove, so a normalized name differs from it and m_trim is set before its use below.
        // Comparing raw text would split trims that differ only in case or outer blanks.
        if (NormalizeVehicleName(row.Trim) != m_trimName) {
            m_trim = m_bodyType->GetTrims()->Add();
            m_trim->SetName(row.Trim);
            m_trimName = m_trim->GetName();
        }
        // Rows are not compared at this level, so a repeated vehicle id gives a second chassis.
        TkxChassis *chassis = m_trim->GetChassis()->AddNew();
        chassis->VehicleId = row.VehicleId;
        chassis->CreateDate = row.CreateDate;
        chassis->UpdateDate = row.UpdateDate;
        chassis->RightHandDrive = row.RightHandDrive;
        chassis->Publish = row.Publish;
    }

private:
    // The three resets form a chain, each closing its own child level and calling the next, so a
    // change at one level closes everything beneath it.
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
        m_trimName = QString(1, QChar(0));
        m_trim = nullptr;
    }

    int m_modelId = -1;
    int m_yearValue = -1;
    int m_bodyTypeId = -1;
    QString m_trimName;
    // Borrowed from the lists that own the nodes. They hold only while those lists keep their
    // entries, so a grouping must not outlive a Clear of the tree it fills.
    TkxModel *m_model = nullptr;
    TkxYear *m_year = nullptr;
    TkxBodyType *m_bodyType = nullptr;
    TkxTrim *m_trim = nullptr;
};

} // namespace

QString NormalizeVehicleName(const QString &name)
{
    // Normalizing twice changes nothing, so a row's normalized text can be compared directly with
    // a stored name. For example, " gl " and "GL" both give "GL".
    return UpperCase(TrimText(name));
}

// ---- chassis ----------------------------------------------------------

void TkxChassisList::Load()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        std::unique_ptr<kxSteeringSideArray> sides;
        // The trim sent is the normalized text that TkxTrim::SetName placed in this list, not the
        // text as it first arrived.
        call->GetVehicleSteeringSides(call.SessionId(), m_keys.MakeId, m_keys.ModelId, m_keys.Year,
                                      m_keys.BodyTypeId, m_trim, sides);
        AssignSteeringSides(sides.get());
    });
}

void TkxChassisList::AssignSteeringSides(kxSteeringSideArray *sides)
{
    const int count = ArrayCount(sides);
    // Adds to the present count because the entries are appended; callers wanting a replacement
    // clear first. The final SetCapacity gives back unused room. If an item is refused midway, the
    // chassis already added stay.
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxSteeringSide &side = ArrayItem(sides, i);
        TkxChassis *chassis = AddNew();
        chassis->RightHandDrive = side.RightHandDrive;
        chassis->VehicleId = side.VehicleId;
    }
    SetCapacity(GetCount());
}

// ---- trims ------------------------------------------------------------

void TkxTrim::SetName(const QString &name)
{
    // Hides the base method, which is not virtual, so a call through the base type would leave the
    // chassis list with its old trim. Passing m_name on keeps node and request text identical.
    TkxVehicleNode::SetName(name);
    GetChassis()->SetTrim(m_name);
}

TkxTrim *TkxTrimList::Add()
{
    TkxTrim *trim = AppendEntry();
    // AppendEntry copies keys but no session manager. Setting it on the trim also reaches the
    // chassis list, which needs it to load later.
    trim->SetSessionManager(m_sessionManager);
    return trim;
}

void TkxTrimList::Load()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        std::unique_ptr<kxStringArray> trims;
        call->GetVehicleTrims3(call.SessionId(), m_keys.MakeId, m_keys.ModelId, m_keys.Year, m_keys.BodyTypeId,
                               trims);
        AssignTrims(trims.get());
    });
}

void TkxTrimList::LoadDown()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        TDownAnswer answer;
        call->GetVehicleTrimsDown(call.SessionId(), m_keys.MakeId, m_keys.ModelId, m_keys.Year, m_keys.BodyTypeId,
                                  answer.Trims, answer.Sides);
        FillTrimsDown(*this, answer);
    });
}

void TkxTrimList::AssignTrims(kxStringArray *trims)
{
    const int count = ArrayCount(trims);
    SetCapacity(GetCount() + count);
    // A null array gives count 0, so the loop never touches it.
    for (int i = 0; i < count; ++i)
        Add()->SetName(trims->GetItems(i));
    SetCapacity(GetCount());
}

// ---- body types -------------------------------------------------------

TkxBodyType *TkxBodyTypeList::AddNew()
{
    return AppendEntry();
}

void TkxBodyTypeList::LoadDown()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        TDownAnswer answer;
        call->GetVehicleBodyTypesDown2(call.SessionId(), m_keys.MakeId, m_keys.ModelId, m_keys.Year,
                                       answer.BodyTypes, answer.Trims, answer.Sides);
        FillBodyTypesDown(*this, answer);
    });
}

void TkxBodyTypeList::AssignBodyTypes(kxVehicleBodyTypeArray *bodyTypes)
{
    const int count = ArrayCount(bodyTypes);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxVehicleBodyType &row = ArrayItem(bodyTypes, i);
        TkxBodyType *bodyType = AddNew();
        // AddNew leaves the session manager out, so it is set here; without it, a later load of
        // this body type's trims would throw in SessionOf.
        bodyType->SetSessionManager(m_sessionManager);
        bodyType->SetBodyTypeId(row.BodyTypeID);
        bodyType->SetName(row.BodyType);
    }
    SetCapacity(GetCount());
}

// ---- years ------------------------------------------------------------

TkxYear *TkxYearList::AddNew()
{
    return AppendEntry();
}

void TkxYearList::LoadDown()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        TDownAnswer answer;
        call->GetVehicleYearsDown2(call.SessionId(), m_keys.MakeId, m_keys.ModelId, answer.Years, answer.BodyTypes,
                                   answer.Trims, answer.Sides);
        FillYearsDown(*this, answer);
    });
}

void TkxYearList::AssignYears(kxIntegerArray *years)
{
    const int count = ArrayCount(years);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        TkxYear *year = AddNew();
        year->SetSessionManager(m_sessionManager);
        // The year is both the node's value and a key: setting it also reaches the body type list,
        // whose later requests send it.
        year->SetYear(years->GetItems(i));
    }
    SetCapacity(GetCount());
}

// ---- models -----------------------------------------------------------

TkxModel *TkxModelList::Add()
{
    TkxModel *model = AppendEntry();
    model->SetSessionManager(m_sessionManager);
    return model;
}

void TkxModelList::LoadDown()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        TDownAnswer answer;
        call->GetVehicleModelsDown3(call.SessionId(), m_keys.MakeId, answer.Models, answer.Years, answer.BodyTypes,
                                    answer.Trims, answer.Sides);
        FillModelsDown(*this, answer);
    });
}

void TkxModelList::LoadBrowse()
{
    BusyCursorScope busy;
    std::unique_ptr<kxVehicleBrowse5Array> rows;
    // A missing session manager or a failed call throws here, while the present list is still
    // untouched.
    TVehicleServiceCall call(SessionOf(m_sessionManager));
    call->GetVehicleBrowse4(call.SessionId(), m_keys.MakeId, rows);
    // Built aside, so that views holding entries of the old tree keep them
    // when the call or the grouping fails.
    TkxModelList fresh;
    // Key and session manager must be in place before AssignBrowse, as models take both when they
    // are added.
    fresh.SetMakeId(m_keys.MakeId);
    fresh.SetSessionManager(m_sessionManager);
    fresh.AssignBrowse(rows.get());
    // The old entries move into the local list and are destroyed with it on return, so pointers to
    // them must be dropped once this method succeeds.
    m_items.Swap(fresh.m_items);
}

void TkxModelList::AssignModels(kxVehicleModelArray *models)
{
    const int count = ArrayCount(models);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxVehicleModel &row = ArrayItem(models, i);
        TkxModel *model = Add();
        model->SetModelId(row.ModelID);
        model->SetName(row.Model);
        // Taken from the service here, whereas the grouping sets it to true because each of its
        // rows is itself a vehicle.
        model->SetHasVehicles(row.HasVehicles);
    }
    SetCapacity(GetCount());
}

void TkxModelList::AssignBrowse(kxVehicleBrowse5Array *rows)
{
    // Unlike the other Assign methods this one replaces the list, because the grouping starts
    // without an open node and could not continue an existing tree.
    Clear();
    const int count = ArrayCount(rows);
    // The row count is only an upper bound, one model per row: 500 rows of 12 models reserve 500
    // places, and the last SetCapacity trims them to 12.
    SetCapacity(count);
    TVehicleGrouping grouping;
    for (int i = 0; i < count; ++i) {
        const kxVehicleBrowse5 &row = ArrayItem(rows, i);
        grouping.Add(*this, {row.ModelId, row.Model, row.Year, row.BodyTypeId, row.BodyType, row.Trim, row.VehicleID,
                             row.CreateDate, row.UpdateDate, row.RightHandDrive, row.Publish});
    }
    SetCapacity(GetCount());
}

// ---- makes ------------------------------------------------------------

TkxMake *TkxMakeList::Add()
{
    TkxMake *make = AppendEntry();
    make->SetSessionManager(m_sessionManager);
    return make;
}

void TkxMakeList::Load()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        std::unique_ptr<kxVehicleMakeArray> makes;
        call->GetVehicleMakes3(call.SessionId(), makes);
        AssignMakes(makes.get());
    });
}

void TkxMakeList::LoadDown()
{
    LoadLevel(*this, [this](TVehicleServiceCall &call) {
        TDownAnswer answer;
        call->GetVehicleMakesDown3(call.SessionId(), answer.Makes, answer.Models, answer.Years, answer.BodyTypes,
                                   answer.Trims, answer.Sides);
        // Without a make there is no first entry to hang the models on, so the chain is not
        // entered.
        if (ArrayCount(answer.Makes.get()) == 0)
            return;
        AssignMakes(answer.Makes.get());
        FillModelsDown(*GetItem(0)->GetModels(), answer);
    });
}

void TkxMakeList::AssignMakes(kxVehicleMakeArray *makes)
{
    const int count = ArrayCount(makes);
    SetCapacity(GetCount() + count);
    for (int i = 0; i < count; ++i) {
        const kxVehicleMake &row = ArrayItem(makes, i);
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
    // Reaches the make list but not makes already in it, so the session manager has to be set
    // before the tree is filled.
    m_makes->SetSessionManager(session);
}

void TkxVehicleList::LoadFromVehicles(kxVehicle2Array *vehicles)
{
    // The old tree goes first, so an exception while reading the rows leaves a partly built tree,
    // unlike LoadBrowse.
    m_makes->Clear();
    const int count = ArrayCount(vehicles);
    m_makes->SetCapacity(count);
    TVehicleGrouping grouping;
    TkxMake *make = nullptr;
    for (int i = 0; i < count; ++i) {
        kxVehicle2 &row = ArrayItem(vehicles, i);
        kxVehicleMake &rowMake = *row.GetMake();
        if (!make || rowMake.MakeID != make->GetMakeId()) {
            grouping.StartMake();
            make = m_makes->Add();
            make->SetHasVehicles(true);
            // Passes the id to the make's model list, from which the grouping's new models take
            // it.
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
