/*
 * Checks that a stored value is cut at its first semicolon into a code and an id: later semicolons
 * stay in the id, and a value without one is all code with an empty id.
 */
#include "uFavoriteValue.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(FavoriteValue, SplitsAtTheFirstSemicolon)
{
    struct Case { const char *value, *code, *id; };
    const Case cases[] = {
        {"AC;12", "AC", "12"},
        {"CIP;Ford Focus;Amp install", "CIP", "Ford Focus;Amp install"},
        {"PS;", "PS", ""},
        {"NOCODE", "NOCODE", ""},
        {"", "", ""},
        {";7", "", "7"},
    };
    for (const Case &c : cases) {
        const TFavoriteValue v = SplitFavoriteValue(QString::fromUtf8(c.value));
        EXPECT_EQ(v.Code, QString::fromUtf8(c.code)) << c.value;
        EXPECT_EQ(v.Id, QString::fromUtf8(c.id)) << c.value;
    }
}

} // namespace
} // namespace korv
