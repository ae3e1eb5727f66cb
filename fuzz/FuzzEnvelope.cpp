// Feeds arbitrary bytes to the envelope reader (the AES envelope, as a
// message's list holds it). An Exception is a clean refusal; a crash, a
// sanitizer report or a leak is a finding, and so is a stream that does not
// come back whole from its own envelope.

#include "Exception.h"
#include "ROAESEnvelope.h"
#include "ROBinMessage.h"

#include <cstdint>
#include <cstdlib>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TROAESEncryptionEnvelope *const envelope = [] {
        auto *aes = new TROAESEncryptionEnvelope;
        aes->SetPassword(QStringLiteral("fuzz"));
        return aes;
    }();
    TROMessageEnvelopes envelopes;
    envelopes.Add().SetEnvelope(envelope);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        envelopes.Unwrap(bytes, &TROBinHeader::IsBinMessage);
    } catch (const Exception &) {
    }
    if (!TROMessageEnvelope::IsWrapped(bytes)) {
        try {
            if (envelopes.Unwrap(envelopes.Wrap(bytes), nullptr) != bytes)
                std::abort();
        } catch (const Exception &) {
            std::abort();
        }
    }
    return 0;
}
