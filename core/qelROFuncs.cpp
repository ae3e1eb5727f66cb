/*
 * Hands out the transport channel and the message for a server location, building each on first
 * use and reusing it afterwards. Both lookups classify the location through IsLibraryLocation, so
 * a library file gets the library channel together with the binary message. The slots sit in one
 * static RemoteObjects without a lock. The messages receive the envelope as a raw pointer, so it
 * is created before them and released after them.
 */
#include "qelROFuncs.h"

#include "ROAESEnvelope.h"
#include "ROBinMessage.h"
#include "RODLLChannel.h"
#include "ROSOAPMessage.h"
#include "ROWinInetHTTPChannel.h"

#include <QFileInfo>

#include <memory>

namespace korv {

namespace {

// Twice the usual 256 KB, for the large replies of the catalogue services.
constexpr qsizetype CompressionBufferSize = 512 * 1024;

struct RemoteObjects {
    std::shared_ptr<TROWinInetHTTPChannel> httpChannel;
    std::shared_ptr<TRODLLChannel> dllChannel;
    std::shared_ptr<TROSOAPMessage> soapMessage;
    std::shared_ptr<TROBinMessage> binMessage;
    std::unique_ptr<TROAESEncryptionEnvelope> envelope;

    void Free()
    {
        httpChannel.reset();
        dllChannel.reset();
        soapMessage.reset();
        binMessage.reset();
        envelope.reset();
    }
    // Members would otherwise be destroyed in reverse order of declaration, the envelope first,
    // while the message slots are still filled.
    ~RemoteObjects() { Free(); }
};

RemoteObjects &Objects()
{
    static RemoteObjects objects;
    return objects;
}

void AddEnvelope(TROMessage &message)
{
    message.Envelopes().Add().SetEnvelope(Objects().envelope.get());
}

} // namespace

bool IsLibraryLocation(const QString &location)
{
    const QFileInfo info(location);
    if (!info.isFile())
        return false;
    const QString name = info.fileName();
    // The last dot decides: "server.dll" gives ".dll" and passes, "server.dll.bak" gives ".bak"
    // and fails. A name without a dot gives -1.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && QStringView(name).mid(dot).compare(u".DLL", Qt::CaseInsensitive) == 0;
}

std::shared_ptr<TROTransportChannel> AcquireRemoteChannel(const QString &location)
{
    RemoteObjects &objects = Objects();
    std::shared_ptr<TROStreamChannel> channel;
    if (IsLibraryLocation(location)) {
        auto &slot = objects.dllChannel;
        if (slot && slot->DLLName().compare(location, Qt::CaseInsensitive) != 0)
            slot.reset();
        if (!slot)
            slot = std::make_shared<TRODLLChannel>();
        slot->SetDLLName(location);
        channel = slot;
    } else {
        auto &slot = objects.httpChannel;
        if (slot && slot->TargetURL().compare(location, Qt::CaseInsensitive) != 0)
            slot.reset();
        if (!slot)
            slot = std::make_shared<TROWinInetHTTPChannel>();
        slot->SetTargetURL(location);
        channel = slot;
    }
    DisableChannelEncryption(channel->Encryption());
    return channel;
}

// The temporary shared pointer ends with this call, so the reference relies on the slot: a later
// request for another location of the same kind, or FreeRemoteObjects, can end it.
TROTransportChannel &GetRemoteChannel(const QString &location)
{
    return *AcquireRemoteChannel(location);
}

std::shared_ptr<TROMessage> AcquireRemoteMessage(const QString &location)
{
    RemoteObjects &objects = Objects();
    if (!objects.envelope) {
        auto envelope = std::make_unique<TROAESEncryptionEnvelope>();
        envelope->SetPassword(GetEnvelopePassword());
        // Filled after the password is set, so an exception on the way leaves the slot empty and
        // the next call tries again.
        objects.envelope = std::move(envelope);
    }
    const bool binary = IsLibraryLocation(location)
        || (location.size() >= 4 && QStringView(location).right(4).compare(u"/BIN", Qt::CaseInsensitive) == 0);
    if (binary) {
        if (!objects.binMessage) {
            auto message = std::make_shared<TROBinMessage>();
            message->SetUseCompression(true);
            message->SetCompressionBufferSize(CompressionBufferSize);
            AddEnvelope(*message);
            objects.binMessage = std::move(message);
        }
        return objects.binMessage;
    }
    if (!objects.soapMessage) {
        auto message = std::make_shared<TROSOAPMessage>();
        message->SetSerializationOptions(message->SerializationOptions() | xsoSendUntyped);
        AddEnvelope(*message);
        objects.soapMessage = std::move(message);
    }
    return objects.soapMessage;
}

TROMessage &GetRemoteMessage(const QString &location)
{
    return *AcquireRemoteMessage(location);
}

TROAESEncryptionEnvelope *RemoteEnvelope()
{
    return Objects().envelope.get();
}

void FreeRemoteObjects()
{
    Objects().Free();
}

} // namespace korv
