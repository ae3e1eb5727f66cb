#pragma once

#include "fSolverBase.h"

class QComboBox;
class QLabel;

namespace korv {

// Four-band resistor colour codes: digits, multiplier and tolerance.
class TResistorSolver : public TSolverBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TResistorSolver(QWidget *owner);

    void Calculate() override;

private:
    QComboBox *m_bands[4];
    QLineEdit *m_totalEdit;
    QLabel *m_unitsLabel;
};

} // namespace korv
