/*
 * Turns the calls a structure makes while writing or reading itself into a list of text lines, so
 * that tests can check field names and their order without wire bytes. The structure asks
 * StrictOrder which order to use and then makes one call per field, each adding a line to Log. A
 * nested structure or array being written is called back with the same serializer, so its lines
 * land between its own pair of braces. TopLevel counts these braces to leave the nested lines out.
 * The two functions at the end use a new serializer each time, so one log never runs into another.
 */
#pragma once

#include "ROArray.h"
#include "ROSerializer.h"

#include <QStringList>

namespace korv::test {

// A serializer that answers strict or not as told and logs what structures
// ask of it: "marker <class>" for class markers and "<Kind> <name>" for each
// value. Nested structures and arrays are logged as "<Kind> <name> {" ... "}".
// Reads leave values as they are and answer the object they were handed.
class RecordingSerializer : public TROSerializer {
public:
    explicit RecordingSerializer(bool strict) : m_strict(strict) {}

    // Grows with each call and is not cleared here; a serializer used twice holds both runs one
    // after the other.
    QStringList Log;
    // The outermost level only: field names, and "marker <class>" entries.
    QStringList TopLevel() const
    {
        // For "marker X", "Array Errors kxEmailExceptionArray {", "}" the answer is "marker X" and
        // "Errors".
        QStringList names;
        int depth = 0;
        for (const QString &entry : Log) {
            // Handled before the depth test, because a closing brace has no second word and would
            // otherwise add an empty name.
            if (entry == u"}") {
                --depth;
                continue;
            }
            // The name is taken before the depth goes up, so a nested structure is listed itself
            // while its fields are not. The second word is the name, which therefore must not
            // contain a blank.
            if (depth == 0)
                names << (entry.startsWith(u"marker ") ? entry : entry.section(u' ', 1, 1));
            if (entry.endsWith(u" {"))
                ++depth;
        }
        return names;
    }

    bool StrictOrder() const override { return m_strict; }
    void ClassMarker(const TROClassInfo &cls) override { Log << QStringLiteral("marker ") + cls.QName(); }
    void ExceptionClassMarker(const TROExceptionClass &cls) override
    {
        Log << QStringLiteral("marker ") + cls.QName();
    }

    // Value and last argument are dropped. The matching read logs the same words, so both
    // directions can be compared.
    void WriteInteger(QStringView n, qint32, int) override { Add(u"Integer", n); }
    void WriteInt64(QStringView n, qint64, int) override { Add(u"Int64", n); }
    void WriteBoolean(QStringView n, bool, int) override { Add(u"Boolean", n); }
    void WriteDouble(QStringView n, double, int) override { Add(u"Double", n); }
    void WriteCurrency(QStringView n, TROCurrency, int) override { Add(u"Currency", n); }
    void WriteDateTime(QStringView n, TDateTime, int) override { Add(u"DateTime", n); }
    void WriteAnsiString(QStringView n, const QString &, int) override { Add(u"AnsiString", n); }
    void WriteUtf8String(QStringView n, const QString &, int) override { Add(u"Utf8String", n); }
    void WriteWideString(QStringView n, const QString &, int) override { Add(u"WideString", n); }
    void WriteGuid(QStringView n, const QUuid &, int) override { Add(u"Guid", n); }
    void WriteEnumerated(QStringView n, const TROEnumInfo &, qint32, int) override { Add(u"Enum", n); }
    void WriteStruct(QStringView n, TROComplexType *value, const TROClassInfo &, int) override
    {
        // Logged without a brace, since no closing line follows and the depth would stay raised.
        if (!value) {
            Add(u"Struct", n, u"none");
            return;
        }
        // Logs the actual class of the object, which may derive from the declared one.
        Add(u"Struct", n, value->ClassName() + QStringLiteral(" {"));
        value->WriteTo(*this);
        Log << QStringLiteral("}");
    }
    void WriteArray(QStringView n, TROArray *value, const TROClassInfo &, int) override
    {
        if (!value) {
            Add(u"Array", n, u"none");
            return;
        }
        Add(u"Array", n, value->ClassName() + QStringLiteral(" {"));
        value->WriteTo(*this);
        Log << QStringLiteral("}");
    }
    void WriteBinary(QStringView n, TROBinaryMemoryStream *value, int) override
    {
        // An empty extra is left out by Add, so a present stream shows its name alone.
        Add(u"Binary", n, value ? u"" : u"none");
    }

    void ReadInteger(QStringView n, qint32 &, int) override { Add(u"Integer", n); }
    void ReadInt64(QStringView n, qint64 &, int) override { Add(u"Int64", n); }
    void ReadBoolean(QStringView n, bool &, int) override { Add(u"Boolean", n); }
    void ReadDouble(QStringView n, double &, int) override { Add(u"Double", n); }
    void ReadCurrency(QStringView n, TROCurrency &, int) override { Add(u"Currency", n); }
    void ReadDateTime(QStringView n, TDateTime &, int) override { Add(u"DateTime", n); }
    void ReadAnsiString(QStringView n, QString &, int) override { Add(u"AnsiString", n); }
    void ReadUtf8String(QStringView n, QString &, int) override { Add(u"Utf8String", n); }
    void ReadWideString(QStringView n, QString &, int) override { Add(u"WideString", n); }
    void ReadGuid(QStringView n, QUuid &, int) override { Add(u"Guid", n); }
    void ReadEnumerated(QStringView n, const TROEnumInfo &, qint32 &, int) override { Add(u"Enum", n); }
    // Does not go into the nested object, so no braces are logged here, unlike in WriteStruct.
    // Handing back the same pointer leaves the field as it was, null included.
    TROComplexType *ReadStruct(QStringView n, const TROClassInfo &, TROComplexType *current,
                               int) override
    {
        Add(u"Struct", n);
        return current;
    }
    TROArray *ReadArray(QStringView n, const TROClassInfo &, TROArray *current, int) override
    {
        Add(u"Array", n);
        return current;
    }
    TROBinaryMemoryStream *ReadBinary(QStringView n, TROBinaryMemoryStream *current, int) override
    {
        Add(u"Binary", n);
        return current;
    }

private:
    void Add(QStringView kind, QStringView name, QStringView extra = {})
    {
        QString entry = kind.toString() + u' ' + name.toString();
        if (!extra.isEmpty())
            entry += u' ' + extra.toString();
        Log << entry;
    }

    bool m_strict;
};

// The top-level entries a structure writes or reads in the given mode.
inline QStringList WrittenFields(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.WriteTo(serializer);
    return serializer.TopLevel();
}

inline QStringList ReadFields(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.ReadFrom(serializer);
    return serializer.TopLevel();
}

} // namespace korv::test
