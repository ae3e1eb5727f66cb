/*
 * Checks the table stream writer and reader against one stream spelled out byte by byte, so the
 * layout is fixed independently of both. The same fields and values serve in both directions: the
 * writer must produce exactly those bytes, and the reader must turn them back into the same schema
 * and values. The refusal tests then damage the same bytes, by cutting, patching or extending
 * them, and expect EDAStreamError instead of a partial result.
 */
#include "DADataStream.h"

#include <gtest/gtest.h>

using namespace korv;

namespace {

// The example of docs/data-stream.md, written by hand.
QByteArray FixtureBytes()
{
    // Integers are little-endian: 02010000 is 258. After the row count the data goes column by
    // column, each starting with a null bitmap whose bit n stands for row n. Bitmap 02 therefore
    // marks the second row null, and only the first row's value follows.
    return QByteArray::fromHex(
        "4B584453" "01" "01000000"
        "0100000054"
        "07000000"
        "020000004964" "01" "00000000"
        "040000004E616D65" "06" "0A000000"
        "04000000466C6167" "04" "00000000"
        "040000005768656E" "05" "00000000"
        "0400000053697A65" "03" "00000000"
        "0400000044617461" "07" "00000000"
        "05000000436F756E74" "02" "00000000"
        "02000000"
        "00" "01000000" "02000000"
        "00" "020000004162" "01000000E9"
        "02" "01"
        "02" "0000000000000440"
        "02" "FEFFFFFFFFFFFFFF"
        "02" "03000000010203"
        "02" "02010000");
}

std::vector<TDAFieldSchema> FixtureFields()
{
    return {{QStringLiteral("Id"), TDADataType::AutoInc, 0},      {QStringLiteral("Name"), TDADataType::String, 10},
            {QStringLiteral("Flag"), TDADataType::Boolean, 0},    {QStringLiteral("When"), TDADataType::DateTime, 0},
            {QStringLiteral("Size"), TDADataType::LargeInt, 0},   {QStringLiteral("Data"), TDADataType::Blob, 0},
            {QStringLiteral("Count"), TDADataType::Integer, 0}};
}

TDAValues FixtureValues()
{
    // Values run row by row, seven to a row, unlike the column order of the bytes. The second row
    // holds just an Id and a Name.
    return {QVariant(qint32(1)), QVariant(QStringLiteral("Ab")), QVariant(true), QVariant(2.5),
            QVariant(qint64(-2)), QVariant(QByteArray("\x01\x02\x03", 3)), QVariant(qint32(258)),
            QVariant(qint32(2)), QVariant(QString(QChar(0xE9))), QVariant(), QVariant(), QVariant(), QVariant(),
            QVariant()};
}

void ExpectRefused(const QByteArray &bytes, const char *what)
{
    EXPECT_THROW(ReadDataStream(bytes), EDAStreamError) << what;
}

} // namespace

TEST(DataStream, WritesTheHandWrittenFixture)
{
    TDADataStreamWriter writer;
    writer.AddTable(QStringLiteral("T"), FixtureFields(), FixtureValues());
    EXPECT_EQ(writer.Data().toHex(' ').toUpper(), FixtureBytes().toHex(' ').toUpper());
}

TEST(DataStream, ReadsTheHandWrittenFixture)
{
    const std::vector<TDAStreamTable> tables = ReadDataStream(FixtureBytes());
    ASSERT_EQ(tables.size(), 1u);
    const TDAStreamTable &table = tables.front();
    EXPECT_EQ(table.LogicalName, QStringLiteral("T"));
    EXPECT_TRUE(SameSchema(table.Fields, FixtureFields()));
    EXPECT_EQ(table.Fields[1].Size, 10);
    ASSERT_EQ(table.RowCount, 2);
    const TDAValues expected = FixtureValues();
    const TDAValues values = table.Values();
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Validity is compared separately, so that a null is told apart from a zero or an empty
        // value.
        EXPECT_EQ(values[i].isValid(), expected[i].isValid()) << i;
        EXPECT_EQ(values[i], expected[i]) << i;
    }
}

TEST(DataStream, SeveralTablesInOrder)
{
    TDADataStreamWriter writer;
    writer.AddTable(QStringLiteral("First"), {{QStringLiteral("A"), TDADataType::Integer, 0}}, {QVariant(qint32(7))});
    writer.AddTable(QStringLiteral("Second"), {{QStringLiteral("B"), TDADataType::String, 5}}, {});
    const std::vector<TDAStreamTable> tables = ReadDataStream(writer.Data());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].LogicalName, QStringLiteral("First"));
    EXPECT_EQ(tables[0].Values().front().toInt(), 7);
    EXPECT_EQ(tables[1].LogicalName, QStringLiteral("Second"));
    EXPECT_EQ(tables[1].RowCount, 0);
}

TEST(DataStream, RefusesEveryCutShortStream)
{
    const QByteArray bytes = FixtureBytes();
    // Stops one byte before the full length, since the whole fixture is valid. Each shorter prefix
    // must throw, wherever in a count, name, bitmap or value the cut falls.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_THROW(ReadDataStream(bytes.left(size)), EDAStreamError) << size;
}

TEST(DataStream, RefusesMalformedStreams)
{
    const QByteArray good = FixtureBytes();
    // Overwrites bytes in place in a fresh copy, so the length and all other offsets stay as they
    // were and each case has one fault only.
    const auto patched = [&](qsizetype at, const char *hex) {
        QByteArray bytes = good;
        const QByteArray with = QByteArray::fromHex(hex);
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    // Offsets into the fixture: the version at 4, the table count at 5, the
    // first field's kind at 24, the row count at 108, the Flag column's
    // bitmap at 133 and its one value at 134.
    ExpectRefused(patched(2, "4C"), "another magic");
    ExpectRefused(patched(0, "00"), "another magic");
    ExpectRefused(patched(4, "02"), "a later version");
    // The count becomes 2147483647, the largest signed 32-bit value, with bytes for one table
    // behind it.
    ExpectRefused(patched(5, "FFFFFF7F"), "a table count beyond the bytes");
    ExpectRefused(patched(24, "09"), "an unknown kind");
    ExpectRefused(patched(108, "FFFFFF00"), "a row count beyond the bytes");
    ExpectRefused(patched(134, "02"), "a Boolean of 2");
    // 06 sets bits 1 and 2, but two rows use only bits 0 and 1.
    ExpectRefused(patched(133, "06"), "a bitmap marking a row past the last");
    ExpectRefused(good + QByteArray(1, '\0'), "trailing bytes");
    ExpectRefused(patched(9, "FFFFFFFF"), "a name longer than the stream");
    ExpectRefused(QByteArray::fromHex("4B58445301" "01000000" "0100000054" "00000000" "00000000"), "no fields");
}
