/*
 * Builds the pages that total a network of 2 to 20 resistances, one row of controls per unit. A
 * change of the unit count runs RebuildUnitRows, which saves the typed texts, deletes the old
 * rows, lays out new ones and ends in Calculate. Calculate reads the rows in order and passes them
 * to Total, where the parallel and series pages differ. As Total is pure virtual in the shared
 * base, the first rebuild has to come from the derived constructors.
 */
#include "fCircuitSolvers.h"

#include "uImageEx.h"
#include "uSolverFormulas.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace korv {

namespace {

constexpr int UnitImageIndex = 83;
constexpr int SolutionImageIndex = 84;
// Starting value of a row that has no remembered text, or whose text does not parse as a number.
constexpr double DefaultUnitOhms = 8;

} // namespace

TCircuitSolver::TCircuitSolver(QWidget *owner, const QString &helpTitle) : TSolverBase(owner)
{
    SetHelp(helpTitle);
    QFrame *units = AddPanel(QStringLiteral("Units"), QStringLiteral("Number of Units (Speakers, Voice Coils) in Circuit"));
    m_unitSpinEdit = AddInput(units, 0, 0, QStringLiteral("Units:"), QStringLiteral("UnitSpinEdit"), 4, QString());
    m_unitSpinEdit->setDecimals(0);
    m_unitSpinEdit->setRange(2, 20);
    m_unitSpinEdit->setSingleStep(1);
    m_unitSpinEdit->setAccelerated(false);
    m_unitSpinEdit->setValue(4);
    // Connected after the range and value are set, so this setup cannot run the rebuild while
    // m_inputPanel is still unset.
    connect(m_unitSpinEdit, &QDoubleSpinBox::valueChanged, this, &TCircuitSolver::RebuildUnitRows);
    connect(m_unitSpinEdit, &TSolverSpinEdit::KeyUp, this, &TCircuitSolver::RebuildUnitRows);

    // The rows sit at fixed places; the panel takes their height.
    m_inputPanel = AddPanel(QStringLiteral("Input"), QStringLiteral("Resistance of Individual Units"));
    delete m_inputPanel->layout();

    QFrame *solution = AddPanel(QStringLiteral("Solution"), QStringLiteral("Resistance"), false);
    AddSolutionImage(solution, SolutionImageIndex);
    m_totalEdit = AddResult(solution, 0, 0, QStringLiteral("Total Resistance:"), QStringLiteral("TotalEdit"),
                            QStringLiteral("Ohms"));
}

TCircuitSolver::~TCircuitSolver() = default;

// Finds the rows by type among the panel's direct children. Qt lists children in the order they
// were added, so index 0 is Unit #1; both the saved texts and Total's input depend on that.
QList<TSolverSpinEdit *> TCircuitSolver::UnitEdits() const
{
    return m_inputPanel->findChildren<TSolverSpinEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

void TCircuitSolver::RebuildUnitRows()
{
    const QList<TSolverSpinEdit *> edits = UnitEdits();
    // Overwrites only the slots that have a row now and keeps the later ones. Going from 4 units
    // to 2 and back to 4 renews slots 0 and 1, while rows 3 and 4 return from slots 2 and 3.
    for (qsizetype i = 0; i < edits.size(); ++i) {
        if (i < m_unitValues.size())
            m_unitValues[i] = edits[i]->text();
        else
            m_unitValues << edits[i]->text();
    }
    // Deleting a child also takes it out of its parent, so the panel will not delete it again; the
    // clear below drops the dangling pointers.
    for (QWidget *control : m_rowControls)
        delete control;
    m_rowControls.clear();

    const int count = int(m_unitSpinEdit->value());
    int right = 0;
    for (int n = 1; n <= count; ++n) {
        // Integer division puts two units on a line: n = 1 and 2 give 1 * 56 - 48 = 8, n = 3 and 4
        // give 64. Odd units go left, even ones right.
        const int top = (n + 1) / 2 * 56 - 48;
        const int left = n % 2 ? 8 : 256;

        auto *image = new TImageEx(m_inputPanel);
        image->SetTransparent(true);
        image->SetImages(&SolverImages(48));
        image->SetImageIndex(UnitImageIndex);
        image->setGeometry(left, top, 48, 48);

        auto *label = new QLabel(QStringLiteral("Unit #%1:").arg(n), m_inputPanel);
        label->move(left + 72, top);
        label->adjustSize();

        auto *edit = new TSolverSpinEdit(m_inputPanel);
        edit->setObjectName(QStringLiteral("Unit%1SpinEdit").arg(n));
        bool ok = false;
        const double remembered = n - 1 < m_unitValues.size() ? edit->locale().toDouble(m_unitValues[n - 1], &ok) : 0;
        edit->setValue(ok ? remembered : DefaultUnitOhms);
        edit->move(left + 72, top + 24);
        BindInput(edit);

        auto *ohms = new QLabel(QStringLiteral("Ohms"), m_inputPanel);
        ohms->move(left + 184, top + 24);
        ohms->adjustSize();

        m_rowControls.insert(m_rowControls.end(), {image, label, edit, ohms});
        for (QWidget *control : {static_cast<QWidget *>(image), static_cast<QWidget *>(label),
                                 static_cast<QWidget *>(edit), static_cast<QWidget *>(ohms)}) {
            // A child added to a parent that is already visible stays hidden until it is shown.
            control->show();
            // QRect::right() is the last pixel inside, so 1 is added to get the width needed.
            right = std::max(right, control->geometry().right() + 1);
        }
    }
    const int k = (count + 1) / 2;
    // For 5 units k is 3 and the height 144 + 24 + 16 = 184: the last line starts at 120, ends at
    // 168 and leaves 16 below.
    m_inputPanel->setFixedHeight(k * 48 + k * 8 + 16);
    m_inputPanel->setMinimumWidth(right);
    Calculate();
}

void TCircuitSolver::Calculate()
{
    std::vector<double> values;
    for (TSolverSpinEdit *edit : UnitEdits())
        values.push_back(edit->value());
    SetResult(m_totalEdit, Total(values));
}

TParallelSolver::TParallelSolver(QWidget *owner) : TCircuitSolver(owner, QStringLiteral("Parallel Circuit Solver"))
{
    // Safe to reach Total from here, as the object is already a TParallelSolver; a further
    // subclass of the base needs the same call.
    RebuildUnitRows();
}

double TParallelSolver::Total(std::span<const double> units) const
{
    return solvers::ParallelResistance(units);
}

TSeriesSolver::TSeriesSolver(QWidget *owner) : TCircuitSolver(owner, QStringLiteral("Series Circuit Solver"))
{
    RebuildUnitRows();
}

double TSeriesSolver::Total(std::span<const double> units) const
{
    return solvers::SeriesResistance(units);
}

} // namespace korv
