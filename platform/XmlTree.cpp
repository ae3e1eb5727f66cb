/*
 * Holds XML documents as trees of owned nodes, which InnerXml and OuterXml write out and a
 * streaming parser builds. Both public readers lead to ParseTree, which checks the start tags of
 * the whole text first, then follows the reader's tokens with two stacks in step: the open
 * elements and the text gathered for each. A node joins its parent when its tag opens and gets its
 * text when it closes. With a hand-over depth set, elements closing there go to a callback and are
 * dropped from the tree.
 */
#include "XmlTree.h"

#include "Exception.h"
#include "XmlLimits.h"

#include <QHash>
#include <QXmlStreamReader>

namespace korv {

QString TXmlNode::Attribute(const QString &name) const
{
    for (const auto &[key, value] : m_attributes)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

void TXmlNode::SetAttribute(const QString &name, const QString &value)
{
    // A match keeps the spelling already stored and changes the value alone: ID with "1" followed
    // by id with "2" leaves ID with "2".
    for (auto &attribute : m_attributes)
        if (attribute.first.compare(name, Qt::CaseInsensitive) == 0) {
            attribute.second = value;
            return;
        }
    m_attributes.append({name, value});
}

void TXmlNode::SetAttributes(const QList<std::pair<QString, QString>> &attributes)
{
    // A few are quicker compared than hashed.
    if (m_attributes.size() + attributes.size() <= 16) {
        for (const auto &[name, value] : attributes)
            SetAttribute(name, value);
        return;
    }
    // Positions are stored rather than pointers because append may move the list's storage.
    QHash<QString, qsizetype> indexes; // by case-folded name
    indexes.reserve(m_attributes.size() + attributes.size());
    for (qsizetype i = 0; i < m_attributes.size(); ++i)
        indexes.insert(m_attributes[i].first.toCaseFolded(), i);
    for (const auto &attribute : attributes) {
        const QString key = attribute.first.toCaseFolded();
        const auto found = indexes.constFind(key);
        if (found != indexes.constEnd()) {
            m_attributes[*found].second = attribute.second;
        } else {
            // Recording the new position lets a later name in the same batch that differs only in
            // case find this one and overwrite its value.
            indexes.insert(key, m_attributes.size());
            m_attributes.append(attribute);
        }
    }
}

TXmlNode *TXmlNode::FirstChild(const QString &name) const
{
    for (const auto &child : m_children)
        if (child->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

QString TXmlNode::ChildText(const QString &name) const
{
    const TXmlNode *child = FirstChild(name);
    return child ? child->m_text : QString();
}

TXmlNode *TXmlNode::AddChild(const QString &name, const QString &text)
{
    return AddChild(std::make_unique<TXmlNode>(name, text));
}

TXmlNode *TXmlNode::AddChild(std::unique_ptr<TXmlNode> child)
{
    // Each node has its own allocation, so the returned pointer stays valid when the vector grows;
    // ParseTree relies on this for its stack of open elements.
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

std::unique_ptr<TXmlNode> TXmlNode::TakeChild(int index)
{
    // at() throws std::out_of_range for a bad index, before erase could be given one.
    auto child = std::move(m_children.at(std::size_t(index)));
    m_children.erase(m_children.begin() + index);
    return child;
}

void TXmlNode::RemoveChildren(const QString &name)
{
    std::erase_if(m_children, [&](const auto &child) { return child->m_name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::unique_ptr<TXmlNode> TXmlNode::Clone() const
{
    auto copy = std::make_unique<TXmlNode>(m_name, m_text);
    copy->m_attributes = m_attributes;
    for (const auto &child : m_children)
        copy->m_children.push_back(child->Clone());
    return copy;
}

QString TXmlNode::InnerXml() const
{
    // The text goes ahead of all children, since a node does not record where its pieces stood:
    // text a, child b, text c is written as ac followed by b.
    QString xml = XmlEscape(m_text);
    for (const auto &child : m_children)
        xml += child->OuterXml();
    return xml;
}

QString TXmlNode::OuterXml() const
{
    QString xml = u'<' + m_name;
    for (const auto &[key, value] : m_attributes)
        xml += QStringLiteral(" %1=\"%2\"").arg(key, XmlEscape(value));
    return xml + u'>' + InnerXml() + QStringLiteral("</") + m_name + u'>';
}

QString XmlEscape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A proper pair is copied whole and its second half skipped; otherwise the surrogate test
        // below would turn both halves into blanks.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            escaped += c;
            escaped += text.at(++i);
            continue;
        }
        // Characters XML 1.0 cannot carry, not even as references: a reader
        // refuses the whole document for one of them.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            escaped += u' ';
            continue;
        }
        switch (u) {
        case '"': escaped += QStringLiteral("&quot;"); break;
        case '&': escaped += QStringLiteral("&amp;"); break;
        case '<': escaped += QStringLiteral("&lt;"); break;
        case '>': escaped += QStringLiteral("&gt;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

namespace {

std::unique_ptr<TXmlNode> ParseTree(const QString &text, int maxDepth, TXmlAttributeNames names, int handOverDepth,
                                    const TXmlElementTaker &take)
{
    if (const QString error = XmlStartTagError(text); !error.isEmpty())
        throw Exception(QStringLiteral("XML error at ") + error);
    QXmlStreamReader reader(text);
    std::unique_ptr<TXmlNode> root;
    std::vector<TXmlNode *> open;
    // The text of each open element, gathered piece by piece (comments,
    // CDATA sections and processing instructions split it) and given to the
    // element when it closes, so that reading stays linear in the input.
    std::vector<QString> texts;
    TXmlNamespaceScope namespaces;
    const auto fail = [&reader](const QString &what) {
        throw Exception(QStringLiteral("XML error at line %1, column %2: %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(what));
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("a document type declaration is not accepted"));
            break;
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("unknown entity \"%1\"").arg(reader.name().toString()));
            break;
        case QXmlStreamReader::StartElement: {
            // The new element is not in open yet, so with maxDepth 64 the 64th level passes with
            // 63 open and the 65th fails.
            if (int(open.size()) >= maxDepth)
                fail(QStringLiteral("elements nest deeper than %1 levels").arg(maxDepth));
            if (const QString error = namespaces.Enter(reader.namespaceDeclarations()); !error.isEmpty())
                fail(error);
            // name() leaves out the element's namespace prefix, while attributes keep theirs
            // through qualifiedName().
            auto node = std::make_unique<TXmlNode>(reader.name().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            QList<std::pair<QString, QString>> read;
            read.reserve(attributes.size());
            for (const QXmlStreamAttribute &attribute : attributes)
                read.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            if (names == TXmlAttributeNames::AsWritten)
                node->SetAttributesAsWritten(std::move(read));
            else
                node->SetAttributes(read);
            TXmlNode *added = open.empty() ? (root = std::move(node)).get() : open.back()->AddChild(std::move(node));
            open.push_back(added);
            texts.emplace_back();
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                TXmlNode *closed = open.back();
                QString &text = texts.back();
                // Line breaks and indentation around children are dropped, but an element without
                // children keeps text made of blanks alone.
                if (closed->ChildCount() > 0 && text.trimmed().isEmpty())
                    text.clear();
                // Appending may leave spare capacity, which the node would otherwise share and
                // keep.
                text.squeeze();
                closed->SetText(text);
                open.pop_back();
                // The closing element has already left open, hence the + 1: a child of the root
                // leaves size 1 and matches depth 2. A depth of 0 never matches, which turns
                // handing over off.
                if (take && int(open.size()) + 1 == handOverDepth) {
                    take(open, *closed);
                    // The closed element is its parent's last child, as children are appended in
                    // document order. Discarding the result destroys it, so take must not keep the
                    // reference.
                    open.back()->TakeChild(open.back()->ChildCount() - 1);
                }
                texts.pop_back();
                // Without a Leave for each Enter, declarations of closed elements would go on
                // counting towards the limit.
                namespaces.Leave();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!texts.empty())
                texts.back() += reader.text();
            break;
        default:
            break;
        }
    }
    // An error also makes atEnd() true, so malformed input ends the loop early and is reported
    // here; the partial tree is freed as the exception leaves.
    if (reader.hasError())
        fail(reader.errorString());
    if (!root)
        fail(QStringLiteral("no root element"));
    return root;
}

} // namespace

std::unique_ptr<TXmlNode> ParseXmlTree(const QString &text, int maxDepth, TXmlAttributeNames names)
{
    return ParseTree(text, maxDepth, names, 0, {});
}

std::unique_ptr<TXmlNode> ParseXmlTreeHandingOver(const QString &text, int depth, const TXmlElementTaker &take,
                                                  int maxDepth)
{
    // At depth 1 the root itself would be handed over, with no open parent left to take it from.
    if (depth < 2)
        throw Exception(QStringLiteral("Only elements below the root are handed over."));
    return ParseTree(text, maxDepth, TXmlAttributeNames::FoldCase, depth, take);
}

} // namespace korv
