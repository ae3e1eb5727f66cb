#pragma once

// The binary message: a 28-byte header ("RO107", option flags, message type,
// client id) and a body of values in the binary encodings, structures in the
// binary field order. See the wire formats notes for the layout.
//
// Body after the header:
//   request   interface name, operation name, in-parameters in order;
//   response  interface name, operation name + "Response", "Result", outs;
//   exception class name, message text, the exception's fields;
//   event     sink interface name, event name, parameters;
//   poll, poll response: no names; the body is left to the event layer
//   (BodyWriter()/BodyReader() give raw access).
// The body is compressed (zlib) when UseCompression is on and it is at least
// MinSizeForCompression bytes; a reader takes both forms and refuses a body
// that inflates beyond MaxDecompressedSize.

#include "ROMessage.h"
#include "ROSerializer.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace korv {

class TROArray;

enum class TROMessageType : quint8 {
    Message = 0,      // request or response
    Exception = 1,
    Event = 2,
    Poll = 0x80,
    PollResponse = 0x81,
};

// The fixed part of every binary message.
struct TROBinHeader {
    static constexpr int Size = 28;
    static constexpr quint8 CompressedFlag = 0x01;

    quint8 Options = 0;
    TROMessageType Type = TROMessageType::Message;
    QUuid ClientID;

    void WriteTo(char *out) const;  // Size bytes
    // Raises EROStreamError for a stream that is too short, lacks "RO107" or
    // names an unknown message type.
    static TROBinHeader Read(const QByteArray &stream);
    // True when the stream starts with "RO107".
    static bool IsBinMessage(QByteArrayView stream);
};

// Windows memory layout of a GUID (Data1, Data2, Data3 little-endian, then
// Data4 as written).
void WriteGuidBytes(char *out, const QUuid &id);
QUuid ReadGuidBytes(const char *in);

// Writer and reader of binary bodies, usable on its own (the message owns
// one). Writing appends to an internal buffer; reading works on a body set
// with SetReadBuffer and checks every length against what is left.
class TROBinSerializer : public TROSerializer {
public:
    // Nesting of structures and arrays in a body read, beyond which the
    // stream is refused.
    static constexpr int MaxNestingDepth = 200;
    // Longest class name and fault text accepted.
    static constexpr int MaxClassNameLength = 256;
    static constexpr int MaxFaultTextLength = 65536;

    TROBinSerializer();
    ~TROBinSerializer() override;

    // Writing
    void ClearWriteBuffer();
    const char *WrittenData() const { return m_out.constData(); }
    qsizetype WrittenSize() const { return m_outSize; }
    // The bytes written so far; leaves the write buffer empty.
    QByteArray TakeWritten();
    void WriteRaw(const char *data, qsizetype size);
    void WriteByte(quint8 value);
    void WriteInt32(qint32 value);
    void WriteName(QLatin1StringView name);  // count + bytes
    void WriteName(const QString &name);     // Windows-1252

    // Reading. The buffer is shared (implicitly), not copied.
    void SetReadBuffer(const QByteArray &body, qsizetype position = 0);
    void ClearReadBuffer();
    qsizetype ReadPosition() const { return m_pos; }
    qsizetype ReadRemaining() const { return m_in.size() - m_pos; }
    const char *ReadRaw(qsizetype size);  // raises when fewer bytes are left
    quint8 ReadByte();
    qint32 ReadInt32();
    // A count-prefixed Windows-1252 string of at most maxLength bytes (-1: no
    // limit beyond the stream's size).
    QString ReadName(int maxLength = -1);

    bool StrictOrder() const override { return false; }
    void ClassMarker(const TROClassInfo &) override {}

    void WriteInteger(QStringView name, qint32 value, int index = -1) override;
    void WriteInt64(QStringView name, qint64 value, int index = -1) override;
    void WriteBoolean(QStringView name, bool value, int index = -1) override;
    void WriteDouble(QStringView name, double value, int index = -1) override;
    void WriteCurrency(QStringView name, TROCurrency value, int index = -1) override;
    void WriteDateTime(QStringView name, TDateTime value, int index = -1) override;
    void WriteAnsiString(QStringView name, const QString &value, int index = -1) override;
    void WriteUtf8String(QStringView name, const QString &value, int index = -1) override;
    void WriteWideString(QStringView name, const QString &value, int index = -1) override;
    void WriteGuid(QStringView name, const QUuid &value, int index = -1) override;
    void WriteEnumerated(QStringView name, const TROEnumInfo &type, qint32 ordinal,
                         int index = -1) override;
    void WriteStruct(QStringView name, TROComplexType *value, const TROClassInfo &declared,
                     int index = -1) override;
    void WriteArray(QStringView name, TROArray *value, const TROClassInfo &declared,
                    int index = -1) override;
    void WriteBinary(QStringView name, TROBinaryMemoryStream *value, int index = -1) override;

    void ReadInteger(QStringView name, qint32 &value, int index = -1) override;
    void ReadInt64(QStringView name, qint64 &value, int index = -1) override;
    void ReadBoolean(QStringView name, bool &value, int index = -1) override;
    void ReadDouble(QStringView name, double &value, int index = -1) override;
    void ReadCurrency(QStringView name, TROCurrency &value, int index = -1) override;
    void ReadDateTime(QStringView name, TDateTime &value, int index = -1) override;
    void ReadAnsiString(QStringView name, QString &value, int index = -1) override;
    void ReadUtf8String(QStringView name, QString &value, int index = -1) override;
    void ReadWideString(QStringView name, QString &value, int index = -1) override;
    void ReadGuid(QStringView name, QUuid &value, int index = -1) override;
    void ReadEnumerated(QStringView name, const TROEnumInfo &type, qint32 &ordinal,
                        int index = -1) override;
    TROComplexType *ReadStruct(QStringView name, const TROClassInfo &declared,
                               TROComplexType *current, int index = -1) override;
    TROArray *ReadArray(QStringView name, const TROClassInfo &declared, TROArray *current,
                        int index = -1) override;
    TROBinaryMemoryStream *ReadBinary(QStringView name, TROBinaryMemoryStream *current,
                                      int index = -1) override;

    QStringView ArrayElementName(TROFieldKind, const TROClassInfo *, const TROObject *) override
    {
        return {};
    }

private:
    char *Reserve(qsizetype size);
    qint32 ReadCount(bool checkAgainstStream);
    const TROClassInfo &ReadClass(const TROClassInfo &declared);
    [[noreturn]] void ThrowTruncated() const;

    QByteArray m_out;
    qsizetype m_outSize = 0;
    QByteArray m_in;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

class TROBinMessage : public TROMessage {
public:
    TROBinMessage();
    ~TROBinMessage() override;

    void InitializeRequestMessage(TROTransportChannel *channel, const QString &libraryName,
                                  const QString &interfaceName,
                                  const QString &messageName) override;
    void InitializeResponseMessage(TROTransportChannel *channel, const QString &libraryName,
                                   const QString &interfaceName,
                                   const QString &messageName) override;
    void InitializeEventMessage(TROTransportChannel *channel, const QString &libraryName,
                                const QString &interfaceName,
                                const QString &messageName) override;
    // A body without names (poll and poll response); the caller writes the
    // rest through BodyWriter().
    void InitializeRawMessage(TROMessageType type);
    void WriteException(const std::exception &error) override;
    void FreeStream() override;

    TROSerializer &Serializer() override { return m_serializer; }
    TROBinSerializer &BodyWriter() { return m_serializer; }
    TROBinSerializer &BodyReader() { return m_serializer; }

    // Type of the message last read or initialised.
    TROMessageType MessageType() const { return m_type; }

    bool UseCompression() const { return m_useCompression; }
    void SetUseCompression(bool on) { m_useCompression = on; }
    qsizetype MinSizeForCompression() const { return m_minSizeForCompression; }
    void SetMinSizeForCompression(qsizetype size) { m_minSizeForCompression = size; }
    qsizetype CompressionBufferSize() const { return m_compressionBufferSize; }
    void SetCompressionBufferSize(qsizetype size) { m_compressionBufferSize = size; }
    qsizetype MaxDecompressedSize() const { return m_maxDecompressedSize; }
    void SetMaxDecompressedSize(qsizetype size) { m_maxDecompressedSize = size; }

protected:
    QByteArray DoWriteToStream() override;
    void DoReadFromStream(const QByteArray &stream) override;
    MessageStartTest IsMessageStart() const override;

private:
    void StartBody(TROMessageType type);

    TROBinSerializer m_serializer;
    TROMessageType m_type = TROMessageType::Message;
    bool m_useCompression = true;
    qsizetype m_minSizeForCompression = 4096;
    qsizetype m_compressionBufferSize = 256 * 1024;
    qsizetype m_maxDecompressedSize = qsizetype(256) * 1024 * 1024;
};

} // namespace korv
