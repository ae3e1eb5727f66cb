#include "LookalikeNames.h"

#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace korv::testsvc {

namespace {

struct SpoofCheckerDeleter {
    void operator()(USpoofChecker *checker) const { uspoof_close(checker); }
};

// One checker for the process: it only reads its data once opened, and ICU
// lets threads share a checker that way.
const USpoofChecker &SpoofChecker()
{
    static const std::unique_ptr<USpoofChecker, SpoofCheckerDeleter> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, SpoofCheckerDeleter> opened(uspoof_open(&status));
        if (U_FAILURE(status) || !opened)
            throw std::runtime_error(std::string("ICU's spoof checker could not be opened: ") + u_errorName(status));
        return opened;
    }();
    return *checker;
}

QString Skeleton(const QString &text)
{
    const icu::UnicodeString in(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    uspoof_getSkeletonUnicodeString(&SpoofChecker(), 0, in, out, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU could not find a name's skeleton: ") + u_errorName(status));
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

// The letters, digits and symbols of the text without their marks: what is
// left once accents, blanks and punctuation, which tell no name from
// another at a glance, are gone. A name of nothing else keeps its
// punctuation.
QString Bare(const QString &text)
{
    // Compatibility forms read as their letters: "ª" as "a", "¹" as "1".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare, unmarked;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const char32_t c = decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size()
                               ? QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1))
                               : decomposed.at(i).unicode();
        const QString character = QString::fromUcs4(&c, 1);
        i += character.size() - 1;
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Format:
            continue;
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            unmarked += character;
            continue;
        default:
            unmarked += character;
            bare += character;
        }
    }
    return bare.isEmpty() ? unmarked : bare;
}

// Signs of Windows-1252 that read as a letter in a name, where neither a
// compatibility form nor the confusable skeleton says so.
QString LetterReadings(const QString &text)
{
    static const struct {
        char16_t sign;
        char16_t letter; // 0: read as nothing
    } readings[] = {
        {u'\u00b0', u'o'}, // degree sign
        {u'\u00a6', u'l'}, // broken bar
        {u'\u00a1', u'i'}, // inverted exclamation mark
        {u'\u00a2', u'c'}, // cent sign
        {u'\u00a5', u'Y'}, // yen sign
        {u'\u00a3', u'L'}, // pound sign
        {u'\u20ac', u'E'}, // euro sign
        {u'\u2020', u't'}, // dagger
        {u'\u02c6', 0},    // modifier circumflex
    };
    QString read;
    read.reserve(text.size());
    for (const QChar c : text) {
        const auto reading = std::find_if(std::begin(readings), std::end(readings),
                                          [c](const auto &r) { return r.sign == c.unicode(); });
        if (reading == std::end(readings))
            read += c;
        else if (reading->letter)
            read += QChar(reading->letter);
    }
    return read;
}

QString Key(const QString &name)
{
    return Bare(Skeleton(Bare(LetterReadings(name)))).toCaseFolded();
}

} // namespace

QStringList LookalikeKeys(const QString &name)
{
    QStringList keys{Key(name)};
    if (const QString folded = Key(name.toCaseFolded()); folded != keys.front())
        keys << folded;
    return keys;
}

} // namespace korv::testsvc
