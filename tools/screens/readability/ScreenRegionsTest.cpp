#include "InkMeasure.h"
#include "ScreenRegions.h"

#include "LookController.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace korv {
namespace {

// A field's selected text is measured on the selection's colour, the rest
// on the field's: the selection itself is no ink (Dark Side's selection
// on its field's colour is 4.25 : 1 while the text on it reads).
TEST(ScreenRegions, SelectedTextIsMeasuredOnTheSelection)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("DarkSide"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *whole = new QLineEdit(QStringLiteral("FORD"));
    auto *part = new QLineEdit(QStringLiteral("F-150 XLT"));
    layout->addWidget(whole);
    layout->addWidget(part);
    box.show();
    whole->selectAll();
    part->setSelection(6, 3);
    const QImage screen = box.grab().toImage();
    QStringList measured;
    for (const ScreenRegion &region : WidgetRegions(&box)) {
        const InkOnGround ink = MeasureInk(screen, region.rect);
        measured << region.caption;
        EXPECT_GE(ink.ratio, 4.5) << region.caption.toStdString() << ": " << ink.ink.name().toStdString() << " on "
                                  << ink.ground.name().toStdString();
    }
    EXPECT_EQ(measured.join(u'|').toStdString(), "FORD|F-150|XLT");
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

} // namespace
} // namespace korv
