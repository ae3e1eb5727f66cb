// The product details frame and its tabs against the test services.
#include "ProductDetailsTestSupport.h"

#include "Exception.h"
#include "SampleData.h"
#include "uDataFolders.h"
#include "WidgetTestSupport.h"
#include "dmDataAbstract.h"
#include "fManufacturerCard.h"
#include "fProductAccessories.h"
#include "fProductAccessoriesBase.h"
#include "fProductFeatures.h"
#include "fProductDetails.h"
#include "fProductImages.h"
#include "fProductInformation.h"
#include "fProductNotes.h"
#include "fProductSummary.h"
#include "fProductTechData.h"
#include "kxDocumentPaths.h"
#include "kxProductStructure.h"
#include "qelMiscFuncs.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/IconTheme.h"
#include "widgets/ImageManifest.h"
#include "widgets/VerticalGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace korv::test {
namespace {

using Sheet = TProductDetailsFrame::Sheet;

// Shows products in one TProductDetailsFrame and reads the outcome from its tabs. ShowProduct
// loads the details by ProductId, hands them to the tabs and hides the tabs that have no data. The
// frame and its tabs live through all calls of a test, so a second ShowProduct also checks that
// nothing of the previous product is left. Links and messages end up in the inherited m_opened and
// m_messages instead of on the desktop.
class ProductDetailsTest : public ProductServicesTest {
protected:
    ProductDetailsTest()
    {
        // The summary's picture is found locally, as if downloaded before.
        const QString picture = m_data->GetDocumentPaths()
                                    ->Candidates(TkxDocumentPaths::ProductImage, QStringLiteral("StarterKit-Box.png"))
                                    .value(0);
        QDir().mkpath(QFileInfo(picture).path());
        // The file is closed when the constructor ends, so no product may be shown in here: its
        // picture might not be fully written yet.
        QFile file(picture);
        if (file.open(QIODevice::WriteOnly))
            file.write(testsvc::SampleFixture(u"files/StarterKit-Box.png").toByteArray());
        // Copies fetched by an earlier test must go, or the image test could not tell a fetch from
        // a leftover.
        QDir(DataFolder() + QStringLiteral("Product Images")).removeRecursively();
        m_frame = std::make_unique<TProductDetailsFrame>();
        m_frame->resize(900, 500);
    }
    // Members are destroyed in reverse order, which would free m_products before m_frame. The
    // explicit reset makes the frame go first, while the product it was given still exists.
    ~ProductDetailsTest() override { m_frame.reset(); }

    // Only the id is filled in, the rest comes from the service. The vector holds pointers, so a
    // returned product keeps its address when more are added and lives until the fixture ends.
    // Each call makes a new object, even for an id used before.
    TkxProduct *Product(int id)
    {
        auto product = std::make_unique<TkxProduct>();
        product->ProductId = id;
        m_products.push_back(std::move(product));
        return m_products.back().get();
    }
    // The captions of the visible tabs.
    QString VisibleTabs() const
    {
        QStringList tabs;
        QTabWidget *pages = m_frame->ProductPageControl();
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i))
                tabs << pages->tabText(i);
        }
        return tabs.join(u' ');
    }
    // Counts what the view shows, through the view's own model.
    static int Rows(DataGrid *grid) { return grid->View()->model()->rowCount(); }

    std::unique_ptr<TProductDetailsFrame> m_frame;
    std::vector<std::unique_ptr<TkxProduct>> m_products;
};

TEST_F(ProductDetailsTest, TheSevenTabProductShowsEveryTabWithItsData)
{
    EXPECT_TRUE(m_frame->isHidden()) << "hidden until a product is given";
    m_frame->ShowProduct(Product(5001));
    EXPECT_FALSE(m_frame->isHidden());
    EXPECT_EQ(VisibleTabs(), QStringLiteral("Summary Details Specifications Features Accessories Images Notes"));
    EXPECT_EQ(m_frame->ProductPageControl()->currentIndex(), int(Sheet::SummarySheet));
    // The frame has no details until a load succeeds, so this must stop the test before they are
    // read.
    ASSERT_NE(m_frame->Details(), nullptr);
    EXPECT_EQ(m_frame->Details()->PartNumber, QStringLiteral("VL-4200"));

    VerticalGrid *grid = m_frame->InformationFrame()->DetailGrid();
    EXPECT_EQ(grid->Value(QStringLiteral("PartNumberRow")).toString(), QStringLiteral("VL-4200"));
    EXPECT_EQ(grid->Value(QStringLiteral("ProductUrlRow")).toString(), QStringLiteral("www.voltline.example/vl4200"));
    EXPECT_TRUE(grid->Value(QStringLiteral("UniversalRow")).toBool());
    EXPECT_EQ(grid->Rows()->Kind(QStringLiteral("MSRPPriceRow")), VerticalRowKind::Currency);
    EXPECT_GE(grid->HeaderWidth(), 136);

    QListWidget *specs = m_frame->TechDataFrame()->SpecificationsListBox();
    ASSERT_EQ(specs->count(), 3);
    EXPECT_EQ(specs->item(0)->text(), QStringLiteral("Range: 1500 ft"));
    EXPECT_EQ(Rows(m_frame->FeaturesFrame()->ProductFeatureValuesView()), 3);
    TProductAccessoriesFrame *accessories = m_frame->AccessoriesFrame();
    EXPECT_TRUE(accessories->PageControl()->isTabVisible(0));
    EXPECT_TRUE(accessories->PageControl()->isTabVisible(1));
    EXPECT_EQ(Rows(accessories->ProductAccessories()->ProductView()), 2);
    EXPECT_EQ(Rows(accessories->AccessoryProducts()->ProductView()), 1);
    // The description under each accessory, the trim level under each vehicle.
    const auto previewCaption = [](DataGrid *grid) {
        return grid->PreviewColumn() < 0 ? QString()
                                         : grid->Model()->headerData(grid->PreviewColumn(), Qt::Horizontal).toString();
    };
    EXPECT_EQ(previewCaption(accessories->ProductAccessories()->ProductView()), QStringLiteral("Description"));
    EXPECT_EQ(previewCaption(m_frame->NotesFrame()->VehicleView()), QStringLiteral("Trim Level"));
    EXPECT_EQ(Rows(m_frame->ImagesFrame()->DocumentsView()), 2);
    TProductNotesFrame *notes = m_frame->NotesFrame();
    EXPECT_EQ(Rows(notes->VehicleView()), 2);
    EXPECT_TRUE(notes->NoteMemo()->isEnabled());
    EXPECT_FALSE(notes->NoteMemo()->toPlainText().isEmpty());

    // The summary: picture and all three links; no manufacturers are known
    // yet, so the picture takes the card's place.
    TProductSummaryFrame *summary = m_frame->SummaryFrame();
    EXPECT_FALSE(summary->BorderPanel()->isHidden());
    EXPECT_FALSE(summary->Image()->pixmap().isNull());
    EXPECT_TRUE(summary->ManuBorderPanel()->isHidden());
    EXPECT_EQ(summary->BorderPanel()->pos(), summary->ManuBorderPanel()->pos());
    for (QLabel *link : {summary->InstructionsLabel(), summary->DetailsLabel(), summary->NotesLabel()})
        EXPECT_FALSE(link->isHidden()) << link->objectName().toStdString();
    // The links stand in one column, 24 pixels apart.
    EXPECT_EQ(summary->DetailsLabel()->y(), summary->InstructionsLabel()->y() + 24);
    // Every busy cursor set during the load must have been taken back.
    EXPECT_EQ(BusyCursorDepth(), 0);
}

// The second product follows on the same frame, so this also checks that a tab hidden for one
// product comes back for the next one that has data for it.
TEST_F(ProductDetailsTest, TwoTabAndAccessoryOnlyProductsHideTheSheetsWithoutData)
{
    m_frame->ShowProduct(Product(5006));
    EXPECT_EQ(VisibleTabs(), QStringLiteral("Summary Details"));
    TProductSummaryFrame *summary = m_frame->SummaryFrame();
    EXPECT_TRUE(summary->BorderPanel()->isHidden()) << "no picture";
    for (QLabel *link : {summary->InstructionsLabel(), summary->DetailsLabel(), summary->NotesLabel()})
        EXPECT_TRUE(link->isHidden()) << link->objectName().toStdString();

    // An accessory of 5001 without accessories of its own.
    m_frame->ShowProduct(Product(5002));
    EXPECT_EQ(VisibleTabs(), QStringLiteral("Summary Details Accessories"));
    // The first inner tab lists the product's accessories, the second the products it is an
    // accessory of. One of them with data is enough to keep the outer tab, and the current page
    // must move off the hidden one.
    QTabWidget *inner = m_frame->AccessoriesFrame()->PageControl();
    EXPECT_FALSE(inner->isTabVisible(0));
    EXPECT_TRUE(inner->isTabVisible(1));
    EXPECT_EQ(inner->currentIndex(), 1);
}

TEST_F(ProductDetailsTest, TheSheetStaysWhileShownAndSummaryComesBackAfterHiding)
{
    m_frame->ShowProduct(Product(5001));
    m_frame->ProductPageControl()->setCurrentIndex(Sheet::NotesSheet);
    // A new object with the same id. The sheet is kept because the frame is still visible, not
    // because the product is the same.
    m_frame->ShowProduct(Product(5001));
    EXPECT_EQ(m_frame->ProductPageControl()->currentIndex(), int(Sheet::NotesSheet));

    m_frame->HeaderPanel()->CloseButton()->click();
    EXPECT_TRUE(m_frame->isHidden());
    m_frame->ShowProduct(Product(5005));
    EXPECT_EQ(m_frame->ProductPageControl()->currentIndex(), int(Sheet::SummarySheet));
    // No product is a valid argument: it hides the frame and does not throw.
    m_frame->ShowProduct(nullptr);
    EXPECT_TRUE(m_frame->isHidden());
}

TEST_F(ProductDetailsTest, AFailedLoadHidesTheFrameAndNoTabKeepsTheOldProduct)
{
    m_frame->ShowProduct(Product(5001));
    // Makes sure there was something to clear, otherwise the checks for null below would prove
    // nothing.
    ASSERT_NE(m_frame->Details(), nullptr);
    // The exception reaches the caller, but the frame must first have hidden itself, dropped the
    // product and emptied its tabs. The old data would otherwise stay behind under a product that
    // could not be loaded.
    EXPECT_THROW(m_frame->ShowProduct(Product(999999)), Exception);
    EXPECT_TRUE(m_frame->isHidden());
    EXPECT_EQ(m_frame->Details(), nullptr);
    EXPECT_EQ(m_frame->Product(), nullptr);
    EXPECT_EQ(m_frame->SummaryFrame()->Details(), nullptr);
    EXPECT_TRUE(m_frame->InformationFrame()->DetailGrid()->Rows()->DisplayText(QStringLiteral("PartNumberRow")).isEmpty());
    EXPECT_EQ(m_frame->TechDataFrame()->SpecificationsListBox()->count(), 0);
    EXPECT_EQ(Rows(m_frame->ImagesFrame()->DocumentsView()), 0);
    // The cursor must be given back on the way out through an exception as well.
    EXPECT_EQ(BusyCursorDepth(), 0);

    // The frame works on afterwards.
    m_frame->ShowProduct(Product(5004));
    EXPECT_FALSE(m_frame->isHidden());
    EXPECT_EQ(m_frame->Details()->PartNumber, QStringLiteral("BL-65C"));
}

// The summary's icons are drawn again when the skin changes the icon theme:
// the maker's car stays readable on a dark card.
TEST_F(ProductDetailsTest, TheSummarysIconsFollowTheIconThemeOfTheSkin)
{
    // The icon theme belongs to the whole process, so it is put back below. The checks in between
    // are EXPECT, not ASSERT, so a failure cannot skip that step and leave later tests with the
    // dark theme.
    const QString before = QIcon::themeName();
    // Looks the label up on each call and converts to QImage, because images can be compared by
    // content and pixmaps cannot.
    const auto shown = [this](const char *name) {
        return m_frame->findChild<QLabel *>(QString::fromLatin1(name))->pixmap().toImage();
    };
    QPalette dark;
    // Only the base colour is changed: a black one is enough for the dark theme to be chosen.
    dark.setColor(QPalette::Base, Qt::black);
    FollowPaletteWithIconTheme(dark);
    m_frame->UpdateAppearance();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("breeze-dark"));
    // The expected picture is requested after the theme change, so it is drawn in the new theme
    // too.
    EXPECT_EQ(shown("ManuImage"), Images32().Pixmap(77).toImage());
    EXPECT_EQ(shown("DetailsImage"), Images16().Pixmap(48).toImage());
    QIcon::setThemeName(before);
    // Changing the theme name does not touch pixmaps already set on labels; they are replaced only
    // by this call.
    m_frame->UpdateAppearance();
    EXPECT_EQ(shown("ManuImage"), Images32().Pixmap(77).toImage());
}

TEST_F(ProductDetailsTest, TheSummaryShowsTheMakersCardAndItsLinksOpenOnlyAsWebAndMailLinks)
{
    // Must come before ShowProduct. The summary shows the card only if the maker is already known,
    // and otherwise puts the picture in its place.
    ASSERT_TRUE(m_data->GetManufacturers()->LoadAll());
    m_frame->ShowProduct(Product(5001));
    TProductSummaryFrame *summary = m_frame->SummaryFrame();
    TManufacturerCard *card = summary->ManuBorderPanel();
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->ManufacturerLabel()->text(), QStringLiteral("Voltline"));
    // Second address line, phone, fax, website and e-mail: 145 pixels, more
    // where the type is taller than the lines' step.
    EXPECT_GE(card->height(), 145);
    // The picture's panel is as high as the card and stands 8 pixels to its right; the links begin
    // 8 pixels below the card. A card at x 10 and 300 wide puts the panel at 318.
    EXPECT_EQ(summary->BorderPanel()->height(), card->height());
    EXPECT_EQ(summary->BorderPanel()->x(), card->x() + card->width() + 8);
    EXPECT_EQ(summary->InstructionsLabel()->y(), card->y() + card->height() + 8);

    summary->DetailsLabelClick();
    card->WebsiteLabelClick();
    card->EmailLabelClick();
    EXPECT_EQ(m_opened, QStringList({QStringLiteral("http://www.voltline.example/vl4200"),
                                     QStringLiteral("http://www.voltline.example"),
                                     QStringLiteral("mailto:dealers@voltline.example")}));
    // Links that are opened cause no message; only a refused one does.
    EXPECT_TRUE(m_messages.isEmpty());

    // The website row of the details opens the same way.
    VerticalGrid *grid = m_frame->InformationFrame()->DetailGrid();
    // Emits the grid's signal directly, which lets the test pass a link that the product does not
    // have. It must leave the three opened links as they are and add one message quoting the text.
    emit grid->LinkClicked(QStringLiteral("ProductUrlRow"), QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(m_opened.size(), 3);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("\"javascript:alert(1)\""))) << m_messages[0].toStdString();
}

TEST_F(ProductDetailsTest, ImagesAreFetchedOnlyWhenTheChecksumsDifferAndTheServerHasOne)
{
    m_frame->ShowProduct(Product(5001));
    TProductImagesFrame *images = m_frame->ImagesFrame();
    ASSERT_EQ(images->Rows().size(), 2u);
    // The first row was focused, so its copy was fetched and is shown.
    const TProductImageRow first = images->Rows()[0];
    EXPECT_EQ(first.LocalFilePath,
              DataFolder() + QStringLiteral("Product Images/%1.png").arg(first.DocumentId));
    EXPECT_GT(first.FileChecksum, 0);
    // Equal checksums are what marks the local copy as current; a fetch brings the local one up to
    // the server's.
    EXPECT_EQ(first.LocalChecksum, first.FileChecksum);
    EXPECT_TRUE(QFileInfo::exists(first.LocalFilePath));
    EXPECT_FALSE(images->PreviewImage32()->isHidden());
    EXPECT_FALSE(images->PreviewImage32()->pixmap().isNull());

    // A copy that matches is shown without a fetch: a changed file on disk
    // with the remote checksum remembered is not replaced.
    const QDateTime written = QFileInfo(first.LocalFilePath).lastModified();
    m_frame->ShowProduct(Product(5001));
    // A new QFileInfo reads the time from disk again, where a kept one could answer from its
    // cache. The same time means that the file was not written a second time.
    EXPECT_EQ(QFileInfo(first.LocalFilePath).lastModified(), written);

    // The server has no checksum for VL-PGR2's picture: never fetched.
    m_frame->ShowProduct(Product(27501));
    EXPECT_EQ(VisibleTabs(), QStringLiteral("Summary Details Images"));
    ASSERT_EQ(images->Rows().size(), 1u);
    // Zero stands for no checksum on the server. The row and the Images tab are still there, but
    // with no local file there is nothing to preview.
    EXPECT_EQ(images->Rows()[0].FileChecksum, 0);
    EXPECT_FALSE(QFileInfo::exists(images->Rows()[0].LocalFilePath));
    EXPECT_TRUE(images->PreviewImage32()->isHidden());
}

} // namespace
} // namespace korv::test
