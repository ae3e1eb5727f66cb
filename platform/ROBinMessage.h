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

#include "ROBinSerializer.h"
#include "ROLimits.h"
#include "ROMessage.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace korv {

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
    qsizetype m_maxDecompressedSize = MaxMessageSize;
};

} // namespace korv
