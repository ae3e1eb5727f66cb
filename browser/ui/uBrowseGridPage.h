#pragma once

#include "fBase.h"

#include <QString>

#include <memory>

class QVBoxLayout;

namespace korv {

class DataGrid;
class TGridReportLink;
class TSearchPanel;

// What the browse grids of the product, document and manufacturer pages
// share: the search bar over a data grid with the common options, the
// grid's watermark (renewed on a resize while the page is active), copying
// the selected rows, printing through the grid's report link when the login
// allows editing, and the layout stored while "AdvancedGrids" is on.
class TBrowseGridPage : public TBasePage {
    Q_OBJECT

public:
    TBrowseGridPage(QWidget *owner, const QString &linkName, const QString &reportTitle, int watermarkPicture);
    ~TBrowseGridPage() override;

    DataGrid *Grid() const { return m_grid; }
    TSearchPanel *SearchBar() const { return m_searchPanel; }
    TGridReportLink *ReportLink() const { return m_link.get(); }
    void UpdateWatermark();

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override;
    bool CanRefresh() override { return true; }
    void CopySelection() override;
    bool CanCopy() override;
    void Search() override;
    bool CanSearch() override { return true; }

protected:
    // The page's layout below the search bar.
    QVBoxLayout *PageLayout() const;
    // The stored layout's name, the noun of the reset message, the revision
    // and its setting; none by default.
    void SetGridLayout(const QString &name, const QString &noun, const QString &revision,
                       const QString &revisionSetting);
    // The navigation bar's group made active with the page; none by default.
    void SetNavigationGroup(const QString &group) { m_navigationGroup = group; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataGrid *m_grid;
    TSearchPanel *m_searchPanel;
    std::unique_ptr<TGridReportLink> m_link;
    QString m_reportTitle;
    int m_watermarkPicture;
    QString m_layoutName;
    QString m_layoutNoun;
    QString m_layoutRevision;
    QString m_revisionSetting;
    QString m_navigationGroup;
};

} // namespace korv
