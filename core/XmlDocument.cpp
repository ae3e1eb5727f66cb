#include "XmlDocument.h"

#include "AtomicFile.h"
#include "Exception.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace korv {
namespace {

void WriteElement(QXmlStreamWriter &writer, const TXmlElement &element)
{
    writer.writeStartElement(element.Name());
    for (const auto &[name, value] : element.Attributes())
        writer.writeAttribute(name, value);
    for (int i = 0; i < element.ChildCount(); ++i)
        WriteElement(writer, *element.Child(i));
    writer.writeEndElement();
}

} // namespace

TXmlElement::TXmlElement(QString name, TXmlElement *parent) : m_name(std::move(name)), m_parent(parent) {}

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
    WriteElement(writer, *m_root);
    if (writer.hasError())
        throw Exception(QStringLiteral("The document holds text that cannot be written as XML."));
    return xml + body;
}

void TXmlDocument::LoadXml(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    std::unique_ptr<TXmlElement> root;
    TXmlElement *current = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.qualifiedName().toString();
            if (!current) {
                root = std::make_unique<TXmlElement>(name);
                current = root.get();
            } else {
                current = current->AddChild(name);
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                current->m_attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current->Parent();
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray xml = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    try {
        LoadXml(xml);
    } catch (Exception &e) {
        e.SetMessage(QStringLiteral("%1: %2").arg(fileName, e.Message()));
        throw;
    }
}

} // namespace korv
