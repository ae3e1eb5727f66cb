/*
 * Checks in one forward scan whether a stored body has the strictly plain form, and cuts it into
 * its top elements. SplitWrittenBody calls the scanner once per top element; Element calls itself
 * for children and has each leaf's text judged by IsWrittenText. The first mismatch ends the scan
 * with false. The spans point into the caller's bytes, so those bytes must outlive them.
 */
#include "QBWrittenBody.h"

#include <QUtf8StringView>

namespace korv::testsvc {

namespace {

// Deeper bodies are read whole, as they always were (the reader has its own limit).
constexpr int MaxWrittenDepth = 32;

// Other references, such as "&apos;" or "&#10;", make the text refused.
constexpr const char *References[] = {"&amp;", "&lt;", "&gt;", "&quot;"};

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Text as XmlEscape writes it, which a reader gives back unchanged.
bool IsWrittenText(QByteArrayView text)
{
    bool ascii = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            qsizetype length = 0;
            for (const char *reference : References)
                if (text.sliced(i).startsWith(QByteArrayView(reference)))
                    length = QByteArrayView(reference).size();
            if (length == 0)
                return false;
            // The loop's own ++i takes the last step: for "&lt;" at 0, i becomes 3 here and 4
            // next.
            i += length - 1;
        } else if (c == '<' || c == '>' || c == '"' || (c < 0x20 && c != '\t' && c != '\n')) {
            // This covers a carriage return too, which an XML reader would turn into a newline.
            return false;
        } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            // EF BF BE and EF BF BF are U+FFFE and U+FFFF, which XML forbids; the mask matches
            // both.
            return false;
        } else if (c >= 0x80) {
            ascii = false;
        }
    }
    return ascii || QUtf8StringView(text).isValidUtf8();
}

class TScanner {
public:
    explicit TScanner(QByteArrayView text) : m_text(text) {}

    bool AtEnd() const { return m_at >= m_text.size(); }
    bool AtStartTag() const
    {
        return m_at + 1 < m_text.size() && m_text[m_at] == '<' && m_text[m_at + 1] != '/';
    }

    // One element from its start tag on.
    bool Element(int depth, TBodyElement *read)
    {
        if (depth > MaxWrittenDepth || !AtStartTag())
            return false;
        const qsizetype start = m_at++;
        const qsizetype nameStart = m_at;
        if (AtEnd() || !IsNameStart(m_text[m_at]))
            return false;
        while (!AtEnd() && IsNameChar(m_text[m_at]))
            ++m_at;
        const QByteArrayView name = m_text.sliced(nameStart, m_at - nameStart);
        // An attribute, a space or "/>" after the name ends the scan here.
        if (AtEnd() || m_text[m_at] != '>')
            return false;
        const qsizetype innerStart = ++m_at;
        bool leaf = true;
        if (AtStartTag()) {
            leaf = false;
            // Children are checked but not reported, hence the null pointer.
            while (AtStartTag())
                if (!Element(depth + 1, nullptr))
                    return false;
        } else {
            const qsizetype end = m_text.indexOf('<', m_at);
            if (end < 0 || !IsWrittenText(m_text.sliced(m_at, end - m_at)))
                return false;
            m_at = end;
        }
        const qsizetype innerEnd = m_at;
        // Text beside children fails here, since "</" must follow at once. The ">" test keeps
        // "</AB>" from closing "A".
        if (!m_text.sliced(m_at).startsWith("</") || !m_text.sliced(m_at + 2).startsWith(name) ||
            m_at + 2 + name.size() >= m_text.size() || m_text[m_at + 2 + name.size()] != '>')
            return false;
        // For "<A>x</A>" the inner text ends at 4, and 4 + 2 + 1 + 1 = 8 is the position after the
        // element.
        m_at += 2 + name.size() + 1;
        if (read)
            *read = {name, m_text.sliced(start, m_at - start), m_text.sliced(innerStart, innerEnd - innerStart), leaf};
        return true;
    }

private:
    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

bool SplitWrittenBody(QByteArrayView body, std::vector<TBodyElement> &elements)
{
    // An empty body gives true and no elements; after false the list may hold the elements read so
    // far.
    elements.clear();
    TScanner scanner(body);
    while (!scanner.AtEnd()) {
        TBodyElement element;
        if (!scanner.Element(1, &element))
            return false;
        elements.push_back(element);
    }
    return true;
}

QString WrittenText(QByteArrayView inner)
{
    QString text = QString::fromUtf8(inner);
    if (!inner.contains('&'))
        return text;
    // "&amp;" goes last: "&amp;lt;" must become "&lt;", and replacing it first would turn that
    // into "<".
    return text.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"))
        .replace(QLatin1StringView("&gt;"), QLatin1StringView(">"))
        .replace(QLatin1StringView("&quot;"), QLatin1StringView("\""))
        .replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
}

} // namespace korv::testsvc
