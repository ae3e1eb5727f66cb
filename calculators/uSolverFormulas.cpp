/*
 * Computes calculator results from plain numbers, with no state beyond constant tables. Most
 * formulas do not check their input: a zero divisor gives infinity or NaN, which
 * FormatSolverNumber shows as empty text. The band-pass filter and the enclosure volumes do test
 * theirs and return an empty result or zero. L1, C1 and the Zobel parts go through the four-place
 * arithmetic of uSolverFormat, so their intermediate products are rounded, while the other
 * formulas stay in floating point.
 */
#include "uSolverFormulas.h"

#include "qelStringFuncs.h"
#include "uSolverFormat.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace korv::solvers {

double CurrentFromPowerVoltage(double power, double voltage) { return power / voltage; }
double CurrentFromPowerResistance(double power, double resistance) { return std::sqrt(power / resistance); }
double CurrentFromVoltageResistance(double voltage, double resistance) { return voltage / resistance; }
double PowerFromCurrentResistance(double current, double resistance) { return current * current * resistance; }
double PowerFromVoltageCurrent(double voltage, double current) { return voltage * current; }
double PowerFromVoltageResistance(double voltage, double resistance) { return voltage * voltage / resistance; }
double ResistanceFromPowerCurrent(double power, double current) { return power / (current * current); }
double ResistanceFromVoltageCurrent(double voltage, double current) { return voltage / current; }
double ResistanceFromVoltagePower(double voltage, double power) { return voltage * voltage / power; }
double VoltageFromCurrentResistance(double current, double resistance) { return current * resistance; }
double VoltageFromPowerCurrent(double power, double current) { return power / current; }
double VoltageFromPowerResistance(double power, double resistance) { return std::sqrt(power * resistance); }

// Adds the reciprocals and inverts the sum: two units of 8 ohms give 1 / 0.25 = 4. A single unit
// of zero ohms makes the sum infinite and the result 0; an empty list gives infinity.
double ParallelResistance(std::span<const double> units)
{
    double sum = 0;
    for (double r : units)
        sum += 1 / r;
    return 1 / sum;
}

double SeriesResistance(std::span<const double> units)
{
    double sum = 0;
    for (double r : units)
        sum += r;
    return sum;
}

namespace {

// The position in the list is the digit itself, so the order must not change.
constexpr ResistorColor DigitColors[] = {
    {"Black", 0, 0, 0},        {"Brown", 128, 64, 0},   {"Red", 255, 0, 0},     {"Orange", 255, 128, 0},
    {"Yellow", 255, 255, 0},   {"Green", 0, 128, 0},    {"Blue", 0, 0, 255},    {"Violet", 128, 0, 128},
    {"Gray", 128, 128, 128},   {"White", 255, 255, 255},
};
// Positions 0 to 9 are powers of ten, and gold and silver must follow at 10 and 11, where
// ResistorOhms starts to divide.
constexpr ResistorColor MultiplierColors[] = {
    {"Black", 0, 0, 0},        {"Brown", 128, 64, 0},   {"Red", 255, 0, 0},     {"Orange", 255, 128, 0},
    {"Yellow", 255, 255, 0},   {"Green", 0, 128, 0},    {"Blue", 0, 0, 255},    {"Violet", 128, 0, 128},
    {"Gray", 128, 128, 128},   {"White", 255, 255, 255}, {"Gold", 254, 193, 67}, {"Silver", 207, 207, 207},
};
// ResistorTolerance reads these by position: gold 5, silver 10 and none 20 percent.
constexpr ResistorColor ToleranceColors[] = {
    {"Gold", 254, 193, 67}, {"Silver", 207, 207, 207}, {"None", 255, 255, 255}};

} // namespace

std::span<const ResistorColor> ResistorDigitColors() { return DigitColors; }
std::span<const ResistorColor> ResistorMultiplierColors() { return MultiplierColors; }
std::span<const ResistorColor> ResistorToleranceColors() { return ToleranceColors; }

// Yellow, violet, red (4, 7, 2) gives 47 x 100 = 4700 ohms. With gold (10) as the multiplier 47 is
// divided by 10 to give 4.7, and with silver (11) by 100 to give 0.47. The indexes are not
// checked.
double ResistorOhms(int band1, int band2, int multiplier)
{
    const double value = band1 * 10.0 + band2;
    if (multiplier > 9)
        return value / std::pow(10.0, multiplier - 9);
    return value * std::pow(10.0, multiplier);
}

int ResistorTolerance(int band4)
{
    switch (band4) {
    case 1:
        return 10;
    case 2:
        return 20;
    default:
        return 5;
    }
}

// The unit is handed back separately and is not part of the text, so the number means little
// unless the caller shows both.
QString ResistorTotalText(double ohms, int tolerance, QString &unit, const QLocale &locale)
{
    double scaled = 0;
    FormatOhms(ohms, scaled, unit);
    return FormatSolverNumber(scaled, locale) + QStringLiteral(" +/-") + QString::number(tolerance) + u'%';
}

namespace {

// 6.283 and its products with the inputs are four-place fixed point.
const TROCurrency TwoPi = 62830;

} // namespace

// Impedance over 2 pi f, times 1000 for millihenries: 8 ohms at 1000 Hz gives 8000 / 6283, about
// 1.273. The frequency is rounded to four places first, so one that rounds to zero gives infinity.
double FilterCoilL1(double impedance, double frequency)
{
    const TROCurrency w = CurrencyMultiply(TwoPi, CurrencyFromDouble(frequency));
    return 1000 * impedance / CurrencyToDouble(w);
}

double FilterCapacitorC1(double impedance, double frequency)
{
    // Each multiplication rounds to four places, so regrouping the factors could change the last
    // digits. For 8 ohms at 1000 Hz: 50.264, then 50264, and so about 19.895 microfarads.
    const TROCurrency wz = CurrencyMultiply(CurrencyMultiply(TwoPi, CurrencyFromDouble(impedance)),
                                            CurrencyFromDouble(frequency));
    return 1000000 / CurrencyToDouble(wz);
}

// The test is written as a negation so that a NaN edge is turned away too. Impedance and the edges
// themselves are not checked for zero.
std::optional<NarrowBandPass> NarrowBandPassFilter(double impedance, double highPass, double lowPass)
{
    // A band must have a width: equal edges would divide by zero and a
    // reversed band gives negative parts.
    if (!(lowPass > highPass))
        return std::nullopt;
    const double z = impedance;
    // Bandwidth as angular frequency: edges of 1000 and 3000 Hz give 12566, and with 8 ohms L1 is
    // about 0.637 mH.
    const double w = 6.283 * (lowPass - highPass);
    // The product of the edges acts as the square of the centre frequency. Each coil and capacitor
    // pair is tuned to that centre: one part is found first, and its partner is 1 / (39.472 x part
    // x edges).
    const double edges = highPass * lowPass;
    const double l1 = z / w;
    const double c1 = 1 / (39.472 * l1 * edges);
    const double c12 = 0.707 / (w * z);
    const double l12 = 1 / (39.472 * c12 * edges);
    // The order of these lines follows their dependencies: C12 leads to L12 and L2, L2 to C2, L3
    // to C23 and C3, and C23 to L13 and L23.
    const double l2 = 1 / (w * w * c12);
    const double c2 = 1 / (39.472 * l2 * edges);
    const double l3 = 0.5 * z / w;
    const double c23 = 1 / (w * w * 1.4884 * l3);
    const double l13 = 1 / (w * w * 0.499849 * c23);
    const double c13 = 1 / (39.472 * edges * l13);
    const double l23 = 1 / (39.472 * edges * c23);
    const double c3 = 1 / (39.472 * edges * l3);
    constexpr double mH = 1000;
    constexpr double uF = 1000000;
    // Up to here the values are in henries and farads. The initializer is positional and must
    // follow the field order of NarrowBandPass.
    return NarrowBandPass{l1 * mH,  c1 * uF,  c12 * uF, l12 * mH, l2 * mH,  c2 * uF,
                          l3 * mH,  c23 * uF, l13 * mH, c13 * uF, l23 * mH, c3 * uF};
}

double ZobelCapacitor(double impedance, double frequency)
{
    // The same fixed-point products as the filters' C1.
    return FilterCapacitorC1(impedance, frequency);
}

double ZobelResistor(double impedance)
{
    // 12500 is 1.25 in four-place fixed point, so 8 ohms gives 10.
    return CurrencyToDouble(CurrencyMultiply(12500, CurrencyFromDouble(impedance)));
}

// The quotient is in farads: k 0.0796 with 8 ohms at 2000 Hz gives 4.975 microfarads.
double CrossoverCapacitance(double k, double impedance, double frequency)
{
    return k / (impedance * frequency) * 1000000;
}

// The quotient is in henries: k 0.3183 with 8 ohms at 2000 Hz gives 1.2732 millihenries.
double CrossoverInductance(double k, double impedance, double frequency)
{
    return k * impedance / frequency * 1000;
}

double FirstOrderWooferCoil(double wooferImpedance, double frequency)
{
    return wooferImpedance / (6.28 * frequency) * 1000;
}

double FirstOrderTweeterCapacitor(double tweeterImpedance, double frequency)
{
    return CrossoverCapacitance(0.159, tweeterImpedance, frequency);
}

namespace {

constexpr double CubicInchesPerFoot = 1728;

} // namespace

namespace {

// Where the walls meet or overlap in any direction the box holds nothing:
// the product of the inner sizes alone would turn two negative ones positive.
double InnerVolume(std::initializer_list<double> innerSizes, double product)
{
    // Written as a negation so that a NaN size also gives zero.
    for (const double size : innerSizes)
        if (!(size > 0))
            return 0;
    return product / CubicInchesPerFoot;
}

} // namespace

// Each dimension loses a wall at both ends: a 13.5 inch cube with 0.75 inch walls is 12 inches
// inside, which is exactly one cubic foot.
double RectangularVolume(double width, double height, double depth, double thickness)
{
    const double t2 = 2 * thickness;
    const double w = width - t2, h = height - t2, d = depth - t2;
    return InnerVolume({w, h, d}, w * h * d);
}

double CylindricalVolume(double diameter, double height, double thickness)
{
    // The radius meets the wall once, while the height loses it at top and bottom.
    const double r = diameter / 2 - thickness;
    const double h = height - 2 * thickness;
    return InnerVolume({r, h}, r * r * std::numbers::pi * h);
}

double TriangularWedgeVolume(double width, double height, double depth, double thickness)
{
    const double t2 = 2 * thickness;
    const double w = width - t2, h = height - t2, d = depth - t2;
    // A triangular side has half the area of the rectangle around it, hence half the depth.
    return InnerVolume({w, h, d}, w * h * (d / 2));
}

double QuadrangularWedgeVolume(double width, double height, double depth1, double depth2, double thickness)
{
    const double t2 = 2 * thickness;
    const double w = width - t2, h = height - t2, d1 = depth1 - t2, d2 = depth2 - t2;
    // The side is a trapezoid: the sum of both depths times half the height. With equal depths
    // this matches the rectangular box.
    return InnerVolume({w, h, d1, d2}, w * (d1 + d2) * (h / 2));
}

// The volume comes in cubic feet and is converted to cubic inches. A 4 inch port in 2 cubic feet
// at 30 Hz gives 18.814 - 2.926, about 15.89 inches. The subtracted part grows with the radius, so
// the result can be negative and is returned as it is.
double PortLength(double diameter, double volume, double frequency)
{
    const double r = diameter / 2;
    return (r * 14630000 * r) / (frequency * frequency * volume * CubicInchesPerFoot) - r * 1.463;
}

double FractionToDecimal(double numerator, double denominator)
{
    return numerator / denominator;
}

namespace {

// In this and the following lists the position is what UnitAt looks up, and the first entry is its
// fallback.
constexpr MeasureUnit EnglishLengths[] = {{"Inches", 0.0254}, {"Feet", 0.3048}, {"Yards", 0.9144}};
constexpr MeasureUnit MetricLengths[] = {
    {"Millimeters", 0.001}, {"Centimeters", 0.01}, {"Decimeters", 0.1}, {"Meters", 1}};
constexpr MeasureUnit EnglishVolumes[] = {
    {"Cubic Inches", 0.000016387064},   {"Cubic Feet", 0.028316846592}, {"Cubic Yards", 0.764554857984},
    {"Fluid Ounces", 0.0000295735295625}, {"Pints", 0.000473176473},    {"Quarts", 0.000946352946},
    {"Gallons", 0.003785411784},
};
constexpr MeasureUnit MetricVolumes[] = {
    {"Cubic Millimeters", 0.000000001}, {"Cubic Centimeters", 0.000001}, {"Cubic Decimeters", 0.001},
    {"Cubic Meters", 1},                {"Milliliters", 0.000001},       {"Liters", 0.001},
    {"Hectoliters", 0.1},
};

} // namespace

std::span<const MeasureUnit> EnglishLengthUnits() { return EnglishLengths; }
std::span<const MeasureUnit> MetricLengthUnits() { return MetricLengths; }
std::span<const MeasureUnit> EnglishVolumeUnits() { return EnglishVolumes; }
std::span<const MeasureUnit> MetricVolumeUnits() { return MetricVolumes; }

double ConvertMeasure(double value, const MeasureUnit &from, const MeasureUnit &working, const MeasureUnit &to)
{
    const double inWorking = value * (from.Factor / working.Factor);
    return inWorking * (working.Factor / to.Factor);
}

const MeasureUnit &UnitAt(std::span<const MeasureUnit> units, int index)
{
    // The list must not be empty, since the fallback reads its first entry. The result refers into
    // the caller's list.
    return index >= 0 && index < int(units.size()) ? units[index] : units.front();
}

} // namespace korv::solvers
