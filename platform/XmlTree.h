#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korv {

// One element of a small XML document with text content, as exchanged with
// outside programs: its name, attributes, text and child elements in
// document order. Look-ups by name ignore case.
class TXmlNode {
public:
    explicit TXmlNode(QString name, QString text = QString()) : m_name(std::move(name)), m_text(std::move(text)) {}
    TXmlNode(const TXmlNode &) = delete;
    TXmlNode &operator=(const TXmlNode &) = delete;

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    // The element's own character data (whitespace between child elements dropped).
    const QString &Text() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }

    QString Attribute(const QString &name) const; // "" when absent
    void SetAttribute(const QString &name, const QString &value);
    // SetAttribute for each in turn, in time linear in their number.
    void SetAttributes(const QList<std::pair<QString, QString>> &attributes);
    // Replaces the attributes with these, names that differ only in case
    // kept apart (Attribute() then gives the first of them).
    void SetAttributesAsWritten(QList<std::pair<QString, QString>> attributes) { m_attributes = std::move(attributes); }
    const QList<std::pair<QString, QString>> &Attributes() const { return m_attributes; }

    int ChildCount() const { return int(m_children.size()); }
    TXmlNode *Child(int index) const { return m_children.at(std::size_t(index)).get(); }
    TXmlNode *FirstChild(const QString &name) const; // nullptr when none
    // The text of the first child of that name; "" when there is none.
    QString ChildText(const QString &name) const;
    TXmlNode *AddChild(const QString &name, const QString &text = QString());
    TXmlNode *AddChild(std::unique_ptr<TXmlNode> child);
    std::unique_ptr<TXmlNode> TakeChild(int index);
    void RemoveChildren(const QString &name);
    std::unique_ptr<TXmlNode> Clone() const;

    // The element written out, and what stands between its tags.
    QString OuterXml() const;
    QString InnerXml() const;

private:
    QString m_name;
    QString m_text;
    QList<std::pair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<TXmlNode>> m_children;
};

// Escapes the four characters that qbXML and our other peers escape in
// text and attribute values: " & < >. A character XML 1.0 cannot carry (a
// control other than tab, line feed and return, U+FFFE, U+FFFF, a lone
// surrogate) becomes a blank, so the document stays well-formed.
QString XmlEscape(const QString &text);

// Reads a document and gives its root element, in time linear in its size.
// A document type declaration is refused (nothing of an outside document is
// read or expanded), and so are nesting deeper than maxDepth and what passes
// the limits of XmlLimits.h (attributes of an element, namespace
// declarations); raises korv::Exception with line and column for those and
// for text that is not well-formed. Attribute names that differ only in
// case become one attribute with the last value, unless they are asked for
// as written (for a reader that must see both).
enum class TXmlAttributeNames { FoldCase, AsWritten };
std::unique_ptr<TXmlNode> ParseXmlTree(const QString &text, int maxDepth = 64,
                                       TXmlAttributeNames names = TXmlAttributeNames::FoldCase);

// Reads a document as ParseXmlTree does, within the same limits, but hands
// each element that closes at `depth` (the root's children are at 2) to
// `take`, with its open ancestors (the root first), and drops it: an answer
// of thousands of records is never held whole. Gives the root with what is
// left. An exception of `take` ends the reading.
using TXmlElementTaker = std::function<void(const std::vector<TXmlNode *> &ancestors, const TXmlNode &element)>;
std::unique_ptr<TXmlNode> ParseXmlTreeHandingOver(const QString &text, int depth, const TXmlElementTaker &take,
                                                  int maxDepth = 64);

} // namespace korv
