// Byte-level fixtures for the compression and the envelope, computed with
// tools other than ours (Python's zlib, the openssl command line), so that a
// mistake made the same way on both ends cannot pass.
#include "ROAESEnvelope.h"
#include "ROBinMessage.h"
#include "ROZlib.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace korv;

namespace {

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// Tells an envelope list when unwrapping has reached a message: either the binary signature or the
// "<" that opens XML.
bool StartsAsMessage(QByteArrayView stream) { return stream.startsWith("RO107") || stream.startsWith("<"); }

// 28-byte binary header with client id bytes 01..10, then "XY".
const QByteArray PlainMessage = Hex("524f313037000000000000000102030405060708090a0b0c0d0e0f105859");

} // namespace

TEST(ZlibTest, ReadsAStreamWrittenByAnotherZlibUser)
{
    // zlib.compress(b"hello hello hello hello", 6)
    EXPECT_EQ(ZlibDecompress(Hex("789ccb48cdc9c957c8402701680308b1"), 100), QByteArray("hello hello hello hello"));
}

TEST(ZlibTest, WritesAStandardZlibStream)
{
    const QByteArray packed = ZlibCompress("abc");
    // 2-byte zlib header (deflate, 32K window, check bits) and the Adler-32 of "abc" at the end.
    ASSERT_GE(packed.size(), 6);
    EXPECT_EQ(quint8(packed[0]), 0x78);
    // The two header bytes, read as a big-endian number, must be a multiple of 31; 0x7801 is
    // 30721, or 31 * 991.
    EXPECT_EQ(((quint8(packed[0]) << 8) | quint8(packed[1])) % 31, 0);
    // Adler-32 keeps two sums: 1 + 97 + 98 + 99 = 295 (0x0127) and 98 + 196 + 295 = 589 (0x024d),
    // stored with the second one first.
    EXPECT_EQ(packed.right(4), Hex("024d0127"));
}

TEST(ZlibTest, RoundTripsLargeAndEmptyData)
{
    QByteArray big;
    for (int i = 0; i < 300000; ++i)
        big.append(char(i * 7 % 251));
    // The limit equals the size of the data, so this also checks that output which exactly fills
    // it is accepted over a long stream.
    EXPECT_EQ(ZlibDecompress(ZlibCompress(big, 4096), big.size()), big);
    // Empty data still makes a valid stream, which opens even under a limit of 0.
    EXPECT_EQ(ZlibDecompress(ZlibCompress(QByteArray()), 0), QByteArray());
}

TEST(ZlibTest, RefusesBadStreams)
{
    // Ten MiB of zeros pack to under 100000 bytes, so the size of the input says little about the
    // size of the output; the limit has to apply while inflating.
    const QByteArray bomb = ZlibCompress(QByteArray(10 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 100000);
    try {
        ZlibDecompress(bomb, 1024 * 1024);
        FAIL() << "no error";
    } catch (const EROCompressionError &e) {
        EXPECT_TRUE(e.Message().contains("beyond the limit of 1048576 bytes")) << e.what();
    }
    // Exactly at the limit is fine.
    EXPECT_EQ(ZlibDecompress(ZlibCompress(QByteArray(5000, 'a')), 5000).size(), 5000);

    const QByteArray good = ZlibCompress(QByteArray(5000, 'a'));
    // The last four bytes are the checksum, so this cut leaves the deflated data whole and breaks
    // only the check at the end.
    EXPECT_THROW(ZlibDecompress(good.left(good.size() - 3), 10000), EROCompressionError);
    EXPECT_THROW(ZlibDecompress(good + "x", 10000), EROCompressionError);
    EXPECT_THROW(ZlibDecompress("not zlib at all", 10000), EROCompressionError);
    // No bytes at all is an error, unlike the compressed form of empty data above.
    EXPECT_THROW(ZlibDecompress(QByteArray(), 10000), EROCompressionError);
}

TEST(AESEnvelopeTest, WrapsToTheFixedFraming)
{
    TROAESEncryptionEnvelope envelope;
    envelope.SetPassword("Envelope-Pa55");
    // openssl enc -aes-256-cbc -K sha256("Envelope-Pa55") -iv 0 -nopad, over the
    // 30 bytes zero-filled to 32.
    const QByteArray expected = QByteArray("ROENV") + Hex("03") + "AES" + Hex("1e000000")
                                + Hex("9eb252407b74e1997e89ab42071216cb3509845bc6eac68c166a7e1389c6ef5d");
    EXPECT_EQ(envelope.Wrap(PlainMessage), expected);
    EXPECT_EQ(envelope.Unwrap(expected), PlainMessage);
}

TEST(AESEnvelopeTest, KeyComesFromTheWindows1252BytesOfThePassword)
{
    TROAESEncryptionEnvelope envelope;
    // Each accented letter is one byte in Windows-1252 (e4 and f6) but two in UTF-8, so another
    // encoding would give another key and the text would not come back.
    envelope.SetPassword(QString::fromUtf8("p\u00e4ssw\u00f6rd"));
    const QByteArray wrapped = QByteArray("ROENV\x03" "AES") + Hex("15000000")
                               + Hex("2fa058b905407b4a472d4651adf36b0c302bca30799b71aef452d4620893bb24");
    EXPECT_EQ(envelope.Unwrap(wrapped), QByteArray("<?xml version=\"1.0\"?>"));
}

TEST(AESEnvelopeTest, WholeBlocksGetNoExtraBlock)
{
    TROAESEncryptionEnvelope envelope;
    envelope.SetPassword("x");
    // 32 bytes are exactly two AES blocks and need no fill, giving 45 bytes in all. Empty data
    // gives the 13 bytes of framing and no cipher text.
    EXPECT_EQ(envelope.Wrap(QByteArray(32, 'a')).size(), 5 + 1 + 3 + 4 + 32);
    EXPECT_EQ(envelope.Wrap(QByteArray()).size(), 5 + 1 + 3 + 4);
    EXPECT_EQ(envelope.Unwrap(envelope.Wrap(QByteArray())), QByteArray());
}

TEST(EnvelopeListTest, UnwrapsNestedEnvelopesAndWrapsOnce)
{
    TROAESEncryptionEnvelope envelope;
    envelope.SetPassword("Envelope-Pa55");
    TROMessageEnvelopes list;
    list.Add().SetEnvelope(&envelope);

    // Wrapping adds one envelope; unwrapping goes on until the predicate recognises a message, so
    // it copes with any nesting seen here: none, one or two.
    const QByteArray once = list.Wrap(PlainMessage);
    EXPECT_TRUE(once.startsWith("ROENV\x03" "AES"));
    EXPECT_EQ(list.Unwrap(once, StartsAsMessage), PlainMessage);
    // A stream wrapped twice is opened twice.
    EXPECT_EQ(list.Unwrap(envelope.Wrap(once), StartsAsMessage), PlainMessage);
    // A plain message passes through untouched.
    EXPECT_EQ(list.Unwrap(PlainMessage, StartsAsMessage), PlainMessage);
}

TEST(EnvelopeListTest, BadEnvelopesGiveClearErrors)
{
    TROAESEncryptionEnvelope envelope;
    envelope.SetPassword("Envelope-Pa55");
    TROMessageEnvelopes list;
    list.Add().SetEnvelope(&envelope);

    TROAESEncryptionEnvelope other;
    other.SetPassword("another password");
    const QByteArray wrapped = envelope.Wrap(PlainMessage);

    struct Case {
        const char *name;
        QByteArray stream;
        const char *message;
    };
    QByteArray unknownMarker = wrapped;
    // The marker starts at 6, after the five-byte signature and its length byte. Its length stays
    // 3, so only the name is wrong.
    unknownMarker.replace(6, 3, "XYZ");
    QByteArray lengthTooLong = wrapped;
    // The plain length is at 5 + 1 + 3 = 9. A length of 33 would need three blocks, but only 32
    // bytes of cipher text follow.
    qToLittleEndian<quint32>(33, lengthTooLong.data() + 9);
    const Case cases[] = {
        {"unknown marker", unknownMarker, "Unknown envelope marker \"XYZ\""},
        {"wrong password", other.Wrap(PlainMessage), "wrong envelope password"},
        {"cut framing", QByteArray("ROENV\x05" "AE"), "cut short"},
        {"ragged cipher text", wrapped.left(wrapped.size() - 1), "bytes of cipher text"},
        {"length beyond the data", lengthTooLong, "bytes of cipher text"},
    };
    for (const Case &c : cases) {
        try {
            list.Unwrap(c.stream, StartsAsMessage);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EROEnvelopeError &e) {
            EXPECT_TRUE(e.Message().contains(c.message)) << c.name << ": " << e.what();
        }
    }
}

namespace {

QByteArray Name(const QByteArray &text)
{
    // Strings in the binary format are a four-byte little-endian length followed by the bytes,
    // with no terminator.
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(qint32(text.size()), out.data());
    return out + text;
}

// Header of a request from client 01020304-0506-0708-090a-0b0c0d0e0f10.
QByteArray Header(char flags)
{
    // 5 + 1 + 6 + 16 = 28 bytes. The first three groups of the id are stored little-endian, so
    // 01020304 becomes 04030201, while the last eight bytes keep their order.
    return QByteArray("RO107") + flags + Hex("000000000000") + Hex("0403020106050807090a0b0c0d0e0f10");
}

const QUuid Client("{01020304-0506-0708-090a-0b0c0d0e0f10}");

} // namespace

TEST(BinaryCompressionTest, ReadsABodyCompressedByAnotherZlibUser)
{
    // Python: zlib.compress(name("Svc") + name("Op") + name("A" * 5000), 9)
    const QByteArray stream = Header('\x01')
        + Hex("78daedc53111c0200004b03f2a01452860a8040c30a101d960822d59f225f9d728b73e774d1a00000000f0dc01eb9bf850");
    TROBinMessage message;
    message.ReadFromStream(stream);
    EXPECT_EQ(message.ClientID(), Client);
    EXPECT_EQ(message.InterfaceName(), "Svc");
    EXPECT_EQ(message.MessageName(), "Op");
    QString text;
    // Parameters are read in stream order, after the two names that ReadFromStream has already
    // taken. The name "Text" is not in the body built above.
    message.Serializer().ReadAnsiString(u"Text", text);
    EXPECT_EQ(text, QString(5000, 'A'));
}

TEST(BinaryCompressionTest, CompressesTheBodyOnlyFromTheThreshold)
{
    struct Case {
        int length;
        bool compressed;
    };
    // Body = 7 + 6 + 4 + length bytes; 4096 is the threshold.
    for (const Case c : {Case{4078, false}, Case{4079, true}}) {
        TROBinMessage message;
        message.SetClientID(Client);
        // The library name does not reach the body, which begins with the interface name.
        message.InitializeRequestMessage(nullptr, "Lib", "Svc", "Op");
        message.Serializer().WriteAnsiString(u"Text", QString(c.length, 'A'));
        message.Finalize();
        const QByteArray stream = message.WriteToStream();
        const QByteArray body = Name("Svc") + Name("Op") + Name(QByteArray(c.length, 'A'));
        ASSERT_EQ(body.size(), c.length + 17);
        // The header is never compressed; its flag byte tells the reader how to treat what
        // follows.
        EXPECT_EQ(stream.left(28), Header(c.compressed ? '\x01' : '\x00')) << c.length;
        if (c.compressed) {
            EXPECT_EQ(stream.mid(28, 2), Hex("7801")); // zlib header, fastest level
            EXPECT_EQ(ZlibDecompress(stream.mid(28), 100000), body);
        } else {
            EXPECT_EQ(stream.mid(28), body);
        }
    }
}

TEST(BinaryCompressionTest, RefusesABodyThatInflatesPastTheLimit)
{
    // The body inflates to 7 + 6 + 3000000 = 3000013 bytes: above the first limit of 1048576 and
    // below the second of 4194304.
    const QByteArray stream = Header('\x01') + ZlibCompress(Name("Svc") + Name("Op") + QByteArray(3000000, 'x'));
    TROBinMessage message;
    message.SetMaxDecompressedSize(1024 * 1024);
    EXPECT_THROW(message.ReadFromStream(stream), EROCompressionError);
    // The same message object reads again after the refusal, so a failed read must not spoil it
    // for the next one.
    message.SetMaxDecompressedSize(4 * 1024 * 1024);
    EXPECT_NO_THROW(message.ReadFromStream(stream));
}

TEST(BinaryCompressionTest, EnvelopeWrapsTheWholeCompressedStream)
{
    TROAESEncryptionEnvelope envelope;
    envelope.SetPassword("Envelope-Pa55");
    TROBinMessage message;
    message.Envelopes().Add().SetEnvelope(&envelope);
    // A minimum of 0 compresses even this 13-byte body.
    message.SetMinSizeForCompression(0);
    message.SetClientID(Client);
    message.InitializeRequestMessage(nullptr, "Lib", "Svc", "Op");
    message.Finalize();
    const QByteArray stream = message.WriteToStream();
    ASSERT_TRUE(stream.startsWith(QByteArray("ROENV\x03" "AES")));
    const QByteArray plain = envelope.Unwrap(stream);
    // Compression comes first and the envelope goes around the result, so the header with its flag
    // is visible only after unwrapping.
    EXPECT_EQ(plain.left(28), Header('\x01'));
    EXPECT_EQ(ZlibDecompress(plain.mid(28), 1000), Name("Svc") + Name("Op"));
}
