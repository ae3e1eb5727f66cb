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

namespace ro_detail {

int StructIndexOf(const TROArray &array, QStringView propertyName, const QVariant &value,
                  int start, bool ignoreCase)
{
    auto &items = const_cast<TROArray &>(array);
    for (int i = qMax(start, 0); i < array.Count(); ++i) {
        auto *item = static_cast<const TROComplexType *>(items.GetItemRef(i));
        if (!item)
            continue;
        const TROFieldInfo *field = item->ClassType().FindField(propertyName);
        if (!field)
            throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(propertyName));
        const QVariant itemValue = field->Get ? field->Get(*item) : QVariant();
        const bool match = ignoreCase
            ? itemValue.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
            : itemValue == value;
        if (match)
            return i;
    }
    return -1;
}

} // namespace ro_detail
} // namespace korv
