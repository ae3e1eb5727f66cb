#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace korv {

// One element of an XML document: its attributes in the order they were
// first set and its child elements in document order. Text content is not
// kept; the documents the program writes have none. Destroying a tree of any
// depth uses no recursion.
class TXmlElement {
public:
    explicit TXmlElement(QString name, TXmlElement *parent = nullptr);
    ~TXmlElement();
    TXmlElement(const TXmlElement &) = delete;
    TXmlElement &operator=(const TXmlElement &) = delete;

    const QString &Name() const { return m_name; }
    TXmlElement *Parent() const { return m_parent; }

    bool HasAttribute(const QString &name) const;
    QString Attribute(const QString &name) const; // "" when absent
    // Replaces the value of an existing attribute in place, else appends.
    void SetAttribute(const QString &name, const QString &value);
    const QList<std::pair<QString, QString>> &Attributes() const { return m_attributes; }

    TXmlElement *AddChild(const QString &name);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TXmlElement *Child(int index) const { return m_children.at(static_cast<std::size_t>(index)).get(); }
    TXmlElement *FirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }

private:
    friend class TXmlDocument;
    QString m_name;
    TXmlElement *m_parent;
    QList<std::pair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<TXmlElement>> m_children;
};

// An XML 1.0 document held as a tree of elements, written in UTF-8 with the
// declaration 'version="1.0" encoding="utf-8"' and no indentation.
class TXmlDocument {
public:
    // Elements nested deeper than this are refused when loading; the
    // documents the program writes nest a few levels.
    static constexpr int MaxDepth = 256;

    TXmlDocument() = default;
    TXmlDocument(const TXmlDocument &) = delete;
    TXmlDocument &operator=(const TXmlDocument &) = delete;

    // Replaces the whole document by an empty root element of that name.
    TXmlElement *CreateRoot(const QString &name);
    TXmlElement *Root() const { return m_root.get(); }

    // Raises korv::Exception when a text cannot be written as XML.
    QByteArray ToXml() const;
    // Raises korv::Exception, naming line and column, for text that is not
    // well-formed XML or nests deeper than MaxDepth; the document is
    // unchanged then.
    void LoadXml(const QByteArray &xml);

    // Written atomically: a failed save leaves the old file.
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);

private:
    std::unique_ptr<TXmlElement> m_root;
};

} // namespace korv
