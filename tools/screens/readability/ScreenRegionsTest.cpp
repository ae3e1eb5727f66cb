#include "InkMeasure.h"
#include "ScreenRegions.h"

#include "LookController.h"
#include "widgets/DataGrid.h"
#include "widgets/Scheduler.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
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

// Text a widget paints itself is a place of its own: an empty grid's
// sentence, a tab's caption, the date navigator's month and days; a
// grid's cells are measured once, as cells.
TEST(ScreenRegions, TextAWidgetPaintsItselfIsAPlace)
{
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    QStandardItemModel empty(0, 2), one(1, 2);
    one.setItem(0, 0, new QStandardItem(QStringLiteral("CV-TH4")));
    auto *nothing = new DataGrid;
    nothing->SetModel(&empty);
    auto *cells = new DataGrid;
    cells->SetModel(&one);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("Summary"));
    auto *navigator = new TSchedulerDateNavigator;
    layout->addWidget(nothing);
    layout->addWidget(cells);
    layout->addWidget(tabs);
    layout->addWidget(navigator);
    box.resize(700, 900);
    box.show();
    QApplication::processEvents();
    QStringList captions;
    int scheduled = 0;
    for (const ScreenRegion &region : WidgetRegions(&box)) {
        captions << region.caption;
        scheduled += region.source == navigator;
        EXPECT_TRUE(QRect(QPoint(), box.size()).contains(region.rect)) << region.caption.toStdString();
    }
    EXPECT_TRUE(captions.contains(DataGrid::DefaultEmptyText())) << captions.join(u'|').toStdString();
    EXPECT_EQ(captions.count(QStringLiteral("CV-TH4")), 1) << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Summary"))) << captions.join(u'|').toStdString();
    EXPECT_GT(scheduled, 0) << "the navigator's month and days";
}

} // namespace
} // namespace korv
