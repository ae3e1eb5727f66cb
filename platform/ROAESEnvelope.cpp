/*
 * Encrypts and decrypts message data with AES in CBC mode, under a key computed whenever the
 * password is set. Each call builds its own cipher object from m_key and ZeroIV, so no chaining
 * state passes from one message to the next.
 */
#include "ROAESEnvelope.h"

#include "Windows1252.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstring>

namespace korv {

namespace {

constexpr qsizetype BlockSize = CryptoPP::AES::BLOCKSIZE;
const quint8 ZeroIV[BlockSize] = {};

} // namespace

QByteArray TROAESEncryptionEnvelope::EnvelopeMarker() const
{
    return QByteArrayLiteral("AES");
}

void TROAESEncryptionEnvelope::SetPassword(const QString &password)
{
    m_password = password;
    // The key depends on these exact bytes, so another text encoding would give a different key
    // for passwords with non-ASCII characters.
    const QByteArray bytes = ToWindows1252(password);
    CryptoPP::SHA256().CalculateDigest(m_key.data(), reinterpret_cast<const CryptoPP::byte *>(bytes.constData()),
                                       size_t(bytes.size()));
}

void TROAESEncryptionEnvelope::ProcessOutgoing(QByteArrayView plain, QByteArray &out) const
{
    // Rounds up to whole blocks of 16: 20 bytes give (20 + 15) / 16 * 16 = 32, while 16 stays 16
    // and 0 stays 0.
    const qsizetype padded = (plain.size() + BlockSize - 1) / BlockSize * BlockSize;
    if (padded == 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + padded);
    // Taken after the resize, which may move the buffer; what out already held stays in front.
    char *data = out.data() + at;
    std::memcpy(data, plain.data(), size_t(plain.size()));
    std::memset(data + plain.size(), 0, size_t(padded - plain.size()));
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(m_key.data(), m_key.size(), ZeroIV);
    auto *bytes = reinterpret_cast<CryptoPP::byte *>(data);
    cipher.ProcessData(bytes, bytes, size_t(padded));
}

QByteArray TROAESEncryptionEnvelope::ProcessIncoming(QByteArrayView data, quint32 originalLength) const
{
    // Accepts only the length ProcessOutgoing produces: for 20 original bytes 32 passes, 16 is too
    // short and 48 has 28 surplus bytes.
    if (data.size() % BlockSize != 0 || data.size() < qsizetype(originalLength)
        || data.size() - qsizetype(originalLength) >= BlockSize)
        throw EROEnvelopeError(QStringLiteral("Invalid envelope \"AES\": %1 bytes of cipher text for %2 bytes of data")
                                   .arg(data.size())
                                   .arg(originalLength));
    QByteArray out(data.size(), Qt::Uninitialized);
    if (data.isEmpty())
        return out;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(m_key.data(), m_key.size(), ZeroIV);
    cipher.ProcessData(reinterpret_cast<CryptoPP::byte *>(out.data()),
                       reinterpret_cast<const CryptoPP::byte *>(data.data()), size_t(data.size()));
    // The zero filling is still included, so the size is the padded one.
    return out;
}

} // namespace korv
