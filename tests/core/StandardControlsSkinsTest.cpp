#include "QStringPrinter.h"

#include "InkContrast.h"
#include "InkMeasure.h"
#include "PictureInk.h"

#include "LookController.h"
#include "uSearchPanel.h"
#include "uSkins.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QStyleOption>
#include <QHeaderView>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace korv::test {
namespace {

std::string Describe(const DrawnInk &drawn)
{
    return (drawn.ink.name() + QStringLiteral(" on ") + drawn.ground.name() + QStringLiteral(", ")
            + QString::number(drawn.ratio(), 'f', 2))
        .toStdString();
}

class StandardControlsTest : public ::testing::Test {
protected:
    StandardControlsTest() { TLookController::Instance().InstallStyle([] { return true; }); }
    ~StandardControlsTest() override { TLookController::Instance().SetSkinName(QString::fromUtf16(DefaultSkinName)); }

    // Sets a skin made of colours of its own; one an earlier test of the
    // same run registered again from a skin file (the standard look's
    // colours) is not one of them.
    static bool SetSkin(const QString &skin)
    {
        TLookController &look = TLookController::Instance();
        return look.SetSkinName(skin) && QApplication::palette() != QApplication::style()->standardPalette();
    }

    // Runs `check` under every skin of colours of its own, each named in a
    // failure's trace.
    template <class Check>
    static void InEverySkin(Check check)
    {
        for (const QString &skin : TLookController::Instance().SkinNames()) {
            SCOPED_TRACE(skin.toStdString());
            if (!SetSkin(skin))
                continue;
            QCoreApplication::processEvents();
            check();
        }
    }

    // What the window shows at `rect` of `widget`: its own drawing over its parents'.
    static QImage Shot(QWidget *widget, const QRect &rect)
    {
        QWidget *window = widget->window();
        return window->grab(QRect(widget->mapTo(window, rect.topLeft()), rect.size())).toImage();
    }
};

// The labels and pictures of buttons, tool buttons and combo boxes on their
// shaded faces, a small label on a tab page and a selected row's text read
// on every shade under them, in every skin.
TEST_F(StandardControlsTest, LabelsAndPicturesReadOnEveryShadeOfTheirFaces)
{
    QDialog box;
    auto *layout = new QVBoxLayout(&box);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Close"));
    auto *advanced = new QToolButton;
    advanced->setText(QStringLiteral("Advanced"));
    auto *browse = new QToolButton;
    browse->setIcon(Images16().Icon(38));
    browse->setIconSize(QSize(16, 16));
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Retail"), QStringLiteral("Dealer")});
    auto *tabs = new QTabWidget;
    auto *page = new QWidget;
    auto *slash = new QLabel(QStringLiteral("/"), page);
    slash->move(20, 20);
    tabs->addTab(page, QStringLiteral("Payment"));
    tabs->setMinimumHeight(80);
    QStandardItemModel rows(3, 1);
    rows.setItem(0, 0, new QStandardItem(QStringLiteral("3 May 2010")));
    rows.setItem(1, 0, new QStandardItem(QStringLiteral("10 Aug 2010")));
    auto *table = new QTableView;
    table->setModel(&rows);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setDefaultSectionSize(30);
    table->selectRow(0);
    for (QWidget *each : {static_cast<QWidget *>(cancel), static_cast<QWidget *>(close), static_cast<QWidget *>(advanced),
                          static_cast<QWidget *>(browse), static_cast<QWidget *>(combo), static_cast<QWidget *>(tabs),
                          static_cast<QWidget *>(table)})
        layout->addWidget(each);
    box.resize(300, 400);
    box.show();
    table->setFocus();
    InEverySkin([&] {
        for (QWidget *button : {static_cast<QWidget *>(cancel), static_cast<QWidget *>(close),
                                static_cast<QWidget *>(advanced)}) {
            const DrawnInk drawn = WeakestInk(Shot(button, button->rect().adjusted(3, 3, -3, -3)));
            EXPECT_GE(drawn.ratio(), 4.5) << button->property("text").toString().toStdString() << ": " << Describe(drawn);
        }
        const QRect icon = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, browse->iconSize(), browse->rect());
        const DrawnInk picture = WeakestInk(Shot(browse, icon.adjusted(-2, -2, 2, 2)), true);
        EXPECT_GE(picture.ratio(), 3.0) << "browse picture: " << Describe(picture);
        const DrawnInk choice = WeakestInk(Shot(combo, combo->rect().adjusted(3, 3, -20, -3)));
        EXPECT_GE(choice.ratio(), 4.5) << "combo box: " << Describe(choice);
        const DrawnInk small = WeakestInk(Shot(slash, slash->contentsRect()));
        EXPECT_GE(small.ratio(), 4.5) << "label on a tab page: " << Describe(small);
        const QRect cell = table->visualRect(rows.index(0, 0));
        const DrawnInk selected = WeakestInk(Shot(table->viewport(), cell));
        EXPECT_GE(selected.ratio(), 4.5) << "selected row: " << Describe(selected);
    });
}

// A search field's hint and a search's answer (red: nothing found), shown
// under the dark look, read after every change of look.
TEST_F(StandardControlsTest, ASearchFieldsHintAndAnswerReadAfterEveryChangeOfLook)
{
    TLookController &look = TLookController::Instance();
    look.SetSkinName(QStringLiteral("DarkSide"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *hint = new TSearchPanel;
    auto *answer = new TSearchPanel;
    answer->OnSearch = [](const QString &) { return false; };
    // The focus elsewhere: a focused field shows no hint.
    auto *elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    layout->addWidget(elsewhere);
    layout->addWidget(hint);
    layout->addWidget(answer);
    box.resize(400, 120);
    box.show();
    elsewhere->setFocus();
    answer->RunSearch();
    QCoreApplication::processEvents();
    ASSERT_TRUE(hint->IsShowingPrompt());
    InEverySkin([&] {
        for (TSearchPanel *panel : {hint, answer}) {
            QLineEdit *edit = panel->SearchEdit();
            const DrawnInk drawn = WeakestInk(Shot(edit, edit->rect().adjusted(2, 2, -2, -2)));
            EXPECT_GE(drawn.ratio(), 4.5) << edit->text().toStdString() << ": " << Describe(drawn);
        }
        if (KeepsItsHue(Qt::red, answer->SearchEdit()->palette().color(QPalette::Base))) {
            const int hue = answer->TextColor().hsvHue();
            EXPECT_TRUE(hue <= 10 || hue >= 350) << answer->TextColor().name().toStdString();
        }
    });
}

// A grid with nothing to show says so in the faded colour of disabled
// text, which in every look lies half way between text and field (3.9 : 1
// in the skins, 1.9 in the plain look): the look keeps the sentence
// readable on the field under it.
TEST_F(StandardControlsTest, AnEmptyGridsSentenceReadsInEverySkinAndThePlainLook)
{
    TLookController &look = TLookController::Instance();
    QStandardItemModel empty(0, 3);
    DataGrid grid;
    grid.SetModel(&empty);
    grid.resize(480, 220);
    grid.show();
    QStringList looks = look.SkinNames();
    looks << QString();
    for (const QString &skin : looks) {
        SCOPED_TRACE(skin.isEmpty() ? "the plain look" : skin.toStdString());
        if (skin.isEmpty())
            look.SetKind(TLookAndFeelKind::lfStandard);
        else if (!SetSkin(skin))
            continue;
        QCoreApplication::processEvents();
        QWidget *viewport = grid.View()->viewport();
        const QFontMetrics metrics(viewport->font());
        const int width = metrics.horizontalAdvance(DataGrid::DefaultEmptyText());
        const QRect sentence((viewport->width() - width) / 2 - 2, 10, width + 4, metrics.height() + 4);
        const DrawnInk drawn = InkOnGround(Shot(viewport, sentence));
        EXPECT_GE(drawn.ratio(), 4.5) << Describe(drawn);
        EXPECT_GT(ContrastRatio(drawn.ink, drawn.ground), 1.2) << "the sentence is drawn";
    }
}

// The pictures a line edit's own button draws (a drop-down arrow) and a
// tree's rows, selected or not, read by most of their ink on the ground
// drawn under them, in every skin: neither goes through the look's drawing
// of pictures by itself.
TEST_F(StandardControlsTest, PicturesOfALineEditsButtonAndOfTreeRowsReadInEverySkin)
{
    QDialog box;
    auto *layout = new QVBoxLayout(&box);
    auto *edit = new QLineEdit;
    edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    // A dark one-colour glyph, as the icon themes draw them.
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.fillRect(QRect(1, 3, 14, 11), QColor(0x23, 0x26, 0x29));
    }
    auto *selected = new QTreeWidgetItem(tree, {QStringLiteral("Remote Starters")});
    auto *plain = new QTreeWidgetItem(tree, {QStringLiteral("Security")});
    selected->setIcon(0, QIcon(glyph));
    plain->setIcon(0, QIcon(glyph));
    layout->addWidget(edit);
    layout->addWidget(tree);
    box.resize(300, 200);
    box.show();
    tree->setFocus();
    tree->setCurrentItem(selected);
    const auto buttons = edit->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 1);
    QToolButton *arrow = buttons.first();
    InEverySkin([&] {
        const QRect drawn = QRect(QPoint(), QSize(16, 16)).translated(arrow->rect().center() - QPoint(7, 7));
        EXPECT_GE(PictureInk(Shot(arrow, drawn.adjusted(-2, -2, 2, 2))), 3.0) << "drop-down arrow";
        for (QTreeWidgetItem *item : {selected, plain}) {
            const QRect cell = tree->visualItemRect(item);
            EXPECT_GE(PictureInk(Shot(tree->viewport(), QRect(cell.left(), cell.top(), 24, cell.height()))), 3.0)
                << item->text(0).toStdString();
        }
    });
}



// A check box stands out from what is drawn round it (a grid's row, selected
// or not, or a dialog), and its tick from the box, in every skin; so does a
// radio button and its dot.
TEST_F(StandardControlsTest, CheckBoxesRadioButtonsAndTheirMarksReadOnTheirRowsAndDialogsInEverySkin)
{
    QStandardItemModel model(2, 2);
    for (int row = 0; row < 2; ++row) {
        auto *item = new QStandardItem;
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        model.setItem(row, 0, item);
        model.setItem(row, 1, new QStandardItem(QStringLiteral("Remote Starters")));
    }
    QDialog box;
    auto *layout = new QVBoxLayout(&box);
    auto *grid = new DataGrid;
    grid->SetModel(&model);
    auto *ticked = new QCheckBox(QStringLiteral("Taxable"));
    ticked->setChecked(true);
    auto *unticked = new QCheckBox(QStringLiteral("Print Later"));
    auto *chosen = new QRadioButton(QStringLiteral("Last month"));
    chosen->setChecked(true);
    auto *unchosen = new QRadioButton(QStringLiteral("This month"));
    layout->addWidget(grid);
    layout->addWidget(ticked);
    layout->addWidget(unticked);
    layout->addWidget(chosen);
    layout->addWidget(unchosen);
    box.resize(400, 300);
    box.show();
    QTableView *view = grid->View();
    view->setFocus();
    view->selectRow(0);
    const auto cellBox = [view](int row) {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(view->model()->index(row, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    };
    const auto indicator = [](QAbstractButton *button, QStyle::SubElement element) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(element, &option, button);
    };
    InEverySkin([&] {
        const struct {
            const char *what;
            QWidget *widget;
            QRect box;
            bool ticked, round;
        } boxes[] = {{"on the selected row", view->viewport(), cellBox(0), true, false},
                     {"on a row", view->viewport(), cellBox(1), true, false},
                     {"ticked", ticked, indicator(ticked, QStyle::SE_CheckBoxIndicator), true, false},
                     {"unticked", unticked, indicator(unticked, QStyle::SE_CheckBoxIndicator), false, false},
                     {"chosen", chosen, indicator(chosen, QStyle::SE_RadioButtonIndicator), true, true},
                     {"unchosen", unchosen, indicator(unchosen, QStyle::SE_RadioButtonIndicator), false, true}};
        for (const auto &check : boxes) {
            const QRect place = check.box.adjusted(-2, -2, 2, 2);
            const auto ink = MeasureCheckMark(Shot(check.widget, place), QRect(QPoint(), place.size()),
                                              check.ticked, check.round);
            EXPECT_GE(ink.ratio, 3.0) << check.what << ": " << ink.ink.name().toStdString() << " on "
                                      << ink.ground.name().toStdString();
        }
    });
}

// A dialog and, below its own ground, a panel of the field colour (a
// search's criteria): controls are put on both, then it is shown.
struct TTwoGrounds {
    QDialog box;
    QVBoxLayout *onDialog = new QVBoxLayout(&box);
    QWidget *panel = new QWidget;
    QVBoxLayout *onPanel = new QVBoxLayout(panel);

    TTwoGrounds()
    {
        panel->setBackgroundRole(QPalette::Base);
        panel->setAutoFillBackground(true);
    }
    void Show(int height)
    {
        onDialog->addWidget(panel);
        box.resize(300, height);
        box.show();
    }
};

// An empty field, a combo box, a spin box and a date edit are told
// from the ground round them by their outline or their fill, on a dialog
// and on a panel of the field colour (a search's criteria), in every skin;
// a spin box's arrows read on the face under them.
TEST_F(StandardControlsTest, FieldsAndSpinArrowsStandOutFromWhatIsDrawnRoundThemInEverySkin)
{
    TTwoGrounds grounds;
    QWidget *panel = grounds.panel;
    QList<QWidget *> fields;
    QList<QAbstractSpinBox *> spins;
    QComboBox *focused = nullptr;
    QLineEdit *typedIn = nullptr;
    for (QVBoxLayout *ground : {grounds.onDialog, grounds.onPanel}) {
        auto *edit = new QLineEdit;
        typedIn = edit;
        auto *combo = new QComboBox;
        combo->setEditable(true);
        auto *choice = new QComboBox;
        choice->addItems({QStringLiteral("FORD"), QStringLiteral("HONDA")});
        if (!focused)
            focused = choice;
        auto *spin = new QSpinBox;
        spin->setRange(0, 99);
        spin->setValue(5);
        auto *date = new QDateEdit(QDate(2010, 5, 3));
        for (QWidget *field : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo),
                               static_cast<QWidget *>(choice), static_cast<QWidget *>(spin),
                               static_cast<QWidget *>(date)}) {
            ground->addWidget(field);
            fields << field;
        }
        spins << spin << date;
    }
    grounds.Show(500);
    // A combo box drawn as a button shows no focus colour in its outline.
    QApplication::setActiveWindow(&grounds.box);
    const auto arrowPlaces = [](QAbstractSpinBox *spin) {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_All;
        option.frame = true;
        option.buttonSymbols = spin->buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        return QList<QRect>{spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin),
                            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, spin)};
    };
    InEverySkin([&] {
        const auto expectEdge = [panel](QWidget *field, const char *state) {
            const QRect place = field->geometry().adjusted(-2, -2, 2, 2);
            const auto edge = MeasureCheckMark(Shot(field->parentWidget(), place), QRect(QPoint(), place.size()),
                                               false, false);
            EXPECT_GE(edge.ratio, 3.0) << field->metaObject()->className() << state
                                       << (field->parentWidget() == panel ? " on the panel: " : " on the dialog: ")
                                       << edge.ink.name().toStdString() << " on " << edge.ground.name().toStdString();
        };
        focused->setFocus();
        QCoreApplication::processEvents();
        for (QWidget *field : std::as_const(fields))
            expectEdge(field, "");
        // A field with the focus, outlined in the focus colour.
        typedIn->setFocus();
        QCoreApplication::processEvents();
        expectEdge(typedIn, " with the focus");
        for (QAbstractSpinBox *spin : std::as_const(spins))
            for (const QRect &button : arrowPlaces(spin))
                EXPECT_GE(PictureInk(Shot(spin, button.adjusted(2, 1, -2, -1))), 3.0)
                    << spin->metaObject()->className() << " arrow at " << button.y();
    });
}

// A group box's frame stands out from the ground round it in every skin,
// on a dialog and on a panel of the field colour.
TEST_F(StandardControlsTest, GroupBoxFramesStandOutInEverySkin)
{
    TTwoGrounds grounds;
    QWidget *panel = grounds.panel;
    QList<QGroupBox *> groups;
    for (QVBoxLayout *ground : {grounds.onDialog, grounds.onPanel}) {
        auto *group = new QGroupBox(QStringLiteral("Criteria"));
        auto *inside = new QVBoxLayout(group);
        inside->addWidget(new QLabel(QStringLiteral("Reference #")));
        group->setMinimumHeight(90);
        ground->addWidget(group);
        groups << group;
    }
    grounds.Show(300);
    InEverySkin([&] {
        for (QGroupBox *group : std::as_const(groups)) {
            // Across the frame's left side, half way down: ground, line, ground.
            const QImage shot = Shot(group, QRect(0, group->height() / 2, 6, 1)).convertToFormat(QImage::Format_RGB32);
            const QColor line = shot.pixelColor(0, 0);
            const QColor inside = shot.pixelColor(4, 0);
            EXPECT_GE(ContrastRatio(line, inside), 3.0) << (group->parentWidget() == panel ? "on the panel: " : "")
                                                        << line.name().toStdString() << " on "
                                                        << inside.name().toStdString();
        }
    });
}

// A combo box's drop-down arrow reads on the face it is drawn on, a
// choice's and an editable box's, on a dialog and on a panel of the field
// colour, in every skin.
TEST_F(StandardControlsTest, ComboBoxArrowsReadOnTheirFacesInEverySkin)
{
    TTwoGrounds grounds;
    QList<QComboBox *> combos;
    for (QVBoxLayout *ground : {grounds.onDialog, grounds.onPanel})
        for (const bool editable : {false, true}) {
            auto *combo = new QComboBox;
            combo->setEditable(editable);
            combo->addItems({QStringLiteral("FORD"), QStringLiteral("HONDA")});
            ground->addWidget(combo);
            combos << combo;
        }
    grounds.Show(300);
    InEverySkin([&] {
        for (QComboBox *combo : std::as_const(combos)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            option.subControls = QStyle::SC_All;
            const QRect arrow =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo)
                & combo->rect();
            const QImage shot = Shot(combo, arrow.adjusted(2, 3, -2, -3));
            const korv::InkOnGround ink = MeasureInk(shot, shot.rect(), true);
            EXPECT_GE(ink.ratio, 3.0) << (combo->isEditable() ? "editable" : "choice")
                                      << (combo->parentWidget() == grounds.panel ? " on the panel: " : " on the dialog: ")
                                      << ink.ink.name().toStdString() << " on " << ink.ground.name().toStdString();
        }
    });
}

// The cells of a grid the user edits are told apart by the lines between
// their rows, drawn across (the invoice's items) or round every cell, in
// every skin.
TEST_F(StandardControlsTest, EditableCellsAreToldApartByTheLinesBetweenTheirRowsInEverySkin)
{
    QStandardItemModel items(5, 2);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column)
            items.setItem(row, column, new QStandardItem(QStringLiteral("Item %1").arg(row * 2 + column)));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    QList<DataGrid *> grids;
    for (const DataGrid::GridLines lines : {DataGrid::GridLines::Horizontal, DataGrid::GridLines::Both}) {
        auto *grid = new DataGrid;
        grid->SetModel(&items);
        grid->SetEditable(true);
        grid->SetGridLines(lines);
        layout->addWidget(grid);
        grids << grid;
    }
    box.resize(300, 400);
    box.show();
    InEverySkin([&] {
        for (DataGrid *grid : std::as_const(grids)) {
            QTableView *view = grid->View();
            view->clearSelection();
            const QRect cell = view->visualRect(view->model()->index(2, 1));
            const QImage shot = Shot(view->viewport(), cell.adjusted(0, -3, 0, 3));
            const korv::InkOnGround lines = MeasureCellLines(shot, shot.rect());
            EXPECT_GE(lines.ratio, 3.0) << (view->showGrid() ? "round every cell: " : "across: ")
                                        << lines.ink.name().toStdString() << " on " << lines.ground.name().toStdString();
        }
    });
}

// A disabled picture on a tool bar (the quick-access Print) is faded, not
// gone: it stands out from the bar by 1.5 : 1 at least in every skin.
TEST_F(StandardControlsTest, ADisabledToolBarPictureIsStillSeenInEverySkin)
{
    QMainWindow window;
    QToolBar *bar = window.addToolBar(QStringLiteral("Quick Access"));
    bar->setIconSize(QSize(16, 16));
    QAction *print = bar->addAction(Images16().Icon(0), QStringLiteral("Print"));
    print->setEnabled(false);
    window.setCentralWidget(new QWidget);
    window.resize(300, 200);
    window.show();
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(print));
    ASSERT_NE(button, nullptr);
    InEverySkin([&] {
        const QRect icon = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(16, 16), button->rect());
        EXPECT_GE(PictureInk(Shot(button, icon.adjusted(-2, -2, 2, 2))), 1.5);
    });
}

} // namespace
} // namespace korv::test
