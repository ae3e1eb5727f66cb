/*
 * Lists the transactions a search found in a grid grouped by customer, and keeps the list current
 * between searches. A search collects its rows aside, puts them into the model together and
 * remembers its criteria. Messages about saved transactions and applied payments then change
 * single rows, which are found through an index by transaction id that is rebuilt after the rows
 * change. One column table supplies the texts, the typed values and the totals' format, so its
 * order must match the page's column ids. The registration at the end connects the page to its
 * navigation group and to the search panel's callbacks.
 */
#include "fTransactions.h"

#include "GridViewDefaults.h"
#include "Exception.h"
#include "dmScheduling.h"
#include "fCustomerSelect.h"
#include "fMain.h"
#include "fTransactionSelect.h"
#include "ibqComponents.h"
#include "kxApplicationContext.h"
#include "kxMessageDispatcher.h"
#include "MainFormTables.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uColumnTable.h"
#include "uEnterKeys.h"
#include "uGridViews.h"
#include "uProgramTitle.h"
#include "uQBReceivedPayments.h"
#include "uReportOutput.h"
#include "uScheduledTransaction.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/OutputProgress.h"
#include "widgets/ReportLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace korv {

namespace {

// These three go to both LoadGridLayout and SaveGridLayout; the two calls must agree, or a saved
// layout is not found again.
const QString LayoutName = QStringLiteral("Transaction");
const QString LayoutRevision = QStringLiteral("{EF89AD46-4C40-4BCE-ACA1-12E9A1006EEE}");
const QString RevisionSetting = QStringLiteral("InvoiceViewRevision");

QString MoneyText(double value)
{
    return QLocale().toCurrencyString(value);
}

// Rounded to cents, halves away from zero, as shown totals are.
double ShownMoney(double value)
{
    // 0.125 becomes 12.5, then 13, and gives 0.13; -0.125 gives -0.13.
    return std::round(value * 100.0) / 100.0;
}

// A date without its time of midnight; none for 0. A plain date makes no
// QDateTime, whose local time would read the time zone for every row.
QVariant DateValue(TDateTime value)
{
    if (value == 0)
        return {};
    // Midnight counts as no time given: such a value becomes a QDate, while one at 14:30 stays a
    // QDateTime with its time.
    return TimeOfDay(value) == QTime(0, 0) ? QVariant(DateOf(value)) : QVariant(FromDateTime(value));
}

QVariant DateText(TDateTime value)
{
    const QVariant date = DateValue(value);
    if (!date.isValid())
        return {};
    // The variant's type decides the format, so a plain date shows no time of 0:00.
    return date.typeId() == QMetaType::QDate ? QLocale().toString(date.toDate(), QLocale::ShortFormat)
                                              : QLocale().toString(date.toDateTime(), QLocale::ShortFormat);
}

QVariant AmountValue(const std::optional<Currency> &value)
{
    // Amounts are held in ten-thousandths: 1234500 becomes 123.45. A missing amount stays an
    // invalid variant and is not taken for zero.
    return value ? QVariant(double(*value) / 10000.0) : QVariant();
}

QVariant AmountText(const std::optional<Currency> &value)
{
    // Rounded before formatting, so the text follows the rule of ShownMoney and not the
    // formatter's own: 1250 is 0.125 and shows as 0.13.
    return value ? QVariant(MoneyText(ShownMoney(double(*value) / 10000.0))) : QVariant();
}

QVariant Flag(const std::optional<bool> &value)
{
    // An unknown flag stays an invalid variant, which keeps it apart from a flag that is false.
    return value ? QVariant(*value) : QVariant();
}

// Every cell keeps its typed value in the page's value role; the dates and
// amounts show as texts, the flags as checks.
using P = TTransactionsPage;
using C = TListColumn<TTransactionRow>;
using R = const TTransactionRow &;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
// One entry for each column id, in the order of the ids, because the summary formatter uses an id
// as an index into this table. Where the shown text differs from the value, TypedAs supplies the
// value itself. The billing and shipping columns share captions such as "City"; their names tell
// them apart.
constexpr C Columns[] = {
    C{P::TransactionDateColumn, "Transaction Date", [](R r) { return DateText(r.TxnDate); }}
        .TypedAs([](R r) { return DateValue(r.TxnDate); })
        .Named("TransactionDateColumn"),
    C{P::CustomerIdColumn, "Customer Id", [](R r) -> QVariant { return r.CustomerListID; }, false}
        .Named("CustomerIdColumn"),
    C{P::CustomerNameColumn, "Customer", [](R r) -> QVariant { return r.CustomerName; }, false}
        .Named("CustomerNameColumn"),
    C{P::RefNumberColumn, "Item Number", [](R r) -> QVariant { return r.RefNumber; }}.Named("RefNumberColumn"),
    C{P::CustomerMessageIdColumn, "Customer Message Id", [](R r) -> QVariant { return r.CustomerMessageId; }, false}
        .Named("CustomerMessageIdColumn"),
    C{P::CustomerMessageNameColumn, "Customer Message", [](R r) -> QVariant { return r.CustomerMessageName; },
      false}
        .Named("CustomerMessageNameColumn"),
    C{P::SalesOrderNumberColumn, "Work Order Id", [](R r) -> QVariant { return r.TxnID; }, false}
        .Named("SalesOrderNumberColumn"),
    // Work orders' amounts as the integrator gives them, in cents.
    C{P::AmountColumn, "Amount", [](R r) { return r.AmountCents ? QVariant(*r.AmountCents) : QVariant(); }, false}
        .Named("AmountColumn"),
    C{P::BillingAddress1Column, "Address 1", [](R r) -> QVariant { return r.Billing.Line1; }, false}
        .Named("BillingAddress1Column"),
    C{P::BillingAddress2Column, "Address 2", [](R r) -> QVariant { return r.Billing.Line2; }, false}
        .Named("BillingAddress2Column"),
    C{P::BillingCityColumn, "City", [](R r) -> QVariant { return r.Billing.City; }, false}.Named("BillingCityColumn"),
    C{P::BillingStateColumn, "State", [](R r) -> QVariant { return r.Billing.State; }, false}
        .Named("BillingStateColumn"),
    C{P::BillingPostalCodeColumn, "Postal Code", [](R r) -> QVariant { return r.Billing.PostalCode; }, false}
        .Named("BillingPostalCodeColumn"),
    C{P::BillingCountryColumn, "Country", [](R r) -> QVariant { return r.Billing.Country; }, false}
        .Named("BillingCountryColumn"),
    C{P::DueDateColumn, "Due Date", [](R r) { return DateText(r.DueDate); }, false}
        .TypedAs([](R r) { return DateValue(r.DueDate); })
        .Named("DueDateColumn"),
    C{P::FullyInvoicedColumn, "Fully Invoiced", [](R r) { return Flag(r.FullyInvoiced); }, false}
        .AsCheck()
        .Named("FullyInvoicedColumn"),
    C{P::ManuallyClosedColumn, "Manually Closed", [](R r) { return Flag(r.ManuallyClosed); }, false}
        .AsCheck()
        .Named("ManuallyClosedColumn"),
    C{P::ToBePrintedColumn, "To Be Printed", [](R r) { return Flag(r.ToBePrinted); }, false}
        .AsCheck()
        .Named("ToBePrintedColumn"),
    C{P::MemoColumn, "Memo", [](R r) -> QVariant { return r.Memo; }, false}.Named("MemoColumn"),
    C{P::PONumberColumn, "PO Number", [](R r) -> QVariant { return r.PONumber; }, false}.Named("PONumberColumn"),
    C{P::SalesRepIdColumn, "Sales Rep Id", [](R r) -> QVariant { return r.SalesRepId; }, false}
        .Named("SalesRepIdColumn"),
    C{P::SalesRepNameColumn, "Sales Rep", [](R r) -> QVariant { return r.SalesRepName; }, false}
        .Named("SalesRepNameColumn"),
    C{P::SalesTaxTotalColumn, "Sales Tax Total", [](R r) { return AmountText(r.SalesTaxTotal); }, false}
        .TypedAs([](R r) { return AmountValue(r.SalesTaxTotal); })
        .Aligned(Right)
        .AsMoney()
        .Named("SalesTaxTotalColumn"),
    C{P::ShipDateColumn, "Ship Date", [](R r) { return DateText(r.ShipDate); }, false}
        .TypedAs([](R r) { return DateValue(r.ShipDate); })
        .Named("ShipDateColumn"),
    C{P::ShipMethodIdColumn, "Ship Method Id", [](R r) -> QVariant { return r.ShipMethodId; }, false}
        .Named("ShipMethodIdColumn"),
    C{P::ShipMethodNameColumn, "Ship Method", [](R r) -> QVariant { return r.ShipMethodName; }, false}
        .Named("ShipMethodNameColumn"),
    C{P::ShippingAddress1Column, "Address 1", [](R r) -> QVariant { return r.Shipping.Line1; }, false}
        .Named("ShippingAddress1Column"),
    C{P::ShippingAddress2Column, "Address 2", [](R r) -> QVariant { return r.Shipping.Line2; }, false}
        .Named("ShippingAddress2Column"),
    C{P::ShippingCityColumn, "City", [](R r) -> QVariant { return r.Shipping.City; }, false}
        .Named("ShippingCityColumn"),
    C{P::ShippingStateColumn, "State", [](R r) -> QVariant { return r.Shipping.State; }, false}
        .Named("ShippingStateColumn"),
    C{P::ShippingPostalCodeColumn, "Postal Code", [](R r) -> QVariant { return r.Shipping.PostalCode; }, false}
        .Named("ShippingPostalCodeColumn"),
    C{P::ShippingCountryColumn, "Country", [](R r) -> QVariant { return r.Shipping.Country; }, false}
        .Named("ShippingCountryColumn"),
    C{P::SubtotalColumn, "Subtotal", [](R r) { return AmountText(r.Subtotal); }, false}
        .TypedAs([](R r) { return AmountValue(r.Subtotal); })
        .Aligned(Right)
        .AsMoney()
        .Named("SubtotalColumn"),
    C{P::TotalColumn, "Total", [](R r) { return AmountText(r.Total); }}
        .TypedAs([](R r) { return AmountValue(r.Total); })
        .Aligned(Right)
        .AsMoney()
        .Named("TotalColumn"),
    C{P::TaxItemIdColumn, "Tax Item Id", [](R r) -> QVariant { return r.TaxItemId; }, false}.Named("TaxItemIdColumn"),
    C{P::TaxItemNameColumn, "Tax Item", [](R r) -> QVariant { return r.TaxItemName; }, false}
        .Named("TaxItemNameColumn"),
    C{P::TermsIdColumn, "Terms Id", [](R r) -> QVariant { return r.TermsId; }, false}.Named("TermsIdColumn"),
    C{P::TermsNameColumn, "Terms", [](R r) -> QVariant { return r.TermsName; }, false}.Named("TermsNameColumn"),
    C{P::TransactionTypeColumn, "Type", [](R r) -> QVariant { return r.TypeText; }}.Named("TransactionTypeColumn"),
    C{P::BalanceColumn, "Open Balance", [](R r) { return AmountText(r.OpenBalance); }, false}
        .TypedAs([](R r) { return AmountValue(r.OpenBalance); })
        .Aligned(Right)
        .AsMoney()
        .NotCustomizable()
        .Named("BalanceColumn"),
    C{P::TransactionIdColumn, "Transaction Id", [](R r) -> QVariant { return r.TxnID; }, false}
        .NotCustomizable()
        .Named("TransactionIdColumn"),
};
// Stops the build when a column id has no entry here or the entries are out of order; without it
// Columns[id] could describe the wrong column.
static_assert(std::size(Columns) == P::ColumnCount && ColumnsInOrder(Columns));

// Even data rows on their own colour, odd ones on the window's; white on
// black-and-white output. Group rows keep the grid's look.
class TRowStyleDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the parent and so frees the delegate; a view does not own the delegate set
    // on it.
    TRowStyleDelegate(DataGrid *grid, const bool &blackAndWhite)
        : QStyledItemDelegate(grid), m_grid(grid), m_blackAndWhite(blackAndWhite)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Counts data rows alone, so the stripes do not shift with the group rows between them; a
        // group row gives a negative number.
        const int dataRow = m_grid->GroupingModel()->DataRowOf(index.row());
        if (dataRow >= 0 && !(option.state & QStyle::State_Selected)) {
            // The condition covers both tests: white when black and white is on or the row is odd.
            // In colour, data row 0 gets EvenRowColor and data row 1 white.
            const QColor color = m_blackAndWhite || dataRow % 2 ? QColor(Qt::white) : TTransactionsPage::EvenRowColor;
            painter->fillRect(option.rect, color);
        }
        // Drawn after the fill, so that the text lands on top of the row colour. Selected rows
        // skip the fill and keep the usual highlight.
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DataGrid *m_grid;
    // A reference to the page's flag, read at each paint: SetBlackAndWhite needs only a repaint,
    // and the flag must exist for as long as rows are painted.
    const bool &m_blackAndWhite;
};

// The search criteria's type of a saved row: 1 estimate, 2 work order, 3 invoice.
int TypeOfRow(const TTransactionRow &row)
{
    using T = TTransactionType;
    // The enumeration starts at 0 for estimates, the search's type box at 1, hence the added one.
    for (const T type : {T::Estimate, T::WorkOrder, T::Invoice})
        if (row.TypeText == TransactionTypeText(type))
            return int(type) + 1;
    // A row whose type text is not among the three matches no search for a certain type, only one
    // for any type.
    return 0;
}

} // namespace

TTransactionsPage::TTransactionsPage(QWidget *owner)
    : TBasePage(owner), m_grid(new DataGrid), m_model(new TColumnTableModel<TTransactionRow>(Columns, this, ValueRole)),
      m_receiver(std::make_unique<TkxMessageReceiver>())
{
    setObjectName(QStringLiteral("TransactionsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setObjectName(QStringLiteral("InvoiceGrid"));
    m_grid->View()->setObjectName(QStringLiteral("InvoiceView"));

    // The defaults come first, so that the settings made below override them.
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetModel(m_model);
    // Makes the grid work on the typed values the model keeps under this role; as texts, dates and
    // amounts would sort by their characters.
    m_grid->SetValueRole(ValueRole);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    HideColumnsNotShown(*m_grid, TColumnTable<TTransactionRow>(Columns));
    m_grid->GroupByColumn(CustomerNameColumn);
    // Grouped by customer, without the box that would show it.
    m_grid->SetGroupByBoxVisible(false);
    // Within a customer's group the newest transactions come first.
    m_grid->SortByColumn(TransactionDateColumn, Qt::DescendingOrder);
    // The money columns are summed; the transactions counted under their dates.
    for (const C &column : Columns)
        if (column.Money)
            m_grid->SetSummary(column.Id, SummaryKind::Sum);
    m_grid->SetSummary(TransactionDateColumn, SummaryKind::Count);
    m_grid->SetSummaryFormatter([](int column, SummaryKind kind, double value) {
        // The column id is used as the index into the table. A count of 12 shows as "12", a money
        // sum as currency text rounded to cents.
        if (kind == SummaryKind::Count || !Columns[column].Money)
            return QString::number(qint64(value));
        return MoneyText(ShownMoney(value));
    });
    m_grid->SetFooterVisible(true);
    m_grid->View()->setItemDelegate(new TRowStyleDelegate(m_grid, m_blackAndWhite));
    // For the grid's resize events, which eventFilter uses to redraw the watermark.
    m_grid->installEventFilter(this);
    // A group row has no source row, so a double click on it opens nothing.
    connect(m_grid->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_grid->SourceRow(index.row()) >= 0)
            InvoiceViewCellDblClick();
    });
    OpenRowOnEnter(m_grid->View(), [this] {
        const QModelIndex current = m_grid->View()->currentIndex();
        // False tells the key handler that nothing was opened, as on a group row or with no
        // current row.
        if (!current.isValid() || m_grid->SourceRow(current.row()) < 0)
            return false;
        InvoiceViewCellDblClick();
        return true;
    });

    m_link = std::make_unique<TGridReportLink>(QStringLiteral("TransactionBrowseLink"), m_grid);
    // The list prints with the totals of its footer.
    m_link->SetPrintFooter(true);

    // Any change of the rows or of their transaction ids outdates the index.
    const auto outdated = [this] { m_rowIndexCurrent = false; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, outdated);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, outdated);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, outdated);
    connect(m_model, &QAbstractItemModel::modelReset, this, outdated);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, outdated);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Other columns do not matter to the index: a changed amount moves no row and
                // alters no id. The test asks whether the changed range spans the id column.
                if (topLeft.column() <= TransactionIdColumn && TransactionIdColumn <= bottomRight.column())
                    m_rowIndexCurrent = false;
            });

    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        if (code == TransactionSavedCode) {
            // A message whose object is not a transaction gives null here and is dropped.
            if (const auto *transaction = MessageObject<const TibqTransaction>(code, object))
                TransactionSaved(*transaction);
            return;
        }
        if (code != InvoicePaymentAppliedCode)
            return;
        if (const auto *payment = MessageObject<const TQBInvoicePayment>(code, object))
            PaymentApplied(payment->TxnID, payment->Amount);
    };
    // Registered last, when the grid and the model that the handlers use are in place. Without an
    // application context the page works but hears of no saves or payments.
    if (TkxApplicationContext *context = ApplicationContext())
        context->GetMessageDispatcher()->AddReceiver(m_receiver.get());
}

// The receiver goes while the page is still whole, so no message can reach a partly destroyed
// page.
TTransactionsPage::~TTransactionsPage()
{
    // Freeing the receiver takes it off every dispatcher.
    m_receiver.reset();
}

// Returns true only when the search ran to its end and its rows were taken. The criteria are
// remembered in that case alone, since RefreshPage repeats them and TransactionSaved judges new
// rows by them.
bool TTransactionsPage::PopulateFromSearchCriteria(const TTransactionSearchCriteria &criteria,
                                                   TOutputProgress *progress)
{
    QElapsedTimer elapsed;
    elapsed.start();
    BusyCursorScope busy;
    TActiveWindowDisabled disabled;
    // Logs on every way out, cancelling and exceptions included. It is declared before the guard
    // that inserts rows after a failure, so it runs later and its time includes that insertion.
    const auto logged = qScopeGuard([&elapsed] {
        if (TkxApplicationContext *context = ApplicationContext())
            context->LogRemoteCall(ProgramBaseName() + QStringLiteral(":InvoicesPage.PopulateFromSearchCriteria"),
                                   -1, elapsed.elapsed());
    });
    // The rows found replace the shown ones in one insertion once the search
    // ends, also when it fails; a cancelled search leaves the shown rows.
    std::vector<TTransactionRow> found;
    const auto takeFound = [this, &found](TOutputProgress *progress) {
        // False means the user cancelled while the rows were being put in. The groups are opened
        // as part of taking the rows, before the first data row gets the focus.
        if (!TakeFoundRows(m_grid, m_model, found, progress, [this] { m_grid->SetAllGroupsExpanded(true); }))
            return false;
        FocusFirstDataRow(m_grid);
        return true;
    };
    // Armed until the search returns: an exception on the way still shows what was found so far.
    // With no data module that is an empty list, not the rows of an older search.
    auto failed = qScopeGuard([&takeFound] { takeFound(nullptr); });
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("The scheduling data module is not available."));
    const auto add = [&found](TTransactionRow &&row) { found.push_back(std::move(row)); };
    const bool complete = SearchTransactions(*data, criteria, add, progress);
    // From here the normal path takes the rows, and the guard must not take them a second time.
    failed.dismiss();
    // A cancelled search's rows are freed with `found`.
    if (!takeFound(progress) || !complete)
        return false;
    // Set last, so that after a cancelled search the remembered criteria still belong to the rows
    // on show.
    m_criteria = criteria;
    m_searched = true;
    return true;
}

bool TTransactionsPage::Find(const TTransactionSearchCriteria &criteria)
{
    // The window lives in this call, so it goes away on return and also when the search throws.
    TOutputProgressWindow progress(QStringLiteral("Searching for the transactions"), this,
                                   TOutputProgressWindow::SearchShowsAfterMs);
    return PopulateFromSearchCriteria(criteria, &progress);
}

void TTransactionsPage::PaymentApplied(const QString &txnId, Currency amount)
{
    const int row = FindTransactionRow(txnId);
    // A payment may be for an invoice that is not listed, or for a row without an open balance;
    // neither has anything to reduce. The change below relies on this test when it dereferences
    // the balance.
    if (row < 0 || !m_model->Record(row).OpenBalance)
        return;
    // Both values are in ten-thousandths: a balance of 1000000 (100.00) less a payment of 250000
    // (25.00) leaves 750000 (75.00).
    m_model->ChangeRecord(row, [amount](TTransactionRow &record) { *record.OpenBalance -= amount; });
}

// Decides whether the saved transaction stays, joins or leaves the list, then swaps its row for a
// new one. What the user had collapsed stays collapsed, except where a row that was in view would
// vanish.
void TTransactionsPage::TransactionSaved(const TibqTransaction &transaction)
{
    TTransactionRow saved = TransactionRowOf(transaction);
    const int row = FindTransactionRow(saved.TxnID);
    const bool listed = row >= 0;
    // Before a first completed search there are no criteria to judge a new transaction by.
    if (!listed && !m_searched)
        return;
    // A row inside a collapsed group has no view row.
    const auto shown = [this](int sourceRow) { return m_grid->ViewRow(sourceRow) >= 0; };
    // A transaction new to the list counts as shown, so its group is opened below. A listed row
    // hidden in a collapsed group does not, and no group opens for it.
    const bool wasShown = !listed || shown(row);
    // A missing total is compared as zero, so an amount span that excludes 0 leaves the row out.
    const bool matches = TransactionMatches(m_criteria, saved.CustomerName, saved.TxnDate, saved.Total.value_or(0));
    // A listed row stays under a search by number, which lists whatever it
    // found, as Find does; one not listed (a new transaction, or one moved
    // into the criteria) joins when the search would have found it.
    const bool kept = listed ? !m_criteria.RefNumber.isEmpty() || matches
                             : !m_criteria.CustomerUnknown &&
                                   (m_criteria.Type == 0 || m_criteria.Type == TypeOfRow(saved)) &&
                                   (m_criteria.RefNumber.isEmpty() ? matches
                                                                   : saved.RefNumber == m_criteria.RefNumber);
    // After a search for invoices (type 3), for instance, a new work order (type 2) is not kept,
    // and the list stays as it is.
    if (!listed && !kept)
        return;
    {
        // The row leaves its customer's group and joins its new one in one go;
        // the view sorts and groups, so it may join at the end.
        m_grid->GroupingModel()->BeginChange();
        // Ends the change on an exception too, and at the end of this block, before the code below
        // asks for view rows.
        const auto end = qScopeGuard([this] { m_grid->GroupingModel()->EndChange(); });
        // The row number was found before any change and is still valid here. With the append that
        // follows this acts as a move; either step marks the index by id as outdated.
        if (listed)
            m_model->RemoveRecord(row);
        if (kept)
            m_model->AppendRecord(saved);
    }
    // A customer new to the page gets its group open, as after Find.
    const int added = m_model->rowCount() - 1;
    if (!wasShown || !kept)
        return;
    // Tries the collapsed groups one by one until the new row is in view. With groups A, B and C
    // collapsed and the row in B, A is opened and closed again, B is opened and stays open, and C
    // is not touched. The row count is read anew each time, because opening a group adds view
    // rows.
    for (int viewRow = 0; viewRow < m_grid->View()->model()->rowCount() && !shown(added); ++viewRow) {
        if (m_grid->SourceRow(viewRow) >= 0 || m_grid->IsGroupExpanded(viewRow))
            continue;
        m_grid->SetGroupExpanded(viewRow, true);
        if (!shown(added))
            m_grid->SetGroupExpanded(viewRow, false);
    }
}

int TTransactionsPage::FindTransactionRow(const QString &txnId) const
{
    // Every applied invoice of a saved payment asks: the rows are indexed
    // by transaction id, case folded (of rows with one id, the first) and the
    // index is made again only after the rows changed.
    if (!m_rowIndexCurrent) {
        m_rowOfTransaction.clear();
        m_rowOfTransaction.reserve(m_model->rowCount());
        // Runs from the last row to the first, because a later insert replaces an earlier one: if
        // rows 2 and 5 have the same id, 2 remains.
        for (int row = m_model->rowCount() - 1; row >= 0; --row)
            m_rowOfTransaction.insert(m_model->Record(row).TxnID.toCaseFolded(), row);
        m_rowIndexCurrent = true;
    }
    // Folded in the same way as the keys above, or ids differing only in case would be missed; -1
    // when the id is not listed.
    return m_rowOfTransaction.value(txnId.toCaseFolded(), -1);
}

void TTransactionsPage::InvoiceViewCellDblClick()
{
    const QModelIndex current = m_grid->View()->currentIndex();
    // The double click and the Enter key both end here and act on the current row. A group row
    // gives -1 and opens nothing.
    const int row = current.isValid() ? m_grid->SourceRow(current.row()) : -1;
    if (row < 0)
        return;
    BusyCursorScope busy;
    // The main window is not frozen here: it paints while QuickBooks is
    // waited for and for as long as the editor is open over it.
    TActiveWindowDisabled disabled;
    // The id and the type are copied out first: a save made while the editor is open can come back
    // through TransactionSaved and replace this row.
    const QString txnId = m_model->Record(row).TxnID;
    const QString type = m_model->Record(row).TypeText;
    TSchedulingData *data = SchedulingData();
    const auto is = [&type](const char *name) { return type.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0; };
    // Checked before the data module, so an unknown type is an error even when there is no module
    // to open anything with.
    if (!is("Estimate") && !is("Work Order") && !is("Invoice"))
        throw Exception(QStringLiteral("Unknown transaction type."));
    // Without the data module nothing opens and nothing is said, unlike a search, which throws.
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
    // Comes before the repaint below, since the row delegate reads this flag while painting.
    m_blackAndWhite = on;
    // Rows go white through the row delegate; the header turns silver.
    m_grid->View()->horizontalHeader()->setStyleSheet(
        on ? QStringLiteral("QHeaderView::section { background-color: silver; color: white; }") : QString());
    if (on) {
        QPalette palette = m_grid->View()->palette();
        // Changed for black-and-white output only; switching back goes through SetGridLineColor
        // instead of a saved palette.
        palette.setColor(QPalette::Midlight, QColor(Qt::lightGray));
        m_grid->View()->setPalette(palette);
    } else {
        SetGridLineColor(m_grid);
    }
    // Changing the flag does not itself cause a repaint, and the rows would keep their old
    // colours.
    m_grid->View()->viewport()->update();
}

QString TTransactionsPage::ExportToFile()
{
    // Asked before the busy cursor is set, so the file dialog has a normal one. An empty name
    // means nothing was chosen, and the empty result passes that on to the caller.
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
    // The name must be the one RegisterTransactionsUi gives the group, or the navigation pane does
    // not follow the page.
    if (TMainForm *form = MainForm())
        form->SetActiveNavigationGroup(QStringLiteral("InvoicesGroup"));
    // Resizes are ignored while another page is active, so the watermark is brought up to date
    // here.
    UpdateWatermark();
}

void TTransactionsPage::ApplySettings()
{
    TBasePage::ApplySettings();
    TkxApplicationContext *context = ApplicationContext();
    // No application context counts as the setting being off.
    const bool advanced = context && AdvancedGridsSetting.Get(*context->GetSettings());
    // The box stays as the user's layout left it; without customizing it goes.
    SetGridCustomization(m_grid, advanced);
    SetGridPopupMenuEnabled(m_grid, advanced);
}

void TTransactionsPage::LoadLayout()
{
    TBasePage::LoadLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(m_grid, LayoutName, QStringLiteral("transaction"), LayoutRevision, RevisionSetting);
    // Comes after the load, because a stored layout could show this column; it is hidden even when
    // no services are there to load one.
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
    // The argument picks the other overload, the one that does the work; here it runs without a
    // progress window.
    Print(nullptr);
}

void TTransactionsPage::Print(TOutputProgressWindow *progress)
{
    TBasePage::Print();
    m_link->SetReportTitle(QStringLiteral("Transaction List"));
    PreviewReportLink(*m_link, window(), false, false, progress);
}

bool TTransactionsPage::CanPrint()
{
    // Counts the model's rows, so a list whose groups are all collapsed can still be printed.
    return m_model->rowCount() > 0;
}

void TTransactionsPage::RefreshPage()
{
    TBasePage::RefreshPage();
    // Repeats the last completed search; before there was one, the criteria are those the page was
    // created with. Cancelling leaves the shown rows in place.
    Find(m_criteria);
}

void TTransactionsPage::CopySelection()
{
    // The same focus test as in CanCopy; the two must agree, or copying would be offered for one
    // thing and done for another.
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
    // A grid can be resized before there is a main form or while another page is active;
    // PageActivated makes up for what is skipped here. The event is still passed on to the base
    // class.
    if (watched == m_grid && event->type() == QEvent::Resize && MainForm() && MainForm()->GetActivePage() == this)
        UpdateWatermark();
    return TBasePage::eventFilter(watched, event);
}

void RegisterTransactionsUi()
{
    RegisterPage<TTransactionsPage>(QStringLiteral("Browse Transactions"), 124);
    // The group's frame is named by its meta-object, which is why its constructor is marked
    // Q_INVOKABLE. The group name is used again in PageActivated.
    RegisterNavigationGroup({2000, QStringLiteral("InvoicesGroup"), QStringLiteral("Transactions"), 124,
                             &TTransactionSelectFrame::staticMetaObject, {}});
    // The callbacks look up the main form and the page at each call and hold no pointer to either,
    // so they stay valid when the page is closed and opened again.
    SetTransactionSearchTarget({[] {
                                    if (TMainForm *form = MainForm())
                                        form->OpenPage<TTransactionsPage>();
                                },
                                [](const TTransactionSearchCriteria &criteria) {
                                    TMainForm *form = MainForm();
                                    // Looks for the page without creating it: with no page open
                                    // the criteria are dropped, so the search panel calls OpenPage
                                    // first.
                                    auto *page = form ? qobject_cast<TTransactionsPage *>(
                                                            form->FindPage(&TTransactionsPage::staticMetaObject))
                                                      : nullptr;
                                    if (page)
                                        page->Find(criteria);
                                }});
}

} // namespace korv
