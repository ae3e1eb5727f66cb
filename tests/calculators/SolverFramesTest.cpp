/*
 * Checks the calculator frames through their named widgets: a test sets spin edits or combo boxes,
 * then compares the result edits, messages and layout. No test calls for a calculation itself, so
 * a result that fails to follow its inputs shows up as a wrong text. Two tests walk through the
 * skins and measure contrast in grabbed pictures. The skin belongs to one shared controller, so
 * those tests put the default skin back at their end. Tests that ask whether a widget is visible
 * show the frame first, because a child of a hidden frame never counts as visible.
 */
#include "SolverFramesFixture.h"

#include "InkContrast.h"
#include "LookController.h"
#include "uSkins.h"
#include "widgets/ReadableColor.h"

#include <QHash>

namespace korv::test {
namespace {

// One example per calculator, through its editors and result edits.
TEST_F(SolverFramesTest, EveryCalculatorComputesThroughItsEditors)
{
    // The inputs are set in the order given, and an empty list keeps the frame's defaults. The
    // result is the object name of the edit to read, and shown is its exact text, rounding
    // included.
    struct Case {
        int id;
        std::vector<std::pair<const char *, double>> inputs;
        const char *result;
        const char *shown;
    };
    // Some of these can be worked by hand: id 6 gives 5 x 5 x 10 = 250, id 7 gives 12 x 12 / 500 =
    // 0.288, and id 8 gives the square root of 100 x 2 = 14.1421.
    const std::vector<Case> cases = {
        {5, {}, "Current2Edit", "10"},
        {6, {{"Current1SpinEdit", 5}, {"Resistance1SpinEdit", 10}}, "Power1Edit", "250"},
        {7, {{"Voltage2SpinEdit", 12}, {"Power2SpinEdit", 500}}, "Resistance3Edit", "0.288"},
        {8, {{"Power2SpinEdit", 100}, {"Resistance2SpinEdit", 2}}, "Voltage3Edit", "14.1421"},
        {9, {}, "TotalEdit", "2"},
        {11, {}, "TotalEdit", "32"},
        {10, {}, "TotalEdit", "0 +/-5%"},
        {2, {}, "C5Edit", "397.8991"},
        {3, {}, "C13Edit", "189.3236"},
        {12, {}, "CapacitorEdit", "99.4748"},
        {23, {}, "C1Edit", "331.25"},
        {24, {}, "C11Edit", "165.8333"},
        {25, {{"TweeterSpinEdit", 4}, {"FrequencySpinEdit", 100}}, "C1Edit", "265.25"},
        {26, {}, "L46Edit", "21.04"},
        {17, {}, "TotalEdit", "0.5787"},
        {18, {}, "TotalEdit", "0.4545"},
        {19, {}, "TotalEdit", "0.2894"},
        {20, {}, "TotalEdit", "0.4051"},
        {14, {}, "TotalEdit", "10.8968"},
        {15, {}, "SolutionEdit", "0.3333"},
        {27, {}, "VEToEdit", "56.6337"},
    };
    // Makes a calculator added to the class table fail here until it has an example of its own.
    EXPECT_EQ(cases.size(), SolverClassTable().size());
    for (const Case &c : cases) {
        const std::unique_ptr<TSolverBase> frame = Create(TSolversPage::FindSolverClass(c.id));
        // Fatal, because the lines below use the frame; an id without a class ends the test here.
        ASSERT_TRUE(frame) << c.id;
        for (const auto &[name, value] : c.inputs)
            SetValue(frame.get(), QString::fromLatin1(name), value);
        EXPECT_EQ(ResultText(frame.get(), QString::fromLatin1(c.result)), QString::fromLatin1(c.shown)) << c.id;
    }
}

TEST_F(SolverFramesTest, ResistorBandsShowTheirColoursAndTheUnit)
{
    TResistorSolver frame(nullptr);
    auto *units = Child<QLabel>(&frame, QStringLiteral("UnitsLabel"));
    EXPECT_EQ(units->text(), QStringLiteral("Ohms"));
    // The picks are item indexes and read as digits here: 4 and 7 make 47, and index 3 multiplies
    // by 1000. 47000 ohms then shows as 47 with the unit label changed to Kohms, so the number and
    // the label have to be checked together.
    const int picks[] = {4, 7, 3, 1};  // yellow, violet, orange, silver
    // The boxes are numbered from 1 in their names, the picks from 0.
    for (int band = 0; band < 4; ++band)
        Child<QComboBox>(&frame, QStringLiteral("Band%1ColorComboBox").arg(band + 1))->setCurrentIndex(picks[band]);
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("47 +/-10%"));
    EXPECT_EQ(units->text(), QStringLiteral("Kohms"));
    auto *band1 = Child<QComboBox>(&frame, QStringLiteral("Band1ColorComboBox"));
    // Samples the middle of a 24 by 14 icon, away from any line drawn round its border.
    EXPECT_EQ(band1->itemIcon(4).pixmap(24, 14).toImage().pixelColor(12, 7), QColor(255, 255, 0));
}

// A band's colour is what its box says: the swatch shows it as it is in
// every skin (a black band stays black on a dark face, not lightened to
// grey), edged so that it stands out on the face.
TEST_F(SolverFramesTest, TheBandsShowTheirColoursAsTheyAreInEverySkin)
{
    // The controller is a single instance for the whole program, so a skin set here would stay for
    // later tests without the reset at the end.
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    TResistorSolver frame(nullptr);
    auto *brown = Child<QComboBox>(&frame, QStringLiteral("Band1ColorComboBox"));
    auto *black = Child<QComboBox>(&frame, QStringLiteral("Band2ColorComboBox"));
    auto *gold = Child<QComboBox>(&frame, QStringLiteral("Band4ColorComboBox"));
    // Only band 1 is picked. The other two boxes keep their defaults, which give the 0 and the 5%
    // in the default result "0 +/-5%".
    brown->setCurrentIndex(1);
    frame.resize(640, 560);
    frame.show();
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        // Lets the events queued by the skin change be handled before the picture is taken.
        QCoreApplication::processEvents();
        for (QComboBox *box : {brown, black, gold}) {
            SCOPED_TRACE(box->currentText().toStdString());
            // The wanted colour comes from the item's own data, so the test holds no second table
            // of band colours.
            const QColor colour = box->currentData(Qt::UserRole).value<QColor>();
            // The format has no alpha, so each pixel reads as opaque and can equal the opaque band
            // colour exactly.
            const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The swatch: where the band's own colour is drawn.
            QRect swatch;
            // Joins the matching pixels into one bounding rectangle. Only the left half is
            // searched, so a chance match at the right end of the box cannot stretch it.
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width() / 2; ++x)
                    if (shot.pixelColor(x, y) == colour)
                        swatch |= QRect(x, y, 1, 1);
            // The rectangle must cover at least 18 x 8 = 144 pixels; a colour that was lightened
            // leaves few matches or none. The failure is not fatal and the loop goes on to the
            // next box, since there is no swatch left to measure contrast round.
            if (swatch.width() * swatch.height() < 18 * 8) {
                ADD_FAILURE() << "the band's colour is not drawn as it is";
                continue;
            }
            // Its strongest colour against the face round it.
            const QRect edged = swatch.adjusted(-4, -4, 4, 4) & shot.rect();
            QHash<QRgb, int> round;
            // Counts the colours on the outermost pixels of that rectangle. The most frequent one
            // is taken as the face, so a few pixels of text or frame among them do not matter.
            for (int y = edged.top(); y <= edged.bottom(); ++y)
                for (int x = edged.left(); x <= edged.right(); ++x)
                    if (y == edged.top() || y == edged.bottom() || x == edged.left() || x == edged.right())
                        ++round[shot.pixel(x, y)];
            const QColor face = QColor::fromRgb(
                std::max_element(round.keyValueBegin(), round.keyValueEnd(), [](auto a, auto b) { return a.second < b.second; })
                    ->first);
            // 1 is the lowest contrast ratio there is, that of two equal colours. Either the
            // band's colour or its edge may reach the 3.0, which is how a black band can pass on a
            // dark face without being changed.
            double strongest = 1;
            for (int y = edged.top(); y <= edged.bottom(); ++y)
                for (int x = edged.left(); x <= edged.right(); ++x)
                    strongest = std::max(strongest, ContrastRatio(shot.pixelColor(x, y), face));
            EXPECT_GE(strongest, 3.0) << "on " << face.name().toStdString();
        }
    }
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// The calculators' pictures read by most of their ink, not by their
// strongest pixel, in every skin: Port Length's port is a faint disc in a
// strong ring (1.88 : 1 for the disc in Office 2007 Black).
TEST_F(SolverFramesTest, PicturesReadByMostOfTheirInkInEverySkin)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    TPortLengthSolver frame(nullptr);
    frame.resize(640, 560);
    frame.show();
    const QList<TImageEx *> images = frame.findChildren<TImageEx *>();
    // Without this check a frame with no pictures would pass, as the loops below would have
    // nothing to test.
    ASSERT_FALSE(images.isEmpty());
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        for (TImageEx *image : images) {
            if (!image->isVisible())
                continue;
            // Grabs the area from the frame and not from the image widget, so that the picture
            // includes the ground the frame paints behind it. The image's corner is first mapped
            // to the frame's coordinates.
            const QImage shot = frame.grab(QRect(image->mapTo(&frame, QPoint()), image->size())).toImage();
            QHash<QRgb, int> ring;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (x == 0 || y == 0 || x == shot.width() - 1 || y == shot.height() - 1)
                        ++ring[shot.pixel(x, y) | 0xff000000u];
            const QColor ground = QColor::fromRgb(
                std::max_element(ring.keyValueBegin(), ring.keyValueEnd(), [](auto a, auto b) { return a.second < b.second; })
                    ->first);
            EXPECT_GE(MostInkContrast(shot, ground), 3.0) << image->objectName().toStdString() << " on "
                                                          << ground.name().toStdString();
        }
    }
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

TEST_F(SolverFramesTest, KeyUpRecalculatesOnlyOverAPositiveValue)
{
    TPowerSolver frame(nullptr);
    frame.show();
    auto *current = Child<TSolverSpinEdit>(&frame, QStringLiteral("Current1SpinEdit"));
    auto *power = Child<QLineEdit>(&frame, QStringLiteral("Power1Edit"));
    // Focus and a full selection make the typed digit replace the default text instead of adding
    // to it.
    current->setFocus();
    current->selectAll();
    QTest::keyClicks(current, QStringLiteral("2"));
    // 2 x 2 x 10 = 40 with the default resistance. No Enter key is sent and the focus stays, so
    // typing alone has to bring the result up to date.
    EXPECT_EQ(power->text(), QStringLiteral("40"));
    // An empty text stays out of the calculation.
    QTest::keyClick(current, Qt::Key_Backspace);
    EXPECT_TRUE(current->text().isEmpty());
    // The last good result stays; it is neither cleared nor worked out for a current of 0.
    EXPECT_EQ(power->text(), QStringLiteral("40"));
    EXPECT_FALSE(TSolverBase::HasPositiveValue(current));
    // Page Up steps by the large increment.
    current->setValue(2);
    QTest::keyClick(current, Qt::Key_PageUp);
    EXPECT_EQ(current->value(), 3);
    EXPECT_EQ(power->text(), QStringLiteral("90"));
}

TEST_F(SolverFramesTest, UnitRowsKeepTypedValuesAcrossUnitCounts)
{
    TParallelSolver frame(nullptr);
    auto *units = Child<TSolverSpinEdit>(&frame, QStringLiteral("UnitSpinEdit"));
    // Fatal, because the rows are used by index below. The same check follows the return to four
    // rows.
    ASSERT_EQ(frame.UnitEdits().size(), 4);
    // Both values differ from the starting 8, so a row that was made afresh instead of restored
    // would be noticed.
    frame.UnitEdits()[2]->setValue(4);
    frame.UnitEdits()[3]->setValue(16);
    units->setValue(2);
    EXPECT_EQ(frame.UnitEdits().size(), 2);
    // Only the two rows in use count, 8 and 8 in parallel giving 4; the stored 4 and 16 must not
    // enter the sum.
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("4"));
    units->setValue(4);
    ASSERT_EQ(frame.UnitEdits().size(), 4);
    EXPECT_EQ(frame.UnitEdits()[2]->value(), 4);
    EXPECT_EQ(frame.UnitEdits()[3]->value(), 16);
    // 1 / (1/8 + 1/8 + 1/4 + 1/16)
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("1.7778"));
    // A row never seen before starts at 8 ohms.
    units->setValue(5);
    EXPECT_EQ(frame.UnitEdits()[4]->value(), 8);
}

TEST_F(SolverFramesTest, FiveUnitRowsSitInTwoColumns)
{
    TSeriesSolver frame(nullptr);
    Child<TSolverSpinEdit>(&frame, QStringLiteral("UnitSpinEdit"))->setValue(5);
    auto *input = Child<QFrame>(&frame, QStringLiteral("InputPanel"));
    // Five units need three rows. At 56 pixels a row, with 8 above and 8 below, that is 8 + 3 x 56
    // + 8 = 184.
    EXPECT_EQ(input->height(), 184);
    // Direct children only, so pictures nested inside other widgets are not counted. The list
    // comes in child order, and the test relies on that being the order of the units.
    const QList<TImageEx *> images = input->findChildren<TImageEx *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(images.size(), 5);
    // Unit n, counted from 0, sits at 8 + 248 x (n % 2) across and 8 + 56 x (n / 2) down. The
    // fifth has n = 4, so it starts a third row at (8, 120).
    const QPoint places[] = {{8, 8}, {256, 8}, {8, 64}, {256, 64}, {8, 120}};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(images[n]->pos(), places[n]) << n + 1;
        EXPECT_EQ(images[n]->ImageIndex(), 83);
        EXPECT_EQ(frame.UnitEdits()[n]->pos(), places[n] + QPoint(72, 24)) << n + 1;
        EXPECT_EQ(frame.UnitEdits()[n]->width(), 105);
    }
    const QList<QLabel *> labels = input->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    // Two labels belong to each unit, so indexes 8 and 9 are those of the fifth. The caption
    // stands above the edit; the second label is to its right, 7 pixels past the edit's end at 80
    // + 105 = 185.
    ASSERT_EQ(labels.size(), 10);
    EXPECT_EQ(labels[8]->text(), QStringLiteral("Unit #5:"));
    EXPECT_EQ(labels[8]->pos(), QPoint(80, 120));
    EXPECT_EQ(labels[9]->pos(), QPoint(192, 144));
    // Five units at the starting 8 ohms in series: 5 x 8 = 40.
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("40"));
}

TEST_F(SolverFramesTest, CollapsingEveryPanelHidesBothScrollBars)
{
    TTwoWayFourthOrderSolver frame(nullptr);
    // Small enough that the open panels overflow in both directions, so that both scroll bars are
    // there to disappear.
    frame.resize(300, 250);
    frame.show();
    QApplication::processEvents();
    QScrollArea *box = frame.ScrollBox();
    EXPECT_TRUE(box->verticalScrollBar()->isVisible());
    EXPECT_TRUE(box->horizontalScrollBar()->isVisible());
    for (auto *button : frame.findChildren<TExpandButton *>())
        QTest::mouseClick(button, Qt::LeftButton);
    // The scroll bars follow the layout, which is only up to date once the pending events are
    // handled.
    QApplication::processEvents();
    // The pattern takes the direct children whose names end in "Panel", which covers headers and
    // bodies alike. Headers must stay visible, as they are the way to open a panel again, so the
    // expected visibility is simply whether the panel is a GizmoHeader.
    for (auto *panel : frame.FillPanel()->findChildren<QFrame *>(QRegularExpression(QStringLiteral("^\\w+Panel$")),
                                                                    Qt::FindDirectChildrenOnly))
        EXPECT_EQ(panel->isVisible(), qobject_cast<GizmoHeader *>(panel) != nullptr) << qPrintable(panel->objectName());
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    // A double click on a header brings its panel back.
    QTest::mouseDClick(Child<QWidget>(&frame, QStringLiteral("InputHeaderPanel")), Qt::LeftButton);
    EXPECT_TRUE(Child<QWidget>(&frame, QStringLiteral("InputPanel"))->isVisible());
}

TEST_F(SolverFramesTest, FourthOrderPanelsAndCaptions)
{
    TTwoWayFourthOrderSolver frame(nullptr);
    const char *const headers[][2] = {
        {"InputHeaderPanel", "Input Values"},      {"FirstOrderHeaderPanel", "Linkwitz-Riley"},
        {"SecondOrderHeaderPanel", "Bessel"},      {"ThirdOrderHeaderPanel", "Butterworth"},
        {"FourthHeaderPanel", "Legendre"},         {"FifthHeaderPanel", "Gaussian"},
        {"SixthHeaderPanel", "Linear-Phase"},
    };
    // The headers come back in child order, so this checks their sequence as well as their names
    // and captions.
    QList<GizmoHeader *> order = frame.FillPanel()->findChildren<GizmoHeader *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(order.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(order[i]->objectName(), QString::fromLatin1(headers[i][0]));
        EXPECT_EQ(order[i]->Caption(), QString::fromLatin1(headers[i][1]));
    }
    // Sixth panel, row 1 (tweeter 8 ohms, 60 Hz): 0.0741 / 480 x 1000000.
    EXPECT_EQ(ResultText(&frame, QStringLiteral("C16Edit")), QStringLiteral("154.375"));
}

TEST_F(SolverFramesTest, NarrowBandPassRefusesAReversedBand)
{
    TNarrowBandPassSolver frame(nullptr);
    frame.show();
    auto *message = Child<QLabel>(&frame, QStringLiteral("BandLabel"));
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(ResultText(&frame, QStringLiteral("L1Edit")), QStringLiteral("3.7449"));
    // Raising the high pass frequency to 400 alone is enough to reverse the band.
    SetValue(&frame, QStringLiteral("HighSpinEdit"), 400);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("The low pass frequency must be higher than the high pass frequency."));
    // Each result has to go blank, so that no figure from the earlier band stands beside the
    // message.
    for (const char *name : {"L1Edit", "C1Edit", "C12Edit", "L2Edit", "L3Edit", "C3Edit"})
        EXPECT_TRUE(ResultText(&frame, QString::fromLatin1(name)).isEmpty()) << name;
    // A second change that leaves the band reversed must not bring results back. Only the low pass
    // value of 840 does, with 840 - 500 = 340.
    SetValue(&frame, QStringLiteral("HighSpinEdit"), 500);
    EXPECT_TRUE(ResultText(&frame, QStringLiteral("L1Edit")).isEmpty());
    SetValue(&frame, QStringLiteral("LowSpinEdit"), 840);
    EXPECT_FALSE(message->isVisible());
    // B = 340 as at the defaults, Z = 8: L1 = 8 / (6.283 x 340).
    EXPECT_EQ(ResultText(&frame, QStringLiteral("L1Edit")), QStringLiteral("3.7449"));
}

// Where the formula gives less than no port, no length shows but a word why.
TEST_F(SolverFramesTest, PortLengthShowsNoLengthShorterThanNothing)
{
    TPortLengthSolver frame(nullptr);
    frame.show();
    auto *message = Child<QLabel>(&frame, QStringLiteral("NoPortLabel"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("10.8968"));
    // Diameter 4, 100 cubic feet, 100 Hz: 2 x 2 x 14630000 / (100 x 100 x 100 x 1728) - 2 x 1.463 < 0.
    SetValue(&frame, QStringLiteral("VolumeSpinEdit"), 100);
    SetValue(&frame, QStringLiteral("FrequencySpinEdit"), 100);
    EXPECT_TRUE(ResultText(&frame, QStringLiteral("TotalEdit")).isEmpty());
    EXPECT_TRUE(message->isVisible());
    // Only these fragments are checked, so the rest of the sentence may be reworded freely.
    for (const char *cure : {"smaller box", "lower frequency", "wider port", "shorter than nothing"})
        EXPECT_TRUE(message->text().contains(QString::fromLatin1(cure))) << cure;
    // A smaller box and a lower frequency give one again.
    SetValue(&frame, QStringLiteral("VolumeSpinEdit"), 2);
    SetValue(&frame, QStringLiteral("FrequencySpinEdit"), 35);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("10.8968"));
}

TEST_F(SolverFramesTest, MetricFromUnitAloneUpdatesItsRow)
{
    TMetricSolver frame(nullptr);
    // Read before anything is changed, so the frame has to fill in its results when it is made.
    // The first is 6 inches x 2.54 = 15.24, the third 2 cubic feet x 28.3168 = 56.6337.
    const std::pair<const char *, const char *> defaults[] = {
        {"LEToEdit", "15.24"}, {"LMToEdit", "11.811"}, {"VEToEdit", "56.6337"}, {"VMToEdit", "1.7657"}};
    for (const auto &[name, shown] : defaults)
        EXPECT_EQ(ResultText(&frame, QString::fromLatin1(name)), QString::fromLatin1(shown));
    // 2 gallons in litres.
    Child<QComboBox>(&frame, QStringLiteral("VEFromComboBox"))->setCurrentIndex(6);
    EXPECT_EQ(ResultText(&frame, QStringLiteral("VEToEdit")), QStringLiteral("7.5708"));
    // 6 feet in centimetres.
    Child<QComboBox>(&frame, QStringLiteral("LEFromComboBox"))->setCurrentIndex(1);
    EXPECT_EQ(ResultText(&frame, QStringLiteral("LEToEdit")), QStringLiteral("182.88"));
}

TEST_F(SolverFramesTest, WallsThatOverlapShowNoVolume)
{
    TRectangleSolver frame(nullptr);
    // Walls this thick leave no room inside. The text must be 0 and not a product of negative
    // sides, since two of them multiplied would look like a real volume.
    SetValue(&frame, QStringLiteral("ThicknessSpinEdit"), 7);
    EXPECT_EQ(ResultText(&frame, QStringLiteral("TotalEdit")), QStringLiteral("0"));
}

} // namespace
} // namespace korv::test
