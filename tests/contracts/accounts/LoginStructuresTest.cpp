// The login request and login result of the account contract: their field
// orders in both serializer modes and Assign between the result versions.

#include "RecordingSerializer.h"
#include "kxUsers_Intf.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::RecordingSerializer;

namespace {

// Answers the entries of the object's own level in the order WriteTo hands them over. Fields of
// nested structures do not appear here; tests that need them look into the serializer's Log.
QStringList Written(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.WriteTo(serializer);
    return serializer.TopLevel();
}

// Reading starts from an empty object, so the result shows the order in which fields are asked
// for. In strict mode it holds no marker entries, which is why tests compare it with
// WithoutMarkers.
QStringList Read(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.ReadFrom(serializer);
    return serializer.TopLevel();
}

// Keeps the marker entries alone. Their number tells how many class levels wrote themselves in
// strict mode.
QStringList Markers(const QStringList &written)
{
    return written.filter(QRegularExpression(u"^marker "_s));
}

// Takes the list by value, so removing entries leaves the caller's list as it was.
QStringList WithoutMarkers(QStringList written)
{
    written.removeIf([](const QString &entry) { return entry.startsWith(u"marker "_s); });
    return written;
}

// Answers the message of a raised Exception, or a null string when the action ends normally.
// Exceptions of other types pass through and fail the test.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Declared order of kxLoginResult17: the 23 fields of kxLoginResult15, then
// HomepagePath.
const QStringList kLoginResult17Fields = {
    u"SessionId"_s, u"CanAdmin"_s, u"CanEdit"_s, u"CanSelect"_s, u"CanSynch"_s, u"CanLocal"_s,
    u"CanCall"_s, u"CanTask"_s, u"CanWebAdmin"_s, u"VrennLevel"_s, u"ForumAuthorId"_s,
    u"CompanyId"_s, u"VehicleSubscriptionInfo"_s, u"BillingRate"_s, u"AppBillingRate"_s,
    u"SerialPrefix"_s, u"StructureDates"_s, u"SchedulingInfo"_s, u"LoginDateTime"_s,
    u"Services"_s, u"TopTierApp"_s, u"Member"_s, u"LastNPDSubmission"_s, u"HomepagePath"_s};

// Derives most values from the seed, so results filled with different seeds can be told apart.
// Seed 10 gives CompanyId 13, subscribed vehicle 15, HorizontalStructure 45011.5 and HomepagePath
// "home10/". It also fills a kxLoginResult19, which inherits these fields; AuthorizedUse,
// AssocDistributorId and Services are left to the caller.
void FillLoginResult17(kxLoginResult17 &result, int seed)
{
    result.SessionId = u"{SESSION-%1}"_s.arg(seed);
    result.CanAdmin = result.CanEdit = result.CanSelect = result.CanSynch = result.CanLocal = true;
    result.CanCall = result.CanTask = result.CanWebAdmin = true;
    result.VrennLevel = seed + 1;
    result.ForumAuthorId = seed + 2;
    result.CompanyId = seed + 3;
    // The getter creates the part on first use, so a new result can be filled through it without a
    // null check.
    result.GetVehicleSubscriptionInfo()->AllowedVehicles = seed + 4;
    result.GetVehicleSubscriptionInfo()->GetSubscribedVehicleIds()->Add(seed + 5);
    result.BillingRate = 123456;
    result.AppBillingRate = -7;
    result.SerialPrefix = u"SP%1"_s.arg(seed);
    result.GetStructureDates()->Attributes = 45000.25 + seed;
    result.GetStructureDates()->HorizontalStructure = 45001.5 + seed;
    result.GetSchedulingInfo()->SchedulingEnabled = true;
    result.LoginDateTime = 45002.75;
    result.TopTierApp = result.Member = true;
    result.LastNPDSubmission = 44999.0 + seed;
    result.HomepagePath = u"home%1/"_s.arg(seed);
}

} // namespace

// Binary mode sorts all fields by name across the whole chain. Strict mode goes class by class
// from the oldest, with each level's fields in declared order behind that level's marker.
TEST(LoginStructures, LoginInfo5InBothOrders)
{
    kxLoginInfo5 info;
    // Upper-cased, "INNER..." sorts before "IPADDRESS" although "IP" < "In" by code.
    const QStringList binary = {u"ApplicationID"_s, u"ApplicationVersion"_s, u"HTTPReferrer"_s,
                                u"InnerHTTPReferrer"_s, u"IPAddress"_s, u"Password"_s, u"Username"_s};
    EXPECT_EQ(Written(info, false), binary);
    EXPECT_EQ(Read(info, false), binary);

    const QStringList strict = {u"marker kxLoginInfo"_s, u"ApplicationID"_s, u"Username"_s, u"Password"_s,
                                u"marker kxLoginInfo2"_s, u"ApplicationVersion"_s,
                                u"marker kxLoginInfo3"_s, u"IPAddress"_s,
                                u"marker kxLoginInfo4"_s, u"HTTPReferrer"_s,
                                u"marker kxLoginInfo5"_s, u"InnerHTTPReferrer"_s};
    EXPECT_EQ(Written(info, true), strict);
    // The read asks for the same fields in the same order, but leaves no markers in the record.
    EXPECT_EQ(Read(info, true), WithoutMarkers(strict));
}

// The class adds one field on each of two levels to the 24 of kxLoginResult17, so both orders must
// hold 26 names. In the binary list VrennLevel stands between Member and SchedulingInfo, not among
// the names with V.
TEST(LoginStructures, LoginResult19InBothOrders)
{
    kxLoginResult19 result;
    const QStringList binary = {
        u"AppBillingRate"_s, u"AssocDistributorId"_s, u"AuthorizedUse"_s, u"BillingRate"_s,
        u"CanAdmin"_s, u"CanCall"_s, u"CanEdit"_s, u"CanLocal"_s, u"CanSelect"_s, u"CanSynch"_s,
        u"CanTask"_s, u"CanWebAdmin"_s, u"CompanyId"_s, u"ForumAuthorId"_s, u"HomepagePath"_s,
        u"LastNPDSubmission"_s, u"LoginDateTime"_s, u"Member"_s, u"VrennLevel"_s,
        u"SchedulingInfo"_s, u"SerialPrefix"_s, u"Services"_s, u"SessionId"_s,
        u"StructureDates"_s, u"TopTierApp"_s, u"VehicleSubscriptionInfo"_s};
    EXPECT_EQ(Written(result, false), binary);
    EXPECT_EQ(Read(result, false), binary);

    // The strict order begins with the single marker of kxLoginResult17, since that class declares
    // all 24 fields itself and has no older result level above it.
    QStringList strict = QStringList{u"marker kxLoginResult17"_s} + kLoginResult17Fields;
    strict << u"marker kxLoginResult18"_s << u"AuthorizedUse"_s
           << u"marker kxLoginResult19"_s << u"AssocDistributorId"_s;
    EXPECT_EQ(Written(result, true), strict);
    EXPECT_EQ(Read(result, true), WithoutMarkers(strict));
}

// Looks at the full log, because the kinds of the fields and the contents of nested parts are not
// visible in the top-level names.
TEST(LoginStructures, FieldKindsAndNestedOrdersOfTheLoginResult)
{
    kxLoginResult19 result;
    RecordingSerializer binary(false);
    result.WriteTo(binary);
    // Each field goes to the serializer operation of its kind.
    for (const char *entry : {"Currency AppBillingRate", "AnsiString AssocDistributorId",
                              "Boolean AuthorizedUse", "Currency BillingRate", "Integer CompanyId",
                              "DateTime LastNPDSubmission", "DateTime LoginDateTime", "Integer VrennLevel",
                              "AnsiString SessionId", "AnsiString HomepagePath"})
        EXPECT_TRUE(binary.Log.contains(QString::fromLatin1(entry))) << entry;
    const QStringList nested = {
        u"Struct StructureDates kxStructureDates3 {"_s, u"DateTime Attributes"_s,
        u"DateTime CommonInstalls"_s, u"DateTime Documents"_s, u"DateTime HorizontalStructure"_s,
        u"DateTime Products"_s, u"}"_s};
    const qsizetype at = binary.Log.indexOf(nested.first());
    // indexOf answers -1 when the structure was not written; stopping here keeps that value from
    // being used as the start of the slice.
    ASSERT_GE(at, 0);
    // The slice runs from the opening entry to the closing brace, so a missing, extra or misplaced
    // date inside the structure breaks the comparison.
    EXPECT_EQ(binary.Log.mid(at, nested.size()), nested);
    EXPECT_TRUE(binary.Log.contains(u"Array Services kxAppService2Array {"_s));
    // This array lies inside VehicleSubscriptionInfo, one level below the result itself.
    EXPECT_TRUE(binary.Log.contains(u"Array SubscribedVehicleIds kxIntegerArray {"_s));

    // Strict: the nested chain writes a marker before each level's dates.
    RecordingSerializer strict(true);
    result.WriteTo(strict);
    const QStringList nestedStrict = {
        u"Struct StructureDates kxStructureDates3 {"_s, u"marker kxStructureDates"_s,
        u"DateTime Attributes"_s, u"DateTime Documents"_s, u"DateTime Products"_s,
        u"marker kxStructureDates2"_s, u"DateTime CommonInstalls"_s,
        u"marker kxStructureDates3"_s, u"DateTime HorizontalStructure"_s, u"}"_s};
    const qsizetype strictAt = strict.Log.indexOf(nestedStrict.first());
    ASSERT_GE(strictAt, 0);
    EXPECT_EQ(strict.Log.mid(strictAt, nestedStrict.size()), nestedStrict);
}

// Guards the differences between versions that look alike: the spelling of the session field, the
// number of class levels, and the class of the nested dates.
TEST(LoginStructures, OlderResultsKeepTheirOwnShapes)
{
    // The first result spells SessionID; VrennLevel ranks as "Na...".
    kxLogoutInfo logout;
    EXPECT_EQ(Written(logout, false),
              (QStringList{u"CanAdmin"_s, u"CanEdit"_s, u"CanLocal"_s, u"CanSelect"_s, u"CanSynch"_s,
                           u"VrennLevel"_s, u"SessionID"_s}));

    // kxLoginResult14 (a chain of 15 classes) and the flat root
    // kxLoginResult15 write their 23 fields in the same binary sequence.
    kxLoginResult14 chain;
    kxLoginResult15 flat;
    const QStringList chainBinary = Written(chain, false);
    QStringList flatBinary = Written(flat, false);
    // Checked before the comparison, so that two lists short of the same field could not pass as
    // equal.
    ASSERT_EQ(chainBinary.size(), 23);
    // The two classes spell this name differently, but upper-cased both are SESSIONID, so the
    // field has the same place in the sorted order. Renaming it in one list leaves only the
    // sequence to compare.
    flatBinary.replaceInStrings(u"SessionId"_s, u"SessionID"_s);
    EXPECT_EQ(chainBinary, flatBinary);
    // Each class of the chain writes one marker, while the flat class writes one for all 23
    // fields.
    EXPECT_EQ(Markers(Written(chain, true)).size(), 15);
    EXPECT_EQ(Markers(Written(flat, true)), QStringList{u"marker kxLoginResult15"_s});

    // kxLoginResult16 and kxLoginResult17: the same 24 names in both orders,
    // two markers against one, and nested dates of different classes.
    kxLoginResult16 sixteen;
    kxLoginResult17 seventeen;
    EXPECT_EQ(Written(sixteen, false), Written(seventeen, false));
    // With the markers removed, the strict sequences agree as well; only the markers and the
    // nested date class tell these two versions apart on the wire.
    EXPECT_EQ(WithoutMarkers(Written(sixteen, true)), WithoutMarkers(Written(seventeen, true)));
    EXPECT_EQ(WithoutMarkers(Written(seventeen, true)), kLoginResult17Fields);
    EXPECT_EQ(Markers(Written(sixteen, true)),
              (QStringList{u"marker kxLoginResult15"_s, u"marker kxLoginResult16"_s}));
    EXPECT_EQ(sixteen.GetStructureDates()->ClassName(), QLatin1StringView("kxStructureDates2"));
    EXPECT_EQ(seventeen.GetStructureDates()->ClassName(), QLatin1StringView("kxStructureDates3"));
}

// Parts come into being on first access or first write, and stay the same objects afterwards.
TEST(LoginStructures, NewResultIsEmptyAndWritingCreatesItsParts)
{
    kxLoginResult19 result;
    EXPECT_EQ(result.SessionId, QString());
    EXPECT_FALSE(result.CanAdmin || result.CanEdit || result.CanLocal || result.AuthorizedUse);
    EXPECT_EQ(result.VrennLevel, 0);
    EXPECT_EQ(result.ForumAuthorId, 0);
    EXPECT_EQ(result.CompanyId, 0);
    kxStructureDates3 *dates = result.GetStructureDates();
    EXPECT_EQ(dates->Attributes + dates->Documents + dates->Products + dates->CommonInstalls
                  + dates->HorizontalStructure,
              0.0);
    // A second call answers the object made by the first, so a pointer to a part stays usable
    // between reads. Assign may end that, as AssignKeepsTheTargetsPartsOrFreesThem shows.
    EXPECT_EQ(result.GetStructureDates(), dates);

    // Writing a result whose parts were never read writes them empty and
    // keeps them.
    kxLoginResult19 fresh;
    RecordingSerializer serializer(false);
    fresh.WriteTo(serializer);
    for (const char *entry : {"Struct VehicleSubscriptionInfo kxVehicleSubscriptionInfo {",
                              "Struct StructureDates kxStructureDates3 {",
                              "Struct SchedulingInfo kxSchedulingInfo {",
                              "Array Services kxAppService2Array {"})
        EXPECT_TRUE(serializer.Log.contains(QString::fromLatin1(entry))) << entry;
    // Taken after the first write and compared after the second, so the check fails if writing
    // replaces a part that already exists.
    kxVehicleSubscriptionInfo *written = fresh.GetVehicleSubscriptionInfo();
    RecordingSerializer again(false);
    fresh.WriteTo(again);
    EXPECT_EQ(fresh.GetVehicleSubscriptionInfo(), written);
}

// Assign copies the class levels that source and target have in common. Having the same field
// names is not enough.
TEST(LoginStructures, AssignBetweenResultVersions)
{
    // An older version of the same chain fills the levels it has.
    kxLoginResult17 older;
    FillLoginResult17(older, 10);
    kxLoginResult19 target;
    // These two fields belong to levels that kxLoginResult17 lacks. They get values beforehand to
    // show that Assign leaves them alone instead of clearing them.
    target.AuthorizedUse = true;
    target.AssocDistributorId = u"D-9"_s;
    target.Assign(&older);
    EXPECT_EQ(target.SessionId, u"{SESSION-10}"_s);
    EXPECT_EQ(target.CompanyId, 13);
    // Seed 10 plus 5: the copy reaches the array inside the nested subscription part.
    EXPECT_EQ(target.GetVehicleSubscriptionInfo()->GetSubscribedVehicleIds()->GetItems(0), 15);
    // 45001.5 plus seed 10.
    EXPECT_EQ(target.GetStructureDates()->HorizontalStructure, 45011.5);
    EXPECT_EQ(target.HomepagePath, u"home10/"_s);
    EXPECT_EQ(target.LastNPDSubmission, 45009.0);
    EXPECT_TRUE(target.AuthorizedUse);
    EXPECT_EQ(target.AssocDistributorId, u"D-9"_s);
    // Deep copies: the target owns its own parts.
    EXPECT_NE(target.GetStructureDates(), older.GetStructureDates());

    // A newer one fills all of the older's fields.
    kxLoginResult19 newer;
    FillLoginResult17(newer, 20);
    newer.AuthorizedUse = true;
    kxLoginResult17 back;
    // The source's two extra fields have no place in the target and are passed over without an
    // error.
    back.Assign(&newer);
    EXPECT_EQ(back.SessionId, u"{SESSION-20}"_s);
    EXPECT_EQ(back.SerialPrefix, u"SP20"_s);
    EXPECT_TRUE(back.CanWebAdmin);

    // Across the flat roots nothing is copied, and nothing is raised.
    kxLoginResult14 firstChain;
    firstChain.SessionID = u"old"_s;
    firstChain.CompanyId = 5;
    kxLoginResult17 untouched;
    untouched.Assign(&firstChain);
    EXPECT_EQ(untouched.SessionId, QString());
    EXPECT_EQ(untouched.CompanyId, 0);
    kxLoginResult16 sixteen;
    sixteen.SessionId = u"sixteen"_s;
    // kxLoginResult16 has the same 24 field names, but its chain starts at kxLoginResult15, while
    // kxLoginResult17 is a root of its own. No level is shared, so SessionId stays empty.
    untouched.Assign(&sixteen);
    EXPECT_EQ(untouched.SessionId, QString());

    // The message names the class of the target, the one thing known when the source is null.
    EXPECT_EQ(ErrorOf([&] { target.Assign(nullptr); }), u"Cannot assign a nil to a kxLoginResult19"_s);
    // The failed call leaves the earlier values in place.
    EXPECT_EQ(target.SessionId, u"{SESSION-10}"_s);
}

// Covers both cases for a part the target already has: when the source has it too, the target's
// object is kept and refilled; when the source never created it, the target's object is dropped.
TEST(LoginStructures, AssignKeepsTheTargetsPartsOrFreesThem)
{
    kxLoginResult17 source;
    for (int i = 0; i < 2; ++i) {
        auto service = std::make_unique<kxAppService2>();
        service->AppServiceName = u"source %1"_s.arg(i);
        source.GetServices()->Add(std::move(service));
    }
    kxLoginResult19 target;
    // More entries than the source's two, so the count afterwards shows that the old ones were
    // removed and not merely overwritten or added to.
    for (int i = 0; i < 5; ++i)
        target.GetServices()->Add(std::make_unique<kxAppService2>());
    kxAppService2Array *targetServices = target.GetServices();
    // A value other than zero, so that the 0.0 read at the end can be told from the old content.
    target.GetStructureDates()->Attributes = 7;
    target.Assign(&source); // the source's dates were never created
    // The array object itself survives and only its content changes, so a pointer to it taken
    // before Assign still works.
    EXPECT_EQ(target.GetServices(), targetServices);
    ASSERT_EQ(targetServices->Count(), 2);
    EXPECT_EQ(targetServices->GetItems(1)->AppServiceName, u"source 1"_s);
    // Entries are copied, not shared: each array holds its own service object with the same name.
    EXPECT_NE(targetServices->GetItems(1), source.GetServices()->GetItems(1));
    // The target's dates went with the source's missing ones; a new empty
    // object comes on the next read.
    EXPECT_EQ(target.GetStructureDates()->Attributes, 0.0);
}
