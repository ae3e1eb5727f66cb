// Every field kind through each message kind over each channel, and server
// faults arriving as their registered classes.
#include "EchoTestSupport.h"

#include <QtEndian>

using namespace korv;
using namespace korv::test;

namespace {

const QUuid SampleId("{6f1c2b7a-3d4e-4f50-9a61-b2c3d4e5f607}");

// The seed only shifts Count, so SampleRecord(1) has Count -123455 and is otherwise equal to
// SampleRecord(). The result is the derived EchoRecord2, although the service calls take it as an
// EchoRecord.
std::unique_ptr<EchoRecord2> SampleRecord(int seed = 0)
{
    auto record = std::make_unique<EchoRecord2>();
    record->Count = -123456 + seed;
    // This is -1099511627781, which does not fit in 32 bits. The cast comes before the shift
    // because shifting a plain int by 40 is undefined.
    record->Big = -(qint64(1) << 40) - 5;
    record->Flag = true;
    // A third has no finite binary or decimal form, and the comparison is exact, so a double
    // written as text with too few digits shows up.
    record->Ratio = 1.0 / 3.0;
    record->Price = -12345678;
    // Counted in days, the fraction is noon plus one second, 12:00:01, so a time cut to whole
    // minutes no longer compares equal.
    record->When = 45000.5 + 1.0 / 86400.0;
    // The euro sign lies outside Latin-1, and the markup characters need escaping in XML. An XML
    // parser also turns a raw CR LF into a single LF, so the CR survives only if it is escaped.
    record->Name = QString::fromUtf8("Gr\u00fc\u00dfe, \u20ac & <ok>\r\n\"");
    record->Utf8Name = QString::fromUtf8("\u65e5\u672c\u8a9e \u2713");
    // U+1F600 takes two UTF-16 units, so the length in units differs from the number of
    // characters.
    record->WideName = QString::fromUtf8("\u03a9 \U0001F600");
    record->Id = SampleId;
    record->Colour = ecBlue;
    record->GetOrigin()->X = 7;
    record->GetOrigin()->Y = -8;
    for (int i = 0; i < 3; ++i) {
        auto point = std::make_unique<EchoPoint>();
        point->X = i;
        point->Y = i * i;
        record->GetPoints()->Add(std::move(point));
    }
    // The empty tag must stay an item of its own: a reader that drops it returns two tags instead
    // of three.
    for (const char *tag : {"a", "", "\u00e7"})
        record->GetTags()->Add(QString::fromUtf8(tag));
    for (int n : {1, -2, 2147483647})
        record->GetNumbers()->Add(n);
    QByteArray bytes;
    // Each byte value occurs once, zero included, so data handled as a terminated string or as
    // text would be cut or changed.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    record->SetData(std::make_unique<TROBinaryMemoryStream>(bytes));
    record->Note = QStringLiteral("a later version");
    return record;
}

// Compares through the base class, so Note of EchoRecord2 is left to the caller. EXPECT_EQ on the
// doubles is exact, with no tolerance.
void ExpectSameRecord(EchoRecord &got, EchoRecord &sent)
{
    EXPECT_EQ(got.Count, sent.Count);
    EXPECT_EQ(got.Big, sent.Big);
    EXPECT_EQ(got.Flag, sent.Flag);
    EXPECT_EQ(got.Ratio, sent.Ratio);
    EXPECT_EQ(got.Price, sent.Price);
    EXPECT_EQ(got.When, sent.When);
    EXPECT_EQ(got.Name, sent.Name);
    EXPECT_EQ(got.Utf8Name, sent.Utf8Name);
    EXPECT_EQ(got.WideName, sent.WideName);
    EXPECT_EQ(got.Id, sent.Id);
    EXPECT_EQ(got.Colour, sent.Colour);
    EXPECT_EQ(got.GetOrigin()->X, sent.GetOrigin()->X);
    EXPECT_EQ(got.GetOrigin()->Y, sent.GetOrigin()->Y);
    // The counts have to agree before the loop indexes both lists. ASSERT_EQ returns from this
    // helper only: the remaining fields are skipped, but the calling test goes on.
    ASSERT_EQ(got.GetPoints()->Count(), sent.GetPoints()->Count());
    for (int i = 0; i < sent.GetPoints()->Count(); ++i) {
        EXPECT_EQ(got.GetPoints()->GetItems(i)->X, sent.GetPoints()->GetItems(i)->X);
        EXPECT_EQ(got.GetPoints()->GetItems(i)->Y, sent.GetPoints()->GetItems(i)->Y);
    }
    ASSERT_EQ(got.GetTags()->Count(), sent.GetTags()->Count());
    for (int i = 0; i < sent.GetTags()->Count(); ++i)
        EXPECT_EQ(got.GetTags()->GetItems(i), sent.GetTags()->GetItems(i));
    ASSERT_EQ(got.GetNumbers()->Count(), sent.GetNumbers()->Count());
    for (int i = 0; i < sent.GetNumbers()->Count(); ++i)
        EXPECT_EQ(got.GetNumbers()->GetItems(i), sent.GetNumbers()->GetItems(i));
    EXPECT_EQ(got.GetData()->Bytes(), sent.GetData()->Bytes());
}

class RoundTripTest : public ::testing::TestWithParam<std::tuple<MessageKind, ChannelKind>> {
protected:
    void SetUp() override
    {
        Echo_Intf_Initialize();
        m_envelope = ClientEnvelope();
        // The message gets a plain pointer to the envelope, so the envelope is made first and has
        // to outlive it.
        m_message = ClientMessage(Kind(), m_envelope.get());
        if (std::get<1>(GetParam()) == ChannelKind::HTTP) {
            // The host must exist before the channel can ask for its URL. In the library runs
            // m_host stays null.
            m_host = std::make_unique<EchoHost>();
            auto http = std::make_unique<TROWinInetHTTPChannel>();
            http->SetTargetURL(m_host->URL());
            m_channel = std::move(http);
        } else {
            auto library = std::make_unique<TRODLLChannel>();
            library->SetDLLName(EchoServerLibrary());
            m_channel = std::move(library);
        }
        // The compression flag of each request, seen inside the envelope.
        m_message->OnWriteToStream = [this](const QByteArray &stream) {
            // Offset 5 is the sixth byte of the unwrapped stream. One entry is added for each
            // stream written, so back() belongs to the latest request.
            m_flags.push_back(quint8(m_envelope->Unwrap(stream).at(5)));
        };
    }

    MessageKind Kind() const { return std::get<0>(GetParam()); }
    // Each call makes a new proxy on the same message and channel, so state kept in the message,
    // such as the client ID, carries over from one proxy to the next.
    std::unique_ptr<IEchoService> Service() { return CoEchoService::Create(*m_message, *m_channel); }

    // Members are destroyed in reverse order: the channel goes before the host it talks to, and
    // the message before the envelope it points to. Keep this order when adding members.
    std::unique_ptr<EchoHost> m_host;
    std::unique_ptr<TROAESEncryptionEnvelope> m_envelope;
    std::unique_ptr<TROMessage> m_message;
    std::unique_ptr<TROTransportChannel> m_channel;
    std::vector<quint8> m_flags;
};

} // namespace

TEST_P(RoundTripTest, EveryFieldKindComesBack)
{
    auto sent = SampleRecord();
    // The copy starts as a plain EchoRecord and is passed by reference, so the call can replace it
    // with an object of another class.
    std::unique_ptr<EchoRecord> copy = std::make_unique<EchoRecord>();
    ASSERT_TRUE(Service()->EchoStruct(sent.get(), copy));
    ASSERT_TRUE(copy);
    ExpectSameRecord(*copy, *sent);
    if (Kind() == MessageKind::SOAP) {
        // Untyped requests carry no class name: the server reads the
        // declared class.
        EXPECT_EQ(copy->ClassName(), QLatin1StringView("EchoRecord"));
    } else {
        // This has to be an ASSERT, as the static_cast below does not check the class itself.
        ASSERT_EQ(copy->ClassName(), QLatin1StringView("EchoRecord2"));
        EXPECT_EQ(static_cast<EchoRecord2 *>(copy.get())->Note, sent->Note);
    }

    if (Kind() != MessageKind::SOAP) {
        ASSERT_FALSE(m_flags.empty());
        EXPECT_EQ(m_flags.back(), Kind() == MessageKind::BinaryCompressed ? 1 : 0);
    }
}

// Sends a full record, a null and a record with nothing set. The null must keep its place at index
// 1, or the empty record would move up from index 2.
TEST_P(RoundTripTest, ArraysKeepNoneItemsAndEmptyStructures)
{
    EchoRecordArray values;
    values.Add(SampleRecord(1));
    values.Add(nullptr);
    values.Add(std::make_unique<EchoRecord>());
    std::unique_ptr<EchoRecordArray> back = Service()->EchoStructs(&values);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 3);
    ExpectSameRecord(*back->GetItems(0), *values.GetItems(0));
    EXPECT_EQ(back->GetItems(1), nullptr);
    ASSERT_TRUE(back->GetItems(2));
    EXPECT_EQ(back->GetItems(2)->GetPoints()->Count(), 0);
    EXPECT_EQ(back->GetItems(2)->GetData()->Size(), 0);

    // A none in-parameter comes back as none.
    EXPECT_EQ(Service()->EchoStructs(nullptr), nullptr);
    // The copy starts non-null, so the null check after the call proves that the call cleared it.
    std::unique_ptr<EchoRecord> copy = std::make_unique<EchoRecord>();
    EXPECT_FALSE(Service()->EchoStruct(nullptr, copy));
    EXPECT_EQ(copy, nullptr);
}

TEST_P(RoundTripTest, OutParametersAndTheClientID)
{
    const QUuid session("{2CF7AE06-8F5E-4960-9513-B56D7E835DE0}");
    m_message->SetClientID(session);
    // Both variables start with values the server must change: 41 comes back as 42, and "stale" is
    // replaced by the upper-case text.
    qint32 counter = 41;
    QString upper = "stale";
    EXPECT_EQ(Service()->EchoText("mixed Case", counter, upper), "mixed Case");
    EXPECT_EQ(counter, 42);
    EXPECT_EQ(upper, "MIXED CASE");
    // This is a second proxy; the ID reaches the server because it is set on the shared message.
    // QUuid's own toString gives lower case, so the comparison also fixes the upper-case form.
    EXPECT_EQ(Service()->LastClientID(), "{2CF7AE06-8F5E-4960-9513-B56D7E835DE0}");
    EXPECT_EQ(m_message->ClientID(), session);
}

TEST_P(RoundTripTest, LargeArraysTravel)
{
    EchoItemArray items;
    for (int i = 0; i < 10000; ++i) {
        auto item = std::make_unique<EchoItem>();
        item->ItemID = i;
        item->Title = QStringLiteral("Item %1").arg(i);
        // Multiples of 0.25 are exact in binary, so item 4321 can be compared with 1080.25 without
        // a tolerance.
        item->Amount = i * 0.25;
        items.Add(std::move(item));
    }
    std::unique_ptr<EchoItemArray> back = Service()->EchoItems(&items);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 10000);
    EXPECT_EQ(back->GetItems(9999)->Title, "Item 9999");
    EXPECT_EQ(back->GetItems(4321)->Amount, 4321 * 0.25);
}

// One proxy serves all the calls. A fault of a class other than the one caught leaves the try
// block and fails the test, and a call that returns normally runs into FAIL.
TEST_P(RoundTripTest, ServerFaultsArriveAsTheirClasses)
{
    auto service = Service();
    try {
        service->Fail("EchoFailure", "it broke <here>");
        FAIL() << "no fault";
    } catch (const EchoFailure &e) {
        EXPECT_EQ(e.Message(), "An exception was raised on the server: it broke <here>");
    }
    try {
        service->Fail("EchoDetailedFailure", "with fields");
        FAIL() << "no fault";
    } catch (const EchoDetailedFailure &e) {
        EXPECT_EQ(e.Message(), "An exception was raised on the server: with fields");
        // Code and Reason are fields of the exception class itself, so they have to travel beside
        // the message text.
        EXPECT_EQ(e.Code, 42);
        EXPECT_EQ(e.Reason, "the reason <why>");
    }
    try {
        // "Other" has no registered class here, so the fault arrives as the general class but
        // keeps the server's text.
        service->Fail("Other", "plain failure");
        FAIL() << "no fault";
    } catch (const EROUnregisteredServerException &e) {
        EXPECT_EQ(e.Message(), "An exception was raised on the server: plain failure");
    }
    // The message is ready for the next call.
    qint32 counter = 0;
    QString upper;
    EXPECT_EQ(service->EchoText("after", counter, upper), "after");
}

// The empty first argument means no name prefix. Three message kinds times two channels run each
// of the five tests six times.
INSTANTIATE_TEST_SUITE_P(
    , RoundTripTest,
    ::testing::Combine(::testing::Values(MessageKind::BinaryPlain, MessageKind::BinaryCompressed, MessageKind::SOAP),
                       ::testing::Values(ChannelKind::HTTP, ChannelKind::Library)),
    [](const auto &info) {
        // GoogleTest wants these names unique and made of letters, digits and underscores, so a
        // new kind or channel needs its own distinct text here.
        return std::string(Name(std::get<0>(info.param)))
            + (std::get<1>(info.param) == ChannelKind::HTTP ? "OverHTTP" : "OverLibrary");
    });
