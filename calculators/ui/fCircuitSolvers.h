#pragma once

#include "fSolverBase.h"

#include <QStringList>

#include <span>
#include <vector>

namespace korv {

// Speaker and voice-coil networks: one row per unit, built at run time;
// the values typed into the rows survive fewer and more units for the life
// of the page.
class TCircuitSolver : public TSolverBase {
    Q_OBJECT

public:
    ~TCircuitSolver() override;

    void Calculate() override;
    void RebuildUnitRows();
    QList<TSolverSpinEdit *> UnitEdits() const;

protected:
    TCircuitSolver(QWidget *owner, const QString &helpTitle);
    virtual double Total(std::span<const double> units) const = 0;

private:
    TSolverSpinEdit *m_unitSpinEdit;
    QFrame *m_inputPanel;
    QLineEdit *m_totalEdit;
    std::vector<QWidget *> m_rowControls;
    QStringList m_unitValues;
};

class TParallelSolver : public TCircuitSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TParallelSolver(QWidget *owner);

protected:
    double Total(std::span<const double> units) const override;
};

class TSeriesSolver : public TCircuitSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSeriesSolver(QWidget *owner);

protected:
    double Total(std::span<const double> units) const override;
};

} // namespace korv
