#pragma once

// What our readers of outside XML (the XML tree reader, the SOAP message)
// accept beyond well-formedness, so that QXmlStreamReader stays linear in
// its input: it compares each attribute of a tag with all before it, and
// looks each prefix up among all namespace declarations in scope, comparing
// namespace names in full.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QXmlStreamNamespaceDeclaration>

#include <vector>

namespace korv {

// Attributes of one element, namespace declarations included.
inline constexpr int MaxXmlAttributes = 256;
// Namespace declarations in scope at once (of the element and all around it).
inline constexpr int MaxXmlNamespaceDeclarations = 256;
// Characters of one namespace name.
inline constexpr int MaxXmlNamespaceLength = 256;

// The text of a document received as bytes, decoded as QXmlStreamReader
// decodes bytes (a byte order mark, UTF-16 or UTF-32 by the first
// character, else the encoding the declaration names, else UTF-8), so that
// the text can be checked before it is read. On an unknown encoding or
// bytes not in it, returns "" and sets *error.
QString DecodeXmlDocument(QByteArrayView bytes, QString *error);

// "line L, column C: an element has more than 256 attributes" for the first
// start tag past MaxXmlAttributes, or "line L, column C: a namespace name is
// longer than 256 characters" for the first past MaxXmlNamespaceLength; ""
// when there is none. Checked before reading, since the reader reads a whole
// tag, spending the square of its attributes and copying its namespace
// names, before it hands the tag over.
QString XmlStartTagError(QStringView text);

// Counts the namespace declarations in scope as elements open and close.
class TXmlNamespaceScope {
public:
    // Enters an element with these declarations of its own; the reason
    // when that passes a limit, else "".
    QString Enter(const QXmlStreamNamespaceDeclarations &declarations);
    void Leave();

private:
    std::vector<int> m_declared; // by open element
    int m_inScope = 0;
};

} // namespace korv
