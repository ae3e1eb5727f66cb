#include "ROBinMessage.h"

#include "ROArray.h"
#include "RORegistry.h"
#include "ROZlib.h"
#include "Windows1252.h"

#include <QtEndian>

#include <cstring>

namespace korv {
namespace {

constexpr char kSignature[5] = {'R', 'O', '1', '0', '7'};

// Smallest encoding of one array item of a kind, so that a count can be
// checked against the bytes left before anything is allocated for it.
qsizetype MinItemSize(TROFieldKind kind)
{
    switch (kind) {
    case TROFieldKind::Int64:
    case TROFieldKind::Double:
    case TROFieldKind::Currency:
    case TROFieldKind::DateTime:
        return 8;
    case TROFieldKind::Guid:
        return 16;
    case TROFieldKind::Struct:
    case TROFieldKind::Array:
    case TROFieldKind::Binary:
        return 1;
    default:
        return 4;
    }
}

// Counts nesting of structures and arrays while a body is read.
class DepthGuard {
public:
    explicit DepthGuard(int &depth) : m_depth(depth)
    {
        if (++m_depth > TROBinSerializer::MaxNestingDepth) {
            --m_depth;
            throw EROStreamError(
                QStringLiteral("Stream read error: structures nested deeper than %1 levels")
                    .arg(TROBinSerializer::MaxNestingDepth));
        }
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

EROStreamError InvalidLength(qint64 length)
{
    return EROStreamError(QStringLiteral("Stream read error: Invalid string length \"%1\"").arg(length));
}

} // namespace

// ---- header ---------------------------------------------------------------

void WriteGuidBytes(char *out, const QUuid &id)
{
    qToLittleEndian<quint32>(id.data1, out);
    qToLittleEndian<quint16>(id.data2, out + 4);
    qToLittleEndian<quint16>(id.data3, out + 6);
    std::memcpy(out + 8, id.data4, 8);
}

QUuid ReadGuidBytes(const char *in)
{
    QUuid id;
    id.data1 = qFromLittleEndian<quint32>(in);
    id.data2 = qFromLittleEndian<quint16>(in + 4);
    id.data3 = qFromLittleEndian<quint16>(in + 6);
    std::memcpy(id.data4, in + 8, 8);
    return id;
}

void TROBinHeader::WriteTo(char *out) const
{
    std::memset(out, 0, Size);
    std::memcpy(out, kSignature, 5);
    out[5] = static_cast<char>(Options);
    out[6] = static_cast<char>(Type);
    WriteGuidBytes(out + 12, ClientID);
}

bool TROBinHeader::IsBinMessage(QByteArrayView stream)
{
    return stream.size() >= 5 && std::memcmp(stream.data(), kSignature, 5) == 0;
}

TROBinHeader TROBinHeader::Read(const QByteArray &stream)
{
    if (stream.size() < Size || !IsBinMessage(stream))
        throw EROStreamError(QStringLiteral("Stream read error: not a binary message"));
    TROBinHeader header;
    header.Options = static_cast<quint8>(stream[5]);
    const auto type = static_cast<quint8>(stream[6]);
    switch (type) {
    case 0: case 1: case 2: case 0x80: case 0x81:
        header.Type = static_cast<TROMessageType>(type);
        break;
    default:
        throw EROStreamError(
            QStringLiteral("Stream read error: unknown message type %1").arg(type));
    }
    header.ClientID = ReadGuidBytes(stream.constData() + 12);
    return header;
}

// ---- serializer: writing --------------------------------------------------

TROBinSerializer::TROBinSerializer() = default;
TROBinSerializer::~TROBinSerializer() = default;

void TROBinSerializer::ClearWriteBuffer()
{
    m_out.clear();
    m_outSize = 0;
}

QByteArray TROBinSerializer::TakeWritten()
{
    m_out.truncate(m_outSize);
    QByteArray result = std::move(m_out);
    m_out = QByteArray();
    m_outSize = 0;
    return result;
}

char *TROBinSerializer::Reserve(qsizetype size)
{
    const qsizetype needed = m_outSize + size;
    if (needed > m_out.size())
        m_out.resize(qMax<qsizetype>(needed, qMax<qsizetype>(256, m_out.size() * 2)));
    char *at = m_out.data() + m_outSize;
    m_outSize = needed;
    return at;
}

void TROBinSerializer::WriteRaw(const char *data, qsizetype size)
{
    if (size > 0)
        std::memcpy(Reserve(size), data, size);
}

void TROBinSerializer::WriteByte(quint8 value)
{
    *Reserve(1) = static_cast<char>(value);
}

void TROBinSerializer::WriteInt32(qint32 value)
{
    qToLittleEndian<qint32>(value, Reserve(4));
}

void TROBinSerializer::WriteName(QLatin1StringView name)
{
    WriteInt32(static_cast<qint32>(name.size()));
    WriteRaw(name.data(), name.size());
}

void TROBinSerializer::WriteName(const QString &name)
{
    WriteAnsiString({}, name);
}

void TROBinSerializer::WriteInteger(QStringView, qint32 value, int)
{
    WriteInt32(value);
}

void TROBinSerializer::WriteInt64(QStringView, qint64 value, int)
{
    qToLittleEndian<qint64>(value, Reserve(8));
}

void TROBinSerializer::WriteBoolean(QStringView, bool value, int)
{
    WriteInt32(value ? 1 : 0);
}

void TROBinSerializer::WriteDouble(QStringView, double value, int)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    qToLittleEndian<quint64>(bits, Reserve(8));
}

void TROBinSerializer::WriteCurrency(QStringView name, TROCurrency value, int index)
{
    WriteInt64(name, value, index);
}

void TROBinSerializer::WriteDateTime(QStringView name, TDateTime value, int index)
{
    WriteDouble(name, value, index);
}

void TROBinSerializer::WriteAnsiString(QStringView, const QString &value, int)
{
    const qsizetype size = value.size();
    char *out = Reserve(4 + size);
    qToLittleEndian<qint32>(static_cast<qint32>(size), out);
    out += 4;
    const char16_t *in = reinterpret_cast<const char16_t *>(value.utf16());
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] >= 0x80) {
            // Rare: let the codec map the whole string (one byte per character).
            const QByteArray bytes = ToWindows1252(value);
            std::memcpy(out, bytes.constData(), size);
            return;
        }
        out[i] = static_cast<char>(in[i]);
    }
}

void TROBinSerializer::WriteUtf8String(QStringView, const QString &value, int)
{
    const QByteArray bytes = value.toUtf8();
    WriteInt32(static_cast<qint32>(bytes.size()));
    WriteRaw(bytes.constData(), bytes.size());
}

void TROBinSerializer::WriteWideString(QStringView, const QString &value, int)
{
    WriteInt32(static_cast<qint32>(value.size()));
    char *out = Reserve(value.size() * 2);
    const char16_t *in = reinterpret_cast<const char16_t *>(value.utf16());
    for (qsizetype i = 0; i < value.size(); ++i)
        qToLittleEndian<quint16>(in[i], out + 2 * i);
}

void TROBinSerializer::WriteGuid(QStringView, const QUuid &value, int)
{
    WriteGuidBytes(Reserve(16), value);
}

void TROBinSerializer::WriteEnumerated(QStringView, const TROEnumInfo &, qint32 ordinal, int)
{
    WriteInt32(ordinal);
}

void TROBinSerializer::WriteStruct(QStringView, TROComplexType *value, const TROClassInfo &, int)
{
    if (!value) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteName(value->ClassName());
    value->WriteTo(*this);
}

void TROBinSerializer::WriteArray(QStringView, TROArray *value, const TROClassInfo &, int)
{
    if (!value) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteInt32(value->Count());
    value->WriteTo(*this);
}

void TROBinSerializer::WriteBinary(QStringView, TROBinaryMemoryStream *value, int)
{
    if (!value) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteInt32(static_cast<qint32>(value->Size()));
    WriteRaw(value->Bytes().constData(), value->Size());
}

// ---- serializer: reading --------------------------------------------------

void TROBinSerializer::SetReadBuffer(const QByteArray &body, qsizetype position)
{
    m_in = body;
    m_pos = qBound<qsizetype>(0, position, body.size());
    m_depth = 0;
}

void TROBinSerializer::ClearReadBuffer()
{
    m_in = QByteArray();
    m_pos = 0;
    m_depth = 0;
}

void TROBinSerializer::ThrowTruncated() const
{
    throw EROStreamError(QStringLiteral("Stream read error"));
}

const char *TROBinSerializer::ReadRaw(qsizetype size)
{
    if (size < 0 || size > m_in.size() - m_pos)
        ThrowTruncated();
    const char *at = m_in.constData() + m_pos;
    m_pos += size;
    return at;
}

quint8 TROBinSerializer::ReadByte()
{
    return static_cast<quint8>(*ReadRaw(1));
}

qint32 TROBinSerializer::ReadInt32()
{
    return qFromLittleEndian<qint32>(ReadRaw(4));
}

// A byte count: negative or larger than the whole body is an invalid length.
qint32 TROBinSerializer::ReadCount(bool checkAgainstStream)
{
    const qint32 count = ReadInt32();
    if (count < 0 || (checkAgainstStream && count > m_in.size()))
        throw InvalidLength(count);
    return count;
}

QString TROBinSerializer::ReadName(int maxLength)
{
    const qint32 count = ReadCount(true);
    if (maxLength >= 0 && count > maxLength)
        throw InvalidLength(count);
    return FromWindows1252(ReadRaw(count), count);
}

void TROBinSerializer::ReadInteger(QStringView, qint32 &value, int)
{
    value = ReadInt32();
}

void TROBinSerializer::ReadInt64(QStringView, qint64 &value, int)
{
    value = qFromLittleEndian<qint64>(ReadRaw(8));
}

void TROBinSerializer::ReadBoolean(QStringView, bool &value, int)
{
    // The low byte of the 32-bit value decides.
    value = static_cast<quint8>(ReadInt32() & 0xFF) != 0;
}

void TROBinSerializer::ReadDouble(QStringView, double &value, int)
{
    const quint64 bits = qFromLittleEndian<quint64>(ReadRaw(8));
    std::memcpy(&value, &bits, 8);
}

void TROBinSerializer::ReadCurrency(QStringView name, TROCurrency &value, int index)
{
    ReadInt64(name, value, index);
}

void TROBinSerializer::ReadDateTime(QStringView name, TDateTime &value, int index)
{
    ReadDouble(name, value, index);
}

void TROBinSerializer::ReadAnsiString(QStringView, QString &value, int)
{
    const qint32 count = ReadCount(true);
    value = FromWindows1252(ReadRaw(count), count);
}

void TROBinSerializer::ReadUtf8String(QStringView, QString &value, int)
{
    const qint32 count = ReadCount(true);
    value = QString::fromUtf8(ReadRaw(count), count);
}

void TROBinSerializer::ReadWideString(QStringView, QString &value, int)
{
    const qint32 count = ReadInt32();
    if (count < 0 || qint64(count) * 2 > m_in.size())
        throw InvalidLength(count);
    const char *in = ReadRaw(qsizetype(count) * 2);
    QString text(count, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qint32 i = 0; i < count; ++i)
        out[i] = qFromLittleEndian<quint16>(in + 2 * i);
    value = std::move(text);
}

void TROBinSerializer::ReadGuid(QStringView, QUuid &value, int)
{
    value = ReadGuidBytes(ReadRaw(16));
}

void TROBinSerializer::ReadEnumerated(QStringView, const TROEnumInfo &type, qint32 &ordinal, int)
{
    const qint32 value = ReadInt32();
    if (value < 0 || value >= type.Count)
        throw EROStreamError(QStringLiteral("Stream read error: invalid value %1 of \"%2\"")
                                 .arg(value)
                                 .arg(type.QName()));
    ordinal = value;
}

const TROClassInfo &TROBinSerializer::ReadClass(const TROClassInfo &declared)
{
    const qint32 count = ReadCount(true);
    if (count > MaxClassNameLength)
        throw InvalidLength(count);
    const char *name = ReadRaw(count);
    // Nearly always the stream names the declared class itself.
    if (std::strlen(declared.Name) == std::size_t(count)
        && std::memcmp(name, declared.Name, count) == 0 && IsROClassRegistered(declared))
        return declared;
    const QString className = FromWindows1252(name, count);
    const TROClassInfo *cls = FindROClass(className);
    if (!cls || !cls->Create)
        throw EROStreamError(QStringLiteral("Unknown class \"%1\" found in stream.").arg(className));
    if (!cls->InheritsFrom(declared))
        throw EROStreamError(
            QStringLiteral("Unexpected class found in stream; class \"%1\" does not descend from \"%2\".")
                .arg(cls->QName(), declared.QName()));
    return *cls;
}

TROComplexType *TROBinSerializer::ReadStruct(QStringView, const TROClassInfo &declared,
                                             TROComplexType *current, int)
{
    DepthGuard depth(m_depth);
    if (ReadByte() == 0)
        return nullptr;
    const TROClassInfo &cls = ReadClass(declared);
    if (current && &current->ClassType() == &cls) {
        // Same class: read in place; every field is overwritten.
        current->ReadFrom(*this);
        return current;
    }
    std::unique_ptr<TROObject> created(cls.Create());
    auto *object = dynamic_cast<TROComplexType *>(created.get());
    if (!object)
        throw EROStreamError(QStringLiteral("Unknown class \"%1\" found in stream.").arg(cls.QName()));
    object->ReadFrom(*this);
    (void)created.release();
    return object;
}

TROArray *TROBinSerializer::ReadArray(QStringView, const TROClassInfo &declared, TROArray *current,
                                      int)
{
    DepthGuard depth(m_depth);
    if (ReadByte() == 0)
        return nullptr;
    const qint32 count = ReadInt32();
    if (count < 0 || qint64(count) * MinItemSize(declared.ItemKind) > ReadRemaining())
        throw EROStreamError(
            QStringLiteral("Stream read error: Invalid array length \"%1\"").arg(count));
    std::unique_ptr<TROObject> created;
    TROArray *array = current;
    if (!array || &array->ClassType() != &declared) {
        created.reset(declared.Create ? declared.Create() : nullptr);
        array = dynamic_cast<TROArray *>(created.get());
        if (!array)
            throw EROStreamError(
                QStringLiteral("Unknown class \"%1\" found in stream.").arg(declared.QName()));
    }
    array->ResizeForReading(count);
    array->ReadFrom(*this);
    (void)created.release();
    return array;
}

TROBinaryMemoryStream *TROBinSerializer::ReadBinary(QStringView, TROBinaryMemoryStream *current,
                                                    int)
{
    if (ReadByte() == 0)
        return nullptr;
    const qint32 count = ReadCount(true);
    QByteArray bytes(ReadRaw(count), count);
    if (current) {
        current->SetBytes(std::move(bytes));
        return current;
    }
    return new TROBinaryMemoryStream(std::move(bytes));
}

// ---- message --------------------------------------------------------------

TROBinMessage::TROBinMessage() = default;
TROBinMessage::~TROBinMessage() = default;

void TROBinMessage::StartBody(TROMessageType type)
{
    m_type = type;
    m_serializer.ClearWriteBuffer();
    // Room for the header, filled in when the stream is written.
    static const char zeros[TROBinHeader::Size] = {};
    m_serializer.WriteRaw(zeros, TROBinHeader::Size);
}

void TROBinMessage::InitializeRequestMessage(TROTransportChannel *, const QString &,
                                             const QString &interfaceName,
                                             const QString &messageName)
{
    StartBody(TROMessageType::Message);
    m_serializer.WriteName(interfaceName);
    m_serializer.WriteName(messageName);
    NotifyInitialized(interfaceName, messageName);
}

void TROBinMessage::InitializeResponseMessage(TROTransportChannel *, const QString &,
                                              const QString &interfaceName,
                                              const QString &messageName)
{
    StartBody(TROMessageType::Message);
    const QString replyName = messageName + QStringLiteral("Response");
    m_serializer.WriteName(interfaceName);
    m_serializer.WriteName(replyName);
    NotifyInitialized(interfaceName, replyName);
}

void TROBinMessage::InitializeEventMessage(TROTransportChannel *, const QString &,
                                           const QString &interfaceName,
                                           const QString &messageName)
{
    StartBody(TROMessageType::Event);
    m_serializer.WriteName(interfaceName);
    m_serializer.WriteName(messageName);
    NotifyInitialized(interfaceName, messageName);
}

void TROBinMessage::InitializeRawMessage(TROMessageType type)
{
    StartBody(type);
}

void TROBinMessage::WriteException(const std::exception &error)
{
    StartBody(TROMessageType::Exception);
    QString className = QStringLiteral("Exception");
    QString text;
    auto *roError = dynamic_cast<const EROException *>(&error);
    if (roError)
        className = roError->ClassName();
    if (auto *korvError = dynamic_cast<const Exception *>(&error))
        text = korvError->Message();
    else
        text = QString::fromUtf8(error.what());
    m_serializer.WriteName(className);
    m_serializer.WriteName(text);
    if (roError)
        const_cast<EROException *>(roError)->WriteTo(m_serializer);
}

void TROBinMessage::FreeStream()
{
    m_serializer.ClearWriteBuffer();
    m_serializer.ClearReadBuffer();
}

QByteArray TROBinMessage::DoWriteToStream()
{
    if (m_serializer.WrittenSize() < TROBinHeader::Size)
        StartBody(m_type);
    QByteArray stream = m_serializer.TakeWritten();
    TROBinHeader header;
    header.Type = m_type;
    header.ClientID = ClientID();
    const qsizetype bodySize = stream.size() - TROBinHeader::Size;
    if (m_useCompression && bodySize >= m_minSizeForCompression) {
        const QByteArray packed = ZlibCompress(
            QByteArrayView(stream.constData() + TROBinHeader::Size, bodySize),
            m_compressionBufferSize);
        stream.resize(TROBinHeader::Size);
        stream.append(packed);
        header.Options |= TROBinHeader::CompressedFlag;
    }
    header.WriteTo(stream.data());
    return stream;
}

TROMessage::MessageStartTest TROBinMessage::IsMessageStart() const
{
    return &TROBinHeader::IsBinMessage;
}

void TROBinMessage::DoReadFromStream(const QByteArray &stream)
{
    const TROBinHeader header = TROBinHeader::Read(stream);
    m_type = header.Type;
    SetClientID(header.ClientID);
    if (header.Options & TROBinHeader::CompressedFlag)
        m_serializer.SetReadBuffer(
            ZlibDecompress(QByteArrayView(stream).sliced(TROBinHeader::Size), m_maxDecompressedSize));
    else
        m_serializer.SetReadBuffer(stream, TROBinHeader::Size);

    switch (m_type) {
    case TROMessageType::Message:
    case TROMessageType::Event: {
        const QString interfaceName = m_serializer.ReadName(TROBinSerializer::MaxClassNameLength);
        const QString messageName = m_serializer.ReadName(TROBinSerializer::MaxClassNameLength);
        SetNames(interfaceName, messageName);
        break;
    }
    case TROMessageType::Exception: {
        const QString className = m_serializer.ReadName(TROBinSerializer::MaxClassNameLength);
        const QString text = m_serializer.ReadName(TROBinSerializer::MaxFaultTextLength);
        std::unique_ptr<EROException> error = CreateFaultException(className, text);
        error->ReadFrom(m_serializer);
        error->Raise();
        return;
    }
    case TROMessageType::Poll:
    case TROMessageType::PollResponse:
        SetNames(QString(), QString());
        break;
    }
}

} // namespace korv
