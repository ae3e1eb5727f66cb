/*
 * Declares the measurement pages. The enclosure and port pages derive from TDimensionSolver,
 * giving it a table of inputs and a Compute for the result, and each derived constructor makes the
 * first Calculate call once Compute can be reached. The fraction and metric pages stand apart and
 * do their own layout and calculation.
 */
#pragma once

#include "fSolverBase.h"

#include <span>

class QComboBox;
class QLabel;

namespace korv {

// Enclosure volumes and the port length: dimensions in, one value out.
class TDimensionSolver : public TSolverBase {
    Q_OBJECT

public:
    // One input line; the array of these also fixes the order of the values that Compute gets.
    struct Dimension {
        const char *Label;
        // Object name of the field, by which Calculate finds it again, so it must be unique within
        // the page.
        const char *Name;
        double Default;
        const char *Unit;
    };
    void Calculate() override;

protected:
    TDimensionSolver(QWidget *owner, const QString &helpTitle, std::span<const Dimension> inputs, int imageIndex,
                     const QString &resultLabel, const QString &resultUnit);
    // Gets one value per Dimension, in table order. Implementations index without checking, so the
    // table must have as many entries as they read.
    virtual double Compute(std::span<const double> values) const = 0;

private:
    // A view, not a copy: the array given to the constructor must live as long as the page.
    std::span<const Dimension> m_inputs;
};

class TRectangleSolver : public TDimensionSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRectangleSolver(QWidget *owner);
protected:
    double Compute(std::span<const double> values) const override;
};

class TCylinderSolver : public TDimensionSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCylinderSolver(QWidget *owner);
protected:
    double Compute(std::span<const double> values) const override;
};

class TWedge1Solver : public TDimensionSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWedge1Solver(QWidget *owner);
protected:
    double Compute(std::span<const double> values) const override;
};

class TWedge2Solver : public TDimensionSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWedge2Solver(QWidget *owner);
protected:
    double Compute(std::span<const double> values) const override;
};

class TPortLengthSolver : public TDimensionSolver {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPortLengthSolver(QWidget *owner);
    // No length where the formula gives less than none, and a word why.
    void Calculate() override;
protected:
    double Compute(std::span<const double> values) const override;
private:
    QLabel *m_noPortLabel = nullptr;
};

// Fraction to decimal.
class TFractionSolver : public TSolverBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFractionSolver(QWidget *owner);
    void Calculate() override;
};

// Lengths and volumes between English and metric units.
class TMetricSolver : public TSolverBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMetricSolver(QWidget *owner);
    void Calculate() override;
};

} // namespace korv
