#include "fResistorSolver.h"

#include "uSolverFormulas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace korv {

namespace {

constexpr int ResistorSolutionImageIndex = 84;

// The band's colour is what the box says, so it is drawn as it is: a black
// edge inside a white one stands out on any face, so no look has cause to
// lighten or darken the swatch (a black band shown grey reads as grey).
QIcon Swatch(const solvers::ResistorColor &color)
{
    QPixmap pixmap(24, 14);
    pixmap.fill(QColor(color.Red, color.Green, color.Blue));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    painter.setPen(Qt::black);
    painter.drawRect(1, 1, pixmap.width() - 3, pixmap.height() - 3);
    return QIcon(pixmap);
}

} // namespace

TResistorSolver::TResistorSolver(QWidget *owner) : TSolverBase(owner)
{
    SetHelp(QStringLiteral("Resistor Color Code Calculator"));
    QFrame *bands = AddPanel(QStringLiteral("First"), QStringLiteral("Color Codes"));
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
            box->addItem(Swatch(color), QString::fromLatin1(color.Name));
            box->setItemData(box->count() - 1, QColor(color.Red, color.Green, color.Blue), Qt::UserRole);
        }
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
    Calculate();
}

void TResistorSolver::Calculate()
{
    const double ohms = solvers::ResistorOhms(m_bands[0]->currentIndex(), m_bands[1]->currentIndex(),
                                              m_bands[2]->currentIndex());
    QString unit;
    m_totalEdit->setText(solvers::ResistorTotalText(ohms, solvers::ResistorTolerance(m_bands[3]->currentIndex()), unit));
    m_unitsLabel->setText(unit);
}

} // namespace korv
