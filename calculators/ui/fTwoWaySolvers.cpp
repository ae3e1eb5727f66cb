/*
 * Builds four calculator pages for two-way crossover networks and fills their result fields from
 * three shared inputs. The base constructor creates the input panel; each derived constructor then
 * adds its result panels and calls Calculate() last, once the edits it writes to exist. Building
 * and calculating meet through the edits' names, so both sides must form a name the same way.
 * Calculate() reads the inputs afresh and takes its formulas and coefficients from
 * uSolverFormulas.h.
 */
#include "fTwoWaySolvers.h"

#include "uSolverFormulas.h"

namespace korv {

using namespace solvers;

namespace {

const QString TwoWayHenries = QStringLiteral("mHy");
const QString TwoWayFarads = QStringLiteral("µfd");
// Indexed by panel - 1 from both the second-order and the fourth-order page. An alignment table
// with more than six entries needs more prefixes here, or the lookup runs past the end.
const char *const PanelPrefixes[] = {"FirstOrder", "SecondOrder", "ThirdOrder", "Fourth", "Fifth", "Sixth"};

// Row comes before panel: EditName('L', 2, 3) gives "L23Edit". Names stay distinct while row and
// panel are single digits; row 1 of panel 11 and row 11 of panel 1 would both give "L111Edit".
QString EditName(char kind, int row, int panel)
{
    return QStringLiteral("%1%2%3Edit").arg(QChar::fromLatin1(kind)).arg(row).arg(panel);
}

} // namespace

// Starts the inputs at 8 ohms, 60 Hz and 8 ohms. Calculate() is left to the derived constructors,
// because a virtual call made from here would not reach their overrides.
TTwoWaySolver::TTwoWaySolver(QWidget *owner, const QString &helpTitle, bool keyUpAll) : TSolverBase(owner)
{
    SetHelp(helpTitle);
    QFrame *input = AddPanel(QStringLiteral("Input"), QStringLiteral("Input Values"));
    const QString ohms = QStringLiteral("Ohms");
    // The tweeter field takes BindInput's default and ignores keyUpAll; the two fields below
    // follow the flag.
    BindInput(AddInput(input, 0, 0, QStringLiteral("Tweeter:"), QStringLiteral("TweeterSpinEdit"), 8, ohms));
    BindInput(AddInput(input, 1, 0, QStringLiteral("Frequency:"), QStringLiteral("FrequencySpinEdit"), 60,
                       QStringLiteral("Hertz (Hz)")),
              keyUpAll);
    BindInput(AddInput(input, 2, 0, QStringLiteral("Woofer:"), QStringLiteral("WooferSpinEdit"), 8, ohms), keyUpAll);
}

// These getters look the fields up by name, so a renamed spin edit in the constructor must be
// renamed here too.
double TTwoWaySolver::Tweeter() const { return Value(QStringLiteral("TweeterSpinEdit")); }
double TTwoWaySolver::Frequency() const { return Value(QStringLiteral("FrequencySpinEdit")); }
double TTwoWaySolver::Woofer() const { return Value(QStringLiteral("WooferSpinEdit")); }

TTwoWayFirstOrderSolver::TTwoWayFirstOrderSolver(QWidget *owner)
    : TTwoWaySolver(owner, QStringLiteral("Two Way First Order Network Calculator"), true)
{
    QFrame *panel = AddPanel(QStringLiteral("FirstOrder"), QStringLiteral("Butterworth"));
    AddResult(panel, 0, 0, QStringLiteral("L1:"), QStringLiteral("L1Edit"), TwoWayHenries);
    AddResult(panel, 0, 1, QStringLiteral("C1:"), QStringLiteral("C1Edit"), TwoWayFarads);
    Calculate();
}

// The coil depends on the woofer's impedance and the capacitor on the tweeter's, so changing one
// driver moves one result, while the frequency enters both.
void TTwoWayFirstOrderSolver::Calculate()
{
    SetResult(QStringLiteral("L1Edit"), FirstOrderWooferCoil(Woofer(), Frequency()));
    SetResult(QStringLiteral("C1Edit"), FirstOrderTweeterCapacitor(Tweeter(), Frequency()));
}

TTwoWaySecondOrderSolver::TTwoWaySecondOrderSolver(QWidget *owner)
    : TTwoWaySolver(owner, QStringLiteral("Two Way Second Order Network Calculator"), false)
{
    // Panels count from 1 because the number becomes part of the edit names, while the tables are
    // read at panel - 1. Calculate() has to walk the same table and rows.
    for (int panel = 1; panel <= int(SecondOrderAlignments.size()); ++panel) {
        // The last panel only shows or hides.
        QFrame *frame = AddPanel(QString::fromLatin1(PanelPrefixes[panel - 1]),
                                 QString::fromLatin1(SecondOrderAlignments[panel - 1].Caption), panel < 4);
        for (int row = 1; row <= 2; ++row) {
            // The label carries the row alone and the edit name adds the panel: row 2 of panel 3
            // is labelled "L2:", named "L23Edit" and placed at grid row 1.
            AddResult(frame, row - 1, 0, QStringLiteral("L%1:").arg(row), EditName('L', row, panel), TwoWayHenries);
            AddResult(frame, row - 1, 1, QStringLiteral("C%1:").arg(row), EditName('C', row, panel), TwoWayFarads);
        }
    }
    Calculate();
}

// An alignment has one KL and one KC for both drivers, so equal impedances, such as the initial 8
// and 8, give two equal rows.
void TTwoWaySecondOrderSolver::Calculate()
{
    for (int panel = 1; panel <= int(SecondOrderAlignments.size()); ++panel) {
        const SecondOrderAlignment &k = SecondOrderAlignments[panel - 1];
        // Row 1 on the tweeter, row 2 on the woofer.
        for (const auto &[row, r] : {std::pair{1, Tweeter()}, std::pair{2, Woofer()}}) {
            SetResult(EditName('L', row, panel), CrossoverInductance(k.KL, r, Frequency()));
            SetResult(EditName('C', row, panel), CrossoverCapacitance(k.KC, r, Frequency()));
        }
    }
}

TTwoWayThirdOrderSolver::TTwoWayThirdOrderSolver(QWidget *owner)
    : TTwoWaySolver(owner, QStringLiteral("Two Way Third Order Network Calculator"), true)
{
    QFrame *panel = AddPanel(QStringLiteral("FirstOrder"), QStringLiteral("Butterworth"));
    for (int row = 1; row <= 3; ++row) {
        AddResult(panel, row - 1, 0, QStringLiteral("L%1:").arg(row), QStringLiteral("L%1Edit").arg(row), TwoWayHenries);
        AddResult(panel, row - 1, 1, QStringLiteral("C%1:").arg(row), QStringLiteral("C%1Edit").arg(row), TwoWayFarads);
    }
    Calculate();
}

// The driver cannot be worked out from the row here: C1, C2 and L1 use the tweeter, while C3, L2
// and L3 use the woofer. The coefficient index is still the part number minus 1.
void TTwoWayThirdOrderSolver::Calculate()
{
    const double f = Frequency();
    SetResult(QStringLiteral("C1Edit"), CrossoverCapacitance(ThirdOrderCapacitorK[0], Tweeter(), f));
    SetResult(QStringLiteral("C2Edit"), CrossoverCapacitance(ThirdOrderCapacitorK[1], Tweeter(), f));
    SetResult(QStringLiteral("C3Edit"), CrossoverCapacitance(ThirdOrderCapacitorK[2], Woofer(), f));
    SetResult(QStringLiteral("L1Edit"), CrossoverInductance(ThirdOrderCoilK[0], Tweeter(), f));
    SetResult(QStringLiteral("L2Edit"), CrossoverInductance(ThirdOrderCoilK[1], Woofer(), f));
    SetResult(QStringLiteral("L3Edit"), CrossoverInductance(ThirdOrderCoilK[2], Woofer(), f));
}

TTwoWayFourthOrderSolver::TTwoWayFourthOrderSolver(QWidget *owner)
    : TTwoWaySolver(owner, QStringLiteral("Two Way Fourth Order Network Calculator"), false)
{
    for (int panel = 1; panel <= int(FourthOrderAlignments.size()); ++panel) {
        // Panels 4 to 6 only show or hide.
        QFrame *frame = AddPanel(QString::fromLatin1(PanelPrefixes[panel - 1]),
                                 QString::fromLatin1(FourthOrderAlignments[panel - 1].Caption), panel < 4);
        for (int row = 1; row <= 4; ++row) {
            AddResult(frame, row - 1, 0, QStringLiteral("L%1:").arg(row), EditName('L', row, panel), TwoWayHenries);
            AddResult(frame, row - 1, 1, QStringLiteral("C%1:").arg(row), EditName('C', row, panel), TwoWayFarads);
        }
    }
    Calculate();
}

// Unlike the second-order page, each row has its own coefficients: row 3 takes KL[2] and KC[2]
// with the woofer's impedance.
void TTwoWayFourthOrderSolver::Calculate()
{
    for (int panel = 1; panel <= int(FourthOrderAlignments.size()); ++panel) {
        const FourthOrderAlignment &k = FourthOrderAlignments[panel - 1];
        for (int row = 1; row <= 4; ++row) {
            // Rows 1 and 2 on the tweeter, 3 and 4 on the woofer.
            const double r = row <= 2 ? Tweeter() : Woofer();
            SetResult(EditName('L', row, panel), CrossoverInductance(k.KL[row - 1], r, Frequency()));
            SetResult(EditName('C', row, panel), CrossoverCapacitance(k.KC[row - 1], r, Frequency()));
        }
    }
}

} // namespace korv
