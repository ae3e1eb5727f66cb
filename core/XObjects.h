#pragma once

#include "OwnedList.h"
#include "XmlDocument.h"

#include <QObject>

#include <memory>
#include <type_traits>
#include <vector>

namespace korv {

// Base of the cached client-side models. An object saves its properties
// (Q_PROPERTY) as one XML element named after its class without the first
// letter ("TkxProductCategory" -> "kxProductCategory"), in alphabetical order
// of the property names. Properties holding a TXObject become child elements
// with an extra attribute "Name"; numbers, Booleans ("-1"/"0"), enums, sets,
// floating-point values ("." as decimal point, whatever the locale) and
// strings become attributes; other kinds are skipped.
//
// Loading fills the existing sub-objects (descendants create them in their
// constructors) and never creates them. A value that cannot be converted or
// is out of the property's range raises korv::Exception ("Range check error"
// for the latter); properties read before keep their new values.
class TXObject : public QObject {
    Q_OBJECT
public:
    explicit TXObject(QObject *parent = nullptr);

    virtual bool LoadFromNode(const TXmlElement *element);
    // Creates the object's element under parent when there is anything to
    // write and returns it in element (else nullptr).
    virtual bool SaveToNode(TXmlElement *parent, TXmlElement *&element);

    QString ElementName() const;
};

// A list of objects: its own properties as for an object, then one child
// element per item. Loading clears the list and creates one item per child
// element.
class TXList : public TXObject {
    Q_OBJECT
public:
    explicit TXList(QObject *parent = nullptr);

    virtual TXObject *NewItem() = 0; // creates, appends and returns an item
    virtual TXObject *GetItem(int position) const = 0;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;

    bool LoadFromNode(const TXmlElement *element) override;
    bool SaveToNode(TXmlElement *parent, TXmlElement *&element) override;
};

// A list that owns items of one class. A concrete list derives from it and
// declares Q_OBJECT; one whose items know their list overrides NewItem.
template <class T>
class TXObjectList : public TXList {
public:
    using TXList::TXList;

    TXObject *NewItem() override
    {
        static_assert(std::is_base_of_v<TXObject, T>);
        return m_items.Append(std::make_unique<T>());
    }
    // Raises "List index out of bounds (%d)" outside 0..GetCount-1.
    TXObject *GetItem(int position) const override { return Items(position); }
    int GetCount() const override { return m_items.Count(); }
    void Clear() override { m_items.Clear(); }

    T *Items(int position) const { return m_items.At(position); }
    T *Add() { return static_cast<T *>(NewItem()); }
    void SetCapacity(int capacity) { m_items.SetCapacity(capacity); }
    int Capacity() const { return m_items.Capacity(); }

protected:
    TOwnedList<T> m_items;
};

} // namespace korv
