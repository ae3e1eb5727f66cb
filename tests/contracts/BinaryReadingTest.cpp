// Bodies of the binary message: every field kind against a hand-written
// fixture, and malformed input that must fail clearly without crashing or
// allocating beyond what the stream could hold.

#include "WireBytes.h"
#include "tstRemoting_Intf.h"

#include "ROBinMessage.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::WireBytes;

namespace {

template <class T>
std::unique_ptr<T> ReadStruct(const QByteArray &body)
{
    TROBinSerializer reader;
    reader.SetReadBuffer(body);
    std::unique_ptr<T> result;
    reader.ReadStructAs(u"Value", T::ClassInfo, result);
    return result;
}

template <class T>
QString ReadError(const QByteArray &body)
{
    try {
        ReadStruct<T>(body);
    } catch (const EROStreamError &e) {
        return e.Message();
    }
    return u"(no error)"_s;
}

const QUuid kId(u"{01020304-0506-0708-090A-0B0C0D0E0F10}"_s);
const QByteArray kIdBytes = QByteArray::fromHex("0403020106050807090A0B0C0D0E0F10");

QByteArray AllKindsFixture()
{
    return WireBytes()
        .Struct("tstAllKinds")
        .I64(-5)                                   // Big
        .U8(1).Raw(QByteArray("\x02\0\0\0\xAB\xCD", 6))         // Content: present, 2 bytes
        .I32(42)                                   // Count
        .I32(0)                                    // default
        .I32(2)                                    // DocType: dtProductDocument
        .I32(1)                                    // Flag
        .Raw(kIdBytes)                             // Id
        .Str("Gr\xFC\xDF")                         // Name: "Grüß" in Windows-1252
        .I64(123456)                               // Price: 12.3456
        .F64(0.25)                                 // Ratio
        .F64(36526.75)                             // Stamp
        .Str("\xC3\xA9t\xC3\xA9")                  // Utf8Name: "été"
        .U8(1).Str("kxVehicle")                    // Vehicle, all defaults
            .U8(1).Str("kxVehicleBodyType").Str("").I32(0)
            .Str("").I32(0)
            .U8(1).Str("kxVehicleMake").I32(0).Str("").I32(0)
            .U8(1).Str("kxVehicleModel").I32(0).Str("").I32(0)
            .I32(0).Str("").Str("").I32(0)
            .U8(1).Str("kxVehicleBodyType").Str("").I32(0)
            .I32(0)
        .I32(2).Raw(QByteArray("\x2A\x04\x21\x00", 4)) // WideName: "Ъ!" as UTF-16LE
        .U8(1).I32(2).I32(1999).I32(2000);             // Years
}

} // namespace

TEST(BinaryBody, EveryKindMatchesHandWrittenFixture)
{
    tstAllKinds value;
    value.Count = 42;
    value.Big = -5;
    value.Flag = true;
    value.Ratio = 0.25;
    value.Price = 123456;
    value.Stamp = 36526.75;
    value.Name = u"Grüß"_s;
    value.Utf8Name = u"été"_s;
    value.WideName = u"Ъ!"_s;
    value.Id = kId;
    value.DocType = dtProductDocument;
    value.GetYears()->Add(1999);
    value.GetYears()->Add(2000);
    value.SetContent(std::make_unique<TROBinaryMemoryStream>(QByteArray("\xAB\xCD", 2)));

    TROBinSerializer writer;
    writer.WriteStruct(u"Value", &value, tstAllKinds::ClassInfo);
    EXPECT_EQ(writer.TakeWritten().toHex(' ').toStdString(), AllKindsFixture().toHex(' ').toStdString());

    const auto back = ReadStruct<tstAllKinds>(AllKindsFixture());
    EXPECT_EQ(back->Count, 42);
    EXPECT_EQ(back->Big, -5);
    EXPECT_TRUE(back->Flag);
    EXPECT_EQ(back->Price, 123456);
    EXPECT_EQ(back->Stamp, 36526.75);
    EXPECT_EQ(back->Name, u"Grüß"_s);
    EXPECT_EQ(back->Utf8Name, u"été"_s);
    EXPECT_EQ(back->WideName, u"Ъ!"_s);
    EXPECT_EQ(back->Id, kId);
    EXPECT_EQ(back->DocType, dtProductDocument);
    EXPECT_EQ(back->GetYears()->Count(), 2);
    EXPECT_EQ(back->GetYears()->GetItems(1), 2000);
    EXPECT_EQ(back->GetContent()->Bytes(), QByteArray("\xAB\xCD", 2));
    EXPECT_EQ(back->GetContent()->Position(), 0);
}

TEST(BinaryBody, BooleanTakesTheLowByte)
{
    QByteArray body = WireBytes().Struct("kxVehicleMake").I32(0x100).Str("").I32(0);
    EXPECT_FALSE(ReadStruct<kxVehicleMake>(body)->HasVehicles);
    body = WireBytes().Struct("kxVehicleMake").I32(0x102).Str("").I32(0);
    EXPECT_TRUE(ReadStruct<kxVehicleMake>(body)->HasVehicles);
}

TEST(BinaryBody, NoneAndDerivedClassesAndCaseOfClassNames)
{
    EXPECT_EQ(ReadStruct<kxVehicle>(WireBytes().None()), nullptr);

    // A nested structure that is none stays none until its getter runs.
    QByteArray body = WireBytes()
        .Struct("KXVEHICLE2")  // the class is found without regard to case
        .None()                // BodyType
        .Str("").I32(0)
        .None().None()         // Make, Model
        .I32(0).I32(1).Str("").Str("").I32(7)
        .None()                // VideoBodyType
        .I32(0);
    const auto vehicle = ReadStruct<kxVehicle>(body);
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->ClassName(), QLatin1StringView("kxVehicle2"));
    EXPECT_EQ(vehicle->VehicleID, 7);
    EXPECT_EQ(vehicle->HeldObject(u"Make"), nullptr);
    EXPECT_NE(vehicle->GetMake(), nullptr);
}

TEST(BinaryBody, UnknownAndUnexpectedClassesAreRefused)
{
    EXPECT_EQ(ReadError<kxVehicle>(WireBytes().Struct("kxSpaceship")),
              u"Unknown class \"kxSpaceship\" found in stream."_s);
    EXPECT_EQ(ReadError<kxVehicle2>(WireBytes().Struct("kxVehicle")),
              u"Unexpected class found in stream; class \"kxVehicle\" does not descend from \"kxVehicle2\"."_s);
    EXPECT_EQ(ReadError<kxVehicle>(WireBytes().Struct("kxVehicleArray")),
              u"Unexpected class found in stream; class \"kxVehicleArray\" does not descend from \"kxVehicle\"."_s);

    // A class that is not registered cannot be read, even when declared.
    UnregisterROClass(kxVehicleMake::ClassInfo);
    const QString error = ReadError<kxVehicleMake>(WireBytes().Struct("kxVehicleMake").I32(0).Str("").I32(0));
    RegisterROClass(kxVehicleMake::ClassInfo);
    EXPECT_EQ(error, u"Unknown class \"kxVehicleMake\" found in stream."_s);
}

TEST(BinaryBody, ImpossibleLengthsAreRefused)
{
    EXPECT_EQ(ReadError<kxVehicleMake>(WireBytes().Struct("kxVehicleMake").I32(0).I32(1000000).Raw("ab")),
              u"Stream read error: Invalid string length \"1000000\""_s);
    EXPECT_EQ(ReadError<kxVehicleMake>(WireBytes().Struct("kxVehicleMake").I32(0).I32(-1)),
              u"Stream read error: Invalid string length \"-1\""_s);
    // A class name longer than 256 characters.
    const QByteArray longName(300, 'k');
    EXPECT_EQ(ReadError<kxVehicleMake>(WireBytes().U8(1).Str(longName)),
              u"Stream read error: Invalid string length \"300\""_s);
    // A count within the body but beyond what is left.
    EXPECT_EQ(ReadError<kxVehicleMake>(WireBytes().Struct("kxVehicleMake").I32(0).I32(20).Raw("abc")),
              u"Stream read error"_s);
    // An array claiming two billion items in a few bytes fails before any
    // storage is made for them.
    QByteArray huge = WireBytes().Struct("tstNode").U8(1).I32(0x7FFFFFFF).U8(0).U8(0).Str("n");
    EXPECT_EQ(ReadError<tstNode>(huge), u"Stream read error: Invalid array length \"2147483647\""_s);
    // An enum ordinal outside the type.
    QByteArray bytes = AllKindsFixture();
    const qsizetype docType = bytes.indexOf(QByteArray("\x02\0\0\0\x01\0\0\0", 8));
    ASSERT_GT(docType, 0);
    bytes[docType] = 9;
    EXPECT_EQ(ReadError<tstAllKinds>(bytes),
              u"Stream read error: invalid value 9 of \"kxDocumentType\""_s);
}

TEST(BinaryBody, EveryTruncationFailsClearly)
{
    const QByteArray body = AllKindsFixture();
    for (qsizetype size = 0; size < body.size(); ++size) {
        try {
            ReadStruct<tstAllKinds>(body.left(size));
            ADD_FAILURE() << "no error at " << size;
        } catch (const EROStreamError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"Stream read error"_s)) << qPrintable(e.Message());
        }
    }
}

TEST(BinaryBody, EndlessNestingIsRefused)
{
    // tstNode: Children (an array of tstNode), Name. Each level opens a node
    // holding one child; the stream never closes them.
    WireBytes deep;
    for (int level = 0; level < 5000; ++level)
        deep.Struct("tstNode").U8(1).I32(1);
    const QString error = ReadError<tstNode>(deep);
    EXPECT_EQ(error, u"Stream read error: structures nested deeper than %1 levels"_s.arg(
                         TROBinSerializer::MaxNestingDepth));

    // Nesting within the limit reads.
    WireBytes fine;
    const int levels = TROBinSerializer::MaxNestingDepth / 2 - 1;
    for (int level = 0; level < levels; ++level)
        fine.Struct("tstNode").U8(1).I32(1);
    fine.Struct("tstNode").U8(1).I32(0).Str("leaf");
    for (int level = 0; level < levels; ++level)
        fine.Str("n");
    const auto root = ReadStruct<tstNode>(fine);
    tstNode *node = root.get();
    for (int level = 0; level < levels; ++level)
        node = node->GetChildren()->GetItems(0);
    EXPECT_EQ(node->Name, u"leaf"_s);
}

// Short texts read lately are shared; texts that meet in the same slot of
// that memory must still come back as themselves.
TEST(BinaryBody, ManyDifferentTextsReadBackExactly)
{
    kxStringArray texts;
    for (int i = 0; i < 5000; ++i)
        texts.Add(i % 7 == 0 ? u"Übergröße %1"_s.arg(i) : u"t%1"_s.arg(i % 1500));
    texts.Add(QString(24, u'x'));
    texts.Add(QString(25, u'x'));
    texts.Add(QString());
    TROBinSerializer writer;
    writer.WriteArray(u"Texts", &texts, kxStringArray::ClassInfo);
    const QByteArray bytes = writer.TakeWritten();

    TROBinSerializer reader;
    for (int round = 0; round < 2; ++round) {
        reader.SetReadBuffer(bytes);
        std::unique_ptr<kxStringArray> back;
        reader.ReadArrayAs(u"Texts", kxStringArray::ClassInfo, back);
        ASSERT_EQ(back->Count(), texts.Count());
        for (int i = 0; i < texts.Count(); ++i)
            ASSERT_EQ(back->GetItems(i), texts.GetItems(i)) << i;
        // A shared text is still a value of its own.
        back->SetItems(1, back->GetItems(1) + u"!"_s);
        EXPECT_EQ(texts.GetItems(1), u"t1"_s);
    }
}
