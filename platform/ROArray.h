#pragma once

// Array classes. TROArray is the platform base; TROObjectArray (with the
// typed TROStructArray<T> over it) and TROSimpleArray<Kind> implement every
// array operation for structure arrays and for arrays of values. A generated array class derives from one of them
// and only adds its static `ClassInfo` (with ItemKind and ItemClass) and
// ClassType(), e.g.
//   class kxVehicleArray : public TROStructArray<kxVehicle> { ... };
//
// The storage is a sequence of places whose length (the capacity) is at least
// Count; Add grows it by Grow's rule, Resize and Delete set it exactly.

#include "ROBinSerializer.h"
#include "ROExceptions.h"
#include "ROSerializer.h"
#include "ROTypes.h"

#include <vector>

namespace korv {

class TROArray : public TROObject {
public:
    static const TROClassInfo ClassInfo;
    const TROClassInfo &ClassType() const override { return ClassInfo; }

    int Count() const { return m_count; }
    // Length of the storage (the capacity).
    int Capacity() const { return StorageLength(); }

    TROFieldKind GetItemType() const { return ClassType().ItemKind; }
    const TROClassInfo *GetItemClass() const { return ClassType().ItemClass; }
    int GetItemSize() const { return 4; }

    // Untyped item access for generic code: a structure array answers the
    // item object (or nullptr), a value array the address of the value.
    virtual void *GetItemRef(int index) = 0;
    // Structure arrays store (and own) a TROComplexType of the item class;
    // value arrays do nothing.
    virtual void SetItemRef(int index, void *item);

    virtual void Resize(int count) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Structure arrays: the first index from start whose item is not none
    // and whose field `propertyName` equals value (as text without regard to
    // case when ignoreCase), else -1. Value arrays always answer -1.
    virtual int IndexOf(QStringView propertyName, const QVariant &value, int start = 0,
                        bool ignoreCase = false) const;

    // The platform base's part of Assign: none, or an array of a class that
    // is neither an ancestor nor a descendant of this one, raises
    // EConvertError; an ancestor or descendant copies nothing.
    void Assign(const TROObject *source) override;

    // For readers: sets Count to count like Resize, but new places hold
    // none (structure arrays) so that no placeholder is built for items the
    // stream has not shown yet.
    virtual void ResizeForReading(int count) = 0;

protected:
    virtual int StorageLength() const = 0;
    // New storage length after Grow from `length`.
    static int GrownLength(int length);
    // Raises "Array index out of bounds (%d)." outside 0..Count-1.
    void CheckIndex(int index) const;
    // Raises "Invalid index %d" outside 0..Count-1.
    void CheckDeleteIndex(int index) const;

    int m_count = 0;
};

// The storage and every operation of structure arrays, for any item class
// (TROClassInfo::ItemClass); TROStructArray<T> adds the typed access.
class TROObjectArray : public TROArray {
public:
    ~TROObjectArray() override;

    void *GetItemRef(int index) override;
    void SetItemRef(int index, void *item) override;
    void Resize(int count) override;
    void ResizeForReading(int count) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(QStringView propertyName, const QVariant &value, int start = 0,
                bool ignoreCase = false) const override;
    void Assign(const TROObject *source) override;
    void WriteTo(TROSerializer &serializer) override;
    void ReadFrom(TROSerializer &serializer) override;

protected:
    TROComplexType *Item(int index) const
    {
        CheckIndex(index);
        return m_items[index].get();
    }
    // Stores item at index, freeing the one held there unless it is the same.
    void StoreItem(int index, std::unique_ptr<TROComplexType> item);
    // Appends item (none allowed) and answers its index.
    int AddItem(std::unique_ptr<TROComplexType> item);
    void GrowStorage();
    int StorageLength() const override { return static_cast<int>(m_items.size()); }

private:
    std::vector<std::unique_ptr<TROComplexType>> m_items;
};

template <class T>
class TROStructArray : public TROObjectArray {
public:
    using ItemType = T;

    T *GetItems(int index) const { return static_cast<T *>(Item(index)); }
    // Stores item at index, freeing the one held there unless it is the same.
    void SetItems(int index, std::unique_ptr<T> item) { StoreItem(index, std::move(item)); }
    // Appends item (none allowed) and answers its index.
    int Add(std::unique_ptr<T> item) { return AddItem(std::move(item)); }
    void Grow() { GrowStorage(); }
};

namespace ro_detail {
template <TROFieldKind K> struct KindTraits;
template <> struct KindTraits<TROFieldKind::Integer> {
    using Type = qint32;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteInteger(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadInteger(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::Int64> {
    using Type = qint64;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteInt64(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadInt64(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::Boolean> {
    using Type = bool;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteBoolean(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadBoolean(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::Double> {
    using Type = double;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteDouble(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadDouble(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::Currency> {
    using Type = TROCurrency;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteCurrency(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadCurrency(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::DateTime> {
    using Type = TDateTime;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteDateTime(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadDateTime(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::AnsiString> {
    using Type = QString;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteAnsiString(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadAnsiString(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::Utf8String> {
    using Type = QString;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteUtf8String(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadUtf8String(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::WideString> {
    using Type = QString;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteWideString(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadWideString(n, v, i); }
};
template <> struct KindTraits<TROFieldKind::Guid> {
    using Type = QUuid;
    template <class S> static void Write(S &s, QStringView n, const Type &v, int i) { s.WriteGuid(n, v, i); }
    template <class S> static void Read(S &s, QStringView n, Type &v, int i) { s.ReadGuid(n, v, i); }
};
} // namespace ro_detail

// An array of values of one kind (kxStringArray, kxIntegerArray).
template <TROFieldKind K>
class TROSimpleArray : public TROArray {
public:
    using Traits = ro_detail::KindTraits<K>;
    using ItemType = typename Traits::Type;

    ItemType GetItems(int index) const
    {
        CheckIndex(index);
        return m_items[index];
    }
    void SetItems(int index, const ItemType &item)
    {
        CheckIndex(index);
        m_items[index] = item;
    }
    int Add(const ItemType &item)
    {
        if (m_count == StorageLength())
            Grow();
        m_items[m_count] = item;
        return m_count++;
    }
    void Grow() { m_items.resize(GrownLength(StorageLength())); }

    void *GetItemRef(int index) override
    {
        CheckIndex(index);
        return &m_items[index];
    }

    void Resize(int count) override
    {
        if (count == m_count)
            return;
        ResizeForReading(count);
    }
    void ResizeForReading(int count) override
    {
        if (count < 0)
            count = 0;
        // Places beyond Count hold default values again once reused.
        for (int i = count; i < m_count; ++i)
            m_items[i] = ItemType();
        m_items.resize(count);
        for (int i = m_count; i < count; ++i)
            m_items[i] = ItemType();
        m_count = count;
    }
    void Delete(int index) override
    {
        CheckDeleteIndex(index);
        m_items.erase(m_items.begin() + index);
        --m_count;
        m_items.resize(m_count);
    }
    void Clear() override
    {
        m_items.clear();
        m_items.shrink_to_fit();
        m_count = 0;
    }

    void Assign(const TROObject *source) override
    {
        if (source == this)
            return;
        if (!source || !source->InheritsFrom(ClassType())) {
            TROArray::Assign(source);
            return;
        }
        const auto &array = static_cast<const TROSimpleArray &>(*source);
        Clear();
        Resize(array.Count());
        for (int i = 0; i < array.Count(); ++i)
            SetItems(i, array.m_items[i]);
    }

    void WriteTo(TROSerializer &serializer) override
    {
        if (TROBinSerializer *bin = serializer.FastBinary()) {
            for (int i = 0; i < m_count; ++i)
                Traits::Write(*bin, {}, m_items[i], i);
            return;
        }
        for (int i = 0; i < m_count; ++i)
            Traits::Write(serializer, serializer.ArrayElementName(K, nullptr, nullptr),
                          m_items[i], i);
    }
    void ReadFrom(TROSerializer &serializer) override
    {
        if (TROBinSerializer *bin = serializer.FastBinary()) {
            for (int i = 0; i < m_count; ++i)
                Traits::Read(*bin, {}, m_items[i], i);
            return;
        }
        for (int i = 0; i < m_count; ++i)
            Traits::Read(serializer, serializer.ArrayElementName(K, nullptr, nullptr),
                         m_items[i], i);
    }

protected:
    int StorageLength() const override { return static_cast<int>(m_items.size()); }

private:
    std::vector<ItemType> m_items;
};

// Instantiated once, in ROArray.cpp (arrays of Boolean are not supported).
extern template class TROSimpleArray<TROFieldKind::Integer>;
extern template class TROSimpleArray<TROFieldKind::Int64>;
extern template class TROSimpleArray<TROFieldKind::Double>;
extern template class TROSimpleArray<TROFieldKind::Currency>;
extern template class TROSimpleArray<TROFieldKind::DateTime>;
extern template class TROSimpleArray<TROFieldKind::AnsiString>;
extern template class TROSimpleArray<TROFieldKind::Utf8String>;
extern template class TROSimpleArray<TROFieldKind::WideString>;
extern template class TROSimpleArray<TROFieldKind::Guid>;

template <class T>
T *TROSerializer::ReadArrayAs(QStringView name, const TROClassInfo &declared,
                              std::unique_ptr<T> &slot, int index)
{
    TROArray *current = slot.get();
    TROArray *got = ReadArray(name, declared, current, index);
    if (got != current)
        slot.reset(static_cast<T *>(got));
    return slot.get();
}

} // namespace korv
