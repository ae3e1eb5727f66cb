/*
 * Builds and parses binary messages: a fixed-size header with a five-byte signature, then a body
 * that may be zlib-compressed. Writing starts with an Initialize method or WriteException, which
 * reserves room for the header; the body is appended behind it, and DoWriteToStream fills in the
 * header last, once it is known whether the body was compressed. DoReadFromStream goes the other
 * way: it parses the header, hands the body to the serializer and takes the names, or rebuilds and
 * raises the exception carried. Both directions share m_type and m_serializer, so starting one
 * message replaces the type left by another.
 */
#include "ROBinMessage.h"

#include "ROArray.h"
#include "RORegistry.h"
#include "ROZlib.h"
#include "Windows1252.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace korv {
namespace {

constexpr char kSignature[5] = {'R', 'O', '1', '0', '7'};

} // namespace

// ---- header ---------------------------------------------------------------

void TROBinHeader::WriteTo(char *out) const
{
    // Bytes 7 to 11 are set by nothing below, so clearing first keeps them from going out with
    // stray memory contents.
    std::memset(out, 0, Size);
    std::memcpy(out, kSignature, 5);
    out[5] = static_cast<char>(Options);
    out[6] = static_cast<char>(Type);
    WriteGuidBytes(out + 12, ClientID);
}

bool TROBinHeader::IsBinMessage(QByteArrayView stream)
{
    // Looks at the signature alone; a true answer does not promise a complete header, which is why
    // Read checks the size as well.
    return stream.size() >= 5 && std::memcmp(stream.data(), kSignature, 5) == 0;
}

TROBinHeader TROBinHeader::Read(const QByteArray &stream)
{
    if (stream.size() < Size || !IsBinMessage(stream))
        throw EROStreamError(QStringLiteral("Stream read error: not a binary message"));
    TROBinHeader header;
    header.Options = static_cast<quint8>(stream[5]);
    const auto type = static_cast<quint8>(stream[6]);
    // Only the listed numbers are cast to the enumeration, so a stream cannot bring in a type that
    // the switch in DoReadFromStream does not know.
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

// ---- message --------------------------------------------------------------

TROBinMessage::TROBinMessage() = default;
TROBinMessage::~TROBinMessage() = default;

void TROBinMessage::StartBody(TROMessageType type)
{
    m_type = type;
    // Discards whatever an earlier message left in the write buffer.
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
    // A reply is named after its request: "GetList" is answered as "GetListResponse", and
    // NotifyInitialized receives the longer name too.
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
    // No names are written. For the two poll types this agrees with DoReadFromStream, which reads
    // none.
    StartBody(type);
}

void TROBinMessage::WriteException(const std::exception &error)
{
    // Starting a new body drops a partly written one, so the exception replaces it rather than
    // following it.
    StartBody(TROMessageType::Exception);
    QString className = QStringLiteral("Exception");
    QString text;
    auto *roError = dynamic_cast<const EROException *>(&error);
    // Only an EROException travels under its own class name; any other error arrives as
    // "Exception" with its text.
    if (roError)
        className = roError->ClassName();
    if (auto *korvError = dynamic_cast<const Exception *>(&error))
        text = korvError->Message();
    else
        text = QString::fromUtf8(error.what());
    m_serializer.WriteName(className);
    m_serializer.WriteName(text);
    // The error's own fields come last, after class name and text; DoReadFromStream relies on this
    // order. The cast is needed because WriteTo is not const, while the error is received as
    // const.
    if (roError)
        const_cast<EROException *>(roError)->WriteTo(m_serializer);
}

void TROBinMessage::FreeStream()
{
    m_serializer.ReleaseWriteBuffer();
    m_serializer.ClearReadBuffer();
}

QByteArray TROBinMessage::DoWriteToStream()
{
    // Less than a header's worth of bytes means no body was started; the result is then a message
    // of the current type with an empty body.
    if (m_serializer.WrittenSize() < TROBinHeader::Size)
        StartBody(m_type);
    TROBinHeader header;
    header.Type = m_type;
    header.ClientID = ClientID();
    char headerBytes[TROBinHeader::Size];
    // The reserved header is not counted, so the threshold applies to the body alone: with a
    // minimum of 1000, a body of 999 bytes goes out uncompressed and one of 1000 is packed.
    const qsizetype bodySize = m_serializer.WrittenSize() - TROBinHeader::Size;
    if (m_useCompression && bodySize >= m_minSizeForCompression) {
        const QByteArray packed = ZlibCompress(
            QByteArrayView(m_serializer.WrittenData() + TROBinHeader::Size, bodySize),
            m_compressionBufferSize);
        // The flag must be set before the header is written out. The header itself stays
        // uncompressed, because the reader needs the flag to know whether to unpack the rest.
        header.Options |= TROBinHeader::CompressedFlag;
        header.WriteTo(headerBytes);
        m_serializer.ClearWriteBuffer();
        return QByteArray(headerBytes, TROBinHeader::Size) + packed;
    }
    header.WriteTo(headerBytes);
    // Fills the room reserved by StartBody in place, so the body need not be moved or copied
    // behind a header.
    m_serializer.OverwriteRaw(0, headerBytes, TROBinHeader::Size);
    return m_serializer.TakeWritten();
}

TROMessage::MessageStartTest TROBinMessage::IsMessageStart() const
{
    return &TROBinHeader::IsBinMessage;
}

void TROBinMessage::DoReadFromStream(const QByteArray &stream)
{
    // Throws on a foreign or truncated stream before any member is changed.
    const TROBinHeader header = TROBinHeader::Read(stream);
    m_type = header.Type;
    SetClientID(header.ClientID);
    // The unpacked data holds the body only and is read from its beginning, while an uncompressed
    // stream is passed whole with the header's size as the starting offset.
    if (header.Options & TROBinHeader::CompressedFlag)
        m_serializer.SetReadBuffer(
            ZlibDecompress(QByteArrayView(stream).sliced(TROBinHeader::Size), m_maxDecompressedSize));
    else
        m_serializer.SetReadBuffer(stream, TROBinHeader::Size);

    switch (m_type) {
    case TROMessageType::Message:
    case TROMessageType::Event: {
        // Read in the order the Initialize methods wrote them; afterwards the serializer stands at
        // the first value of the body.
        const QString interfaceName = m_serializer.ReadName(TROBinSerializer::MaxClassNameLength);
        const QString messageName = m_serializer.ReadName(TROBinSerializer::MaxClassNameLength);
        SetNames(interfaceName, messageName);
        break;
    }
    case TROMessageType::Exception: {
        const QString className = m_serializer.ReadName(TROBinSerializer::MaxClassNameLength);
        const QString text = m_serializer.ReadName(TROBinSerializer::MaxFaultTextLength);
        std::unique_ptr<EROException> error = CreateFaultException(className, text);
        // The fields written by the error's WriteTo must be read before Raise, so that the handler
        // gets a complete object.
        error->ReadFrom(m_serializer);
        error->Raise();
        return;
    }
    case TROMessageType::Poll:
    case TROMessageType::PollResponse:
        // Polls carry no names; clearing them keeps those of an earlier message from lingering.
        SetNames(QString(), QString());
        break;
    }
}

} // namespace korv
