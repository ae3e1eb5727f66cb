/*
 * Sends a message as fixed request bytes and repeats the exchange for as long as the failure
 * handler asks.
 */
#include "ROStreamChannel.h"

#include "ROMessage.h"
#include "ROTransportErrors.h"

namespace korv {

void TROStreamChannel::Dispatch(TROMessage &message)
{
    if (m_encryption.EncryptionMethod != tetNone)
        throw EROTransportError(
            QStringLiteral("Channel stream encryption is not available; use the message envelope"));
    const QByteArray request = message.WriteToStream();
    for (;;) {
        try {
            IntDispatch(request, message);
            return;
        } catch (const std::exception &error) {
            // Starts false for each attempt, so without a handler, or with one that leaves it
            // alone, the error is rethrown.
            bool retry = false;
            if (OnFailure)
                OnFailure(*this, error, retry);
            if (!retry)
                throw;
        }
    }
}

} // namespace korv
