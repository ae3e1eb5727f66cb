// The vehicle tree: names, the assigning operations and the grouping of
// flat rows with hand-built arrays, and the loaders against a scripted
// vehicle service behind an HTTP host in this process, for the answers the
// sample service never gives (makes without models, a broken chain, faults).

#include "HTTPServicePeer.h"
#include "QStringPrinter.h"
#include "VehicleModelsTestSupport.h"

#include "Exception.h"
#include "kxSessionManager.h"
#include "kxVehicleList.h"
#include "kxVehicles_Intf.h"
#include "kxVehicles_Intf_Invoker.h"
#include "qelROFuncs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace korv::test {
namespace {

// Builds a make array from id and name pairs, in the order given. Names go in untouched, with
// blanks and case as written, so that any tidying seen later comes from the tree and not from this
// helper.
std::unique_ptr<kxVehicleMakeArray> Makes(std::initializer_list<std::pair<int, const char *>> rows)
{
    auto array = std::make_unique<kxVehicleMakeArray>();
    for (const auto &[id, name] : rows) {
        auto make = std::make_unique<kxVehicleMake>();
        make->MakeID = id;
        make->Make = QString::fromUtf8(name);
        // Set on each row, as the helper takes no flag for it; a test that needs a make without
        // vehicles has to clear it itself.
        make->HasVehicles = true;
        // The array takes the element over, so make is empty after this line and must not be used
        // again.
        array->Add(std::move(make));
    }
    return array;
}

// Same shape as Makes, for models. An empty list gives an array with no elements, which is not the
// same as a null pointer: the scripted service passes on the first and leaves out the second.
std::unique_ptr<kxVehicleModelArray> Models(std::initializer_list<std::pair<int, const char *>> rows)
{
    auto array = std::make_unique<kxVehicleModelArray>();
    for (const auto &[id, name] : rows) {
        auto model = std::make_unique<kxVehicleModel>();
        model->ModelID = id;
        model->Model = QString::fromUtf8(name);
        model->HasVehicles = true;
        array->Add(std::move(model));
    }
    return array;
}

// Order matters to the tests: in a down load the first year is the one that receives the body
// types.
std::unique_ptr<kxIntegerArray> Years(std::initializer_list<int> years)
{
    auto array = std::make_unique<kxIntegerArray>();
    for (int year : years)
        array->Add(year);
    return array;
}

// Body type rows carry an id and a name and, unlike makes and models, no flag for vehicles.
std::unique_ptr<kxVehicleBodyTypeArray> BodyTypes(std::initializer_list<std::pair<int, const char *>> rows)
{
    auto array = std::make_unique<kxVehicleBodyTypeArray>();
    for (const auto &[id, name] : rows) {
        auto bodyType = std::make_unique<kxVehicleBodyType>();
        bodyType->BodyTypeID = id;
        bodyType->BodyType = QString::fromUtf8(name);
        array->Add(std::move(bodyType));
    }
    return array;
}

// Trims have no id, so the text itself is the key. It is stored raw, so " xlt " keeps its blanks
// until the tree reads it.
std::unique_ptr<kxStringArray> Trims(std::initializer_list<const char *> trims)
{
    auto array = std::make_unique<kxStringArray>();
    for (const char *trim : trims)
        array->Add(QString::fromUtf8(trim));
    return array;
}

// Each pair is a vehicle id and whether the steering wheel is on the right, which Branches prints
// as "R" or "L".
std::unique_ptr<kxSteeringSideArray> Sides(std::initializer_list<std::pair<int, bool>> rows)
{
    auto array = std::make_unique<kxSteeringSideArray>();
    for (const auto &[id, rightHand] : rows) {
        auto side = std::make_unique<kxSteeringSide>();
        side->VehicleId = id;
        side->RightHandDrive = rightHand;
        array->Add(std::move(side));
    }
    return array;
}

// One flat row, shared by BrowseRows and VehicleRows. MakeId and Make are read by VehicleRows
// alone; in a browse row they have no effect, because the make has to come from the model list.
struct Row {
    int MakeId;
    const char *Make;
    int ModelId;
    int Year;
    int BodyTypeId;
    const char *Trim;
    int VehicleId;
    // Defaulted so that a row can leave it off; only the rows that need right-hand drive spell it
    // out.
    bool RightHandDrive = false;
};

// Turns rows into browse records. Model and body names are derived from their ids, so id 10 reads
// "model 10" everywhere and equal ids can't come with different names by accident.
std::unique_ptr<kxVehicleBrowse5Array> BrowseRows(std::initializer_list<Row> rows)
{
    auto array = std::make_unique<kxVehicleBrowse5Array>();
    for (const Row &row : rows) {
        auto browse = std::make_unique<kxVehicleBrowse5>();
        browse->ModelId = row.ModelId;
        browse->Model = QStringLiteral("model %1").arg(row.ModelId);
        browse->Year = row.Year;
        browse->BodyTypeId = row.BodyTypeId;
        browse->BodyType = QStringLiteral("body %1").arg(row.BodyTypeId);
        browse->Trim = QString::fromUtf8(row.Trim);
        browse->VehicleID = row.VehicleId;
        browse->RightHandDrive = row.RightHandDrive;
        browse->Publish = true;
        // Fixed texts in a form unlike the "m/d/yyyy" of the sample service; the grouping test
        // expects them back character for character, so the tree must not reformat dates.
        browse->CreateDate = QStringLiteral("2009-05-01");
        browse->UpdateDate = QStringLiteral("2011-02-03");
        array->Add(std::move(browse));
    }
    return array;
}

// The counterpart of BrowseRows for whole vehicles: make, model and body type sit in nested
// objects that the record already holds, so they are filled in place. Publish and the dates are
// left at their defaults.
std::unique_ptr<kxVehicle2Array> VehicleRows(std::initializer_list<Row> rows)
{
    auto array = std::make_unique<kxVehicle2Array>();
    for (const Row &row : rows) {
        auto vehicle = std::make_unique<kxVehicle2>();
        vehicle->GetMake()->MakeID = row.MakeId;
        vehicle->GetMake()->Make = QString::fromUtf8(row.Make);
        vehicle->GetModel()->ModelID = row.ModelId;
        vehicle->GetModel()->Model = QStringLiteral("model %1").arg(row.ModelId);
        vehicle->Year = row.Year;
        vehicle->GetBodyType()->BodyTypeID = row.BodyTypeId;
        vehicle->GetBodyType()->BodyType = QStringLiteral("body %1").arg(row.BodyTypeId);
        vehicle->Trim = QString::fromUtf8(row.Trim);
        vehicle->VehicleID = row.VehicleId;
        vehicle->RightHandDrive = row.RightHandDrive;
        array->Add(std::move(vehicle));
    }
    return array;
}

// ---- names and assigning ------------------------------------------------

TEST(VehicleTreeTest, NamesAreTrimmedAndUpperCasedForAToZOnly)
{
    TkxMakeList makes;
    // The temporary array lives until the end of this statement, so the raw pointer is good for
    // the call and no longer. The names checked below must therefore be the tree's own.
    makes.AssignMakes(Makes({{1, " \tford  "}, {2, "citroën ds\r\n"}, {3, ""}}).get());
    ASSERT_EQ(makes.GetCount(), 3);
    EXPECT_EQ(makes.GetItem(0)->GetName(), u"FORD");
    // Upper-casing touches a to z alone, so "ë" stays small. A Unicode-aware call such as
    // QString::toUpper would give "CITROËN DS" and fail here.
    EXPECT_EQ(makes.GetItem(1)->GetName(), u"CITROëN DS");
    EXPECT_EQ(makes.GetItem(2)->GetName(), u"");

    TkxTrim trim;
    // Trimming covers control characters as well as blanks: the leading NUL and space and the
    // trailing 0x1F all go, while the space inside "lx sport" stays.
    trim.SetName(QString(QChar(0)) + QStringLiteral(" lx sport\x1f"));
    EXPECT_EQ(trim.GetName(), u"LX SPORT");
    // Naming a trim also hands the cleaned name to its chassis list, which later sends it to the
    // service as a key.
    EXPECT_EQ(trim.GetChassis()->GetTrim(), u"LX SPORT");
}

TEST(VehicleTreeTest, AssigningAppendsWithKeysAndSessionManager)
{
    TkxSessionManager session;
    TkxYearList years;
    // The keys and the session manager are set before any year is assigned. The checks below look
    // for them three lists further down, in the chassis list.
    years.SetMakeId(4);
    years.SetModelId(40);
    years.SetSessionManager(&session);
    years.AssignYears(Years({2011, 2010}).get());
    // A second assign adds to the first: 2011 and 2010, then 2009, which makes three years with
    // 2009 at index 2.
    years.AssignYears(Years({2009}).get());
    ASSERT_EQ(years.GetCount(), 3);
    // The capacity equals the count, so assigning makes room for exactly the rows that arrive,
    // also when the list already holds some.
    EXPECT_EQ(years.Capacity(), 3);
    EXPECT_EQ(years.GetItem(2)->GetYear(), 2009);

    TkxBodyTypeList *bodyTypes = years.GetItem(0)->GetBodyTypes();
    EXPECT_EQ(bodyTypes->GetSessionManager(), &session);
    bodyTypes->AssignBodyTypes(BodyTypes({{7, "sedan"}}).get());
    TkxTrimList *trims = bodyTypes->GetItem(0)->GetTrims();
    trims->AssignTrims(Trims({"lx"}).get());
    TkxChassisList *chassis = trims->GetItem(0)->GetChassis();
    EXPECT_EQ(chassis->GetMakeId(), 4);
    EXPECT_EQ(chassis->GetModelId(), 40);
    // 2011 and 7 were never set as keys by hand: they come from the year and body type nodes
    // passed on the way down, just as "LX" comes from the trim.
    EXPECT_EQ(chassis->GetYear(), 2011);
    EXPECT_EQ(chassis->GetBodyTypeId(), 7);
    EXPECT_EQ(chassis->GetTrim(), u"LX");
    EXPECT_EQ(chassis->GetSessionManager(), &session);

    chassis->AssignSteeringSides(Sides({{101, false}, {102, true}}).get());
    ASSERT_EQ(chassis->GetCount(), 2);
    EXPECT_TRUE(chassis->GetItem(1)->RightHandDrive);
    EXPECT_EQ(chassis->GetItem(1)->VehicleId, 102);
    // A steering side row holds just an id and a side, so the other chassis fields keep their
    // defaults. Browse rows do fill them.
    EXPECT_FALSE(chassis->GetItem(1)->Publish);
    EXPECT_EQ(chassis->GetItem(1)->CreateDate, QString());

    // The list holds two chassis, so 2 is the first index past the end. The bad index is part of
    // the message, for a negative one too.
    EXPECT_EQ(ErrorOf([&] { chassis->GetItem(2); }), u"List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { years.GetItem(-1); }), u"List index out of bounds (-1)");
}

// ---- grouping -----------------------------------------------------------

TEST(VehicleTreeTest, BrowseRowsGroupByComparingWithThePreviousRow)
{
    TkxSessionManager session;
    TkxModelList models;
    models.SetMakeId(3);
    models.SetSessionManager(&session);
    models.Add(); // replaced by the grouping
    models.AssignBrowse(BrowseRows({
        {3, "", 10, 2010, 5, "", 1},
        {3, "", 10, 2010, 5, "", 2},        // same empty trim: shared
        {3, "", 10, 2010, 5, " lx ", 3},
        {3, "", 10, 2010, 5, "LX", 4},      // differs in case and blanks only: shared
        {3, "", 10, 2010, 6, "", 5},        // new body type: an empty trim of its own
        {3, "", 10, 2011, 6, "", 6},
        {3, "", 11, 2011, 6, "", 7},
        {3, "", 10, 2011, 6, "", 8, true},  // model 10 again: a second node
    }).get());

    // Eight rows give six branches: rows 1 and 2 share a trim, rows 3 and 4 share another, and
    // each of the last four opens a new node at the level where it first differs from the row
    // before.
    EXPECT_EQ(Branches(models), QStringList({"10/2010/5/:1L 2L", "10/2010/5/LX:3L 4L", "10/2010/6/:5L", "10/2011/6/:6L",
                                             "11/2011/6/:7L", "10/2011/6/:8R"}));
    // Models 10, 11 and 10 again. The node added by hand before the call is gone, otherwise there
    // would be four.
    ASSERT_EQ(models.GetCount(), 3);
    EXPECT_EQ(models.Capacity(), 3);
    const TkxModel *model = models.GetItem(0);
    // Browse rows carry no such flag; a model that came from a row has at least that one vehicle,
    // so the grouping sets it.
    EXPECT_TRUE(model->GetHasVehicles());
    EXPECT_EQ(model->GetName(), u"MODEL 10");
    // This 3 comes from SetMakeId on the list, since BrowseRows drops the make of its rows.
    EXPECT_EQ(model->GetMakeId(), 3);
    EXPECT_EQ(model->GetSessionManager(), &session);
    // Below the model level the grouping gives no session manager.
    const TkxYear *year = model->GetYears()->GetItem(0);
    EXPECT_EQ(year->GetSessionManager(), nullptr);
    const TkxBodyType *bodyType = year->GetBodyTypes()->GetItem(0);
    EXPECT_EQ(bodyType->GetName(), u"BODY 5");
    EXPECT_EQ(bodyType->GetSessionManager(), nullptr);
    const TkxTrim *trim = bodyType->GetTrims()->GetItem(1);
    EXPECT_EQ(trim->GetSessionManager(), nullptr);
    // The keys do reach the bottom, although the session manager does not.
    EXPECT_EQ(trim->GetChassis()->GetMakeId(), 3);
    EXPECT_EQ(trim->GetChassis()->GetModelId(), 10);
    EXPECT_EQ(trim->GetChassis()->GetYear(), 2010);
    EXPECT_EQ(trim->GetChassis()->GetBodyTypeId(), 5);
    EXPECT_EQ(trim->GetChassis()->GetTrim(), u"LX");
    const TkxChassis *chassis = trim->GetChassis()->GetItem(0);
    EXPECT_EQ(chassis->CreateDate, u"2009-05-01");
    EXPECT_EQ(chassis->UpdateDate, u"2011-02-03");
    EXPECT_TRUE(chassis->Publish);

    // An empty array is still an answer: it clears the list instead of leaving the old models
    // standing.
    models.AssignBrowse(BrowseRows({}).get());
    EXPECT_EQ(models.GetCount(), 0);
}

TEST(VehicleTreeTest, VehicleRowsGroupIntoMakesInArrivalOrder)
{
    TkxVehicleList tree;
    // The third row has the same make as the first, but Toyota lies between them. Only
    // neighbouring rows are compared, so Ford appears twice, with vehicle 101 in one node and 205
    // in the other.
    tree.LoadFromVehicles(VehicleRows({
        {1, "ford", 10, 2010, 5, "xl", 101},
        {2, " toyota", 20, 2010, 5, "", 102},
        {1, "ford", 10, 2010, 5, "xl", 205},
    }).get());
    const TkxMakeList *makes = tree.GetMakes();
    ASSERT_EQ(makes->GetCount(), 3);
    EXPECT_EQ(makes->GetItem(0)->GetName(), u"FORD");
    EXPECT_EQ(makes->GetItem(1)->GetName(), u"TOYOTA");
    EXPECT_TRUE(makes->GetItem(1)->GetHasVehicles());
    EXPECT_EQ(makes->GetItem(1)->GetModels()->GetItem(0)->GetMakeId(), 2);
    EXPECT_EQ(Branches(*makes->GetItem(0)->GetModels()), QStringList({"10/2010/5/XL:101L"}));
    EXPECT_EQ(Branches(*makes->GetItem(1)->GetModels()), QStringList({"20/2010/5/:102L"}));
    EXPECT_EQ(Branches(*makes->GetItem(2)->GetModels()), QStringList({"10/2010/5/XL:205L"}));
    // A make starts its model level afresh, even with the same model id.
    tree.LoadFromVehicles(VehicleRows({{1, "a", 10, 2010, 5, "", 1}, {2, "b", 10, 2010, 5, "", 2}}).get());
    // Item 1 is make "b" because the second call replaced the whole tree. Had it appended, item 1
    // would still be Toyota with model 20.
    EXPECT_EQ(Branches(*tree.GetMakes()->GetItem(1)->GetModels()), QStringList({"10/2010/5/:2L"}));
}

// ---- loaders against a scripted service --------------------------------

// Answers from arrays the test sets, records each call with its keys and
// fails while FailCalls is positive.
class TScriptedVehicleService : public TkxVehicleServices_Refusing {
public:
    // In this and the arrays below, null means the array is left out of the answer, while an empty
    // array is sent as such. The tests use both cases and change the arrays between loads.
    std::unique_ptr<kxVehicleMakeArray> MakeRows;
    std::unique_ptr<kxVehicleModelArray> ModelRows;
    std::unique_ptr<kxIntegerArray> YearValues;
    std::unique_ptr<kxVehicleBodyTypeArray> BodyTypeRows;
    std::unique_ptr<kxStringArray> TrimTexts;
    std::unique_ptr<kxSteeringSideArray> SideRows;
    std::unique_ptr<kxVehicleBrowse5Array> Browse;
    // A countdown, not a switch: each failing call uses up one, so 1 makes the next call fail and
    // lets the one after it succeed.
    int FailCalls = 0;
    // Holds one text per call, in order, with the method name and its keys. The session id is not
    // recorded.
    QStringList Calls;

    // The output parameter hides the Makes helper of the same name inside this method; the same
    // goes for Models, Years, BodyTypes and Trims in the methods below.
    void GetVehicleMakes3(const QString &, std::unique_ptr<kxVehicleMakeArray> &Makes) override
    {
        // Answer comes first in every method: when it throws, no output has been filled yet.
        Answer(QStringLiteral("GetVehicleMakes3"));
        Give(MakeRows, Makes);
    }
    // One call answers for all levels at once. The lower arrays don't say which parent they belong
    // to, so it is the tree that hangs them under the first entry of the level above.
    void GetVehicleMakesDown3(const QString &, std::unique_ptr<kxVehicleMakeArray> &Makes,
                              std::unique_ptr<kxVehicleModelArray> &Models, std::unique_ptr<kxIntegerArray> &Years,
                              std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes, std::unique_ptr<kxStringArray> &Trims,
                              std::unique_ptr<kxSteeringSideArray> &SteeringSides) override
    {
        Answer(QStringLiteral("GetVehicleMakesDown3"));
        Give(MakeRows, Makes);
        Give(ModelRows, Models);
        Give(YearValues, Years);
        Give(BodyTypeRows, BodyTypes);
        Give(TrimTexts, Trims);
        Give(SideRows, SteeringSides);
    }
    void GetVehicleModelsDown3(const QString &, qint32 MakeId, std::unique_ptr<kxVehicleModelArray> &Models,
                               std::unique_ptr<kxIntegerArray> &Years, std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                               std::unique_ptr<kxStringArray> &Trims,
                               std::unique_ptr<kxSteeringSideArray> &SteeringSides) override
    {
        Answer(QStringLiteral("GetVehicleModelsDown3 %1").arg(MakeId));
        Give(ModelRows, Models);
        Give(YearValues, Years);
        Give(BodyTypeRows, BodyTypes);
        Give(TrimTexts, Trims);
        Give(SideRows, SteeringSides);
    }
    void GetVehicleYearsDown2(const QString &, qint32 MakeId, qint32 ModelId, std::unique_ptr<kxIntegerArray> &Years,
                              std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes, std::unique_ptr<kxStringArray> &Trims,
                              std::unique_ptr<kxSteeringSideArray> &SteeringSides) override
    {
        Answer(QStringLiteral("GetVehicleYearsDown2 %1 %2").arg(MakeId).arg(ModelId));
        Give(YearValues, Years);
        Give(BodyTypeRows, BodyTypes);
        Give(TrimTexts, Trims);
        Give(SideRows, SteeringSides);
    }
    void GetVehicleBodyTypesDown2(const QString &, qint32 MakeId, qint32 ModelId, qint32 Year,
                                  std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                                  std::unique_ptr<kxStringArray> &Trims,
                                  std::unique_ptr<kxSteeringSideArray> &SteeringSides) override
    {
        Answer(QStringLiteral("GetVehicleBodyTypesDown2 %1 %2 %3").arg(MakeId).arg(ModelId).arg(Year));
        Give(BodyTypeRows, BodyTypes);
        Give(TrimTexts, Trims);
        Give(SideRows, SteeringSides);
    }
    // Trims without steering sides, the answer for a plain Load of a trim list;
    // GetVehicleTrimsDown below adds the sides for LoadDown.
    void GetVehicleTrims3(const QString &, qint32 MakeId, qint32 ModelId, qint32 Year, qint32 BodyTypeId,
                          std::unique_ptr<kxStringArray> &Trims) override
    {
        Answer(QStringLiteral("GetVehicleTrims3 %1 %2 %3 %4").arg(MakeId).arg(ModelId).arg(Year).arg(BodyTypeId));
        Give(TrimTexts, Trims);
    }
    void GetVehicleTrimsDown(const QString &, qint32 MakeId, qint32 ModelId, qint32 Year, qint32 BodyTypeId,
                             std::unique_ptr<kxStringArray> &Trims,
                             std::unique_ptr<kxSteeringSideArray> &SteeringSides) override
    {
        Answer(QStringLiteral("GetVehicleTrimsDown %1 %2 %3 %4").arg(MakeId).arg(ModelId).arg(Year).arg(BodyTypeId));
        Give(TrimTexts, Trims);
        Give(SideRows, SteeringSides);
    }
    // The one call keyed by a trim text. The brackets in the record make an empty trim or stray
    // blanks visible, as in "[LARIAT]".
    void GetVehicleSteeringSides(const QString &, qint32 MakeId, qint32 ModelId, qint32 Year, qint32 BodyTypeId,
                                 const QString &Trim, std::unique_ptr<kxSteeringSideArray> &SteeringSides) override
    {
        Answer(QStringLiteral("GetVehicleSteeringSides %1 %2 %3 %4 [%5]")
                   .arg(MakeId)
                   .arg(ModelId)
                   .arg(Year)
                   .arg(BodyTypeId)
                   .arg(Trim));
        Give(SideRows, SteeringSides);
    }
    void GetVehicleBrowse4(const QString &, qint32 MakeId, std::unique_ptr<kxVehicleBrowse5Array> &VehicleBrowse) override
    {
        Answer(QStringLiteral("GetVehicleBrowse4 %1").arg(MakeId));
        Give(Browse, VehicleBrowse);
    }

private:
    // Records before it fails, so Calls also counts the attempts that raised an error.
    void Answer(const QString &call)
    {
        Calls << call;
        if (FailCalls > 0) {
            // Counted down before the throw, since nothing after the throw would run.
            --FailCalls;
            throw Exception(QStringLiteral("The service is down"));
        }
    }
    // Fills the output from the scripted array but leaves that array with the service, so the same
    // answer can be given again on the next call.
    template <class A>
    static void Give(const std::unique_ptr<A> &from, std::unique_ptr<A> &to)
    {
        if (!from)
            return;
        to = std::make_unique<A>();
        to->Assign(from.get());
    }
};

class VehicleTreeServiceTest : public ::testing::Test {
protected:
    // Sets up two entries per level, so a test can tell the first branch, which a down load fills,
    // from the entries beside it. There is no login: the scripted service ignores the session id
    // it is sent.
    VehicleTreeServiceTest()
        : m_peer([this](TROServer &server) {
              // The server reaches m_service through this invoker, so a load in a test goes out
              // over HTTP and comes back to the fields the test has set.
              server.RegisterService(std::make_unique<TkxVehicleServices_Invoker>(m_service));
          })
    {
        m_session.SetLocation(m_peer.Location());
        m_tree.SetSessionManager(&m_session);
        m_service.MakeRows = Makes({{1, "ford"}, {2, "honda"}});
        m_service.ModelRows = Models({{10, "f-150"}, {11, "focus"}});
        m_service.YearValues = Years({2011, 2010});
        m_service.BodyTypeRows = BodyTypes({{5, "pickup"}, {6, "van"}});
        // The blanks and small letters are deliberate input: the tests expect "XLT" and "LARIAT"
        // in the tree.
        m_service.TrimTexts = Trims({" xlt ", "lariat"});
        m_service.SideRows = Sides({{101, false}, {205, true}});
    }

    // The channel lets go of its connection, so the host stops at once.
    ~VehicleTreeServiceTest() override { FreeRemoteObjects(); }

    TkxMakeList &MakeList() { return *m_tree.GetMakes(); }

    // Declaration order matters: m_service comes before the peer that serves it and m_session
    // before the tree that points to it. Members are destroyed in reverse, so each user goes
    // before what it uses.
    TScriptedVehicleService m_service;
    HTTPServicePeer m_peer;
    TkxSessionManager m_session;
    TkxVehicleList m_tree;
};

TEST_F(VehicleTreeServiceTest, DownLoadFillsTheFirstBranchWithKeysAndSession)
{
    MakeList().LoadDown();
    EXPECT_EQ(m_service.Calls, QStringList({"GetVehicleMakesDown3"}));
    ASSERT_EQ(MakeList().GetCount(), 2);
    TkxMake *ford = MakeList().GetItem(0);
    EXPECT_EQ(ford->GetName(), u"FORD");
    // Both sides belong to the first trim, XLT. LARIAT is listed with no chassis, and Honda, the
    // second make, has no models at all.
    EXPECT_EQ(Branches(*ford->GetModels()), QStringList({"10/2011/5/XLT:101L 205R", "10/2011/5/LARIAT:"}));
    EXPECT_EQ(MakeList().GetItem(1)->GetModels()->GetCount(), 0);

    // Every level below knows its keys and the session manager.
    TkxModel *model = ford->GetModels()->GetItem(0);
    TkxBodyType *pickup = model->GetYears()->GetItem(0)->GetBodyTypes()->GetItem(0);
    TkxChassisList *chassis = pickup->GetTrims()->GetItem(1)->GetChassis();
    // The second year and second trim are checked on purpose: the session manager must also reach
    // nodes outside the first branch, or they could not load later.
    for (TkxSessionManager *session :
         {ford->GetSessionManager(), model->GetSessionManager(), model->GetYears()->GetItem(1)->GetSessionManager(),
          pickup->GetSessionManager(), pickup->GetTrims()->GetItem(1)->GetSessionManager(),
          chassis->GetSessionManager()})
        EXPECT_EQ(session, &m_session);

    // The lower levels load with those keys; the chassis with the trim as
    // stored. Each load frees the level it replaces, so deepest first.
    chassis->Load();
    // LARIAT was empty after the down load. The service returns its two sides whatever the trim,
    // so the count shows that the call was made and its answer stored.
    EXPECT_EQ(chassis->GetCount(), 2);
    pickup->GetTrims()->Load();
    EXPECT_EQ(pickup->GetTrims()->GetCount(), 2);
    EXPECT_EQ(pickup->GetTrims()->GetItem(0)->GetChassis()->GetCount(), 0); // trims only
    pickup->GetTrims()->LoadDown();
    EXPECT_EQ(pickup->GetTrims()->GetItem(0)->GetChassis()->GetCount(), 2);
    model->GetYears()->GetItem(0)->GetBodyTypes()->LoadDown();
    model->GetYears()->LoadDown();
    MakeList().GetItem(1)->GetModels()->LoadDown();
    EXPECT_EQ(MakeList().GetItem(1)->GetModels()->GetCount(), 2);
    // The keys grow with depth: make 1, model 10, year 2011, body type 5, then the trim. Honda's
    // load at the end asks with make 2.
    EXPECT_EQ(m_service.Calls,
              QStringList({"GetVehicleMakesDown3", "GetVehicleSteeringSides 1 10 2011 5 [LARIAT]",
                           "GetVehicleTrims3 1 10 2011 5", "GetVehicleTrimsDown 1 10 2011 5",
                           "GetVehicleBodyTypesDown2 1 10 2011", "GetVehicleYearsDown2 1 10",
                           "GetVehicleModelsDown3 2"}));
}

TEST_F(VehicleTreeServiceTest, DownChainStopsAtTheFirstEmptyAnswerArray)
{
    // Makes without models: the make list only.
    m_service.ModelRows = Models({});
    MakeList().LoadDown();
    ASSERT_EQ(MakeList().GetCount(), 2);
    EXPECT_EQ(MakeList().GetItem(0)->GetModels()->GetCount(), 0);

    // No body types: the trims and sides that came along are not read.
    m_service.ModelRows = Models({{10, "f-150"}});
    m_service.BodyTypeRows.reset(); // left out of the answer
    MakeList().LoadDown();
    const TkxYearList *years = MakeList().GetItem(0)->GetModels()->GetItem(0)->GetYears();
    // Both years stay although nothing could be put below them; a gap in the chain cuts off what
    // lies under it, not what was read before it.
    ASSERT_EQ(years->GetCount(), 2);
    EXPECT_EQ(years->GetItem(0)->GetBodyTypes()->GetCount(), 0);

    // No makes: nothing, and the lower arrays are not looked at.
    m_service.MakeRows = Makes({});
    MakeList().LoadDown();
    EXPECT_EQ(MakeList().GetCount(), 0);
}

TEST_F(VehicleTreeServiceTest, FailedLoadLeavesTheLevelEmptyAndTheNextUseCallsAgain)
{
    MakeList().LoadDown();
    // This list belongs to the Ford node and is refilled in place, so the pointer holds across its
    // own loads. Reloading the makes further down replaces that node, after which the pointer is
    // not used.
    TkxModelList *models = MakeList().GetItem(0)->GetModels();
    ASSERT_EQ(models->GetCount(), 2);
    m_service.FailCalls = 1;
    // Searched for as a part of the message, so text added around it on the way through the
    // service call does not matter.
    EXPECT_NE(ErrorOf([&] { models->LoadDown(); }).indexOf(u"The service is down"), -1);
    // The two models from before are gone as well: a down load does not keep the old content when
    // the call fails.
    EXPECT_EQ(models->GetCount(), 0);
    models->LoadDown();
    EXPECT_EQ(models->GetCount(), 2);
    // The failed attempt and the good one are both recorded, so the second LoadDown did go back to
    // the service.
    EXPECT_EQ(m_service.Calls.count(u"GetVehicleModelsDown3 1"), 2);

    m_service.FailCalls = 1;
    EXPECT_FALSE(ErrorOf([&] { MakeList().Load(); }).isEmpty());
    EXPECT_EQ(MakeList().GetCount(), 0);
    MakeList().Load();
    EXPECT_EQ(MakeList().GetCount(), 2);
    EXPECT_EQ(MakeList().GetItem(0)->GetModels()->GetCount(), 0);
}

TEST_F(VehicleTreeServiceTest, BrowseLoadReplacesTheModelsOnlyWhenItSucceeds)
{
    MakeList().LoadDown();
    TkxModelList *models = MakeList().GetItem(1)->GetModels();
    m_service.Browse = BrowseRows({{2, "", 20, 2010, 5, "ex", 301}, {2, "", 20, 2010, 5, "ex", 302, true}});
    models->LoadBrowse();
    // The 2 is Honda's id, taken from the model list; the make in the scripted rows never reaches
    // the service's answer.
    EXPECT_EQ(m_service.Calls.last(), u"GetVehicleBrowse4 2");
    EXPECT_EQ(Branches(*models), QStringList({"20/2010/5/EX:301L 302R"}));
    const TkxModel *kept = models->GetItem(0);
    EXPECT_EQ(kept->GetSessionManager(), &m_session);

    // A failed call leaves the old tree, so views pointing into it stay valid.
    m_service.FailCalls = 1;
    EXPECT_FALSE(ErrorOf([&] { models->LoadBrowse(); }).isEmpty());
    ASSERT_EQ(models->GetCount(), 1);
    // Compares the node's address and not its content: the failed load must leave the very same
    // object, unlike LoadDown, which empties the list on failure.
    EXPECT_EQ(models->GetItem(0), kept);

    // A make without rows ends up with an empty model list.
    m_service.Browse = BrowseRows({});
    // A successful answer without rows does replace the tree, so kept points to a freed model from
    // here on.
    models->LoadBrowse();
    EXPECT_EQ(models->GetCount(), 0);
}

// Needs no fixture or server, as the list refuses before any call could be made.
TEST(VehicleTreeTest, LoadingWithoutSessionManagerIsRefused)
{
    TkxVehicleList tree;
    EXPECT_EQ(ErrorOf([&] { tree.GetMakes()->LoadDown(); }), u"The vehicle list has no session manager");
}

} // namespace
} // namespace korv::test
