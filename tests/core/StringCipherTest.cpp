#include "MachineSettings.h"
#include "qelStringFuncs.h"
#include "QStringPrinter.h"
#include "RegistryHive.h"
#include "Windows1252.h"

#include <gtest/gtest.h>

using namespace korv;

namespace {

const QString kMachineKey = QStringLiteral("0123456789abcdefghijklmnopqrstuv");

void SetMachineCipherKey(const QString &key)
{
    const QStringList path{QStringLiteral("Software"), QStringLiteral("Quellton, Inc."), QStringLiteral("KORV")};
    RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)->SetValue(path, RegValue::FromString(QStringLiteral("CipherKey"), key));
}

QString TextOfLength(int length)
{
    // Includes characters beyond ASCII that Windows-1252 holds.
    const QString pattern = QString::fromUtf8("Pässw€rd-");
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

class StringCipher : public ::testing::Test {
protected:
    void SetUp() override { SetMachineCipherKey(kMachineKey); }
};

} // namespace

TEST_F(StringCipher, RoundTripsKeepThePlainLength)
{
    for (int length : {1, 15, 16, 17, 31, 32, 33}) {
        const QString plain = TextOfLength(length);
        for (const QString &key : {QString(), QStringLiteral("shop key")}) {
            const QString cipher = EncryptString(plain, key);
            EXPECT_EQ(QByteArray::fromBase64(cipher.toLatin1()).size(), length) << length;
            EXPECT_FALSE(cipher.contains(u'\n'));
            EXPECT_NE(cipher, plain);
            EXPECT_EQ(DecryptString(cipher, key), plain) << length << " key: " << key.toStdString();
        }
    }
    EXPECT_EQ(EncryptString(QString()), QString());
    EXPECT_EQ(DecryptString(QString()), QString());
}

TEST_F(StringCipher, EmptyKeyMeansTheMachineKey)
{
    const QString plain = TextOfLength(20);
    EXPECT_EQ(EncryptString(plain), EncryptString(plain, kMachineKey));
    EXPECT_NE(EncryptString(plain), EncryptString(plain, QStringLiteral("other")));
    // The wrong key decrypts to other text; nothing says the key was wrong.
    EXPECT_NE(DecryptString(EncryptString(plain), QStringLiteral("other")), plain);
}

// Pins the key digest, the IV and the handling of whole and partial blocks:
// every stored password depends on them. The values were checked against a
// separate block-by-block implementation (zero IV, RIPEMD-256 of the key).
TEST_F(StringCipher, FixedTestVectors)
{
    struct Case {
        const char *plain; // UTF-8
        const char *key;
        const char *cipher;
    };
    const Case cases[] = {
        {"a", "korv", "wA=="},
        {"secret", "korv", "0pGfbo9m"},
        {"0123456789ABCDEF", "korv", "RC9tb8XwMBw20BhFmlTBhQ=="},
        {"0123456789ABCDEF0123456789ABCDEF!", "korv", "RC9tb8XwMBw20BhFmlTBhYAsLy2SHxzxYh+xzn/J86bM"},
        // Text and key are taken as Windows-1252 bytes.
        {"P\xc3\xa4ssw\xe2\x82\xacrd", "k\xc3\xa9y", "YAJe5bcZMoM="},
    };
    for (const Case &c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(EncryptString(plain, key), QString::fromLatin1(c.cipher)) << c.plain;
        EXPECT_EQ(DecryptString(QString::fromLatin1(c.cipher), key), plain);
    }
}

TEST_F(StringCipher, DecryptReturnsWhatItCannotDecodeUnchanged)
{
    for (const char *text : {"Hello!", "abc?", "plain text.", "QUJD=QUJD", "a", "$$", "=="})
        EXPECT_EQ(DecryptString(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
    EXPECT_EQ(DecryptString(QString::fromUtf8("héllo")), QString::fromUtf8("héllo"));

    // Letters and digits only are base64: decoded and decrypted, not returned.
    const QString letters = QStringLiteral("Hello123");
    EXPECT_NE(DecryptString(letters), letters);
    EXPECT_EQ(DecryptString(letters).size(), 6);

    // Blanks, line breaks and the other skipped characters are ignored.
    const QString cipher = EncryptString(QStringLiteral("password"));
    QString spaced = cipher;
    spaced.insert(4, QStringLiteral("\r\n ${}"));
    EXPECT_EQ(DecryptString(spaced), QStringLiteral("password"));
}

TEST_F(StringCipher, MissingMachineKey)
{
    SetMachineCipherKey(QString());
    EXPECT_THROW(EncryptString(QStringLiteral("x")), EMachineSettingMissing);
    EXPECT_EQ(DecryptString(QStringLiteral("QUJD")), QStringLiteral("QUJD"));
    EXPECT_EQ(DecryptString(EncryptString(QStringLiteral("x"), QStringLiteral("k")), QStringLiteral("k")),
              QStringLiteral("x"));
}
