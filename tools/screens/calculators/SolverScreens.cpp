// Pictures of the calculators.

#include "SolverFramesFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using namespace Qt::StringLiterals;

using SolverScreens = SolverFramesTest;

// The fourth-order crossover, the resistor calculator and the parallel
// circuit, each scrolled to its end too.
TEST_F(SolverScreens, Calculators)
{
    const QString shots = ScreenFolder();
    // Each pair joins a class's meta-object, from which Create makes the calculator, to its file
    // name. Pair deduction turns the literals into plain pointers, so names of different lengths
    // still share one type.
    for (const auto &[solverClass, file] :
         {std::pair{&TTwoWayFourthOrderSolver::staticMetaObject, "FourthOrderCrossover.png"},
          std::pair{&TResistorSolver::staticMetaObject, "ResistorColorCodes.png"},
          std::pair{&TParallelSolver::staticMetaObject, "ParallelCircuit.png"}}) {
        const std::unique_ptr<TSolverBase> frame = Create(solverClass);
        // Calculators without this box give null and are left as they open. Where it exists, index
        // 1 moves the first band off its first entry.
        if (auto *band = frame->findChild<QComboBox *>(QStringLiteral("Band1ColorComboBox")))
            band->setCurrentIndex(1);
        frame->resize(640, 560);
        frame->show();
        QTest::qWait(200);
        EXPECT_TRUE(SaveGrab(frame, shots + u'/' + QString::fromLatin1(file)));
        // The last panels of a long calculator, scrolled into view.
        QScrollBar *bar = frame->ScrollBox()->verticalScrollBar();
        // The bar shows only if the panels are taller than the 560-pixel frame allows. The second
        // picture then gets End before its name, as in EndFourthOrderCrossover.png.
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
    // Declared before the frame, so the look is in place when the frame is made and ends only
    // after the frame is destroyed.
    MadeUnderAnotherLook other;
    TPortLengthSolver frame(nullptr);
    frame.resize(640, 560);
    frame.show();
    QTest::qWait(100);
    EXPECT_TRUE(SaveGrab(frame, shots + QStringLiteral("/PortLength.png")));
    // With volume and frequency both at 100, the calculator shows its sentence in place of a
    // length, and the second picture catches that.
    SetValue(&frame, QStringLiteral("VolumeSpinEdit"), 100);
    SetValue(&frame, QStringLiteral("FrequencySpinEdit"), 100);
    QTest::qWait(100);
    EXPECT_TRUE(SaveGrab(frame, shots + QStringLiteral("/PortLengthNone.png")));
}

// Every calculator korv lists, each on a screen of its own.
TEST_F(SolverScreens, EveryCalculator)
{
    const QString shots = ScreenFolder();
    // The pointer argument only carries the type: it is always null and never read. From the type
    // come the meta-object that creates the calculator, the file name and the class ExpectShown
    // checks.
    const auto save = [&shots]<class Solver>(Solver *) {
        const std::unique_ptr<TSolverBase> frame = Create(&Solver::staticMetaObject);
        frame->resize(640, 560);
        frame->show();
        QTest::qWait(150);
        // Keeps what follows the last double colon, so a class named korv::TZobelSolver gives
        // calculator-TZobelSolver.png.
        EXPECT_TRUE(SaveGrab(frame, shots + u"/calculator-"_s + QString::fromLatin1(Solver::staticMetaObject.className())
                                        .section(u"::"_s, -1) + u".png"_s));
        ExpectShown<Solver>(frame.get());
    };
    // One call for each class, 21 in all. Each calculator is destroyed before the next is made, so
    // their order doesn't matter.
    save(static_cast<TCapacitySolver *>(nullptr));
    save(static_cast<TNarrowBandPassSolver *>(nullptr));
    save(static_cast<TCurrentSolver *>(nullptr));
    save(static_cast<TPowerSolver *>(nullptr));
    save(static_cast<TResistanceSolver *>(nullptr));
    save(static_cast<TVoltageSolver *>(nullptr));
    save(static_cast<TParallelSolver *>(nullptr));
    save(static_cast<TResistorSolver *>(nullptr));
    save(static_cast<TSeriesSolver *>(nullptr));
    save(static_cast<TZobelSolver *>(nullptr));
    save(static_cast<TPortLengthSolver *>(nullptr));
    save(static_cast<TFractionSolver *>(nullptr));
    save(static_cast<TRectangleSolver *>(nullptr));
    save(static_cast<TCylinderSolver *>(nullptr));
    save(static_cast<TWedge1Solver *>(nullptr));
    save(static_cast<TWedge2Solver *>(nullptr));
    save(static_cast<TTwoWayFirstOrderSolver *>(nullptr));
    save(static_cast<TTwoWaySecondOrderSolver *>(nullptr));
    save(static_cast<TTwoWayThirdOrderSolver *>(nullptr));
    save(static_cast<TTwoWayFourthOrderSolver *>(nullptr));
    save(static_cast<TMetricSolver *>(nullptr));
    // Only the count is compared. Replacing one class in the table with another keeps it at 21, so
    // the calls above must then be changed by hand.
    EXPECT_EQ(SolverClassTable().size(), 21u) << "a calculator was added: give it its screen here";
}

} // namespace
} // namespace korv::test
