#include "VisibleText.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <utility>

namespace korv {

namespace {

// Characters ignored by default or drawn blank that their category does
// not give away (letters and symbols by category, or spacing ones).
constexpr std::array<std::pair<char32_t, char32_t>, 13> BlankRanges = {{
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
    {0x2800, 0x2800},    // braille pattern blank
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // byte-order mark
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFF8},    // unassigned specials
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical format controls
    {0xE0000, 0xE0FFF},  // tags and variation selectors supplement
}};

} // namespace

bool DrawsNothing(char32_t character)
{
    if (std::any_of(BlankRanges.begin(), BlankRanges.end(),
                    [character](const auto &range) { return character >= range.first && character <= range.second; }))
        return true;
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

std::optional<char32_t> FirstCharacterDrawingNothing(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t character = CharacterAt(text, i);
        if (DrawsNothing(character))
            return character;
        if (character > 0xFFFF)
            ++i;
    }
    return std::nullopt;
}

char32_t CharacterAt(QStringView text, qsizetype index)
{
    const QChar unit = text[index];
    if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[index + 1]);
    // A lone surrogate stands for itself, which counts as drawing nothing.
    return unit.unicode();
}

QString FoldedWhiteSpace(const QString &text)
{
    return text.simplified();
}

QString CodePointName(char32_t character)
{
    return QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace korv
