// Pictures of the calculators.

#include "SolverFramesFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using SolverScreens = SolverFramesTest;

// The fourth-order crossover, the resistor calculator and the parallel
// circuit, each scrolled to its end too.
TEST_F(SolverScreens, Calculators)
{
    const QString shots = ScreenFolder();
    for (const auto &[solverClass, file] :
         {std::pair{&TTwoWayFourthOrderSolver::staticMetaObject, "FourthOrderCrossover.png"},
          std::pair{&TResistorSolver::staticMetaObject, "ResistorColorCodes.png"},
          std::pair{&TParallelSolver::staticMetaObject, "ParallelCircuit.png"}}) {
        const std::unique_ptr<TSolverBase> frame = Create(solverClass);
        if (auto *band = frame->findChild<QComboBox *>(QStringLiteral("Band1ColorComboBox")))
            band->setCurrentIndex(1);
        frame->resize(640, 560);
        frame->show();
        QTest::qWait(200);
        EXPECT_TRUE(SaveGrab(frame, shots + u'/' + QString::fromLatin1(file)));
        // The last panels of a long calculator, scrolled into view.
        QScrollBar *bar = frame->ScrollBox()->verticalScrollBar();
        if (bar->isVisible()) {
            bar->setValue(bar->maximum());
            QTest::qWait(100);
            EXPECT_TRUE(SaveGrab(frame, shots + QStringLiteral("/End") + QString::fromLatin1(file)));
        }
    }
}

// The port length calculator made under another look, then its sentence
// for a port too narrow to have a length.
TEST_F(SolverScreens, PortLengthAfterAChangeOfLook)
{
    const QString shots = ScreenFolder();
    MadeUnderAnotherLook other;
    TPortLengthSolver frame(nullptr);
    frame.resize(640, 560);
    frame.show();
    QTest::qWait(100);
    EXPECT_TRUE(SaveGrab(frame, shots + QStringLiteral("/PortLength.png")));
    SetValue(&frame, QStringLiteral("VolumeSpinEdit"), 100);
    SetValue(&frame, QStringLiteral("FrequencySpinEdit"), 100);
    QTest::qWait(100);
    EXPECT_TRUE(SaveGrab(frame, shots + QStringLiteral("/PortLengthNone.png")));
}

} // namespace
} // namespace korv::test
