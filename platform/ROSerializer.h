#pragma once

// The serializer: what structures, arrays, exceptions, proxies and the
// server-side dispatch use to write and read typed values by name. Each
// message format has its own (the binary one in ROBinSerializer.h; the SOAP one
// in the SOAP message). A subclass implements every pure virtual:
//   - StrictOrder(): whether structures write their fields in strict order
//     (inherited first, a class marker per level) or in the binary order;
//   - ClassMarker(): called in strict order before each level's own fields;
//   - Write*/Read* per kind. `name` is the field or parameter wire name,
//     `index` the item index inside an array (-1 elsewhere). A Read* of a
//     value kind receives the current value and replaces it.
//   - ReadStruct/ReadArray/ReadBinary receive the object the field holds now
//     (or nullptr) and answer the object it is to hold: a new one (the caller
//     then frees `current`), `current` itself, or nullptr for none. An answered
//     structure is always of `declared` or a class derived from it.

#include "DateTime.h"
#include "ROTypes.h"

#include <QString>
#include <QStringView>
#include <QUuid>

namespace korv {

class TROArray;
struct TROExceptionClass;

class TROBinSerializer;

class TROSerializer {
public:
    virtual ~TROSerializer();

    // The binary serializer itself when this is one: generated structures
    // then write and read through its inline operations (same order, same
    // encodings, no virtual call per value).
    TROBinSerializer *FastBinary() const { return m_fastBinary; }

    virtual bool StrictOrder() const = 0;
    virtual void ClassMarker(const TROClassInfo &cls) = 0;
    // The marker of an exception class with fields (strict order only).
    virtual void ExceptionClassMarker(const TROExceptionClass &) {}

    virtual void WriteInteger(QStringView name, qint32 value, int index = -1) = 0;
    virtual void WriteInt64(QStringView name, qint64 value, int index = -1) = 0;
    virtual void WriteBoolean(QStringView name, bool value, int index = -1) = 0;
    virtual void WriteDouble(QStringView name, double value, int index = -1) = 0;
    virtual void WriteCurrency(QStringView name, TROCurrency value, int index = -1) = 0;
    virtual void WriteDateTime(QStringView name, TDateTime value, int index = -1) = 0;
    virtual void WriteAnsiString(QStringView name, const QString &value, int index = -1) = 0;
    virtual void WriteUtf8String(QStringView name, const QString &value, int index = -1) = 0;
    virtual void WriteWideString(QStringView name, const QString &value, int index = -1) = 0;
    virtual void WriteGuid(QStringView name, const QUuid &value, int index = -1) = 0;
    virtual void WriteEnumerated(QStringView name, const TROEnumInfo &type, qint32 ordinal,
                                 int index = -1) = 0;
    // value may be nullptr (written as none).
    virtual void WriteStruct(QStringView name, TROComplexType *value, const TROClassInfo &declared,
                             int index = -1) = 0;
    virtual void WriteArray(QStringView name, TROArray *value, const TROClassInfo &declared,
                            int index = -1) = 0;
    virtual void WriteBinary(QStringView name, TROBinaryMemoryStream *value, int index = -1) = 0;

    virtual void ReadInteger(QStringView name, qint32 &value, int index = -1) = 0;
    virtual void ReadInt64(QStringView name, qint64 &value, int index = -1) = 0;
    virtual void ReadBoolean(QStringView name, bool &value, int index = -1) = 0;
    virtual void ReadDouble(QStringView name, double &value, int index = -1) = 0;
    virtual void ReadCurrency(QStringView name, TROCurrency &value, int index = -1) = 0;
    virtual void ReadDateTime(QStringView name, TDateTime &value, int index = -1) = 0;
    virtual void ReadAnsiString(QStringView name, QString &value, int index = -1) = 0;
    virtual void ReadUtf8String(QStringView name, QString &value, int index = -1) = 0;
    virtual void ReadWideString(QStringView name, QString &value, int index = -1) = 0;
    virtual void ReadGuid(QStringView name, QUuid &value, int index = -1) = 0;
    virtual void ReadEnumerated(QStringView name, const TROEnumInfo &type, qint32 &ordinal,
                                int index = -1) = 0;
    virtual TROComplexType *ReadStruct(QStringView name, const TROClassInfo &declared,
                                       TROComplexType *current, int index = -1) = 0;
    virtual TROArray *ReadArray(QStringView name, const TROClassInfo &declared, TROArray *current,
                                int index = -1) = 0;
    virtual TROBinaryMemoryStream *ReadBinary(QStringView name, TROBinaryMemoryStream *current,
                                              int index = -1) = 0;

    // Element name of an array item (the SOAP message names item elements;
    // the binary message ignores names). The default answers the item's
    // class name for structures and the kind's name otherwise.
    virtual QStringView ArrayElementName(TROFieldKind itemKind, const TROClassInfo *itemClass,
                                         const TROObject *item);

    // Typed helpers for generated code: one entry point per C++ value type.
    template <class T>
    T *ReadStructAs(QStringView name, const TROClassInfo &declared, std::unique_ptr<T> &slot,
                    int index = -1);
    template <class T>
    T *ReadArrayAs(QStringView name, const TROClassInfo &declared, std::unique_ptr<T> &slot,
                   int index = -1);
    void ReadBinaryInto(QStringView name, std::unique_ptr<TROBinaryMemoryStream> &slot,
                        int index = -1);

protected:
    TROBinSerializer *m_fastBinary = nullptr;
};

namespace ro_detail {
// Value and object I/O by kind, shared by the generic structure, exception,
// parameter and event code. A value lives at `value` as the C++ type of its
// kind (an enum as its qint32-sized enum type). An object is passed as
// TROObject * (structures, arrays) or TROBinaryMemoryStream * (blocks), and
// read into an owning slot: std::unique_ptr<TROObject> or
// std::unique_ptr<TROBinaryMemoryStream>.
constexpr bool IsObjectKind(TROFieldKind kind)
{
    return kind == TROFieldKind::Struct || kind == TROFieldKind::Array || kind == TROFieldKind::Binary;
}
void WriteValue(TROSerializer &serializer, QStringView name, TROFieldKind kind,
                const TROEnumInfo *enumInfo, const void *value);
void ReadValue(TROSerializer &serializer, QStringView name, TROFieldKind kind,
               const TROEnumInfo *enumInfo, void *value);
void WriteObject(TROSerializer &serializer, QStringView name, TROFieldKind kind,
                 const TROClassInfo *cls, void *object);
void ReadObject(TROSerializer &serializer, QStringView name, TROFieldKind kind,
                const TROClassInfo *cls, void *slot);
// The object a slot of the kind holds (TROObject * or TROBinaryMemoryStream *).
void *HeldInSlot(TROFieldKind kind, const void *slot);
} // namespace ro_detail

// Reads a structure into an owning slot: hands the reader what the slot
// holds, and when the reader answers another object (or none) frees the old
// one and keeps the answer.
template <class T>
T *TROSerializer::ReadStructAs(QStringView name, const TROClassInfo &declared,
                               std::unique_ptr<T> &slot, int index)
{
    TROComplexType *current = slot.get();
    TROComplexType *got = ReadStruct(name, declared, current, index);
    if (got != current)
        slot.reset(static_cast<T *>(got));
    return slot.get();
}

} // namespace korv
