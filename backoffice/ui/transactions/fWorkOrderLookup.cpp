/*
 * Runs a dialog that lists the open work orders of a date range and lets one be picked. A refresh
 * has the scheduling data load the sales orders between the two dates, then FillGrid turns those
 * still open into grid rows through the Columns table. The rows hold cell values, not orders: a
 * pick is known by the TxnId in its row and looked up again in the scheduling data's list. The
 * constructor sets the dates, wires the actions and runs the first refresh, so the dialog opens
 * filled. OkActionUpdate keeps Ok tied to the focused row throughout.
 */
#include "fWorkOrderLookup.h"
#include "ui_fWorkOrderLookup.h"

#include "FormFitter.h"
#include "dmScheduling.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "uColumnTable.h"
#include "uCustomerAddress.h"
#include "uDisabledBeep.h"
#include "uGridViews.h"
#include "uQBSalesOrders.h"
#include "widgets/DataGrid.h"
#include "widgets/TaskDialog.h"
#include "widgets/TypedDateEdit.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace korv {

namespace {

// "True" and "TRUE" pass as well; anything else, such as "1" or an empty text, counts as false.
bool IsTrue(const QString &text)
{
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// A date without its time of midnight; none where the text holds none.
QVariant DateValue(const QString &iso)
{
    // "2024-03-05" and "2024-03-05T00:00:00" both parse to midnight and come back as a plain date,
    // while "2024-03-05T14:30:00" keeps its time.
    const QDateTime value = QDateTime::fromString(iso, Qt::ISODate);
    // The empty variant leaves the cell blank instead of showing a made-up date.
    if (!value.isValid())
        return {};
    return value.time() == QTime(0, 0) ? QVariant(value.date()) : QVariant(value);
}

// Amounts with their cents.
class TMoneyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        // Only doubles get the two decimals, so 108.5 shows as 108.50 in a locale with a decimal
        // point; a value of another type keeps its usual text.
        return value.typeId() == QMetaType::Double ? locale.toString(value.toDouble(), 'f', 2)
                                                   : QStyledItemDelegate::displayText(value, locale);
    }
};

// An order with its addresses read.
struct TOrderRow {
    // A reference, not a copy: the row must not outlive the order in the list. FillGrid builds one
    // for each order it lists and drops it within the same loop pass.
    const TibqSalesOrder &Order;
    TQBAddressFields Bill, Ship;

    QString Field(const char *name) const { return Order.Property(QString::fromLatin1(name)); }
    bool Flag(const char *name) const { return IsTrue(Field(name)); }
    // Turns cents into a double, 12345 into 123.45, which is also the type TMoneyDelegate looks
    // for.
    double Money(const char *name) const { return double(Order.Cents(QString::fromLatin1(name))) / 100.0; }
};

// Amounts in cents, the money columns with their cents; the address columns
// hold lines 2 and 3, as line 1 repeats the customer's name.
using F = TWorkOrderLookupForm;
using C = TListColumn<TOrderRow>;
using R = const TOrderRow &;
// The constructor sets the form's HelpContext property with its own literal 42, so a change here
// does not reach it.
constexpr int WorkOrderLookupHelpContext = 42;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
// One entry for each TColumn value, pairing a header with the function that reads its cell from a
// TOrderRow. The "Work Order Id" entry holds the TxnId, which FocusedTxnId reads back as text to
// identify the order, so it has to keep yielding the bare id.
constexpr C Columns[] = {
    {F::TransactionDateColumn, "Transaction Date", [](R r) { return DateValue(r.Field("TransactionDate")); }},
    {F::CustomerIdColumn, "Customer Id", [](R r) -> QVariant { return r.Field("CustomerId"); }, false},
    {F::CustomerNameColumn, "Customer", [](R r) -> QVariant { return r.Field("CustomerName"); }},
    {F::RefNumberColumn, "Work Order Number", [](R r) -> QVariant { return r.Field("RefNumber"); }},
    {F::CustomerMessageIdColumn, "Customer Message Id", [](R r) -> QVariant { return r.Field("CustomerMessageId"); },
     false},
    {F::CustomerMessageNameColumn, "Customer Message",
     [](R r) -> QVariant { return r.Field("CustomerMessageName"); }, false},
    {F::SalesOrderNumberColumn, "Work Order Id", [](R r) -> QVariant { return r.Field("TxnId"); }, false},
    {F::AmountColumn, "Amount", [](R r) -> QVariant { return r.Order.Cents(QStringLiteral("Amount")); }, false},
    {F::BillingAddress1Column, "Address 1", [](R r) -> QVariant { return r.Bill.Addr[1]; }, false},
    {F::BillingAddress2Column, "Address 2", [](R r) -> QVariant { return r.Bill.Addr[2]; }, false},
    {F::BillingCityColumn, "City", [](R r) -> QVariant { return r.Bill.City; }, false},
    {F::BillingStateColumn, "State", [](R r) -> QVariant { return r.Bill.State; }, false},
    {F::BillingPostalCodeColumn, "Postal Code", [](R r) -> QVariant { return r.Bill.PostalCode; }, false},
    {F::BillingCountryColumn, "Country", [](R r) -> QVariant { return r.Bill.Country; }, false},
    {F::DueDateColumn, "Due Date", [](R r) { return DateValue(r.Field("DueDate")); }, false},
    {F::FullyInvoicedColumn, "Fully Invoiced", [](R r) -> QVariant { return r.Flag("IsFullyInvoiced"); }, false},
    {F::ManuallyClosedColumn, "Manually Closed", [](R r) -> QVariant { return r.Flag("IsManuallyClosed"); }, false},
    {F::ToBePrintedColumn, "To Be Printed", [](R r) -> QVariant { return r.Flag("IsToBePrinted"); }, false},
    {F::MemoColumn, "Memo", [](R r) -> QVariant { return r.Field("Memo"); }, false},
    {F::PONumberColumn, "PO Number", [](R r) -> QVariant { return r.Field("PONumber"); }, false},
    {F::SalesRepIdColumn, "Sales Rep Id", [](R r) -> QVariant { return r.Field("SalesRepId"); }, false},
    {F::SalesRepNameColumn, "Sales Rep", [](R r) -> QVariant { return r.Field("SalesRepName"); }, false},
    C{F::SalesTaxTotalColumn, "Sales Tax Total", [](R r) -> QVariant { return r.Money("SalesTaxTotal"); }}.Aligned(
        Right),
    {F::ShipDateColumn, "Ship Date", [](R r) { return DateValue(r.Field("ShipDate")); }, false},
    {F::ShipMethodIdColumn, "Ship Method Id", [](R r) -> QVariant { return r.Field("ShipMethodId"); }, false},
    {F::ShipMethodNameColumn, "Ship Method", [](R r) -> QVariant { return r.Field("ShipMethodName"); }, false},
    {F::ShippingAddress1Column, "Address 1", [](R r) -> QVariant { return r.Ship.Addr[1]; }, false},
    {F::ShippingAddress2Column, "Address 2", [](R r) -> QVariant { return r.Ship.Addr[2]; }, false},
    {F::ShippingCityColumn, "City", [](R r) -> QVariant { return r.Ship.City; }, false},
    {F::ShippingStateColumn, "State", [](R r) -> QVariant { return r.Ship.State; }, false},
    {F::ShippingPostalCodeColumn, "Postal Code", [](R r) -> QVariant { return r.Ship.PostalCode; }, false},
    {F::ShippingCountryColumn, "Country", [](R r) -> QVariant { return r.Ship.Country; }, false},
    C{F::SubtotalColumn, "Subtotal", [](R r) -> QVariant { return r.Money("Subtotal"); }}.Aligned(Right),
    C{F::TotalColumn, "Total",
      [](R r) -> QVariant {
          // Adds the two amounts in cents and divides once: 10000 and 825 make 10825, so the cell
          // holds 108.25.
          return double(r.Order.Cents(QStringLiteral("Subtotal")) + r.Order.Cents(QStringLiteral("SalesTaxTotal"))) /
                 100.0;
      }}
        .Aligned(Right),
    {F::TaxItemIdColumn, "Tax Item Id", [](R r) -> QVariant { return r.Field("TaxItemId"); }, false},
    {F::TaxItemNameColumn, "Tax Item", [](R r) -> QVariant { return r.Field("TaxItemName"); }, false},
    {F::TermsIdColumn, "Terms Id", [](R r) -> QVariant { return r.Field("TermsId"); }, false},
    {F::TermsNameColumn, "Terms", [](R r) -> QVariant { return r.Field("TermsName"); }, false},
};
// Cells are addressed by their TColumn value, so a column added to the enum but not to the table,
// or the other way round, must stop the build rather than shift the cells.
static_assert(std::size(Columns) == F::ColumnCount && ColumnsInOrder(Columns));

} // namespace

TWorkOrderLookupForm::TWorkOrderLookupForm(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TWorkOrderLookupForm>()),
      m_model(new QStandardItemModel(0, ColumnCount, this)), m_refreshAction(new QAction(QStringLiteral("Refresh"), this)),
      m_okAction(new QAction(QStringLiteral("Ok"), this)), m_cancelAction(new QAction(QStringLiteral("Cancel"), this))
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    setObjectName(QStringLiteral("WorkOrderLookupForm"));
    setWindowTitle(QStringLiteral("Work Order Lookup"));
    setProperty("HelpContext", 42);
    resize(760, 440);
    // A press while a refresh keeps the form disabled only beeps.
    new TDisabledBeep(this);

    m_ui->setupUi(this);
    const Ui::TWorkOrderLookupForm &ui = *m_ui;
    m_fromDate = ui.FromDateEdit;
    m_toDate = ui.ToDateEdit;
    // Both edits come from setupUi, so this cannot move above it.
    for (QDateEdit *edit : {m_fromDate, m_toDate})
        OpenCalendarByKeys(edit);
    m_grid = ui.SalesOrderGrid;
    m_okButton = ui.OkButton;
    // The buttons only trigger actions, so a click and a call through the action accessors take
    // the same path.
    connect(ui.RefreshButton, &QPushButton::clicked, m_refreshAction, &QAction::trigger);

    m_refreshAction->setObjectName(QStringLiteral("RefreshAction"));
    m_okAction->setObjectName(QStringLiteral("OkAction"));
    m_cancelAction->setObjectName(QStringLiteral("CancelAction"));
    connect(m_refreshAction, &QAction::triggered, this, [this] { RefreshActionExecute(); });
    connect(m_okAction, &QAction::triggered, this, [this] {
        // The Ok button and a double click in the grid both end here; the check keeps the dialog
        // from closing with mrOk while no order is focused.
        if (m_okAction->isEnabled())
            done(mrOk);
    });
    connect(m_cancelAction, &QAction::triggered, this, [this] { done(mrCancel); });

    // The header comes from the same table as the cells, which keeps captions and values in step.
    SetColumnHeader(*m_model, TColumnTable<TOrderRow>(Columns));
    m_grid->SetModel(m_model);
    m_grid->SetEditable(false);
    m_grid->SetRowSelect(true);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SetSortingEnabled(true);
    HideColumnsNotShown(*m_grid->View(), TColumnTable<TOrderRow>(Columns));
    QTableView *view = m_grid->View();
    // A view does not take ownership of its column delegates, so the view is made the parent to
    // have this one deleted with it. One instance serves the three money columns.
    auto *money = new TMoneyDelegate(view);
    for (int column : {int(SalesTaxTotalColumn), int(SubtotalColumn), int(TotalColumn)})
        view->setItemDelegateForColumn(column, money);
    connect(view, &QTableView::doubleClicked, this, [this] { m_okAction->trigger(); });
    // Comes after SetModel, as setting a view's model gives it a new selection model and an
    // earlier connection could be left on the old one.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OkActionUpdate(); });
    // Rows can come and go without the user moving the focus, so Ok is also checked again whenever
    // the sorted rows change.
    connect(m_grid->Proxy(), &QAbstractItemModel::modelReset, this, [this] { OkActionUpdate(); });
    connect(m_grid->Proxy(), &QAbstractItemModel::rowsInserted, this, [this] { OkActionUpdate(); });
    connect(m_grid->Proxy(), &QAbstractItemModel::rowsRemoved, this, [this] { OkActionUpdate(); });

    connect(m_okButton, &QPushButton::clicked, m_okAction, &QAction::trigger);
    connect(ui.CancelButton, &QPushButton::clicked, m_cancelAction, &QAction::trigger);
    ConnectHelpButton(ui.HelpButton, [] { return WorkOrderLookupHelpContext; });
    setSizeGripEnabled(true);

    SetVistaFonts(this);
    const QDate today = QDate::currentDate();
    // The range opens as the last month up to today. addMonths settles on the last valid day: from
    // 31 March it gives 28 or 29 February.
    m_fromDate->setDate(today.addMonths(-1));
    m_toDate->setDate(today);
    OkActionUpdate();
    // Reads the dates set above and fills the grid built above, so it comes last. An error raised
    // while loading leaves the constructor, and no dialog is created.
    RefreshActionExecute();
}

// Defaulted here because the header only forward declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TWorkOrderLookupForm::~TWorkOrderLookupForm() = default;

void TWorkOrderLookupForm::RefreshActionExecute()
{
    const BusyCursorScope busy;
    setEnabled(false);
    // Enables the form again on every way out, also when loading throws; a plain call at the end
    // would then be skipped and leave the dialog dead.
    struct Enable {
        QWidget *form;
        ~Enable() { form->setEnabled(true); }
    } enable{this};
    TSchedulingData *data = SchedulingData();
    // The orders land in the scheduling data's own list, which FillGrid and GetSelectedOrder then
    // read; nothing is returned here.
    data->PopulateSalesOrders(ToDateTime(m_fromDate->date().startOfDay()), ToDateTime(m_toDate->date().startOfDay()));
    FillGrid();
}

void TWorkOrderLookupForm::FillGrid()
{
    QTableView *view = m_grid->View();
    // Holds back repainting while the rows are replaced one by one.
    view->setUpdatesEnabled(false);
    // Removes the rows but keeps the columns and their headers, which clear() would drop too.
    m_model->setRowCount(0);
    const TQBSalesOrderList *orders = SchedulingData()->GetSalesOrders();
    for (int i = 0; i < orders->Count(); ++i) {
        const TibqSalesOrder &order = *orders->GetItem(i);
        const bool invoiced = IsTrue(order.Property(QStringLiteral("IsFullyInvoiced")));
        const bool closed = IsTrue(order.Property(QStringLiteral("IsManuallyClosed")));
        // Either flag alone takes an order off the list: one closed by hand but not invoiced is
        // skipped. A flag whose text is empty counts as not set, so that order stays.
        if (invoiced || closed)
            continue;
        const TOrderRow row{order, AddressFromXml(order.Property(QStringLiteral("BillingAddress"))),
                            AddressFromXml(order.Property(QStringLiteral("ShippingAddress")))};
        m_model->appendRow(ColumnItems(TColumnTable<TOrderRow>(Columns), row));
    }
    // Sorts before the focus is set, so that the focus goes to the first row in the new order.
    // Each refresh thereby replaces a sorting chosen by the user.
    m_grid->SortByColumn(TransactionDateColumn, Qt::DescendingOrder);
    view->setUpdatesEnabled(true);
    FocusFirstDataRow(m_grid);
    SetGridWatermark(m_grid, 5);
    // Needed for an empty result too, where no row is left to focus and Ok has to be off.
    OkActionUpdate();
}

QString TWorkOrderLookupForm::FocusedTxnId() const
{
    const QModelIndex current = m_grid->View()->currentIndex();
    if (!current.isValid())
        return QString();
    // The view shows sorted rows, so its row 0 may be row 7 of the model; the id must be read from
    // the model's row. A negative answer is treated as no focused order.
    const int source = m_grid->SourceRow(current.row());
    if (source < 0)
        return QString();
    return m_model->item(source, SalesOrderNumberColumn)->text();
}

void TWorkOrderLookupForm::OkActionUpdate()
{
    // An order without a TxnId cannot be looked up later, so an empty id disables Ok just as a
    // missing focus does.
    const bool enabled = !FocusedTxnId().isEmpty();
    m_okAction->setEnabled(enabled);
    // The button is joined to the action only by its click and does not follow the action's state,
    // so both are set.
    m_okButton->setEnabled(enabled);
}

TibqSalesOrder *TWorkOrderLookupForm::GetSelectedOrder() const
{
    const QString txnId = FocusedTxnId();
    if (txnId.isEmpty())
        return nullptr;
    TQBSalesOrderList *orders = SchedulingData()->GetSalesOrders();
    // Searches by id because grid rows and list positions differ: closed orders are left out and
    // the rows are sorted. An id the list does not hold gives null, so callers must check even
    // after Ok.
    const int index = orders->IndexOfTxnID(txnId);
    return index < 0 ? nullptr : orders->GetItem(index);
}

} // namespace korv
