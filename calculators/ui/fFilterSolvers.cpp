/*
 * Builds three calculator pages for crossover and Zobel parts: each constructor creates named
 * input and result fields, and Calculate finds them again by those names. The names are therefore
 * the link between the two halves, and a name changed in one place must change in the other. Each
 * constructor ends with Calculate, after its fields exist, so a page opens with results for its
 * default inputs. The formulas themselves come from the solvers namespace.
 */
#include "fFilterSolvers.h"

#include "uSolverFormulas.h"
#include "widgets/ReadableColor.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace korv {

using namespace solvers;

namespace {

constexpr int FilterSolutionImageIndex = 84;
const QString Henries = QStringLiteral("mHy");
const QString Farads = QStringLiteral("µfd");
const QString Hertz = QStringLiteral("Hertz (Hz)");
const QString Ohms = QStringLiteral("Ohms");

// Indexed by order - 1, in step with OrderPrefixes below; the first two pages both loop over the
// three entries.
const char *const OrderCaptions[] = {"First Order (6 dB per Octave)", "Second Order (12 dB per Octave)",
                                     "Third Order (18 dB per Octave)"};
// Passed to AddPanel as the panel's name part, while OrderCaptions gives the text for the user.
const char *const OrderPrefixes[] = {"FirstOrder", "SecondOrder", "ThirdOrder"};

} // namespace

// Lays out two inputs and three panels, with an L and a C column in each. The results are numbered
// through from 1 to 5 over the panels, unlike the narrow band-pass page, where the numbering
// restarts.
TCapacitySolver::TCapacitySolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Capacitor & Coil Calculator"));
    QFrame *input = AddPanel(QStringLiteral("Input"), QStringLiteral("Input Values"));
    BindInput(AddInput(input, 0, 0, QStringLiteral("Impedance:"), QStringLiteral("ImpedanceSpinEdit"), 4, Ohms));
    BindInput(AddInput(input, 1, 0, QStringLiteral("Crossover:"), QStringLiteral("FrequencySpinEdit"), 200, Hertz));
    // L1/C1 in the first order, L2/C2 in the second, L3/C3 .. L5/C5 in the third.
    const int firstResult[] = {1, 2, 3};
    // Inclusive ends, paired by index with firstResult: the third panel runs from 3 to 5 and so
    // has three rows.
    const int lastResult[] = {1, 2, 5};
    for (int order = 0; order < 3; ++order) {
        QFrame *panel = AddPanel(QString::fromLatin1(OrderPrefixes[order]), QString::fromLatin1(OrderCaptions[order]));
        // The result number runs on while the grid row restarts in each panel: L3, L4 and L5 sit
        // on rows 0, 1 and 2 of the third.
        for (int n = firstResult[order], row = 0; n <= lastResult[order]; ++n, ++row) {
            AddResult(panel, row, 0, QStringLiteral("L%1:").arg(n), QStringLiteral("L%1Edit").arg(n), Henries);
            AddResult(panel, row, 1, QStringLiteral("C%1:").arg(n), QStringLiteral("C%1Edit").arg(n), Farads);
        }
    }
    Calculate();
}

// Computes the first-order pair from impedance and frequency, then scales that pair by a factor
// per entry to get the higher orders.
void TCapacitySolver::Calculate()
{
    const double z = Value(QStringLiteral("ImpedanceSpinEdit"));
    const double f = Value(QStringLiteral("FrequencySpinEdit"));
    const double l1 = FilterCoilL1(z, f);
    const double c1 = FilterCapacitorC1(z, f);
    SetResult(QStringLiteral("L1Edit"), l1);
    SetResult(QStringLiteral("C1Edit"), c1);
    // Entry i belongs to result i + 2, so entry 0 fills L2 and C2. The constructor makes fields up
    // to L5 and C5, which matches a table of four entries; a longer table needs more fields.
    for (size_t i = 0; i < HigherOrderFilterFactors.size(); ++i) {
        SetResult(QStringLiteral("L%1Edit").arg(i + 2), l1 * HigherOrderFilterFactors[i].Coil);
        SetResult(QStringLiteral("C%1Edit").arg(i + 2), c1 * HigherOrderFilterFactors[i].Capacitor);
    }
}

namespace {

// The narrow band-pass results by panel, row and column (L, C).
const char *const NarrowEdits[3][3][2] = {
    {{"L1Edit", "C1Edit"}, {}, {}},
    {{"L12Edit", "C12Edit"}, {"L2Edit", "C2Edit"}, {}},
    {{"L13Edit", "C13Edit"}, {"L23Edit", "C23Edit"}, {"L3Edit", "C3Edit"}},
};

} // namespace

// Adds to the inputs a warning that Calculate shows or hides, then builds one, two and three rows
// of results for the three orders.
TNarrowBandPassSolver::TNarrowBandPassSolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Narrow Band Pass Calculator"));
    QFrame *input = AddPanel(QStringLiteral("Input"), QStringLiteral("Input Values"));
    BindInput(AddInput(input, 0, 0, QStringLiteral("Impedance:"), QStringLiteral("ImpedanceSpinEdit"), 8, Ohms));
    BindInput(AddInput(input, 1, 0, QStringLiteral("High Pass:"), QStringLiteral("HighSpinEdit"), 60, Hertz));
    BindInput(AddInput(input, 2, 0, QStringLiteral("Low Pass:"), QStringLiteral("LowSpinEdit"), 400, Hertz));
    m_bandLabel = new QLabel(QStringLiteral("The low pass frequency must be higher than the high pass frequency."));
    m_bandLabel->setObjectName(QStringLiteral("BandLabel"));
    KeepReadable(m_bandLabel, Qt::red);
    m_bandLabel->hide();
    // Row 3 is the first one below the three inputs, and the label spans four columns.
    PanelGrid(input)->addWidget(m_bandLabel, 3, 0, 1, 4);
    for (int order = 0; order < 3; ++order) {
        QFrame *panel = AddPanel(QString::fromLatin1(OrderPrefixes[order]), QString::fromLatin1(OrderCaptions[order]));
        // Stops at row == order, so the empty entries of NarrowEdits, which hold null pointers,
        // are not read.
        for (int row = 0; row <= order; ++row) {
            // The caption counts rows within the panel and the object name tells the panels apart:
            // row 0 of the second panel reads "L1:" but is named L12Edit.
            AddResult(panel, row, 0, QStringLiteral("L%1:").arg(row + 1), QString::fromLatin1(NarrowEdits[order][row][0]),
                      Henries);
            AddResult(panel, row, 1, QStringLiteral("C%1:").arg(row + 1), QString::fromLatin1(NarrowEdits[order][row][1]),
                      Farads);
        }
    }
    Calculate();
}

// An empty optional means that the inputs give no filter. The warning is then shown and the twelve
// results are cleared, so that no values from earlier inputs stay beside it.
void TNarrowBandPassSolver::Calculate()
{
    const std::optional<NarrowBandPass> band =
        NarrowBandPassFilter(Value(QStringLiteral("ImpedanceSpinEdit")), Value(QStringLiteral("HighSpinEdit")),
                             Value(QStringLiteral("LowSpinEdit")));
    m_bandLabel->setVisible(!band);
    // Ties each field name to a member of NarrowBandPass, so one loop can fill or clear them. The
    // names must match those in NarrowEdits; the order here does not matter.
    const std::pair<const char *, double NarrowBandPass::*> results[] = {
        {"L1Edit", &NarrowBandPass::L1},   {"C1Edit", &NarrowBandPass::C1},   {"C12Edit", &NarrowBandPass::C12},
        {"L12Edit", &NarrowBandPass::L12}, {"L2Edit", &NarrowBandPass::L2},   {"C2Edit", &NarrowBandPass::C2},
        {"L3Edit", &NarrowBandPass::L3},   {"C23Edit", &NarrowBandPass::C23}, {"L13Edit", &NarrowBandPass::L13},
        {"C13Edit", &NarrowBandPass::C13}, {"L23Edit", &NarrowBandPass::L23}, {"C3Edit", &NarrowBandPass::C3},
    };
    for (const auto &[name, member] : results) {
        if (band)
            SetResult(QString::fromLatin1(name), (*band).*member);
        else
            Result(QString::fromLatin1(name))->clear();
    }
    // Comes after the label is shown or hidden, because a hidden widget takes no room in a grid
    // layout and the page's height need changes with it.
    FrameResize();
}

TZobelSolver::TZobelSolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Zobel Calculator"));
    QFrame *input = AddPanel(QStringLiteral("First"), QStringLiteral("Input Values"));
    BindInput(AddInput(input, 0, 0, QStringLiteral("Impedance:"), QStringLiteral("ImpedanceSpinEdit"), 8, Ohms));
    BindInput(AddInput(input, 1, 0, QStringLiteral("Frequency:"), QStringLiteral("FrequencySpinEdit"), 200,
                       QStringLiteral("Hertz")));
    QFrame *solution = AddPanel(QStringLiteral("Solution"), QStringLiteral("Solution"), false);
    AddSolutionImage(solution, FilterSolutionImageIndex);
    AddResult(solution, 0, 0, QStringLiteral("Capacitor:"), QStringLiteral("CapacitorEdit"), Farads);
    AddResult(solution, 1, 0, QStringLiteral("Resistor:"), QStringLiteral("ResistorEdit"), Ohms);
    Calculate();
}

// The capacitor depends on both inputs, the resistor on the impedance alone, so a new frequency
// leaves the resistor as it was.
void TZobelSolver::Calculate()
{
    const double z = Value(QStringLiteral("ImpedanceSpinEdit"));
    SetResult(QStringLiteral("CapacitorEdit"), ZobelCapacitor(z, Value(QStringLiteral("FrequencySpinEdit"))));
    SetResult(QStringLiteral("ResistorEdit"), ZobelResistor(z));
}

} // namespace korv
