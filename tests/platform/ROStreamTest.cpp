// The counted stream wrapper that carries a blob field, and the conversions
// of the business processor's change values.
#include "DABusinessProcessorRules.h"
#include "ROStream.h"

#include <gtest/gtest.h>

using namespace korv;

TEST(ROStream, NotifiesEachWriteAndSizeChangeOutsideUpdateModeAndOnceAtItsEnd)
{
    TROStream stream;
    int changes = 0;
    stream.OnChange = [&] { ++changes; };
    stream.Write("abc");
    stream.Write("de");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(stream.Stream().Bytes(), QByteArray("abcde"));
    // Each write moves the position on by its length: 3 + 2 = 5.
    EXPECT_EQ(stream.Position(), 5);
    stream.SetPosition(1);
    EXPECT_EQ(stream.Read(2), QByteArray("bc"));
    EXPECT_EQ(changes, 2);  // moving and reading are no change
    // The read left the position at 1 + 2 = 3, beyond the new size, so cutting to 2 bytes pulls it
    // back to the new end.
    stream.SetSize(2);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(stream.Position(), 2);

    // SetSize(0) empties the stream, "xyz" fills it, and "Y" written at position 1 replaces the
    // "y". These three changes raise the count by one only, from 3 to 4, when EndUpdate runs.
    stream.BeginUpdate();
    stream.SetSize(0);
    stream.Write("xyz");
    stream.SetPosition(1);
    stream.Write("Y");
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(stream.InUpdateMode());
    stream.EndUpdate();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(stream.Stream().Bytes(), QByteArray("xYz"));

    // The wrapped stream itself never notifies.
    stream.Stream().Write("!");
    // The position was 2 after the "Y", so the "!" replaced the "z"; the last check builds on
    // these three bytes.
    EXPECT_EQ(changes, 4);
    // Growing fills with zeros.
    stream.SetSize(6);
    EXPECT_EQ(stream.Stream().Bytes(), QByteArray("xY!\0\0\0", 6));
}

TEST(ROStream, UpdateModeDoesNotNest)
{
    TROStream stream;
    int changes = 0;
    stream.OnChange = [&] { ++changes; };
    // Ending a mode that was not begun raises without notifying and without changing the mode.
    EXPECT_THROW(stream.EndUpdate(), EROStreamError);
    EXPECT_FALSE(stream.InUpdateMode());
    EXPECT_EQ(changes, 0);
    stream.BeginUpdate();
    // The refused second call leaves the first mode in force, so a single EndUpdate closes it.
    EXPECT_THROW(stream.BeginUpdate(), EROStreamError);
    EXPECT_TRUE(stream.InUpdateMode());
    stream.Write("a");
    stream.EndUpdate();
    EXPECT_EQ(changes, 1);  // one mode, one notification
    EXPECT_THROW(stream.EndUpdate(), EROStreamError);
    EXPECT_EQ(changes, 1);
}

TEST(ROStream, ChangeValuesConvertOrRaise)
{
    EXPECT_EQ(VariantToInteger(QVariant(qint64(42))), 42);
    EXPECT_EQ(VariantToInteger(QVariant(QStringLiteral("17"))), 17);
    // 2^32 - 1 is too large for a signed 32-bit integer but fits the 64-bit conversion.
    EXPECT_EQ(VariantToLargeInt(QVariant(QStringLiteral("4294967295"))), 4294967295LL);
    EXPECT_TRUE(VariantToBoolean(QVariant(QStringLiteral("true"))));
    EXPECT_FALSE(VariantToBoolean(QVariant(0)));
    EXPECT_EQ(VariantToDateTime(QVariant(45000.25)), 45000.25);
    EXPECT_EQ(VariantToString(QVariant(7)), QStringLiteral("7"));
    EXPECT_EQ(VariantToBlob(QVariant(QStringLiteral("ab"))), QByteArray("ab"));
    // A null variant is accepted here as an empty blob, whereas the integer conversion below
    // refuses it.
    EXPECT_EQ(VariantToBlob(QVariant()), QByteArray());

    // Returns the text of the conversion error, or an empty string if nothing was raised.
    // Exceptions of other types pass through and fail the test.
    const auto message = [](auto &&convert) {
        try {
            convert();
        } catch (const EConvertError &error) {
            return error.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([] { VariantToInteger(QVariant()); }),
              QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    EXPECT_EQ(message([] { VariantToInteger(QVariant(QStringLiteral("abc"))); }),
              QStringLiteral("Could not convert variant of type (String) into type (Integer)"));
    // The range is refused here, not the type: a qint64 of 42 converts above, while 2^40 does not
    // fit into 32 bits.
    EXPECT_EQ(message([] { VariantToInteger(QVariant(qint64(1) << 40)); }),
              QStringLiteral("Could not convert variant of type (Int64) into type (Integer)"));
    // These three pin only that an error with some text is raised, not its wording.
    EXPECT_FALSE(message([] { VariantToBoolean(QVariant(QStringLiteral("maybe"))); }).isEmpty());
    EXPECT_FALSE(message([] { VariantToString(QVariant(QByteArray("x"))); }).isEmpty());
    EXPECT_FALSE(message([] { VariantToBlob(QVariant(3)); }).isEmpty());
}
