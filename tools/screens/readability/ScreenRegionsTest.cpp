#include "InkMeasure.h"
#include "ScreenRegions.h"

#include "LookController.h"
#include "widgets/DataGrid.h"
#include "widgets/Scheduler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
        if (region.kind != ScreenRegion::Text)
            continue;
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

// A picture's place is where it is drawn: a tall row's icon at the top of
// its cell, a combo box's swatch where the style lays it; a line edit's
// clear button with nothing to clear shows none.
TEST(ScreenRegions, APictureIsPlacedWhereItIsDrawn)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("Office2007Blue"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto *tall = new QTreeWidgetItem(tree, {QStringLiteral("New\nVehicles\nand more")});
    QPixmap folder(16, 16);
    folder.fill(Qt::black);
    tall->setIcon(0, QIcon(folder));
    auto *combo = new QComboBox;
    combo->setIconSize(QSize(24, 14));
    QPixmap swatch(24, 14);
    swatch.fill(QColor(0xff, 0xc0, 0x40));
    combo->addItem(QIcon(swatch), QStringLiteral("Gold"));
    auto *empty = new QLineEdit;
    empty->setClearButtonEnabled(true);
    layout->addWidget(tree);
    layout->addWidget(combo);
    layout->addWidget(empty);
    box.resize(300, 300);
    box.show();
    QApplication::processEvents();
    const QImage screen = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList pictures;
    for (const ScreenRegion &region : WidgetRegions(&box)) {
        if (region.kind != ScreenRegion::Picture)
            continue;
        pictures << region.widget;
        // The picture's ink lies inside its place, a margin of ground round it.
        const QRect inner = region.rect.adjusted(2, 2, -2, -2);
        for (int y = region.rect.top(); y <= region.rect.bottom(); ++y)
            for (int x = region.rect.left(); x <= region.rect.right(); ++x) {
                const QRgb pixel = screen.pixel(x, y);
                const bool ink = pixel == qRgb(0, 0, 0) || pixel == qRgb(0xff, 0xc0, 0x40);
                if (ink) {
                    ASSERT_TRUE(inner.contains(x, y)) << region.widget.toStdString() << " " << x << "," << y;
                }
            }
        EXPECT_GE(MeasureInk(screen, region.rect, true).ratio, 1.5) << region.widget.toStdString();
    }
    EXPECT_EQ(pictures.size(), 2) << pictures.join(u'|').toStdString();
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

// A picture larger than the largest glyph is a photograph, shown as it was
// taken (a project's thumbnails in My Installs), and no place: its caption
// is; a glyph of 48 pixels in the same kind of list is a picture.
TEST(ScreenRegions, APhotographIsNoPlaceButItsCaptionIs)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("Office2007Blue"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    const auto list = [layout](const QSize &size, const QString &caption) {
        auto *view = new QListWidget;
        view->setViewMode(QListView::IconMode);
        view->setIconSize(size);
        QPixmap picture(size);
        picture.fill(QColor(0xa0, 0x9f, 0xa4));
        new QListWidgetItem(QIcon(picture), caption, view);
        layout->addWidget(view);
    };
    list(QSize(100, 76), QStringLiteral("Step 6"));
    list(QSize(48, 48), QStringLiteral("Advanced"));
    box.resize(400, 400);
    box.show();
    QApplication::processEvents();
    QStringList pictures, texts;
    for (const ScreenRegion &region : WidgetRegions(&box)) {
        if (region.kind == ScreenRegion::Picture)
            pictures << region.caption;
        else if (region.kind == ScreenRegion::Text)
            texts << region.caption;
    }
    EXPECT_EQ(pictures, QStringList{QStringLiteral("Advanced")}) << pictures.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Step 6"))) << texts.join(u'|').toStdString();
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

// A cell is a place of text where its delegate draws text: a grid shows a
// true or false as a check box alone, which is no text to measure.
TEST(ScreenRegions, ACellIsTextOnlyWhereItsTextIsDrawn)
{
    QStandardItemModel features(2, 2);
    const struct {
        const char *name;
        bool value;
    } rows[] = {{"Keyless entry", true}, {"Two-way pager", false}};
    for (int row = 0; row < 2; ++row) {
        features.setItem(row, 0, new QStandardItem(QString::fromLatin1(rows[row].name)));
        auto *value = new QStandardItem;
        value->setData(rows[row].value, Qt::DisplayRole);
        value->setData(rows[row].value ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        features.setItem(row, 1, value);
    }
    DataGrid grid;
    grid.SetModel(&features);
    grid.resize(400, 200);
    grid.show();
    QApplication::processEvents();
    QStringList captions;
    for (const ScreenRegion &region : WidgetRegions(&grid))
        if (region.kind == ScreenRegion::Text && region.source == grid.View()->viewport())
            captions << region.caption;
    EXPECT_EQ(captions.join(u'|').toStdString(), "Keyless entry|Two-way pager");
}

// Text painted within a clip (a cell's, whose selected ground may be edged
// by a line of another colour) is measured within it: the pixel round it
// for antialiasing stops at the clip.
TEST(ScreenRegions, PaintedTextIsMeasuredWithinItsClip)
{
    class Row : public QWidget {
    public:
        const QRect cell{20, 20, 160, fontMetrics().height()};

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setClipRect(cell);
            painter.fillRect(cell, QColor(0x5a, 0x8a, 0xb8));
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Allen Audio"));
        }
    } row;
    row.resize(200, 60);
    row.show();
    QApplication::processEvents();
    const QList<ScreenRegion> regions = WidgetRegions(&row);
    ASSERT_EQ(regions.size(), 1);
    EXPECT_TRUE(row.cell.contains(regions.first().rect))
        << regions.first().rect.x() << "," << regions.first().rect.y() << " " << regions.first().rect.width() << "x"
        << regions.first().rect.height();
}

// A check box or a radio button is a place of its own, in a cell or
// beside its text, put where it is drawn: two pixels of ground round the
// box's or the circle's edge (a row with a preview line has its cells
// above the line).
TEST(ScreenRegions, ACheckBoxOrRadioButtonIsPlacedRoundItsBox)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("Office2007Blue"));
    QStandardItemModel features(2, 3);
    for (int row = 0; row < 2; ++row) {
        features.setItem(row, 0, new QStandardItem(QStringLiteral("Keyless entry")));
        auto *value = new QStandardItem;
        value->setData(row == 0 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        features.setItem(row, 1, value);
        features.setItem(row, 2, new QStandardItem(QStringLiteral("Locks and unlocks the doors from the fob.")));
    }
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *grid = new DataGrid;
    grid->SetModel(&features);
    grid->SetPreviewColumn(2);
    auto *check = new QCheckBox(QStringLiteral("Taxable"));
    check->setChecked(true);
    auto *chosen = new QRadioButton(QStringLiteral("Last month"));
    chosen->setChecked(true);
    auto *radio = new QRadioButton(QStringLiteral("This month"));
    layout->addWidget(grid);
    layout->addWidget(check);
    layout->addWidget(chosen);
    layout->addWidget(radio);
    box.resize(400, 300);
    box.show();
    grid->View()->selectRow(0);
    QApplication::processEvents();
    const QImage screen = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList boxes;
    for (const ScreenRegion &region : WidgetRegions(&box)) {
        const char *state = region.kind == ScreenRegion::TickedBox          ? "ticked"
                            : region.kind == ScreenRegion::CheckBox          ? "unticked"
                            : region.kind == ScreenRegion::ChosenRadioButton ? "chosen"
                            : region.kind == ScreenRegion::RadioButton       ? "unchosen"
                                                                             : nullptr;
        if (!state)
            continue;
        boxes << QStringLiteral("%1 %2").arg(QLatin1String(state), region.caption);
        // The ground is one colour all round; the box's edge is another, all
        // round it, and a circle's touches the middle of each side.
        const QRect edge = region.rect.adjusted(2, 2, -2, -2);
        const QRgb ground = screen.pixel(region.rect.topLeft());
        for (const QPoint corner : {region.rect.topRight(), region.rect.bottomLeft(), region.rect.bottomRight()})
            EXPECT_EQ(screen.pixel(corner), ground) << region.caption.toStdString();
        if (region.kind == ScreenRegion::CheckBox || region.kind == ScreenRegion::TickedBox) {
            const QRgb edgeColour = screen.pixel(edge.topLeft());
            for (const QPoint corner : {edge.topRight(), edge.bottomLeft(), edge.bottomRight()})
                EXPECT_EQ(screen.pixel(corner), edgeColour) << region.caption.toStdString();
            EXPECT_NE(edgeColour, ground) << region.caption.toStdString();
            EXPECT_NE(screen.pixel(edge.topLeft() - QPoint(1, 1)), edgeColour) << region.caption.toStdString();
        } else {
            const QPoint middle = edge.center();
            for (const QPoint side : {QPoint(middle.x(), edge.top()), QPoint(middle.x(), edge.bottom()),
                                      QPoint(edge.left(), middle.y()), QPoint(edge.right(), middle.y())})
                EXPECT_NE(screen.pixel(side), ground) << region.caption.toStdString() << " " << side.x() << ","
                                                      << side.y();
        }
    }
    boxes.sort();
    EXPECT_EQ(boxes.join(u'|').toStdString(),
              "chosen Last month|ticked Taxable|ticked check box of 2|unchosen This month|unticked check box of 2");
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

// Fields, combo boxes and spin boxes are measured by their edges, with two
// pixels of the ground round them (not where another widget comes within
// them), and a spin box by each arrow that can step; a date edit with a
// calendar has no arrows to measure.
TEST(ScreenRegions, ControlsAreMeasuredByTheirEdgesAndSpinBoxesByTheirArrows)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("Office2007Blue"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Reference #"));
    auto *combo = new QComboBox;
    combo->setEditable(true);
    auto *count = new QSpinBox;
    count->setRange(0, 10);
    count->setValue(5);
    auto *most = new QSpinBox;
    most->setRange(0, 10);
    most->setValue(10);
    auto *date = new QDateEdit(QDate(2010, 5, 3));
    date->setCalendarPopup(true);
    // Editors in adjoining cells, a pixel apart: neither has its parent's
    // ground round it.
    auto *cells = new QWidget;
    cells->setFixedHeight(52);
    auto *upper = new QLineEdit(cells);
    upper->setGeometry(0, 0, 120, 25);
    auto *lower = new QLineEdit(cells);
    lower->setGeometry(0, 26, 120, 25);
    for (QWidget *each : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo), static_cast<QWidget *>(count),
                          static_cast<QWidget *>(most), static_cast<QWidget *>(date), cells})
        layout->addWidget(each);
    box.resize(300, 360);
    box.show();
    QApplication::processEvents();
    const QImage screen = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList found;
    for (const ScreenRegion &region : WidgetRegions(&box)) {
        if (region.kind == ScreenRegion::Mark) {
            found << QStringLiteral("mark %1 %2").arg(region.source == count ? "count"
                                                      : region.source == most ? "most"
                                                                              : "combo",
                                                      region.caption);
            EXPECT_TRUE(region.source->geometry().contains(region.rect)) << region.caption.toStdString();
            continue;
        }
        if (region.kind != ScreenRegion::Edge)
            continue;
        found << QStringLiteral("edge %1").arg(QLatin1String(region.source->metaObject()->className()));
        EXPECT_NE(region.source->parentWidget(), cells);
        EXPECT_EQ(region.rect, region.source->geometry().adjusted(-2, -2, 2, 2));
        const QRgb ground = screen.pixel(region.rect.topLeft());
        for (const QPoint corner : {region.rect.topRight(), region.rect.bottomLeft(), region.rect.bottomRight()})
            EXPECT_EQ(screen.pixel(corner), ground) << region.widget.toStdString();
    }
    found.sort();
    EXPECT_EQ(found.join(u'|').toStdString(), "edge QComboBox|edge QDateEdit|edge QLineEdit|edge QSpinBox|"
                                               "edge QSpinBox|mark combo drop-down arrow|mark count down|mark count up|mark most down");
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

// Group boxes by their frames, combo boxes by their drop-down arrows,
// editable cells by the lines between their rows, and the calendar by its
// selection and today's frame, each read from the pixels: a faint one of
// each (drawn by plain Fusion, or in colours all but the ground's) does
// not read, the look's does; a cell with an editor kept open in it or
// next to it is the editor's. The calendar keeps its selection readable
// though it be chosen all but in the field's colour (a light look's
// selection is all but its field's); painted out, it does not read, nor
// does today's frame.
TEST(ScreenRegions, FramesArrowsEditableCellsAndCalendarMarksAreMeasuredFromTheirPixels)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("Office2007Blue"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget box;
    auto *layout = new QGridLayout(&box);
    QStandardItemModel items(4, 2);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            items.setItem(row, column, new QStandardItem(QStringLiteral("%1").arg(row * 10 + column)));
    for (const bool faint : {true, false}) {
        const QString prefix = faint ? QStringLiteral("Faint") : QString();
        auto *group = new QGroupBox(QStringLiteral("Customer"));
        group->setObjectName(prefix + QStringLiteral("Group"));
        group->setMinimumSize(160, 60);
        auto *combo = new QComboBox;
        combo->setObjectName(prefix + QStringLiteral("Combo"));
        combo->addItem(QStringLiteral("FORD"));
        auto *grid = new QTableView;
        grid->setObjectName(prefix + QStringLiteral("Grid"));
        grid->setModel(&items);
        grid->setStyleSheet(faint ? QStringLiteral("QTableView { gridline-color: #f6f6f6; background: white; }")
                                  : QStringLiteral("QTableView { gridline-color: #707070; background: white; }"));
        grid->setMinimumHeight(150);
        auto *editor = new QComboBox;
        editor->setObjectName(QStringLiteral("CellCombo"));
        grid->setIndexWidget(items.index(2, 0), editor);
        auto *navigator = new TSchedulerDateNavigator;
        navigator->setObjectName(prefix + QStringLiteral("Navigator"));
        // A day away from today and from its week's neighbours.
        const QDate today = QDate::currentDate();
        const QDate chosen(today.year(), today.month(), today.day() > 14 ? 3 : 24);
        navigator->SetSelection(chosen, chosen);
        if (faint) {
            group->setStyle(fusion.get());
            combo->setStyle(fusion.get());
            QPalette pale = combo->palette();
            pale.setColor(QPalette::ButtonText, pale.color(QPalette::Button));
            combo->setPalette(pale);
            pale = navigator->palette();
            pale.setColor(QPalette::Highlight, pale.color(QPalette::Base).darker(104));
            navigator->setPalette(pale);
        }
        const int column = faint ? 0 : 1;
        layout->addWidget(group, 0, column);
        layout->addWidget(combo, 1, column);
        layout->addWidget(grid, 2, column);
        layout->addWidget(navigator, 3, column);
    }
    box.show();
    QApplication::processEvents();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(SaveGrab(box, picture));
    QString error;
    QStringList found;
    QRect today, selection;
    for (const MeasuredPlace &place : MeasureScreen(folder.filePath(QStringLiteral("screen.regions")), &error)) {
        if (place.kind == QLatin1String("text") || place.kind == QLatin1String("large-text")
            || (place.kind == QLatin1String("edge") && !place.widget.contains(QStringLiteral("Navigator"))))
            continue;
        // A cell's place is its view's viewport's.
        QString widget = place.widget.section(u' ', 1);
        for (const QTableView *grid : box.findChildren<QTableView *>())
            if (place.kind == QLatin1String("cell") && grid->geometry().contains(place.rect))
                widget = grid->objectName();
        const QString line = QStringLiteral("%1 %2 %3 %4")
                                 .arg(place.kind, widget, place.caption,
                                      place.Reads() ? QStringLiteral("reads") : QStringLiteral("fails"));
        if (!found.contains(line))
            found << line;
        if (place.kind == QLatin1String("frame") && place.widget.endsWith(QStringLiteral(" Navigator")))
            today = place.rect;
        if (place.kind == QLatin1String("edge") && place.widget.endsWith(QStringLiteral(" Navigator")))
            selection = place.rect;
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    found.sort();
    EXPECT_EQ(found.join(u'|').toStdString(),
              "cell FaintGrid cell of 2 fails|cell Grid cell of 2 reads|edge FaintNavigator selected days reads|edge Navigator selected days reads|"
              "frame FaintNavigator today's frame reads|frame Navigator today's frame reads|"
              "group-box FaintGroup Customer fails|group-box Group Customer reads|"
              "mark CellCombo drop-down arrow reads|mark Combo drop-down arrow reads|"
              "mark FaintCombo drop-down arrow fails");
    // Today's frame and the selection painted over in the ground under
    // them show nothing.
    ASSERT_FALSE(today.isNull());
    ASSERT_FALSE(selection.isNull());
    QImage screen(picture);
    {
        QPainter painter(&screen);
        painter.setPen(screen.pixelColor(today.center() + QPoint(0, today.height() / 2 - 2)));
        painter.drawRect(today.adjusted(0, 0, -1, -1));
        painter.fillRect(selection.adjusted(2, 2, -2, -2), screen.pixelColor(selection.topLeft()));
    }
    EXPECT_LT(MeasureFrame(screen, today).ratio, 1.1);
    EXPECT_LT(MeasureCheckMark(screen, selection, false, false).ratio, 1.1);
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

// A small button's picture is judged on the face drawn under it, not on
// the outline round the face that it comes near.
TEST(ScreenRegions, AButtonsPictureIsJudgedOnItsFace)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("Office2010Black"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *browse = new QToolButton;
    QPixmap folder(16, 16);
    folder.fill(Qt::transparent);
    {
        QPainter painter(&folder);
        painter.fillRect(QRect(1, 3, 14, 11), QColor(0xaf, 0xb0, 0xb1));
    }
    browse->setIcon(QIcon(folder));
    browse->setIconSize(QSize(16, 16));
    browse->setToolTip(QStringLiteral("Browse for Folder"));
    browse->setFixedSize(20, 20);
    layout->addWidget(browse);
    box.resize(100, 60);
    box.show();
    QApplication::processEvents();
    QList<QRect> places;
    for (const ScreenRegion &region : WidgetRegions(&box))
        if (region.kind == ScreenRegion::Picture && region.source == browse)
            places << region.rect;
    ASSERT_EQ(places.size(), 1);
    EXPECT_TRUE(browse->geometry().adjusted(1, 1, -1, -1).contains(places.first()))
        << places.first().x() << "," << places.first().y() << " " << places.first().width() << "x"
        << places.first().height();
    look.SetSkinName(QStringLiteral("Office2010Blue"));
}

// A tree's rows are measured by the columns it shows, though it hide the
// model's first: a cell's icon is a picture there, not only its text. Its
// expand arrows are measured where it draws them: left of its tree
// column's cell, which need not be the first, on a child's row though the
// top rows have none, and nowhere when that column is hidden.
TEST(ScreenRegions, ATreeIsMeasuredByTheColumnsItShows)
{
    const struct {
        const char *name;
        QList<int> hidden;
        int treeColumn;
        bool rootDecorated;
        const char *cells;
    } cases[] = {
        {"first column hidden, tree in the second", {0}, 1, true, "Baxter|Mesa|Boat Stereo|Tucson|Second Zone|Yuma"},
        {"tree in the last", {}, 2, true, "C-1|Baxter|Mesa|C-2|Boat Stereo|Tucson|C-3|Second Zone|Yuma"},
        {"top rows undecorated", {0}, 1, false, "Baxter|Mesa|Boat Stereo|Tucson|Second Zone|Yuma"},
        {"tree column hidden", {0}, 0, true, "Baxter|Mesa|Boat Stereo|Tucson|Second Zone|Yuma"},
    };
    QPixmap card(16, 16);
    card.fill(Qt::black);
    const auto row = [](const char *id, const char *name, const char *city) {
        return QList<QStandardItem *>{new QStandardItem(QString::fromLatin1(id)), new QStandardItem(QString::fromLatin1(name)),
                                      new QStandardItem(QString::fromLatin1(city))};
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStandardItemModel model(0, 3);
        const QList<QStandardItem *> parent = row("C-1", "Baxter", "Mesa"), job = row("C-2", "Boat Stereo", "Tucson");
        parent[1]->setIcon(QIcon(card));
        job.first()->appendRow(row("C-3", "Second Zone", "Yuma"));
        parent.first()->appendRow(job);
        model.appendRow(parent);
        QTreeView tree;
        tree.setFocusPolicy(Qt::NoFocus);
        tree.setModel(&model);
        for (const int column : c.hidden)
            tree.setColumnHidden(column, true);
        tree.setTreePosition(c.treeColumn);
        tree.setRootIsDecorated(c.rootDecorated);
        tree.expandAll();
        tree.resize(500, 160);
        for (int column = 0; column < 3; ++column)
            tree.setColumnWidth(column, 140);
        tree.show();
        QApplication::processEvents();
        const QImage screen = tree.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QStringList cells, icons;
        QList<QRect> arrows;
        for (const ScreenRegion &region : WidgetRegions(&tree)) {
            if (region.source != tree.viewport())
                continue;
            if (region.kind != ScreenRegion::Picture)
                cells << region.caption;
            else if (region.caption.startsWith(u"expand arrow"))
                arrows << region.rect;
            else
                icons << region.caption;
        }
        EXPECT_EQ(cells.join(u'|').toStdString(), c.cells);
        EXPECT_EQ(icons.join(u'|').toStdString(), "Baxter");
        // Each parent's arrow holds every pixel the tree draws between its
        // tree column's edge and the cell.
        const QPoint viewport = tree.viewport()->mapTo(&tree, QPoint());
        const int edge = tree.header()->sectionViewportPosition(c.treeColumn) + viewport.x();
        const QRgb base = tree.palette().color(QPalette::Base).rgb();
        int drawn = 0;
        for (const QModelIndex &parentRow : {model.index(0, c.treeColumn), model.index(0, c.treeColumn, model.index(0, 0))}) {
            const QRect cell = tree.visualRect(parentRow).translated(viewport);
            if (!cell.isValid() || (!c.rootDecorated && !parentRow.parent().isValid()))
                continue;
            ++drawn;
            int ink = 0, outside = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = edge; x < cell.left(); ++x)
                    if (screen.pixel(x, y) != base) {
                        ++ink;
                        outside += std::none_of(arrows.cbegin(), arrows.cend(),
                                                [x, y](const QRect &arrow) { return arrow.contains(x, y); });
                    }
            EXPECT_GT(ink, 4) << parentRow.data().toString().toStdString();
            EXPECT_EQ(outside, 0) << parentRow.data().toString().toStdString();
        }
        EXPECT_EQ(arrows.size(), drawn);
    }
}

// What a header paints past its sections (a row below them for a new
// line, a band's caption above them, which may read like a section's) is a
// place of its own, on its own ground, and the sections' captions are
// measured only where the sections are.
TEST(ScreenRegions, TextAHeaderPaintsPastItsSectionsIsAPlace)
{
    class RowHeader : public QHeaderView {
    public:
        RowHeader(QTableView *view, bool above, QString text)
            : QHeaderView(Qt::Horizontal, view), m_view(view), m_above(above), m_text(std::move(text))
        {
        }
        int Row() const { return m_view->verticalHeader()->defaultSectionSize(); }
        QRect RowRect() const
        {
            return QRect(0, m_above ? 0 : viewport()->height() - Row(), viewport()->width(), Row());
        }
        QSize sizeHint() const override { return QHeaderView::sizeHint() + QSize(0, Row()); }

    protected:
        void paintSection(QPainter *painter, const QRect &rect, int logical) const override
        {
            QHeaderView::paintSection(painter, m_above ? rect.adjusted(0, Row(), 0, 0) : rect.adjusted(0, 0, 0, -Row()),
                                      logical);
        }
        void paintEvent(QPaintEvent *event) override
        {
            QHeaderView::paintEvent(event);
            QPainter painter(viewport());
            painter.fillRect(RowRect(), QColor(0x20, 0x30, 0x60));
            painter.setPen(Qt::white);
            painter.drawText(RowRect().adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        }

    private:
        QTableView *m_view;
        bool m_above;
        QString m_text;
    };
    const struct {
        bool above;
        QString text;
        QStringList captions;
    } cases[] = {
        {false, QStringLiteral("Click here to add a new line"), {QStringLiteral("Item"), QStringLiteral("Description")}},
        {true, QStringLiteral("Billing Address"), {QStringLiteral("Billing Address 1"), QStringLiteral("Billing Address 2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStandardItemModel lines(1, 2);
        lines.setHorizontalHeaderLabels(c.captions);
        QTableView view;
        auto *header = new RowHeader(&view, c.above, c.text);
        view.setHorizontalHeader(header);
        view.setModel(&lines);
        view.resize(400, 160);
        view.show();
        QApplication::processEvents();
        const QRect row = header->RowRect().translated(header->viewport()->mapTo(&view, QPoint()));
        QStringList placed;
        for (const ScreenRegion &region : WidgetRegions(&view)) {
            if (region.source != header->viewport())
                continue;
            placed << region.caption;
            if (region.caption == c.text)
                EXPECT_TRUE(row.contains(region.rect));
            else
                EXPECT_FALSE(row.intersects(region.rect)) << region.caption.toStdString();
        }
        EXPECT_EQ(placed, c.captions + QStringList{c.text});
    }
}

} // namespace
} // namespace korv
