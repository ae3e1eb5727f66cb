/*
 * Checks the calculators' formulas together with the text the user reads, and then the tree that
 * lists the calculators. Most formula results pass through Shown, so the expected values are
 * display strings with at most four decimals: a change in a formula, a constant or the rounding
 * can each make a row fail. Currency products are compared as scaled whole numbers instead. The
 * tests share no state and can run in any order.
 */
#include "uSolverFormat.h"
#include "uSolverFormulas.h"
#include "uSolverTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace korv::test {
namespace {

using namespace solvers;

// Fixes the locale to US English, so the expected strings do not depend on the regional settings
// of the machine.
QString Shown(double value)
{
    return FormatSolverNumber(value, QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(SolverFormatTest, GroupsThousandsAndKeepsAtMostFourDecimals)
{
    // Trailing zeros are dropped, so 2.00004 rounds to "2" while 2.00016 becomes "2.0002". A small
    // negative number that rounds to zero must lose its sign as well: -0.00001 is "0" and not
    // "-0".
    const std::pair<double, const char *> cases[] = {
        {2, "2"},           {32, "32"},          {1.0 / 3, "0.3333"},       {0.5, "0.5"},
        {1234567.891, "1,234,567.891"},          {2.00004, "2"},            {2.00016, "2.0002"},
        {-0.00001, "0"},    {-0.4051, "-0.4051"}, {1e10, "10,000,000,000"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(Shown(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(FormatSolverNumber(1234.5, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.234,5"));
    // The C locale groups as well.
    EXPECT_EQ(FormatSolverNumber(1234.5, QLocale::c()), QStringLiteral("1,234.5"));
    // A result that is not finite gives an empty text, so a division by zero leaves the field
    // blank.
    EXPECT_TRUE(Shown(std::numeric_limits<double>::infinity()).isEmpty());
}

// Currency values are whole numbers of ten-thousandths, so 6.283 is 62830 and a product has to be
// divided by 10,000 again. In the last check the scaled factors are 1e13 and 1e9. Their product,
// 1e22, is beyond a 64-bit integer, although the final 1e18 fits, so the multiplication needs a
// wider intermediate.
TEST(SolverFormatTest, CurrencyProductsRoundTiesAwayFromZero)
{
    EXPECT_EQ(CurrencyFromDouble(6.283), 62830);
    // 6.283 x 0.15 = 0.94245: the tie goes up; a plain double product
    // (0.94244999...) would go down.
    EXPECT_EQ(CurrencyMultiply(62830, CurrencyFromDouble(0.15)), 9425);
    // The exact value is -9424.5 and goes to -9425, away from zero. Rounding halves to the even
    // neighbour would give -9424, so this pair of checks tells the two rules apart.
    EXPECT_EQ(CurrencyMultiply(-62830, CurrencyFromDouble(0.15)), -9425);
    // 62830 x 2500 / 10000 is 15707.5, another tie, which goes up to 15708.
    EXPECT_EQ(CurrencyMultiply(62830, CurrencyFromDouble(0.25)), 15708);
    // Large products do not overflow.
    EXPECT_EQ(CurrencyMultiply(CurrencyFromDouble(1e9), CurrencyFromDouble(1e5)), CurrencyFromDouble(1e14));
}

// Every worked example, through the formula functions and the format.
struct Example {
    const char *name;
    // Kept as a function so that the formula runs inside the checking loop, next to the name that
    // identifies the row.
    std::function<double()> result;
    const char *shown;
};

// The expected texts include the effect of the formulas' own constants. With pi to full precision,
// 4 x 1000 / (2 x pi x 200) would show as 3.1831, but the row for L1 expects 3.1832, which a value
// of 6.283 for 2 x pi gives. Making a constant more exact would therefore change the displayed
// results.
TEST(SolverFormulasTest, WorkedExamples)
{
    // The two resistance rows capture this list by reference, so it has to be declared before the
    // table and outlive it.
    const std::vector<double> fourEights{8, 8, 8, 8};
    // In the conversion rows the third argument is the first unit of the list the source unit
    // comes from, and the fourth is the target. For 30 cm that means the metric unit at 1, the
    // metric unit at 0, then the English unit at 0.
    const std::vector<Example> examples = {
        {"power I=5 R=10", [] { return PowerFromCurrentResistance(5, 10); }, "250"},
        {"voltage P=100 R=2", [] { return VoltageFromPowerResistance(100, 2); }, "14.1421"},
        {"current P=500 V=12", [] { return CurrentFromPowerVoltage(500, 12); }, "41.6667"},
        {"current P=500 R=5", [] { return CurrentFromPowerResistance(500, 5); }, "10"},
        {"current V=12 R=10", [] { return CurrentFromVoltageResistance(12, 10); }, "1.2"},
        {"power V=12 I=10", [] { return PowerFromVoltageCurrent(12, 10); }, "120"},
        {"power V=12 R=10", [] { return PowerFromVoltageResistance(12, 10); }, "14.4"},
        {"resistance P=100 I=10", [] { return ResistanceFromPowerCurrent(100, 10); }, "1"},
        {"resistance V=12 I=10", [] { return ResistanceFromVoltageCurrent(12, 10); }, "1.2"},
        {"resistance V=12 P=500", [] { return ResistanceFromVoltagePower(12, 500); }, "0.288"},
        {"voltage I=10 R=2", [] { return VoltageFromCurrentResistance(10, 2); }, "20"},
        {"voltage P=100 I=15", [] { return VoltageFromPowerCurrent(100, 15); }, "6.6667"},
        {"parallel 4 x 8", [&] { return ParallelResistance(fourEights); }, "2"},
        {"series 4 x 8", [&] { return SeriesResistance(fourEights); }, "32"},
        {"capacitor L1", [] { return FilterCoilL1(4, 200); }, "3.1832"},
        {"capacitor C1", [] { return FilterCapacitorC1(4, 200); }, "198.9495"},
        {"capacitor L2", [] { return FilterCoilL1(4, 200) * HigherOrderFilterFactors[0].Coil; }, "4.501"},
        {"capacitor C2", [] { return FilterCapacitorC1(4, 200) * HigherOrderFilterFactors[0].Capacitor; }, "140.6573"},
        {"capacitor L3", [] { return FilterCoilL1(4, 200) * HigherOrderFilterFactors[1].Coil; }, "4.7748"},
        {"capacitor C3", [] { return FilterCapacitorC1(4, 200) * HigherOrderFilterFactors[1].Capacitor; }, "264.6029"},
        {"capacitor L4", [] { return FilterCoilL1(4, 200) * HigherOrderFilterFactors[2].Coil; }, "1.5916"},
        {"capacitor C4", [] { return FilterCapacitorC1(4, 200) * HigherOrderFilterFactors[2].Capacitor; }, "132.6993"},
        {"capacitor L5", [] { return FilterCoilL1(4, 200) * HigherOrderFilterFactors[3].Coil; }, "2.3874"},
        {"capacitor C5", [] { return FilterCapacitorC1(4, 200) * HigherOrderFilterFactors[3].Capacitor; }, "397.8991"},
        {"zobel capacitor", [] { return ZobelCapacitor(8, 200); }, "99.4748"},
        {"zobel resistor", [] { return ZobelResistor(8); }, "10"},
        {"two-way first C1", [] { return FirstOrderTweeterCapacitor(8, 60); }, "331.25"},
        {"two-way first L1", [] { return FirstOrderWooferCoil(8, 60); }, "21.2314"},
        {"rectangle", [] { return RectangularVolume(12, 12, 12, 1); }, "0.5787"},
        {"cylinder", [] { return CylindricalVolume(12, 12, 1); }, "0.4545"},
        {"triangular wedge", [] { return TriangularWedgeVolume(12, 12, 12, 1); }, "0.2894"},
        {"quadrangular wedge", [] { return QuadrangularWedgeVolume(12, 12, 12, 6, 1); }, "0.4051"},
        {"port", [] { return PortLength(4, 2, 35); }, "10.8968"},
        {"fraction", [] { return FractionToDecimal(1, 3); }, "0.3333"},
        {"6 inches in cm",
         [] { return ConvertMeasure(6, EnglishLengthUnits()[0], EnglishLengthUnits()[0], MetricLengthUnits()[1]); },
         "15.24"},
        {"30 cm in inches",
         [] { return ConvertMeasure(30, MetricLengthUnits()[1], MetricLengthUnits()[0], EnglishLengthUnits()[0]); },
         "11.811"},
        {"2 cubic feet in litres",
         [] { return ConvertMeasure(2, EnglishVolumeUnits()[1], EnglishVolumeUnits()[0], MetricVolumeUnits()[5]); },
         "56.6337"},
        {"50 litres in cubic feet",
         [] { return ConvertMeasure(50, MetricVolumeUnits()[5], MetricVolumeUnits()[0], EnglishVolumeUnits()[1]); },
         "1.7657"},
    };
    for (const Example &example : examples)
        EXPECT_EQ(Shown(example.result()), QString::fromLatin1(example.shown)) << example.name;
}

TEST(SolverFormulasTest, WallsThatMeetOrOverlapLeaveNoVolume)
{
    // The wall thickness comes off twice per dimension. For 20 x 12 x 12 with walls of 7 that
    // leaves 6, -2 and -2, whose product is a positive 24, or 0.0139 after dividing by 1728. Each
    // dimension must therefore be tested before multiplying; checking the sign of the product is
    // not enough. The "just room" row leaves 8 x 8 x 0.5 = 32, which shows as 0.0185.
    const struct {
        const char *name;
        double volume;
        const char *shown;
    } cases[] = {
        {"rectangle, walls meet", RectangularVolume(12, 12, 12, 6), "0"},
        {"rectangle, walls overlap", RectangularVolume(12, 12, 12, 7), "0"},
        {"rectangle, overlap in two directions", RectangularVolume(20, 12, 12, 7), "0"},
        {"rectangle, overlap in depth only", RectangularVolume(20, 20, 10, 6), "0"},
        {"rectangle, just room", RectangularVolume(20, 20, 12.5, 6), "0.0185"},
        {"cylinder, walls meet across", CylindricalVolume(12, 20, 6), "0"},
        {"cylinder, overlap in height only", CylindricalVolume(30, 10, 6), "0"},
        {"cylinder, overlap both ways", CylindricalVolume(10, 10, 7), "0"},
        {"triangular wedge, overlap in two directions", TriangularWedgeVolume(20, 12, 12, 7), "0"},
        {"triangular wedge, overlap in width only", TriangularWedgeVolume(10, 20, 20, 6), "0"},
        {"quadrangular wedge, overlap in two directions", QuadrangularWedgeVolume(20, 12, 12, 12, 7), "0"},
        {"quadrangular wedge, shallow end overlaps", QuadrangularWedgeVolume(20, 20, 20, 1, 1), "0"},
        {"quadrangular wedge, shallow end meets", QuadrangularWedgeVolume(20, 20, 20, 2, 1), "0"},
    };
    // In the last two rows of the table only the shallow depth is used up: 1 - 2 is -1 and 2 - 2
    // is 0. Averaged with the deep end's 18 either would still give a volume, so the shallow end
    // needs a test of its own.
    for (const auto &c : cases)
        EXPECT_EQ(Shown(c.volume), QString::fromLatin1(c.shown)) << c.name;
}

TEST(SolverFormulasTest, NarrowBandPassDefaults)
{
    const std::optional<NarrowBandPass> band = NarrowBandPassFilter(8, 60, 400);
    // Stops the test here if there is no result, since reading the members of an empty optional is
    // undefined.
    ASSERT_TRUE(band);
    // L1 depends on the width of the band, 400 - 60 = 340: 8 x 1000 / (6.283 x 340) is 3.7449.
    const std::pair<double, const char *> results[] = {
        {band->L1, "3.7449"},   {band->C1, "281.8744"}, {band->L12, "25.5162"}, {band->C12, "41.3698"},
        {band->L2, "5.2969"},   {band->C2, "199.2852"}, {band->L13, "5.5756"},  {band->C13, "189.3236"},
        {band->L23, "13.4253"}, {band->C23, "78.6275"}, {band->L3, "1.8725"},   {band->C3, "563.7488"},
    };
    for (const auto &[value, shown] : results)
        EXPECT_EQ(Shown(value), QString::fromLatin1(shown));
}

TEST(SolverFormulasTest, NarrowBandPassRefusesABandWithoutWidth)
{
    EXPECT_FALSE(NarrowBandPassFilter(8, 400, 400));  // would divide by zero
    EXPECT_FALSE(NarrowBandPassFilter(8, 400, 60));   // would give negative parts
    // Any positive width is accepted, however small. The upper frequency just has to be greater
    // than the lower one.
    EXPECT_TRUE(NarrowBandPassFilter(8, 399.99, 400));
}

TEST(SolverFormulasTest, ResistorColorCodes)
{
    // The numbers are positions in the colour lists: two digits, the multiplier and the tolerance.
    struct Case {
        int b1, b2, b3, b4;
        const char *total;
        const char *unit;
    };
    // The first two bands form a number that the third scales: 4, 7, 3 is 47 x 1000 ohms, shown as
    // "47" with the unit "Kohms". Positions 10 and 11 scale down, so 1, 0, 11 is 10 x 0.01 = 0.1.
    // A tolerance of -1 counts as the first entry, 5%.
    const Case cases[] = {
        {1, 0, 2, 0, "1 +/-5%", "Kohms"},     // brown, black, red, gold
        {4, 7, 3, 1, "47 +/-10%", "Kohms"},   // yellow, violet, orange, silver
        {1, 0, 11, 2, "0.1 +/-20%", "Ohms"},  // brown, black, silver, none
        {0, 0, 0, 0, "0 +/-5%", "Ohms"},      // the initial state
        {4, 7, 10, 0, "4.7 +/-5%", "Ohms"},   // gold divides by ten
        {2, 2, 5, -1, "2.2 +/-5%", "Mohms"},  // no tolerance chosen
    };
    for (const Case &c : cases) {
        // ResistorTotalText returns the number and writes the unit into this variable, so the unit
        // can be checked only after that call.
        QString unit;
        EXPECT_EQ(ResistorTotalText(ResistorOhms(c.b1, c.b2, c.b3), ResistorTolerance(c.b4), unit,
                                    QLocale(QLocale::English, QLocale::UnitedStates)),
                  QString::fromLatin1(c.total));
        EXPECT_EQ(unit, QString::fromLatin1(c.unit));
    }
    // Twelve entries: positions 0 to 9 for the digits' colours, then gold at 10 and silver at 11.
    // The codes in the table above depend on this order.
    EXPECT_EQ(ResistorMultiplierColors().size(), 12u);
    EXPECT_STREQ(ResistorToleranceColors()[2].Name, "None");
}

TEST(SolverFormulasTest, CrossoverAlignments)
{
    // Second order Linkwitz-Riley at 8 ohms, 60 Hz.
    EXPECT_EQ(Shown(CrossoverCapacitance(SecondOrderAlignments[0].KC, 8, 60)), QStringLiteral("165.8333"));
    EXPECT_EQ(Shown(CrossoverInductance(SecondOrderAlignments[0].KL, 8, 60)), QStringLiteral("42.44"));
    // The sixth fourth-order alignment is the linear-phase one, not a second Gaussian.
    EXPECT_STREQ(FourthOrderAlignments[5].Caption, "Linear-Phase");
    EXPECT_STREQ(FourthOrderAlignments[4].Caption, "Gaussian");
    // The captions alone would not reveal a row with the wrong figures, so two coefficients are
    // checked too. They are stored constants and not calculated, which is why an exact comparison
    // works.
    EXPECT_EQ(FourthOrderAlignments[5].KC[0], 0.0741);
    EXPECT_EQ(FourthOrderAlignments[5].KL[3], 0.1578);
}

TEST(SolverFormulasTest, MetricUnitsOutOfRangeCountAsTheFirst)
{
    // Both sides of the range fall back to the first unit. Position 6 is the last valid one, so 7
    // is the first position beyond the end.
    EXPECT_STREQ(UnitAt(EnglishVolumeUnits(), -1).Name, "Cubic Inches");
    EXPECT_STREQ(UnitAt(EnglishVolumeUnits(), 7).Name, "Cubic Inches");
    EXPECT_STREQ(UnitAt(EnglishVolumeUnits(), 6).Name, "Gallons");
}

TEST(SolverTreeTest, NodesIdsAndFavourites)
{
    EXPECT_EQ(SolverNodes().size(), 29u);
    // 0 stands for the root above the top-level nodes and is not a node itself. Children come in
    // the order of the tree, not by id, as 29, 4, 28, 22, 10 shows, so sorting them would change
    // what the user sees.
    EXPECT_EQ(SolverChildren(0), QList<int>({1, 13}));
    EXPECT_EQ(SolverChildren(1), QList<int>({29, 4, 28, 22, 10}));
    EXPECT_EQ(SolverChildren(21), QList<int>({20, 19}));
    // Every node with children uses image 37 and changes to 38 when selected, whereas a calculator
    // such as 14 has 92 for both.
    for (int category : {1, 4, 13, 16, 21, 22, 28, 29}) {
        EXPECT_TRUE(SolverHasChildren(category)) << category;
        EXPECT_EQ(SolverImage(category), 37);
        EXPECT_EQ(SolverSelectedImage(category), 38);
    }
    EXPECT_FALSE(SolverHasChildren(14));
    EXPECT_EQ(SolverImage(14), 92);
    EXPECT_EQ(SolverSelectedImage(14), 92);
    EXPECT_EQ(SolverCaption(10), QStringLiteral("Resistor Color Codes"));

    // A favourite is stored as "PS;" and the node's id, so ids have to stay the same or saved
    // favourites would point to another calculator.
    EXPECT_EQ(SolverFavoriteValue(14), QStringLiteral("PS;14"));
    EXPECT_TRUE(SolverFavoriteValue(0).isEmpty());
    // The prefix is compared without regard to case. 0 means not found, which is possible because
    // no node has that id: another prefix, an id that is not in the tree and a text without ";"
    // all end there. Categories such as 1 can be favourites too.
    EXPECT_EQ(FindSolverFavorite(QStringLiteral("ps;14")), 14);
    EXPECT_EQ(FindSolverFavorite(QStringLiteral("PS;1")), 1);
    EXPECT_EQ(FindSolverFavorite(QStringLiteral("VF;14")), 0);
    EXPECT_EQ(FindSolverFavorite(QStringLiteral("PS;99")), 0);
    EXPECT_EQ(FindSolverFavorite(QStringLiteral("PS")), 0);
}

} // namespace
} // namespace korv::test
