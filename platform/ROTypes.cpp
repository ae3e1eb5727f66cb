#include "ROTypes.h"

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
    return QLatin1StringView("?");
}

bool TROClassInfo::InheritsFrom(const TROClassInfo &other) const
{
    for (const TROClassInfo *c = this; c; c = c->Parent) {
        if (c == &other)
            return true;
    }
    return false;
}

const TROFieldInfo *TROClassInfo::FindField(QStringView name) const
{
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
    return field.Get ? field.Get(*this) : QVariant();
}

const void *TROComplexType::HeldObject(QStringView name) const
{
    const TROFieldInfo &field = FieldOrRaise(*this, name);
    return field.Held ? field.Held(*this) : nullptr;
}

} // namespace korv
