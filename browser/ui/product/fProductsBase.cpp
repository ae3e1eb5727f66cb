/*
 * Fills one grid with either a category's contents or search results, and keeps the details pane
 * in step with the focused row. ShowCategory and ShowSearchResults each rebuild the model and end
 * in FinishFill; m_showingResults tells which of the two it holds. Category rows carry no pointer:
 * a row number is turned back into a category or product by building the lists again under Rules,
 * so filling and lookup must use the same order. Hooks from ProductPageSeams supply the pane and
 * may take over the opening of categories.
 */
#include "fProductsBase.h"

#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "fMain.h"
#include "fPreview.h"
#include "kxCommon_Intf.h"
#include "kxDocumentPaths.h"
#include "kxProductStructure.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uGridViews.h"
#include "uSearchPanel.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"
#include "widgets/ReportLink.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {
namespace {

// Roles for values that cells carry without showing them: the category flag on the name item and
// the manufacturer's id on the manufacturer item.
constexpr int ProductsBaseCategoryRowRole = Qt::UserRole + 40;
constexpr int ManufacturerIdRole = Qt::UserRole + 41;

// Zero counts as no date and leaves the cell blank.
QVariant ProductsBaseDateValue(double date)
{
    return date == 0 ? QVariant() : QVariant(FromDateTime(date));
}

} // namespace

// The one shared set of hooks, created at the first call. It is returned by reference, so callers
// assign to its members directly; CreateDetails has to be set before a page is constructed to have
// an effect on it.
TProductPageSeams &ProductPageSeams()
{
    static TProductPageSeams seams;
    return seams;
}

// Empty until someone assigns a function through the reference; while it is empty,
// PreviewDocumentFile turns to the desktop program.
std::function<void(const QString &path)> &DocumentPreviewer()
{
    static std::function<void(const QString &path)> previewer;
    return previewer;
}

// An installed previewer takes precedence. Otherwise the file goes to the desktop's program, and
// the notice is shown just when that hand-over fails.
void PreviewDocumentFile(const QString &path)
{
    if (const auto &previewer = DocumentPreviewer())
        previewer(path);
    else if (const TDesktopHandover handover = OpenWithDesktopProgram(path); !handover.HandedOver)
        ShowMessageBox(MessageKind::Information, handover.Notice);
}

// Resolves a file name to a path and previews it. A blank name, an empty path or a file that does
// not exist ends the call without a message. The kind must be a value of TkxDocumentPaths::TKind,
// to which it is cast.
void PreviewContentFile(int kind, const QString &fileName)
{
    IApplicationServices *data = ApplicationServices();
    if (!data || fileName.trimmed().isEmpty())
        return;
    QString path;
    {
        BusyCursorScope busy;
        path = data->GetDocumentPaths()->GetPath(TkxDocumentPaths::TKind(kind), fileName.trimmed());
    }
    if (!path.isEmpty() && QFileInfo::exists(path))
        PreviewDocumentFile(path);
}

TProductsBase::TProductsBase(QWidget *owner)
    : TBrowseGridPage(owner, QStringLiteral("ProductBrowseLink"), QStringLiteral("Product Browse"), WatermarkPicture),
      m_model(new QStandardItemModel(0, 6, this)), m_splitter(new QSplitter(Qt::Vertical))
{
    setObjectName(QStringLiteral("ProductsBase"));
    PageLayout()->addWidget(m_splitter, 1);
    m_splitter->setObjectName(QStringLiteral("ProductsSplitter"));
    m_splitter->addWidget(Grid());
    m_splitter->setChildrenCollapsible(false);

    Grid()->setObjectName(QStringLiteral("ProductsGrid"));
    Grid()->View()->setObjectName(QStringLiteral("ProductsView"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Manufacturer"),
                                        QStringLiteral("Date Created"), QStringLiteral("Date Updated"),
                                        QStringLiteral("Description")});
    Grid()->SetModel(m_model);
    Grid()->SetPreviewColumn(DescriptionColumn);
    Grid()->SetColumnWidth(NameColumn, 160);
    Grid()->SetColumnWidth(TypeColumn, 140);
    Grid()->SetColumnWidth(ManufacturerColumn, 140);
    Grid()->SetCompareHook(
        [this](int a, int b, int column, int defaultOrder) { return CompareRows(a, b, column, defaultOrder); });
    m_delegate = new TGridHighlightDelegate(Grid());
    m_delegate->SetHighlightColumns({NameColumn, DescriptionColumn});
    m_delegate->SetRightEdgeLines(true);
    // -1 stands for no icon, so just the name column has one. The category flag on the name item
    // picks between the product icon and the two category icons.
    m_delegate->SetIconProvider([this](int row, int column, bool current) {
        if (column != NameColumn)
            return -1;
        if (!m_model->item(row, NameColumn)->data(ProductsBaseCategoryRowRole).toBool())
            return ProductImage;
        return current ? FocusedCategoryImage : CategoryImage;
    });
    // Follows SetModel, as the view's selection model comes with its model.
    connect(Grid()->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TProductsBase::FocusedRowChanged);
    connect(Grid()->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view's row number can differ from the model's once the grid is sorted, and
        // ActivateRow expects the model's.
        const int row = Grid()->SourceRow(index.row());
        if (row >= 0)
            ActivateRow(row);
    });

    SearchBar()->OnSearch = [this](const QString &) {
        RunSearch();
        // Tells the search bar whether the search left any rows.
        return m_model->rowCount() > 0;
    };
    SearchBar()->OnCancel = [this] { CancelSearch(); };

    // Read once, here: a hook set later adds no pane to this page. The other hooks are looked up
    // each time they are needed.
    if (const auto &create = ProductPageSeams().CreateDetails) {
        m_details = create(m_splitter);
        m_details->setObjectName(QStringLiteral("ProductDetailsFrame"));
        m_splitter->addWidget(m_details);
        m_splitter->setStretchFactor(0, 1);
        m_details->hide();
    }
}

TProductsBase::~TProductsBase() = default;

// Gives the text just while results are on show, so text typed but not searched for, or left after
// a cancel, counts as none.
QString TProductsBase::SearchText() const
{
    return m_showingResults ? SearchBar()->SearchText() : QString();
}

// Built anew at each call, so a changed setting takes effect at the next use. Without a browser
// state the rules keep their defaults.
TProductRowRules TProductsBase::Rules() const
{
    TProductRowRules rules;
    if (TBrowserState *data = BrowserState()) {
        rules.RankSettings = data->GetRankSettings();
        rules.ShowUniversal = data->ShowUniversalProducts();
        rules.CategoryManufacturers = data->GetCategoryManufacturers();
        rules.CategoryNonUniversalManufacturers = data->GetCategoryNonUniversalManufacturers();
        rules.VehicleCategoryManufacturers = data->GetVehicleCategoryManufacturers();
        rules.VehicleCategoryNonUniversalManufacturers = data->GetVehicleCategoryNonUniversalManufacturers();
    }
    return rules;
}

// Adds one model row; the items must be listed in the order of the header labels. The flag and the
// id go along as roles because CompareRows and the icon provider need them and the visible text
// does not give them.
void TProductsBase::AppendRow(const QString &name, const QString &type, const QString &manufacturer,
                              int manufacturerId, double created, double updated, const QString &description,
                              bool category)
{
    QList<QStandardItem *> items;
    auto *nameItem = new QStandardItem(name);
    nameItem->setData(category, ProductsBaseCategoryRowRole);
    auto *manufacturerItem = new QStandardItem(manufacturer);
    manufacturerItem->setData(manufacturerId, ManufacturerIdRole);
    auto *createdItem = new QStandardItem;
    createdItem->setData(ProductsBaseDateValue(created), Qt::DisplayRole);
    auto *updatedItem = new QStandardItem;
    updatedItem->setData(ProductsBaseDateValue(updated), Qt::DisplayRole);
    items << nameItem << new QStandardItem(type) << manufacturerItem << createdItem << updatedItem
          << new QStandardItem(description);
    for (QStandardItem *item : std::as_const(items))
        item->setEditable(false);
    // The model takes ownership of the items, so they are not deleted here.
    m_model->appendRow(items);
}

void TProductsBase::FillProductRows(const QList<TkxProduct *> &products, const QString &type)
{
    for (const TkxProduct *product : products)
        AppendRow(product->PartNumber, type, product->Manufacturer, product->ManufacturerId,
                  ParseListDate(product->CreateDate), ParseListDate(product->UpdateDate),
                  ProductDescriptionText(*product), false);
}

// Gathers the ids that the manufacturer list lacks, each one once, and adds them in a single call.
// For products of manufacturers 5, 7 and 5 with 7 already listed, just one 5 is requested.
void TProductsBase::AddMissingManufacturers(const QList<TkxProduct *> &products)
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    TkxManufacturerList *manufacturers = data->GetManufacturers();
    kxIntegerArray ids;
    QSet<int> seen;
    for (const TkxProduct *product : products) {
        if (seen.contains(product->ManufacturerId))
            continue;
        seen.insert(product->ManufacturerId);
        if (manufacturers->IndexOfManufacturerId(product->ManufacturerId) < 0)
            ids.Add(product->ManufacturerId);
    }
    if (ids.Count() > 0)
        manufacturers->AddManufacturers(ids);
}

// Switches the page to category mode and rebuilds it; a null category leaves the grid empty. The
// filter is remembered, because RefreshPage, RunSearch and the row lookups use it again.
void TProductsBase::ShowCategory(TkxProductCategory *category, int vehicleFilter)
{
    QList<TkxProduct *> allProducts;
    {
        MainFormUpdateScope freeze;
        BusyCursorScope busy;
        SearchBar()->ResetSearchEdit();
        m_showingResults = false;
        m_delegate->SetSearchText(QString());
        if (const auto &show = ProductPageSeams().ShowProduct; show && m_details)
            show(m_details, nullptr);
        // The mode, category and filter are set before the model changes, since a focus change
        // raised by the removal of rows looks its product up through them.
        m_shownCategory = category;
        m_vehicleFilter = vehicleFilter;
        m_model->setRowCount(0);
        if (category) {
            const TProductRowRules rules = Rules();
            // Categories come first and products after them; GetRowProduct relies on this when it
            // subtracts the number of categories.
            for (const TkxProductCategory *child : rules.CategoryRows(*category, vehicleFilter))
                AppendRow(child->Category, QStringLiteral("Product Category"), QString(), 0, child->CreateDate,
                          child->UpdateDate, ProductCategoryDescription(*child), true);
            FillProductRows(rules.ProductRows(*category, vehicleFilter), category->Category);
            // Goes through all of the category's products, including those the rules give no row,
            // so their manufacturers are added as well.
            const TkxProductList *products = category->Products();
            for (int i = 0; i < products->GetCount(); ++i)
                allProducts << products->GetItem(i);
            AddMissingManufacturers(allProducts);
        }
    }
    // Runs after the block has ended the update freeze and the busy cursor.
    FinishFill();
}

void TProductsBase::FinishFill()
{
    FocusFirstDataRow(Grid());
    // Called directly as well, because an empty grid, or a focus that does not move, raises no
    // signal and the pane would keep its former state.
    FocusedRowChanged();
    UpdateWatermark();
}

// Takes a model row, not a view row. Results hold products alone, so in that mode the answer is
// null.
TkxProductCategory *TProductsBase::GetRowProductCategory(int row) const
{
    if (m_showingResults || !m_shownCategory || row < 0)
        return nullptr;
    const QList<TkxProductCategory *> categories = Rules().CategoryRows(*m_shownCategory, m_vehicleFilter);
    return row < categories.size() ? categories.at(row) : nullptr;
}

TkxProduct *TProductsBase::GetRowProduct(int row) const
{
    if (row < 0)
        return nullptr;
    if (m_showingResults)
        return row < m_resultRows.size() ? m_resultRows.at(row) : nullptr;
    if (!m_shownCategory)
        return nullptr;
    const TProductRowRules rules = Rules();
    // With three categories, row 4 becomes index 1, the second product, while row 2 becomes -1 and
    // so yields null.
    const int index = row - int(rules.CategoryRows(*m_shownCategory, m_vehicleFilter).size());
    const QList<TkxProduct *> products = rules.ProductRows(*m_shownCategory, m_vehicleFilter);
    return index >= 0 && index < products.size() ? products.at(index) : nullptr;
}

// Outside search results a category compares as less than a product, whatever the column. Two
// products in the manufacturer column are compared by the rules, from id and name; all other pairs
// keep the order the grid proposes.
int TProductsBase::CompareRows(int a, int b, int column, int defaultOrder) const
{
    const bool categoryA = m_model->item(a, NameColumn)->data(ProductsBaseCategoryRowRole).toBool();
    const bool categoryB = m_model->item(b, NameColumn)->data(ProductsBaseCategoryRowRole).toBool();
    if (!m_showingResults && categoryA != categoryB)
        return categoryA ? -1 : 1;
    if (column == ManufacturerColumn && !categoryA && !categoryB) {
        const QStandardItem *first = m_model->item(a, ManufacturerColumn);
        const QStandardItem *second = m_model->item(b, ManufacturerColumn);
        return Rules().CompareManufacturers(first->data(ManufacturerIdRole).toInt(), first->text(),
                                            second->data(ManufacturerIdRole).toInt(), second->text());
    }
    return defaultOrder;
}

void TProductsBase::RunSearch()
{
    const QString text = SearchBar()->SearchText();
    m_searchResults.reset();
    TBrowserState *data = BrowserState();
    // The catalogue page searches the category tree as a whole; with a vehicle filter the search
    // goes through the rules and is limited to that vehicle.
    if (m_vehicleFilter == CatalogueFilter) {
        if (data && data->GetProductCategories()->GetCount() > 0)
            m_searchResults = data->GetProductCategories()->Search(text);
    } else if (data) {
        m_searchResults = Rules().SearchVehicleProducts(*data->GetProductCategories(), text, m_vehicleFilter);
    }
    // ShowSearchResults dereferences the pointer, so a search that could not run becomes an empty
    // result instead of null.
    if (!m_searchResults)
        m_searchResults = std::make_unique<TkxProductSearchResults>();
    ShowSearchResults();
}

void TProductsBase::ShowSearchResults()
{
    {
        MainFormUpdateScope freeze;
        BusyCursorScope busy;
        if (const auto &show = ProductPageSeams().ShowProduct; show && m_details)
            show(m_details, nullptr);
        // Set before the rows change, so that lookups use m_resultRows from here on.
        m_showingResults = true;
        m_delegate->SetSearchText(SearchBar()->SearchText());
        m_model->setRowCount(0);
        // A result the manufacturer or universal settings hide gets no row.
        m_resultRows = Rules().ResultRows(*m_searchResults);
        FillProductRows(m_resultRows, QStringLiteral("Search Results"));
        AddMissingManufacturers(m_resultRows);
    }
    FinishFill();
}

void TProductsBase::CancelSearch()
{
    m_showingResults = false;
    m_delegate->SetSearchText(QString());
    RefreshPage();
}

void TProductsBase::RefreshPage()
{
    // The vehicle filter stays: the vehicle's tab lists the vehicle's
    // products again, not the catalogue's.
    if (m_shownCategory)
        ShowCategory(m_shownCategory, m_vehicleFilter);
}

// Maps the view's current row to a product and hands it to the pane. No focus gives row -1, and a
// category row has no product, so both pass null and the pane is told to show none.
void TProductsBase::FocusedRowChanged()
{
    const auto &show = ProductPageSeams().ShowProduct;
    if (!show || !m_details)
        return;
    const QModelIndex current = Grid()->View()->currentIndex();
    const int row = current.isValid() ? Grid()->SourceRow(current.row()) : -1;
    show(m_details, GetRowProduct(row));
}

// Tries the row as a category first and opens it; a product's row previews its instructions
// instead, which does nothing when the product names none.
void TProductsBase::ActivateRow(int row)
{
    if (TkxProductCategory *category = GetRowProductCategory(row)) {
        OpenCategory(category);
        return;
    }
    if (const TkxProduct *product = GetRowProduct(row))
        PreviewContentFile(TkxDocumentPaths::ProductDocument, product->Instructions);
}

// An installed hook takes over completely. Otherwise the category replaces the present one on this
// page under the same vehicle filter.
void TProductsBase::OpenCategory(TkxProductCategory *category)
{
    if (const auto &open = ProductPageSeams().OpenCategory)
        open(category);
    else
        ShowCategory(category, m_vehicleFilter);
}

void TProductsBase::UpdateAppearance()
{
    TBrowseGridPage::UpdateAppearance();
    if (const auto &update = ProductPageSeams().UpdateDetailsAppearance; update && m_details)
        update(m_details);
}

} // namespace korv
