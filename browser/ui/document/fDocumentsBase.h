#pragma once

#include "uBrowseGridPage.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QStandardItemModel;

namespace korv {

class DataGrid;
class TGridHighlightDelegate;
class TkxDocument;
class TkxDocumentCategory;
class TkxDocumentSearchResults;

// Selects a document category's node in the navigation bar's document
// category frame and opens it; unset, the page shows the category itself.
std::function<void(TkxDocumentCategory *category)> &DocumentCategoryOpener();

// The frame behind every document grid: a document category's
// subcategories followed by its documents, a search, and a double click
// that opens a document in the preview. The vehicle filter given with a
// category fixes the mode: -1 lists everything, a vehicle id only the
// documents delivered for that vehicle and the subcategories holding one.
class TDocumentsBase : public TBrowseGridPage {
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, CreatedColumn, UpdatedColumn };
    static constexpr int WatermarkPicture = 2;
    static constexpr int CategoryImage = 37;
    static constexpr int FocusedCategoryImage = 38;
    static constexpr int DocumentImage = 35;

    Q_INVOKABLE explicit TDocumentsBase(QWidget *owner);
    ~TDocumentsBase() override;

    DataGrid *DocumentsGrid() const { return Grid(); }
    QStandardItemModel *DocumentsModel() const { return m_model; }
    TSearchPanel *SearchPanel() const { return SearchBar(); }
    TGridReportLink *DocumentBrowseLink() const { return ReportLink(); }

    void ShowCategory(TkxDocumentCategory *category, int vehicleFilter);
    // The category or the document of a source row (one of them, or
    // neither past the end).
    TkxDocumentCategory *GetRowDocumentCategory(int row) const;
    TkxDocument *GetRowDocument(int row) const;
    TkxDocumentCategory *ShownCategory() const { return m_shownCategory; }
    int VehicleFilter() const { return m_vehicleFilter; }
    bool IsShowingResults() const { return m_showingResults; }

    void RunSearch();
    void CancelSearch();

    void RefreshPage() override;

    virtual void ActivateRow(int row);

protected:
    virtual void OpenCategory(TkxDocumentCategory *category);

private:
    void AppendRow(const QString &name, const QString &type, const QString &created, const QString &updated,
                   bool category);
    void AppendDocument(const TkxDocument &document);
    void ShowSearchResults();
    void FinishFill();

    QStandardItemModel *m_model;
    TGridHighlightDelegate *m_delegate;
    int m_vehicleFilter = -1;
    TkxDocumentCategory *m_shownCategory = nullptr;
    std::unique_ptr<TkxDocumentSearchResults> m_searchResults;
    bool m_showingResults = false;
};

} // namespace korv
