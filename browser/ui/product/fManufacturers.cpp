/*
 * Builds a page with a grid of manufacturers, a search panel above it and a contact card beside
 * it. Searching, cancelling a search and refreshing go through RefreshPage to LoadManufacturers,
 * which rebuilds the grid's model from the shared list and the current search text. Moving the
 * focus in the grid then looks the row's manufacturer up in that list by id and fills the card, or
 * hides the details when there is none. RegisterManufacturersPage ties the page and its menu
 * action to the main form. Layout, settings and printing go through the application services and
 * do nothing, or fall back to off, without them.
 */
#include "fManufacturers.h"

#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "MainFormTables.h"
#include "fMain.h"
#include "fManufacturerCard.h"
#include "kxProductStructure.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uBoundGrid.h"
#include "uGridViews.h"
#include "uSearchPanel.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ReportLink.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int WatermarkPicture = 18;
constexpr int ManufacturerIcon = 77;
// These three values go to both LoadLayout and SaveLayout, so that a layout is looked up under the
// same name and revision it was saved with.
const QString ManufacturersLayoutName = QStringLiteral("Manufacturers");
const QString ManufacturersLayoutRevision = QStringLiteral("{7BC2C9CC-EC54-49C1-8DB5-1ABD9B3A2EB3}");
const QString ManufacturersRevisionSetting = QStringLiteral("ManufacturersViewRevision");

} // namespace

// The print link is built from the grid, which works because m_grid is declared before m_printLink
// in the class and so is initialised first. The search and details callbacks capture or target
// this page and use the model, so the model exists before they are set.
TManufacturersPage::TManufacturersPage(QWidget *owner)
    : TBasePage(owner), m_model(new QStandardItemModel(0, ColumnCount, this)), m_grid(new DataGrid),
      m_search(new TSearchPanel), m_header(new GizmoHeader(QStringLiteral("Manufacturer Details"))),
      m_details(new QFrame), m_card(new TManufacturerCard), m_printLink(std::make_unique<TGridReportLink>(
                                                              QStringLiteral("ManufacturerBrowseLink"), m_grid))
{
    setObjectName(QStringLiteral("ManufacturersPage"));
    m_grid->setObjectName(QStringLiteral("ManufacturersGrid"));
    // Captions, column names and the values in LoadManufacturers are three parallel lists in the
    // order of the Column enum. A new column needs an entry at the same place in each, or the
    // cells end up under the wrong heading.
    m_model->setHorizontalHeaderLabels({QStringLiteral("Manufacturer Id"), QStringLiteral("Manufacturer"),
                                        QStringLiteral("Address"), QStringLiteral("Address"), QStringLiteral("City"),
                                        QStringLiteral("Region"), QStringLiteral("Postal Code"),
                                        QStringLiteral("Country"), QStringLiteral("Phone Number"),
                                        QStringLiteral("Fax Number"), QStringLiteral("Website"),
                                        QStringLiteral("Email")});
    // The two address columns share a caption; the layout tells them apart.
    const char *columnNames[ColumnCount] = {"ManufacturerIdColumn", "ManufacturerColumn", "Address1Column",
                                            "Address2Column", "CityColumn", "RegionColumn", "PostalCodeColumn",
                                            "CountryColumn", "PhoneColumn", "FaxColumn", "WebsiteColumn",
                                            "EmailColumn"};
    for (int column = 0; column < ColumnCount; ++column)
        m_model->setHeaderData(column, Qt::Horizontal, QString::fromLatin1(columnNames[column]),
                               DataGrid::ColumnNameRole);
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, false);
    m_highlight = new TGridHighlightDelegate(m_grid);
    m_highlight->SetHighlightColumns({ManufacturerColumn});
    m_highlight->SetIconProvider([](int, int, bool) { return ManufacturerIcon; });
    // This has to follow SetModel: a Qt view gets a new selection model when its model is set, and
    // a connection to the earlier one would not report focus changes in this grid.
    connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TManufacturersPage::ManufacturersViewFocusedRecordChanged);

    m_search->setObjectName(QStringLiteral("SearchPanel"));
    // RefreshPage fills the model before it returns, so the row count read here already tells
    // whether the new text found something.
    m_search->OnSearch = [this](const QString &text) {
        m_searchText = text;
        RefreshPage();
        return m_model->rowCount() > 0;
    };
    m_search->OnCancel = [this] {
        m_searchText.clear();
        RefreshPage();
    };
    // Tells the panel that a search is in effect, which lasts until OnCancel clears the text.
    m_search->ResultsShown = [this] { return !m_searchText.isEmpty(); };

    m_header->setObjectName(QStringLiteral("HeaderPanel"));
    m_header->SetCloseButtonVisible(true);
    m_header->CloseButton()->setToolTip(QStringLiteral("Close"));
    connect(m_header, &GizmoHeader::CloseClicked, this, &TManufacturersPage::HideDetails);
    m_details->setObjectName(QStringLiteral("DetailsPanel"));
    auto *detailsLayout = new QVBoxLayout(m_details);
    detailsLayout->addWidget(m_card);
    detailsLayout->addStretch();

    auto *side = new QWidget;
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    sideLayout->addWidget(m_header);
    sideLayout->addWidget(m_details, 1);
    // The side column is fixed at 24 pixels more than the card's width at this moment, so a card
    // 300 wide gives a column of 324; the grid takes the remaining width.
    side->setFixedWidth(m_card->width() + 24);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_grid, 1);
    body->addWidget(side);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addLayout(body, 1);
    // No manufacturer is focused yet, so the page starts without header and card.
    HideDetails();
}

// Defined here because the header only forward-declares TGridReportLink, and the unique_ptr needs
// the complete type to delete it.
TManufacturersPage::~TManufacturersPage() = default;

// Rebuilds the rows from the list, which must not be null. The service is asked only while the
// list is not marked as loaded; later calls, such as one for each search, just filter what is
// already in memory.
void TManufacturersPage::LoadManufacturers(TkxManufacturerList *list)
{
    {
        BusyCursorScope busy;
        m_grid->setUpdatesEnabled(false);
        // Turns painting back on however the block is left, including by an exception from the
        // load. It is declared after the busy cursor and so is undone before it.
        struct EndUpdate {
            DataGrid *grid;
            ~EndUpdate() { grid->setUpdatesEnabled(true); }
        } endUpdate{m_grid};
        // A refusal leaves the list unloaded, so the next refresh asks again.
        if (!list->Loaded() && list->LoadAll())
            list->SetLoaded(true);
        // Removes the rows but keeps the column captions and names set in the constructor, which
        // clear() would drop as well.
        m_model->setRowCount(0);
        // Both sides are upper-cased and the filter is trimmed, so " bolt " finds "Boltworks" and
        // "Nut and Bolt". A text of blanks only becomes an empty filter and lets every name
        // through.
        const QString filter = m_searchText.trimmed().toUpper();
        for (int i = 0; i < list->GetCount(); ++i) {
            const TkxManufacturer *m = list->GetItem(i);
            if (!filter.isEmpty() && !m->Manufacturer.toUpper().contains(filter))
                continue;
            // A first address line of blanks counts as missing. Because rows are skipped here and
            // by the filter, a grid row is not an index into the list, and ShowDetails has to go
            // by id.
            if (m->Address1.trimmed().isEmpty())
                continue;
            const QVariant values[ColumnCount] = {m->ManufacturerId, m->Manufacturer, m->Address1, m->Address2,
                                                  m->City,           m->Region,       m->PostalCode, m->Country,
                                                  m->Phone,          m->Fax,          m->Website,    m->Email};
            QList<QStandardItem *> row;
            for (const QVariant &value : values) {
                auto *item = new QStandardItem;
                // Storing the variant itself keeps the value's own type, where setText would make
                // it a string.
                item->setData(value, Qt::DisplayRole);
                item->setEditable(false);
                row << item;
            }
            // The model takes ownership of the items.
            m_model->appendRow(row);
        }
        m_highlight->SetSearchText(m_searchText);
    }
    // With no row left to focus, the card of an earlier manufacturer must not stay beside an empty
    // grid.
    if (m_model->rowCount() == 0)
        HideDetails();
    // Runs after the block above, when the grid paints again; a focus change it causes fills the
    // card through ManufacturersViewFocusedRecordChanged.
    FocusFirstDataRow(m_grid);
    UpdateWatermark();
}

void TManufacturersPage::ManufacturersViewFocusedRecordChanged()
{
    // The row is one of m_model, as ShowDetails expects, not a position in the sorted view; a
    // negative value means that no data row is focused.
    const int row = FocusedSourceRow(m_grid);
    if (row >= 0)
        ShowDetails(row);
    else
        HideDetails();
}

void TManufacturersPage::ShowDetails(int row)
{
    TkxManufacturerList *list = ApplicationServices() ? ApplicationServices()->GetManufacturers() : nullptr;
    // The id from the first column links the grid row to the full record. No services, no list or
    // an unknown id all end as index -1 and hide the details.
    const int id = m_model->index(row, ManufacturerIdColumn).data().toInt();
    const int index = list ? list->IndexOfManufacturerId(id) : -1;
    if (index < 0) {
        HideDetails();
        return;
    }
    m_card->Fill(*list->GetItem(index));
    m_card->show();
    m_header->show();
    m_details->show();
}

void TManufacturersPage::HideDetails()
{
    // The card keeps its last contents while hidden; ShowDetails fills it again before showing it.
    m_header->hide();
    m_details->hide();
}

void TManufacturersPage::UpdateWatermark()
{
    SetGridWatermark(m_grid, WatermarkPicture);
}

void TManufacturersPage::PageActivated()
{
    UpdateWatermark();
}

void TManufacturersPage::ApplySettings()
{
    // Without services or a stored setting, customization is off.
    const bool advanced =
        ApplicationServices() && ApplicationServices()->GetSettings()->GetBoolean(QStringLiteral("AdvancedGrids"), false);
    SetGridCustomization(m_grid, advanced);
}

void TManufacturersPage::LoadLayout()
{
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(m_grid, ManufacturersLayoutName, QStringLiteral("manufacturer"), ManufacturersLayoutRevision, ManufacturersRevisionSetting);
}

void TManufacturersPage::SaveLayout()
{
    IApplicationServices *data = ApplicationServices();
    // The layout is stored only while advanced grids are on, the same setting that allows
    // customization; while it is off, the layout saved earlier stays untouched. LoadLayout has no
    // such condition.
    if (data && data->GetSettings()->GetBoolean(QStringLiteral("AdvancedGrids"), false))
        data->SaveGridLayout(m_grid, ManufacturersLayoutName, ManufacturersLayoutRevision, ManufacturersRevisionSetting);
}

void TManufacturersPage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    m_search->UpdateAppearance();
    m_card->UpdateAppearance();
}

void TManufacturersPage::Print()
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    m_printLink->SetReportTitle(QStringLiteral("Manufacturer Browse"));
    // Passes a plain pointer; the page keeps ownership of the link.
    data->PreviewReport(m_printLink.get(), true, false);
}

// Printing needs a login result whose CanEdit is set; before a login the answer is false.
bool TManufacturersPage::CanPrint()
{
    IApplicationServices *data = ApplicationServices();
    return data && data->GetSessionManager()->LoginResult() && data->GetSessionManager()->LoginResult()->CanEdit;
}

void TManufacturersPage::RefreshPage()
{
    // Applies the search text to the shared list again; a list already loaded is not fetched anew.
    if (IApplicationServices *data = ApplicationServices())
        LoadManufacturers(data->GetManufacturers());
}

void TManufacturersPage::CopySelection()
{
    // CanCopy tests the same focus, so the two have to change together: the grid copies its
    // selected rows, and any other focus is left to the base page.
    if (m_grid->View()->hasFocus())
        m_grid->CopySelectedRows();
    else
        TBasePage::CopySelection();
}

bool TManufacturersPage::CanCopy()
{
    return m_grid->View()->hasFocus() || TBasePage::CanCopy();
}

void TManufacturersPage::Search()
{
    m_search->FocusSearch();
}

void RegisterManufacturersPage()
{
    RegisterPage<TManufacturersPage>(QStringLiteral("Manufacturers"), 133);
    RegisterActionHandler({QStringLiteral("ViewManufacturersAction"), [](TMainForm *form) {
                               auto *page = qobject_cast<TManufacturersPage *>(
                                   form->FindPage(&TManufacturersPage::staticMetaObject));
                               // The cast gives null when the form has no such page, and then
                               // nothing is loaded.
                               if (page && ApplicationServices())
                                   page->LoadManufacturers(ApplicationServices()->GetManufacturers());
                           }});
}

} // namespace korv
