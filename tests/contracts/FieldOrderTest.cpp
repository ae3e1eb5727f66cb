// Field orders of structures: the binary order (all fields by name without
// regard to case, prefixes first, "Vrenn" ranked as "Na") and the strict
// order (inherited first, a class marker per level).

#include "RecordingSerializer.h"
#include "WireBytes.h"
#include "tstRemoting_Intf.h"

#include "ROBinMessage.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::RecordingSerializer;
using korv::test::WireBytes;

namespace {

QStringList Written(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.WriteTo(serializer);
    return serializer.TopLevel();
}

QStringList Read(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.ReadFrom(serializer);
    return serializer.TopLevel();
}

} // namespace

TEST(FieldOrder, Vehicle2InBinaryAndStrictOrder)
{
    kxVehicle2 vehicle;
    const QStringList binary = {u"BodyType"_s, u"CreateDate"_s, u"Deleted"_s, u"Make"_s,
                                u"Model"_s, u"Publish"_s, u"RightHandDrive"_s, u"Trim"_s,
                                u"UpdateDate"_s, u"VehicleID"_s, u"VideoBodyType"_s, u"Year"_s};
    EXPECT_EQ(Written(vehicle, false), binary);
    EXPECT_EQ(Read(vehicle, false), binary);

    const QStringList strictFields = {u"VehicleID"_s, u"Publish"_s, u"Make"_s, u"Model"_s,
                                      u"Year"_s, u"BodyType"_s, u"Trim"_s, u"Deleted"_s,
                                      u"VideoBodyType"_s, u"CreateDate"_s, u"UpdateDate"_s};
    QStringList strict = QStringList{u"marker kxVehicle"_s} + strictFields;
    strict << u"marker kxVehicle2"_s << u"RightHandDrive"_s;
    EXPECT_EQ(Written(vehicle, true), strict);
    // Reading in strict order reads no markers.
    EXPECT_EQ(Read(vehicle, true), strictFields + QStringList{u"RightHandDrive"_s});
}

TEST(FieldOrder, VrennRanksAsNaAndPrefixesComeFirst)
{
    tstLogoutInfo logout;
    EXPECT_EQ(Written(logout, false),
              (QStringList{u"CanAdmin"_s, u"CanEdit"_s, u"CanLocal"_s, u"CanSelect"_s,
                           u"CanSynch"_s, u"VrennLevel"_s, u"SessionID"_s}));

    tstLoginFlat flat;
    EXPECT_EQ(Written(flat, false),
              (QStringList{u"ApplicationId"_s, u"ApplicationVersion"_s, u"Member"_s,
                           u"MemberExpiration"_s, u"VrennMember"_s, u"VrennMemberNumber"_s,
                           u"NeedsLocatorActivation"_s, u"Password"_s, u"UserName"_s}));
    // A flat root writes one marker in strict order.
    EXPECT_EQ(Written(flat, true).filter(u"marker"_s), QStringList{u"marker tstLoginFlat"_s});
}

TEST(FieldOrder, LoginInfoChainInBothOrders)
{
    tstLoginInfo5 info;
    // "In" before "IP": upper-cased, N (0x4E) comes before P (0x50).
    EXPECT_EQ(Written(info, false),
              (QStringList{u"ApplicationID"_s, u"ApplicationVersion"_s, u"HTTPReferrer"_s,
                           u"InnerHTTPReferrer"_s, u"IPAddress"_s, u"Password"_s,
                           u"Username"_s}));
    EXPECT_EQ(Written(info, true),
              (QStringList{u"marker tstLoginInfo"_s, u"ApplicationID"_s, u"Username"_s,
                           u"Password"_s, u"marker tstLoginInfo2"_s, u"ApplicationVersion"_s,
                           u"marker tstLoginInfo3"_s, u"IPAddress"_s, u"marker tstLoginInfo4"_s,
                           u"HTTPReferrer"_s, u"marker tstLoginInfo5"_s,
                           u"InnerHTTPReferrer"_s}));
}

TEST(FieldOrder, ExceptionFieldsInBothOrders)
{
    tstBulkException error(u"bulk"_s);
    RecordingSerializer binary(false);
    error.WriteTo(binary);
    EXPECT_EQ(binary.TopLevel(), (QStringList{u"Code"_s, u"Errors"_s}));
    RecordingSerializer strict(true);
    error.WriteTo(strict);
    EXPECT_EQ(strict.TopLevel(),
              (QStringList{u"marker tstBulkException"_s, u"Errors"_s, u"Code"_s}));

    // A copy is deep: thrown exceptions are copied.
    error.GetErrors()->Add(u"a"_s);
    tstBulkException copy(error);
    error.GetErrors()->SetItems(0, u"b"_s);
    EXPECT_EQ(copy.GetErrors()->GetItems(0), u"a"_s);
    EXPECT_EQ(copy.Message(), u"bulk"_s);
}

TEST(FieldOrder, AwkwardNamesKeepTheirWireNames)
{
    tstAwkwardNames names;
    names.ClassName_ = u"x"_s;
    names.Assign_ = 3;
    EXPECT_EQ(Written(names, false), (QStringList{u"Assign"_s, u"ClassName"_s, u"new"_s}));
    EXPECT_EQ(names.FieldValue(u"ClassName").toString(), u"x"_s);
    EXPECT_EQ(names.FieldValue(u"assign").toInt(), 3);
    EXPECT_EQ(names.ClassName(), QLatin1StringView("tstAwkwardNames"));
}

TEST(FieldOrder, WritingFillsEmptyObjectFields)
{
    kxVehicle vehicle;
    EXPECT_EQ(vehicle.HeldObject(u"Make"), nullptr);
    RecordingSerializer serializer(false);
    vehicle.WriteTo(serializer);
    EXPECT_TRUE(serializer.Log.contains(u"Struct Make kxVehicleMake {"_s));
    EXPECT_NE(vehicle.HeldObject(u"Make"), nullptr);
    EXPECT_EQ(vehicle.HeldObject(u"make"), vehicle.GetMake());
    // The lazy getter never answers none and keeps what it created.
    kxVehicle other;
    kxVehicleModel *model = other.GetModel();
    EXPECT_NE(model, nullptr);
    EXPECT_EQ(other.GetModel(), model);
}

// The bytes of a kxVehicle2, written out by hand from the field table in the
// binary order.
TEST(FieldOrder, Vehicle2BytesMatchHandWrittenFixture)
{
    kxVehicle2 vehicle;
    vehicle.VehicleID = 1234;
    vehicle.Publish = true;
    vehicle.GetMake()->MakeID = 7;
    vehicle.GetMake()->Make = u"Skoda"_s;
    vehicle.GetMake()->HasVehicles = true;
    vehicle.GetModel()->ModelID = 8;
    vehicle.GetModel()->Model = u"Octavia"_s;
    vehicle.Year = 2004;
    vehicle.GetBodyType()->BodyTypeID = 3;
    vehicle.GetBodyType()->BodyType = u"Sedan"_s;
    vehicle.Trim = u"Élan"_s;  // É is 0xC9 in Windows-1252
    vehicle.UpdateDate = u"2004-05-06"_s;
    vehicle.RightHandDrive = true;
    // CreateDate stays empty, VideoBodyType stays none and is written empty.

    const QByteArray expected = WireBytes()
        .U8(1).Str("kxVehicle2")
        // BodyType
        .U8(1).Str("kxVehicleBodyType").Str("Sedan").I32(3)
        .Str("")                      // CreateDate
        .I32(0)                       // Deleted
        // Make: HasVehicles, Make, MakeID
        .U8(1).Str("kxVehicleMake").I32(1).Str("Skoda").I32(7)
        // Model: HasVehicles, Model, ModelID
        .U8(1).Str("kxVehicleModel").I32(0).Str("Octavia").I32(8)
        .I32(1)                       // Publish
        .I32(1)                       // RightHandDrive
        .Str("\xC9lan")               // Trim
        .Str("2004-05-06")            // UpdateDate
        .I32(1234)                    // VehicleID
        .U8(1).Str("kxVehicleBodyType").Str("").I32(0)  // VideoBodyType
        .I32(2004);                   // Year

    TROBinSerializer serializer;
    serializer.WriteStruct(u"Vehicle", &vehicle, kxVehicle::ClassInfo);
    EXPECT_EQ(serializer.TakeWritten().toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    // And back: the reader creates the class the stream names.
    TROBinSerializer reader;
    reader.SetReadBuffer(expected);
    std::unique_ptr<kxVehicle> back;
    reader.ReadStructAs(u"Vehicle", kxVehicle::ClassInfo, back);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ClassName(), QLatin1StringView("kxVehicle2"));
    EXPECT_EQ(back->Trim, u"Élan"_s);
    EXPECT_EQ(back->GetMake()->Make, u"Skoda"_s);
    EXPECT_TRUE(static_cast<kxVehicle2 &>(*back).RightHandDrive);
    EXPECT_EQ(reader.ReadRemaining(), 0);
}
