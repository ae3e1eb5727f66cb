/*
 * Fills a four-column grid either with a category's subcategories and documents or with the
 * documents a search found, and opens the row that is double-clicked. The model keeps text, dates
 * and a category flag but no object pointers, so a row is turned back into its object by position.
 * ShowCategory and the row lookups must therefore use the same list functions, filter and order.
 * m_showingResults tells which of the two fills is in the model, and the shown category survives a
 * search so that cancelling can restore it.
 */
#include "fDocumentsBase.h"

#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "fMain.h"
#include "fProductsBase.h"
#include "kxDocumentPaths.h"
#include "kxDocumentStructure.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uBrowserState.h"
#include "uDocumentRows.h"
#include "uGridViews.h"
#include "uProductRows.h"
#include "uSearchPanel.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportLink.h"

#include <QEvent>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {
namespace {

// Set on the Name item of each row, true for a category; the sort and the icons read it there.
constexpr int CategoryRowRole = Qt::UserRole + 40;

// A parsed value of 0 counts as no date and gives an invalid QVariant, so the cell stays blank.
QVariant DateValue(const QString &text)
{
    const TDateTime date = ParseListDate(text);
    return date == 0 ? QVariant() : QVariant(FromDateTime(date));
}

} // namespace

std::function<void(TkxDocumentCategory *category)> &DocumentCategoryOpener()
{
    static std::function<void(TkxDocumentCategory *category)> opener;
    return opener;
}

TDocumentsBase::TDocumentsBase(QWidget *owner)
    : TBrowseGridPage(owner, QStringLiteral("DocumentBrowseLink"), QStringLiteral("Document Browse"),
                      WatermarkPicture),
      m_model(new QStandardItemModel(0, 4, this))
{
    setObjectName(QStringLiteral("DocumentsBase"));
    PageLayout()->addWidget(Grid(), 1);

    Grid()->setObjectName(QStringLiteral("DocumentsGrid"));
    Grid()->View()->setObjectName(QStringLiteral("DocumentsView"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Date Created"),
                                        QStringLiteral("Date Modified")});
    Grid()->SetModel(m_model);
    Grid()->SetColumnWidth(NameColumn, 260);
    Grid()->SetColumnWidth(TypeColumn, 160);
    // a and b are model rows. Between a category and a document the category gets -1; two rows of
    // one kind, and all search results, keep the default order.
    Grid()->SetCompareHook([this](int a, int b, int, int defaultOrder) {
        const bool categoryA = m_model->item(a, NameColumn)->data(CategoryRowRole).toBool();
        const bool categoryB = m_model->item(b, NameColumn)->data(CategoryRowRole).toBool();
        if (!m_showingResults && categoryA != categoryB)
            return categoryA ? -1 : 1;
        return defaultOrder;
    });
    m_delegate = new TGridHighlightDelegate(Grid());
    m_delegate->SetHighlightColumns({NameColumn});
    m_delegate->SetRightEdgeLines(true);
    m_delegate->SetIconProvider([this](int row, int column, bool current) {
        if (column != NameColumn)
            return -1;
        if (!m_model->item(row, NameColumn)->data(CategoryRowRole).toBool())
            return DocumentImage;
        return current ? FocusedCategoryImage : CategoryImage;
    });
    connect(Grid()->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view's row can differ from the model's once the grid is sorted, and ActivateRow
        // counts in model rows.
        const int row = Grid()->SourceRow(index.row());
        if (row >= 0)
            ActivateRow(row);
    });
    SearchBar()->OnSearch = [this](const QString &) {
        RunSearch();
        return m_model->rowCount() > 0;
    };
    SearchBar()->OnCancel = [this] { CancelSearch(); };
}

TDocumentsBase::~TDocumentsBase() = default;

// The items stand in the order of the Column enum, and the model takes ownership of them. Dates go
// in as values, not as text.
void TDocumentsBase::AppendRow(const QString &name, const QString &type, const QString &created,
                               const QString &updated, bool category)
{
    auto *nameItem = new QStandardItem(name);
    nameItem->setData(category, CategoryRowRole);
    auto *createdItem = new QStandardItem;
    createdItem->setData(DateValue(created), Qt::DisplayRole);
    auto *updatedItem = new QStandardItem;
    updatedItem->setData(DateValue(updated), Qt::DisplayRole);
    const QList<QStandardItem *> items{nameItem, new QStandardItem(type), createdItem, updatedItem};
    for (QStandardItem *item : items)
        item->setEditable(false);
    m_model->appendRow(items);
}

void TDocumentsBase::AppendDocument(const TkxDocument &document)
{
    AppendRow(document.DocumentName, GetShellFileTypeName(document.FileName), document.CreateDate,
              document.UpdateDate, false);
}

// A null category leaves an empty grid. The busy cursor ends with the inner scope, before the
// focus moves to the first row.
void TDocumentsBase::ShowCategory(TkxDocumentCategory *category, int vehicleFilter)
{
    {
        BusyCursorScope busy;
        SearchBar()->ResetSearchEdit();
        m_showingResults = false;
        m_delegate->SetSearchText(QString());
        m_shownCategory = category;
        m_vehicleFilter = vehicleFilter;
        m_model->setRowCount(0);
        if (category) {
            // Subcategories come first and documents follow: with 3 and 5 of them, rows 0 to 2 are
            // categories and rows 3 to 7 documents.
            for (const TkxDocumentCategory *child : DocumentCategoryRows(*category, vehicleFilter))
                AppendRow(child->Category, QStringLiteral("Document Category"), child->CreateDate,
                          child->UpdateDate, true);
            for (const TkxDocument *document : DocumentRows(*category, vehicleFilter))
                AppendDocument(*document);
        }
    }
    FinishFill();
}

void TDocumentsBase::FinishFill()
{
    FocusFirstDataRow(Grid());
    UpdateWatermark();
}

TkxDocumentCategory *TDocumentsBase::GetRowDocumentCategory(int row) const
{
    // Search results contain documents only, so no row is a category then.
    if (m_showingResults || !m_shownCategory || row < 0)
        return nullptr;
    const QList<TkxDocumentCategory *> categories = DocumentCategoryRows(*m_shownCategory, m_vehicleFilter);
    return row < categories.size() ? categories.at(row) : nullptr;
}

TkxDocument *TDocumentsBase::GetRowDocument(int row) const
{
    if (row < 0)
        return nullptr;
    if (m_showingResults)
        return m_searchResults && row < m_searchResults->GetCount() ? m_searchResults->GetItem(row) : nullptr;
    if (!m_shownCategory)
        return nullptr;
    // With 3 subcategories, row 4 gives index 1, the second document; row 1 gives -2, which is a
    // category row, and so null.
    const int index = row - int(DocumentCategoryRows(*m_shownCategory, m_vehicleFilter).size());
    const QList<TkxDocument *> documents = DocumentRows(*m_shownCategory, m_vehicleFilter);
    return index >= 0 && index < documents.size() ? documents.at(index) : nullptr;
}

void TDocumentsBase::RunSearch()
{
    const QString text = SearchBar()->SearchText();
    m_searchResults.reset();
    TBrowserState *data = BrowserState();
    if (data && m_vehicleFilter == -1)
        m_searchResults = data->GetDocumentCategories()->Search(text, false, false);
    else if (data)
        m_searchResults = SearchVehicleDocuments(*data->GetDocumentCategories(), text, m_vehicleFilter);
    // Without a browser state, or when the search hands back nothing, an empty result is created,
    // because ShowSearchResults dereferences the pointer.
    if (!m_searchResults)
        m_searchResults = std::make_unique<TkxDocumentSearchResults>();
    ShowSearchResults();
}

void TDocumentsBase::ShowSearchResults()
{
    {
        BusyCursorScope busy;
        m_showingResults = true;
        m_delegate->SetSearchText(SearchBar()->SearchText());
        m_model->setRowCount(0);
        // Result i becomes model row i, which is how GetRowDocument finds it again.
        for (int i = 0; i < m_searchResults->GetCount(); ++i)
            AppendDocument(*m_searchResults->GetItem(i));
    }
    FinishFill();
}

// Refills the grid from the category and filter noted before the search.
void TDocumentsBase::CancelSearch()
{
    m_showingResults = false;
    m_delegate->SetSearchText(QString());
    RefreshPage();
}

void TDocumentsBase::RefreshPage()
{
    if (m_shownCategory)
        ShowCategory(m_shownCategory, m_vehicleFilter);
}

void TDocumentsBase::ActivateRow(int row)
{
    // The row is looked up as a category first; only when that gives null is it tried as a
    // document.
    if (TkxDocumentCategory *category = GetRowDocumentCategory(row)) {
        OpenCategory(category);
        return;
    }
    if (const TkxDocument *document = GetRowDocument(row))
        PreviewContentFile(TkxDocumentPaths::VehicleDocument, document->FileName);
}

void TDocumentsBase::OpenCategory(TkxDocumentCategory *category)
{
    if (const auto &open = DocumentCategoryOpener())
        open(category);
    else
        ShowCategory(category, m_vehicleFilter);
}

} // namespace korv
