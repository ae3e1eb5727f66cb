// The binary message's header, names, compression and faults, without
// generated contract types.

#include "ROBinMessage.h"
#include "RORegistry.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

// All sixteen bytes differ, so a wrong byte order in the header shows up. In the stream the first
// three groups go lowest byte first and the last eight bytes as written: 00112233-4455-6677
// becomes 33221100 5544 7766.
const QUuid kClient(u"{00112233-4455-6677-8899-AABBCCDDEEFF}"_s);

// Lowest byte first: 258 is 0x0102 and gives 02 01 00 00. The cast to quint32 keeps the shift well
// defined for negative values.
QByteArray Le32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

// A string on the wire is its byte count followed by the bytes, without a terminator: "Svc"
// becomes 03 00 00 00 53 76 63.
QByteArray Name(const QByteArray &text)
{
    return Le32(text.size()) + text;
}

// Gives the text of the error that reading raises. An exception that is not an E passes through
// and fails the test, so choosing E also checks the class. "(no error)" keeps a successful read
// apart from an error whose text is empty.
template <class E = EROException>
QString ErrorOf(TROBinMessage &message, const QByteArray &stream)
{
    try {
        message.ReadFromStream(stream);
    } catch (const E &e) {
        return e.Message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST(BinMessage, HeaderAndNamesOfARequest)
{
    TROBinMessage message;
    message.SetClientID(kClient);
    QString logged;
    message.OnInitializeMessage = [&](const QString &i, const QString &m) { logged = i + u':' + m; };
    message.InitializeRequestMessage(nullptr, u"lib"_s, u"Svc"_s, u"Op"_s);
    message.Serializer().WriteInteger(u"X", 258);
    message.Finalize();
    qsizetype written = -1;
    // The size starts at -1, so a handler that is never called cannot match the stream's length.
    message.OnWriteToStream = [&](const QByteArray &s) { written = s.size(); };
    const QByteArray stream = message.WriteToStream();

    // The header is 28 bytes: five of signature, seven that are zero here (among them the
    // compression flag at 5 and the message type at 6), then the client ID. The body holds the two
    // names and the bare value; neither the library name nor the parameter name "X" is sent.
    const QByteArray expected = QByteArray("RO107", 5) + QByteArray(7, '\0')
        + QByteArray::fromHex("33221100554477668899AABBCCDDEEFF") + Name("Svc") + Name("Op")
        + Le32(258);
    // Compared as spaced hex so that a failure prints readable bytes.
    EXPECT_EQ(stream.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(logged, u"Svc:Op"_s);
    EXPECT_EQ(written, stream.size());

    TROBinMessage server;
    server.ReadFromStream(stream);
    EXPECT_EQ(server.InterfaceName(), u"Svc"_s);
    EXPECT_EQ(server.MessageName(), u"Op"_s);
    EXPECT_EQ(server.ClientID(), kClient);
    qint32 x = 0;
    server.Serializer().ReadInteger(u"X", x);
    EXPECT_EQ(x, 258);

    // The reply names the operation with "Response" behind it.
    server.InitializeResponseMessage(nullptr, u"lib"_s, u"Svc"_s, u"Op"_s);
    TROBinMessage client;
    client.ReadFromStream(server.WriteToStream());
    EXPECT_EQ(client.MessageName(), u"OpResponse"_s);
}

TEST(BinMessage, BadHeadersAreRefused)
{
    TROBinMessage message;
    QByteArray stream = QByteArray("RO107", 5) + QByteArray(23, '\0') + Name("S") + Name("O");
    // The unchanged stream must read first; then each refusal below can only come from the one
    // change made to it.
    message.ReadFromStream(stream);
    for (int i = 0; i < 5; ++i) {
        QByteArray bad = stream;
        bad[i] = 'X';
        EXPECT_EQ(ErrorOf(message, bad), u"Stream read error: not a binary message"_s) << i;
    }
    // One byte short of the 28-byte header, which is reported like a wrong signature.
    EXPECT_EQ(ErrorOf(message, stream.left(27)), u"Stream read error: not a binary message"_s);
    QByteArray badType = stream;
    badType[6] = 3;
    EXPECT_EQ(ErrorOf(message, badType), u"Stream read error: unknown message type 3"_s);
    // The header is whole here, but only two of the four length bytes of the first name follow, so
    // the error comes from reading the body.
    EXPECT_EQ(ErrorOf(message, stream.left(30)), u"Stream read error"_s);
}

TEST(BinMessage, LargeBodiesAreCompressedAndBothFormsRead)
{
    TROBinMessage message;
    message.InitializeRequestMessage(nullptr, {}, u"Svc"_s, u"Op"_s);
    const QString big(6000, u'a');
    message.Serializer().WriteAnsiString(u"Text", big);
    const QByteArray packed = message.WriteToStream();
    EXPECT_EQ(packed[5], char(TROBinHeader::CompressedFlag));
    // Stored plainly, the text alone would take 6000 bytes; one repeated letter packs into far
    // less.
    EXPECT_LT(packed.size(), 200);

    // The reader is given no compression setting. It goes by the flag in the header, which is why
    // the same object can read the plain form afterwards.
    TROBinMessage reader;
    reader.ReadFromStream(packed);
    QString text;
    reader.Serializer().ReadAnsiString(u"Text", text);
    EXPECT_EQ(text, big);

    message.SetUseCompression(false);
    message.InitializeRequestMessage(nullptr, {}, u"Svc"_s, u"Op"_s);
    message.Serializer().WriteAnsiString(u"Text", big);
    const QByteArray plain = message.WriteToStream();
    EXPECT_EQ(plain[5], '\0');
    reader.ReadFromStream(plain);
    reader.Serializer().ReadAnsiString(u"Text", text);
    EXPECT_EQ(text, big);

    // A body that would inflate beyond the reader's limit is refused.
    reader.SetMaxDecompressedSize(1000);
    // The text inflates to 6000 bytes, over the limit of 1000, although the packed stream itself
    // is under 200.
    EXPECT_THROW(reader.ReadFromStream(packed), EROStreamError);
}

TEST(BinMessage, FaultsBecomeRegisteredExceptions)
{
    TROBinMessage server;
    server.SetClientID(kClient);
    server.WriteException(EROSessionExpired(u"Session expired"_s));
    const QByteArray fault = server.WriteToStream();
    // Type 1 marks a fault. Its body is the class name and the text, with no interface or
    // operation name before them.
    EXPECT_EQ(fault[6], char(1));
    EXPECT_EQ(fault.mid(28), Name("EROSessionExpired") + Name("Session expired"));

    TROBinMessage client;
    try {
        client.ReadFromStream(fault);
        FAIL() << "no fault raised";
    } catch (const EROSessionNotFound &e) {
        EXPECT_EQ(e.ClassName(), QLatin1StringView("EROSessionExpired"));
        EXPECT_EQ(e.Message(), u"An exception was raised on the server: Session expired"_s);
    }

    // Any other error travels as "Exception" with its text.
    server.WriteException(std::runtime_error("boom"));
    // Without the prefix the text must arrive exactly as sent. The setting stays in force for the
    // limit checks below, where an empty text has to come back empty.
    client.SetAddServerExceptionPrefix(false);
    try {
        client.ReadFromStream(server.WriteToStream());
        FAIL() << "no fault raised";
    } catch (const EROUnregisteredServerException &e) {
        EXPECT_EQ(e.Message(), u"boom"_s);
    }

    // Limits: class name 256 characters, text 65536.
    const QByteArray header = QByteArray("RO107", 5) + char(0) + char(1) + QByteArray(21, '\0');
    // The first two streams are one past a limit, 257 and 65537, and must fail on the length
    // itself. The third has a name of exactly 256 characters, which is accepted and then raised as
    // an unregistered class with an empty text.
    EXPECT_EQ(ErrorOf<EROStreamError>(client, header + Name(QByteArray(257, 'E')) + Name("x")),
              u"Stream read error: Invalid string length \"257\""_s);
    EXPECT_EQ(ErrorOf<EROStreamError>(client, header + Name("E") + Name(QByteArray(65537, 'x'))),
              u"Stream read error: Invalid string length \"65537\""_s);
    EXPECT_EQ(ErrorOf<EROUnregisteredServerException>(client, header + Name(QByteArray(256, 'E')) + Name("")),
              QString());
}

TEST(BinMessage, PollMessagesCarryNoNames)
{
    TROBinMessage message;
    message.SetClientID(kClient);
    message.InitializeRawMessage(TROMessageType::Poll);
    message.BodyWriter().WriteInt32(10);
    message.BodyWriter().WriteGuid({}, kClient);
    const QByteArray stream = message.WriteToStream();
    EXPECT_EQ(stream[6], char(0x80));
    // 28 bytes of header, 4 of integer and 16 of GUID leave no room for names. The reader must
    // therefore take the values in the order they were written.
    EXPECT_EQ(stream.size(), 28 + 4 + 16);

    TROBinMessage reader;
    reader.ReadFromStream(stream);
    EXPECT_EQ(reader.MessageType(), TROMessageType::Poll);
    EXPECT_EQ(reader.BodyReader().ReadInt32(), 10);
    QUuid id;
    reader.BodyReader().ReadGuid({}, id);
    EXPECT_EQ(id, kClient);
}

TEST(Registries, ExceptionAndEnumLookups)
{
    // Class names are matched without regard to case, and an unknown name gives a null pointer
    // instead of an error.
    EXPECT_EQ(FindExceptionClass(u"erosessionnotfound"), &EROSessionNotFound::ClassInfo);
    EXPECT_EQ(FindExceptionClass(u"EROException"), &EROException::ClassInfo);
    EXPECT_EQ(FindExceptionClass(u"EDivByZero"), nullptr);
    EXPECT_TRUE(EROSessionExpired::ClassInfo.InheritsFrom(EROSessionNotFound::ClassInfo));

    // The lookup below returns the address of this very object, so it must live for as long as it
    // is registered; static storage ensures that.
    static const char16_t *const idents[] = {u"a1", u"b1"};
    static const TROEnumInfo type{"tstEnum", idents, 2};
    RegisterEnumType(type);
    RegisterEnumMapping(u"tstEnum", u"a1", u"A");
    // The same mapping under another casing of the type name must not add a second entry.
    RegisterEnumMapping(u"TSTENUM", u"a1", u"A");
    EXPECT_EQ(EnumMappingCount(u"tstEnum"), 1);
    EXPECT_EQ(FindEnumType(u"TstEnum"), &type);
    EXPECT_EQ(EnumWireName(u"tstEnum", u"a1"), u"A"_s);
    EXPECT_EQ(EnumIdentifierOfWireName(u"tstEnum", u"a"), u"a1"_s);
    // The registry is reached through free functions, so entries left behind would still be there
    // for tests that run later in the same process.
    RemoveEnumMappings(u"tstEnum");
    UnregisterEnumType(type);
    EXPECT_EQ(FindEnumType(u"tstEnum"), nullptr);
}
