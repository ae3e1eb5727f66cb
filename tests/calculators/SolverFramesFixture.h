/*
 * Builds calculator frames from their meta-objects and reads or sets their editors by object name,
 * under a US English default locale. Tests feed a frame through SetValue and compare the text from
 * ResultText; both find the widget with Child, which records a failure when the name is absent.
 * The constructor sets the locale before a test body makes its frame.
 */
#pragma once

// The calculator frames in the locale the tests use, made from their
// classes.

#include "fCircuitSolvers.h"
#include "fFilterSolvers.h"
#include "fMeasurementSolvers.h"
#include "fOhmsLawSolvers.h"
#include "fResistorSolver.h"
#include "fSolverBase.h"
#include "fSolvers.h"
#include "fTwoWaySolvers.h"
#include "uImageEx.h"
#include "widgets/GizmoHeader.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace korv::test {
namespace {

// The frames show numbers in the program's locale; these tests use one.
class SolverFramesTest : public ::testing::Test {
protected:
    SolverFramesTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~SolverFramesTest() override { QLocale::setDefault(QLocale::system()); }

    // Gives null when the class has no invokable constructor taking a QWidget pointer, or is no
    // TSolverBase.
    static std::unique_ptr<TSolverBase> Create(const QMetaObject *solverClass)
    {
        QObject *created = solverClass->newInstance(Q_ARG(QWidget *, nullptr));
        return std::unique_ptr<TSolverBase>(qobject_cast<TSolverBase *>(created));
    }
    template <class T>
    static T *Child(const QWidget *frame, const QString &name)
    {
        T *child = frame->findChild<T *>(name);
        EXPECT_NE(child, nullptr) << qPrintable(name);
        return child;
    }
    static QString ResultText(const QWidget *frame, const QString &name)
    {
        const auto *edit = Child<QLineEdit>(frame, name);
        // The marker keeps a missing edit apart from an empty result.
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    static void SetValue(const QWidget *frame, const QString &name, double value)
    {
        if (auto *spin = Child<TSolverSpinEdit>(frame, name))
            spin->setValue(value);
    }
};

} // namespace
} // namespace korv::test
