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

// The values of a table's rows, row after row, one per field in field
// order (row r, field f at r * field count + f). A null QVariant is Null;
// the others hold qint32 (AutoInc, Integer), qint64, bool, double
// (DateTime), QString or QByteArray (Blob).
using TDAValues = std::vector<QVariant>;

struct TDAStreamTable {
    QString LogicalName;
    std::vector<TDAFieldSchema> Fields;
    qsizetype RowCount = 0;
    TDAValues Values;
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
    // Each value must be Null or of its field's kind (see TDAValues).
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
