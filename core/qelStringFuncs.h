#pragma once

#include "DateTime.h"

#include <QString>

namespace korv {

// Text helpers shared by every part of the program. They treat text as 8-bit
// text: upper- and lower-casing change only the ASCII letters A-Z and a-z,
// every other character passes through as it is.

qsizetype CountChar(const QString &text, QChar c);
// Exactly a to z become A to Z.
QString UpperCase(QString text);
// Without the characters up to the blank (code 32) at both ends.
QString TrimText(const QString &text);
// Compares two texts upper-cased as UpperCase does, character by character
// (below 0, 0 or above 0).
int CompareTextAscii(const QString &a, const QString &b);

// Letters that start a word upper-cased, the rest lower-cased; a final "'s"
// stays lower-case ("JOHN'S" gives "John's").
QString ProperCaseWord(const QString &text);
// Blank-separated words through ProperCaseWord; words that are mostly dots
// ("u.s.", "st.") and one-letter words are upper-cased. Runs of blanks shrink.
QString ProperCaseWords(const QString &text);

QString StripGuidBraces(const QString &text);
QString AddGuidBraces(const QString &text);
// "" stays "", one to four characters give "XXXX", longer texts keep their
// last four characters and show "x" for the others.
QString MaskAllButLastFour(const QString &text);
QString TrimTrailingLineBreaks(const QString &text);

// "yyyy-mm-dd" optionally followed by "T" or a blank and "hh:nn[:ss]".
// Throws korv::Exception for a text that does not fit.
TDateTime ParseIsoDateTime(const QString &text);
QString FormatIsoDateTime(TDateTime value); // "yyyy-mm-ddThh:nn:ss"
QString FormatIsoDate(TDateTime value);     // "yyyy-mm-dd"
// "m/d/yyyy" optionally followed by a time; 0 for an empty text. Throws
// korv::Exception for any other text that does not fit.
TDateTime ParseUSDate(const QString &text);

bool IsVowel(QChar c);
QString PluralOf(const QString &word);
QString SingularOf(const QString &word);
// Sets symbols (characters outside "A".."z" other than blanks and digits)
// apart by blanks.
QString SpaceSymbols(const QString &text);
QString DigitsOnly(const QString &text);
QString StripNonAscii(const QString &text);
// Two characters are a state code and upper-cased; anything else longer is
// proper-cased.
QString FormatStateText(const QString &text);
// The digits grouped with "-" ("800-555-1234", "1-800-555-1234"); texts of
// fewer than seven digits come back unchanged.
QString FormatPhoneNumber(const QString &text);
// First letter of each word upper-cased, the rest lower-cased; leading
// blanks dropped and runs of blanks reduced to one.
QString CapitalizeWords(const QString &text);
QString CollapseBlanks(const QString &text);

// The string cipher: Twofish keyed by the RIPEMD-256 digest of the key text
// (the default cipher key when the key is empty), cipher text as long as the
// plain text, returned in base64. EncryptString passes cipher errors on;
// DecryptString never throws and returns what it cannot decode unchanged.
QString EncryptString(const QString &text, const QString &key = QString());
QString DecryptString(const QString &text, const QString &key = QString());

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
QString NewGuidString();

// "4.7 Kohms"; the scaled value and the unit name are also handed back.
QString FormatOhms(double value, double &scaledValue, QString &unitName);
// "1 byte", "0 bytes", "1.5 kilobytes", up to "tarabyte".
QString FormatByteSize(qint64 bytes);
// "999 milliseconds", "1 minute, 1 second", up to years.
QString FormatDuration(qint64 milliseconds);

} // namespace korv
