#include "XmlLimits.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace korv {

namespace {

// Whether the attribute whose "=" is at `at` declares a namespace: its name
// (before the "=", blanks allowed) is "xmlns" or starts with "xmlns:".
bool DeclaresNamespace(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end > 0 && text[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && !text[start - 1].isSpace() && text[start - 1] != u'"' && text[start - 1] != u'\'')
        --start;
    const QStringView name = text.mid(start, end - start);
    return name == u"xmlns" || name.startsWith(u"xmlns:");
}

// The first start tag past what XmlLimits.h allows of its attributes: more
// than MaxXmlAttributes of them, or a namespace name longer than
// MaxXmlNamespaceLength. Counts the "=" outside quotes of each start tag and
// measures the quoted value after each namespace declaration's, skipping
// comments, CDATA sections, processing instructions and end tags; stops at
// any other "<!", which the reader refuses or reads as it must.
struct StartTagFault {
    qsizetype at = -1;  // where the tag begins; -1: none
    QString reason;
};

StartTagFault FirstFaultyStartTag(QStringView text)
{
    const auto skipPast = [&text](qsizetype from, QStringView end) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? text.size() : at + end.size();
    };
    qsizetype i = text.indexOf(u'<');
    while (i >= 0 && i < text.size()) {
        const QChar kind = i + 1 < text.size() ? text[i + 1] : QChar();
        qsizetype next;
        if (kind == u'!') {
            const QStringView rest = text.mid(i);
            if (rest.startsWith(u"<!--"))
                next = skipPast(i + 4, u"-->");
            else if (rest.startsWith(u"<![CDATA["))
                next = skipPast(i + 9, u"]]>");
            else
                return {};
        } else if (kind == u'?') {
            next = skipPast(i + 2, u"?>");
        } else if (kind == u'/') {
            next = skipPast(i + 2, u">");
        } else {
            int count = 0;
            QChar quote;
            qsizetype valueStart = -1;  // of a namespace name
            bool namespaceValue = false;
            next = i + 1;
            for (; next < text.size(); ++next) {
                const QChar c = text[next];
                if (!quote.isNull()) {
                    if (c == quote) {
                        quote = QChar();
                        namespaceValue = false;
                    } else if (namespaceValue && next - valueStart >= MaxXmlNamespaceLength) {
                        return {i, QStringLiteral("a namespace name is longer than %1 characters")
                                       .arg(MaxXmlNamespaceLength)};
                    }
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                    valueStart = next + 1;
                } else if (c == u'=') {
                    if (++count > MaxXmlAttributes)
                        return {i, QStringLiteral("an element has more than %1 attributes").arg(MaxXmlAttributes)};
                    namespaceValue = DeclaresNamespace(text, next);
                } else if (c == u'>') {
                    break;
                }
            }
        }
        i = next < text.size() ? text.indexOf(u'<', next) : -1;
    }
    return {};
}

// The encoding an XML declaration at the start names; "" when none.
QByteArray DeclaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QByteArray();
    // One per call: readers run on several threads at once.
    const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.first(qMin(bytes.size(), 1024))));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

} // namespace

QString DecodeXmlDocument(QByteArrayView bytes, QString *error)
{
    // Stateless: a sequence cut short at the end is an error, not dropped.
    constexpr auto flags = QStringConverter::Flag::Stateless;
    QStringDecoder decoder;
    if (const auto found = QStringConverter::encodingForData(bytes, u'<')) {
        decoder = QStringDecoder(*found, flags);
    } else {
        const QByteArray declared = DeclaredEncoding(bytes);
        decoder = declared.isEmpty() ? QStringDecoder(QStringConverter::Utf8, flags)
                                     : QStringDecoder(declared.constData(), flags);
        if (!decoder.isValid()) {
            *error = QStringLiteral("the encoding \"%1\" is not supported").arg(QString::fromLatin1(declared));
            return QString();
        }
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("the bytes are not in the encoding of the document");
        return QString();
    }
    return text;
}

QString XmlStartTagError(QStringView text)
{
    const StartTagFault fault = FirstFaultyStartTag(text);
    if (fault.at < 0)
        return QString();
    const qsizetype lineStart = text.lastIndexOf(u'\n', fault.at) + 1;
    return QStringLiteral("line %1, column %2: %3")
        .arg(text.left(fault.at).count(u'\n') + 1)
        .arg(fault.at - lineStart + 1)
        .arg(fault.reason);
}

QString TXmlNamespaceScope::Enter(const QXmlStreamNamespaceDeclarations &declarations)
{
    m_declared.push_back(int(declarations.size()));
    m_inScope += int(declarations.size());
    if (m_inScope > MaxXmlNamespaceDeclarations)
        return QStringLiteral("more than %1 namespace declarations are in scope").arg(MaxXmlNamespaceDeclarations);
    for (const QXmlStreamNamespaceDeclaration &declaration : declarations) {
        if (declaration.namespaceUri().size() > MaxXmlNamespaceLength)
            return QStringLiteral("a namespace name is longer than %1 characters").arg(MaxXmlNamespaceLength);
    }
    return QString();
}

void TXmlNamespaceScope::Leave()
{
    if (m_declared.empty())
        return;
    m_inScope -= m_declared.back();
    m_declared.pop_back();
}

} // namespace korv
