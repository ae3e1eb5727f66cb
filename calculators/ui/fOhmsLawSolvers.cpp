/*
 * Builds the four Ohm's-law pages from tables, with three panels per page that each work out the
 * same quantity from a different pair of inputs. The shared constructor turns each table row into
 * two input fields and a result field. Calculate walks the same rows, finds the fields by name and
 * applies the row's formula. A derived page only picks its title and table and runs the first
 * calculation.
 */
#include "fOhmsLawSolvers.h"

#include "uSolverFormulas.h"

namespace korv {

using namespace solvers;

namespace {

using Row = TOhmsLawSolver::PanelRow;

// The first and second quantity must stand in the order of the formula's parameters, as both are
// plain doubles and a swap would still compile. Names need to be unique within one table only,
// because each page searches its own children. The last row opens with 12 volts and 10 ohms, which
// by Ohm's law is 1.2 amps.
constexpr std::array<Row, 3> CurrentRows{{
    {"Power & Voltage", {"Power:", "Power1SpinEdit", 500, "Watts"}, {"Voltage:", "Voltage1SpinEdit", 12, "Volts"},
     {"Current:", "Current1Edit", 0, "Amps"}, CurrentFromPowerVoltage},
    {"Power & Resistance", {"Power:", "Power2SpinEdit", 500, "Watts"}, {"Resistance:", "Resistance1SpinEdit", 5, "Ohms"},
     {"Current:", "Current2Edit", 0, "Amps"}, CurrentFromPowerResistance},
    {"Voltage & Resistance", {"Voltage:", "Voltage2SpinEdit", 12, "Volts"},
     {"Resistance:", "Resistance2SpinEdit", 10, "Ohms"}, {"Current:", "Current3Edit", 0, "Amps"},
     CurrentFromVoltageResistance},
}};

// Quantities that occur twice are numbered, so Current1SpinEdit and Current2SpinEdit are separate
// inputs and may hold different values.
constexpr std::array<Row, 3> PowerRows{{
    {"Current & Resistance", {"Current:", "Current1SpinEdit", 5, "Amps"},
     {"Resistance:", "Resistance1SpinEdit", 10, "Ohms"}, {"Power:", "Power1Edit", 0, "Watts"},
     PowerFromCurrentResistance},
    {"Voltage & Current", {"Voltage:", "Voltage1SpinEdit", 12, "Volts"}, {"Current:", "Current2SpinEdit", 10, "Amps"},
     {"Power:", "Power2Edit", 0, "Watts"}, PowerFromVoltageCurrent},
    {"Voltage & Resistance", {"Voltage:", "Voltage2SpinEdit", 12, "Volts"},
     {"Resistance:", "Resistance2SpinEdit", 10, "Ohms"}, {"Power:", "Power3Edit", 0, "Watts"},
     PowerFromVoltageResistance},
}};

// The first row opens with 100 watts and 10 amps, which gives 100 / (10 * 10) = 1 ohm.
constexpr std::array<Row, 3> ResistanceRows{{
    {"Power & Current", {"Power:", "Power1SpinEdit", 100, "Watts"}, {"Current:", "Current1SpinEdit", 10, "Amps"},
     {"Resistance:", "Resistance1Edit", 0, "Ohms"}, ResistanceFromPowerCurrent},
    {"Voltage & Current", {"Voltage:", "Voltage1SpinEdit", 12, "Volts"}, {"Current:", "Current2SpinEdit", 10, "Amps"},
     {"Resistance:", "Resistance2Edit", 0, "Ohms"}, ResistanceFromVoltageCurrent},
    {"Voltage & Power", {"Voltage:", "Voltage2SpinEdit", 12, "Volts"}, {"Power:", "Power2SpinEdit", 500, "Watts"},
     {"Resistance:", "Resistance3Edit", 0, "Ohms"}, ResistanceFromVoltagePower},
}};

// Here the voltage is the result, so its fields end in Edit and not SpinEdit. The first row opens
// with 10 amps through 2 ohms, which is 20 volts.
constexpr std::array<Row, 3> VoltageRows{{
    {"Current & Resistance", {"Current:", "Current1SpinEdit", 10, "Amps"},
     {"Resistance:", "Resistance1SpinEdit", 2, "Ohms"}, {"Voltage:", "Voltage1Edit", 0, "Volts"},
     VoltageFromCurrentResistance},
    {"Power & Current", {"Power:", "Power1SpinEdit", 100, "Watts"}, {"Current:", "Current2SpinEdit", 15, "Amps"},
     {"Voltage:", "Voltage2Edit", 0, "Volts"}, VoltageFromPowerCurrent},
    {"Power & Resistance", {"Power:", "Power2SpinEdit", 100, "Watts"},
     {"Resistance:", "Resistance2SpinEdit", 2, "Ohms"}, {"Voltage:", "Voltage3Edit", 0, "Volts"},
     VoltageFromPowerResistance},
}};

// Panel names by row index; there must be at least as many as a table has rows.
const char *const Prefixes[] = {"First", "Second", "Third"};

} // namespace

// Keeps a reference to the table, which must therefore outlive the page; the constants above last
// as long as the program.
TOhmsLawSolver::TOhmsLawSolver(QWidget *owner, const QString &helpTitle, const std::array<PanelRow, 3> &rows)
    : TSolverBase(owner), m_rows(rows)
{
    SetHelp(helpTitle);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PanelRow &row = rows[i];
        QFrame *panel = AddPanel(QString::fromLatin1(Prefixes[i]), QString::fromLatin1(row.Caption));
        int line = 0;
        for (const Quantity *input : {&row.First, &row.Second})
            BindInput(AddInput(panel, line++, 0, QString::fromLatin1(input->Label), QString::fromLatin1(input->Name),
                               input->Default, QString::fromLatin1(input->Unit)));
        // After the two inputs line is 2, so the result sits below them. The result's Default is
        // not used, as Calculate supplies the value.
        AddResult(panel, line, 0, QString::fromLatin1(row.Result.Label), QString::fromLatin1(row.Result.Name),
                  QString::fromLatin1(row.Result.Unit));
    }
}

// Refreshes all three results on each call, although a single input affects just one panel.
void TOhmsLawSolver::Calculate()
{
    for (const PanelRow &row : m_rows)
        SetResult(QString::fromLatin1(row.Result.Name),
                  row.Formula(Value(QString::fromLatin1(row.First.Name)), Value(QString::fromLatin1(row.Second.Name))));
}

TCurrentSolver::TCurrentSolver(QWidget *owner)
    : TOhmsLawSolver(owner, QStringLiteral("Ohm's Law: Current Calculator"), CurrentRows)
{
    // The fields exist once the base constructor is done, so the results for the default inputs
    // can be filled in. The three pages below do the same.
    Calculate();
}

TPowerSolver::TPowerSolver(QWidget *owner)
    : TOhmsLawSolver(owner, QStringLiteral("Ohm's Law: Power Calculator"), PowerRows)
{
    Calculate();
}

TResistanceSolver::TResistanceSolver(QWidget *owner)
    : TOhmsLawSolver(owner, QStringLiteral("Ohm's Law: Resistance Calculator"), ResistanceRows)
{
    Calculate();
}

TVoltageSolver::TVoltageSolver(QWidget *owner)
    : TOhmsLawSolver(owner, QStringLiteral("Ohm's Law: Voltage Calculator"), VoltageRows)
{
    Calculate();
}

} // namespace korv
