/*
 * Converts between UTF-16 text and Windows-1252 bytes, one code unit to one byte, so lengths match
 * both ways. Encoding searches the table for 0x80 to 0x9F by value and decoding indexes it by
 * byte, so one table keeps the two directions in step.
 */
#include "Windows1252.h"

#include <array>

namespace korv {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char EncodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The position gives the byte: U+2013 stands at index 22, so it becomes 0x80 + 22 = 0x96.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

std::optional<char32_t> FirstOutsideWindows1252(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A real question mark also encodes to '?', so it is ruled out first.
        if (c != u'?' && EncodeChar(c) == '?') {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                return QChar::surrogateToUcs4(c, text[i + 1].unicode());
            return c;
        }
    }
    return std::nullopt;
}

QByteArray ToWindows1252(const QString &text)
{
    QByteArray result;
    // A surrogate pair is two units and so becomes two question marks.
    result.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = EncodeChar(text[i].unicode());
    return result;
}

QString FromWindows1252(const char *data, qsizetype size)
{
    QString result(size, Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < size; ++i) {
        // Where char is signed, 0x80 would read as -128 and miss the table range.
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHigh[byte - 0x80]) : QChar(byte);
    }
    return result;
}

QString FromWindows1252(const QByteArray &bytes)
{
    return FromWindows1252(bytes.constData(), bytes.size());
}

} // namespace korv
