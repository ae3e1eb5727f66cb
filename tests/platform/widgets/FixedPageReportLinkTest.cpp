/*
 * Checks the path from page widgets to printed sheets: the fitting arithmetic alone, a page
 * rendered to an image, a PDF written through TComponentPrinter, and the page count once a widget
 * is gone. PagedForm builds the pages for the last three. The PDF is read back with external
 * command line tools, so that test is skipped without pdfinfo and drops its text checks without
 * pdftotext.
 */
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"
#include "widgets/FixedPageReportLink.h"
#include "widgets/PrintingSystem.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// A form of receipt pages: a title at the top left and a black block in the
// bottom right corner of each page.
struct PagedForm {
    // Declared before the link, which is given a pointer to it: members are destroyed in reverse
    // order, so the link goes while the form still exists.
    QWidget form;
    TFixedPageReportLink link{QStringLiteral("PaymentLink"), &form};

    explicit PagedForm(int pages)
    {
        for (int i = 0; i < pages; ++i) {
            auto *page = new QWidget(&form);
            page->setGeometry(0, i * 950, 700, 950);
            auto *title = new QLabel(QStringLiteral("Receipt page %1").arg(i + 1), page);
            title->setGeometry(20, 20, 300, 30);
            auto *corner = new QWidget(page);
            corner->setGeometry(650, 900, 50, 50);
            // A plain child widget does not paint its palette background unless this is set, and
            // the block would be missing from the image.
            corner->setAutoFillBackground(true);
            corner->setPalette(QPalette(Qt::black));
            link.AddPage(page);
        }
    }
};

// Waits at most 30 seconds and returns standard output only; a program that cannot start gives an
// empty string.
QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(FixedPageReportLink, FitKeepsTheAspectInsideTheMargins)
{
    // Letter within half-inch margins, in thousandths of an inch.
    const QRectF area(500, 500, 7500, 10000);
    // The height allows a scale of 10000 / 950 = 10.53 and the width 7500 / 700 = 10.71. The
    // smaller one is used, so the result is about 7368 wide and centred across.
    const QRectF fit = TFixedPageReportLink::FitRect(QSizeF(700, 950), area);
    EXPECT_DOUBLE_EQ(fit.height(), 10000);
    EXPECT_DOUBLE_EQ(fit.width() / fit.height(), 700.0 / 950.0);
    EXPECT_DOUBLE_EQ(fit.top(), 500);
    EXPECT_DOUBLE_EQ(fit.center().x(), area.center().x());
    // A wide area: the width decides.
    const QRectF wide = TFixedPageReportLink::FitRect(QSizeF(700, 950), QRectF(0, 0, 1400, 950));
    // The scales are 2 across and 1 down; at 1 the page stays 700 wide, leaving (1400 - 700) / 2 =
    // 350 on the left.
    EXPECT_DOUBLE_EQ(wide.width(), 700);
    EXPECT_DOUBLE_EQ(wide.left(), 350);
}

TEST(FixedPageReportLink, PagePaintsScaledWhole)
{
    PagedForm paged(1);
    const QImage image = paged.link.RenderPage(0, 100);
    // Letter is 8.5 by 11 inches, here at 100 dots per inch. Half-inch margins leave the 1000
    // pixels of height expected below.
    ASSERT_EQ(image.size(), QSize(850, 1100));
    const QRectF target = paged.link.PageTarget();
    EXPECT_NEAR(target.height(), 1000, 0.5);
    EXPECT_NEAR(target.width() / target.height(), 700.0 / 950.0, 1e-9);
    // The page's bottom right corner lands on the target's, the rest of the
    // sheet stays white.
    EXPECT_EQ(image.pixelColor((target.bottomRight() - QPointF(3, 3)).toPoint()), QColor(Qt::black));
    // One point lies 3 pixels right of the target, the next 3 pixels below it.
    EXPECT_EQ(image.pixelColor((target.bottomRight() + QPointF(3, -3)).toPoint()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor((target.bottomRight() - QPointF(3, -3)).toPoint()), QColor(Qt::white));
}

TEST(FixedPageReportLink, PdfHasOneLetterPagePerPageWidget)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    PagedForm paged(2);
    TComponentPrinter printer;
    const QString file = test::Folders().root + QStringLiteral("/receipt.pdf");
    EXPECT_EQ(printer.ExportToPdf(paged.link, file), 2);
    const QString info = RunTool(pdfinfo, {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // 8.5 and 11 inches at 72 points each.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts"))) << info.toStdString();
    // The texts stay text, each on its own page.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        const QString second = RunTool(pdftotext, {QStringLiteral("-f"), QStringLiteral("2"), file, QStringLiteral("-")});
        EXPECT_TRUE(second.contains(QStringLiteral("Receipt page 2"))) << second.toStdString();
        EXPECT_FALSE(second.contains(QStringLiteral("Receipt page 1")));
    }
}

TEST(FixedPageReportLink, FreedPagesAreSkipped)
{
    PagedForm paged(2);
    // The widget is destroyed without telling the link, which must then count and render only the
    // page that is left.
    delete paged.link.PageWidget(1);
    EXPECT_EQ(paged.link.RenderPage(0, 50).isNull(), false);
    EXPECT_EQ(paged.link.PageCount(), 1);
}

} // namespace
