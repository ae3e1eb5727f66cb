#pragma once

#include <QString>

#include <optional>

namespace korv {

// The cipher manager behind the string cipher, in place of the remoting
// library's: Twofish keyed by the RIPEMD-256 digest of the key text, cipher
// text as long as the plain text (8-bit), in base64. The program's stored
// passwords use it through EncryptString and DecryptString; the set-up uses
// it directly, without the client's code.
//
// Passes cipher errors on.
QString CipherEncryptString(const QString &text, const QString &key);
// Nothing when the text is not base64 as the cipher's decoder reads it
// (blanks and a few punctuation characters skipped, padding ends the data).
std::optional<QString> CipherDecryptString(const QString &text, const QString &key);

} // namespace korv
