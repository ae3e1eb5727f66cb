#pragma once

#include "fBase.h"

#include <memory>

class QStandardItemModel;

namespace korv {

class DataGrid;
class GizmoHeader;
class TGridHighlightDelegate;
class TGridReportLink;
class TManufacturerCard;
class TSearchPanel;
class TkxManufacturerList;

// The "Industry Directory": the product manufacturers with their contact
// data, filtered by name, and the focused one's contact card.
class TManufacturersPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TManufacturersPage(QWidget *owner);
    ~TManufacturersPage() override;

    // Loads the list once (the whole list from the service) and fills the
    // grid from it: the manufacturers whose name holds the search text and
    // that have a first address line, in list order.
    void LoadManufacturers(TkxManufacturerList *list);

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override;
    void RefreshPage() override;
    bool CanRefresh() override { return true; }
    void CopySelection() override;
    bool CanCopy() override;
    void Search() override;
    bool CanSearch() override { return true; }

    DataGrid *ManufacturersGrid() const { return m_grid; }
    TSearchPanel *SearchPanel() const { return m_search; }
    GizmoHeader *HeaderPanel() const { return m_header; }
    QWidget *DetailsPanel() const { return m_details; }
    TManufacturerCard *ManuBorderPanel() const { return m_card; }
    QString SearchText() const { return m_searchText; }

    // The grid's columns.
    enum Column {
        ManufacturerIdColumn,
        ManufacturerColumn,
        Address1Column,
        Address2Column,
        CityColumn,
        RegionColumn,
        PostalCodeColumn,
        CountryColumn,
        PhoneColumn,
        FaxColumn,
        WebsiteColumn,
        EmailColumn,
        ColumnCount
    };

private:
    void ManufacturersViewFocusedRecordChanged();
    void ShowDetails(int row);
    void HideDetails();
    void UpdateWatermark();

    QStandardItemModel *m_model;
    DataGrid *m_grid;
    TGridHighlightDelegate *m_highlight;
    TSearchPanel *m_search;
    GizmoHeader *m_header;
    QWidget *m_details;
    TManufacturerCard *m_card;
    std::unique_ptr<TGridReportLink> m_printLink;
    QString m_searchText;
};

// The page's row of the page table and the "Industry Directory" action,
// which loads the manufacturers into the page it opened.
void RegisterManufacturersPage();

} // namespace korv
