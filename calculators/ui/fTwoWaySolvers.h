#pragma once

#include "fSolverBase.h"

namespace korv {

// Two-way crossover networks: tweeter impedance, crossover frequency and
// woofer impedance in, coils and capacitors per alignment out.
class TTwoWaySolver : public TSolverBase {
    Q_OBJECT

protected:
    // `keyUpAll`: every input recalculates on a key release, else only the tweeter's.
    TTwoWaySolver(QWidget *owner, const QString &helpTitle, bool keyUpAll);
    double Tweeter() const;
    double Frequency() const;
    double Woofer() const;
};

class TTwoWayFirstOrderSolver : public TTwoWaySolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTwoWayFirstOrderSolver(QWidget *owner);
    void Calculate() override;
};

class TTwoWaySecondOrderSolver : public TTwoWaySolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTwoWaySecondOrderSolver(QWidget *owner);
    void Calculate() override;
};

class TTwoWayThirdOrderSolver : public TTwoWaySolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTwoWayThirdOrderSolver(QWidget *owner);
    void Calculate() override;
};

class TTwoWayFourthOrderSolver : public TTwoWaySolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTwoWayFourthOrderSolver(QWidget *owner);
    void Calculate() override;
};

} // namespace korv
