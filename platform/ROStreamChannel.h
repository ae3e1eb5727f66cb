#pragma once

// Common ground of the channels that carry a message as one request stream
// and one reply stream (HTTP, server library): the stream-encryption
// settings and the failure event with its retry.

#include "ROChannel.h"

#include <QByteArray>
#include <QString>

namespace korv {

// The channel's own stream encryption. Messages are encrypted by their
// envelope instead, so every channel of the program runs with tetNone; a
// channel refuses to send with another method rather than send in clear.
enum TROEncryptionMethod { tetNone, tetDES, tetBlowfish, tetTwofish, tetAES };

struct TROEncryption {
    TROEncryptionMethod EncryptionMethod = tetNone;
    QString EncryptionSendKey;
    QString EncryptionRecvKey;
};

class TROStreamChannel : public TROTransportChannel {
public:
    TROEncryption &Encryption() { return m_encryption; }
    const TROEncryption &Encryption() const { return m_encryption; }

    // Writes the message once, then: deliver, read the reply into the
    // message. Any error of delivering or reading (a fault included) goes to
    // OnFailure; when the handler sets retry, the same request bytes go out
    // again (the handler may use the message for calls of its own in
    // between). Otherwise the error reaches the caller unchanged.
    void Dispatch(TROMessage &message) final;

protected:
    // Sends the request and reads the reply into the message
    // (message.ReadFromStream).
    virtual void IntDispatch(const QByteArray &request, TROMessage &message) = 0;

private:
    TROEncryption m_encryption;
};

} // namespace korv
