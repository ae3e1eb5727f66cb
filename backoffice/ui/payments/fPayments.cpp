/*
 * Shows the payments a search returns in a grid grouped by payment method, and prints, exports or
 * copies them. PopulateFromSearchCriteria queries into a fresh list, filters it, and then swaps
 * rows and list in together; the rows are bare pointers into m_payments, so that list has to
 * outlive them. m_criteria keeps the last search that ran to its end, and RefreshPage repeats it.
 * Double click and Enter both lead to a receipt for the selected payment. RegisterPaymentsUi makes
 * the page, its navigation group and the receive action known to the program.
 */
#include "fPayments.h"

#include "CrashReporter.h"
#include "DateTime.h"
#include "GridViewDefaults.h"
#include "MainFormTables.h"
#include "dmScheduling.h"
#include "fApplyPayments.h"
#include "fCustomerSelect.h"
#include "fMain.h"
#include "fPaymentPrint.h"
#include "fPaymentSelect.h"
#include "fReceivePayments.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uApplicationServices.h"
#include "uEnterKeys.h"
#include "uGridViews.h"
#include "uProgramTitle.h"
#include "uQBConnection.h"
#include "uQBReceivedPayments.h"
#include "uColumnTable.h"
#include "uReportOutput.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridGroupingModel.h"
#include "widgets/MessageBox.h"
#include "widgets/NavigationBar.h"
#include "widgets/OutputProgress.h"
#include "widgets/ReportLink.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScopeGuard>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int WatermarkPicture = 17;
// LoadLayout and SaveLayout hand over the same name, revision and setting key, so a change here
// reaches both.
const QString LayoutName = QStringLiteral("Payment");
const QString LayoutRevision = QStringLiteral("{FE89AD46-4C40-4BCE-ACA1-12E9A1006EEE}");
const QString RevisionSetting = QStringLiteral("PaymentViewRevision");

// The model holds amounts as doubles, and the text is made by going back to Currency's
// ten-thousandths: 125.5 becomes 1255000. Rounding instead of truncating absorbs the small error a
// double can carry.
class TMoneyColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return FormatPaymentMoney(Currency(std::llround(value.toDouble() * 10000)));
    }
};

using P = TPaymentsPage;
using C = TListColumn<TQBReceivedPayment *>;
using R = TQBReceivedPayment *const &;
// One entry for each TColumn value, in the enum's order, as the enum values serve as column
// numbers in the grid. The amount leaves as a double, 1255000 as 125.5, which the delegate and the
// summary formatter multiply back.
constexpr C Columns[] = {
    C{P::PaymentIdColumn, "Payment Id", [](R p) -> QVariant { return p->TxnID; }, false}.Named("PaymentIdColumn"),
    C{P::CustomerIdColumn, "Customer Id", [](R p) -> QVariant { return p->CustomerListID; }, false}
        .Named("CustomerIdColumn"),
    C{P::CustomerNameColumn, "Customer Name", [](R p) -> QVariant { return p->CustomerName; }}
        .Named("CustomerNameColumn"),
    C{P::TransactionDateColumn, "Transaction Date", [](R p) -> QVariant { return DateOf(p->TxnDate); }}
        .Named("TransactionDateColumn"),
    C{P::RefNumberColumn, "Reference Number", [](R p) -> QVariant { return p->RefNumber; }}.Named("RefNumberColumn"),
    C{P::AmountColumn, "Total Amount", [](R p) -> QVariant { return double(p->TotalAmount) / 10000.0; }}
        .Named("AmountColumn")
        .AsMoney()
        .Aligned(Qt::AlignRight | Qt::AlignVCenter),
    C{P::MethodIdColumn, "Payment Method Id", [](R p) -> QVariant { return p->PaymentMethodListID; }, false}
        .Named("MethodIdColumn"),
    C{P::MethodColumn, "Payment Method", [](R p) -> QVariant { return p->PaymentMethodName; }, false}
        .Named("MethodColumn"),
    C{P::MemoColumn, "Notes", [](R p) -> QVariant { return p->Memo; }, false}.Named("MemoColumn"),
    // The card's columns stay empty for a payment not made by card.
    C{P::CardNumberColumn, "Card Number",
      [](R p) -> QVariant { return p->Charge ? QVariant(MaskAllButLastFour(p->Charge->CardNumber)) : QVariant(); },
      false}
        .Named("CardNumberColumn"),
    C{P::ExpMonthColumn, "Exp Month",
      [](R p) -> QVariant { return p->Charge ? QVariant(p->Charge->ExpirationMonth) : QVariant(); }, false}
        .Named("ExpMonthColumn"),
    C{P::ExpYearColumn, "Exp Year",
      [](R p) -> QVariant { return p->Charge ? QVariant(p->Charge->ExpirationYear) : QVariant(); }, false}
        .Named("ExpYearColumn"),
    C{P::NameOnCardColumn, "Name on Card",
      [](R p) -> QVariant { return p->Charge ? QVariant(p->Charge->NameOnCard) : QVariant(); }, false}
        .Named("NameOnCardColumn"),
};
// Stops the build when the enum gains a column without an entry here, or when the two orders
// differ.
static_assert(std::size(Columns) == P::ColumnCount && ColumnsInOrder(Columns));

} // namespace

TPaymentsPage::TPaymentsPage(QWidget *owner)
    : TBasePage(owner), m_model(new TColumnTableModel<TQBReceivedPayment *>(Columns, this)), m_grid(new DataGrid),
      m_link(std::make_unique<TGridReportLink>(QStringLiteral("TransactionBrowseLink"), m_grid))
{
    setObjectName(QStringLiteral("PaymentsPage"));
    m_grid->setObjectName(QStringLiteral("PaymentGrid"));
    m_grid->View()->setObjectName(QStringLiteral("PaymentView"));
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetRowSelect(true);
    HideColumnsNotShown(*m_grid, TColumnTable<TQBReceivedPayment *>(Columns));
    m_grid->View()->setItemDelegateForColumn(AmountColumn, new TMoneyColumnDelegate(m_grid));
    m_grid->SetSummary(AmountColumn, SummaryKind::Sum);
    m_grid->SetSummary(CustomerNameColumn, SummaryKind::Count);
    // One formatter serves both summaries: the sum goes back to Currency as in the column's
    // delegate, and the count, which also arrives as a double, is shown as a whole number.
    m_grid->SetSummaryFormatter([](int, SummaryKind kind, double value) {
        return kind == SummaryKind::Sum ? FormatPaymentMoney(Currency(std::llround(value * 10000)))
                                        : QString::number(qint64(value));
    });
    m_grid->SetFooterVisible(true);
    m_grid->SetColumnAutoWidth(true);
    // By date, then customer, then method, within the method's groups; read
    // from the payments themselves, as a sort of thousands asks often.
    m_grid->SetRowOrder([this](int a, int b) {
        const TQBReceivedPayment &x = *m_model->Record(a);
        const TQBReceivedPayment &y = *m_model->Record(b);
        const QDate dateX = DateOf(x.TxnDate), dateY = DateOf(y.TxnDate);
        // A negative result puts a first, a positive one b. Payments of the same date are ordered
        // by customer, and by method only when the customers are equal too.
        if (dateX != dateY)
            return dateX < dateY ? -1 : 1;
        for (const auto name : {&TQBReceivedPayment::CustomerName, &TQBReceivedPayment::PaymentMethodName}) {
            if (const int order = (x.*name).compare(y.*name); order != 0)
                return order < 0 ? -1 : 1;
        }
        return 0;
    });
    m_grid->SortByColumn(TransactionDateColumn, Qt::AscendingOrder);
    m_grid->GroupByColumn(MethodColumn);
    m_grid->SetGroupByBoxVisible(false);
    // An item view's mouse events arrive at its viewport, so the filter is installed there.
    m_grid->View()->viewport()->installEventFilter(this);
    OpenRowOnEnter(m_grid->View(), [this] {
        if (!GetSelectedPayment())
            return false;
        PaymentViewCellDblClick();
        return true;
    });
    m_link->SetReportTitle(QStringLiteral("Payment List"));
    m_link->SetPrintFooter(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

TPaymentsPage::~TPaymentsPage() = default;

// Runs the search behind a progress window that appears only after a delay. False means that the
// search was cancelled and the old rows still stand.
bool TPaymentsPage::Find(const TPaymentSearchCriteria &criteria)
{
    TOutputProgressWindow progress(QStringLiteral("Searching for the payments"), this,
                                   TOutputProgressWindow::SearchShowsAfterMs);
    return PopulateFromSearchCriteria(criteria, &progress);
}

// Both events are only watched: they go on to the base class and keep their normal effect. A
// resize is passed over while another page is active; PageActivated makes up for it by applying
// the watermark.
bool TPaymentsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->View()->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick)
            PaymentViewCellDblClick();
        else if (event->type() == QEvent::Resize && MainForm() && MainForm()->GetActivePage() == this)
            ApplyWatermark();
    }
    return TBasePage::eventFilter(watched, event);
}

void TPaymentsPage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm())
        if (NavigationGroup *group = form->Group(QStringLiteral("PaymentsGroup")))
            form->GetNavigationBar()->SetActiveGroup(group);
    ApplyWatermark();
}

void TPaymentsPage::ApplySettings()
{
    TBasePage::ApplySettings();
    const bool advanced =
        ApplicationServices() && ApplicationServices()->GetSettings()->GetBoolean(QStringLiteral("AdvancedGrids"), false);
    SetGridCustomization(m_grid, advanced);
    SetGridPopupMenuEnabled(m_grid, advanced);
}

void TPaymentsPage::LoadLayout()
{
    TBasePage::LoadLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(m_grid, LayoutName, QStringLiteral("payment"), LayoutRevision, RevisionSetting);
}

void TPaymentsPage::SaveLayout()
{
    TBasePage::SaveLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->SaveGridLayout(m_grid, LayoutName, LayoutRevision, RevisionSetting);
}

void TPaymentsPage::SetReportTitle(TGridReportLink &link)
{
    link.SetReportTitle(QStringLiteral("Payment List"));
}

void TPaymentsPage::Print()
{
    TBasePage::Print();
    SetReportTitle(*m_link);
    if (IApplicationServices *data = ApplicationServices())
        data->PreviewReport(m_link.get(), true, false);
}

bool TPaymentsPage::CanPrint()
{
    return m_model->rowCount() > 0;
}

void TPaymentsPage::RefreshPage()
{
    TBasePage::RefreshPage();
    Find(m_criteria);
}

// Rows are copied only while the grid has the focus; otherwise the base class decides. CanCopy
// tests the same condition, so the two have to change together.
void TPaymentsPage::CopySelection()
{
    if (m_grid->View()->hasFocus())
        m_grid->CopySelectedRows();
    else
        TBasePage::CopySelection();
}

bool TPaymentsPage::CanCopy()
{
    return m_grid->View()->hasFocus() || TBasePage::CanCopy();
}

// Works on local data until takeFound, so the page keeps its rows while the query runs. True means
// that the result, even an empty one, has replaced them.
bool TPaymentsPage::PopulateFromSearchCriteria(const TPaymentSearchCriteria &criteria, TOutputProgress *progress)
{
    QElapsedTimer timer;
    timer.start();
    BusyCursorScope busy;
    TActiveWindowDisabled disabled;
    const auto logged = qScopeGuard([&timer] {
        if (TkxApplicationContext *context = ApplicationContext())
            context->LogRemoteCall(ProgramBaseName() + QStringLiteral(":InvoicesPage.PopulateFromSearchCriteria"), -1,
                                   timer.elapsed());
    });
    // The rows found replace the shown ones in one insertion once the search
    // ends, also when it fails; a cancelled search leaves the shown rows and
    // the payments behind them.
    std::vector<TQBReceivedPayment *> found;
    auto payments = std::make_unique<TQBReceivedPaymentList>();
    // The model has to let go of its old pointers before m_payments is replaced, because the
    // assignment frees the old list and its payments. When TakeFoundRows gives false, the old list
    // is kept for the rows still shown.
    const auto takeFound = [this, &found, &payments](TOutputProgress *progress) {
        if (!TakeFoundRows(m_grid, m_model, found, progress, [this] { m_grid->SetAllGroupsExpanded(true); }))
            return false;
        m_payments = std::move(payments);
        FocusFirstDataRow(m_grid);
        return true;
    };
    TSchedulingData *data = SchedulingData();
    // With nothing to query, or with an unknown customer, the empty result is taken over at once
    // and the grid is emptied.
    if (!data || criteria.CustomerUnknown)
        return takeFound(nullptr);
    // A cancelled search's payments are freed with their list.
    if (!OutputGoesOn(progress, 0))
        return takeFound(progress);
    // Covers an exception from the query or the filter: the grid then takes the rows found so far,
    // none if the query itself failed. A path that calls takeFound itself has to dismiss the guard
    // first; left armed, it would run takeFound again with payments already moved out, and
    // m_payments could become null under the shown rows.
    auto failed = qScopeGuard([&takeFound] { takeFound(nullptr); });
    payments->SetConnection(data->GetQBConnection());
    // An unset date goes to the query as zero and an unset amount as an empty QVariant. A set
    // amount is divided back, 123400 to 12.34.
    const auto date = [](const QDate &value) { return value.isValid() ? ToDate(value) : TDateTime(0); };
    const auto amount = [](const std::optional<Currency> &value) {
        return value ? QVariant(double(*value) / 10000.0) : QVariant();
    };
    try {
        const TProgressWhileBlocked waiting(progress, 0);
        payments->Populate(PaymentQueryName(criteria), criteria.RefNumber, date(criteria.FromDate),
                           date(criteria.ToDate), amount(criteria.FromAmount), amount(criteria.ToAmount));
    } catch (const EBlockingCallAbandoned &) {
        // An abandoned query counts as a cancel, not as a failure, so the guard must not empty the
        // grid.
        failed.dismiss();
        return takeFound(progress);
    }
    for (int i = 0; i < payments->Count(); ++i) {
        // Asked for each payment, so that a cancel also works during filtering. The fraction is
        // the part done, 50 of 200 giving 0.25; with no payments the loop, and with it the
        // division, is not entered.
        if (!OutputGoesOn(progress, double(i) / payments->Count())) {
            failed.dismiss();
            return takeFound(progress);
        }
        if (PaymentPassesSearch(*payments->GetItem(i), criteria))
            found.push_back(payments->GetItem(i));
    }
    failed.dismiss();
    if (!takeFound(progress))
        return false;
    m_criteria = criteria;
    return true;
}

// An invalid current index has row -1, and a negative source row means that no payment is there,
// so callers have to test for null. The pointer holds until the next search replaces m_payments.
TQBReceivedPayment *TPaymentsPage::GetSelectedPayment() const
{
    const int row = m_grid->SourceRow(m_grid->View()->currentIndex().row());
    return row < 0 ? nullptr : m_model->Record(row);
}

void TPaymentsPage::PaymentViewCellDblClick()
{
    TQBReceivedPayment *payment = GetSelectedPayment();
    if (!payment)
        return;
    if (AskMessageBox(MessageKind::Confirmation, QStringLiteral("Would you like to print the selected payment?"),
                      TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNone, this) != mrYes)
        return;
    // The form lives on the stack for this one output, here a preview without the original
    // amounts.
    TPaymentPrintForm form(this);
    form.PrintPayment(*payment, true, false);
}

void TPaymentsPage::ExportToFile()
{
    const QString fileName = ChooseReportExportFile(this);
    if (!fileName.isEmpty())
        ExportToFile(fileName);
}

QString TPaymentsPage::ExportToFile(const QString &fileName)
{
    return ExportGridToFile(*m_grid, fileName);
}

void TPaymentsPage::SetBlackAndWhite(bool on)
{
    QPalette palette = m_grid->View()->palette();
    if (on) {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::AlternateBase, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        m_grid->View()->setPalette(palette);
        m_grid->View()->setStyleSheet(QStringLiteral("QTableView { gridline-color: silver; }"));
    } else {
        // Turning it off drops the palette and the style sheet altogether instead of restoring
        // earlier ones. The grid line colour is set last, so that clearing the style sheet cannot
        // undo it.
        m_grid->View()->setPalette(QPalette());
        m_grid->View()->setStyleSheet(QString());
        SetGridLineColor(m_grid);
    }
}

void TPaymentsPage::ApplyWatermark()
{
    SetGridWatermark(m_grid, WatermarkPicture);
}

void RegisterPaymentsUi()
{
    RegisterPage<TPaymentsPage>(QStringLiteral("Browse Payments"), 127);
    // PageActivated looks the group up as "PaymentsGroup", so the name has to stay the same in
    // both places. The frame is given by its meta-object; creating a widget through that needs the
    // constructor to be Q_INVOKABLE.
    RegisterNavigationGroup({920, QStringLiteral("PaymentsGroup"), QStringLiteral("Payments"), 127,
                             &TPaymentSelectFrame::staticMetaObject, {}});
    RegisterActionHandler({QStringLiteral("ReceivePaymentsAction"), [](TMainForm *form) {
                               ShowReceivePayments(form);
                           }});
}

} // namespace korv
