/*
 * Turns tables into the bytes of a data stream and back, and keeps the values of a table's columns
 * by kind. TDADataStreamWriter gathers tables in a body and Data puts the header before it;
 * ReadDataStream walks the bytes with a Reader that moves forward and throws EDAStreamError at the
 * first thing that does not fit. Both sides must agree on the order: name, fields, row count, then
 * for each field a null bitmap followed by the values that are not Null. TDAColumn holds null
 * marks beside one vector chosen by its type, and FromValues and Values convert from and to rows
 * of QVariants.
 */
#include "DADataStream.h"

#include "Windows1252.h"

#include <QtEndian>

#include <cstring>

namespace korv {

namespace {

constexpr char Magic[4] = {'K', 'X', 'D', 'S'};
constexpr quint8 Version = 1;
// The magic, the version byte and the table count, 9 bytes together.
constexpr qsizetype HeaderSize = 4 + 1 + 4;
// The least a field, a table or a row can take in the stream, for checking
// counts against the bytes left before anything is allocated.
constexpr qsizetype MinFieldSize = 4 + 1 + 4;
// Name length, field count and row count: 12 bytes even when the name is empty.
constexpr qsizetype MinTableSize = 4 + 4 + 4;

bool ValidType(quint8 type)
{
    // A byte from the stream must pass here before it is cast to TDADataType, since the switches
    // and the choice of a column's vector rely on the values 1 to 7.
    return type >= quint8(TDADataType::AutoInc) && type <= quint8(TDADataType::Blob);
}

void PutU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    // The byte order is fixed whatever the machine uses: 258 is written as 02 01 00 00.
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void PutU64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

void PutBytes(QByteArray &out, const QByteArray &bytes)
{
    PutU32(out, quint32(bytes.size()));
    out.append(bytes);
}

void PutText(QByteArray &out, const QString &text)
{
    // Converted before it is measured, because the length in the stream counts Windows-1252 bytes.
    PutBytes(out, ToWindows1252(text));
}

// A position in bytes it does not own: the stream must outlive the Reader and the pointers and
// views it hands out. Take checks the room before it moves m_pos, so when it fails the error names
// the start of the read that did not fit.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    qsizetype Left() const { return m_data.size() - m_pos; }
    [[noreturn]] void Fail(const QString &what) const
    {
        throw EDAStreamError(QStringLiteral("The data stream is damaged at byte %1: %2").arg(m_pos).arg(what));
    }
    const char *Take(qsizetype count, const char *what)
    {
        // Compared with the bytes left instead of adding to m_pos, so a huge count cannot overflow
        // a sum.
        if (count < 0 || count > Left())
            Fail(QStringLiteral("%1 runs past its end").arg(QLatin1StringView(what)));
        const char *at = m_data.data() + m_pos;
        m_pos += count;
        return at;
    }
    quint8 U8(const char *what) { return quint8(*Take(1, what)); }
    quint32 U32(const char *what) { return qFromLittleEndian<quint32>(Take(4, what)); }
    quint64 U64(const char *what) { return qFromLittleEndian<quint64>(Take(8, what)); }
    // A length, then that many bytes.
    QByteArrayView Bytes(const char *what)
    {
        const quint32 length = U32(what);
        // Tested as an unsigned 64-bit number before the cast to qsizetype, which on a 32-bit
        // platform could turn a large length negative.
        if (length > quint64(Left()))
            Fail(QStringLiteral("%1 is longer than the bytes left").arg(QLatin1StringView(what)));
        return QByteArrayView(Take(qsizetype(length), what), qsizetype(length));
    }
    QString Text(const char *what)
    {
        const QByteArrayView bytes = Bytes(what);
        return FromWindows1252(bytes.data(), bytes.size());
    }
    // A count of items that each take at least `minSize` bytes.
    quint32 Count(qsizetype minSize, const char *what)
    {
        const quint32 count = U32(what);
        // With 30 bytes left and 12 bytes a table, at most 2 tables can follow, so a count of 3
        // fails here before the caller allocates for it. Dividing avoids the overflow that count
        // times minSize could have.
        if (minSize > 0 && quint64(count) > quint64(Left() / minSize))
            Fail(QStringLiteral("%1 is more than the bytes left can hold").arg(QLatin1StringView(what)));
        return count;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

void ReadValue(Reader &in, TDAColumn &column)
{
    switch (column.DataType()) {
    case TDADataType::AutoInc:
    case TDADataType::Integer:
        column.AppendNumber(qint32(in.U32("an integer")));
        break;
    case TDADataType::LargeInt:
        column.AppendNumber(qint64(in.U64("a 64-bit integer")));
        break;
    case TDADataType::Boolean: {
        const quint8 value = in.U8("a Boolean");
        if (value > 1)
            in.Fail(QStringLiteral("a Boolean is neither 0 nor 1"));
        column.AppendNumber(value);
        break;
    }
    case TDADataType::DateTime: {
        const quint64 bits = in.U64("a date-time");
        double value;
        std::memcpy(&value, &bits, sizeof value);
        column.AppendDouble(value);
        break;
    }
    case TDADataType::String:
        column.AppendText(in.Text("a text"));
        break;
    case TDADataType::Blob: {
        const QByteArrayView bytes = in.Bytes("a blob");
        column.AppendBlob(QByteArray(bytes.data(), bytes.size()));
        break;
    }
    }
}

void WriteValue(QByteArray &out, const TDAColumn &column, size_t row)
{
    switch (column.DataType()) {
    case TDADataType::AutoInc:
    case TDADataType::Integer:
        PutU32(out, quint32(column.Number(row)));
        break;
    case TDADataType::LargeInt:
    case TDADataType::DateTime:
        // A date-time column keeps the bits of its double among the numbers, so Number returns
        // those bits and they go out unchanged.
        PutU64(out, quint64(column.Number(row)));
        break;
    case TDADataType::Boolean:
        out.append(char(column.Number(row) ? 1 : 0));
        break;
    case TDADataType::String:
        PutText(out, column.Text(row));
        break;
    case TDADataType::Blob:
        PutBytes(out, column.Blob(row));
        break;
    }
}

// A column of integers, 64-bit integers or date-times with room left for a
// value in every row: the bytes are checked once and the values read without
// a check each. False, with nothing read, for other kinds and when the room
// is short (the checked reading then reports a column cut short where it
// ends).
bool ReadFixedNumbers(Reader &in, TDADataType type, const char *bitmap, quint32 rowCount, quint8 *nulls,
                      qint64 *numbers)
{
    const bool narrow = type == TDADataType::AutoInc || type == TDADataType::Integer;
    if (!narrow && type != TDADataType::LargeInt && type != TDADataType::DateTime)
        return false;
    // The room is tested as if no row were Null. A whole column near the end of the stream can
    // fail this when it has Nulls: 10 integers with 3 Nulls take 28 bytes, not 40. The caller's
    // checked loop then reads it.
    if (quint64(rowCount) * (narrow ? 4 : 8) > quint64(in.Left()))
        return false;
    // Taking 0 bytes gives the current address without moving the Reader. The Take at the end
    // moves it by what was really used, 4 or 8 bytes for each row that is not Null.
    const char *start = in.Take(0, "a column");
    const char *at = start;
    const auto fill = [&](auto read) {
        for (quint32 r = 0; r < rowCount; ++r) {
            // Row 10 has its mark in byte 1, bit 2. A Null has no bytes among the values, so read
            // must not run for it or all later rows would shift.
            const quint8 null = (quint8(bitmap[r / 8]) >> (r % 8)) & 1;
            nulls[r] = null;
            numbers[r] = null ? 0 : read();
        }
    };
    if (narrow) {
        fill([&at] {
            const qint64 value = qint32(qFromLittleEndian<quint32>(at));
            at += 4;
            return value;
        });
    } else {
        fill([&at] {
            const qint64 value = qint64(qFromLittleEndian<quint64>(at));
            at += 8;
            return value;
        });
    }
    in.Take(at - start, "a column");
    return true;
}

} // namespace

QString DataTypeName(TDADataType type)
{
    switch (type) {
    case TDADataType::AutoInc: return QStringLiteral("AutoInc");
    case TDADataType::Integer: return QStringLiteral("Integer");
    case TDADataType::LargeInt: return QStringLiteral("LargeInt");
    case TDADataType::Boolean: return QStringLiteral("Boolean");
    case TDADataType::DateTime: return QStringLiteral("DateTime");
    case TDADataType::String: return QStringLiteral("String");
    case TDADataType::Blob: return QStringLiteral("Blob");
    }
    // Reached by a value outside the enum, which a cast can produce.
    return QStringLiteral("Unknown");
}

TDADataStreamWriter::TDADataStreamWriter() = default;

void TDADataStreamWriter::AddTable(const QString &logicalName, const std::vector<TDAFieldSchema> &fields,
                                   const TDAValues &values)
{
    AddTable(TDAStreamTable::FromValues(logicalName, fields, values));
}

void TDADataStreamWriter::AddTable(const TDAStreamTable &table)
{
    // The table must bring one column per field, each with at least RowCount rows.
    QByteArray &out = m_body;
    PutText(out, table.LogicalName);
    PutU32(out, quint32(table.Fields.size()));
    for (const TDAFieldSchema &field : table.Fields) {
        PutText(out, field.Name);
        out.append(char(field.DataType));
        PutU32(out, quint32(field.Size));
    }
    const size_t fieldCount = table.Fields.size();
    const size_t rowCount = size_t(table.RowCount);
    PutU32(out, quint32(rowCount));
    // Field by field: the column's null bitmap, then its values.
    const qsizetype bitmapSize = qsizetype((rowCount + 7) / 8);
    for (size_t i = 0; i < fieldCount; ++i) {
        const TDAColumn &column = table.Columns[i];
        const qsizetype bitmapAt = out.size();
        // Zeroed first, so the bits past the last row stay clear, as ReadDataStream demands.
        out.append(bitmapSize, '\0');
        for (size_t r = 0; r < rowCount; ++r) {
            if (column.IsNull(r))
                out[bitmapAt + qsizetype(r / 8)] = char(out[bitmapAt + qsizetype(r / 8)] | (1 << (r % 8)));
        }
        // A second loop, because the reader needs the whole bitmap before the first value to know
        // which rows have one.
        for (size_t r = 0; r < rowCount; ++r) {
            if (!column.IsNull(r))
                WriteValue(out, column, r);
        }
    }
    ++m_tableCount;
}

QByteArray TDADataStreamWriter::Data() const
{
    // The header holds the table count, which is not settled while tables are being added. It is
    // therefore put together here on a copy, and m_body stays ready for more tables.
    QByteArray stream;
    stream.reserve(HeaderSize + m_body.size());
    stream.append(Magic, 4);
    stream.append(char(Version));
    PutU32(stream, quint32(m_tableCount));
    stream.append(m_body);
    return stream;
}

std::vector<TDAStreamTable> ReadDataStream(QByteArrayView stream)
{
    Reader in(stream);
    // The size is tested first because memcmp reads four bytes.
    if (stream.size() < 4 || std::memcmp(stream.data(), Magic, 4) != 0)
        throw EDAStreamError(QStringLiteral("The data is no data stream"));
    in.Take(4, "the magic");
    const quint8 version = in.U8("the version");
    // Settled before anything is read whose layout could depend on the version.
    if (version != Version)
        throw EDAStreamError(QStringLiteral("The data stream has version %1; this program reads version %2")
                                 .arg(version)
                                 .arg(Version));
    const quint32 tableCount = in.Count(MinTableSize, "the table count");
    std::vector<TDAStreamTable> tables(tableCount);
    for (TDAStreamTable &table : tables) {
        table.LogicalName = in.Text("a table name");
        const quint32 fieldCount = in.Count(MinFieldSize, "the field count");
        // With no fields the row count check below would multiply by 0 and let any row count pass.
        if (fieldCount == 0)
            in.Fail(QStringLiteral("the table \"%1\" has no fields").arg(table.LogicalName));
        table.Fields.resize(fieldCount);
        for (TDAFieldSchema &field : table.Fields) {
            field.Name = in.Text("a field name");
            const quint8 type = in.U8("a field type");
            if (!ValidType(type))
                in.Fail(QStringLiteral("the field \"%1\" has the unknown type %2").arg(field.Name).arg(type));
            field.DataType = TDADataType(type);
            field.Size = qint32(in.U32("a field size"));
        }
        // Each column takes at least its null bitmap, an eighth of a byte a row.
        const quint32 rowCount = in.U32("the row count");
        // Widened to 64 bits before 7 is added, as the sum could wrap for row counts near the
        // 32-bit limit. 10 rows need 2 bytes.
        const qsizetype bitmapSize = qsizetype((quint64(rowCount) + 7) / 8);
        // 1000 rows of 4 fields need at least 125 * 4 = 500 bytes. This has to come before the
        // columns are sized by rowCount.
        if (quint64(bitmapSize) * fieldCount > quint64(in.Left()))
            in.Fail(QStringLiteral("the row count is more than the bytes left can hold"));
        table.RowCount = rowCount;
        table.Columns.reserve(fieldCount);
        for (const TDAFieldSchema &field : table.Fields) {
            table.Columns.emplace_back(field.DataType);
            TDAColumn &column = table.Columns.back();
            // For 10 rows the bitmap has 2 bytes, and bits 2 to 7 of the second must be 0. With 0
            // rows it has no last byte to look at, which is why the next test asks for rowCount %
            // 8 first.
            const char *bitmap = in.Take(bitmapSize, "a null bitmap");
            // Bits past the last row stay clear, so a stream has one form.
            if (rowCount % 8 != 0 && (quint8(bitmap[bitmapSize - 1]) >> (rowCount % 8)) != 0)
                in.Fail(QStringLiteral("a null bitmap marks rows the table does not have"));
            const auto isNull = [bitmap](quint32 r) { return (quint8(bitmap[r / 8]) >> (r % 8)) & 1; };
            if (column.HoldsNumbers()) {
                // Numbers straight into place, one kind a loop.
                column.ResizeNumbers(rowCount);
                // ResizeNumbers leaves the elements uninitialised, so both ways of reading below
                // write a mark and a number for each row, with 0 as the number of a Null.
                quint8 *nulls = column.NullData();
                qint64 *numbers = column.NumberData();
                const TDADataType type = field.DataType;
                if (ReadFixedNumbers(in, type, bitmap, rowCount, nulls, numbers))
                    continue;
                // Reads with a check for each value: Booleans, whose bytes must be 0 or 1, and
                // columns that ReadFixedNumbers turned down for room.
                for (quint32 r = 0; r < rowCount; ++r) {
                    nulls[r] = isNull(r) ? 1 : 0;
                    if (nulls[r]) {
                        numbers[r] = 0;
                    } else if (type == TDADataType::AutoInc || type == TDADataType::Integer) {
                        numbers[r] = qint32(in.U32("an integer"));
                    } else if (type == TDADataType::Boolean) {
                        const quint8 value = in.U8("a Boolean");
                        if (value > 1)
                            in.Fail(QStringLiteral("a Boolean is neither 0 nor 1"));
                        numbers[r] = value;
                    } else {
                        // A 64-bit integer, or the bits of a date-time, which stay bits in the
                        // column.
                        numbers[r] = qint64(in.U64("a 64-bit value"));
                    }
                }
                continue;
            }
            column.Reserve(rowCount);
            for (quint32 r = 0; r < rowCount; ++r) {
                if (isNull(r))
                    column.AppendNull();
                else
                    ReadValue(in, column);
            }
        }
    }
    if (in.Left() != 0)
        in.Fail(QStringLiteral("%1 bytes follow the last table").arg(in.Left()));
    return tables;
}

QVariant TDAColumn::Value(size_t row) const
{
    if (m_nulls[row])
        return QVariant();
    switch (m_type) {
    case TDADataType::AutoInc:
    case TDADataType::Integer:
        // The cast decides the QVariant's type. The raw 64-bit number would make it a LongLong,
        // and code that tests for QMetaType::Int would leave its quick path.
        return QVariant(qint32(m_numbers[row]));
    case TDADataType::LargeInt:
        return QVariant(qint64(m_numbers[row]));
    case TDADataType::Boolean:
        return QVariant(m_numbers[row] != 0);
    case TDADataType::DateTime: {
        double value;
        std::memcpy(&value, &m_numbers[row], sizeof value);
        return QVariant(value);
    }
    case TDADataType::String:
        return QVariant(m_texts[row]);
    case TDADataType::Blob:
        return QVariant(m_blobs[row]);
    }
    return QVariant();
}

void TDAColumn::Reserve(size_t rows)
{
    m_nulls.reserve(rows);
    if (m_type == TDADataType::String)
        m_texts.reserve(rows);
    else if (m_type == TDADataType::Blob)
        m_blobs.reserve(rows);
    else
        m_numbers.reserve(rows);
}

void TDAColumn::Append(const QVariant &value)
{
    Insert(Size(), value);
}

void TDAColumn::Insert(size_t row, const QVariant &value)
{
    // Null is an invalid QVariant alone; an empty text or blob is a value.
    const bool null = !value.isValid();
    m_nulls.insert(m_nulls.begin() + qsizetype(row), null ? 1 : 0);
    switch (m_type) {
    case TDADataType::String:
        m_texts.insert(m_texts.begin() + qsizetype(row), null ? QString() : value.toString());
        break;
    case TDADataType::Blob:
        m_blobs.insert(m_blobs.begin() + qsizetype(row), null ? QByteArray() : value.toByteArray());
        break;
    default:
        // Makes the place first; Set then converts the value into it and writes the same null mark
        // again.
        m_numbers.insert(m_numbers.begin() + qsizetype(row), 0);
        if (!null)
            Set(row, value);
    }
}

void TDAColumn::Set(size_t row, const QVariant &value)
{
    const bool null = !value.isValid();
    m_nulls[row] = null ? 1 : 0;
    switch (m_type) {
    case TDADataType::String:
        m_texts[row] = null ? QString() : value.toString();
        break;
    case TDADataType::Blob:
        m_blobs[row] = null ? QByteArray() : value.toByteArray();
        break;
    case TDADataType::DateTime: {
        const double number = null ? 0.0 : value.toDouble();
        // The bits are copied, not converted, so that Value gets the same double back.
        std::memcpy(&m_numbers[row], &number, sizeof number);
        break;
    }
    case TDADataType::Boolean:
        m_numbers[row] = !null && value.toBool() ? 1 : 0;
        break;
    default:
        m_numbers[row] = null ? 0 : value.toLongLong();
    }
}

void TDAColumn::Erase(size_t row)
{
    // Null marks and values run in parallel: both must lose the element, or later rows would pair
    // a mark with a neighbour's value.
    m_nulls.erase(m_nulls.begin() + qsizetype(row));
    if (m_type == TDADataType::String)
        m_texts.erase(m_texts.begin() + qsizetype(row));
    else if (m_type == TDADataType::Blob)
        m_blobs.erase(m_blobs.begin() + qsizetype(row));
    else
        m_numbers.erase(m_numbers.begin() + qsizetype(row));
}

TDAStreamTable TDAStreamTable::FromValues(const QString &logicalName, const std::vector<TDAFieldSchema> &fields,
                                          const TDAValues &values)
{
    TDAStreamTable table;
    table.LogicalName = logicalName;
    table.Fields = fields;
    // Whole rows count: 7 values over 3 fields make 2 rows and the seventh value is left out.
    table.RowCount = fields.empty() ? 0 : qsizetype(values.size() / fields.size());
    for (const TDAFieldSchema &field : fields)
        table.Columns.emplace_back(field.DataType);
    // With 3 fields, value 4 goes to column 1 as its second row. Going in order keeps the rows in
    // sequence.
    for (size_t i = 0; i < size_t(table.RowCount) * fields.size(); ++i)
        table.Columns[i % fields.size()].Append(values[i]);
    return table;
}

TDAValues TDAStreamTable::Values() const
{
    TDAValues values;
    values.reserve(size_t(RowCount) * Columns.size());
    for (size_t r = 0; r < size_t(RowCount); ++r) {
        for (const TDAColumn &column : Columns)
            values.push_back(column.Value(r));
    }
    return values;
}

bool SameSchema(const std::vector<TDAFieldSchema> &a, const std::vector<TDAFieldSchema> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The order of the fields counts, but Size does not: schemas that differ only in a text's
        // length are the same here.
        if (a[i].DataType != b[i].DataType || a[i].Name.compare(b[i].Name, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace korv
