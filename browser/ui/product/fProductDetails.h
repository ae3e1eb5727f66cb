#pragma once

#include <QFrame>

#include <memory>

class QTabWidget;

namespace korv {

class GizmoHeader;
class TkxProduct;
class TProductAccessoriesFrame;
class TProductFeaturesFrame;
class TProductImagesFrame;
class TProductInformationFrame;
class TProductNotesFrame;
class TProductTechDataFrame;
class TProductSummaryFrame;
class kxProduct10;

// One catalogue product in seven tabs: summary, details, specifications,
// features, accessories, images and vehicle notes. The hosting grids show
// the focused product in it (none hides it). The tabs show the product
// service's answer for the product and the product tables of the content
// tables' data module, which hold the product loaded last.
class TProductDetailsFrame : public QFrame {
    Q_OBJECT

public:
    enum Sheet { SummarySheet, DetailsSheet, SpecificationsSheet, FeaturesSheet, AccessoriesSheet, ImagesSheet,
                 NotesSheet };

    explicit TProductDetailsFrame(QWidget *parent = nullptr);
    ~TProductDetailsFrame() override;

    // Loads the product and shows the frame (on "Summary" when it was
    // hidden); none hides it. A failed load hides it and passes the error on.
    void ShowProduct(TkxProduct *product);
    // Fetches the product (GetProduct2) and its tables and fills the tabs;
    // a sheet without data is hidden. The answer replaces Details only when
    // it arrived; on a failure no tab keeps a product, the frame is hidden
    // and the error passes on.
    void LoadProduct(int productId);
    void UpdateAppearance();

    TkxProduct *Product() const { return m_product; }
    kxProduct10 *Details() const { return m_details.get(); }
    QTabWidget *ProductPageControl() const { return m_pages; }
    bool IsSheetVisible(Sheet sheet) const;
    GizmoHeader *HeaderPanel() const { return m_header; }
    TProductSummaryFrame *SummaryFrame() const { return m_summary; }
    TProductInformationFrame *InformationFrame() const { return m_information; }
    TProductTechDataFrame *TechDataFrame() const { return m_techData; }
    TProductFeaturesFrame *FeaturesFrame() const { return m_features; }
    TProductAccessoriesFrame *AccessoriesFrame() const { return m_accessories; }
    TProductImagesFrame *ImagesFrame() const { return m_images; }
    TProductNotesFrame *NotesFrame() const { return m_notes; }

private:
    void ShowDetails(kxProduct10 *details);
    void FrameFocusChanged(QWidget *now);

    TkxProduct *m_product = nullptr;
    std::unique_ptr<kxProduct10> m_details;
    GizmoHeader *m_header;
    QTabWidget *m_pages;
    TProductSummaryFrame *m_summary;
    TProductInformationFrame *m_information;
    TProductTechDataFrame *m_techData;
    TProductFeaturesFrame *m_features;
    TProductAccessoriesFrame *m_accessories;
    TProductImagesFrame *m_images;
    TProductNotesFrame *m_notes;
};

} // namespace korv
