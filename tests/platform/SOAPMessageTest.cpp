// The SOAP message against hand-written documents: what korv sends must be
// what a SOAP peer expects, and what a peer sends (other prefixes, white
// space, a fault) must read.
#include "ROBinMessage.h"
#include "ROExceptions.h"
#include "ROSOAPMessage.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Written in lower case on purpose: the envelope below expects the ID in upper case and in braces.
const QUuid ClientID("{01020304-0506-0708-090a-0b0c0d0e0f10}");

// The start of a message as korv writes it, up to where the operation element goes. It is one line
// of plain ASCII, and tests below rely on that: one computes an error column from its length,
// another cuts off the XML declaration as its first 38 characters.
const char *const EnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:tns=\"http://tempuri.org/\">"
    "<SOAP-ENV:Header><ROClientIDHeader xmlns=\"http://tempuri.org/\">"
    "<ID>{01020304-0506-0708-090A-0B0C0D0E0F10}</ID></ROClientIDHeader></SOAP-ENV:Header>"
    "<SOAP-ENV:Body>";
const char *const EnvelopeEnd = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

} // namespace

TEST(SOAPMessageTest, WritesAnUntypedRequest)
{
    TROSOAPMessage message;
    // The option is added to those already set, so the others keep their defaults. With it the
    // elements carry no xsi:type attribute.
    message.SetSerializationOptions(message.SerializationOptions() | xsoSendUntyped);
    message.SetClientID(ClientID);
    message.InitializeRequestMessage(nullptr, "kxUsers", "kxUserServices", "ReLogin");
    TROSerializer &s = message.Serializer();
    // The text holds the characters that need escaping. The carriage return must go out as &#13;,
    // because an XML parser turns a bare CR LF into a single LF; the line feed can stay as it is.
    s.WriteAnsiString(u"SessionId", "a<&>\"b\r\n");
    s.WriteInteger(u"Count", -7);
    s.WriteBoolean(u"Flag", true);
    // A currency is an integer count of ten-thousandths, so -12345 is written as -1.2345.
    s.WriteCurrency(u"Price", -12345);
    // A date is a count of days from 1899-12-30, with the time as the fraction: 1.5 is noon on the
    // 31st.
    s.WriteDateTime(u"When", 1.5);
    // Before day zero the whole part counts back, but the fraction still counts forward from
    // midnight. So -1.25 is 06:00 on 1899-12-29, not 18:00 on the 28th.
    s.WriteDateTime(u"Before", -1.25);
    // A null stream is still written, as an element marked xsi:nil.
    s.WriteBinary(u"Data", nullptr);
    message.Finalize();

    const QByteArray expected = QByteArray(EnvelopeStart)
        + "<ns:ReLogin xmlns:ns=\"urn:kxUsers-kxUserServices\">"
          "<SessionId>a&lt;&amp;&gt;&quot;b&#13;\n</SessionId>"
          "<Count>-7</Count><Flag>true</Flag><Price>-1.2345</Price>"
          "<When>1899-12-31T12:00:00.000</When><Before>1899-12-29T06:00:00.000</Before>"
          "<Data xsi:nil=\"true\"/>"
          "</ns:ReLogin>"
        + EnvelopeEnd;
    EXPECT_EQ(message.WriteToStream(), expected);
}

TEST(SOAPMessageTest, TypedValuesCarryTheirSchemaType)
{
    TROSOAPMessage message;
    message.InitializeRequestMessage(nullptr, "L", "S", "Op");
    message.Serializer().WriteInteger(u"N", 1);
    // XML Schema spells the infinities INF and -INF, unlike the usual C++ output.
    message.Serializer().WriteDouble(u"D", -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(message.WriteToStream().contains(
        "<N xsi:type=\"xsd:int\">1</N><D xsi:type=\"xsd:double\">-INF</D>"));
}

TEST(SOAPMessageTest, ReadsAResponseOfAnotherWriter)
{
    // A reply that differs from korv's own output wherever XML allows it: a byte order mark, other
    // prefixes, indentation, a CDATA section, a broken Base64 line and spaces around a number.
    // Prefixes must therefore be resolved to their namespaces and not compared as text.
    const QByteArray reply =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
        "  <soap:Header>\n"
        "    <h:ROClientIDHeader xmlns:h=\"http://tempuri.org/\"><h:ID>{0A0B0C0D-0000-0000-0000-000000000001}</h:ID></h:ROClientIDHeader>\n"
        "  </soap:Header>\n"
        "  <soap:Body>\n"
        "    <m:ReLoginResponse xmlns:m=\"urn:kxUsers-kxUserServices\">\n"
        "      <RESULT>1</RESULT>\n"
        "      <Text><![CDATA[a<b]]> &amp; c</Text>\n"
        "      <Price>  12.34565 </Price>\n"
        "      <When>2024-02-29T23:59:59.5Z</When>\n"
        "      <Blob>AAEC\n/w==</Blob>\n"
        "    </m:ReLoginResponse>\n"
        "  </soap:Body>\n"
        "</soap:Envelope>\n";
    TROSOAPMessage message;
    message.ReadFromStream(reply);
    EXPECT_EQ(message.ClientID(), QUuid("{0a0b0c0d-0000-0000-0000-000000000001}"));
    // The interface name is taken from the operation's namespace, the part behind the hyphen in
    // "urn:kxUsers-kxUserServices".
    EXPECT_EQ(message.InterfaceName(), "kxUserServices");
    EXPECT_EQ(message.MessageName(), "ReLoginResponse");
    TROSerializer &s = message.Serializer();
    bool result = false;
    // The element is called RESULT, so names are matched without regard to case; the text "1"
    // counts as true.
    s.ReadBoolean(u"Result", result);
    EXPECT_TRUE(result);
    // Values are found by name, so order and absence do no harm.
    TROCurrency price = 0;
    s.ReadCurrency(u"Price", price);
    // 12.34565 is 123456.5 ten-thousandths. The half is rounded up to 123457, where rounding to
    // even would give 123456. The spaces around the number are ignored.
    EXPECT_EQ(price, 123457);
    QString text;
    s.ReadAnsiString(u"Text", text);
    // The CDATA section and the ordinary text after it form one value, and only the latter has its
    // entities decoded.
    EXPECT_EQ(text, "a<b & c");
    TDateTime when = 0;
    s.ReadDateTime(u"When", when);
    // The clock time is kept as written: the trailing Z causes no shift. The fraction .5 means 500
    // milliseconds.
    EXPECT_EQ(FromDateTime(when), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 500)));
    std::unique_ptr<TROBinaryMemoryStream> blob;
    s.ReadBinaryInto(u"Blob", blob);
    // Stops the test here if no stream was created, as the next check dereferences it.
    ASSERT_TRUE(blob);
    // "AAEC" decodes to 00 01 02 and "/w==" to FF, with the line break between them skipped. The
    // length is given explicitly because the data begins with a zero byte.
    EXPECT_EQ(blob->Bytes(), QByteArray("\x00\x01\x02\xff", 4));
    qint32 missing = 42;
    s.ReadInteger(u"Missing", missing);
    // An absent element raises no error and leaves the caller's variable as it was.
    EXPECT_EQ(missing, 42);
}

TEST(SOAPMessageTest, AFaultIsRaisedAsItsRegisteredClass)
{
    // The class to raise is named in the detail element. It is in lower case here, so the registry
    // lookup must ignore case.
    const QByteArray fault = QByteArray(EnvelopeStart)
        + "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
          "<faultstring>Session expired &lt;x&gt;</faultstring>"
          "<detail><ExceptionClass>erosessionnotfound</ExceptionClass></detail></SOAP-ENV:Fault>"
        + EnvelopeEnd;
    TROSOAPMessage message;
    try {
        message.ReadFromStream(fault);
        FAIL() << "no fault raised";
    } catch (const EROSessionNotFound &e) {
        EXPECT_EQ(e.Message(), "An exception was raised on the server: Session expired <x>");
    }

    // With a class name the registry does not know, the fault must still surface, as the
    // unregistered kind. The same message object is used again after the first error.
    QByteArray unknown = fault;
    unknown.replace("erosessionnotfound", "NoSuchClass");
    EXPECT_THROW(message.ReadFromStream(unknown), EROUnregisteredServerException);
}

TEST(SOAPMessageTest, WritesAFaultThatReadsBack)
{
    TROSOAPMessage server;
    server.WriteException(EROSessionNotFound("gone & lost"));
    const QByteArray stream = server.WriteToStream();
    EXPECT_TRUE(stream.contains("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                "<faultstring>gone &amp; lost</faultstring>"
                                "<detail><ExceptionClass>EROSessionNotFound</ExceptionClass></detail>"
                                "</SOAP-ENV:Fault>"));
    TROSOAPMessage client;
    // The reader's prefix is turned off so that the text can be compared with exactly what the
    // server was given.
    client.SetAddServerExceptionPrefix(false);
    try {
        client.ReadFromStream(stream);
        FAIL() << "no fault raised";
    } catch (const EROSessionNotFound &e) {
        EXPECT_EQ(e.Message(), "gone & lost");
    }
}

TEST(SOAPMessageTest, RefusesWhatItCannotCarryOrRead)
{
    TROSOAPMessage message;
    message.InitializeRequestMessage(nullptr, "L", "S", "Op");
    // XML 1.0 cannot hold the control character 7, not even as a character reference, so the error
    // must come when the value is written.
    EXPECT_THROW(message.Serializer().WriteAnsiString(u"Text", QString("bell\x07")), EROException);

    // Each entry must fail as a stream error. The second has an Envelope outside the SOAP
    // namespace, the third is well formed but has a document type declaration, and the last opens
    // 300 elements without closing them.
    const struct {
        const char *name;
        QByteArray stream;
    } bad[] = {
        {"not XML", "<a><b></a>"},
        {"not an envelope", "<?xml version=\"1.0\"?><Envelope/>"},
        {"a DTD", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>"
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                  "<SOAP-ENV:Body><Op>&a;</Op></SOAP-ENV:Body></SOAP-ENV:Envelope>"},
        {"no body", QByteArray(EnvelopeStart) + EnvelopeEnd},
        {"nested without end", QByteArray(EnvelopeStart) + "<Op>" + QByteArray(300 * 3, 'x').replace("xxx", "<a>")},
    };
    for (const auto &c : bad)
        EXPECT_THROW(message.ReadFromStream(c.stream), EROStreamError) << c.name;

    const QByteArray reply = QByteArray(EnvelopeStart) + "<ns:OpResponse xmlns:ns=\"urn:L-S\"><N>12x</N>"
                             "<W>2024-13-01T00:00:00</W></ns:OpResponse>" + EnvelopeEnd;
    // This read succeeds although both values are malformed. Text is converted only when a value
    // is asked for, so "12x" and month 13 fail in the calls below.
    message.ReadFromStream(reply);
    qint32 n = 0;
    EXPECT_THROW(message.Serializer().ReadInteger(u"N", n), EROStreamError);
    TDateTime w = 0;
    EXPECT_THROW(message.Serializer().ReadDateTime(u"W", w), EROStreamError);
}

TEST(SOAPMessageTest, DeepNestingIsRefusedWithItsReason)
{
    // Each level is properly closed, so the document is well formed and its depth is the only
    // reason to refuse it. The expected text takes the limit from the serializer's constant and
    // follows when that changes.
    const int levels = 300000;
    const QByteArray deep = QByteArray(EnvelopeStart) + "<Op>" + QByteArray("<a>").repeated(levels)
        + QByteArray("</a>").repeated(levels) + "</Op>" + EnvelopeEnd;
    TROSOAPMessage message;
    try {
        message.ReadFromStream(deep);
        ADD_FAILURE() << "no error";
    } catch (const EROStreamError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream read error: elements nested deeper than %1 levels")
                                   .arg(TROSOAPSerializer::MaxNestingDepth));
    }
}

TEST(SOAPMessageTest, ValuesRoundTrip)
{
    TROSOAPMessage writer;
    writer.InitializeRequestMessage(nullptr, "L", "S", "Op");
    TROSerializer &w = writer.Serializer();
    // The sum is not exactly 0.3 but 0.30000000000000004, so it survives only if enough digits are
    // written.
    const double ratio = 0.1 + 0.2;
    // Day 45000 at 13:05:07.123. The time is a whole number of milliseconds because the text form
    // has three decimals; anything finer could not come back equal.
    const TDateTime when = 45000.0 + (13 * 3600 + 5 * 60 + 7) / 86400.0 + 0.123 / 86400.0;
    w.WriteDouble(u"Ratio", ratio);
    w.WriteDouble(u"NaN", std::numeric_limits<double>::quiet_NaN());
    // The smallest 64-bit value has no positive counterpart, so code that negates it before
    // formatting would overflow.
    w.WriteInt64(u"Big", std::numeric_limits<qint64>::min());
    // This is 922337203685477.5807, more digits than a double can hold, so the conversion has to
    // stay in integers.
    w.WriteCurrency(u"Price", std::numeric_limits<qint64>::max());
    w.WriteDateTime(u"When", when);
    w.WriteGuid(u"Id", ClientID);
    // An emoji that takes two UTF-16 units, a euro sign, and a trailing space and tab, which must
    // not be trimmed from a string.
    w.WriteWideString(u"Wide", QString::fromUtf8("\xF0\x9F\x98\x80 \xE2\x82\xAC \t"));
    const QByteArray stream = writer.WriteToStream();

    TROSOAPMessage reader;
    reader.ReadFromStream(stream);
    TROSerializer &r = reader.Serializer();
    double d = 0, nan = 0;
    r.ReadDouble(u"Ratio", d);
    r.ReadDouble(u"NaN", nan);
    EXPECT_EQ(d, ratio);
    // NaN never compares equal, not even to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(nan));
    qint64 big = 0;
    r.ReadInt64(u"Big", big);
    EXPECT_EQ(big, std::numeric_limits<qint64>::min());
    TROCurrency price = 0;
    r.ReadCurrency(u"Price", price);
    EXPECT_EQ(price, std::numeric_limits<qint64>::max());
    TDateTime back = 0;
    r.ReadDateTime(u"When", back);
    EXPECT_EQ(back, when);
    QUuid id;
    r.ReadGuid(u"Id", id);
    EXPECT_EQ(id, ClientID);
    QString wide;
    r.ReadWideString(u"Wide", wide);
    EXPECT_EQ(wide, QString::fromUtf8("\xF0\x9F\x98\x80 \xE2\x82\xAC \t"));
}

TEST(SOAPMessageTest, ReadingStaysWithinTheXmlLimits)
{
    const auto message = [](const QByteArray &operation) {
        return QByteArray(EnvelopeStart) + operation + EnvelopeEnd;
    };
    // Distinct names, a0 to a99999, because repeated attributes would already make the document
    // ill formed.
    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    // These 256 would just fit by themselves. With the five that the envelope declares, 261 are in
    // scope on the operation element.
    QByteArray declarations;
    for (int i = 0; i < 256; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:p\"";
    // The same attributes in UTF-7, where no "=" or "<" shows among the bytes.
    const QByteArray utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
        + message("<Op" + attributes + "/>").mid(38).replace("<", "+ADw-").replace("=", "+AD0-").replace(">", "+AD4-");
    // The error column holds only the part that tells the cases apart. In the UTF-7 case the limit
    // has to be applied to decoded text, as its escaped markup has no bytes that a scan for "<" or
    // "=" could count.
    const struct {
        const char *name;
        QByteArray stream;
        const char *error;
    } cases[] = {
        {"100,000 attributes", message("<Op" + attributes + "/>"), "an element has more than 256 attributes"},
        {"100,000 attributes in UTF-7", utf7, "an element has more than 256 attributes"},
        {"namespaces beyond the envelope's", message("<Op" + declarations + "/>"),
         "more than 256 namespace declarations are in scope"},
        {"a long namespace name", message("<Op xmlns=\"urn:" + QByteArray(300, 'n') + "\"/>"),
         "a namespace name is longer than 256 characters"},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><a/>",
         "the encoding \"x-none\" is not supported"},
        {"bytes not in the encoding", message("<Op>\xFF</Op>"), "the bytes are not in the encoding of the document"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so that nothing is carried over from the failure before.
        TROSOAPMessage reader;
        try {
            reader.ReadFromStream(c.stream);
            ADD_FAILURE() << "no error";
        } catch (const EROStreamError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Stream read error: not a valid SOAP message (")));
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
    }
}

// The tree of a message is bounded while it is read: by its elements, and by
// its bytes, a long text included.
TEST(SOAPMessageTest, TheElementTreeIsBoundedAsItIsRead)
{
    const auto message = [](const QByteArray &operation) {
        return QByteArray(EnvelopeStart) + operation + EnvelopeEnd;
    };
    TROSOAPReadLimits limits;
    limits.MaxElements = 100;
    // 65536 bytes. Text is held in UTF-16, two bytes a character, so 30,000 characters take 60,000
    // bytes and fit, while 40,000 take 80,000 and do not.
    limits.MaxTreeBytes = 64 * 1024;
    // Envelope, Header, ROClientIDHeader, ID, Body and Op are six.
    QByteArray items;
    // With the six elements already counted this makes exactly 100, the most allowed; the second
    // case adds one more.
    for (int i = 0; i < 94; ++i)
        items += "<i/>";
    const struct {
        const char *name;
        QByteArray stream;
        const char *error; // "" when read
    } cases[] = {
        {"100 elements", message("<Op>" + items + "</Op>"), ""},
        {"101 elements", message("<Op>" + items + "<i/></Op>"), "more than 100 elements"},
        {"a text of 30,000 characters", message("<Op><T>" + QByteArray(30000, 'x') + "</T></Op>"), ""},
        {"a text of 40,000 characters", message("<Op><T>" + QByteArray(40000, 'x') + "</T></Op>"),
         "its elements take more than 65536 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TROSOAPMessage reader;
        reader.SetReadLimits(limits);
        try {
            reader.ReadFromStream(c.stream);
            // Reached only when the read succeeded, so it fails for a case that expected an error.
            EXPECT_STREQ(c.error, "");
        } catch (const EROStreamError &e) {
            // Every string contains the empty one, so the test of *c.error is needed to make an
            // unexpected error fail in a case that should have been read.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error)) && *c.error) << e.Message().toStdString();
        }
    }
}

// A namespace name past the limit is found before its element is read (the
// reader would copy every name of the tag first): the error gives where the
// tag begins.
TEST(SOAPMessageTest, ALongNamespaceNameIsRefusedBeforeItsElementIsRead)
{
    // Sixteen names of 65,536 characters each, about a megabyte within a single tag, against a
    // limit of 256 characters per name.
    QByteArray declarations;
    for (int i = 0; i < 16; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"" + QByteArray(64 * 1024, 'n') + '"';
    const QByteArray stream = QByteArray(EnvelopeStart) + "<Op" + declarations + "/>" + EnvelopeEnd;
    TROSOAPMessage reader;
    try {
        reader.ReadFromStream(stream);
        ADD_FAILURE() << "no error";
    } catch (const EROStreamError &e) {
        const QString expected = QStringLiteral("line 1, column %1: a namespace name is longer than 256 characters")
                                     .arg(qstrlen(EnvelopeStart) + 1);
        EXPECT_TRUE(e.Message().contains(expected))
            << e.Message().toStdString();
    }
}

TEST(SOAPMessageTest, ReadsTheEncodingThePeerChose)
{
    // The letter e is written as \x65 because a plain e after \x9F would be read as another hex
    // digit of that escape.
    const QString text = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC");
    const QByteArray body = "<ns:OpResponse xmlns:ns=\"urn:L-S\"><Text>%</Text></ns:OpResponse>";
    // Built as a string first, since the encoding is applied to the whole document below. The
    // declaration is changed as well, so that it agrees with the bytes.
    const QString utf16 = QString::fromUtf8(QByteArray(EnvelopeStart).replace("utf-8", "utf-16"))
        + QString::fromUtf8(body).replace(u'%', text) + QString::fromUtf8(EnvelopeEnd);
    // The same text in three encodings. In Windows-1252 the ü, ß and € are the single bytes FC, DF
    // and 80. The UTF-16 declaration does not say which byte comes first; the byte order mark
    // does.
    const struct {
        const char *name;
        QByteArray stream;
    } cases[] = {
        {"UTF-8", QByteArray(EnvelopeStart) + QByteArray(body).replace("%", text.toUtf8()) + EnvelopeEnd},
        {"Windows-1252", QByteArray(EnvelopeStart).replace("utf-8", "windows-1252")
                             + QByteArray(body).replace("%", "Gr\xFC\xDF" "e \x80") + EnvelopeEnd},
        {"UTF-16 with its mark", QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(utf16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TROSOAPMessage reader;
        reader.ReadFromStream(c.stream);
        QString read;
        reader.Serializer().ReadAnsiString(u"Text", read);
        // Whatever the encoding, the value must come out as the same Unicode string.
        EXPECT_EQ(read, text);
    }
}
