/*
 * Builds the resistor colour-code page: four boxes of colours, one per band, and a result with its
 * tolerance and unit. The position of a colour in its list is what counts, so Calculate passes the
 * boxes' indexes to the solver functions and not the names or colours.
 */
#include "fResistorSolver.h"

#include "uSolverFormulas.h"
#include "widgets/ColourSwatch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace korv {

namespace {

constexpr int ResistorSolutionImageIndex = 84;

} // namespace

TResistorSolver::TResistorSolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Resistor Color Code Calculator"));
    QFrame *bands = AddPanel(QStringLiteral("First"), QStringLiteral("Color Codes"));
    // One list per band: two digits, then the multiplier, then the tolerance. The boxes are filled
    // in list order, so an index in a box is an index in its list.
    const std::span<const solvers::ResistorColor> lists[] = {
        solvers::ResistorDigitColors(), solvers::ResistorDigitColors(), solvers::ResistorMultiplierColors(),
        solvers::ResistorToleranceColors()};
    for (int band = 0; band < 4; ++band) {
        PanelGrid(bands)->addWidget(new QLabel(QStringLiteral("Band #%1:").arg(band + 1)), band, 0);
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("Band%1ColorComboBox").arg(band + 1));
        box->setIconSize(QSize(24, 14));
        box->setMinimumWidth(140);
        for (const solvers::ResistorColor &color : lists[band]) {
            box->addItem(ColourSwatch(QColor(color.Red, color.Green, color.Blue), box->iconSize()), QString::fromLatin1(color.Name));
            box->setItemData(box->count() - 1, QColor(color.Red, color.Green, color.Blue), Qt::UserRole);
        }
        // Set before the connection below, so Calculate does not run while m_bands is still being
        // filled.
        box->setCurrentIndex(0);
        PanelGrid(bands)->addWidget(box, band, 1);
        // The colours change the value without a guard: their text is no number.
        connect(box, &QComboBox::currentIndexChanged, this, &TResistorSolver::Calculate);
        m_bands[band] = box;
    }

    QFrame *solution = AddPanel(QStringLiteral("Solution"), QStringLiteral("Resistance"), false);
    AddSolutionImage(solution, ResistorSolutionImageIndex);
    m_totalEdit = AddResult(solution, 0, 0, QStringLiteral("Total Resistance:"), QStringLiteral("TotalEdit"), QString());
    m_totalEdit->setFixedWidth(140);
    m_unitsLabel = new QLabel(QStringLiteral("Ohms"));
    m_unitsLabel->setObjectName(QStringLiteral("UnitsLabel"));
    PanelGrid(solution)->addWidget(m_unitsLabel, 0, 3);
    // Needs all four boxes, the result field and the units label, so it comes last.
    Calculate();
}

void TResistorSolver::Calculate()
{
    const double ohms = solvers::ResistorOhms(m_bands[0]->currentIndex(), m_bands[1]->currentIndex(),
                                              m_bands[2]->currentIndex());
    QString unit;
    // Fills unit as well as returning the text, so the label can be set only after this call.
    m_totalEdit->setText(solvers::ResistorTotalText(ohms, solvers::ResistorTolerance(m_bands[3]->currentIndex()), unit));
    m_unitsLabel->setText(unit);
}

} // namespace korv
