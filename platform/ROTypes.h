#pragma once

// Remoting type machinery: class descriptions, the structure base and the
// block-of-bytes value. Contract code is generated from definition files
// (tools/contractgen); a generated structure class
//   - derives from TROComplexType (a root) or from its previous version,
//   - has a static `ClassInfo` (constant-initialised, so usable before main)
//     and returns it from ClassType(),
//   - keeps value fields as public members named by their wire names and
//     object fields (structures, arrays, blocks of bytes) as protected
//     std::unique_ptr members (of TROObject for structures and arrays)
//     reached through Get<Field> (lazy, never none) and Set<Field> (takes
//     ownership; frees the object held before unless it is the same one),
//   - describes its own fields in a constant table (name, kind, class, offset
//     of the member) and all fields of its chain in the binary order as a
//     second table, both computed at generation time,
//   - overrides Assign, ReadFrom and WriteTo with one call each into the
//     generic code below, which walks the tables.
// Hand-written subclasses follow the same pattern or add no fields.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>

namespace korv {

class TROSerializer;
class TROObject;
class TROComplexType;
class EROException;

// Kinds of fields, array items and operation parameters.
enum class TROFieldKind : quint8 {
    Integer,     // qint32
    Int64,       // qint64
    Boolean,     // bool
    Double,      // double
    Currency,    // TROCurrency: count of ten-thousandths
    DateTime,    // TDateTime
    AnsiString,  // QString, Windows-1252 on the binary wire
    Utf8String,  // QString, UTF-8 on the binary wire
    WideString,  // QString, UTF-16LE on the binary wire
    Guid,        // QUuid
    Enum,        // qint32 ordinal of a registered enum type
    Struct,      // TROComplexType (owned, or none)
    Array,       // TROArray (owned, or none)
    Binary,      // TROBinaryMemoryStream (owned, or none)
};

// Fixed point with four decimal places: a 64-bit count of ten-thousandths.
using TROCurrency = qint64;

// Name of a kind as the recording and XML serializers show it ("Integer", ...).
QLatin1StringView FieldKindName(TROFieldKind kind);

struct TROClassInfo;

// An enum type: ordinals 0..Count-1 with their identifiers.
struct TROEnumInfo {
    const char *Name;
    const char16_t *const *Identifiers;
    int Count;
    QLatin1StringView QName() const { return QLatin1StringView(Name); }
};

// One field of a structure or exception class, in declared order. Offset is
// the member's place in the object: the value itself, or for object fields
// the owning std::unique_ptr (of TROObject for structures and arrays, of
// TROBinaryMemoryStream for blocks of bytes). Get answers the value of a
// value field (for IndexOf and generic code); Held answers the object an
// object field holds, without creating one. Structures set Get on value fields
// and Held on object fields (ro_detail::FieldGet, ro_detail::FieldHeld).
struct TROFieldInfo {
    const char16_t *Name;
    TROFieldKind Kind;
    const TROClassInfo *Class;  // Struct and Array fields: the declared class
    const TROEnumInfo *Enum;    // Enum fields
    QVariant (*Get)(const TROComplexType &, const TROFieldInfo &);
    const void *(*Held)(const TROComplexType &, const TROFieldInfo &);
    quint32 Offset;
};

// Description of a structure or array class: the C++ stand-in for a class
// reference. Parent chains mirror the C++ inheritance of the classes.
struct TROClassInfo {
    const char *Name;              // the wire name (ASCII)
    const TROClassInfo *Parent;    // nullptr only for the platform bases
    TROObject *(*Create)();        // a new empty instance; nullptr for abstract bases
    const TROFieldInfo *Fields;    // structures: own fields in declared order
    int FieldCount;
    TROFieldKind ItemKind;         // arrays: the item kind
    const TROClassInfo *ItemClass; // structure arrays: the item class
    int NameLength = -1;           // strlen(Name) when known ahead
    // Structures: every field of the chain in the binary order (by name
    // without regard to case, a prefix first, "Vrenn" ranked as "Na"). The
    // binary serializer reads and writes a class that has one through it,
    // without calling ReadFrom or WriteTo: only the generated classes, whose
    // ReadFrom and WriteTo are the generic ones, set it.
    const TROFieldInfo *const *BinaryOrder = nullptr;
    int BinaryOrderCount = 0;

    qsizetype NameSize() const { return NameLength >= 0 ? NameLength : qsizetype(qstrlen(Name)); }
    QLatin1StringView QName() const { return QLatin1StringView(Name, NameSize()); }
    bool InheritsFrom(const TROClassInfo &other) const;
    // Searches this class and its ancestors, without regard to case.
    const TROFieldInfo *FindField(QStringView name) const;
};

// Base of structures and arrays: owned objects that copy, read and write
// themselves. Not copyable; ownership moves through std::unique_ptr.
class TROObject {
public:
    TROObject() = default;
    TROObject(const TROObject &) = delete;
    TROObject &operator=(const TROObject &) = delete;
    virtual ~TROObject();

    virtual const TROClassInfo &ClassType() const = 0;
    QLatin1StringView ClassName() const { return ClassType().QName(); }
    bool InheritsFrom(const TROClassInfo &cls) const { return ClassType().InheritsFrom(cls); }

    // Deep copy; see the structure and array bases for the rules.
    virtual void Assign(const TROObject *source) = 0;
    virtual void ReadFrom(TROSerializer &serializer) = 0;
    // Not const: writing fetches object fields through their lazy getters.
    virtual void WriteTo(TROSerializer &serializer) = 0;
};

// Platform base of every structure class.
class TROComplexType : public TROObject {
public:
    static const TROClassInfo ClassInfo;
    const TROClassInfo &ClassType() const override { return ClassInfo; }

    // The base's part of every structure's Assign: none or an object that is
    // not a structure raises EConvertError "Cannot assign a %s to a %s";
    // any structure passes (the subclasses copy their own fields).
    void Assign(const TROObject *source) override;
    void ReadFrom(TROSerializer &) override {}
    void WriteTo(TROSerializer &) override {}

    // Generic access by field name (without regard to case) through the
    // field tables. Raises EPropertyError for a name the class lacks.
    QVariant FieldValue(QStringView name) const;
    // The object an object field holds, or nullptr when it is none; never
    // creates one (the lazy getter does).
    const void *HeldObject(QStringView name) const;
};

// A block of bytes with a read position, held by Binary fields and
// parameters.
class TROBinaryMemoryStream {
public:
    TROBinaryMemoryStream() = default;
    explicit TROBinaryMemoryStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    const QByteArray &Bytes() const { return m_bytes; }
    void SetBytes(QByteArray bytes) { m_bytes = std::move(bytes); m_position = 0; }
    qsizetype Size() const { return m_bytes.size(); }
    qsizetype Position() const { return m_position; }
    void SetPosition(qsizetype position) { m_position = position; }
    // All bytes of the other stream and its position.
    void Assign(const TROBinaryMemoryStream &source)
    {
        m_bytes = source.m_bytes;
        m_position = source.m_position;
    }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// Helpers for the generated code.
namespace ro_detail {
// Stores an object into an owning slot: frees the one held before unless it
// is the very same object.
template <class T, class U>
void StoreOwned(std::unique_ptr<T> &slot, std::unique_ptr<U> value)
{
    if (value.get() == slot.get()) {
        (void)value.release();
        return;
    }
    slot = std::move(value);
}

// The object a structure or array field holds, created (of the declared
// class) when it holds none.
inline TROObject *LazyObject(std::unique_ptr<TROObject> &slot, const TROClassInfo &cls)
{
    if (!slot)
        slot.reset(cls.Create());
    return slot.get();
}
inline TROBinaryMemoryStream *LazyBinary(std::unique_ptr<TROBinaryMemoryStream> &slot)
{
    if (!slot)
        slot = std::make_unique<TROBinaryMemoryStream>();
    return slot.get();
}

// The field at its offset in an object.
inline void *FieldAt(void *object, const TROFieldInfo &field)
{
    return static_cast<char *>(object) + field.Offset;
}
inline const void *FieldAt(const void *object, const TROFieldInfo &field)
{
    return static_cast<const char *>(object) + field.Offset;
}

// TROFieldInfo::Get and ::Held of every structure field.
QVariant FieldGet(const TROComplexType &object, const TROFieldInfo &field);
const void *FieldHeld(const TROComplexType &object, const TROFieldInfo &field);

// The bodies of a structure class's Assign (after its parent's), ReadFrom
// and WriteTo; `cls` is the class whose override runs.
void AssignFields(TROComplexType &target, const TROObject *source, const TROClassInfo &cls);
void ReadStructure(TROSerializer &serializer, TROComplexType &object, const TROClassInfo &cls);
void WriteStructure(TROSerializer &serializer, TROComplexType &object, const TROClassInfo &cls);

// Copies one field from an object of the same class (objects deeply).
void CopyField(void *target, const void *source, const TROFieldInfo &field);
} // namespace ro_detail

} // namespace korv
