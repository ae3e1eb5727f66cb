/*
 * Moves values, structures and exception fields between memory and a TROSerializer, driven by
 * field tables instead of code per class. WriteStructure and ReadStructure pick a traversal: the
 * binary serializer's own field loop, strict order level by level, or the flat BinaryOrder list.
 * Outside that binary loop, each field goes through WriteField or ReadField, which split on
 * IsObjectKind into the value functions and the object functions. Memory is passed as void
 * pointers, so kind and actual C++ type must agree at every step. Reading must visit fields in the
 * same order as writing.
 */
#include "ROSerializer.h"

#include "ROArray.h"
#include "ROBinSerializer.h"
#include "ROExceptions.h"

#include <QHash>
#include <QMutex>

#include <cstring>

namespace korv {

TROSerializer::~TROSerializer() = default;

QStringView TROSerializer::ArrayElementName(TROFieldKind itemKind, const TROClassInfo *itemClass,
                                            const TROObject *item)
{
    // Indexed directly by the numeric value of TROFieldKind, so the entries must stay in the order
    // of that enum, with one for each kind.
    static const QString kinds[] = {
        QStringLiteral("Integer"),    QStringLiteral("Int64"),      QStringLiteral("Boolean"),
        QStringLiteral("Double"),     QStringLiteral("Currency"),   QStringLiteral("DateTime"),
        QStringLiteral("AnsiString"), QStringLiteral("Utf8String"), QStringLiteral("WideString"),
        QStringLiteral("Guid"),       QStringLiteral("Enum"),       QStringLiteral("Struct"),
        QStringLiteral("Array"),      QStringLiteral("Binary"),
    };
    if (itemKind == TROFieldKind::Struct) {
        // The item's actual class wins over the declared one, so an item of a derived class is
        // named after that class. With neither at hand, the name falls back to "Struct".
        const TROClassInfo *cls = item ? &item->ClassType() : itemClass;
        if (cls) {
            // Class names are ASCII; keep one converted copy per class.
            static QHash<const TROClassInfo *, QString> names;
            static QMutex mutex;
            // The cache is shared by all serializers in the process, so both lookup and insertion
            // happen under the lock.
            QMutexLocker lock(&mutex);
            auto it = names.find(cls);
            if (it == names.end())
                it = names.insert(cls, QString(cls->QName()));
            // The caller gets a view, not a copy. It stays valid after the lock is gone because
            // entries are not removed or altered, and a rehash moves the QString but not its
            // character buffer.
            return *it;
        }
    }
    return kinds[static_cast<int>(itemKind)];
}

void TROSerializer::ReadBinaryInto(QStringView name, std::unique_ptr<TROBinaryMemoryStream> &slot,
                                   int index)
{
    TROBinaryMemoryStream *current = slot.get();
    TROBinaryMemoryStream *got = ReadBinary(name, current, index);
    // Resetting the slot to the pointer it already holds would delete the object and leave the
    // slot dangling, so only a different answer, including nullptr, replaces it.
    if (got != current)
        slot.reset(got);
}

namespace ro_detail {

namespace {

// The memory holds some enum type, not a qint32. Copying the bytes avoids reading it through a
// pointer of the wrong type, and requires the enum to be four bytes wide.
qint32 LoadOrdinal(const void *value)
{
    qint32 ordinal;
    std::memcpy(&ordinal, value, sizeof ordinal);
    return ordinal;
}

} // namespace

// Callers must send object kinds to WriteObject instead: reaching Q_UNREACHABLE is undefined
// behaviour. enumInfo is dereferenced for Enum alone and may be null for other kinds.
void WriteValue(TROSerializer &s, QStringView name, TROFieldKind kind, const TROEnumInfo *enumInfo,
                const void *value)
{
    switch (kind) {
    case TROFieldKind::Integer: s.WriteInteger(name, *static_cast<const qint32 *>(value)); return;
    case TROFieldKind::Int64: s.WriteInt64(name, *static_cast<const qint64 *>(value)); return;
    case TROFieldKind::Boolean: s.WriteBoolean(name, *static_cast<const bool *>(value)); return;
    case TROFieldKind::Double: s.WriteDouble(name, *static_cast<const double *>(value)); return;
    case TROFieldKind::Currency: s.WriteCurrency(name, *static_cast<const TROCurrency *>(value)); return;
    case TROFieldKind::DateTime: s.WriteDateTime(name, *static_cast<const TDateTime *>(value)); return;
    case TROFieldKind::AnsiString: s.WriteAnsiString(name, *static_cast<const QString *>(value)); return;
    case TROFieldKind::Utf8String: s.WriteUtf8String(name, *static_cast<const QString *>(value)); return;
    case TROFieldKind::WideString: s.WriteWideString(name, *static_cast<const QString *>(value)); return;
    case TROFieldKind::Guid: s.WriteGuid(name, *static_cast<const QUuid *>(value)); return;
    case TROFieldKind::Enum: s.WriteEnumerated(name, *enumInfo, LoadOrdinal(value)); return;
    case TROFieldKind::Struct:
    case TROFieldKind::Array:
    case TROFieldKind::Binary:
        break;
    }
    Q_UNREACHABLE();
}

void ReadValue(TROSerializer &s, QStringView name, TROFieldKind kind, const TROEnumInfo *enumInfo,
               void *value)
{
    switch (kind) {
    case TROFieldKind::Integer: s.ReadInteger(name, *static_cast<qint32 *>(value)); return;
    case TROFieldKind::Int64: s.ReadInt64(name, *static_cast<qint64 *>(value)); return;
    case TROFieldKind::Boolean: s.ReadBoolean(name, *static_cast<bool *>(value)); return;
    case TROFieldKind::Double: s.ReadDouble(name, *static_cast<double *>(value)); return;
    case TROFieldKind::Currency: s.ReadCurrency(name, *static_cast<TROCurrency *>(value)); return;
    case TROFieldKind::DateTime: s.ReadDateTime(name, *static_cast<TDateTime *>(value)); return;
    case TROFieldKind::AnsiString: s.ReadAnsiString(name, *static_cast<QString *>(value)); return;
    case TROFieldKind::Utf8String: s.ReadUtf8String(name, *static_cast<QString *>(value)); return;
    case TROFieldKind::WideString: s.ReadWideString(name, *static_cast<QString *>(value)); return;
    case TROFieldKind::Guid: s.ReadGuid(name, *static_cast<QUuid *>(value)); return;
    case TROFieldKind::Enum: {
        // The current ordinal is loaded first, so a reader that leaves it alone causes the same
        // value to be stored back.
        qint32 ordinal = LoadOrdinal(value);
        s.ReadEnumerated(name, *enumInfo, ordinal);
        std::memcpy(value, &ordinal, sizeof ordinal);
        return;
    }
    case TROFieldKind::Struct:
    case TROFieldKind::Array:
    case TROFieldKind::Binary:
        break;
    }
    Q_UNREACHABLE();
}

void WriteObject(TROSerializer &s, QStringView name, TROFieldKind kind, const TROClassInfo *cls,
                 void *object)
{
    if (kind == TROFieldKind::Binary) {
        s.WriteBinary(name, static_cast<TROBinaryMemoryStream *>(object));
        return;
    }
    // A void pointer must be cast back to the type it was made from, so object has to come from a
    // TROObject pointer, not from a derived one. Only then is the downcast right. Null passes
    // through as null.
    auto *held = static_cast<TROObject *>(object);
    if (kind == TROFieldKind::Struct)
        s.WriteStruct(name, static_cast<TROComplexType *>(held), *cls);
    else
        s.WriteArray(name, static_cast<TROArray *>(held), *cls);
}

void ReadObject(TROSerializer &s, QStringView name, TROFieldKind kind, const TROClassInfo *cls,
                void *slot)
{
    if (kind == TROFieldKind::Binary) {
        s.ReadBinaryInto(name, *static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(slot));
        return;
    }
    // The slot must really be a unique_ptr to TROObject; one typed for a derived class may not be
    // passed here. If the read throws, the slot still owns its old object.
    auto &owner = *static_cast<std::unique_ptr<TROObject> *>(slot);
    TROObject *got;
    if (kind == TROFieldKind::Struct)
        got = s.ReadStruct(name, *cls, static_cast<TROComplexType *>(owner.get()));
    else
        got = s.ReadArray(name, *cls, static_cast<TROArray *>(owner.get()));
    if (got != owner.get())
        owner.reset(got);
}

// The result has the pointer type WriteObject expects for the same kind, so it can be handed on
// unchanged, null included.
void *HeldInSlot(TROFieldKind kind, const void *slot)
{
    if (kind == TROFieldKind::Binary)
        return static_cast<const std::unique_ptr<TROBinaryMemoryStream> *>(slot)->get();
    return static_cast<const std::unique_ptr<TROObject> *>(slot)->get();
}

// Structures: object fields are created (of their declared class) before
// they are written or read, as the lazy getters do.
namespace {

void *LazyField(void *base, const TROFieldInfo &field)
{
    void *slot = FieldAt(base, field);
    if (field.Kind == TROFieldKind::Binary)
        return LazyBinary(*static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(slot));
    return LazyObject(*static_cast<std::unique_ptr<TROObject> *>(slot), *field.Class);
}

void WriteField(TROSerializer &s, void *base, const TROFieldInfo &field)
{
    if (IsObjectKind(field.Kind))
        WriteObject(s, field.Name, field.Kind, field.Class, LazyField(base, field));
    else
        WriteValue(s, field.Name, field.Kind, field.Enum, FieldAt(base, field));
}

void ReadField(TROSerializer &s, void *base, const TROFieldInfo &field)
{
    if (IsObjectKind(field.Kind)) {
        // Called only to fill an empty slot, so the reader has a current object to work with.
        // ReadObject then takes the slot itself, since the reader may answer another object or
        // none.
        LazyField(base, field);
        ReadObject(s, field.Name, field.Kind, field.Class, FieldAt(base, field));
    } else {
        ReadValue(s, field.Name, field.Kind, field.Enum, FieldAt(base, field));
    }
}

// Strict order: the levels from the root down, each after its class marker
// (written only).
void WriteLevels(TROSerializer &s, void *base, const TROClassInfo &cls)
{
    // The recursion stops below TROComplexType, which gets no marker as a parent. With B derived
    // from it and C from B, writing C gives marker B, B's fields, marker C, C's fields. A level
    // without fields still writes its marker.
    if (cls.Parent && cls.Parent != &TROComplexType::ClassInfo)
        WriteLevels(s, base, *cls.Parent);
    s.ClassMarker(cls);
    for (int i = 0; i < cls.FieldCount; ++i)
        WriteField(s, base, cls.Fields[i]);
}

void ReadLevels(TROSerializer &s, void *base, const TROClassInfo &cls)
{
    if (cls.Parent && cls.Parent != &TROComplexType::ClassInfo)
        ReadLevels(s, base, *cls.Parent);
    for (int i = 0; i < cls.FieldCount; ++i)
        ReadField(s, base, cls.Fields[i]);
}

} // namespace

void WriteStructure(TROSerializer &s, TROComplexType &object, const TROClassInfo &cls)
{
    void *base = &object;
    // Tested before StrictOrder, so a serializer with a fast binary form does not reach the other
    // two paths.
    if (TROBinSerializer *bin = s.FastBinary()) {
        bin->WriteFields(base, cls.BinaryOrder, cls.BinaryOrderCount);
        return;
    }
    if (s.StrictOrder()) {
        WriteLevels(s, base, cls);
        return;
    }
    // Parents are not walked here, so inherited fields are written only if BinaryOrder lists them.
    for (int i = 0; i < cls.BinaryOrderCount; ++i)
        WriteField(s, base, *cls.BinaryOrder[i]);
}

// Mirrors the choice of paths in WriteStructure; a change to one order needs the same change in
// the other.
void ReadStructure(TROSerializer &s, TROComplexType &object, const TROClassInfo &cls)
{
    void *base = &object;
    if (TROBinSerializer *bin = s.FastBinary()) {
        bin->ReadFields(base, cls.BinaryOrder, cls.BinaryOrderCount);
        return;
    }
    if (s.StrictOrder()) {
        ReadLevels(s, base, cls);
        return;
    }
    for (int i = 0; i < cls.BinaryOrderCount; ++i)
        ReadField(s, base, *cls.BinaryOrder[i]);
}

namespace {

void WriteExceptionLevels(TROSerializer &s, void *base, const TROExceptionClass &cls)
{
    if (cls.Parent)
        WriteExceptionLevels(s, base, *cls.Parent);
    // Checked after the recursion, so a level without fields drops only its own marker, not its
    // ancestors' output. A parent with no fields and a child with two give one marker and two
    // fields.
    if (cls.FieldCount == 0)
        return;
    s.ExceptionClassMarker(cls);
    for (int i = 0; i < cls.FieldCount; ++i)
        WriteField(s, base, cls.Fields[i]);
}

void ReadExceptionLevels(TROSerializer &s, void *base, const TROExceptionClass &cls)
{
    if (cls.Parent)
        ReadExceptionLevels(s, base, *cls.Parent);
    for (int i = 0; i < cls.FieldCount; ++i)
        ReadField(s, base, cls.Fields[i]);
}

} // namespace

// Copies only the fields cls itself declares, not those of its parents. A null source, or one not
// of this class, leaves target as it was; the class check ensures the source has these fields.
// Target's class is not checked, so the caller must pass one that has them too.
void AssignExceptionFields(EROException &target, const EROException *source, const TROExceptionClass &cls)
{
    if (!source || !source->ClassType().InheritsFrom(cls))
        return;
    for (int i = 0; i < cls.FieldCount; ++i)
        CopyField(&target, source, cls.Fields[i]);
}

// Has no fast binary branch: exception fields go through the virtual calls for every serializer.
void WriteExceptionFields(TROSerializer &s, EROException &error, const TROExceptionClass &cls)
{
    void *base = &error;
    if (s.StrictOrder()) {
        WriteExceptionLevels(s, base, cls);
        return;
    }
    for (int i = 0; i < cls.BinaryOrderCount; ++i)
        WriteField(s, base, *cls.BinaryOrder[i]);
}

void ReadExceptionFields(TROSerializer &s, EROException &error, const TROExceptionClass &cls)
{
    void *base = &error;
    if (s.StrictOrder()) {
        ReadExceptionLevels(s, base, cls);
        return;
    }
    for (int i = 0; i < cls.BinaryOrderCount; ++i)
        ReadField(s, base, *cls.BinaryOrder[i]);
}

} // namespace ro_detail
} // namespace korv
