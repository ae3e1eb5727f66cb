// Stored grid layouts with their revision, and the grid drawing helpers.
#include "AtomicFile.h"
#include "Exception.h"
#include "GridDrawing.h"
#include "LookController.h"
#include "QStringPrinter.h"
#include "dmApplication.h"
#include "qelGridEditFuncs.h"
#include "qelSettings.h"
#include "uDataFolders.h"
#include "uGridViews.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korv;

namespace {

// The tests need two unequal revisions: a layout stored under the first and loaded with the second
// stands for a page whose columns have changed.
const QString Revision1 = QStringLiteral("{8E1C0E52-6A43-4C8B-9E0A-2C1B9B3C1D01}");
const QString Revision2 = QStringLiteral("{8E1C0E52-6A43-4C8B-9E0A-2C1B9B3C1D02}");
const QString RevisionSetting = QStringLiteral("TestViewRevision");

// Gives the tests a model of three rows: Make runs from m0 to m2, Model is "x" throughout and Year
// runs from 2000 to 2002. The row counts expected after filtering and grouping rest on these
// values. Task dialogs are answered with OK and their texts collected, so no test waits for a
// user.
class GridLayoutTest : public ::testing::Test {
protected:
    // The answerer is constructed before m_messages, as members follow their declaration order.
    // Its lambda captures this and touches the list when a dialog comes up, by which time the list
    // exists.
    GridLayoutTest()
        : m_answerer([this](const TaskDialog &dialog) {
              m_messages << dialog.Content();
              return std::optional<TaskDialogResult>(TaskDialogResult{mrOk});
          })
    {
        // The seams are shared by the whole process, so they are cleared here and again in the
        // destructor. The faked internet check lets a TApplicationData be made without a
        // connection.
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        // Each test starts without layout files: one run of the whole
        // executable shares the data folder.
        QDir(GridLayoutFolder()).removeRecursively();
        m_model.setHorizontalHeaderLabels({"Make", "Model", "Year"});
        for (int row = 0; row < 3; ++row)
            m_model.appendRow({new QStandardItem("m" + QString::number(row)), new QStandardItem("x"),
                               new QStandardItem(QString::number(2000 + row))});
    }
    ~GridLayoutTest() override { ApplicationDataSeams() = {}; }

    // A page's life: create the grid, load its layout, let the user act,
    // save when the page goes.
    void RunPage(TApplicationData &data, const QString &revision, const std::function<void(DataGrid &)> &use = {})
    {
        // A new grid for each run, so the columns seen after loading come from the stored file and
        // not from an earlier run. The model goes in first, so that the layout finds its columns.
        DataGrid grid;
        grid.SetModel(&m_model);
        data.LoadGridLayout(&grid, "Test", "Test", revision, RevisionSetting);
        // Taken after the load and before the user acts: a column hidden by "use" shows up here in
        // the next run, not in this one.
        m_visible = {grid.IsColumnVisible(0), grid.IsColumnVisible(1), grid.IsColumnVisible(2)};
        if (use)
            use(grid);
        // Saves with the revision of this run, even when "use" is empty. That is how a run with a
        // new revision makes it the stored one.
        data.SaveGridLayout(&grid, "Test", revision, RevisionSetting);
    }

    // The file names follow from the "Test" that RunPage hands to load and save, so the two must
    // change together. The folder is joined without a separator and has to end in one.
    static QString ViewFile() { return GridLayoutFolder() + "TestView.dat"; }
    static QString FilterFile() { return GridLayoutFolder() + "TestFilter.dat"; }

    ScopedTaskDialogAnswerer m_answerer;
    QStringList m_messages;
    QStandardItemModel m_model;
    QList<bool> m_visible;
};

// Four runs on one data object. The first hides Model under Revision1 and the second finds it
// hidden. The third brings Revision2, sees the three columns again and hides Year; the fourth
// finds Year hidden.
TEST_F(GridLayoutTest, ANewRevisionResetsTheLayoutOnceAndTheNextStartLoadsItAgain)
{
    TApplicationData data;
    data.GetSettings()->SetBoolean("AdvancedGrids", true);
    // Makes a callback for RunPage. The column is captured by value because the outer call has
    // returned by the time the callback runs.
    const auto hide = [](int column) { return [column](DataGrid &grid) { grid.SetColumnVisible(column, false); }; };

    RunPage(data, Revision1, hide(1));
    EXPECT_TRUE(QFile::exists(ViewFile()));
    EXPECT_EQ(data.GetSettings()->GetString(RevisionSetting, ""), Revision1);
    RunPage(data, Revision1);
    EXPECT_EQ(m_visible, QList<bool>({true, false, true}));
    // Covers both runs so far: neither a first start without a stored revision nor a matching
    // revision tells the user anything.
    EXPECT_TRUE(m_messages.isEmpty());

    // The page now brings new columns: the stored layout is not used, once.
    RunPage(data, Revision2, hide(2));
    EXPECT_EQ(m_visible, QList<bool>({true, true, true}));
    EXPECT_EQ(m_messages, QStringList{"Your test data grid customizations have been reset to reflect newly added data "
                                      "grid columns."});
    RunPage(data, Revision2);
    EXPECT_EQ(m_visible, QList<bool>({true, true, false}));
    // Still the one message of the third run. Its save stored Revision2, so the fourth run finds a
    // matching revision.
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(data.GetSettings()->GetString(RevisionSetting, ""), Revision2);
}

TEST_F(GridLayoutTest, WithoutAdvancedGridsTheLayoutIsSavedButNotLoaded)
{
    TApplicationData data;
    data.GetSettings()->SetBoolean("AdvancedGrids", false);
    // Hides Make and saves. If the next run loaded the file it would see false, true, true; the
    // check that the file exists shows that there was something to load.
    RunPage(data, Revision1, [](DataGrid &grid) { grid.SetColumnVisible(0, false); });
    EXPECT_TRUE(QFile::exists(ViewFile()));
    RunPage(data, Revision1);
    EXPECT_EQ(m_visible, QList<bool>({true, true, true}));
}

TEST_F(GridLayoutTest, ADamagedLayoutFileIsReportedAndKept)
{
    TApplicationData data;
    data.GetSettings()->SetBoolean("AdvancedGrids", true);
    QFile file(ViewFile());
    // QFile creates no folders, so this relies on the layout folder, removed by the fixture,
    // having been made again before this point.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not a layout");
    file.close();
    // Calls the load directly instead of through RunPage, so that the grid is still there to be
    // looked at after the exception.
    DataGrid grid;
    grid.SetModel(&m_model);
    EXPECT_THROW(data.LoadGridLayout(&grid, "Test", "Test", Revision1, RevisionSetting), Exception);
    EXPECT_TRUE(grid.IsColumnVisible(0) && grid.IsColumnVisible(1) && grid.IsColumnVisible(2));
    // Reads the same bytes back: a failed load neither deletes the file nor writes a fresh layout
    // over it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{ not a layout");
}

TEST_F(GridLayoutTest, FocusFirstDataRowSelectsTheFirstRowWhenThereIsOne)
{
    DataGrid grid;
    QStandardItemModel empty;
    grid.SetModel(&empty);
    // With no row to go to, the call must leave the grid without a current index.
    FocusFirstDataRow(&grid);
    EXPECT_FALSE(grid.View()->currentIndex().isValid());

    grid.SetModel(&m_model);
    // Starts from the last row, so a call that did nothing would leave row 2 current, and one that
    // added to the selection would leave two rows selected.
    grid.View()->selectRow(2);
    FocusFirstDataRow(&grid);
    EXPECT_EQ(grid.View()->currentIndex().row(), 0);
    const QModelIndexList rows = grid.View()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 0);
}

TEST_F(GridLayoutTest, TheFilterIsStoredInItsOwnFileAndReadBack)
{
    TApplicationData data;
    data.GetSettings()->SetBoolean("AdvancedGrids", true);
    // A filter by a list of values, without a condition. Of m0, m1 and m2 it lets one row through.
    RunPage(data, Revision1, [](DataGrid &grid) { grid.SetColumnFilter({"Make", {"m1"}, std::nullopt}); });
    ASSERT_TRUE(QFile::exists(FilterFile()));
    GridFilter loaded;
    int rows = 0;
    // Reads the filter inside RunPage, since the grid is gone when that returns. The view's model
    // counts the rows that pass the filter, while m_model keeps its three.
    const auto look = [&](DataGrid &grid) {
        loaded = grid.Filter();
        rows = grid.View()->model()->rowCount();
    };
    RunPage(data, Revision1, look);
    EXPECT_EQ(loaded.Text(), "Make is \"m1\"");
    EXPECT_EQ(rows, 1);

    // The filter file holds the criteria that count.
    DataGrid other;
    other.SetModel(&m_model);
    // A condition with no value list: Year greater than 2000 leaves 2001 and 2002, hence the two
    // rows expected below.
    other.SetColumnFilter({"Year", {}, FilterCondition{FilterOperator::Greater, "2000"}});
    // Written past the save of the page, in place of the Make filter stored by the run before.
    // Comparing the whole filter afterwards shows that nothing of the old one is left.
    ASSERT_TRUE(WriteFileAtomically(FilterFile(), other.SaveFilter()));
    RunPage(data, Revision1, look);
    EXPECT_EQ(loaded, other.Filter());
    EXPECT_EQ(rows, 2);

    // The layout file is intact from the runs above, so the exception can be put down to the
    // filter file.
    ASSERT_TRUE(WriteFileAtomically(FilterFile(), "damaged"));
    DataGrid grid;
    grid.SetModel(&m_model);
    EXPECT_THROW(data.LoadGridLayout(&grid, "Test", "Test", Revision1, RevisionSetting), Exception);
}

TEST_F(GridLayoutTest, CustomizationSwitchesFilteringGroupingAndMoving)
{
    DataGrid grid;
    grid.SetModel(&m_model);
    // A child of a window that is not shown counts as invisible. Without this the first check of
    // the group box would fail and the later one would prove nothing.
    grid.show();
    grid.GroupByColumn(1);
    ASSERT_TRUE(grid.GroupByBox()->isVisible());
    // One call has to take away filtering, grouping and the moving of columns together, and hide
    // the box although the grid was grouped before.
    SetGridCustomization(&grid, false);
    EXPECT_FALSE(grid.GroupByBox()->isVisible());
    EXPECT_FALSE(grid.IsFilterEnabled());
    EXPECT_FALSE(grid.IsGroupingEnabled());
    EXPECT_FALSE(grid.View()->horizontalHeader()->sectionsMovable());
    // The caller owns the menu. With customization off it comes back empty, not null.
    std::unique_ptr<QMenu> menu(grid.CreateHeaderMenu(0));
    EXPECT_TRUE(menu->isEmpty());

    SetGridCustomization(&grid, true);
    // Asks for a new menu, as the first was made while customization was off; reset() deletes that
    // one.
    menu.reset(grid.CreateHeaderMenu(0));
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains("Filter...") && texts.contains("Group By This Column")) << texts.join('|').toStdString();
    EXPECT_TRUE(grid.View()->horizontalHeader()->sectionsMovable());
}

TEST_F(GridLayoutTest, FocusFirstDataRowOpensTheLeadingGroupsAndCopySkipsGroupRows)
{
    DataGrid grid;
    grid.SetModel(&m_model);
    // Model becomes the outer group and Make the inner one. Model is "x" in the three rows, so
    // while closed the grid shows a single row.
    grid.GroupByColumn(1);
    grid.GroupByColumn(0);
    QTableView *view = grid.View();
    ASSERT_EQ(view->model()->rowCount(), 1);
    // A group row is current here and has no cell text to copy, so the answer is empty.
    view->setCurrentIndex(view->model()->index(0, 0));
    EXPECT_EQ(GetFocusedCellText(view), "");

    FocusFirstDataRow(&grid);
    // "Model: x" and "Make: m0" open, each with everything inside.
    ASSERT_EQ(view->model()->rowCount(), 7);
    // The seven rows are "Model: x" at 0, then a Make group at 1, 3 and 5, with its data row at 2,
    // 4 and 6. The first data row is therefore row 2.
    EXPECT_TRUE(grid.IsGroupRow(1) && grid.IsGroupExpanded(1));
    EXPECT_TRUE(grid.IsGroupRow(3) && grid.IsGroupExpanded(3));
    EXPECT_EQ(view->currentIndex().row(), 2);
    // Translates the displayed row back to the row of m_model: the two group rows above it do not
    // count there.
    EXPECT_EQ(grid.SourceRow(2), 0);
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 2);
    EXPECT_EQ(GetFocusedCellText(view), "m0");
}

// Drawing ----------------------------------------------------------------------

TEST(GridDrawingTest, TheSearchTextCutsTheCellTextIntoHighlightedPieces)
{
    struct Case {
        QString text;
        QString search;
        QList<THighlightPiece> pieces;
    };
    // Matching ignores case, but the pieces keep the letters of the text. An empty or absent
    // search text gives one plain piece, adjoining matches stay separate pieces, and an empty text
    // gives an empty list. Joined together, the pieces give the text back.
    const Case cases[] = {
        {"Front DOOR door", "door", {{"Front ", false}, {"DOOR", true}, {" ", false}, {"door", true}}},
        {"Front DOOR door", "", {{"Front DOOR door", false}}},
        {"Front DOOR door", "window", {{"Front DOOR door", false}}},
        {"doordoor", "DOOR", {{"door", true}, {"door", true}}},
        {"", "door", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitHighlightedText(c.text, c.search), c.pieces) << c.text.toStdString() << '/' << c.search.toStdString();
}

// Columns of the image where some pixel is close to the colour.
QList<int> ColumnsInColour(const QImage &image, const QColor &colour)
{
    // Filled from left to right, so first() and last() are the outermost columns in that colour.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed letter edges mix with the ground, so each channel may be off by up to 39:
            // for blue, (39, 39, 255) counts and (40, 0, 255) does not.
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40) {
                columns << x;
                // One pixel is enough; going on would list the column twice.
                break;
            }
        }
    }
    return columns;
}

TEST(GridDrawingTest, HighlightedPiecesArePaintedInTheHighlightColourOnly)
{
    // The view is not shown: it lends its palette to the drawing. The colours are set here so that
    // the expected ones do not depend on the desktop.
    QTableView view;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    view.setPalette(palette);
    // The same font measures and paints. With another one in the painter the computed starts of
    // the words would not fit the image.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    const QString front = QStringLiteral("Front ");
    const QString door = QStringLiteral("DOOR");

    QImage image(300, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        painter.setFont(font);
        DrawHighlightedText(&view, &painter, false, image.rect(), "door", "Front DOOR door");
    }
    const QList<int> blue = ColumnsInColour(image, QColor(0, 0, 255));
    ASSERT_FALSE(blue.isEmpty());
    const int doorStart = metrics.horizontalAdvance(front);
    const int doorEnd = doorStart + metrics.horizontalAdvance(door);
    const int lastStart = doorEnd + metrics.horizontalAdvance(" ");
    // Blue may appear in "DOOR" and from the last "door" onwards, not in "Front " or the space
    // between. The pixel of slack on the left allows for smoothed edges.
    for (int x : blue)
        EXPECT_TRUE((x >= doorStart - 1 && x <= doorEnd) || x >= lastStart - 1) << x;
    // These two bounds show that both matches are painted: the first blue column is near the start
    // of "DOOR" and the last lies in the second match.
    EXPECT_LT(blue.first(), doorStart + 4);
    EXPECT_GE(blue.last(), lastStart);
    const QList<int> black = ColumnsInColour(image, Qt::black);
    ASSERT_FALSE(black.isEmpty());
    EXPECT_LT(black.last(), doorStart);

    // Selected: yellow matches in a focused grid, the tooltip colour without
    // focus; the rest in the selection's text colour either way, as the
    // selection looks the same without the focus.
    const THighlightColors focused = HighlightColorsFor(palette, true, true);
    EXPECT_EQ(focused.Highlight, QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(focused.Normal, palette.color(QPalette::HighlightedText));
    const THighlightColors unfocused = HighlightColorsFor(palette, true, false);
    EXPECT_EQ(unfocused.Highlight, QColor(0xFF, 0xFF, 0xDC));
    EXPECT_EQ(unfocused.Normal, palette.color(QPalette::HighlightedText));
}

// A cell text too long for its cell ends in an ellipsis, as a plain cell does.
TEST(GridDrawingTest, ATextTooLongForItsCellEndsInAnEllipsis)
{
    const QString text = QStringLiteral("Westmark Audio Systems International");
    // The cell is ten pixels narrower than the image, so a text running past its cell would show
    // in the comparison.
    const QRect rect(0, 0, 90, 20);
    const auto paint = [&](const std::function<void(QPainter &)> &draw) {
        QImage image(100, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter);
        return image;
    };
    const QImage highlighted = paint([&](QPainter &painter) {
        // An empty search text makes the whole text one plain piece, so blue must not appear and
        // the result can be compared pixel by pixel with an ordinary elided text.
        PaintHighlightedText(painter, rect, SplitHighlightedText(text, QString()), {Qt::black, Qt::blue});
    });
    const QImage plain = paint([&](QPainter &painter) {
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
    });
    EXPECT_EQ(highlighted, plain);
}

TEST(GridDrawingTest, TheWatermarkSitsTheMarginsAwayFromTheBottomRightCorner)
{
    QPixmap picture(20, 10);
    picture.fill(Qt::red);
    // A new pixmap has undefined contents, so DrawWatermark has to fill the ground as well as draw
    // the picture.
    QPixmap bitmap(100, 80);
    DrawWatermark(picture, bitmap, 4, 6);
    const QImage image = bitmap.toImage();
    const QColor window = QApplication::palette().color(QPalette::Base);
    // The margins differ so that swapping them would be noticed: 4 is the bottom one and 6 the
    // right one. The picture's top left corner is (74, 66) and its last pixel (93, 75).
    const QRect expected(100 - 6 - 20, 80 - 4 - 10, 20, 10);
    for (const QPoint &point : {expected.topLeft(), expected.bottomRight()})
        EXPECT_EQ(image.pixelColor(point), QColor(Qt::red));
    for (const QPoint &point : {expected.topLeft() - QPoint(1, 1), expected.bottomRight() + QPoint(1, 1), QPoint(0, 0)})
        EXPECT_EQ(image.pixelColor(point), window);

    // No picture: only the window colour.
    bitmap.fill(Qt::green);
    // The green would show through if the ground were not filled when there is no picture.
    DrawWatermark(QPixmap(), bitmap, 4, 4);
    EXPECT_EQ(bitmap.toImage().pixelColor(expected.center()), window);
}

} // namespace

namespace {

// Whether the viewport's ground is the look's field colour with the grid's
// picture in its bottom right corner, four pixels in.
bool WatermarkInCorner(QWidget *viewport)
{
    const int size = PictureCollection::PictureSize;
    // The watermark is part of the viewport's Base brush, as a texture. A size other than the
    // viewport's means it is absent or not yet redrawn; answering false lets a waiting test ask
    // again.
    const QImage background = viewport->palette().brush(QPalette::Base).textureImage();
    if (background.size() != viewport->size())
        return false;
    // Taken from the application, since the viewport's own Base holds the texture.
    const QColor field = QApplication::palette().color(QPalette::Base);
    const QRect picture(viewport->width() - 4 - size, viewport->height() - 4 - size, size, size);
    // One pixel unlike the field colour is enough, as parts of the picture may be transparent.
    bool drawn = false;
    for (int x = picture.left(); x <= picture.right() && !drawn; ++x)
        for (int y = picture.top(); y <= picture.bottom() && !drawn; ++y)
            drawn = background.pixelColor(x, y) != field;
    // The pixel diagonally outside the picture and the last one of the viewport must be plain
    // ground, so the picture is neither too large nor pushed into the margin.
    return drawn && background.pixelColor(picture.left() - 1, picture.top() - 1) == field
           && background.pixelColor(viewport->width() - 1, viewport->height() - 1) == field;
}

TEST(GridDrawingTest, TheGridWatermarkFollowsTheViewportsCorner)
{
    // The picture comes from the image collection, not from an image list.
    const int index = 7;
    ASSERT_FALSE(GridImageCollection().Picture(index).isNull());
    DataGrid grid;
    grid.resize(360, 260);
    grid.show();
    SetGridWatermark(&grid, index);
    // Setting it a second time must reuse the TGridWatermark of the first call, as the count of
    // one below requires.
    SetGridWatermark(&grid, index);
    QWidget *viewport = grid.View()->viewport();
    EXPECT_EQ(viewport->findChildren<TGridWatermark *>().size(), 1);
    EXPECT_TRUE(WatermarkInCorner(viewport));
    grid.resize(420, 300);
    // Lets pending resize events reach the viewport before it is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(WatermarkInCorner(viewport));
}

// A change of look gives the grid the new look's ground and keeps the
// picture in its corner on it.
TEST(GridDrawingTest, TheGridWatermarkStaysThroughAChangeOfLook)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    DataGrid grid;
    grid.resize(360, 260);
    grid.show();
    SetGridWatermark(&grid, 7);
    QWidget *viewport = grid.View()->viewport();
    ASSERT_TRUE(WatermarkInCorner(viewport));
    for (const char *skin : {"DarkSide", "Office2010Blue"}) {
        SCOPED_TRACE(skin);
        look.SetSkinName(QString::fromLatin1(skin));
        // The new look may reach the grid through the event loop, so this polls for up to three
        // seconds. Each poll compares with the application's current field colour, so ground left
        // from the old look fails.
        EXPECT_TRUE(QTest::qWaitFor([viewport] { return WatermarkInCorner(viewport); }, 3000));
    }
    // The controller is shared by the process; later tests expect the default look.
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// The picture stays in its corner while the rows scroll under it: what the
// window shows after each notch of the wheel is what a fresh drawing gives,
// not the picture copied along with the rows.
TEST(GridDrawingTest, TheGridWatermarkStaysPutWhileTheRowsScroll)
{
    // 200 rows are far more than fit in 300 pixels, so the wheel has something to scroll.
    QStandardItemModel model(200, 3);
    for (int row = 0; row < model.rowCount(); ++row)
        model.setItem(row, 0, new QStandardItem(QStringLiteral("Row %1").arg(row)));
    DataGrid grid;
    grid.SetModel(&model);
    grid.resize(420, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    SetGridWatermark(&grid, 7);
    QWidget *viewport = grid.View()->viewport();
    // grabWindow() gets the window of the grid, so the viewport's place has to be given in the
    // grid's coordinates.
    const QRect inWindow(viewport->mapTo(&grid, QPoint(0, 0)), viewport->size());
    const auto shown = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(grid.winId(), inWindow.x(), inWindow.y(), inWindow.width(), inWindow.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Renders the viewport afresh, while "shown" reads the screen. Both are brought to one format,
    // as images in different formats would not compare as the same picture.
    const auto drawn = [&] { return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Waits for the first painting to settle, so that a difference found later comes from
    // scrolling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 5000));
    for (int notch = 0; notch < 4; ++notch) {
        SCOPED_TRACE(notch);
        // 120 is one notch of a usual wheel in Qt's units; the minus sign scrolls down.
        QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000));
    }
    // Without this the test would also pass if the wheel had moved nothing.
    EXPECT_GT(grid.View()->verticalScrollBar()->value(), 0);
}

// Every picture the pages ask the collection for is there; the image lists'
// indexes are no pictures of it.
TEST(GridDrawingTest, TheImageCollectionHoldsEveryGridPicture)
{
    for (int index : {2, 4, 5, 7, 9, 10, 11, 13, 14, 15, 16, 17, 18}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(GridImageCollection().Contains(index));
        const QPixmap picture = GridImageCollection().Picture(index);
        ASSERT_FALSE(picture.isNull());
        // Measured in device independent pixels, so a picture with more pixels for a dense screen
        // still has the expected size.
        EXPECT_EQ(picture.deviceIndependentSize().toSize(),
                  QSize(PictureCollection::PictureSize, PictureCollection::PictureSize));
    }
    EXPECT_TRUE(GridImageCollection().Picture(0).isNull());
    EXPECT_TRUE(GridImageCollection().Picture(-1).isNull());
}

} // namespace
