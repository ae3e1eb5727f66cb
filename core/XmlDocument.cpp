/*
 * Holds an XML document as a tree of owned elements and converts it to and from bytes and files.
 * Loading runs a stream reader over the bytes and grows a separate tree, using each element's
 * parent link to climb back at an end tag; the finished tree then becomes the document's. Saving
 * walks the tree with its own stack into a stream writer. The file methods only wrap these two
 * conversions, so format errors arise in ToXml and LoadXml.
 */
#include "XmlDocument.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "UserFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace korv {
namespace {

// Depth first with a stack of positions, so that no depth overflows the stack.
void WriteTree(QXmlStreamWriter &writer, const TXmlElement &root)
{
    // Each entry pairs a started element with the index of its next child. For a root with two
    // leaves, the root's index goes 0, 1, 2, and at 2 its end tag is written.
    std::vector<std::pair<const TXmlElement *, int>> open;
    const TXmlElement *next = &root;
    for (;;) {
        if (next) {
            writer.writeStartElement(next->Name());
            for (const auto &[name, value] : next->Attributes())
                writer.writeAttribute(name, value);
            open.emplace_back(next, 0);
        }
        // These names refer into the vector, so they are valid only until the next emplace_back or
        // pop_back. The index is therefore advanced before the child is pushed on the next pass.
        auto &[element, child] = open.back();
        if (child < element->ChildCount()) {
            next = element->Child(child++);
            continue;
        }
        writer.writeEndElement();
        open.pop_back();
        if (open.empty())
            return;
        next = nullptr;
    }
}

} // namespace

TXmlElement::TXmlElement(QString name, TXmlElement *parent) : m_name(std::move(name)), m_parent(parent) {}

TXmlElement::~TXmlElement()
{
    // Each element is emptied of its children before it is destroyed.
    std::vector<std::unique_ptr<TXmlElement>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<TXmlElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto &child : element->m_children)
            pending.push_back(std::move(child));
        element->m_children.clear();
    }
}

// Tells an absent attribute from one that is set to an empty text, which Attribute returns alike.
bool TXmlElement::HasAttribute(const QString &name) const
{
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

QString TXmlElement::Attribute(const QString &name) const
{
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return QString();
}

void TXmlElement::SetAttribute(const QString &name, const QString &value)
{
    for (auto &attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

// The returned pointer stays valid while siblings are added, because the vector moves only the
// owning pointers and not the elements.
TXmlElement *TXmlElement::AddChild(const QString &name)
{
    m_children.push_back(std::make_unique<TXmlElement>(name, this));
    return m_children.back().get();
}

TXmlElement *TXmlDocument::CreateRoot(const QString &name)
{
    m_root = std::make_unique<TXmlElement>(name);
    return m_root.get();
}

QByteArray TXmlDocument::ToXml() const
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    if (!m_root)
        return xml;
    QByteArray body;
    QXmlStreamWriter writer(&body);
    WriteTree(writer, *m_root);
    // The writer remembers an error, so one check after the whole tree is enough.
    if (writer.hasError())
        throw Exception(QStringLiteral("The document holds text that cannot be written as XML."));
    return xml + body;
}

void TXmlDocument::LoadXml(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // Names are kept as written and namespace declarations as attributes,
    // so that a document saves as it was loaded.
    reader.setNamespaceProcessing(false);
    std::unique_ptr<TXmlElement> root;
    TXmlElement *current = nullptr;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // With a limit of 256, the element at depth 256 is accepted and the next level raises.
            // The raised error makes atEnd true, which ends the loop and leads to the exception
            // below.
            if (++depth > MaxDepth) {
                reader.raiseError(QStringLiteral("elements are nested deeper than %1 levels").arg(MaxDepth));
                break;
            }
            const QString name = reader.qualifiedName().toString();
            if (!current) {
                root = std::make_unique<TXmlElement>(name);
                current = root.get();
            } else {
                current = current->AddChild(name);
            }
            // Appended directly, without the search SetAttribute makes: well-formed XML has no
            // attribute name twice in one element.
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                current->m_attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            break;
        }
        case QXmlStreamReader::EndElement:
            // The root's end tag sets this back to null. A second root element is a reader error,
            // so the tree is never started twice.
            current = current->Parent();
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        throw Exception(QStringLiteral("The XML is not well-formed (line %1, column %2): %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString()));
    }
    if (!root)
        throw Exception(QStringLiteral("The XML has no root element."));
    m_root = std::move(root);
}

void TXmlDocument::SaveToFile(const QString &fileName) const
{
    QString error;
    if (!WriteFileAtomically(fileName, ToXml(), &error))
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, error));
}

void TXmlDocument::LoadFromFile(const QString &fileName)
{
    QByteArray xml;
    QString reason;
    if (ReadUserFile(fileName, &xml, &reason) != UserFileRead::Read)
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    try {
        LoadXml(xml);
    } catch (Exception &e) {
        // The exception is caught by reference, so the plain rethrow carries the new message with
        // the file name in front.
        e.SetMessage(QStringLiteral("%1: %2").arg(fileName, e.Message()));
        throw;
    }
}

} // namespace korv
