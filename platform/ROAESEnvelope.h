#pragma once

#include "ROEnvelope.h"

#include <array>

namespace korv {

// The AES envelope (marker "AES"): AES-256 in CBC mode, the key the SHA-256
// of the password's Windows-1252 bytes, an IV of 16 zero bytes, the plain
// text zero-filled to whole blocks (the framing's length gives the true
// size). The servers use the same cipher and password.
class TROAESEncryptionEnvelope : public TROMessageEnvelope {
public:
    TROAESEncryptionEnvelope() { SetPassword(QString()); }

    QByteArray EnvelopeMarker() const override;

    QString Password() const { return m_password; }
    void SetPassword(const QString &password);

protected:
    void ProcessOutgoing(QByteArrayView plain, QByteArray &out) const override;
    QByteArray ProcessIncoming(QByteArrayView data, quint32 originalLength) const override;

private:
    QString m_password;
    std::array<quint8, 32> m_key{};
};

} // namespace korv
