#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <optional>
#include <span>

// The calculators' formulas, one function per result, in the units the
// pages show: ohms, watts, volts, amps; millihenries and microfarads;
// inches and cubic feet.
namespace korv::solvers {

// Ohm's law.
double CurrentFromPowerVoltage(double power, double voltage);
double CurrentFromPowerResistance(double power, double resistance);
double CurrentFromVoltageResistance(double voltage, double resistance);
double PowerFromCurrentResistance(double current, double resistance);
double PowerFromVoltageCurrent(double voltage, double current);
double PowerFromVoltageResistance(double voltage, double resistance);
double ResistanceFromPowerCurrent(double power, double current);
double ResistanceFromVoltageCurrent(double voltage, double current);
double ResistanceFromVoltagePower(double voltage, double power);
double VoltageFromCurrentResistance(double current, double resistance);
double VoltageFromPowerCurrent(double power, double current);
double VoltageFromPowerResistance(double power, double resistance);

// Speaker and voice-coil networks.
double ParallelResistance(std::span<const double> units);
double SeriesResistance(std::span<const double> units);

// Four-band resistor colour codes, by the item index of each band's list.
struct ResistorColor {
    const char *Name;
    int Red, Green, Blue;
};
// Bands 1 and 2 (digits), band 3 (multiplier: the ten digits, then gold and
// silver), band 4 (tolerance: gold, silver, none).
std::span<const ResistorColor> ResistorDigitColors();
std::span<const ResistorColor> ResistorMultiplierColors();
std::span<const ResistorColor> ResistorToleranceColors();
double ResistorOhms(int band1, int band2, int multiplier);
// In percent: 10 for silver, 20 for none, else 5.
int ResistorTolerance(int band4);
// "1 +/-5%", with the scaled value's unit ("Ohms", "Kohms", "Mohms") handed back.
QString ResistorTotalText(double ohms, int tolerance, QString &unit, const QLocale &locale = QLocale());

// Capacitor and coil for first- to third-order filters: L1 and C1, and the
// factors that give L2 .. L5 and C2 .. C5 from them.
double FilterCoilL1(double impedance, double frequency);
double FilterCapacitorC1(double impedance, double frequency);
struct FilterFactors {
    double Coil, Capacitor;
};
// For L2/C2 .. L5/C5, in that order.
inline constexpr std::array<FilterFactors, 4> HigherOrderFilterFactors{
    {{1.414, 0.707}, {1.5, 1.33}, {0.5, 0.667}, {0.75, 2}}};

// Narrow band-pass filter between the high-pass frequency (the band's lower
// edge) and the low-pass one. Empty unless the low-pass frequency is above
// the high-pass one.
struct NarrowBandPass {
    double L1, C1;                      // first order
    double C12, L12, L2, C2;            // second order
    double L3, C23, L13, C13, L23, C3;  // third order
};
std::optional<NarrowBandPass> NarrowBandPassFilter(double impedance, double highPass, double lowPass);

// Zobel network.
double ZobelCapacitor(double impedance, double frequency);
double ZobelResistor(double impedance);

// Two-way crossovers: a capacitance k / (R x f) and an inductance k x R / f.
double CrossoverCapacitance(double k, double impedance, double frequency);
double CrossoverInductance(double k, double impedance, double frequency);
double FirstOrderWooferCoil(double wooferImpedance, double frequency);
double FirstOrderTweeterCapacitor(double tweeterImpedance, double frequency);
struct SecondOrderAlignment {
    const char *Caption;
    double KC, KL;
};
inline constexpr std::array<SecondOrderAlignment, 4> SecondOrderAlignments{{
    {"Linkwitz-Riley", 0.0796, 0.3183},
    {"Bessel", 0.0912, 0.2756},
    {"Butterworth", 0.1125, 0.2251},
    {"Chebychev", 0.1592, 0.1592},
}};
// Third order Butterworth: C1, C2 and L1 on the tweeter, C3, L2 and L3 on
// the woofer.
inline constexpr std::array<double, 3> ThirdOrderCapacitorK{0.1061, 0.3183, 0.2122};
inline constexpr std::array<double, 3> ThirdOrderCoilK{0.1194, 0.2387, 0.0796};
// Fourth order: C1, C2, L1, L2 on the tweeter, C3, C4, L3, L4 on the woofer.
struct FourthOrderAlignment {
    const char *Caption;
    std::array<double, 4> KC, KL;
};
inline constexpr std::array<FourthOrderAlignment, 6> FourthOrderAlignments{{
    {"Linkwitz-Riley", {0.0844, 0.1688, 0.2533, 0.0563}, {0.1, 0.4501, 0.3, 0.15}},
    {"Bessel", {0.0702, 0.0719, 0.2336, 0.0504}, {0.0862, 0.4983, 0.3583, 0.1463}},
    {"Butterworth", {0.104, 0.147, 0.2509, 0.0609}, {0.1009, 0.4159, 0.2437, 0.1723}},
    {"Legendre", {0.1104, 0.1246, 0.2365, 0.091}, {0.1073, 0.2783, 0.2294, 0.2034}},
    {"Gaussian", {0.0767, 0.1491, 0.2235, 0.0768}, {0.1116, 0.3251, 0.3253, 0.1674}},
    {"Linear-Phase", {0.0741, 0.1524, 0.2255, 0.0632}, {0.1079, 0.3853, 0.3285, 0.1578}},
}};

// Enclosure interior volumes in cubic feet from outside dimensions and the
// wall thickness in inches; zero where the walls meet or overlap in any direction.
double RectangularVolume(double width, double height, double depth, double thickness);
double CylindricalVolume(double diameter, double height, double thickness);
double TriangularWedgeVolume(double width, double height, double depth, double thickness);
double QuadrangularWedgeVolume(double width, double height, double depth1, double depth2, double thickness);
// Inches of a round port of that diameter for the box volume and tuning.
double PortLength(double diameter, double volume, double frequency);
double FractionToDecimal(double numerator, double denominator);

// Metric conversion: each unit's factor in metres or cubic metres.
struct MeasureUnit {
    const char *Name;
    double Factor;
};
std::span<const MeasureUnit> EnglishLengthUnits();
std::span<const MeasureUnit> MetricLengthUnits();
std::span<const MeasureUnit> EnglishVolumeUnits();
std::span<const MeasureUnit> MetricVolumeUnits();
// From one unit into the working unit, then into the target unit.
double ConvertMeasure(double value, const MeasureUnit &from, const MeasureUnit &working, const MeasureUnit &to);
// The unit at that position of the list; the first for any other index.
const MeasureUnit &UnitAt(std::span<const MeasureUnit> units, int index);

} // namespace korv::solvers
