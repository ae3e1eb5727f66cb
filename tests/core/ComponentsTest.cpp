/*
 * Tests the shared visual components: splash form, window placement and fitting, image and scroll
 * box drawing, the country list, grid defaults and the call log. The placement tests first try the
 * pure rectangle functions with fixed numbers, then store bounds in the registry and let a
 * TFormSaver load them into a real widget, so the expected values there depend on the screen in
 * use. Tests that measure a laid-out window deliver the pending events themselves first. Registry
 * values and the count of grid menus are shared beyond one object, so tests write what they read
 * or compare with a count taken at the start.
 */
#include "QStringPrinter.h"

#include "FormFitter.h"
#include "FormSaver.h"
#include "GridViewDefaults.h"
#include "Registry.h"
#include "ScrollBoxEx.h"
#include "Windows1252.h"
#include "fLog.h"
#include "fSplash.h"
#include "qelCountries.h"
#include "qelStringFuncs.h"
#include "uImageEx.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace korv::test {
namespace {

// A lower value is dropped, not stored: after 50, the call with 30 leaves 50 in place, while 65
// still goes through.
TEST(SplashTest, ProgressNeverMovesBack)
{
    TSplashForm splash;
    EXPECT_EQ(SplashForm(), &splash);
    EXPECT_EQ(splash.windowTitle(), "Loading...");
    EXPECT_EQ(splash.Status(), "Loading application...");
    EXPECT_EQ(splash.Progress(), 10);
    splash.SetProgress(50);
    splash.SetProgress(30);
    EXPECT_EQ(splash.Progress(), 50);
    splash.SetProgress(50);
    splash.SetProgress(65);
    EXPECT_EQ(splash.Progress(), 65);
}

TEST(FormSaverTest, ClampsIntoTheWorkArea)
{
    // The size is kept wherever it fits and only the position moves. Beyond the right and bottom
    // edges the limits are 1280 - 800 = 480 and 760 - 600 = 160, however far off the stored
    // position was.
    const QRect work(0, 0, 1280, 760);
    const struct {
        QRect stored;
        QRect expected;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},      // inside: unchanged
        {{-50, -20, 800, 600}, {0, 0, 800, 600}},          // above and left
        {{900, 500, 800, 600}, {480, 160, 800, 600}},      // beyond the right and bottom edges
        {{5000, 4000, 800, 600}, {480, 160, 800, 600}},    // far off
        {{200, 100, 1600, 900}, {0, 0, 1280, 760}},        // larger than the work area
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFormSaver::ClampToWorkArea(c.stored, work), c.expected) << c.stored.x() << "," << c.stored.y();

    // Two screens side by side. The window at 1200, 400 wide, has 80 pixels on the first and 320
    // on the second, so the second wins. The other two windows touch neither screen and go to the
    // closer one: the second ends at 2304, well left of 3000.
    const QList<QRect> screens = {QRect(0, 0, 1280, 760), QRect(1280, 0, 1024, 740)};
    EXPECT_EQ(TFormSaver::NearestWorkArea(QRect(1200, 10, 400, 300), screens), screens.at(1));  // overlaps more
    EXPECT_EQ(TFormSaver::NearestWorkArea(QRect(-900, 100, 300, 300), screens), screens.at(0));
    EXPECT_EQ(TFormSaver::NearestWorkArea(QRect(3000, 100, 300, 300), screens), screens.at(1));
}

// The stored bounds are the client area's; the window manager's frame
// around them, title bar included, must land on the screen too.
TEST(FormSaverTest, KeepsTheFrameInsideTheWorkArea)
{
    const QRect work(0, 24, 1600, 976);   // a panel across the top
    // Left 4, top 28, right 4, bottom 4. The client can start no higher than 24 + 28 = 52 and no
    // further left than 4. Its largest left is 1600 - 4 - 800 = 796, its largest top 1000 - 4 -
    // 600 = 396. An oversized window shrinks to 1600 - 8 = 1592 by 976 - 32 = 944.
    const QMargins frame(4, 28, 4, 4);
    const struct {
        QRect client;
        QRect expected;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},     // frame inside: unchanged
        {{100, 24, 800, 600}, {100, 52, 800, 600}},       // client at the top: title bar above it
        {{2, -30, 800, 600}, {4, 52, 800, 600}},          // frame above and left of the screen
        {{900, 500, 800, 600}, {796, 396, 800, 600}},     // beyond the right and bottom edges
        {{0, 0, 1700, 1100}, {4, 52, 1592, 944}},         // larger than the work area
    };
    for (const auto &c : cases) {
        const QRect kept = TFormSaver::ClampFrameToWorkArea(c.client, frame, work);
        EXPECT_EQ(kept, c.expected) << c.client.x() << "," << c.client.y();
        // Checks the rule itself besides the table's numbers: the client area grown by its frame
        // must lie wholly in the work area.
        EXPECT_TRUE(work.contains(kept.marginsAdded(frame)));
    }
}

TEST(FormSaverTest, APositionOffEveryScreenIsBroughtBack)
{
    const QString path = QStringLiteral("Software\\Quellton, Inc.\\KORV\\Position\\");
    {
        // The inner block ends this registry object's life before the saver reads the same key.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(path + "TestForm", true));
        registry.WriteInteger("Left", 6000);
        registry.WriteInteger("Top", -4000);
        registry.WriteInteger("Width", 300);
        registry.WriteInteger("Height", 200);
        registry.WriteBool("Maximized", false);
    }
    QWidget form;
    TFormSaver saver(&form);
    // Load and Save are called by hand in this test. The path and key must be set before Load,
    // since they name the place the bounds come from.
    saver.SetAutomatic(false);
    saver.SetPath(path);
    saver.SetKey("TestForm");
    saver.Load();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // 6000 lies past the right edge and -4000 above the top, so the window ends flush right at the
    // top with its size kept. The sum left() + width() is used because QRect::right() is one less
    // than that.
    EXPECT_EQ(form.geometry(), QRect(work.left() + work.width() - 300, work.top(), 300, 200));
    EXPECT_FALSE(form.isMaximized());

    // Saved again while maximized, the normal bounds are kept.
    form.show();
    form.showMaximized();
    // The geometry of a maximized window is not what the user gets back on restoring it, so the
    // 300 by 200 from before must be what is stored.
    saver.Save();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(path + "TestForm"));
    EXPECT_TRUE(registry.ReadBool("Maximized"));
    EXPECT_EQ(registry.ReadInteger("Width"), 300);
    EXPECT_EQ(registry.ReadInteger("Height"), 200);
}

// Bounds stored on a larger screen, and content whose layout asks for more
// width than this screen has: the window still opens inside the work area.
TEST(FormSaverTest, AWindowWiderThanTheScreenByItsContentStaysOnIt)
{
    const QString path = QStringLiteral("Software\\Quellton, Inc.\\KORV\\Position\\");
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(path + "WideForm", true));
        registry.WriteInteger("Left", work.left());
        registry.WriteInteger("Top", work.top());
        // Multiplied before dividing, because 5 / 4 alone is 1 in integers. A work area 1280 wide
        // gives 1600.
        registry.WriteInteger("Width", work.width() * 5 / 4);
        registry.WriteInteger("Height", work.height() * 5 / 4);
        registry.WriteBool("Maximized", false);
    }
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    auto *wide = new QWidget;
    // The child's minimum passes through the layout to the window, so clamping the stored bounds
    // is not enough by itself: the layout would still hold the form wider than the screen.
    wide->setMinimumWidth(work.width() + 58);
    layout->addWidget(wide);
    TFormSaver saver(&form);
    saver.SetAutomatic(false);
    saver.SetPath(path);
    saver.SetKey("WideForm");
    saver.Load();
    form.show();
    QElapsedTimer settle;
    settle.start();
    // Changes by the window manager arrive some time after show(). processEvents returns as soon
    // as nothing is pending, so the timer keeps the loop going for the full 700 ms.
    while (settle.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(work.contains(form.frameGeometry())) << form.frameGeometry().width() << " wide";
}

// A dialog designed smaller than its content: a caption on one line, a
// wrapped text and a scroll area over a block of the given height.
struct TFitTestDialog : QDialog {
    explicit TFitTestDialog(int blockHeight)
    {
        auto *layout = new QVBoxLayout(this);
        caption = new QLabel(QStringLiteral("A caption that must not be cut, however the dialog was designed"));
        text = new QLabel(QString(QStringLiteral("Wrapped words of an explanation. ")).repeated(12));
        // The height a wrapped label needs depends on its width, so the test compares it with
        // heightForWidth and not with a fixed size hint.
        text->setWordWrap(true);
        scroll = new TContentScrollArea;
        scroll->setWidgetResizable(true);
        auto *block = new QWidget;
        // A resizable scroll area may stretch the block but not shrink it below this minimum; a
        // viewport lower than blockHeight therefore gets a scroll range.
        block->setMinimumSize(200, blockHeight);
        scroll->setWidget(block);
        layout->addWidget(caption);
        layout->addWidget(text);
        layout->addWidget(scroll, 1);
        // Deliberately too small for the content. FitToContent comes last, when the layout already
        // holds its widgets and the design size is set.
        resize(120, 80);
        FitToContent(this);
    }
    QLabel *caption;
    QLabel *text;
    TContentScrollArea *scroll;
};

TEST(FormFitterTest, AWindowOpensAtItsContentWithinTheWorkArea)
{
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // One block that fits and one that cannot: on a work area 760 high these are 150 and 1520.
    for (const int block : {150, 2 * room.height()}) {
        TFitTestDialog dialog(block);
        dialog.show();
        // Delivers the posted layout requests, so that the sizes measured below are final.
        QCoreApplication::sendPostedEvents();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame)) << block;
        EXPECT_GE(dialog.caption->width(), dialog.caption->sizeHint().width()) << block;
        EXPECT_GE(dialog.text->height(), dialog.text->heightForWidth(dialog.text->width())) << block;
        EXPECT_GE(dialog.minimumWidth(), dialog.caption->sizeHint().width()) << "the caption stays whole";
        const int range = dialog.scroll->verticalScrollBar()->maximum();
        if (block < room.height() / 2)
            EXPECT_EQ(range, 0) << "the block shows whole";
        else
            EXPECT_GT(range, 0) << "a block taller than the screen scrolls";
    }
}

TEST(FormFitterTest, AFixedWindowGrowsWithContentShownLater)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Short")));
    // Equal minimum and maximum make the window fixed; the fitter has to move both together when
    // the content grows.
    dialog.setFixedSize(100, 60);
    TFormFitter *fitter = FitToContent(&dialog);
    EXPECT_EQ(FitToContent(&dialog), fitter) << "one fitter per window";
    dialog.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(dialog.size(), QSize(100, 60)) << "the design is enough";

    auto *later = new QLabel(QStringLiteral("A frame opened later with a caption far wider than the design"));
    layout->addWidget(later);
    later->show();
    // The new label only posts a layout request, and without an event loop nothing would act on it
    // before the checks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(later->width(), later->sizeHint().width());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "still fixed";
    // The label belongs to the dialog and is no window, so the constructor has to throw.
    EXPECT_THROW(TFormFitter fitterOfAChild(later), Exception);
}

TEST(FormSaverTest, NeedsAWindowAsOwner)
{
    QWidget window;
    auto *child = new QWidget(&window);
    EXPECT_THROW(TFormSaver saver(child), Exception);
}

TEST(ImageExTest, PaintsItsBackgroundOrNothingWithoutAnImage)
{
    TImageEx image;
    image.resize(20, 20);
    image.SetImages(&Images16());
    image.SetColor(Qt::red);
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background that render() draws by default, so a red
    // pixel can only come from the widget's own painting.
    image.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::red));

    image.SetTransparent(true);
    // Cleared before each drawing; otherwise the red of the last one would still be there.
    picture.fill(Qt::transparent);
    image.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(picture.pixelColor(10, 10).alpha(), 0);

    // With an image, its pixels are drawn centred.
    image.SetImageIndex(20);
    image.SetCenter(true);
    picture.fill(Qt::transparent);
    image.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    bool drawn = false;
    // A 16 pixel image centred in 20 starts at (20 - 16) / 2 = 2 and covers 2 to 17. One visible
    // pixel is enough, as the image may have transparent parts.
    for (int x = 2; x < 18 && !drawn; ++x)
        for (int y = 2; y < 18 && !drawn; ++y)
            drawn = picture.pixelColor(x, y).alpha() > 0;
    EXPECT_TRUE(drawn);
}

TEST(ScrollBoxExTest, PlacesTheImageInItsCorner)
{
    const QSize box(200, 100);
    const QSize image(16, 16);
    // The two flags each take 20 more pixels off, the first from the right and the second from the
    // bottom: 28 is the margin 8 plus 20. Without them the result is 200 - 16 - 8 = 176 and 100 -
    // 16 - 8 = 76. Left and top positions are just the margin.
    EXPECT_EQ(TScrollBoxEx::ImagePosition(iaBottomRight, 8, box, image, true, true), QPoint(200 - 16 - 28, 100 - 16 - 28));
    EXPECT_EQ(TScrollBoxEx::ImagePosition(iaBottomRight, 8, box, image, false, false), QPoint(176, 76));
    EXPECT_EQ(TScrollBoxEx::ImagePosition(iaTopLeft, 8, box, image, true, true), QPoint(8, 8));
    EXPECT_EQ(TScrollBoxEx::ImagePosition(iaTopRight, 4, box, image, true, false), QPoint(160, 4));
    EXPECT_EQ(TScrollBoxEx::ImagePosition(iaBottomLeft, 4, box, image, false, true), QPoint(4, 60));

    QWidget child;
    EXPECT_FALSE(TScrollBoxEx::IsTransparentChild(&child));
    child.setProperty("ParentBackground", true);
    EXPECT_TRUE(TScrollBoxEx::IsTransparentChild(&child));
}

TEST(CountryListTest, HoldsTheCountriesInOrder)
{
    const QString text = GetCountryList();
    // A line end after the last name would make split() return an extra empty entry.
    EXPECT_FALSE(text.endsWith("\r\n"));
    const QStringList names = text.split("\r\n");
    ASSERT_EQ(names.size(), 194);
    EXPECT_EQ(names.mid(0, 3), QStringList({"Afghanistan", "Albania", "Algeria"}));
    EXPECT_EQ(names.mid(191), QStringList({"Yemen", "Zambia", "Zimbabwe"}));
    EXPECT_TRUE(names.contains(QStringLiteral("C\u00F4te d'Ivoire")));
    // Sorting compares character codes, and 0xF4 comes after every ASCII letter, which would put
    // this name behind Croatia. With a plain o the list can be checked against its sorted copy.
    QStringList folded;
    for (QString name : names)
        folded << name.replace(QChar(0xF4), u'o');
    QStringList sorted = folded;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(folded, sorted);

    // One letter outside ASCII, and it has its Windows-1252 code.
    const QByteArray bytes = ToWindows1252(text);
    EXPECT_EQ(bytes.count(char(0xF4)), 1);
    EXPECT_FALSE(bytes.contains('?'));
    EXPECT_EQ(FromWindows1252(bytes), text);
}

TEST(GridViewDefaultsTest, OneMenuPerGridAndTheCommonOptions)
{
    DataGrid grid;
    // The count covers the menus of other grids too, so only the difference from here on is
    // tested.
    const int before = GridPopupMenuCount();
    ApplyGridViewDefaults(&grid, false);
    QMenu *menu = grid.PopupMenu();
    ASSERT_NE(menu, nullptr);
    // The second call changes the edit triggers but must reuse the menu and not add another.
    ApplyGridViewDefaults(&grid, true);
    EXPECT_EQ(grid.PopupMenu(), menu);
    EXPECT_EQ(GridPopupMenuCount(), before + 1);
    EXPECT_EQ(grid.EmptyText(), "There are no items to show in this view.");
    EXPECT_NE(grid.View()->editTriggers(), QAbstractItemView::NoEditTriggers);
    ApplyGridViewDefaults(&grid, false);
    EXPECT_EQ(grid.View()->editTriggers(), QAbstractItemView::NoEditTriggers);

    {
        DataGrid other;
        EXPECT_NE(GetGridPopupMenu(&other), menu);
        EXPECT_EQ(GridPopupMenuCount(), before + 2);
    }
    // The menu of a grid that is gone went with it.
    EXPECT_EQ(GridPopupMenuCount(), before + 1);
}

TEST(LogFrameTest, NewestCallFirstAndTotalsInWords)
{
    TLogFrame log;
    log.InsertCall("kxUserServices:Login25", 1024, 300);
    log.InsertCall("kxVehicleServices:GetMakes", 512, 1200);
    ASSERT_EQ(log.RowCount(), 2);
    DataGrid *grid = log.LogGrid();
    EXPECT_EQ(grid->Model()->index(0, TLogFrame::MethodColumn).data().toString(), "kxVehicleServices:GetMakes");
    EXPECT_EQ(grid->Model()->index(0, TLogFrame::SizeColumn).data().toString(), FormatByteSize(512));
    EXPECT_EQ(grid->Model()->index(0, TLogFrame::DurationColumn).data().toString(), FormatDuration(1200));
    // The footers follow the rows: 1024 + 512 = 1536 bytes, 300 + 1200 = 1500 for the duration,
    // and the number of calls under the method.
    EXPECT_EQ(grid->SummaryText(TLogFrame::SizeColumn), FormatByteSize(1536));
    EXPECT_EQ(grid->SummaryText(TLogFrame::DurationColumn), FormatDuration(1500));
    EXPECT_EQ(grid->SummaryText(TLogFrame::MethodColumn), "2");

    // A click on the header empties the log. The next call must start the totals afresh, giving 10
    // and not 1546.
    QTest::mouseClick(log.HeaderPanel(), Qt::LeftButton);
    EXPECT_EQ(log.RowCount(), 0);
    log.InsertCall("kxUserServices:Logout", 10, 5);
    EXPECT_EQ(log.RowCount(), 1);
    EXPECT_EQ(grid->SummaryText(TLogFrame::SizeColumn), FormatByteSize(10));
    // The fraction of an average is cut off, not rounded up to 1537.
    EXPECT_EQ(TLogFrame::FooterText(TLogFrame::SizeColumn, int(SummaryKind::Average), 1536.7), FormatByteSize(1536));
}

} // namespace
} // namespace korv::test
