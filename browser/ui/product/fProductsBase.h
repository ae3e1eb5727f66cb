#pragma once

#include "uBrowseGridPage.h"
#include "uProductRows.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QSplitter;
class QStandardItemModel;

namespace korv {

class DataGrid;
class TGridHighlightDelegate;
class TkxProduct;
class TkxProductCategory;
class TkxProductSearchResults;

// How the product grids reach the pieces around them that live elsewhere:
// the product details frame below the grid, the navigation bar's product
// category frame, and the document preview. Set once at start-up; an unset
// member leaves the page's own fallback.
struct TProductPageSeams {
    // Creates the details frame (a TProductDetailsFrame) in the page.
    std::function<QWidget *(QWidget *parent)> CreateDetails;
    // Shows the product in the frame; null hides it.
    std::function<void(QWidget *details, TkxProduct *product)> ShowProduct;
    std::function<void(QWidget *details)> UpdateDetailsAppearance;
    // Selects the category's node in the product category frame and opens
    // it. Unset: the page shows the category itself.
    std::function<void(TkxProductCategory *category)> OpenCategory;
};
TProductPageSeams &ProductPageSeams();

// Opens a document file in the preview page (PreviewDocument, fPreview.h);
// unset: the desktop's handler of the file, unless the file could run as a
// program (OpenWithDesktopProgram).
std::function<void(const QString &path)> &DocumentPreviewer();
void PreviewDocumentFile(const QString &path);
// Finds the content file of that kind (a TkxDocumentPaths kind) locally or
// downloads it, under the busy cursor, and previews it when there is one;
// a blank name, or a file that cannot be had, opens nothing.
void PreviewContentFile(int kind, const QString &fileName);

// The frame behind every product grid: a product category's subcategories
// followed by its products, a search over the catalogue or the vehicle's
// products, and the focused product in the details frame below. The vehicle
// filter given with a category fixes the mode: -1 lists the catalogue, a
// vehicle id only the products matched to that vehicle.
class TProductsBase : public TBrowseGridPage {
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, ManufacturerColumn, CreatedColumn, UpdatedColumn, DescriptionColumn };
    static constexpr int WatermarkPicture = 7;
    static constexpr int CategoryImage = 37;
    static constexpr int FocusedCategoryImage = 38;
    static constexpr int ProductImage = 45;

    Q_INVOKABLE explicit TProductsBase(QWidget *owner);
    ~TProductsBase() override;

    DataGrid *ProductsGrid() const { return Grid(); }
    QStandardItemModel *ProductsModel() const { return m_model; }
    TSearchPanel *SearchPanel() const { return SearchBar(); }
    QWidget *ProductDetailsFrame() const { return m_details; }
    TGridReportLink *ProductBrowseLink() const { return ReportLink(); }

    void ShowCategory(TkxProductCategory *category, int vehicleFilter);
    // The category or the product of a source row (one of them, or
    // neither past the end), found again by counting along the lists.
    TkxProductCategory *GetRowProductCategory(int row) const;
    TkxProduct *GetRowProduct(int row) const;
    TkxProductCategory *ShownCategory() const { return m_shownCategory; }
    int VehicleFilter() const { return m_vehicleFilter; }
    bool IsShowingResults() const { return m_searchResults && m_showingResults; }
    QString SearchText() const;
    // The rules the rows follow, read from the settings each time.
    TProductRowRules Rules() const;

    void RunSearch();
    void CancelSearch();

    void UpdateAppearance() override;
    void RefreshPage() override;

    // The grid's double click on a source row.
    virtual void ActivateRow(int row);

protected:
    // A category row's double click; the vehicle's tab sends it elsewhere.
    virtual void OpenCategory(TkxProductCategory *category);

private:
    void AppendRow(const QString &name, const QString &type, const QString &manufacturer, int manufacturerId,
                   double created, double updated, const QString &description, bool category);
    void FillProductRows(const QList<TkxProduct *> &products, const QString &type);
    void AddMissingManufacturers(const QList<TkxProduct *> &products);
    void ShowSearchResults();
    void FinishFill();
    void FocusedRowChanged();
    int CompareRows(int a, int b, int column, int defaultOrder) const;

    QStandardItemModel *m_model;
    TGridHighlightDelegate *m_delegate;
    QSplitter *m_splitter;
    QWidget *m_details = nullptr;
    int m_vehicleFilter = CatalogueFilter;
    TkxProductCategory *m_shownCategory = nullptr;
    std::unique_ptr<TkxProductSearchResults> m_searchResults;
    // The results that got a row, in row order.
    QList<TkxProduct *> m_resultRows;
    bool m_showingResults = false;
};

} // namespace korv
