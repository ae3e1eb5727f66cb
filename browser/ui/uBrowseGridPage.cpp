/*
 * Runs the common behaviour of the grid pages: the constructor sets up the search bar, grid and
 * report link, and the overrides extend the base page's steps with the grid's part. Settings,
 * stored layouts and printing go through the application services and do without them when there
 * are none. A derived page places the grid and names its layout and navigation group.
 */
#include "uBrowseGridPage.h"

#include "GridViewDefaults.h"
#include "fMain.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "uApplicationServices.h"
#include "uGridViews.h"
#include "uSearchPanel.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportLink.h"

#include <QEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

TBrowseGridPage::TBrowseGridPage(QWidget *owner, const QString &linkName, const QString &reportTitle,
                                 int watermarkPicture)
    : TBasePage(owner), m_grid(new DataGrid), m_searchPanel(new TSearchPanel), m_reportTitle(reportTitle),
      m_watermarkPicture(watermarkPicture)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the search panel is placed here. The grid has no parent yet, so a derived page has to
    // add it, below the panel, through PageLayout().
    layout->addWidget(m_searchPanel);
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnAutoWidth(true);
    m_grid->installEventFilter(this);
    m_link = std::make_unique<TGridReportLink>(linkName, m_grid);
}

// Defined here, where TGridReportLink is a complete type, as the unique_ptr needs for deleting it.
TBrowseGridPage::~TBrowseGridPage() = default;

QVBoxLayout *TBrowseGridPage::PageLayout() const
{
    // The cast relies on the QVBoxLayout installed by the constructor, so a derived page must not
    // replace the layout.
    return static_cast<QVBoxLayout *>(layout());
}

void TBrowseGridPage::SetGridLayout(const QString &name, const QString &noun, const QString &revision,
                                    const QString &revisionSetting)
{
    // Has to be set before LoadLayout runs: while the name is empty, layouts are neither loaded
    // nor saved.
    m_layoutName = name;
    m_layoutNoun = noun;
    m_layoutRevision = revision;
    m_revisionSetting = revisionSetting;
}

void TBrowseGridPage::UpdateWatermark()
{
    SetGridWatermark(m_grid, m_watermarkPicture);
}

void TBrowseGridPage::PageActivated()
{
    TBasePage::PageActivated();
    UpdateWatermark();
    // Without a main window or a group name the navigation bar keeps its current group.
    if (TMainForm *form = MainForm(); form && !m_navigationGroup.isEmpty()) {
        form->SetActiveNavigationGroup(m_navigationGroup);
        UpdateWatermark();
    }
}

void TBrowseGridPage::ApplySettings()
{
    TBasePage::ApplySettings();
    IApplicationServices *data = ApplicationServices();
    // With no services the grid's customization is switched off.
    SetGridCustomization(m_grid, data && AdvancedGridsSetting.Get(*data->GetSettings()));
}

void TBrowseGridPage::LoadLayout()
{
    TBasePage::LoadLayout();
    if (IApplicationServices *data = ApplicationServices(); data && !m_layoutName.isEmpty())
        data->LoadGridLayout(m_grid, m_layoutName, m_layoutNoun, m_layoutRevision, m_revisionSetting);
}

void TBrowseGridPage::SaveLayout()
{
    TBasePage::SaveLayout();
    if (IApplicationServices *data = ApplicationServices(); data && !m_layoutName.isEmpty())
        data->SaveGridLayout(m_grid, m_layoutName, m_layoutRevision, m_revisionSetting);
}

void TBrowseGridPage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    m_searchPanel->UpdateAppearance();
}

void TBrowseGridPage::Print()
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    m_link->SetReportTitle(m_reportTitle);
    data->PreviewReport(m_link.get(), true, true);
}

bool TBrowseGridPage::CanPrint()
{
    IApplicationServices *data = ApplicationServices();
    // The login result may be null, which rules out printing just as a login without editing
    // rights does.
    const kxLoginResult19 *login = data ? data->GetSessionManager()->LoginResult() : nullptr;
    return login && login->CanEdit;
}

void TBrowseGridPage::CopySelection()
{
    // The focus decides what is copied: the grid's rows while its view has it, otherwise whatever
    // the base page copies. CanCopy follows the same split.
    if (m_grid->View()->hasFocus())
        m_grid->CopySelectedRows();
    else
        TBasePage::CopySelection();
}

bool TBrowseGridPage::CanCopy()
{
    return m_grid->View()->hasFocus() || TBasePage::CanCopy();
}

void TBrowseGridPage::Search()
{
    m_searchPanel->FocusSearch();
}

bool TBrowseGridPage::eventFilter(QObject *watched, QEvent *event)
{
    // The active page must be this very object, so a frame hosted inside another page needs a test
    // of its own. The event goes on to the base class in either case.
    if (watched == m_grid && event->type() == QEvent::Resize && MainForm() && MainForm()->GetActivePage() == this)
        UpdateWatermark();
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
