/*
 * Declares a page driven by a table of three rows and four pages that differ only in the table and
 * title they give it.
 */
#pragma once

#include "fSolverBase.h"

#include <array>

namespace korv {

// The four Ohm's-law calculators: three panels of two inputs and one result.
class TOhmsLawSolver : public TSolverBase {
    Q_OBJECT

public:
    struct Quantity {
        const char *Label;  // "Power:"
        const char *Name;   // "Power1SpinEdit", or the result edit's name
        double Default;
        const char *Unit;
    };
    // One panel: the inputs First and Second, the field for the result and the function that joins
    // them.
    struct PanelRow {
        const char *Caption;
        Quantity First, Second, Result;
        // Called as Formula(First, Second), so the quantities must be listed in the order of its
        // parameters.
        double (*Formula)(double, double);
    };

    void Calculate() override;

protected:
    TOhmsLawSolver(QWidget *owner, const QString &helpTitle, const std::array<PanelRow, 3> &rows);

private:
    // Refers to the caller's array, so a temporary must not be passed.
    const std::array<PanelRow, 3> &m_rows;
};

class TCurrentSolver : public TOhmsLawSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCurrentSolver(QWidget *owner);
};

class TPowerSolver : public TOhmsLawSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPowerSolver(QWidget *owner);
};

class TResistanceSolver : public TOhmsLawSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TResistanceSolver(QWidget *owner);
};

class TVoltageSolver : public TOhmsLawSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVoltageSolver(QWidget *owner);
};

} // namespace korv
