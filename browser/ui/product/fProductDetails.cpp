/*
 * Loads one product and spreads it over a set of tabs, hiding those without data. ShowProduct
 * calls LoadProduct, which fetches the service's answer, has the data module load the product's
 * tables and passes the answer to ShowDetails. The tabs are given plain pointers to the answer,
 * which this frame owns, so they must be moved to another answer or to null before it is deleted.
 * The tables are shared through the data module and must be loaded before the tabs refresh from
 * them.
 */
#include "fProductDetails.h"

#include "Exception.h"
#include "dmDataAbstract.h"
#include "fProductAccessories.h"
#include "fProductFeatures.h"
#include "fProductImages.h"
#include "fProductInformation.h"
#include "fProductNotes.h"
#include "fProductSummary.h"
#include "fProductTechData.h"
#include "kxCommon_Intf.h"
#include "kxProductStructure.h"
#include "kxProducts_Intf.h"
#include "kxServiceCall.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int HeaderImage = 45;

} // namespace

TProductDetailsFrame::TProductDetailsFrame(QWidget *parent)
    : QFrame(parent), m_header(new GizmoHeader(QStringLiteral("Product Details"))), m_pages(new QTabWidget),
      m_summary(new TProductSummaryFrame), m_information(new TProductInformationFrame),
      m_techData(new TProductTechDataFrame), m_features(new TProductFeaturesFrame),
      m_accessories(new TProductAccessoriesFrame), m_images(new TProductImagesFrame), m_notes(new TProductNotesFrame)
{
    setObjectName(QStringLiteral("ProductDetailsFrame"));
    m_header->setObjectName(QStringLiteral("HeaderPanel"));
    m_header->SetIcon(Images16().Icon(HeaderImage));
    m_header->SetCloseButtonVisible(true);
    m_header->CloseButton()->setToolTip(QStringLiteral("Close"));
    connect(m_header, &GizmoHeader::CloseClicked, this, &QWidget::hide);
    m_pages->setObjectName(QStringLiteral("ProductPageControl"));
    // The order must match the Sheet enum, whose values are used as tab indexes: "Specifications"
    // stands third and SpecificationsSheet is 2.
    const std::pair<QWidget *, const char *> sheets[] = {
        {m_summary, "Summary"},   {m_information, "Details"}, {m_techData, "Specifications"},
        {m_features, "Features"}, {m_accessories, "Accessories"}, {m_images, "Images"},
        {m_notes, "Notes"}};
    for (const auto &[frame, caption] : sheets) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(caption) + QStringLiteral("Sheet"));
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(frame);
        m_pages->addTab(sheet, QString::fromLatin1(caption));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_pages, 1);
    // Listens to the whole application, because focus moving between child widgets sends no focus
    // event to the frame itself.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { FrameFocusChanged(now); });
    m_pages->setCurrentIndex(SummarySheet);
    UpdateAppearance();
    ShowProduct(nullptr);
}

// Members are destroyed before the QWidget base deletes the child frames, so the summary would
// otherwise outlive the answer it points to.
TProductDetailsFrame::~TProductDetailsFrame()
{
    // The tabs let go of the answer before it goes.
    m_summary->ShowProduct(nullptr);
}

void TProductDetailsFrame::ShowProduct(TkxProduct *product)
{
    m_product = product;
    if (product) {
        LoadProduct(product->ProductId);
        // Checked before setVisible below: a frame that is already open keeps the user's tab from
        // product to product, and only a reopened one starts at the summary. A failed load throws
        // and never gets here.
        if (isHidden())
            m_pages->setCurrentIndex(SummarySheet);
    }
    setVisible(product != nullptr);
}

void TProductDetailsFrame::LoadProduct(int productId)
{
    BusyCursorScope busy;
    std::unique_ptr<kxProduct10> answer;
    try {
        IApplicationServices *data = ApplicationServices();
        if (!data)
            throw Exception(QStringLiteral("No data module"));
        {
            // The inner block ends the service call before the tables are loaded.
            TkxServiceCall<CokxProductServices> call(*data->GetSessionManager());
            call->GetProduct2(call.SessionId(), productId, answer);
        }
        if (!answer)
            throw Exception(QStringLiteral("The product service sent no product %1.").arg(productId));
        if (TDataAbstractData *tables = DataAbstractData())
            tables->LoadProductData(answer->ProductID);
    } catch (...) {
        // No tab may keep the product shown before.
        ShowDetails(nullptr);
        m_details.reset();
        m_product = nullptr;
        hide();
        throw;
    }
    // Keeps the former answer alive until the function returns, so the tabs never point to a
    // deleted one while ShowDetails switches them over.
    const std::unique_ptr<kxProduct10> previous = std::exchange(m_details, std::move(answer));
    ShowDetails(m_details.get());
}

void TProductDetailsFrame::ShowDetails(kxProduct10 *details)
{
    m_summary->ShowProduct(details);
    m_information->ShowProduct(details);
    m_techData->ShowProduct(details);
    TDataAbstractData *tables = DataAbstractData();
    // Without a product or a data module only Summary and Details remain; sheets 2 to 6 are
    // hidden, specifications included.
    if (!details || !tables) {
        m_images->Clear();
        for (int sheet = SpecificationsSheet; sheet <= NotesSheet; ++sheet)
            m_pages->setTabVisible(sheet, false);
        return;
    }
    kxProductSpecArray *specs = details->GetSpecs();
    m_pages->setTabVisible(SpecificationsSheet, specs && specs->Count() > 0);
    m_features->RefreshFeatures();
    m_pages->setTabVisible(FeaturesSheet, !tables->ProductFeatureValuesTable()->IsEmpty());
    m_notes->RefreshNotes();
    m_pages->setTabVisible(NotesSheet, !tables->ProductVehicleNotesTable()->IsEmpty());
    m_accessories->RefreshAccessories();
    // Rows in either table are enough, for example a product with no accessories that is itself an
    // accessory of another.
    m_pages->setTabVisible(AccessoriesSheet, !tables->ProductAccessoriesTable()->IsEmpty()
                                                 || !tables->AccessoryProductsTable()->IsEmpty());
    m_images->RefreshImages();
    m_pages->setTabVisible(ImagesSheet, !tables->ProductDocumentDetailsTable()->IsEmpty());
}

bool TProductDetailsFrame::IsSheetVisible(Sheet sheet) const
{
    return m_pages->isTabVisible(sheet);
}

void TProductDetailsFrame::UpdateAppearance()
{
    // While the frame is its own window, as when built without a parent, there is no main font to
    // follow. Otherwise only the family is taken over, and the header keeps its size and weight.
    if (QWidget *main = window(); main && main != this) {
        QFont font = m_header->font();
        font.setFamily(main->font().family());
        m_header->setFont(font);
    }
    m_summary->UpdateAppearance();
}

void TProductDetailsFrame::FrameFocusChanged(QWidget *now)
{
    // The new focus widget is null when the application loses the focus, and the header then turns
    // unfocused.
    m_header->SetFocused(now && isAncestorOf(now));
}

} // namespace korv
