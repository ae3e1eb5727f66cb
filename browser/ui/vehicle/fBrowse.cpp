/*
 * Lists the vehicles of one chosen make in a grid grouped by model and keeps its focus in step
 * with the program's selected vehicle. Choosing a make loads its browse data if needed, sorts the
 * rows into m_rows and copies them in the same order into m_model, so a model row number is also
 * an index into m_rows. Moving the focus stores the vehicle in the browser state and dispatches
 * VehicleSelectedCode; the same code coming in moves the focus here. m_updating is set while
 * outside changes are applied, so they are not sent out again.
 */
#include "fBrowse.h"

#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uGridViews.h"
#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"
#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "widgets/ImageManifest.h"
#include "widgets/ReportLink.h"
#include "fMain.h"
#include "kxCommon_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicleList.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uVehiclePageHelpers.h"
#include "uVehicleSelectors.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korv {
namespace {

constexpr int WatermarkIndex = 10;
constexpr int BrowseHelpImageIndex = 28;
constexpr int BrowseHelpContext = 12;
// Loading and saving the layout must pass the same name, revision and setting.
const QString LayoutName = QStringLiteral("Vehicle");
const QString LayoutRevision = QStringLiteral("{FF89AD46-4C40-4BCE-ACA1-12E9A1006EEE}");
const QString RevisionSetting = QStringLiteral("BrowseViewRevision");

// Model ascending, year descending, body type and trim ascending: the
// order within a model group when the user has not sorted otherwise.
bool BrowseOrder(const TVehicleBrowseRow &a, const TVehicleBrowseRow &b)
{
    if (int order = QString::compare(a.Model, b.Model); order != 0)
        return order < 0;
    // The comparison is reversed for the year alone: within one model, 2020 comes before 2018.
    if (a.Year != b.Year)
        return a.Year > b.Year;
    if (int order = QString::compare(a.BodyType, b.BodyType); order != 0)
        return order < 0;
    // Rows equal in all four fields compare as not less either way, which std::stable_sort
    // requires; they stay in the order they were collected.
    return QString::compare(a.TrimLevel, b.TrimLevel) < 0;
}

// Stores the variant itself rather than its text, so that a sort can compare numbers as numbers: 9
// comes before 10, while the text "10" would come before "9". The item has no owner until
// appendRow hands it to the model.
QStandardItem *Cell(const QVariant &value)
{
    auto *item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setEditable(false);
    return item;
}

} // namespace

TBrowsePage::TBrowsePage(QWidget *owner)
    : TBasePage(owner), m_headerPanel(new QFrame(this)), m_makeLabel(new QLabel(QStringLiteral("Vehicle Make:"))),
      m_helpButton(new QToolButton), m_makes(new TSelectorLevel(QStringLiteral("MakeComboBox"),
                                                                 QStringLiteral("Vehicle Make:"), QString(), this)),
      m_grid(new DataGrid(this)), m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_reportLink(std::make_unique<TGridReportLink>(QStringLiteral("VehicleBrowseLink"))),
      m_receiver(std::make_unique<TkxMessageReceiver>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    m_headerPanel->setFrameShape(QFrame::NoFrame);
    m_headerPanel->setAutoFillBackground(true);
    m_headerPanel->setBackgroundRole(QPalette::Midlight);
    auto *header = new QHBoxLayout(m_headerPanel);
    header->setContentsMargins(8, 4, 4, 5);
    m_makeLabel->setObjectName(QStringLiteral("Label1"));
    header->addWidget(m_makeLabel);
    auto *box = new QComboBox(m_headerPanel);
    box->setObjectName(QStringLiteral("MakeComboBox"));
    box->setMinimumWidth(220);
    m_makeLabel->setBuddy(box);
    m_makes->AttachBox(box);
    box->installEventFilter(this);
    header->addWidget(box);
    header->addStretch(1);
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    m_helpButton->setToolTip(QStringLiteral("Display context sensitive help"));
    m_helpButton->setIcon(Images16().Icon(BrowseHelpImageIndex));
    m_helpButton->setAutoRaise(true);
    header->addWidget(m_helpButton);
    layout->addWidget(m_headerPanel);
    ConnectHelpButton(m_helpButton, [] { return BrowseHelpContext; });

    // The captions are matched to the columns by position, so their order has to follow the column
    // constants, as does the list of cells in LoadMakeVehicles.
    const char *captions[ColumnCount] = {"Vehicle Id",   "Model",   "Year",         "Body Type",     "Trim Level",
                                         "Chassis",      "Date Created", "Date Modified", "Model Id", "Body Type Id"};
    for (int column = 0; column < ColumnCount; ++column) {
        m_model->setHeaderData(column, Qt::Horizontal, QString::fromLatin1(captions[column]));
        const bool idColumn = column == VehicleIdColumn || column == ModelIdColumn || column == BodyTypeIdColumn;
        m_model->setHeaderData(column, Qt::Horizontal, idColumn, DataGrid::NotCustomizableRole);
    }
    m_grid->setObjectName(QStringLiteral("BrowseGrid"));
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SortByColumn(YearColumn, Qt::DescendingOrder);
    m_grid->GroupByColumn(ModelColumn);
    // The trim shows as a line under each row.
    m_grid->SetPreviewColumn(TrimLevelColumn);
    (new TGridHighlightDelegate(m_grid))->SetRightEdgeLines(true);
    // The model is already shown by the grouping, and the ids serve the code only. The chassis
    // column starts hidden; LoadMakeVehicles shows it when a make has both sides.
    for (int column : {VehicleIdColumn, ModelColumn, ChassisColumn, ModelIdColumn, BodyTypeIdColumn})
        m_grid->SetColumnVisible(column, false);
    // The Year filter lists the newest year first.
    m_grid->SetFilterValuesHook([](int column, QStringList &values) {
        if (column == YearColumn)
            std::reverse(values.begin(), values.end());
    });
    m_grid->View()->installEventFilter(this);
    // This binds to the selection model the view has now. Qt gives a view a new one when its model
    // is replaced, so replacing it later would cut this connection.
    connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TBrowsePage::SelectFocusedVehicle);
    connect(m_grid->View(), &QTableView::doubleClicked, this, [](const QModelIndex &) { RunDisplayInfoAction(); });
    layout->addWidget(m_grid, 1);

    TPrinterPage &page = m_reportLink->PrinterPage();
    page = TPrinterPage();  // letter, half-inch margins, 0.2 inch header and footer
    m_reportLink->SetComponent(m_grid);

    connect(m_makes, &TSelectorLevel::Changed, this, &TBrowsePage::MakeComboBoxPropertiesChange);
    // The handler is set before the receiver is registered below, so no message can find it empty.
    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        HandleDispatchedMessage(code, object);
    };
    AssignEditPopups(this);
    ApplicationServices()->GetMessageDispatcher()->AddReceiver(m_receiver.get());
    UpdateAppearance();
    FillMakes();
}

TBrowsePage::~TBrowsePage()
{
    // The handler captures this page, so the receiver is destroyed first, while the other members
    // and the child widgets still exist.
    m_receiver.reset();
}

QComboBox *TBrowsePage::MakeComboBox() const
{
    // Gives null when no box is attached, which is why callers test the result.
    return m_makes->Boxes().value(0);
}

void TBrowsePage::PageActivated()
{
    TBasePage::PageActivated();
    // Vehicle messages are ignored while the page is inactive, so the focus catches up with the
    // current selection here.
    SyncToVehicle(BrowserState()->GetSelectedVehicle());
    if (!ApplicationServices()->IsDestroying() && MakeComboBox())
        MakeComboBox()->setFocus();
    UpdateWatermark();
}

void TBrowsePage::ApplySettings()
{
    TBasePage::ApplySettings();
    const bool advanced = ApplicationServices()->GetSettings()->GetBoolean(QStringLiteral("AdvancedGrids"), false);
    SetGridCustomization(m_grid, advanced);
    SetGridPopupMenuEnabled(m_grid, advanced);
}

void TBrowsePage::LoadLayout()
{
    TBasePage::LoadLayout();
    ApplicationServices()->LoadGridLayout(m_grid, LayoutName, QStringLiteral("vehicle"), LayoutRevision, RevisionSetting);
}

void TBrowsePage::SaveLayout()
{
    TBasePage::SaveLayout();
    ApplicationServices()->SaveGridLayout(m_grid, LayoutName, LayoutRevision, RevisionSetting);
}

void TBrowsePage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    // The 9 pixels are the header layout's top and bottom margins, 4 + 5: a box 24 pixels high
    // gives a panel of 33.
    if (QComboBox *box = MakeComboBox())
        m_headerPanel->setFixedHeight(box->sizeHint().height() + 9);
}

void TBrowsePage::Print()
{
    TBasePage::Print();
    const QString title = QStringLiteral("Vehicle Browse");
    m_reportLink->SetReportTitle(title);
    ApplicationServices()->PreviewReport(m_reportLink.get(), true, true);
}

bool TBrowsePage::CanPrint()
{
    const kxLoginResult19 *login = ApplicationServices()->GetSessionManager()->LoginResult();
    return login && login->CanEdit;
}

void TBrowsePage::RefreshPage()
{
    // Rebuilds the rows of the chosen make. The browse data itself is loaded again only if the
    // make is no longer marked as loaded.
    MakeComboBoxPropertiesChange();
}

void TBrowsePage::CopySelection()
{
    if (m_grid->View()->hasFocus())
        m_grid->CopySelectedRows();
    else
        TBasePage::CopySelection();
}

bool TBrowsePage::CanCopy()
{
    return m_grid->View()->hasFocus() || TBasePage::CanCopy();
}

void TBrowsePage::FillMakes()
{
    BusyCursorScope busy;
    m_makes->BeginUpdate();
    // Ends the update on every way out, including an exception thrown by Load.
    struct Finally {
        TSelectorLevel *level;
        ~Finally() { level->EndUpdate(); }
    } finally{m_makes};
    m_makes->Clear();
    TkxMakeList *makes = ApplicationServices()->GetVehicleList()->GetMakes();
    // The list is shared with the other views: whoever fills it first
    // decides how much of the tree comes with it.
    if (makes->GetCount() == 0)
        makes->Load();
    for (int i = 0; i < makes->GetCount(); ++i) {
        const TkxMake *make = makes->GetItem(i);
        if (make->GetHasVehicles())
            m_makes->AddEntry(make->GetName(), make->GetMakeId());
    }
}

TkxMake *TBrowsePage::ChosenMake() const
{
    const QVariant id = m_makes->ChosenId();
    // Validity tells whether there is a choice at all, so an id of 0 still counts as one.
    return id.isValid() ? FindMake(ApplicationServices()->GetVehicleList(), id.toInt()) : nullptr;
}

void TBrowsePage::MakeComboBoxPropertiesChange()
{
    // Without a chosen make the grid keeps the rows it has.
    if (TkxMake *make = ChosenMake())
        LoadMakeVehicles(make);
}

void TBrowsePage::LoadMakeVehicles(TkxMake *make)
{
    BusyCursorScope busy;
    // The mark sits on the make object, which is shared, so later calls skip the load. It is set
    // last: if LoadBrowse throws, the next call tries again.
    if (!make->GetBrowseLoaded()) {
        make->GetModels()->LoadBrowse();
        ApplicationServices()->GetMessageDispatcher()->Dispatch(ModelsReloadedCode, make, m_receiver.get());
        make->SetBrowseLoaded(1);
    }
    // m_rows must be sorted before the model is filled and not reordered afterwards, because
    // FocusSourceRow and FocusedRow use one row number for both.
    m_rows = CollectMakeVehicles(make);
    std::stable_sort(m_rows.Rows.begin(), m_rows.Rows.end(), BrowseOrder);
    {
        // The rows are in place before the view hears of them, so the
        // focus moves once, to the first row.
        const QSignalBlocker block(m_grid->View()->selectionModel());
        GridGroupingModel *grouping = m_grid->GroupingModel();
        grouping->BeginChange();
        // Declared after the signal blocker and so destroyed before it: EndChange runs while the
        // selection model is still silent.
        struct EndChange {
            GridGroupingModel *grouping;
            ~EndChange() { grouping->EndChange(); }
        } endChange{grouping};
        // Removing the rows keeps the header captions and roles, which clear() would drop.
        m_model->removeRows(0, m_model->rowCount());
        for (const TVehicleBrowseRow &row : std::as_const(m_rows.Rows)) {
            m_model->appendRow({Cell(row.VehicleId), Cell(row.Model), Cell(row.Year), Cell(row.BodyType),
                                Cell(row.TrimLevel), Cell(TVehicleSelectors::ChassisCaption(row.RightHandDrive)),
                                Cell(row.Created), Cell(row.Updated), Cell(row.ModelId), Cell(row.BodyTypeId)});
        }
    }
    const bool both = m_rows.BothSides();
    m_model->setHeaderData(ChassisColumn, Qt::Horizontal, !both, DataGrid::NotCustomizableRole);
    m_grid->SetColumnVisible(ChassisColumn, both);
    m_grid->SetAllGroupsExpanded(true);
    // With no current index left, focusing the first row counts as a change and reaches
    // SelectFocusedVehicle. Loading a make thus selects its first vehicle, unless m_updating is
    // set.
    m_grid->View()->selectionModel()->clear();
    FocusFirstDataRow(m_grid);
    UpdateWatermark();
}

void TBrowsePage::SyncToVehicle(kxVehicle2 *vehicle)
{
    if (!vehicle)
        return;
    // The rollback restores the earlier value rather than false, so a nested guard does not lift
    // the outer one.
    const QScopedValueRollback updating(m_updating, true);
    m_makes->SetText(vehicle->GetMake()->Make);
    // The search comes after the make is set, since a change of make can replace m_rows. If the
    // vehicle is not among the rows, the focus is left alone.
    for (int row = 0; row < m_rows.Rows.size(); ++row) {
        if (m_rows.Rows.at(row).VehicleId == vehicle->VehicleID) {
            FocusSourceRow(row);
            break;
        }
    }
}

void TBrowsePage::FocusSourceRow(int sourceRow)
{
    // Two mappings are needed: from the model row to the sorted and filtered proxy row, then to
    // the row in the grouped view. Source row 4 may be proxy row 2, and it is 2 that RowOfSource
    // takes. A row hidden by a filter has no valid proxy index and cannot be focused.
    const QModelIndex proxyIndex = m_grid->Proxy()->mapFromSource(m_model->index(sourceRow, 0));
    if (!proxyIndex.isValid())
        return;
    GridGroupingModel *grouping = m_grid->GroupingModel();
    int row = grouping->RowOfSource(proxyIndex.row());
    if (row < 0) {
        // Its group is collapsed: open the groups, then find it again.
        grouping->SetAllExpanded(true);
        row = grouping->RowOfSource(proxyIndex.row());
    }
    if (row < 0)
        return;
    QTableView *view = m_grid->View();
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(view->model()->index(row, 0));
}

const TVehicleBrowseRow *TBrowsePage::FocusedRow() const
{
    const QModelIndex current = m_grid->View()->currentIndex();
    if (!current.isValid())
        return nullptr;
    const int sourceRow = m_grid->SourceRow(current.row());
    // A view row that stands for no vehicle is turned away here. The pointer returned below points
    // into m_rows and holds only until the next load replaces the rows.
    if (sourceRow < 0 || sourceRow >= m_rows.Rows.size())
        return nullptr;
    return &m_rows.Rows.at(sourceRow);
}

void TBrowsePage::SelectFocusedVehicle()
{
    if (m_updating)
        return;
    const QVariant makeId = m_makes->ChosenId();
    const TVehicleBrowseRow *row = FocusedRow();
    if (!makeId.isValid() || !row)
        return;
    kxVehicle2 vehicle;
    AssignBrowseRow(vehicle, makeId.toInt(), m_makes->Text(), *row);
    // The browser state is updated before the message goes out, so receivers that read it find the
    // new vehicle. The message carries the address of a local object, so a receiver must copy
    // whatever it wants to keep.
    BrowserState()->GetSelectedVehicle()->Assign(&vehicle);
    ApplicationServices()->GetMessageDispatcher()->Dispatch(VehicleSelectedCode, &vehicle, m_receiver.get());
}

void TBrowsePage::UpdateWatermark()
{
    SetGridWatermark(m_grid, WatermarkIndex);
}

void TBrowsePage::HandleDispatchedMessage(int code, const std::any &object)
{
    if (code == VehicleSelectedCode) {
        kxVehicle2 *vehicle = MessageObject<kxVehicle2>(code, object);
        if (vehicle && IsActivePage(this))
            SyncToVehicle(vehicle);
    } else if (code == ModelsReloadedCode) {
        TkxMake *make = ChosenMake();
        // Compares object addresses, not ids, which works because ChosenMake looks the make up in
        // the shared vehicle list. The null test keeps a message without a make from matching an
        // empty choice.
        if (make && make == MessageObject<TkxMake>(code, object)) {
            // Reloading focuses the first row; the guard keeps that from replacing the program's
            // selected vehicle.
            const QScopedValueRollback updating(m_updating, true);
            LoadMakeVehicles(make);
        }
    }
}

bool TBrowsePage::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the grid does the same as a double click. The event still goes on to the base
    // class.
    if (watched == m_grid->View() && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            RunDisplayInfoAction();
    } else if (watched == MakeComboBox() && event->type() == QEvent::FocusIn) {
        SelectAllLater(MakeComboBox());
    }
    return TBasePage::eventFilter(watched, event);
}

void TBrowsePage::resizeEvent(QResizeEvent *event)
{
    TBasePage::resizeEvent(event);
    // An inactive page can skip this, as PageActivated updates the watermark anyway.
    if (IsActivePage(this))
        UpdateWatermark();
}

} // namespace korv
