#pragma once

// The data stream: the bytes a data table travels in (a data service's
// answer) and is cached in (".dat" files). One stream holds one or more
// tables, each with its logical name, its schema and its rows.
// docs/data-stream.md describes the format byte by byte.

#include "Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstring>
#include <vector>

namespace korv {

// The seven kinds of field. The numbers are those of the stream.
enum class TDADataType : quint8 {
    AutoInc = 1,   // 32-bit integer the server assigns
    Integer = 2,   // 32-bit signed
    LargeInt = 3,  // 64-bit signed
    Boolean = 4,
    DateTime = 5,  // days since 30 December 1899, as a double
    String = 6,    // 8-bit text (Windows-1252 in the stream)
    Blob = 7,      // bytes of any length
};

// The name of a kind as the definition files and messages spell it.
QString DataTypeName(TDADataType type);

// One field of a schema as the stream carries it.
struct TDAFieldSchema {
    QString Name;
    TDADataType DataType = TDADataType::Integer;
    // The longest text of a String field; 0 for the other kinds.
    qint32 Size = 0;

    bool operator==(const TDAFieldSchema &) const = default;
};

// Values as QVariants: an invalid QVariant is Null; the others hold qint32
// (AutoInc, Integer), qint64, bool, double (DateTime), QString or
// QByteArray (Blob). As a table's rows: row after row, one per field in
// field order (row r, field f at r * field count + f).
using TDAValues = std::vector<QVariant>;

// Leaves new elements of a vector of plain numbers uninitialised: a reader
// that fills every one in place need not clear them first.
template <class T>
struct TDAUninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TDAUninitializedAllocator<U>;
    };
    TDAUninitializedAllocator() = default;
    template <class U>
    TDAUninitializedAllocator(const TDAUninitializedAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *place) noexcept
    {
        ::new (static_cast<void *>(place)) U;
    }
    template <class U, class... Args>
    void construct(U *place, Args &&...args)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
    }
};

// One field's values down the rows, kept by kind: the numbers of the
// integer kinds and Booleans as integers, date-times as doubles, texts and
// blobs as themselves.
class TDAColumn {
public:
    explicit TDAColumn(TDADataType type = TDADataType::Integer) : m_type(type) {}

    TDADataType DataType() const { return m_type; }
    size_t Size() const { return m_nulls.size(); }
    bool IsNull(size_t row) const { return m_nulls[row] != 0; }
    // The value of an integer kind or a Boolean (0 when Null).
    qint64 Number(size_t row) const { return m_numbers[row]; }
    const QString &Text(size_t row) const { return m_texts[row]; }
    const QByteArray &Blob(size_t row) const { return m_blobs[row]; }
    bool HoldsNumbers() const { return m_type != TDADataType::String && m_type != TDADataType::Blob; }
    QVariant Value(size_t row) const;

    void Reserve(size_t rows);
    // For readers that fill a column of numbers in place: `rows` rows whose
    // null marks and numbers the reader sets, every one.
    void ResizeNumbers(size_t rows)
    {
        m_nulls.resize(rows);
        m_numbers.resize(rows);
    }
    quint8 *NullData() { return m_nulls.data(); }
    qint64 *NumberData() { return m_numbers.data(); }
    void AppendNull()
    {
        m_nulls.push_back(1);
        if (m_type == TDADataType::String)
            m_texts.emplace_back();
        else if (m_type == TDADataType::Blob)
            m_blobs.emplace_back();
        else
            m_numbers.push_back(0);
    }
    void AppendNumber(qint64 value)
    {
        m_nulls.push_back(0);
        m_numbers.push_back(value);
    }
    void AppendDouble(double value)
    {
        qint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        AppendNumber(bits);
    }
    void AppendText(QString &&text)
    {
        m_nulls.push_back(0);
        m_texts.push_back(std::move(text));
    }
    void AppendBlob(QByteArray &&bytes)
    {
        m_nulls.push_back(0);
        m_blobs.push_back(std::move(bytes));
    }
    // A value of the column's kind (converted) or Null.
    void Append(const QVariant &value);
    void Set(size_t row, const QVariant &value);
    void Insert(size_t row, const QVariant &value);
    void Erase(size_t row);

private:
    TDADataType m_type;
    std::vector<quint8, TDAUninitializedAllocator<quint8>> m_nulls;
    std::vector<qint64, TDAUninitializedAllocator<qint64>> m_numbers;  // numbers, Booleans, date-time bits
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_blobs;
};

struct TDAStreamTable {
    QString LogicalName;
    std::vector<TDAFieldSchema> Fields;
    qsizetype RowCount = 0;
    std::vector<TDAColumn> Columns;  // one per field

    // A table of row-major values (see TDAValues).
    static TDAStreamTable FromValues(const QString &logicalName, const std::vector<TDAFieldSchema> &fields,
                                     const TDAValues &values);
    // The values row after row.
    TDAValues Values() const;
};

// A stream that is cut short, malformed, of another format or of a later
// version.
class EDAStreamError : public Exception {
public:
    using Exception::Exception;
};

// Builds a stream table by table.
class TDADataStreamWriter {
public:
    TDADataStreamWriter();
    void AddTable(const TDAStreamTable &table);
    // Row-major values; each Null or of its field's kind (see TDAValues).
    void AddTable(const QString &logicalName, const std::vector<TDAFieldSchema> &fields,
                  const TDAValues &values);
    int TableCount() const { return m_tableCount; }
    // The finished stream.
    QByteArray Data() const;

private:
    QByteArray m_body;
    int m_tableCount = 0;
};

// Reads a whole stream; raises EDAStreamError for anything but a complete,
// well-formed stream of this version (trailing bytes included).
std::vector<TDAStreamTable> ReadDataStream(QByteArrayView stream);

// Field names are compared without regard to case.
bool SameSchema(const std::vector<TDAFieldSchema> &a, const std::vector<TDAFieldSchema> &b);

} // namespace korv
