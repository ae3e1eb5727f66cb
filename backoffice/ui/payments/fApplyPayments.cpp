/*
 * Takes a customer's payment against her open QuickBooks invoices. Picking a customer reads her
 * invoices into m_app, which holds the amounts; edits of the amount box and the grid go to m_app
 * first, and ShowRows then paints the grid, the totals and the Apply action from it. Apply checks
 * customer, method and date, saves the payment, charging the card first where asked, adds it to
 * the frame's list, reads the invoices again and offers a receipt. A save whose answer was lost
 * stays pending in m_unsettled and is settled before the next save or on closing.
 */
#include "fApplyPayments.h"

#include "BlockingCall.h"
#include "ui_fApplyPayments.h"

#include "CrashReporter.h"
#include "SchedulingDialogs.h"
#include "DateTime.h"
#include "GridViewDefaults.h"
#include "dmScheduling.h"
#include "fChargeCard.h"
#include "fCustomerSelect.h"
#include "fMain.h"
#include "fPaymentPrint.h"
#include "fTransactionSelect.h"
#include "ibqComponents.h"
#include "kxApplicationContext.h"
#include "kxMessageDispatcher.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uCardNumberEdit.h"
#include "uChargeJournal.h"
#include "uChargeJournalDialogs.h"
#include "uColumnTable.h"
#include "uComboListNames.h"
#include "uCustomerDropDown.h"
#include "uDropDownEdit.h"
#include "uListNames.h"
#include "uPaymentSave.h"
#include "uQBCCAuthorize.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBCustomers.h"
#include "uQBPaymentMethods.h"
#include "uQBReceivedPayments.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <cmath>

namespace korv {

namespace {

// Currency is a whole number of ten-thousandths: 123400 becomes 12.34. The doubles serve the grid
// and the text boxes; the sums are kept as Currency.
double ToDouble(Currency value)
{
    return double(value) / 10000.0;
}

// Rounds to the nearest ten-thousandth, since a product such as 12.34 times 10000 may land a hair
// below the whole number and a plain cast would then cut it to 123399.
Currency FromDouble(double value)
{
    return Currency(std::llround(value * 10000.0));
}

// One row per open invoice; the amounts are doubles the money delegate shows.
using F = TApplyPaymentsFrame;
using C = TListColumn<TOpenInvoiceRow>;
using R = const TOpenInvoiceRow &;
constexpr int ApplyPaymentsHelpContext = 59;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr C Columns[] = {
    C{F::PayColumn, "Pay", [](R r) -> QVariant { return r.Pay; }}.AsCheck().Named("PayColumn").Wide(36),
    C{F::DateColumn, "Date", [](R r) -> QVariant { return r.Date; }}.Named("DateColumn").Wide(90),
    C{F::NumberColumn, "Number", [](R r) -> QVariant { return r.Number; }}.Named("NumberColumn").Wide(80),
    C{F::OriginalAmountColumn, "Original Amount", [](R r) -> QVariant { return ToDouble(r.OriginalAmount); }}
        .Aligned(Right)
        .AsMoney()
        .Named("OriginalAmountColumn")
        .Wide(110),
    C{F::AmountDueColumn, "Amount Due", [](R r) -> QVariant { return ToDouble(r.AmountDue); }}
        .Aligned(Right)
        .AsMoney()
        .Named("AmountDueColumn")
        .Wide(100),
    C{F::PaymentColumn, "Payment", [](R r) -> QVariant { return ToDouble(r.Payment); }}
        .Aligned(Right)
        .AsMoney()
        .Named("PaymentColumn")
        .Wide(100),
    C{F::TransactionIdColumn, "Transaction Id", [](R r) -> QVariant { return r.TransactionId; }}
        .Hidden()
        .NotCustomizable()
        .Named("TransactionIdColumn"),
};
// The column ids also index the item list of a row, as in items[PayColumn] in ShowRows, so a
// column added to the frame needs its entry here at the same place.
static_assert(std::size(Columns) == F::ColumnCount && ColumnsInOrder(Columns));

// Currency cells as "$0.00"; payments edited with two decimals.
class TMoneyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // The value goes back through Currency, so cells, labels and footer share one format and
        // one rounding.
        return FormatPaymentMoney(FromDouble(value.toDouble()));
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QDoubleSpinBox(parent);
        // The range is wide so that the editor does not cut a typed value to a limit. Whether a
        // payment is acceptable is decided by SetRowPayment, whose refusal ModelItemChanged shows
        // as a message.
        editor->setRange(-1e9, 1e9);
        editor->setDecimals(2);
        editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return editor;
    }
};

// Formats the date for display only; the model keeps the date value itself.
class TDateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    }
};

// Reads the text by the user's locale and then by the C locale, because ShowRows writes amounts
// with a decimal point whatever the locale is. Where the comma is the decimal sign, "12,50" is
// read at the first try and "12.50" at the second, both as 12.5. Empty and unreadable text both
// give nullopt, which is not the same as 0.
std::optional<double> ParseAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// To be called from within a catch block only: it reports the exception being handled, and outside
// of one there is none.
void ShowError()
{
    CrashReporter::Instance().HandleException(std::current_exception());
}

// Null when there is no application context, so each caller tests the result and goes on without
// stored settings.
TqelSettings *Settings()
{
    TkxApplicationContext *context = ApplicationContext();
    return context ? context->GetSettings() : nullptr;
}

} // namespace

// Puts the minus sign before the dollar sign: "-5.00" becomes "-$5.00" and "5.00" becomes "$5.00".
QString FormatPaymentMoney(Currency value)
{
    const QString text = FormatCurrency00(value);
    return text.startsWith(u'-') ? QStringLiteral("-$") + text.mid(1) : QStringLiteral("$") + text;
}

// The hook runs before the list opens, so entries it fills in are already there when the list is
// shown.
void TPopupComboBox::showPopup()
{
    if (BeforePopup)
        BeforePopup();
    QComboBox::showPopup();
}

TApplyPaymentsFrame::TApplyPaymentsFrame(QWidget *owner)
    : QFrame(owner), m_ui(std::make_unique<Ui::TApplyPaymentsFrame>()),
      m_payments(std::make_unique<TQBReceivedPaymentList>()), m_customerSelect(new TCustomerSelectPage(this)),
      m_model(new QStandardItemModel(0, ColumnCount, this)),
      m_applyAction(new QAction(QStringLiteral("Apply"), this))
{
    BusyCursorScope busy;
    setObjectName(QStringLiteral("ApplyPaymentsFrame"));
    // Built out of its window: Apply is the frame's default button without
    // becoming the dialog's, which keeps its own.
    QWidget *host = parentWidget();
    setParent(nullptr);
    m_ui->setupUi(this);
    setParent(host);
    // Has to come before the steps below, which use the widget pointers it sets.
    TakeFormWidgets();
    ConnectCustomerPicker();
    ConnectPaymentFields();
    BuildInvoiceGrid();
    ConnectApplyAction();
    AddHeader();
    if (TqelSettings *settings = Settings())
        m_processCheck->setChecked(ProcessCardsSetting.Get(*settings));
    // Brings the card group, the totals and the Apply action in line with a payment that has no
    // customer and no amount yet.
    MethodChanged();
    ShowRows();
}

void TApplyPaymentsFrame::TakeFormWidgets()
{
    const Ui::TApplyPaymentsFrame &ui = *m_ui;
    m_customerEdit = ui.CustomerPopupEdit;
    m_amountEdit = ui.AmountEdit;
    m_methodCombo = ui.MethodComboBox;
    m_memoEdit = ui.MemoEdit;
    m_dateEdit = ui.DateEdit;
    m_refLabel = ui.RefNumLabel;
    m_refEdit = ui.RefNumberEdit;
    m_cardGroup = ui.CardGroup;
    m_cardEdit = ui.CreditCardEdit;
    m_monthEdit = ui.MonthEdit;
    m_yearEdit = ui.YearEdit;
    m_processCheck = ui.ProcessCheckBox;
    m_balanceLabel = ui.CustomerBalanceLabel;
    m_dueLabel = ui.AmountDueLabel;
    m_appliedLabel = ui.AppliedLabel;
    m_paymentLabel = ui.PaymentLabel;
    m_overpaymentLabel = ui.OverpaymentLabel;
    m_creditCheck = ui.CreditCheckBox;
    m_grid = ui.InvoiceGrid;
    m_okButton = ui.btnOk;
    m_cancelButton = ui.CancelButton;
    m_helpButton = ui.HelpButton;
}

void TApplyPaymentsFrame::ConnectCustomerPicker()
{
    OnCustomerChanged = [this] { CustomerPopupEditPropertiesEditValueChanged(); };

    // The customer list is only seen as the drop-down of "Received From:".
    m_customerDropDown = new TCustomerDropDown(m_customerEdit, m_customerSelect, true);
    connect(m_customerEdit, &TDropDownEdit::EditValueChanged, this, [this] {
        // The picker has followed the text: a customer counts once the text
        // is its full name, typed or chosen.
        const TQBCustomer *named = m_customerSelect->GetSelectedCustomer();
        // The text changes with each key typed, while reading invoices means asking QuickBooks.
        // Comparing with m_customerId limits the reading to a customer other than the one shown.
        // The exception is caught here because it must not leave a Qt signal handler.
        if (named && named->ListID != m_customerId && OnCustomerChanged) {
            try {
                OnCustomerChanged();
            } catch (...) {
                ShowError();
            }
        } else if (!named && !m_customerId.isEmpty()) {
            ForgetCustomer();
        }
        UpdateApplyAction();
    });
}

// Amount, method, date and card expiry.
void TApplyPaymentsFrame::ConnectPaymentFields()
{
    auto *amountValidator = new QDoubleValidator(m_amountEdit);
    // Four decimals are what Currency can hold.
    amountValidator->setDecimals(4);
    m_amountEdit->setValidator(amountValidator);
    // Qt sends this signal on Enter or when the focus leaves, and only for text the validator
    // accepts. ApplyActionExecute and ConfirmClose therefore call the same method themselves, to
    // pick up an amount still being typed.
    connect(m_amountEdit, &QLineEdit::editingFinished, this, &TApplyPaymentsFrame::AmountEditPropertiesValidate);
    m_methodCombo->BeforePopup = [this] {
        TSchedulingData *data = SchedulingData();
        if (data && !data->GetPaymentMethods()->IsFresh()) {
            data->PopulatePaymentMethods();
            // Without this FillPaymentMethods would return at once and the list would open with
            // the entries from before the refresh.
            m_methodsFilled = false;
        }
        FillPaymentMethods();
    };
    connect(m_methodCombo, &QComboBox::currentTextChanged, this, &TApplyPaymentsFrame::MethodChanged);
    m_dateEdit->setDate(QDate::currentDate());
    m_monthEdit->setValidator(new QIntValidator(0, 12, m_monthEdit));
    m_yearEdit->setValidator(new QIntValidator(0, 9999, m_yearEdit));
}

// The grid: one row per open invoice, in the order they were added.
void TApplyPaymentsFrame::BuildInvoiceGrid()
{
    SetColumnHeader(*m_model, TColumnTable<TOpenInvoiceRow>(Columns));
    m_grid->SetModel(m_model);
    ApplyGridViewDefaults(m_grid, true);
    m_grid->SetGroupingEnabled(false);
    m_grid->SetFilterEnabled(false);
    HideColumnsNotShown(*m_grid, TColumnTable<TOpenInvoiceRow>(Columns));
    m_grid->SortByColumn(DateColumn, Qt::AscendingOrder);
    m_grid->SetSortingEnabled(false);
    m_grid->View()->setObjectName(QStringLiteral("InvoiceView"));
    // The money columns show as currency and are summed.
    auto *money = new TMoneyDelegate(m_grid);
    for (const C &column : Columns)
        if (column.Money)
            m_grid->View()->setItemDelegateForColumn(column.Id, money);
    m_grid->View()->setItemDelegateForColumn(DateColumn, new TDateDelegate(m_grid));
    for (const C &column : Columns)
        if (column.Money)
            m_grid->SetSummary(column.Id, SummaryKind::Sum);
    // The footer gets the sum as a double, and rounding to Currency removes its noise: 0.1 plus
    // 0.2 arrives as 0.30000000000000004 and becomes 3000 ten-thousandths, which is $0.30.
    m_grid->SetSummaryFormatter([](int, SummaryKind, double value) { return FormatPaymentMoney(FromDouble(value)); });
    m_grid->SetFooterVisible(true);
    SetColumnWidths(*m_grid, TColumnTable<TOpenInvoiceRow>(Columns));
    m_grid->SetColumnAutoWidth(true);
    // ShowRows writes to the same items. Without the m_showing test each of its writes would come
    // back as if the user had made it, and would call ShowRows again. The row passed on is the
    // model's, which is also the index into m_app.Rows, however the view arranges its rows.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_showing)
            ModelItemChanged(item->row(), item->column());
    });
}

void TApplyPaymentsFrame::ConnectApplyAction()
{
    m_applyAction->setObjectName(QStringLiteral("ApplyAction"));
    connect(m_applyAction, &QAction::triggered, this, [this] { ApplyActionExecute(); });
    // The button only triggers the action, and a disabled action ignores a trigger, so the
    // action's state alone decides whether a payment can be applied. The connection below makes
    // the button follow that state.
    connect(m_okButton, &QPushButton::clicked, m_applyAction, &QAction::trigger);
    connect(m_applyAction, &QAction::changed, this, [this] { m_okButton->setEnabled(m_applyAction->isEnabled()); });
    ConnectHelpButton(m_helpButton, [] { return ApplyPaymentsHelpContext; });
}

// The header goes above what the form holds.
void TApplyPaymentsFrame::AddHeader()
{
    auto *header = new GizmoHeader(QStringLiteral("Record Customer Payment"));
    header->setObjectName(QStringLiteral("HeaderGizmo"));
    m_ui->MainLayout->insertWidget(0, header);
}

// The tick is stored when the frame goes, however its window was closed, and the constructor reads
// it back. The check box can still be read here, because Qt deletes child widgets only in the base
// class destructor, which runs after this body.
TApplyPaymentsFrame::~TApplyPaymentsFrame()
{
    if (TqelSettings *settings = Settings())
        ProcessCardsSetting.Set(*settings, m_processCheck->isChecked());
}

// ---- the customer ----

void TApplyPaymentsFrame::SelectCustomer(const QString &listId, const QString &fullName)
{
    // The picker is set before the text, because the handler of the text's change asks the picker
    // which customer is selected.
    m_customerSelect->ShowNameLetter(fullName);
    m_customerSelect->SetSelectedCustomerId(listId);
    m_customerEdit->TakeChoice(fullName);
}

// Takes over the customer selected in the picker. All that can fail is done on local copies, and
// the members change only after the invoices were read. A failure is thrown on, so the caller has
// to show it.
void TApplyPaymentsFrame::CustomerPopupEditPropertiesEditValueChanged()
{
    if (m_customerEdit->text().isEmpty() || m_customerSelect->GetSelectedCustomerId().isEmpty())
        return;
    BusyCursorScope busy;
    const TQBCustomer *picked = m_customerSelect->GetSelectedCustomer();
    if (!picked)
        return;
    // The customer's data is copied: the cache may be refilled meanwhile.
    const TQBCustomer customer = *picked;
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("QuickBooks is not set up."));
    // Her invoices are read first: a read that is cancelled or fails leaves
    // the customer named before, with her invoices.
    TPaymentApplication loaded;
    // The new application replaces m_app as a whole, so an amount typed before the customer was
    // picked has to be carried into it.
    loaded.Amount = m_app.Amount;
    loaded.AmountEntered = m_app.AmountEntered;
    try {
        loaded.LoadOpenInvoices(data->GetConnectionString(), customer.FullName);
    } catch (...) {
        KeepTypedNameOrNameTheShownCustomer(std::current_exception());
        throw;
    }
    // Set only after a successful read, because m_customerId tells whose invoices are on show: the
    // edit's handler and CheckCustomerNamed compare the customer named with it.
    m_customerId = customer.ListID;
    m_customerName = customer.FullName;
    m_customerMethodId = customer.PaymentMethodListID;
    m_fileCardNumber = customer.CreditCardNumber;
    m_fileNameOnCard = customer.CreditCardNameOnCard;
    m_fileStreet = customer.CreditCardAddress;
    m_filePostalCode = customer.CreditCardPostalCode;
    m_fileMonth = customer.CreditCardExpirationMonth;
    m_fileYear = customer.CreditCardExpirationYear;
    ShowCustomerPaymentInfo(customer);
    m_app = std::move(loaded);
    // ShowRows builds new rows only when their number differs. If the old and the new customer
    // both had three invoices, the grid would keep the first one's dates and numbers unless it is
    // emptied here.
    m_model->setRowCount(0);
    ShowRows();
}

// A load that failed names the customer shown again. A Cancel leaves a
// name the user typed as typed, beside the invoices shown (Apply loads the
// named customer's first); a name put there by a choice goes back.
void TApplyPaymentsFrame::KeepTypedNameOrNameTheShownCustomer(const std::exception_ptr &error)
{
    if (!IsAbandonedWait(error) || !m_customerEdit->isModified())
        m_customerEdit->TakeChoice(m_customerName);
}

// A name that is no customer's shows nothing of the customer named before:
// neither her invoices, balance and payments nor her method and card.
void TApplyPaymentsFrame::ForgetCustomer()
{
    m_customerId.clear();
    m_customerName.clear();
    m_customerMethodId.clear();
    m_fileCardNumber.clear();
    m_fileNameOnCard.clear();
    m_fileStreet.clear();
    m_filePostalCode.clear();
    m_fileMonth = 0;
    m_fileYear = 0;
    // The amount typed is the payment's and stays.
    m_app.Clear();
    ShowCustomerPaymentInfo(TQBCustomer());
    ShowRows();
}

// Reads the invoices again for a customer already taken over. Unlike a change of customer this
// works on m_app itself and empties it first, so the old invoices are gone even when the read
// fails. The amount and its mark are put back after the clearing, and the caller resets them
// beforehand if they are not wanted.
void TApplyPaymentsFrame::LoadOpenInvoices(const QString &customerFullName)
{
    BusyCursorScope busy;
    const Currency amount = m_app.Amount;
    const bool entered = m_app.AmountEntered;
    m_app.Clear();
    m_app.Amount = amount;
    m_app.AmountEntered = entered;
    m_model->setRowCount(0);
    // Its destructor paints the frame on each way out, a thrown error included, so that grid and
    // totals match what m_app holds by then.
    struct Show {
        TApplyPaymentsFrame *frame;
        ~Show() { frame->ShowRows(); }
    } show{this};
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("QuickBooks is not set up."));
    m_app.LoadOpenInvoices(data->GetConnectionString(), customerFullName);
}

void TApplyPaymentsFrame::ShowCustomerPaymentInfo(const TQBCustomer &customer)
{
    BusyCursorScope busy;
    // A changed text also runs MethodChanged, which switches the card group on or off for this
    // customer's method.
    m_methodCombo->setCurrentText(customer.PaymentMethodFullName);
    if (customer.CreditCardNumber.isEmpty())
        m_cardEdit->ClearCardNumber(false);
    else
        m_cardEdit->SetCardNumber(customer.CreditCardNumber);
    // A month or year of 0 means none is on file, and the box is left empty instead of showing
    // "0".
    m_monthEdit->setText(customer.CreditCardExpirationMonth ? QString::number(customer.CreditCardExpirationMonth)
                                                            : QString());
    m_yearEdit->setText(customer.CreditCardExpirationYear ? QString::number(customer.CreditCardExpirationYear)
                                                          : QString());
}

// ---- amounts and the grid ----

void TApplyPaymentsFrame::AmountEditPropertiesValidate()
{
    // The comparison below is made in Currency, not on the text: with 100.00 already entered,
    // typing 100 gives the same 1000000 ten-thousandths and changes nothing, while 120 goes to
    // EnterAmount. Text that is no number is ignored and m_app keeps its amount.
    const std::optional<double> value = ParseAmount(m_amountEdit->text());
    // An unchanged amount keeps the payments as the user set them.
    if (!value || (FromDouble(*value) == m_app.Amount && *value >= 0))
        return;
    try {
        m_app.EnterAmount(FromDouble(*value));
    } catch (const EPaymentInput &error) {
        ShowMessageBox(MessageKind::Error, error.Message(), this);
        m_amountEdit->setFocus();
        m_amountEdit->selectAll();
        return;
    }
    ShowRows();
}

// Handles a tick or a payment the user changed in the grid. The change goes to m_app, and ShowRows
// then writes back what m_app made of it, which can differ from what was typed and can touch other
// rows and the amount box.
void TApplyPaymentsFrame::ModelItemChanged(int row, int column)
{
    if (row < 0 || row >= int(m_app.Rows.size()))
        return;
    if (column == PayColumn) {
        const bool checked = m_model->item(row, PayColumn)->checkState() == Qt::Checked;
        const bool kept = m_app.SetPayMark(row, checked);
        ShowRows();
        if (!kept)
            ShowMessageBox(MessageKind::Warning, QString::fromUtf16(PaymentAboveTotalText), this);
    } else if (column == PaymentColumn) {
        // A QStandardItem keeps one value for its edit and display roles, so this reads what the
        // cell editor has just stored.
        const Currency value = FromDouble(m_model->item(row, PaymentColumn)->data(Qt::DisplayRole).toDouble());
        QString error;
        try {
            m_app.SetRowPayment(row, value);
        } catch (const EPaymentInput &e) {
            // The message is held back until ShowRows has put the payment kept by m_app into the
            // cell again, so the grid behind the message box no longer shows the refused value.
            error = e.Message();
        }
        ShowRows();
        if (!error.isEmpty())
            ShowMessageBox(MessageKind::Error, error, this);
    }
}

// Paints everything from m_app and takes nothing from the widgets into it. To be called after each
// change of m_app, or the grid, the totals and the Apply action fall behind.
void TApplyPaymentsFrame::ShowRows()
{
    m_showing = true;
    // Resets the flag on every way out. If it stayed set after an exception, later edits in the
    // grid would be ignored.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_showing};
    const int count = int(m_app.Rows.size());
    // With an unchanged number of rows only the tick and the payment are written, which keeps the
    // current cell where it is. Whoever puts other invoices into m_app has to empty the model
    // first.
    if (m_model->rowCount() != count) {
        m_model->setRowCount(0);
        for (const TOpenInvoiceRow &row : m_app.Rows) {
            // The Pay box is ticked and the payment typed in.
            QList<QStandardItem *> items = ColumnItems(TColumnTable<TOpenInvoiceRow>(Columns), row);
            items[PayColumn]->setCheckable(true);
            items[PaymentColumn]->setEditable(true);
            m_model->appendRow(items);
        }
        // The index has to come from the view's own model, which need not be m_model itself.
        if (count > 0)
            m_grid->View()->setCurrentIndex(m_grid->View()->model()->index(0, NumberColumn));
    }
    for (int r = 0; r < count; ++r) {
        const TOpenInvoiceRow &row = m_app.Rows[size_t(r)];
        m_model->item(r, PayColumn)->setCheckState(row.Pay ? Qt::Checked : Qt::Unchecked);
        m_model->item(r, PaymentColumn)->setData(ToDouble(row.Payment), Qt::DisplayRole);
    }
    // The amount box follows an amount raised to what is applied.
    const std::optional<double> shown = ParseAmount(m_amountEdit->text());
    // The box is rewritten only when it stands for another amount, so "100" is not turned into
    // "100.00" while 100 is the amount. An empty box counts as 0. Setting the text does not send
    // editingFinished, so this does not lead back to the validation.
    if (m_app.Amount != (shown ? FromDouble(*shown) : 0))
        m_amountEdit->setText(m_app.Amount ? QLocale::c().toString(ToDouble(m_app.Amount), 'f', 2) : QString());
    UpdateTotals();
    UpdateApplyAction();
}

void TApplyPaymentsFrame::UpdateTotals()
{
    const TPaymentTotals totals = m_app.Totals();
    m_balanceLabel->setText(FormatPaymentMoney(m_app.CustomerBalance));
    m_dueLabel->setText(FormatPaymentMoney(totals.AmountDue));
    m_appliedLabel->setText(FormatPaymentMoney(totals.Applied));
    // Shown without its sign; the caption below comes from the same totals.
    m_overpaymentLabel->setText(FormatPaymentMoney(std::abs(totals.Difference)));
    m_paymentLabel->setText(totals.Caption());
}

void TApplyPaymentsFrame::ResetAmounts()
{
    m_app.ResetAmounts();
    m_amountEdit->clear();
    ShowRows();
}

// A name that is no customer's may be applied: applying says why it is not.
void TApplyPaymentsFrame::UpdateApplyAction()
{
    m_applyAction->setEnabled(!m_customerEdit->text().trimmed().isEmpty() && m_app.Amount > 0);
    m_okButton->setEnabled(m_applyAction->isEnabled());
}

// ---- the payment method ----

void TApplyPaymentsFrame::FillPaymentMethods()
{
    TSchedulingData *data = SchedulingData();
    if (m_methodsFilled || !data)
        return;
    const QString text = m_methodCombo->currentText();
    // Clearing and filling the combo box changes its text several times. The signals are blocked
    // so that MethodChanged does not switch the card group for those passing texts.
    const QSignalBlocker blocker(m_methodCombo);
    m_methodCombo->clear();
    TQBPaymentMethodList *methods = data->GetPaymentMethods();
    for (int i = 0; i < methods->Count(); ++i)
        m_methodCombo->addItem(methods->GetItem(i)->Name, methods->GetItem(i)->ListID);
    // Ignores case and gives -1 when no entry fits. The typed text is put back afterwards either
    // way, so filling the list never changes what the user wrote.
    m_methodCombo->setCurrentIndex(m_methodCombo->findText(text, Qt::MatchFixedString));
    m_methodCombo->setCurrentText(text);
    m_methodsFilled = true;
}

// Every method that is neither cash nor check enables the card group. SavePayment reads the
// group's state to decide whether a card is charged, so this method also keeps a cash or check
// payment from charging one while the processing box is still ticked.
void TApplyPaymentsFrame::MethodChanged()
{
    const QString method = m_methodCombo->currentText();
    m_refLabel->setText(IsCheckPaymentMethod(method) ? QStringLiteral("Check #") : QStringLiteral("Reference #"));
    const bool card = !IsCashPaymentMethod(method) && !IsCheckPaymentMethod(method);
    m_cardGroup->setEnabled(card);
}

// Gives the id of the list entry the text names, and for a text that names none the id of the
// customer's own method. Apply refuses such a text before it saves, but SettlePendingPayment may
// take the typed entry on closing without that check.
QString TApplyPaymentsFrame::PaymentMethodId()
{
    const QString text = m_methodCombo->currentText().trimmed();
    if (text.isEmpty())
        return QString();
    const int index = FindTypedPaymentMethod();
    return index >= 0 ? m_methodCombo->itemData(index).toString() : m_customerMethodId;
}

// The list's entry the method's text names (the list filled first); -1 when none.
int TApplyPaymentsFrame::FindTypedPaymentMethod()
{
    if (!m_methodsFilled) {
        // Asks QuickBooks only when no methods are held at all. Refreshing a list that has gone
        // stale is left to the opening of the drop-down.
        if (TSchedulingData *data = SchedulingData(); data && data->GetPaymentMethods()->Count() == 0)
            data->PopulatePaymentMethods();
        FillPaymentMethods();
    }
    return FindComboListName(*m_methodCombo, m_methodCombo->currentText());
}

// ---- apply ----

bool TApplyPaymentsFrame::CheckPaymentMethod()
{
    if (m_methodCombo->currentText().trimmed().isEmpty()) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("You must specify a payment method to take a payment."),
                       this);
        m_methodCombo->setFocus();
        return false;
    }
    return TakeTypedPaymentMethod();
}

// A typed method becomes the entry it names, as the list spells it, so the
// receipt prints the method the payment is filed under; one that names none
// is refused.
bool TApplyPaymentsFrame::TakeTypedPaymentMethod()
{
    const int index = FindTypedPaymentMethod();
    if (index >= 0) {
        m_methodCombo->setCurrentIndex(index);
        m_methodCombo->setEditText(m_methodCombo->itemText(index));
        return true;
    }
    ShowMessageBox(MessageKind::Warning, NoListEntryText(QStringLiteral("payment method"), m_methodCombo->currentText()),
                   this);
    m_methodCombo->setFocus();
    if (QLineEdit *edit = m_methodCombo->lineEdit())
        edit->selectAll();
    return false;
}

bool TApplyPaymentsFrame::CheckPaymentDate()
{
    // The typed text has to become the control's date first, since the test below and the later
    // date() read the control's value.
    if (!m_dateEdit->TakeTypedDate())
        return false;
    if (!m_dateEdit->IsEmpty())
        return true;
    ShowMessageBox(MessageKind::Warning, QStringLiteral("You must specify a payment date to take a payment."), this);
    m_dateEdit->setFocus();
    return false;
}

// Saves with the frame and the active window disabled, so that no edit or second Apply can change
// the payment while QuickBooks is working. Errors are shown here and the callers see only false,
// which they also get when the user cancels the card form. The inner block ends the busy cursor
// and the disabling before the result is returned.
bool TApplyPaymentsFrame::TrySave()
{
    bool saved = false;
    {
        BusyCursorScope busy;
        TActiveWindowDisabled disabled;
        setEnabled(false);
        struct Enable {
            QWidget *frame;
            ~Enable() { frame->setEnabled(true); }
        } enable{this};
        try {
            saved = SavePayment();
        } catch (...) {
            ShowError();
            return false;
        }
    }
    return saved;
}

// True only when the name typed is the customer whose invoices are on show. For another customer
// her invoices are loaded, yet the answer is still false even if that succeeds: the user sees how
// the amount lies on them and has to apply again.
bool TApplyPaymentsFrame::CheckCustomerNamed()
{
    const QString typed = m_customerEdit->text().trimmed();
    const TQBCustomer *named = m_customerSelect->SelectCustomerNamed(typed);
    if (named && named->ListID == m_customerId)
        return true;
    if (!named) {
        ShowMessageBox(MessageKind::Warning, NoCustomerNamedText(typed), this);
        m_customerEdit->setFocus();
        return false;
    }
    // The customer named is not the one whose invoices are shown: they are
    // shown first.
    try {
        CustomerPopupEditPropertiesEditValueChanged();
    } catch (...) {
        ShowError();
    }
    return false;
}

bool TApplyPaymentsFrame::ApplyActionExecute()
{
    // Enter can trigger Apply while the amount is still being typed. Taking it over may enable or
    // disable the action, so the state is tested only afterwards.
    AmountEditPropertiesValidate();
    if (!m_applyAction->isEnabled())
        return false;
    // The checks stop at the first one that fails, so the user gets one message at a time with the
    // focus in the field concerned.
    if (!CheckCustomerNamed() || !CheckPaymentMethod() || !CheckPaymentDate())
        return false;
    if (!TrySave())
        return false;
    // The payment is saved by now. A failure to read the invoices again is shown, but the receipt
    // is still offered and the result stays true.
    try {
        // The invoices are shown again once read: the cleared amounts are not shown first.
        m_app.ResetAmounts();
        m_amountEdit->clear();
        LoadOpenInvoices(m_customerName);
    } catch (...) {
        ShowError();
    }
    OfferReceipt();
    return true;
}

// Tells the window whether it may close: mrOk when nothing is left to apply, mrYes when the
// payment was saved, mrNo when the user drops it, and mrCancel to stay open, which is also the
// answer when a check or the save fails. The pending save is settled first, because it may turn
// out to be the very payment still entered, and then there is nothing left to ask.
int TApplyPaymentsFrame::ConfirmClose()
{
    try {
        SettlePendingPayment(true);
    } catch (...) {
        ShowError();
    }
    AmountEditPropertiesValidate();
    if (!m_applyAction->isEnabled())
        return mrOk;
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Receive Payments"));
    dialog.SetInstruction(QStringLiteral("Receive payments from customer"));
    dialog.SetContent(QStringLiteral("You have not applied the payments recorded above. Would you like to apply the "
                                     "above payments before closing?"));
    dialog.AddCommandLink(QStringLiteral("Apply"), QStringLiteral("Apply the payments and close this window."), mrYes);
    dialog.AddCommandLink(QStringLiteral("Don't Apply"),
                          QStringLiteral("Don't apply the above payments but still close this window."), mrNo);
    dialog.AddCommandLink(QStringLiteral("Cancel"),
                          QStringLiteral("Don't apply the above payments and don't close this window."), mrCancel);
    dialog.SetDefaultResult(mrYes);
    switch (dialog.Execute(window()).modalResult) {
    case mrYes:
        // Only a payment that was saved lets the window close.
        if (!CheckCustomerNamed() || !CheckPaymentMethod() || !CheckPaymentDate() || !TrySave())
            return mrCancel;
        return mrYes;
    case mrNo:
        return mrNo;
    default:
        return mrCancel;
    }
}

// Saves the entry with or without a card charge and adds it to the list. False means that it was
// not saved for a reason the user has already been told or chose; other failures are thrown to
// TrySave, which shows them. It relies on the callers having checked customer, method and date.
bool TApplyPaymentsFrame::SavePayment()
{
    BusyCursorScope busy;
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("QuickBooks is not set up."));
    const TTypedPayment typed = Typed();
    TPaymentHeader header;
    header.ConnectionString = data->GetConnectionString();
    header.CustomerListID = typed.CustomerListID;
    header.CustomerName = typed.CustomerName;
    header.PaymentMethodId = typed.MethodListID;
    header.Memo = typed.Memo;
    header.TxnDate = typed.TxnDate;
    header.RefNumber = typed.RefNumber;
    header.KeepCredit = typed.KeepCredit;

    TSavedPayment saved;
    // The frame is disabled while it saves: the card group's own state counts.
    const bool charge = m_processCheck->isChecked() && m_cardGroup->isEnabledTo(this);
    // A save whose answer was lost and then asked for: the user hears how it
    // went; an earlier payment found made is QuickBooks', not the one entered.
    const auto tell = [this](const TSavedPayment &payment) {
        if (const QString notice = m_unsettled.TakeNotice(); !notice.isEmpty())
            ShowMessageBox(MessageKind::Information, notice, this);
        return payment.Earlier;
    };
    // An unanswered save is cleared up before anything new is sent, or the same payment could be
    // made twice. If it turns out to have been made, this save stops, and the user decides about
    // the entry with the new state in view.
    if (SettlePendingPayment(false))
        return false;
    if (!charge) {
        m_unsettled.Describe(typed.Words());
        try {
            saved = SavePaymentToQuickBooks(m_app, header, nullptr, nullptr, nullptr, &m_unsettled);
        } catch (...) {
            // The entry is kept as it was sent. When the save is later found made, the list and
            // the receipt need these values, and the fields may hold others by then.
            if (m_unsettled.IsPending())
                m_pendingPayment = typed;
            throw;
        }
        if (!tell(saved))
            RecordPayment(nullptr, saved);
        return true;
    }

    // A card is never charged more than the payment records.
    const QString problem = m_app.CardChargeProblem(header.KeepCredit);
    if (!problem.isEmpty()) {
        ShowMessageBox(MessageKind::Warning, problem, this);
        m_creditCheck->setFocus();
        return false;
    }
    TCardChargeData card;
    if (!ChargeCustomerCard(card))
        return false;
    header.SupportsVersion41 = data->GetQBConnection()->SupportsVersion41();
    // A changed card may go on the customer's record once it was charged;
    // the number is kept for that alone, and only in memory.
    TCardSecret updateNumber;
    const bool differs = CardDiffersFromFile(card);
    // With the setting at 1 the number is not kept, so updateNumber stays empty and the end of
    // this method only clears the card box. Otherwise the plain text needed for the copy is wiped
    // at once.
    if (differs && data->GetSettings() && UpdateCardSetting.Get(*data->GetSettings()) != 1) {
        QString number = card.CardNumber.Reveal();
        updateNumber.Assign(number);
        WipeText(number);
    }
    TChargeJournal journal;
    try {
        saved = SavePaymentToQuickBooks(m_app, header, &card, data->GetCardAuthorizer(), &journal, &m_unsettled);
        if (tell(saved)) {
            card.CardNumber.Clear();
            card.SecurityCode.Clear();
            return true;
        }
    } catch (const EPaymentNotRecorded &error) {
        // The card was charged but QuickBooks holds no payment for it. An id returned here means
        // the payment has been recorded after all, and the method goes on as after a normal save.
        // With updateNumber cleared, no change of the customer's card is offered in that case.
        updateNumber.Clear();
        const QString txnId = OfferToRecordCharge(error, journal, header.ConnectionString, this);
        if (txnId.isEmpty()) {
            // Charged but not recorded: the entries go, so that the card is
            // not charged twice; the journal offers the payment again.
            ResetAmounts();
            return false;
        }
        // The call that threw returned nothing, so the result is put together here from the entry,
        // the new id and the journal id carried by the error.
        saved.Cents = m_app.PaymentCents(header.KeepCredit);
        saved.TxnID = txnId;
        saved.JournalId = error.JournalId();
    } catch (...) {
        // The card's secrets are cleared before the error travels on to TrySave.
        card.CardNumber.Clear();
        card.SecurityCode.Clear();
        throw;
    }
    RecordPayment(&card, saved);
    if (differs && !updateNumber.IsEmpty()) {
        QString number = updateNumber.Reveal();
        updateNumber.Clear();
        OfferCardUpdate(card, number);
        WipeText(number);
    } else if (differs) {
        m_cardEdit->ClearCardNumber(true);
    }
    return true;
}

// Lets the user confirm the card in a form filled with the number and expiry from this frame and
// the name and address on file. The card is filled in only on acceptance; on cancel the form's
// secrets are cleared and nothing is charged.
bool TApplyPaymentsFrame::ChargeCustomerCard(TCardChargeData &card)
{
    TChargeCardForm form(this);
    form.NameOnCardEdit()->setText(m_fileNameOnCard);
    // Takes in a number still being typed, so that the held number read next is the one the user
    // sees. The plain copy is wiped as soon as the form has it.
    m_cardEdit->TakeTypedNumber();
    QString held = m_cardEdit->HeldCardNumber().Reveal();
    form.SetCardNumber(held);
    WipeText(held);
    form.MonthEdit()->setText(m_monthEdit->text());
    form.YearEdit()->setText(m_yearEdit->text());
    form.StreetAddressEdit()->setText(m_fileStreet);
    form.ZipCodeEdit()->setText(m_filePostalCode);
    if (form.Run() != QDialog::Accepted) {
        form.ClearSecrets();
        return false;
    }
    form.TakeCardData(card);
    // Years below 1000 get the century added, so 27 becomes 2027, while 2027 and 0 stay as they
    // are. The comparison with the card on file and the customer's record then use the full year.
    card.ExpirationYear = card.ExpirationYear < 1000 && card.ExpirationYear > 0 ? card.ExpirationYear + 2000
                                                                                 : card.ExpirationYear;
    return true;
}

// Texts are compared without regard to case, so "12 main st" equals "12 Main St" and brings up no
// question about updating. The year must already be in full form, as ChargeCustomerCard leaves it.
bool TApplyPaymentsFrame::CardDiffersFromFile(const TCardChargeData &card) const
{
    const auto differs = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) != 0; };
    return differs(card.NameOnCard, m_fileNameOnCard) || !card.CardNumber.Equals(m_fileCardNumber) ||
           differs(card.StreetAddress, m_fileStreet) || differs(card.PostalCode, m_filePostalCode) ||
           card.ExpirationMonth != m_fileMonth || card.ExpirationYear != m_fileYear;
}

void TApplyPaymentsFrame::OfferCardUpdate(TCardChargeData &card, const QString &number)
{
    TSchedulingData *data = SchedulingData();
    TqelSettings *settings = data ? data->GetSettings() : nullptr;
    const int answer = AskUpdateCustomerInformation(
        window(), settings, UpdateCardSetting,
        {QStringLiteral("Credit Card Information"), QStringLiteral("Credit card information changed"),
         QStringLiteral("The credit card information you entered is different from what is on file. Would you like "
                        "to save this new credit card information now so it is available for later payments?"),
         QStringLiteral("Update the customer's credit card information."),
         QStringLiteral("This credit card information is a one time use and I do not want to update the "
                        "customer's information.")});
    // Only 0, the first choice, updates the record. For any other answer the card was for one use:
    // the box is cleared and the fields for the card on file stay as they were.
    if (answer != 0 || !data) {
        m_cardEdit->ClearCardNumber(true);
        return;
    }
    TQBCCCharge charge;
    charge.SetNameOnCard(card.NameOnCard);
    charge.SetCardNumber(number);
    charge.SetExpirationMonth(card.ExpirationMonth);
    charge.SetExpirationYear(card.ExpirationYear);
    charge.SetStreetAddress(card.StreetAddress);
    charge.SetPostalCode(card.PostalCode);
    // The charge holds the number as plain text. The destructor wipes it on each way out, also
    // when saving the card throws.
    struct Wipe {
        TQBCCCharge &charge;
        ~Wipe() { WipeText(charge.CardNumber); }
    } wipe{charge};
    // Comes before the assignments below: if it throws, the m_file fields still describe the card
    // QuickBooks has.
    data->SaveCustomerCard(m_customerId, charge);
    // The customer's record holds the card now: it is the card on file.
    m_fileCardNumber = number;
    m_fileNameOnCard = card.NameOnCard;
    m_fileStreet = card.StreetAddress;
    m_filePostalCode = card.PostalCode;
    m_fileMonth = card.ExpirationMonth;
    m_fileYear = card.ExpirationYear;
    m_cardEdit->SetCardNumber(number);
    m_monthEdit->setText(QString::number(card.ExpirationMonth));
    m_yearEdit->setText(QString::number(card.ExpirationYear));
}

// Takes the entry from the fields through Typed(), so it has to run before the amounts are reset;
// ApplyActionExecute resets them only after the save has returned.
void TApplyPaymentsFrame::RecordPayment(const TCardChargeData *card, const TSavedPayment &saved)
{
    BusyCursorScope busy;
    TQBReceivedPayment *payment = AddSavedPayment(Typed(), saved.TxnID);
    if (card) {
        // The receipt and the list show the card masked; nothing more is kept.
        payment->Charge->NameOnCard = card->NameOnCard;
        payment->Charge->CardNumber = card->LastFour.isEmpty() ? QString() : QStringLiteral("xxxxxxxxxxxx") + card->LastFour;
        payment->Charge->ExpirationMonth = card->ExpirationMonth;
        payment->Charge->ExpirationYear = card->ExpirationYear;
        payment->Charge->StreetAddress = card->StreetAddress;
        payment->Charge->PostalCode = card->PostalCode;
        payment->Charge->Amount = CurrencyFromCents(saved.Cents);
    }
}

// Copies the whole entry out of the fields and m_app, so it stays the same whatever is edited or
// reloaded later. Only invoices that get a payment are included: of three open invoices with
// payments of 50, 0 and 20, two rows are taken.
TApplyPaymentsFrame::TTypedPayment TApplyPaymentsFrame::Typed()
{
    TTypedPayment typed;
    typed.CustomerListID = m_customerId;
    typed.CustomerName = m_customerName;
    typed.MethodListID = PaymentMethodId();
    typed.MethodName = m_methodCombo->currentText();
    typed.Memo = m_memoEdit->text();
    typed.RefNumber = m_refEdit->text();
    typed.TxnDate = m_dateEdit->date();
    typed.KeepCredit = m_creditCheck->isChecked();
    typed.Amount = m_app.Amount;
    typed.AmountDue = m_app.Totals().AmountDue;
    typed.CustomerBalance = m_app.CustomerBalance;
    for (const TOpenInvoiceRow &row : m_app.Rows)
        if (row.Payment > 0)
            typed.Rows << row;
    return typed;
}

// Compares what makes up the payment itself. The amount due and the customer's balance are left
// out, because they can change between the two entries without making it another payment. The rows
// are compared in order, so the same payments listed in a different order count as different.
bool TApplyPaymentsFrame::TTypedPayment::SameEntry(const TTypedPayment &other) const
{
    const auto sameRows = [](const QList<TOpenInvoiceRow> &a, const QList<TOpenInvoiceRow> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].TransactionId != b[i].TransactionId || a[i].Payment != b[i].Payment)
                return false;
        return true;
    };
    return CustomerListID == other.CustomerListID && Amount == other.Amount && RefNumber == other.RefNumber &&
           TxnDate == other.TxnDate && MethodListID == other.MethodListID && Memo == other.Memo &&
           KeepCredit == other.KeepCredit && sameRows(Rows, other.Rows);
}

QString TApplyPaymentsFrame::TTypedPayment::Words() const
{
    // Gives a phrase to stand inside a sentence, such as "the payment of $50.00 from" a name,
    // followed by the date and the number where they are given. Both values go in with one arg
    // call, so a percent sign and digit within a customer's name are not taken for a placeholder.
    QString text = QStringLiteral("the payment of %1 from %2").arg(FormatPaymentMoney(Amount), CustomerName);
    if (TxnDate.isValid())
        text += QStringLiteral(" dated ") + QLocale().toString(TxnDate, QLocale::LongFormat);
    if (!RefNumber.isEmpty())
        text += QStringLiteral(" (number %1)").arg(RefNumber);
    return text;
}

// Works from the entry passed in and not from the fields, so a pending payment can be added after
// the fields have moved on to another one. The payment becomes the last in the list, which is the
// one OfferReceipt prints.
TQBReceivedPayment *TApplyPaymentsFrame::AddSavedPayment(const TTypedPayment &typed, const QString &txnId)
{
    TQBReceivedPayment *payment = m_payments->AddNew();
    payment->TotalAmount = typed.Amount;
    payment->AmountDue = typed.AmountDue;
    payment->KeepCredit = typed.KeepCredit;
    payment->CustomerName = typed.CustomerName;
    payment->CustomerListID = typed.CustomerListID;
    payment->CustomerBalance = typed.CustomerBalance;
    payment->PaymentMethodName = typed.MethodName;
    payment->PaymentMethodListID = typed.MethodListID;
    payment->TxnDate = ToDate(typed.TxnDate);
    payment->Memo = typed.Memo;
    payment->RefNumber = typed.RefNumber;
    payment->TxnID = txnId;
    TkxMessageDispatcher *dispatcher =
        ApplicationContext() ? ApplicationContext()->GetMessageDispatcher() : nullptr;
    for (const TOpenInvoiceRow &row : typed.Rows) {
        TQBInvoicePayment *invoice = payment->InvoicePayments->AddNew();
        invoice->TxnID = row.TransactionId;
        invoice->RefNumber = row.Number;
        invoice->BalanceRemaining = row.AmountDue;
        invoice->Amount = row.Payment;
        invoice->TxnDate = ToDate(row.Date);
        invoice->OriginalAmount = row.OriginalAmount;
        // Sent once for each paid invoice; without an application context there is no dispatcher
        // and the payment is still added.
        if (dispatcher)
            dispatcher->Dispatch(InvoicePaymentAppliedCode, invoice, nullptr);
    }
    if (TSchedulingData *data = SchedulingData())
        data->RefreshCustomer(typed.CustomerListID);
    // RecordPayment fills in the card details only after this call has returned, so a directly
    // connected receiver does not find them yet.
    emit PaymentApplied();
    return payment;
}

// Finds out whether a save whose answer was lost was made after all. True means that it was and
// that the caller must not go on saving. False means that nothing was pending, that QuickBooks is
// not set up, or that the payment was not found made, with a notice shown if there is one.
bool TApplyPaymentsFrame::SettlePendingPayment(bool closing)
{
    if (!m_unsettled.IsPending())
        return false;
    TSchedulingData *data = SchedulingData();
    if (!data)
        return false;
    TibqReceivePayment earlier;
    earlier.QBConnectionString = data->GetConnectionString();
    bool made = false;
    QString notice;
    if (closing) {
        notice = m_unsettled.SettleBeforeClose(earlier, &made);
    } else {
        made = m_unsettled.Settle(earlier);
        notice = m_unsettled.TakeNotice();
    }
    // Copied before the reset below, because the rest of the method still needs the entry.
    const std::optional<TTypedPayment> pending = m_pendingPayment;
    if (!m_unsettled.IsPending())
        m_pendingPayment.reset();
    if (!made) {
        if (!notice.isEmpty())
            ShowMessageBox(MessageKind::Warning, notice, this);
        return false;
    }
    // Decided before any invoices are read again, since Typed() takes its rows from m_app and the
    // reading replaces them.
    const bool same = pending && pending->SameEntry(Typed());
    // The payment found made paid some of the customer's invoices: an entry
    // for her is laid anew over what she owes now.
    const bool owesLess = pending && !same && pending->CustomerListID == m_customerId;
    // Her invoices as they are now, with the amount given laid over them.
    const auto readInvoicesAgain = [this](Currency amount) {
        try {
            LoadOpenInvoices(m_customerName);
            if (amount > 0)
                m_app.EnterAmount(amount);
            ShowRows();
        } catch (...) {
            ShowError();
        }
    };
    // Without a kept entry there is nothing to add to the list, and the receipt at the end is
    // skipped as well.
    if (pending)
        AddSavedPayment(*pending, earlier.Property(QStringLiteral("TxnId")));
    // Say she owed 100, the payment found made was 40 and 60 is entered now: her invoices are read
    // again with 60 due, and the 60 is laid over that.
    if (owesLess)
        readInvoicesAgain(m_app.Amount);
    ShowMessageBox(MessageKind::Information,
                   same       ? notice
                   : owesLess ? notice + QStringLiteral("\n\nThe payment entered now is not saved yet: it is applied "
                                                        "to what the customer owes after that payment. Check it, "
                                                        "then Apply saves it.")
                              : notice + QStringLiteral("\n\nThe payment entered now is not saved yet: Apply saves it."),
                   this);
    if (same) {
        // The entry is the payment saved: nothing is left to apply.
        m_app.ResetAmounts();
        m_amountEdit->clear();
        readInvoicesAgain(0);
    }
    if (pending)
        OfferReceipt();
    return true;
}

// The stored answer is 0 for preview, 1 for print, 2 for neither and -1 for asking each time,
// which is also what happens without settings. Any way of closing the question other than Preview
// or Print counts as 2.
void TApplyPaymentsFrame::OfferReceipt()
{
    TqelSettings *settings = Settings();
    int answer = settings ? PrintPaymentSetting.Get(*settings) : -1;
    if (answer == -1) {
        TaskDialog dialog;
        dialog.SetTitle(QStringLiteral("Print Receipt"));
        dialog.SetInstruction(QStringLiteral("Print payment receipt"));
        dialog.SetContent(QStringLiteral("Payment has been applied. Would you like to print a payment receipt?"));
        dialog.AddCommandLink(QStringLiteral("Preview"),
                              QStringLiteral("Preview a receipt on screen with the option to print."), mrYes);
        dialog.AddCommandLink(QStringLiteral("Print"), QStringLiteral("Print a receipt for the applied payment."), mrOk);
        dialog.AddCommandLink(QStringLiteral("Don't Print"), QString(), mrNone);
        dialog.SetVerificationText(QStringLiteral("Assume this response from now on."));
        const TaskDialogResult result = dialog.Execute(window());
        answer = result.modalResult == mrYes ? 0 : result.modalResult == mrOk ? 1 : 2;
        if (result.verificationChecked && settings)
            PrintPaymentSetting.Set(*settings, answer);
    }
    // The last payment in the list is the one meant, so AddSavedPayment has to have run before.
    TQBReceivedPayment *payment = m_payments->Last();
    if (answer > 1 || !payment)
        return;
    try {
        TPaymentPrintForm form(this);
        form.PrintPayment(*payment, answer == 0, true);
    } catch (...) {
        ShowError();
    }
}

// The way back to a charge that SavePayment left in the journal because it could not be recorded.
// An error is shown here and does not reach the caller.
void TApplyPaymentsFrame::OfferOpenCharges()
{
    try {
        OfferOpenChargeJournalRows(this);
    } catch (...) {
        ShowError();
    }
}

} // namespace korv
