/*
 * Looks up, reads and copies structure fields through constant class tables instead of code
 * written per class. Lookups climb the parent chain of class descriptions, and the field found
 * gives a kind and a byte offset, which together tell how to treat the memory there. Copying runs
 * one class level at a time: the base Assign checks the source, then AssignFields copies the
 * fields each level declares. Kind, offset and actual member type must agree, as the casts here
 * check nothing.
 */
#include "ROTypes.h"

#include "ROSerializer.h"

#include <cstring>

#include "ROExceptions.h"

namespace korv {

QLatin1StringView FieldKindName(TROFieldKind kind)
{
    switch (kind) {
    case TROFieldKind::Integer: return QLatin1StringView("Integer");
    case TROFieldKind::Int64: return QLatin1StringView("Int64");
    case TROFieldKind::Boolean: return QLatin1StringView("Boolean");
    case TROFieldKind::Double: return QLatin1StringView("Double");
    case TROFieldKind::Currency: return QLatin1StringView("Currency");
    case TROFieldKind::DateTime: return QLatin1StringView("DateTime");
    case TROFieldKind::AnsiString: return QLatin1StringView("AnsiString");
    case TROFieldKind::Utf8String: return QLatin1StringView("Utf8String");
    case TROFieldKind::WideString: return QLatin1StringView("WideString");
    case TROFieldKind::Guid: return QLatin1StringView("Guid");
    case TROFieldKind::Enum: return QLatin1StringView("Enum");
    case TROFieldKind::Struct: return QLatin1StringView("Struct");
    case TROFieldKind::Array: return QLatin1StringView("Array");
    case TROFieldKind::Binary: return QLatin1StringView("Binary");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new kind lacks its name.
    return QLatin1StringView("?");
}

bool TROClassInfo::InheritsFrom(const TROClassInfo &other) const
{
    for (const TROClassInfo *c = this; c; c = c->Parent) {
        // Classes are compared by the address of their description, not by name, so each class
        // needs exactly one TROClassInfo. A class counts as inheriting from itself.
        if (c == &other)
            return true;
    }
    return false;
}

const TROFieldInfo *TROClassInfo::FindField(QStringView name) const
{
    // The most derived class is searched first, so its field wins over an ancestor's field of the
    // same name.
    for (const TROClassInfo *c = this; c; c = c->Parent) {
        for (int i = 0; i < c->FieldCount; ++i) {
            if (QStringView(c->Fields[i].Name).compare(name, Qt::CaseInsensitive) == 0)
                return &c->Fields[i];
        }
    }
    return nullptr;
}

TROObject::~TROObject() = default;

const TROClassInfo TROComplexType::ClassInfo{"TROComplexType", nullptr, nullptr, nullptr, 0,
                                             TROFieldKind::Struct, nullptr};

// Copies nothing itself. It has to run before the subclasses' AssignFields, which skips an
// unsuitable source silently, so that a wrong source raises before any field has changed.
void TROComplexType::Assign(const TROObject *source)
{
    if (!source || !dynamic_cast<const TROComplexType *>(source)) {
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                                .arg(source ? QString(source->ClassName()) : QStringLiteral("nil"),
                                     ClassName()));
    }
}

static const TROFieldInfo &FieldOrRaise(const TROComplexType &object, QStringView name)
{
    const TROFieldInfo *field = object.ClassType().FindField(name);
    if (!field)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    return *field;
}

QVariant TROComplexType::FieldValue(QStringView name) const
{
    const TROFieldInfo &field = FieldOrRaise(*this, name);
    // A known field without a getter gives an invalid QVariant, while an unknown name has already
    // raised above.
    return field.Get ? field.Get(*this, field) : QVariant();
}

const void *TROComplexType::HeldObject(QStringView name) const
{
    const TROFieldInfo &field = FieldOrRaise(*this, name);
    return field.Held ? field.Held(*this, field) : nullptr;
}

namespace ro_detail {

QVariant FieldGet(const TROComplexType &object, const TROFieldInfo &field)
{
    const void *value = FieldAt(static_cast<const void *>(&object), field);
    switch (field.Kind) {
    case TROFieldKind::Integer: return QVariant::fromValue(*static_cast<const qint32 *>(value));
    case TROFieldKind::Int64:
    case TROFieldKind::Currency: return QVariant::fromValue(*static_cast<const qint64 *>(value));
    case TROFieldKind::Boolean: return QVariant::fromValue(*static_cast<const bool *>(value));
    case TROFieldKind::Double:
    case TROFieldKind::DateTime: return QVariant::fromValue(*static_cast<const double *>(value));
    case TROFieldKind::AnsiString:
    case TROFieldKind::Utf8String:
    case TROFieldKind::WideString: return QVariant::fromValue(*static_cast<const QString *>(value));
    case TROFieldKind::Guid: return QVariant::fromValue(*static_cast<const QUuid *>(value));
    case TROFieldKind::Enum: {
        // Copying the bytes avoids reading a member declared as an enum type through a qint32
        // pointer. The member must be four bytes wide.
        qint32 ordinal;
        std::memcpy(&ordinal, value, sizeof ordinal);
        return QVariant::fromValue(ordinal);
    }
    case TROFieldKind::Struct:
    case TROFieldKind::Array:
    case TROFieldKind::Binary:
        break;
    }
    return QVariant();
}

const void *FieldHeld(const TROComplexType &object, const TROFieldInfo &field)
{
    return HeldInSlot(field.Kind, FieldAt(static_cast<const void *>(&object), field));
}

// Both addresses must belong to objects that have this field at the same offset; nothing is
// checked here.
void CopyField(void *target, const void *source, const TROFieldInfo &field)
{
    void *to = FieldAt(target, field);
    const void *from = FieldAt(source, field);
    switch (field.Kind) {
    case TROFieldKind::Integer: *static_cast<qint32 *>(to) = *static_cast<const qint32 *>(from); return;
    case TROFieldKind::Int64:
    case TROFieldKind::Currency: *static_cast<qint64 *>(to) = *static_cast<const qint64 *>(from); return;
    case TROFieldKind::Boolean: *static_cast<bool *>(to) = *static_cast<const bool *>(from); return;
    case TROFieldKind::Double:
    case TROFieldKind::DateTime: *static_cast<double *>(to) = *static_cast<const double *>(from); return;
    case TROFieldKind::AnsiString:
    case TROFieldKind::Utf8String:
    case TROFieldKind::WideString: *static_cast<QString *>(to) = *static_cast<const QString *>(from); return;
    case TROFieldKind::Guid: *static_cast<QUuid *>(to) = *static_cast<const QUuid *>(from); return;
    case TROFieldKind::Enum: std::memcpy(to, from, sizeof(qint32)); return;
    case TROFieldKind::Binary: {
        auto &slot = *static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(to);
        const auto &held = *static_cast<const std::unique_ptr<TROBinaryMemoryStream> *>(from);
        // An existing target block is overwritten in place, so pointers to it stay valid; it is
        // freed only when the source holds none.
        if (held)
            LazyBinary(slot)->Assign(*held);
        else
            slot.reset();
        return;
    }
    case TROFieldKind::Struct:
    case TROFieldKind::Array: {
        auto &slot = *static_cast<std::unique_ptr<TROObject> *>(to);
        const auto &held = *static_cast<const std::unique_ptr<TROObject> *>(from);
        if (held)
            LazyObject(slot, *field.Class)->Assign(held.get());
        else
            slot.reset();
        return;
    }
    }
}

void AssignFields(TROComplexType &target, const TROObject *source, const TROClassInfo &cls)
{
    // Tests the source against the level being copied, not against the target's class. If a root
    // class has 3 fields and its next version adds 2, assigning a root object to the newer one
    // copies the 3 at the root level, then returns here and leaves the other 2 as they were.
    if (!source || !source->InheritsFrom(cls))
        return;
    // The cast to TROComplexType comes before the one to void, so that offsets count from the same
    // base part in source and target.
    const void *from = static_cast<const TROComplexType *>(source);
    for (int i = 0; i < cls.FieldCount; ++i)
        CopyField(&target, from, cls.Fields[i]);
}

} // namespace ro_detail

} // namespace korv
