#include "StringCipher.h"

#include "Windows1252.h"

#include <cryptopp/modes.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/twofish.h>

#include <array>

namespace korv {
namespace {

constexpr std::size_t kBlock = CryptoPP::Twofish::BLOCKSIZE;

// The initialisation vector of the string cipher. It is fixed: the cipher
// text is exactly as long as the plain text, so no vector travels with it.
// Changing it makes every stored password unreadable.
constexpr std::array<CryptoPP::byte, kBlock> kStringCipherIV = {};

using Digest = std::array<CryptoPP::byte, CryptoPP::RIPEMD256::DIGESTSIZE>;

Digest KeyDigest(const QString &key)
{
    const QByteArray keyBytes = ToWindows1252(key);
    Digest digest;
    CryptoPP::RIPEMD256().CalculateDigest(digest.data(),
                                          reinterpret_cast<const CryptoPP::byte *>(keyBytes.constData()),
                                          static_cast<std::size_t>(keyBytes.size()));
    return digest;
}

// CBC over the whole blocks; the final partial block (or a text shorter than
// a block) is XORed with the Twofish encryption of the cipher block before
// it (the IV for the first), so the cipher text keeps the plain length.
QByteArray RunCipher(const QByteArray &input, const Digest &key, bool encrypt)
{
    const std::size_t size = static_cast<std::size_t>(input.size());
    const std::size_t whole = size / kBlock * kBlock;
    QByteArray output(input.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const CryptoPP::byte *>(input.constData());
    auto *out = reinterpret_cast<CryptoPP::byte *>(output.data());
    if (whole > 0) {
        if (encrypt) {
            CryptoPP::CBC_Mode<CryptoPP::Twofish>::Encryption cbc(key.data(), key.size(), kStringCipherIV.data());
            cbc.ProcessData(out, in, whole);
        } else {
            CryptoPP::CBC_Mode<CryptoPP::Twofish>::Decryption cbc(key.data(), key.size(), kStringCipherIV.data());
            cbc.ProcessData(out, in, whole);
        }
    }
    if (whole < size) {
        const CryptoPP::byte *previous = whole > 0 ? (encrypt ? out : in) + whole - kBlock : kStringCipherIV.data();
        std::array<CryptoPP::byte, kBlock> pad;
        CryptoPP::Twofish::Encryption(key.data(), key.size()).ProcessBlock(previous, pad.data());
        for (std::size_t i = whole; i < size; ++i)
            out[i] = in[i] ^ pad[i - whole];
    }
    return output;
}

// Base64 as the cipher's decoder reads it: blanks and a few punctuation
// characters are skipped, padding ends the data, anything else fails.
std::optional<QByteArray> DecodeBase64(const QString &text)
{
    static const QString kSkipped = QStringLiteral(" \t\r\n$()[]{},;:-_\\*\"'");
    QByteArray result;
    quint32 bits = 0;
    int count = 0;
    bool padding = false;
    for (const QChar c : text) {
        int value = -1;
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            value = u - u'A';
        else if (u >= u'a' && u <= u'z')
            value = u - u'a' + 26;
        else if (u >= u'0' && u <= u'9')
            value = u - u'0' + 52;
        else if (u == u'+')
            value = 62;
        else if (u == u'/')
            value = 63;
        else if (u == u'=')
            padding = true;
        else if (!kSkipped.contains(c))
            return std::nullopt;
        if (value < 0)
            continue;
        if (padding) // data after the padding
            return std::nullopt;
        bits = (bits << 6) | static_cast<quint32>(value);
        if (++count == 4) {
            result.append(static_cast<char>(bits >> 16));
            result.append(static_cast<char>(bits >> 8));
            result.append(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) // six bits cannot make a byte
        return std::nullopt;
    if (count == 2) {
        result.append(static_cast<char>(bits >> 4));
    } else if (count == 3) {
        result.append(static_cast<char>(bits >> 10));
        result.append(static_cast<char>(bits >> 2));
    }
    return result;
}

} // namespace

QString CipherEncryptString(const QString &text, const QString &key)
{
    const QByteArray cipher = RunCipher(ToWindows1252(text), KeyDigest(key), true);
    return QString::fromLatin1(cipher.toBase64());
}

std::optional<QString> CipherDecryptString(const QString &text, const QString &key)
{
    const auto cipher = DecodeBase64(text);
    if (!cipher || cipher->isEmpty())
        return std::nullopt;
    return FromWindows1252(RunCipher(*cipher, KeyDigest(key), false));
}

} // namespace korv
