/*
 * Fills a hidden grid with the records of a search and prints or exports it. The base page sets up
 * the model, the grid and the print link, while the payment page supplies the column table and the
 * search. PopulateFromSearchCriteria runs the query, appends the payments that pass the criteria
 * and then calls Finish to sort and group them. Print or ExportToFile comes after that, on the
 * same grid.
 */
#include "fListReportPage.h"

#include "dmScheduling.h"
#include "qelMiscFuncs.h"
#include "uQBReceivedPayments.h"
#include "uReportOutput.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/OutputProgress.h"
#include "widgets/ReportLink.h"

#include <QLocale>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace korv {

namespace {

QString MoneyText(double value)
{
    return QLocale::system().toString(value, 'f', 2);
}

QString DateText(TDateTime value)
{
    return QLocale::system().toString(DateOf(value), QLocale::ShortFormat);
}

// Amounts are held in ten-thousandths, so 1234500 becomes 123.45. The cast comes before the
// division to keep the fraction.
double Amount(const TQBReceivedPayment &payment)
{
    return double(payment.TotalAmount) / 10000;
}

using P = TPaymentReportPage;
using C = TListColumn<TQBReceivedPayment>;
using R = const TQBReceivedPayment &;
// A column gives the text to show and, through TypedAs, a value to sort and sum by. Sorted as
// text, 100.00 would come before 20.00.
constexpr C PaymentColumns[] = {
    {P::CustomerNameColumn, "Customer Name", [](R p) -> QVariant { return p.CustomerName; }},
    C{P::TransactionDateColumn, "Transaction Date", [](R p) -> QVariant { return DateText(p.TxnDate); }}.TypedAs(
        [](R p) -> QVariant { return DateOf(p.TxnDate); }),
    {P::RefNumberColumn, "Reference Number", [](R p) -> QVariant { return p.RefNumber; }},
    C{P::AmountColumn, "Total Amount", [](R p) -> QVariant { return MoneyText(Amount(p)); }}
        .TypedAs([](R p) -> QVariant { return Amount(p); })
        .AsMoney()
        .Aligned(Qt::AlignRight | Qt::AlignVCenter),
    {P::MethodColumn, "Payment Method", [](R p) -> QVariant { return p.PaymentMethodName; }},
};
// Columns are addressed by their enum value, so an entry added, dropped or moved here without the
// same change to the enum stops the build.
static_assert(std::size(PaymentColumns) == P::ColumnCount && ColumnsInOrder(PaymentColumns));

} // namespace

TListReportPage::TListReportPage(QWidget *owner, const QString &linkName)
    : QFrame(owner), m_model(new QStandardItemModel(this)), m_grid(new DataGrid)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid was created without a parent; adding it to the layout makes this page its owner.
    layout->addWidget(m_grid);
    m_grid->SetModel(m_model);
    m_grid->SetValueRole(ValueRole);
    m_grid->SetFilterEnabled(false);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    m_grid->SetFooterVisible(true);
    m_grid->SetSummaryFormatter([](int, SummaryKind kind, double value) {
        return kind == SummaryKind::Count ? QString::number(qint64(value)) : MoneyText(value);
    });
    m_link = std::make_unique<TGridReportLink>(linkName, m_grid);
    SetReportPage(m_link->PrinterPage());
    m_link->SetPrintFooter(true);
}

// m_link is destroyed as a member before QFrame deletes its child widgets, so the link goes before
// the grid it was built on.
TListReportPage::~TListReportPage() = default;

// Call once the rows are in and the grouping model's change has ended.
void TListReportPage::Finish(int groupColumn, int sortColumn)
{
    m_grid->SortByColumn(sortColumn, Qt::AscendingOrder);
    m_grid->GroupByColumn(groupColumn);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetColumnVisible(groupColumn, false);
    m_grid->SetAllGroupsExpanded(true);
}

void TListReportPage::Print(const QString &title, TOutputProgressWindow *progress)
{
    m_link->SetReportTitle(title);
    PreviewReportLink(*m_link, window(), true, true, progress);
}

// False also when the export gives back an empty result, not just when no file is chosen.
bool TListReportPage::ExportToFile()
{
    const QString fileName = ChooseReportExportFile(window());
    if (fileName.isEmpty())
        return false;
    return !ExportGridToFile(*m_grid, fileName).isEmpty();
}

TPaymentReportPage::TPaymentReportPage(QWidget *owner) : TListReportPage(owner, QStringLiteral("TransactionBrowseLink"))
{
    setObjectName(QStringLiteral("PaymentReportPage"));
    SetColumns(TColumnTable<TQBReceivedPayment>(PaymentColumns));
}

bool TPaymentReportPage::PopulateFromSearchCriteria(const TPaymentSearchCriteria &criteria, TOutputProgress *progress)
{
    TSchedulingData *data = SchedulingData();
    // True means "not cancelled": without scheduling data the page stays empty and the caller
    // carries on to its output.
    if (!data)
        return true;
    const BusyCursorScope busy;
    {
        // The rows are summed and grouped once, when all are in, not at every
        // pass of the events the progress lets through.
        Grid()->GroupingModel()->BeginChange();
        // Ends the change on every way out of the block, early returns included. The block closes
        // before Finish, which sorts and groups the complete rows.
        const auto change = qScopeGuard([this] { Grid()->GroupingModel()->EndChange(); });
        if (!OutputGoesOn(progress, 0))
            return false;
        TQBReceivedPaymentList &payments = *data->GetReceivedPayments();
        // An open end of the date span is passed to the query as 0.0.
        const auto day = [](const QDate &date) { return date.isValid() ? ToDate(date) : 0.0; };
        try {
            const TProgressWhileBlocked waiting(progress, 0);
            payments.Populate(PaymentQueryName(criteria), criteria.RefNumber, day(criteria.FromDate), day(criteria.ToDate));
        } catch (const EBlockingCallAbandoned &) {
            // No rows have been added yet at this point, so there are none to remove.
            return false;
        }
        for (int i = 0; i < payments.Count(); ++i) {
            // Reports the share done: payment 50 of 200 gives 0.25. An empty list never enters the
            // loop, so there is no division by zero.
            if (!OutputGoesOn(progress, double(i) / payments.Count())) {
                Model()->removeRows(0, Model()->rowCount());
                return false;
            }
            const TQBReceivedPayment &payment = *payments.GetItem(i);
            if (!PaymentPassesSearch(payment, criteria))
                continue;
            AppendRecord(TColumnTable<TQBReceivedPayment>(PaymentColumns), payment);
        }
    }
    Finish(MethodColumn, TransactionDateColumn);
    return true;
}

} // namespace korv
