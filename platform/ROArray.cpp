/*
 * Holds the checks and the growth rule shared by the array classes, and the whole implementation
 * of arrays that own objects. m_items is the storage and m_count the part in use; places from
 * m_count on are spare. Neither WriteTo nor ReadFrom handles the count, so an array must be sized
 * before ReadFrom, which fills exactly m_count places. The value arrays are templates from the
 * header, instantiated at the end.
 */
#include "ROArray.h"

namespace korv {

const TROClassInfo TROArray::ClassInfo{"TROArray", nullptr, nullptr, nullptr, 0,
                                       TROFieldKind::Struct, nullptr};

void TROArray::SetItemRef(int index, void *)
{
    CheckIndex(index);
}

int TROArray::IndexOf(QStringView, const QVariant &, int, bool) const
{
    return -1;
}

void TROArray::Assign(const TROObject *source)
{
    // A null source or an object that is no array fails before any classes are compared; the
    // kinship may run in either direction.
    const bool related = source && dynamic_cast<const TROArray *>(source)
        && (source->InheritsFrom(ClassType()) || ClassType().InheritsFrom(source->ClassType()));
    if (!related) {
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                                .arg(source ? QString(source->ClassName()) : QStringLiteral("nil"),
                                     ClassName()));
    }
}

int TROArray::GrownLength(int length)
{
    // Starting from nothing, the storage grows 0, 4, 8, 12, 28, 44, 60, 76, 95: small steps first,
    // then a quarter of the length.
    if (length > 64)
        return length + length / 4;
    if (length > 8)
        return length + 16;
    return length + 4;
}

void TROArray::CheckIndex(int index) const
{
    if (index < 0 || index >= m_count)
        throw EROException(QStringLiteral("Array index out of bounds (%1).").arg(index));
}

void TROArray::CheckDeleteIndex(int index) const
{
    if (index < 0 || index >= m_count)
        throw EROException(QStringLiteral("Invalid index %1").arg(index));
}

TROObjectArray::~TROObjectArray() = default;

void *TROObjectArray::GetItemRef(int index)
{
    return Item(index);
}

void TROObjectArray::StoreItem(int index, std::unique_ptr<TROComplexType> item)
{
    CheckIndex(index);
    ro_detail::StoreOwned(m_items[index], std::move(item));
}

int TROObjectArray::AddItem(std::unique_ptr<TROComplexType> item)
{
    // Count equal to the storage length means no spare place, so the storage must grow before the
    // place at m_count is written.
    if (m_count == StorageLength())
        GrowStorage();
    m_items[m_count] = std::move(item);
    return m_count++;
}

void TROObjectArray::GrowStorage()
{
    m_items.resize(GrownLength(StorageLength()));
}

void TROObjectArray::SetItemRef(int index, void *item)
{
    // Both checks run before the pointer is wrapped in a unique_ptr, so when one of them throws
    // the caller still owns the item.
    CheckIndex(index);
    // The pointer must have been converted to void from a TROComplexType pointer, because this
    // cast cannot adjust for another base.
    auto *object = static_cast<TROComplexType *>(item);
    if (object && !object->InheritsFrom(*GetItemClass()))
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                                .arg(object->ClassName(), GetItemClass()->QName()));
    StoreItem(index, std::unique_ptr<TROComplexType>(object));
}

void TROObjectArray::Resize(int count)
{
    if (count == m_count)
        return;
    // ResizeForReading overwrites m_count, so the old value is kept to find the new places: going
    // from 2 to 5 creates items 2, 3 and 4. A negative count empties the array and creates
    // nothing.
    const int old = m_count;
    ResizeForReading(count);
    for (int i = old; i < count; ++i)
        m_items[i].reset(static_cast<TROComplexType *>(GetItemClass()->Create()));
}

void TROObjectArray::ResizeForReading(int count)
{
    if (count < 0)
        count = 0;
    // An equal Count alone is not enough: three items in a storage of four still go on, so that
    // the spare place is trimmed.
    if (count == m_count && StorageLength() == count)
        return;
    // Frees the surplus items from last to first, an order that the vector's own resize does not
    // promise.
    for (int i = m_count - 1; i >= count; --i)
        m_items[i].reset();
    m_items.resize(count);
    m_count = count;
}

void TROObjectArray::Delete(int index)
{
    CheckDeleteIndex(index);
    m_items[index].reset();
    m_items.erase(m_items.begin() + index);
    --m_count;
    // Drops the spare places too: deleting one of 5 items in a storage of 8 leaves 7 places after
    // the erase and 4 here.
    m_items.resize(m_count);
}

void TROObjectArray::Clear()
{
    m_items.clear();
    // clear() alone keeps the vector's memory; this asks for its release.
    m_items.shrink_to_fit();
    m_count = 0;
}

void TROObjectArray::Assign(const TROObject *source)
{
    if (source == this)
        return;
    const auto *array = dynamic_cast<const TROArray *>(source);
    // Only an array of this class or a descendant is copied. Anything else goes to the base, which
    // raises for an unrelated source and otherwise leaves the present items untouched.
    if (!array || !source->InheritsFrom(ClassType())) {
        TROArray::Assign(source);
        return;
    }
    Clear();
    for (int i = 0; i < array->Count(); ++i) {
        auto *item = static_cast<const TROComplexType *>(const_cast<TROArray *>(array)->GetItemRef(i));
        if (!item) {
            // Empty places are copied as empty places, so that indexes agree with the source.
            AddItem(nullptr);
            continue;
        }
        // The copy keeps the item's own class, which may be a later version.
        std::unique_ptr<TROComplexType> copy(static_cast<TROComplexType *>(item->ClassType().Create()));
        copy->Assign(item);
        AddItem(std::move(copy));
    }
}

void TROObjectArray::WriteTo(TROSerializer &serializer)
{
    const TROClassInfo &itemClass = *GetItemClass();
    // The binary serializer is called directly with empty names, which saves asking for an element
    // name per item.
    if (TROBinSerializer *bin = serializer.FastBinary()) {
        for (int i = 0; i < m_count; ++i)
            bin->WriteStruct({}, m_items[i].get(), itemClass, i);
        return;
    }
    for (int i = 0; i < m_count; ++i) {
        TROComplexType *item = m_items[i].get();
        serializer.WriteStruct(serializer.ArrayElementName(TROFieldKind::Struct, &itemClass, item), item,
                               itemClass, i);
    }
}

void TROObjectArray::ReadFrom(TROSerializer &serializer)
{
    const TROClassInfo &itemClass = *GetItemClass();
    if (TROBinSerializer *bin = serializer.FastBinary()) {
        for (int i = 0; i < m_count; ++i)
            bin->ReadStructAs({}, itemClass, m_items[i], i);
        return;
    }
    for (int i = 0; i < m_count; ++i)
        serializer.ReadStructAs(
            serializer.ArrayElementName(TROFieldKind::Struct, &itemClass, m_items[i].get()), itemClass,
            m_items[i], i);
}

int TROObjectArray::IndexOf(QStringView propertyName, const QVariant &value, int start,
                            bool ignoreCase) const
{
    for (int i = qMax(start, 0); i < Count(); ++i) {
        const TROComplexType *item = m_items[i].get();
        if (!item)
            continue;
        // Looked up for each item, since items may be of different descendant classes. An unknown
        // property raises only once a non-null item is reached; an empty array answers -1.
        const TROFieldInfo *field = item->ClassType().FindField(propertyName);
        if (!field)
            throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(propertyName));
        // A field without a getter yields an invalid QVariant, which counts as empty text when
        // case is ignored.
        const QVariant itemValue = field->Get ? field->Get(*item, *field) : QVariant();
        const bool match = ignoreCase
            ? itemValue.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
            : itemValue == value;
        if (match)
            return i;
    }
    return -1;
}

// These definitions pair with the extern template declarations in the header; without its line
// here, code using that kind can fail to link.
template class TROSimpleArray<TROFieldKind::Integer>;
template class TROSimpleArray<TROFieldKind::Int64>;
template class TROSimpleArray<TROFieldKind::Double>;
template class TROSimpleArray<TROFieldKind::Currency>;
template class TROSimpleArray<TROFieldKind::DateTime>;
template class TROSimpleArray<TROFieldKind::AnsiString>;
template class TROSimpleArray<TROFieldKind::Utf8String>;
template class TROSimpleArray<TROFieldKind::WideString>;
template class TROSimpleArray<TROFieldKind::Guid>;

} // namespace korv
