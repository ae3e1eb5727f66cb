#include "fTransactions.h"

#include "GridViewDefaults.h"
#include "Exception.h"
#include "dmScheduling.h"
#include "fCustomerSelect.h"
#include "fMain.h"
#include "fTransactionSelect.h"
#include "kxApplicationContext.h"
#include "kxMessageDispatcher.h"
#include "MainFormTables.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uGridViews.h"
#include "uProgramTitle.h"
#include "uQBReceivedPayments.h"
#include "uReportOutput.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/ReportLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace korv {

namespace {

const QString LayoutName = QStringLiteral("Transaction");
const QString LayoutRevision = QStringLiteral("{EF89AD46-4C40-4BCE-ACA1-12E9A1006EEE}");
const QString RevisionSetting = QStringLiteral("InvoiceViewRevision");

struct TColumnInfo {
    const char *Name;
    const char *Caption;
    char Kind;   // 't' text, 'd' date, 'i' integer, 'b' Boolean, 'm' money
};

// In the order of TTransactionsPage::Column.
const TColumnInfo Columns[] = {
    {"TransactionDateColumn", "Transaction Date", 'd'},
    {"CustomerIdColumn", "Customer Id", 't'},
    {"CustomerNameColumn", "Customer", 't'},
    {"RefNumberColumn", "Item Number", 't'},
    {"CustomerMessageIdColumn", "Customer Message Id", 't'},
    {"CustomerMessageNameColumn", "Customer Message", 't'},
    {"SalesOrderNumberColumn", "Work Order Id", 't'},
    {"AmountColumn", "Amount", 'i'},
    {"BillingAddress1Column", "Address 1", 't'},
    {"BillingAddress2Column", "Address 2", 't'},
    {"BillingCityColumn", "City", 't'},
    {"BillingStateColumn", "State", 't'},
    {"BillingPostalCodeColumn", "Postal Code", 't'},
    {"BillingCountryColumn", "Country", 't'},
    {"DueDateColumn", "Due Date", 'd'},
    {"FullyInvoicedColumn", "Fully Invoiced", 'b'},
    {"ManuallyClosedColumn", "Manually Closed", 'b'},
    {"ToBePrintedColumn", "To Be Printed", 'b'},
    {"MemoColumn", "Memo", 't'},
    {"PONumberColumn", "PO Number", 't'},
    {"SalesRepIdColumn", "Sales Rep Id", 't'},
    {"SalesRepNameColumn", "Sales Rep", 't'},
    {"SalesTaxTotalColumn", "Sales Tax Total", 'm'},
    {"ShipDateColumn", "Ship Date", 'd'},
    {"ShipMethodIdColumn", "Ship Method Id", 't'},
    {"ShipMethodNameColumn", "Ship Method", 't'},
    {"ShippingAddress1Column", "Address 1", 't'},
    {"ShippingAddress2Column", "Address 2", 't'},
    {"ShippingCityColumn", "City", 't'},
    {"ShippingStateColumn", "State", 't'},
    {"ShippingPostalCodeColumn", "Postal Code", 't'},
    {"ShippingCountryColumn", "Country", 't'},
    {"SubtotalColumn", "Subtotal", 'm'},
    {"TotalColumn", "Total", 'm'},
    {"TaxItemIdColumn", "Tax Item Id", 't'},
    {"TaxItemNameColumn", "Tax Item", 't'},
    {"TermsIdColumn", "Terms Id", 't'},
    {"TermsNameColumn", "Terms", 't'},
    {"TransactionTypeColumn", "Type", 't'},
    {"BalanceColumn", "Open Balance", 'm'},
    {"TransactionIdColumn", "Transaction Id", 't'},
};
static_assert(std::size(Columns) == TTransactionsPage::ColumnCount);

QString MoneyText(double value)
{
    return QLocale().toCurrencyString(value);
}

// Rounded to cents, halves away from zero, as shown totals are.
double ShownMoney(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Even data rows on their own colour, odd ones on the window's; white on
// black-and-white output. Group rows keep the grid's look.
class TRowStyleDelegate : public QStyledItemDelegate {
public:
    TRowStyleDelegate(DataGrid *grid, const bool &blackAndWhite)
        : QStyledItemDelegate(grid), m_grid(grid), m_blackAndWhite(blackAndWhite)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid->IsGroupRow(index.row()) && !(option.state & QStyle::State_Selected)) {
            int dataRow = 0;
            for (int row = 0; row < index.row(); ++row)
                dataRow += m_grid->IsGroupRow(row) ? 0 : 1;
            const QColor color = m_blackAndWhite || dataRow % 2 ? QColor(Qt::white) : TTransactionsPage::EvenRowColor;
            painter->fillRect(option.rect, color);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DataGrid *m_grid;
    const bool &m_blackAndWhite;
};

} // namespace

TTransactionsPage::TTransactionsPage(QWidget *owner)
    : TBasePage(owner), m_grid(new DataGrid), m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_receiver(std::make_unique<TkxMessageReceiver>())
{
    setObjectName(QStringLiteral("TransactionsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setObjectName(QStringLiteral("InvoiceGrid"));
    m_grid->View()->setObjectName(QStringLiteral("InvoiceView"));
    for (int column = 0; column < ColumnCount; ++column) {
        const TColumnInfo &info = Columns[column];
        m_model->setHeaderData(column, Qt::Horizontal, QString::fromLatin1(info.Caption));
        m_model->setHeaderData(column, Qt::Horizontal, QString::fromLatin1(info.Name), DataGrid::ColumnNameRole);
        if (info.Kind == 'm')
            m_model->setHeaderData(column, Qt::Horizontal, true, DataGrid::MoneyColumnRole);
    }
    for (int column : {int(BalanceColumn), int(TransactionIdColumn)})
        m_model->setHeaderData(column, Qt::Horizontal, true, DataGrid::NotCustomizableRole);

    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetModel(m_model);
    m_grid->SetValueRole(ValueRole);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    for (int column = 0; column < ColumnCount; ++column)
        m_grid->SetColumnVisible(column, column == TransactionDateColumn || column == RefNumberColumn ||
                                             column == TotalColumn || column == TransactionTypeColumn);
    m_grid->GroupByColumn(CustomerNameColumn);
    // Grouped by customer, without the box that would show it.
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SortByColumn(TransactionDateColumn, Qt::DescendingOrder);
    m_grid->SetSummary(TotalColumn, SummaryKind::Sum);
    m_grid->SetSummary(SalesTaxTotalColumn, SummaryKind::Sum);
    m_grid->SetSummary(SubtotalColumn, SummaryKind::Sum);
    m_grid->SetSummary(TransactionDateColumn, SummaryKind::Count);
    m_grid->SetSummary(BalanceColumn, SummaryKind::Sum);
    m_grid->SetSummaryFormatter([](int column, SummaryKind kind, double value) {
        if (kind == SummaryKind::Count || Columns[column].Kind != 'm')
            return QString::number(qint64(value));
        return MoneyText(ShownMoney(value));
    });
    m_grid->SetFooterVisible(true);
    m_grid->View()->setItemDelegate(new TRowStyleDelegate(m_grid, m_blackAndWhite));
    m_grid->installEventFilter(this);
    connect(m_grid->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_grid->SourceRow(index.row()) >= 0)
            InvoiceViewCellDblClick();
    });

    m_link = std::make_unique<TGridReportLink>(QStringLiteral("TransactionBrowseLink"), m_grid);

    m_receiver->OnMessage = [this](int code, void *object, TkxMessageReceiver *) {
        if (code != InvoicePaymentAppliedCode || !object)
            return;
        const auto *payment = static_cast<const TQBInvoicePayment *>(object);
        PaymentApplied(payment->TxnID, payment->Amount);
    };
    if (TkxApplicationContext *context = ApplicationContext())
        context->GetMessageDispatcher()->AddReceiver(m_receiver.get());
}

TTransactionsPage::~TTransactionsPage()
{
    // Freeing the receiver takes it off every dispatcher.
    m_receiver.reset();
}

void TTransactionsPage::AddRow(TTransactionRow &&row)
{
    QList<QStandardItem *> items;
    items.reserve(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column)
        items << new QStandardItem;
    const auto text = [&items](Column column, const QString &value) {
        items[column]->setText(value);
        items[column]->setData(value, ValueRole);
    };
    const auto date = [&items](Column column, TDateTime value) {
        if (value == 0)
            return;
        const QDateTime moment = FromDateTime(value);
        items[column]->setText(moment.time() == QTime(0, 0) ? QLocale().toString(moment.date(), QLocale::ShortFormat)
                                                             : QLocale().toString(moment, QLocale::ShortFormat));
        items[column]->setData(moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment), ValueRole);
    };
    const auto money = [&items](Column column, const std::optional<Currency> &value) {
        if (!value)
            return;
        const double amount = double(*value) / 10000.0;
        items[column]->setText(MoneyText(ShownMoney(amount)));
        items[column]->setData(amount, ValueRole);
        items[column]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    const auto flag = [&items](Column column, const std::optional<bool> &value) {
        if (!value)
            return;
        items[column]->setCheckState(*value ? Qt::Checked : Qt::Unchecked);
        items[column]->setData(*value, ValueRole);
    };
    const auto address = [&text](int first, const TTransactionAddress &lines) {
        const QString *parts[] = {&lines.Line1, &lines.Line2, &lines.City, &lines.State, &lines.PostalCode,
                                  &lines.Country};
        for (int i = 0; i < 6; ++i)
            text(Column(first + i), *parts[i]);
    };
    date(TransactionDateColumn, row.TxnDate);
    text(CustomerIdColumn, row.CustomerListID);
    text(CustomerNameColumn, row.CustomerName);
    text(RefNumberColumn, row.RefNumber);
    text(CustomerMessageIdColumn, row.CustomerMessageId);
    text(CustomerMessageNameColumn, row.CustomerMessageName);
    text(SalesOrderNumberColumn, row.TxnID);
    if (row.AmountCents) {
        items[AmountColumn]->setData(*row.AmountCents, Qt::DisplayRole);
        items[AmountColumn]->setData(*row.AmountCents, ValueRole);
    }
    address(BillingAddress1Column, row.Billing);
    date(DueDateColumn, row.DueDate);
    flag(FullyInvoicedColumn, row.FullyInvoiced);
    flag(ManuallyClosedColumn, row.ManuallyClosed);
    flag(ToBePrintedColumn, row.ToBePrinted);
    text(MemoColumn, row.Memo);
    text(PONumberColumn, row.PONumber);
    text(SalesRepIdColumn, row.SalesRepId);
    text(SalesRepNameColumn, row.SalesRepName);
    money(SalesTaxTotalColumn, row.SalesTaxTotal);
    date(ShipDateColumn, row.ShipDate);
    text(ShipMethodIdColumn, row.ShipMethodId);
    text(ShipMethodNameColumn, row.ShipMethodName);
    address(ShippingAddress1Column, row.Shipping);
    money(SubtotalColumn, row.Subtotal);
    money(TotalColumn, row.Total);
    text(TaxItemIdColumn, row.TaxItemId);
    text(TaxItemNameColumn, row.TaxItemName);
    text(TermsIdColumn, row.TermsId);
    text(TermsNameColumn, row.TermsName);
    text(TransactionTypeColumn, row.TypeText);
    money(BalanceColumn, row.OpenBalance);
    text(TransactionIdColumn, row.TxnID);
    for (QStandardItem *item : items)
        item->setEditable(false);
    m_model->appendRow(items);
}

void TTransactionsPage::PopulateFromSearchCriteria(const TTransactionSearchCriteria &criteria)
{
    QElapsedTimer elapsed;
    elapsed.start();
    BusyCursorScope busy;
    m_grid->setUpdatesEnabled(false);
    TActiveWindowDisabled disabled;
    const auto finish = qScopeGuard([this, &elapsed] {
        m_grid->setUpdatesEnabled(true);
        for (int row = 0; row < m_grid->GroupingModel()->rowCount(); ++row) {
            if (m_grid->IsGroupRow(row) && !m_grid->IsGroupExpanded(row))
                m_grid->SetGroupExpanded(row, true, true);
        }
        FocusFirstDataRow(m_grid);
        if (TkxApplicationContext *context = ApplicationContext())
            context->LogRemoteCall(ProgramBaseName() + QStringLiteral(":InvoicesPage.PopulateFromSearchCriteria"),
                                   -1, elapsed.elapsed());
    });
    m_model->removeRows(0, m_model->rowCount());
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("The scheduling data module is not available."));
    SearchTransactions(*data, criteria, [this](TTransactionRow &&row) { AddRow(std::move(row)); });
    m_criteria = criteria;
}

void TTransactionsPage::PaymentApplied(const QString &txnId, Currency amount)
{
    const int row = FindTransactionRow(txnId);
    if (row < 0)
        return;
    QStandardItem *balance = m_model->item(row, BalanceColumn);
    const QVariant value = balance->data(ValueRole);
    if (!value.isValid())
        return;
    const double left = value.toDouble() - double(amount) / 10000.0;
    balance->setText(MoneyText(ShownMoney(left)));
    balance->setData(left, ValueRole);
}

int TTransactionsPage::FindTransactionRow(const QString &txnId) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, TransactionIdColumn)->text().compare(txnId, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void TTransactionsPage::InvoiceViewCellDblClick()
{
    const QModelIndex current = m_grid->View()->currentIndex();
    const int row = current.isValid() ? m_grid->SourceRow(current.row()) : -1;
    if (row < 0)
        return;
    BusyCursorScope busy;
    MainFormUpdateScope frozen;
    TActiveWindowDisabled disabled;
    const QString txnId = m_model->item(row, SalesOrderNumberColumn)->text();
    const QString type = m_model->item(row, TransactionTypeColumn)->text();
    TSchedulingData *data = SchedulingData();
    const auto is = [&type](const char *name) { return type.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0; };
    if (!is("Estimate") && !is("Work Order") && !is("Invoice"))
        throw Exception(QStringLiteral("Unknown transaction type."));
    if (!data)
        return;
    if (is("Estimate"))
        data->OpenEstimate(txnId);
    else if (is("Work Order"))
        data->OpenWorkOrder(txnId);
    else
        data->OpenInvoice(txnId);
}

void TTransactionsPage::SetBlackAndWhite(bool on)
{
    m_blackAndWhite = on;
    // Rows go white through the row delegate; the header turns silver.
    m_grid->View()->horizontalHeader()->setStyleSheet(
        on ? QStringLiteral("QHeaderView::section { background-color: silver; color: white; }") : QString());
    if (on) {
        QPalette palette = m_grid->View()->palette();
        palette.setColor(QPalette::Midlight, QColor(Qt::lightGray));
        m_grid->View()->setPalette(palette);
    } else {
        SetGridLineColor(m_grid);
    }
    m_grid->View()->viewport()->update();
}

QString TTransactionsPage::ExportToFile()
{
    const QString fileName = ChooseReportExportFile(this);
    if (fileName.isEmpty())
        return QString();
    BusyCursorScope busy;
    return ExportGridToFile(*m_grid, fileName);
}

void TTransactionsPage::UpdateWatermark()
{
    SetGridWatermark(m_grid, WatermarkPicture);
}

void TTransactionsPage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm())
        form->SetActiveNavigationGroup(QStringLiteral("InvoicesGroup"));
    UpdateWatermark();
}

void TTransactionsPage::ApplySettings()
{
    TBasePage::ApplySettings();
    TkxApplicationContext *context = ApplicationContext();
    const bool advanced = context && AdvancedGridsSetting.Get(*context->GetSettings());
    SetGridCustomization(m_grid, advanced);
    m_grid->SetGroupByBoxVisible(false);
    SetGridPopupMenuEnabled(m_grid, advanced);
}

void TTransactionsPage::LoadLayout()
{
    TBasePage::LoadLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(m_grid, LayoutName, QStringLiteral("transaction"), LayoutRevision, RevisionSetting);
    m_grid->SetColumnVisible(BalanceColumn, false);
}

void TTransactionsPage::SaveLayout()
{
    TBasePage::SaveLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->SaveGridLayout(m_grid, LayoutName, LayoutRevision, RevisionSetting);
}

void TTransactionsPage::Print()
{
    TBasePage::Print();
    m_link->SetReportTitle(QStringLiteral("Transaction List"));
    PreviewReportLink(*m_link, window(), false, false);
}

bool TTransactionsPage::CanPrint()
{
    return m_model->rowCount() > 0;
}

void TTransactionsPage::RefreshPage()
{
    TBasePage::RefreshPage();
    PopulateFromSearchCriteria(m_criteria);
}

void TTransactionsPage::CopySelection()
{
    if (m_grid->View()->hasFocus())
        m_grid->CopySelectedRows();
    else
        TBasePage::CopySelection();
}

bool TTransactionsPage::CanCopy()
{
    return m_grid->View()->hasFocus() || TBasePage::CanCopy();
}

bool TTransactionsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize && MainForm() && MainForm()->GetActivePage() == this)
        UpdateWatermark();
    return TBasePage::eventFilter(watched, event);
}

void RegisterTransactionsUi()
{
    RegisterPage<TTransactionsPage>(QStringLiteral("Browse Transactions"), 124);
    RegisterNavigationGroup({2000, QStringLiteral("InvoicesGroup"), QStringLiteral("Transactions"), 124,
                             &TTransactionSelectFrame::staticMetaObject, {}});
    SetTransactionSearchTarget({[] {
                                    if (TMainForm *form = MainForm())
                                        form->OpenPage<TTransactionsPage>();
                                },
                                [](const TTransactionSearchCriteria &criteria) {
                                    TMainForm *form = MainForm();
                                    auto *page = form ? qobject_cast<TTransactionsPage *>(
                                                            form->FindPage(&TTransactionsPage::staticMetaObject))
                                                      : nullptr;
                                    if (page)
                                        page->PopulateFromSearchCriteria(criteria);
                                }});
}

} // namespace korv
