#include "XmlLimits.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace korv {

namespace {

// Where the first start tag with more than MaxXmlAttributes attributes
// begins (-1: none). Counts the "=" outside quotes of each start tag,
// skipping comments, CDATA sections, processing instructions and end tags;
// stops at any other "<!", which the reader refuses or reads as it must.
qsizetype TagWithTooManyAttributes(QStringView text)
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
                return -1;
        } else if (kind == u'?') {
            next = skipPast(i + 2, u"?>");
        } else if (kind == u'/') {
            next = skipPast(i + 2, u">");
        } else {
            int count = 0;
            QChar quote;
            next = i + 1;
            for (; next < text.size(); ++next) {
                const QChar c = text[next];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++count > MaxXmlAttributes)
                        return i;
                } else if (c == u'>') {
                    break;
                }
            }
        }
        i = next < text.size() ? text.indexOf(u'<', next) : -1;
    }
    return -1;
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

QString XmlAttributeCountError(QStringView text)
{
    const qsizetype at = TagWithTooManyAttributes(text);
    if (at < 0)
        return QString();
    const qsizetype lineStart = text.lastIndexOf(u'\n', at) + 1;
    return QStringLiteral("line %1, column %2: an element has more than %3 attributes")
        .arg(text.left(at).count(u'\n') + 1)
        .arg(at - lineStart + 1)
        .arg(MaxXmlAttributes);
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
