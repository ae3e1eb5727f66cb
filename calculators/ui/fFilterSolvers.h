#pragma once

#include "fSolverBase.h"

class QLabel;

namespace korv {

// Capacitor and coil values of first- to third-order filters.
class TCapacitySolver : public TSolverBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCapacitySolver(QWidget *owner);
    void Calculate() override;
};

// Narrow band-pass filters between a high-pass and a low-pass frequency.
class TNarrowBandPassSolver : public TSolverBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNarrowBandPassSolver(QWidget *owner);
    void Calculate() override;

private:
    QLabel *m_bandLabel;
};

// Zobel networks.
class TZobelSolver : public TSolverBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZobelSolver(QWidget *owner);
    void Calculate() override;
};

} // namespace korv
