#include "fWorkOrderLookup.h"
#include "ui_fWorkOrderLookup.h"

#include "FormFitter.h"
#include "dmScheduling.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uCustomerAddress.h"
#include "uDisabledBeep.h"
#include "uGridViews.h"
#include "uQBSalesOrders.h"
#include "widgets/DataGrid.h"
#include "widgets/TaskDialog.h"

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

struct TColumnInfo {
    const char *Name;
    const char *Caption;
    bool Visible;
};

// In TColumn order.
const TColumnInfo Columns[] = {
    {"TransactionDateColumn", "Transaction Date", true}, {"CustomerIdColumn", "Customer Id", false},
    {"CustomerNameColumn", "Customer", true}, {"RefNumberColumn", "Work Order Number", true},
    {"CustomerMessageIdColumn", "Customer Message Id", false}, {"CustomerMessageNameColumn", "Customer Message", false},
    {"SalesOrderNumberColumn", "Work Order Id", false}, {"AmountColumn", "Amount", false},
    {"BillingAddress1Column", "Address 1", false}, {"BillingAddress2Column", "Address 2", false},
    {"BillingCityColumn", "City", false}, {"BillingStateColumn", "State", false},
    {"BillingPostalCodeColumn", "Postal Code", false}, {"BillingCountryColumn", "Country", false},
    {"DueDateColumn", "Due Date", false}, {"FullyInvoicedColumn", "Fully Invoiced", false},
    {"ManuallyClosedColumn", "Manually Closed", false}, {"ToBePrintedColumn", "To Be Printed", false},
    {"MemoColumn", "Memo", false}, {"PONumberColumn", "PO Number", false},
    {"SalesRepIdColumn", "Sales Rep Id", false}, {"SalesRepNameColumn", "Sales Rep", false},
    {"SalesTaxTotalColumn", "Sales Tax Total", true}, {"ShipDateColumn", "Ship Date", false},
    {"ShipMethodIdColumn", "Ship Method Id", false}, {"ShipMethodNameColumn", "Ship Method", false},
    {"ShippingAddress1Column", "Address 1", false}, {"ShippingAddress2Column", "Address 2", false},
    {"ShippingCityColumn", "City", false}, {"ShippingStateColumn", "State", false},
    {"ShippingPostalCodeColumn", "Postal Code", false}, {"ShippingCountryColumn", "Country", false},
    {"SubtotalColumn", "Subtotal", true}, {"TotalColumn", "Total", true},
    {"TaxItemIdColumn", "Tax Item Id", false}, {"TaxItemNameColumn", "Tax Item", false},
    {"TermsIdColumn", "Terms Id", false}, {"TermsNameColumn", "Terms", false},
};
static_assert(std::size(Columns) == TWorkOrderLookupForm::ColumnCount);

bool IsTrue(const QString &text)
{
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QStandardItem *DateItem(const QString &iso)
{
    auto *item = new QStandardItem;
    const QDateTime value = QDateTime::fromString(iso, Qt::ISODate);
    if (value.isValid())
        item->setData(value.time() == QTime(0, 0) ? QVariant(value.date()) : QVariant(value), Qt::DisplayRole);
    return item;
}

// Amounts with their cents.
class TMoneyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        return value.typeId() == QMetaType::Double ? locale.toString(value.toDouble(), 'f', 2)
                                                   : QStyledItemDelegate::displayText(value, locale);
    }
};

QStandardItem *MoneyItem(qint64 cents)
{
    auto *item = new QStandardItem;
    item->setData(double(cents) / 100.0, Qt::DisplayRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem *BoolItem(bool value)
{
    auto *item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    return item;
}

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
    m_grid = ui.SalesOrderGrid;
    m_okButton = ui.OkButton;
    connect(ui.RefreshButton, &QPushButton::clicked, m_refreshAction, &QAction::trigger);

    m_refreshAction->setObjectName(QStringLiteral("RefreshAction"));
    m_okAction->setObjectName(QStringLiteral("OkAction"));
    m_cancelAction->setObjectName(QStringLiteral("CancelAction"));
    connect(m_refreshAction, &QAction::triggered, this, [this] { RefreshActionExecute(); });
    connect(m_okAction, &QAction::triggered, this, [this] {
        if (m_okAction->isEnabled())
            done(mrOk);
    });
    connect(m_cancelAction, &QAction::triggered, this, [this] { done(mrCancel); });

    QStringList captions;
    for (const TColumnInfo &column : Columns)
        captions << QString::fromLatin1(column.Caption);
    m_model->setHorizontalHeaderLabels(captions);
    m_grid->SetModel(m_model);
    m_grid->SetEditable(false);
    m_grid->SetRowSelect(true);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SetSortingEnabled(true);
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->View()->setColumnHidden(c, !Columns[c].Visible);
    QTableView *view = m_grid->View();
    auto *money = new TMoneyDelegate(view);
    for (int column : {int(SalesTaxTotalColumn), int(SubtotalColumn), int(TotalColumn)})
        view->setItemDelegateForColumn(column, money);
    connect(view, &QTableView::doubleClicked, this, [this] { m_okAction->trigger(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OkActionUpdate(); });
    connect(m_grid->Proxy(), &QAbstractItemModel::modelReset, this, [this] { OkActionUpdate(); });
    connect(m_grid->Proxy(), &QAbstractItemModel::rowsInserted, this, [this] { OkActionUpdate(); });
    connect(m_grid->Proxy(), &QAbstractItemModel::rowsRemoved, this, [this] { OkActionUpdate(); });

    connect(m_okButton, &QPushButton::clicked, m_okAction, &QAction::trigger);
    connect(ui.CancelButton, &QPushButton::clicked, m_cancelAction, &QAction::trigger);
    setSizeGripEnabled(true);

    SetVistaFonts(this);
    const QDate today = QDate::currentDate();
    m_fromDate->setDate(today.addMonths(-1));
    m_toDate->setDate(today);
    OkActionUpdate();
    RefreshActionExecute();
}

TWorkOrderLookupForm::~TWorkOrderLookupForm() = default;

void TWorkOrderLookupForm::RefreshActionExecute()
{
    const BusyCursorScope busy;
    setEnabled(false);
    struct Enable {
        QWidget *form;
        ~Enable() { form->setEnabled(true); }
    } enable{this};
    TSchedulingData *data = SchedulingData();
    data->PopulateSalesOrders(ToDateTime(m_fromDate->date().startOfDay()), ToDateTime(m_toDate->date().startOfDay()));
    FillGrid();
}

void TWorkOrderLookupForm::FillGrid()
{
    QTableView *view = m_grid->View();
    view->setUpdatesEnabled(false);
    m_model->setRowCount(0);
    const TQBSalesOrderList *orders = SchedulingData()->GetSalesOrders();
    for (int i = 0; i < orders->Count(); ++i) {
        const TibqSalesOrder &order = *orders->GetItem(i);
        const bool invoiced = IsTrue(order.Property(QStringLiteral("IsFullyInvoiced")));
        const bool closed = IsTrue(order.Property(QStringLiteral("IsManuallyClosed")));
        if (invoiced || closed)
            continue;
        QList<QStandardItem *> row;
        for (int c = 0; c < ColumnCount; ++c)
            row << nullptr;
        const auto text = [&](int column, const QString &name) { row[column] = new QStandardItem(order.Property(name)); };
        row[TransactionDateColumn] = DateItem(order.Property(QStringLiteral("TransactionDate")));
        text(CustomerIdColumn, QStringLiteral("CustomerId"));
        text(CustomerNameColumn, QStringLiteral("CustomerName"));
        text(RefNumberColumn, QStringLiteral("RefNumber"));
        text(CustomerMessageIdColumn, QStringLiteral("CustomerMessageId"));
        text(CustomerMessageNameColumn, QStringLiteral("CustomerMessageName"));
        text(SalesOrderNumberColumn, QStringLiteral("TxnId"));
        row[AmountColumn] = new QStandardItem;
        row[AmountColumn]->setData(order.Cents(QStringLiteral("Amount")), Qt::DisplayRole);
        const TQBAddressFields bill = AddressFromXml(order.Property(QStringLiteral("BillingAddress")));
        const TQBAddressFields ship = AddressFromXml(order.Property(QStringLiteral("ShippingAddress")));
        const auto address = [&](int first, const TQBAddressFields &fields) {
            // Lines 2 and 3: line 1 repeats the customer's name.
            const QString values[] = {fields.Addr[1], fields.Addr[2], fields.City, fields.State, fields.PostalCode,
                                      fields.Country};
            for (int k = 0; k < 6; ++k)
                row[first + k] = new QStandardItem(values[k]);
        };
        address(BillingAddress1Column, bill);
        address(ShippingAddress1Column, ship);
        row[DueDateColumn] = DateItem(order.Property(QStringLiteral("DueDate")));
        row[FullyInvoicedColumn] = BoolItem(invoiced);
        row[ManuallyClosedColumn] = BoolItem(closed);
        row[ToBePrintedColumn] = BoolItem(IsTrue(order.Property(QStringLiteral("IsToBePrinted"))));
        text(MemoColumn, QStringLiteral("Memo"));
        text(PONumberColumn, QStringLiteral("PONumber"));
        text(SalesRepIdColumn, QStringLiteral("SalesRepId"));
        text(SalesRepNameColumn, QStringLiteral("SalesRepName"));
        const qint64 tax = order.Cents(QStringLiteral("SalesTaxTotal"));
        const qint64 subtotal = order.Cents(QStringLiteral("Subtotal"));
        row[SalesTaxTotalColumn] = MoneyItem(tax);
        row[ShipDateColumn] = DateItem(order.Property(QStringLiteral("ShipDate")));
        text(ShipMethodIdColumn, QStringLiteral("ShipMethodId"));
        text(ShipMethodNameColumn, QStringLiteral("ShipMethodName"));
        row[SubtotalColumn] = MoneyItem(subtotal);
        row[TotalColumn] = MoneyItem(subtotal + tax);
        text(TaxItemIdColumn, QStringLiteral("TaxItemId"));
        text(TaxItemNameColumn, QStringLiteral("TaxItemName"));
        text(TermsIdColumn, QStringLiteral("TermsId"));
        text(TermsNameColumn, QStringLiteral("TermsName"));
        m_model->appendRow(row);
    }
    m_grid->SortByColumn(TransactionDateColumn, Qt::DescendingOrder);
    view->setUpdatesEnabled(true);
    FocusFirstDataRow(m_grid);
    SetGridWatermark(m_grid, 5);
    OkActionUpdate();
}

QString TWorkOrderLookupForm::FocusedTxnId() const
{
    const QModelIndex current = m_grid->View()->currentIndex();
    if (!current.isValid())
        return QString();
    const int source = m_grid->SourceRow(current.row());
    if (source < 0)
        return QString();
    return m_model->item(source, SalesOrderNumberColumn)->text();
}

void TWorkOrderLookupForm::OkActionUpdate()
{
    const bool enabled = !FocusedTxnId().isEmpty();
    m_okAction->setEnabled(enabled);
    m_okButton->setEnabled(enabled);
}

TibqSalesOrder *TWorkOrderLookupForm::GetSelectedOrder() const
{
    const QString txnId = FocusedTxnId();
    if (txnId.isEmpty())
        return nullptr;
    TQBSalesOrderList *orders = SchedulingData()->GetSalesOrders();
    const int index = orders->IndexOfTxnID(txnId);
    return index < 0 ? nullptr : orders->GetItem(index);
}

} // namespace korv
