/*
 * Switches between a grid of vehicle folders and an embedded installs frame that shows one vehicle
 * folder or project. ShowYear and ShowOtherFolders refill the grid through ShowRows; a double
 * click, or a call from outside, goes to ShowVehicleFolder, which loads the frame before bringing
 * its page to the front. The full folder path travels in a hidden grid column, so a row leads to
 * its folder without a second lookup. Layout and customization of the grid depend on the
 * application services, and those steps are skipped or turned off without them.
 */
#include "fInstalls.h"

#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "fInstallCategories.h"
#include "fInstallsBase.h"
#include "fMain.h"
#include "uApplicationServices.h"
#include "uBrowserFrames.h"
#include "uCustomInstalls.h"
#include "uGridViews.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"

#include <QEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

namespace {

const QString InstallsLayoutName = QStringLiteral("Installs");
const QString InstallsLayoutRevision = QStringLiteral("{6B16621E-388B-47BA-9CA0-64BED14273AB}");
const QString InstallsRevisionSetting = QStringLiteral("InstallsViewRevision");
constexpr int FolderImage = 37;

} // namespace

// Both pages are built once and stay in the stack; later calls only change their content and which
// one is current.
TInstallsPage::TInstallsPage(QWidget *owner)
    : TBasePage(owner), m_pageControl(new QStackedWidget(this)), m_foldersPage(new QWidget),
      m_viewPage(new QWidget), m_grid(new DataGrid), m_model(new QStandardItemModel(0, 3, this))
{
    setObjectName(QStringLiteral("InstallsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageControl);

    m_foldersPage->setObjectName(QStringLiteral("FoldersPage"));
    auto *foldersLayout = new QVBoxLayout(m_foldersPage);
    foldersLayout->setContentsMargins(0, 0, 0, 0);
    foldersLayout->addWidget(m_grid);
    m_grid->View()->setObjectName(QStringLiteral("InstallsView"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Modified"),
                                        QStringLiteral("Folder")});
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetModel(m_model);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnAutoWidth(true);
    // Hidden but needed: the double click reads the folder path from this column.
    m_grid->SetColumnVisible(FolderColumn, false);
    m_grid->SortByColumn(NameColumn, Qt::AscendingOrder);
    auto *delegate = new TGridHighlightDelegate(m_grid);
    delegate->SetHighlightColumns({NameColumn});
    delegate->SetRightEdgeLines(true);
    // Only the name column gets the folder picture; -1 means no icon.
    delegate->SetIconProvider([](int, int column, bool) { return column == NameColumn ? FolderImage : -1; });
    m_grid->installEventFilter(this);
    connect(m_grid->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view's row follows the sort order, so it is mapped back to the model's row before
        // the item is read. A negative row belongs to no item and is ignored.
        const int row = m_grid->SourceRow(index.row());
        if (row >= 0)
            ShowVehicleFolder(m_model->item(row, FolderColumn)->text());
    });
    m_pageControl->addWidget(m_foldersPage);

    m_viewPage->setObjectName(QStringLiteral("ViewPage"));
    auto *viewLayout = new QVBoxLayout(m_viewPage);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_installFrame = new TInstallsBase(m_viewPage);
    m_installFrame->setObjectName(QStringLiteral("InstallFrame"));
    viewLayout->addWidget(m_installFrame);
    m_pageControl->addWidget(m_viewPage);

    m_installFrame->SetCategoriesFrame(InstallCategoriesFrame());
}

TInstallsPage::~TInstallsPage() = default;

void TInstallsPage::ShowRows(int year)
{
    // Rows are removed rather than the model cleared, which would take the header labels with
    // them. Without services the grid simply stays empty.
    m_model->removeRows(0, m_model->rowCount());
    IApplicationServices *data = ApplicationServices();
    if (data) {
        for (const TVehicleFolderRow &row : VehicleFolderRows(data->GetInstallsFolder(), year)) {
            auto *updated = new QStandardItem;
            // Set as data rather than as item text, so the value keeps its own type.
            updated->setData(row.Modified, Qt::DisplayRole);
            m_model->appendRow({new QStandardItem(row.Name), updated, new QStandardItem(row.Folder)});
        }
    }
    // The rows were appended in the order they were delivered; this puts them back into the grid's
    // sort order.
    m_grid->Resort();
    m_pageControl->setCurrentWidget(m_foldersPage);
    UpdateWatermark();
}

void TInstallsPage::ShowYear(int year)
{
    ShowRows(year);
}

void TInstallsPage::ShowOtherFolders()
{
    // -1 asks for the folders that are named by no year.
    ShowRows(-1);
}

void TInstallsPage::ShowVehicleFolder(const QString &vehicleFolder)
{
    m_installFrame->ShowProjects(vehicleFolder);
    m_pageControl->setCurrentWidget(m_viewPage);
    TInstallCategoriesFrame *frame = InstallCategoriesFrame();
    if (!frame)
        return;
    for (const TProjectFolder &entry : frame->VehicleFolders()) {
        // The entries' paths are compared as whole strings, hence the delimiter added to the
        // argument. An entry without a tree node cannot be selected and is passed over.
        if (entry.Path.compare(WithTrailingDelimiter(vehicleFolder), Qt::CaseInsensitive) == 0 && entry.Node) {
            frame->CategoryTree()->SelectItem(entry.Node);
            break;
        }
    }
}

void TInstallsPage::ShowProject(const QString &projectFolder)
{
    m_installFrame->ShowProject(projectFolder);
    m_pageControl->setCurrentWidget(m_viewPage);
}

void TInstallsPage::UpdateWatermark()
{
    SetGridWatermark(m_grid, WatermarkPicture);
}

void TInstallsPage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm())
        form->SetActiveNavigationGroup(QStringLiteral("InstallsGroup"));
    UpdateWatermark();
}

void TInstallsPage::ApplySettings()
{
    TBasePage::ApplySettings();
    IApplicationServices *data = ApplicationServices();
    // Without services customization is off, as it is when the setting is off.
    SetGridCustomization(m_grid, data && AdvancedGridsSetting.Get(*data->GetSettings()));
}

void TInstallsPage::LoadLayout()
{
    TBasePage::LoadLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(m_grid, InstallsLayoutName, QStringLiteral("custom install"), InstallsLayoutRevision, InstallsRevisionSetting);
}

// Saves only while advanced grids are on, whereas LoadLayout loads whatever the setting says.
void TInstallsPage::SaveLayout()
{
    TBasePage::SaveLayout();
    IApplicationServices *data = ApplicationServices();
    if (data && AdvancedGridsSetting.Get(*data->GetSettings()))
        data->SaveGridLayout(m_grid, InstallsLayoutName, InstallsLayoutRevision, InstallsRevisionSetting);
}

bool TInstallsPage::eventFilter(QObject *watched, QEvent *event)
{
    // A resize matters only while this page is the active one; PageActivated sets the watermark
    // again when the page comes back.
    if (watched == m_grid && event->type() == QEvent::Resize && MainForm() && MainForm()->GetActivePage() == this)
        UpdateWatermark();
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
