/*
 * Builds the pages for enclosure volumes, port length, fractions and metric conversion. The
 * enclosure and port pages share TDimensionSolver, which turns a table of dimensions into input
 * fields and later reads them back in table order for Compute. The fraction page has two fixed
 * inputs, and the metric page builds four similar panels from its own table. In all of them
 * Calculate finds fields by object name, so the fields must exist before the first call at the end
 * of each page's constructor.
 */
#include "fMeasurementSolvers.h"

#include "uSolverFormulas.h"
#include "widgets/ReadableColor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace korv {

using namespace solvers;

namespace {

using Dim = TDimensionSolver::Dimension;

// The order is a contract with Compute, which takes values by position: v[0] is the width, v[1]
// the height, v[2] the depth and v[3] the thickness. The rectangular box and the triangular wedge
// both use this table, so a change here affects both.
constexpr Dim BoxDimensions[] = {
    {"Width:", "WidthSpinEdit", 12, "Inches"},
    {"Height:", "HeightSpinEdit", 12, "Inches"},
    {"Depth:", "DepthSpinEdit", 12, "Inches"},
    {"Thickness:", "ThicknessSpinEdit", 1, "Inches"},
};
// One entry shorter than the box table, which puts the thickness at v[2].
constexpr Dim CylinderDimensions[] = {
    {"Diameter:", "DiameterSpinEdit", 12, "Inches"},
    {"Height:", "HeightSpinEdit", 12, "Inches"},
    {"Thickness:", "ThicknessSpinEdit", 1, "Inches"},
};
// The second depth comes before the thickness, so the thickness is v[4] here and not v[3].
constexpr Dim WedgeDimensions[] = {
    {"Width:", "WidthSpinEdit", 12, "Inches"},          {"Height:", "HeightSpinEdit", 12, "Inches"},
    {"Depth 1:", "DepthSpinEdit", 12, "Inches"},        {"Depth 2:", "Depth2SpinEdit", 6, "Inches"},
    {"Thickness:", "ThicknessSpinEdit", 1, "Inches"},
};
// Calculate of the port page reads these fields by name and its Compute by position, so both names
// and order matter.
constexpr Dim PortDimensions[] = {
    {"Diameter:", "DiameterSpinEdit", 4, "Inches"},
    {"Volume:", "VolumeSpinEdit", 2, "Cubic Feet"},
    {"Frequency:", "FrequencySpinEdit", 35, "Hertz"},
};

const QString InteriorVolume = QStringLiteral("Interior Volume:");
const QString CubicFeet = QStringLiteral("Cubic Feet");

} // namespace

// Makes one input line per table entry and a single result named TotalEdit. It does not call
// Calculate, since Compute is still pure virtual while this constructor runs; the derived
// constructors do that. Only a view of the table is kept, so the array behind it must outlive the
// page, as the constants above do.
TDimensionSolver::TDimensionSolver(QWidget *owner, const QString &helpTitle, std::span<const Dimension> inputs,
                                   int imageIndex, const QString &resultLabel, const QString &resultUnit)
    : TSolverBase(owner), m_inputs(inputs)
{
    SetHelp(helpTitle);
    QFrame *first = AddPanel(QStringLiteral("First"), QStringLiteral("Enclosure Dimensions"));
    int row = 0;
    for (const Dimension &input : inputs)
        BindInput(AddInput(first, row++, 0, QString::fromLatin1(input.Label), QString::fromLatin1(input.Name),
                           input.Default, QString::fromLatin1(input.Unit)));
    QFrame *solution = AddPanel(QStringLiteral("Solution"), QStringLiteral("Volume"), false);
    AddSolutionImage(solution, imageIndex);
    AddResult(solution, 0, 0, resultLabel, QStringLiteral("TotalEdit"), resultUnit);
}

// Gathers the inputs in the order of the table, which gives Compute its positions, and writes what
// it returns to TotalEdit.
void TDimensionSolver::Calculate()
{
    std::vector<double> values;
    for (const Dimension &input : m_inputs)
        values.push_back(Value(QString::fromLatin1(input.Name)));
    SetResult(QStringLiteral("TotalEdit"), Compute(values));
}

TRectangleSolver::TRectangleSolver(QWidget *owner)
    : TDimensionSolver(owner, QStringLiteral("Rectangular Enclosure Calculator"), BoxDimensions, 85, InteriorVolume,
                       CubicFeet)
{
    // By now the object is a TRectangleSolver, so the base's Calculate reaches the Compute below.
    // The other enclosure pages follow the same pattern.
    Calculate();
}

double TRectangleSolver::Compute(std::span<const double> v) const
{
    // With the defaults this receives 12, 12, 12 and 1, all in inches, while the result is
    // labelled in cubic feet.
    return RectangularVolume(v[0], v[1], v[2], v[3]);
}

TCylinderSolver::TCylinderSolver(QWidget *owner)
    : TDimensionSolver(owner, QStringLiteral("Cylindrical Enclosure Calculator"), CylinderDimensions, 86,
                       InteriorVolume, CubicFeet)
{
    Calculate();
}

double TCylinderSolver::Compute(std::span<const double> v) const
{
    return CylindricalVolume(v[0], v[1], v[2]);
}

// Same inputs as the rectangular box; the title, the picture and the formula differ.
TWedge1Solver::TWedge1Solver(QWidget *owner)
    : TDimensionSolver(owner, QStringLiteral("Triangular Wedge Enclosure Calculator"), BoxDimensions, 89,
                       InteriorVolume, CubicFeet)
{
    Calculate();
}

double TWedge1Solver::Compute(std::span<const double> v) const
{
    return TriangularWedgeVolume(v[0], v[1], v[2], v[3]);
}

TWedge2Solver::TWedge2Solver(QWidget *owner)
    : TDimensionSolver(owner, QStringLiteral("Quadrangular Wedge Enclosure Calculator"), WedgeDimensions, 90,
                       InteriorVolume, CubicFeet)
{
    Calculate();
}

double TWedge2Solver::Compute(std::span<const double> v) const
{
    // Takes five values, so it must be paired with WedgeDimensions; the four entries of
    // BoxDimensions would leave v[4] out of range.
    return QuadrangularWedgeVolume(v[0], v[1], v[2], v[3], v[4]);
}

// Adds an explanation to the shared page for inputs that give no usable length. The label has to
// be created before the Calculate call below, which uses it without a null check.
TPortLengthSolver::TPortLengthSolver(QWidget *owner)
    : TDimensionSolver(owner, QStringLiteral("Port Length Calculator"), PortDimensions, 91,
                       QStringLiteral("Port Length:"), QStringLiteral("Inches"))
{
    m_noPortLabel = new QLabel(QStringLiteral("A port this narrow would be shorter than nothing for this box and "
                                              "frequency: a smaller box, a lower frequency or a wider port gives "
                                              "a length."));
    m_noPortLabel->setObjectName(QStringLiteral("NoPortLabel"));
    m_noPortLabel->setWordWrap(true);
    KeepReadable(m_noPortLabel, Qt::red);
    m_noPortLabel->hide();
    // Under the result, beside the picture.
    PanelGrid(findChild<QFrame *>(QStringLiteral("SolutionPanel")))->addWidget(m_noPortLabel, 1, 1, 1, 3);
    Calculate();
}

// Replaces the shared Calculate because a result may have to be withheld: either a length is shown
// or the field is emptied and the explanation appears.
void TPortLengthSolver::Calculate()
{
    const double length = PortLength(Value(QStringLiteral("DiameterSpinEdit")), Value(QStringLiteral("VolumeSpinEdit")),
                                     Value(QStringLiteral("FrequencySpinEdit")));
    // Written as a negation so that NaN counts as no length too, since every ordered comparison
    // with NaN is false. A length of exactly 0 is still shown.
    const bool none = !(length >= 0);
    m_noPortLabel->setVisible(none);
    if (none)
        Result(QStringLiteral("TotalEdit"))->clear();
    else
        SetResult(QStringLiteral("TotalEdit"), length);
    // The label wraps over several lines and takes room only while visible, so the resize follows
    // the switch.
    FrameResize();
}

// Same formula and argument order as in Calculate above, so the two should change together.
double TPortLengthSolver::Compute(std::span<const double> v) const
{
    return PortLength(v[0], v[1], v[2]);
}

TFractionSolver::TFractionSolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Fraction to Decimal Calculator"));
    QFrame *fraction = AddPanel(QStringLiteral("First"), QStringLiteral("Fraction"));
    int row = 0;
    // The third value is the starting one, so the page opens with 1 / 3.
    for (const auto &[label, name, value] : {std::tuple{"Numerator:", "NumeratorSpinEdit", 1.0},
                                             std::tuple{"Denominator:", "DenominatorSpinEdit", 3.0}}) {
        TSolverSpinEdit *edit =
            AddInput(fraction, row++, 0, QString::fromLatin1(label), QString::fromLatin1(name), value, QString());
        // Keeps the denominator from reaching zero, and holds the numerator to 1 or more as well.
        edit->setMinimum(1);
        edit->setSingleStep(1);
        edit->setAccelerated(false);
        BindInput(edit);
    }
    QFrame *solution = AddPanel(QStringLiteral("Second"), QStringLiteral("Solution"));
    AddResult(solution, 0, 0, QStringLiteral("Decimal:"), QStringLiteral("SolutionEdit"), QString());
    Calculate();
}

void TFractionSolver::Calculate()
{
    SetResult(QStringLiteral("SolutionEdit"),
              FractionToDecimal(Value(QStringLiteral("NumeratorSpinEdit")), Value(QStringLiteral("DenominatorSpinEdit"))));
}

namespace {

// Describes one conversion panel: what it is called, what it starts with and which unit lists it
// offers on each side.
struct MetricRow {
    // Start of the object names in the panel: "LE" gives LEFromSpinEdit, LEFromComboBox,
    // LEToComboBox and LEToEdit. It must be unique, or findChild would return another panel's
    // field.
    const char *Prefix;
    const char *Caption;
    double Default;
    // A function that returns the list. It is called when the boxes are filled and again in
    // Calculate, and both calls must give the same order.
    std::span<const MeasureUnit> (*FromUnits)();
    // Position in the list from FromUnits, as ToDefault is in the list from ToUnits.
    int FromDefault;
    std::span<const MeasureUnit> (*ToUnits)();
    int ToDefault;
};

// The rows come in mirrored pairs: LE goes from index 0 to 1 and LM from 1 to 0 with the lists
// swapped, and VE and VM do the same with 1 and 5.
const MetricRow MetricRows[] = {
    {"LE", "Length: English to Metric", 6, EnglishLengthUnits, 0, MetricLengthUnits, 1},
    {"LM", "Length: Metric to English", 30, MetricLengthUnits, 1, EnglishLengthUnits, 0},
    {"VE", "Volume: English to Metric", 2, EnglishVolumeUnits, 1, MetricVolumeUnits, 5},
    {"VM", "Volume: Metric to English", 50, MetricVolumeUnits, 5, EnglishVolumeUnits, 1},
};

// Adds the units in list order, so the box's current index is also the index into the list. The
// box has no parent yet; adding it to the panel's grid gives it one.
QComboBox *UnitBox(const QString &name, std::span<const MeasureUnit> units, int current)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const MeasureUnit &unit : units)
        box->addItem(QString::fromLatin1(unit.Name));
    box->setCurrentIndex(current);
    return box;
}

} // namespace

TMetricSolver::TMetricSolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Metric Conversion Calculator"));
    for (const MetricRow &row : MetricRows) {
        const QString prefix = QString::fromLatin1(row.Prefix);
        QFrame *panel = AddPanel(prefix, QString::fromLatin1(row.Caption));
        QGridLayout *grid = PanelGrid(panel);
        auto *value = new TSolverSpinEdit;
        value->setObjectName(prefix + QStringLiteral("FromSpinEdit"));
        value->setValue(row.Default);
        BindInput(value);
        // The starting unit is chosen inside UnitBox, before the signals are connected below, so
        // it does not set off Calculate while later panels are still to be built.
        QComboBox *from = UnitBox(prefix + QStringLiteral("FromComboBox"), row.FromUnits(), row.FromDefault);
        QComboBox *to = UnitBox(prefix + QStringLiteral("ToComboBox"), row.ToUnits(), row.ToDefault);
        auto *result = new QLineEdit;
        result->setObjectName(prefix + QStringLiteral("ToEdit"));
        result->setReadOnly(true);
        result->setFixedWidth(value->width());
        grid->addWidget(new QLabel(QStringLiteral("From:")), 0, 0);
        grid->addWidget(value, 0, 1);
        grid->addWidget(from, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("To:")), 1, 0);
        grid->addWidget(to, 1, 1);
        grid->addWidget(result, 1, 2);
        // A unit box recalculates through its value change only.
        for (QComboBox *box : {from, to})
            connect(box, &QComboBox::currentIndexChanged, this, &TMetricSolver::Calculate);
    }
    // Has to wait until all four panels exist, as Calculate goes through every row and uses the
    // boxes it finds without a null check.
    Calculate();
}

// Recomputes all four panels whichever input changed; the panels do not depend on one another.
void TMetricSolver::Calculate()
{
    for (const MetricRow &row : MetricRows) {
        const QString prefix = QString::fromLatin1(row.Prefix);
        const auto *from = findChild<QComboBox *>(prefix + QStringLiteral("FromComboBox"));
        const auto *to = findChild<QComboBox *>(prefix + QStringLiteral("ToComboBox"));
        const MeasureUnit &fromUnit = UnitAt(row.FromUnits(), from->currentIndex());
        const MeasureUnit &toUnit = UnitAt(row.ToUnits(), to->currentIndex());
        // The value passes through the first unit of its from-list: inches,
        // millimetres, cubic inches or cubic millimetres.
        const MeasureUnit &working = row.FromUnits().front();
        // LE starts at index 0, so its from-unit is the working unit itself. LM starts at index 1,
        // so its value has to be brought to millimetres, the first unit of that list, before it
        // goes to the English one.
        SetResult(prefix + QStringLiteral("ToEdit"),
                  ConvertMeasure(Value(prefix + QStringLiteral("FromSpinEdit")), fromUnit, working, toUnit));
    }
}

} // namespace korv
