#pragma once

// Text that reads as it is: names shown to others must not hold characters
// that draw nothing (so "Pa\u00adt" cannot pass for "Pat"), nor runs of
// white space that push the rest of a name out of sight.

#include <QString>
#include <QStringView>

#include <optional>

namespace korv {

// Whether the character draws nothing where text is shown: control, format
// (soft hyphen, zero-width and direction marks, the byte-order mark), line
// and paragraph separators, combining marks, the Hangul and halfwidth
// fillers, the braille blank, variation selectors and other characters that
// are ignored by default, unassigned code points and lone surrogates.
bool DrawsNothing(char32_t character);

// The character that starts at the index (a lone surrogate as itself).
char32_t CharacterAt(QStringView text, qsizetype index);

// The first character of the text that draws nothing.
std::optional<char32_t> FirstCharacterDrawingNothing(QStringView text);

// The text with each run of white space (of any kind) one space and none at
// its ends.
QString FoldedWhiteSpace(const QString &text);

// "U+00AD", as a sentence names a character.
QString CodePointName(char32_t character);

} // namespace korv
