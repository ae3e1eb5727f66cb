/*
 * Builds the settings dialogs of the payment and transaction reports and runs the search behind
 * them. The base form owns the shared controls: customer, amounts, date span and buttons. A
 * derived constructor then sets the nouns and help context, adds its own controls and connects the
 * Report and Export buttons. Its RunReport checks the dates and the customer, builds a temporary
 * page and fills a criteria record from the fields. SearchAndOutput takes over from there,
 * searching first and then previewing or exporting.
 */
#include "fListReportSettings.h"
#include "ui_fListReportSettings.h"

#include "FormFitter.h"
#include "fCustomerSelect.h"
#include "fInstallerReportSettings.h"
#include "fListReportPage.h"
#include "fTransactions.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uCustomerDropDown.h"
#include "uDropDownEdit.h"
#include "uInstallerReport.h"
#include "uQBCustomers.h"
#include "uReportOutput.h"
#include "widgets/GizmoHeader.h"
#include "widgets/MessageBox.h"
#include "widgets/OutputProgress.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace korv {

namespace {

// The search a report runs before it prints or exports, then the preview or
// the export. One progress window goes from the search to the preview: it
// shows at once, since the query blocks before the search can step, and a
// Cancel at any moment there leaves no preview and no file.
template <class TPage, class TCriteria, class TPrint>
void SearchAndOutput(TPage &page, const TCriteria &criteria, const QString &instruction, QWidget *form,
                     bool exportToFile, TPrint print)
{
    // Declared before the search and alive until the function returns, because print receives a
    // pointer to it.
    TOutputProgressWindow progress(instruction, form, 0);
    if (!page.PopulateFromSearchCriteria(criteria, &progress))
        return;
    // The preview carries on under the same progress window, whereas an export first finishes it
    // and goes on to ask for a file only when Finish() returns true.
    if (!exportToFile)
        print(&progress);
    else if (progress.Finish())
        page.ExportToFile();
}

} // namespace

TListReportSettingsForm::TListReportSettingsForm(QWidget *parent, const QDate &today)
    : QDialog(parent), m_todayDate(today)
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    Ui::TListReportSettingsForm ui;
    // The ui object is a local that holds just pointers. The widgets become children of this
    // dialog, so the pointers copied below stay valid after it is gone.
    ui.setupUi(this);
    m_title = ui.TitlePanel;
    m_desc = ui.DescLabel;
    m_customerEdit = ui.CustomerPopupEdit;
    m_fromBalance = ui.FromBalanceEdit;
    m_toBalance = ui.ToBalanceEdit;
    m_fields = ui.FieldsLayout;
    m_dateGroup = ui.DateGroupBox;
    m_buttons = ui.ButtonsLayout;
    m_help = ui.HelpButton;
    m_report = ui.PngBitBtn1;
    m_chart = ui.PngBitBtn3;
    m_cancel = ui.PngBitBtn2;
    // The labels stack where they always have: the row labels above the
    // date group, "To:" above its edit.
    ui.AmountToLabel->stackUnder(m_dateGroup);
    ui.CustomerLabel->stackUnder(m_help);
    ui.AmountLabel->stackUnder(m_help);

    // The picker lives off screen until the customer field's drop-down
    // shows it.
    m_customerSelect = new TCustomerSelectPage(this);
    m_customerSelect->setObjectName(QStringLiteral("CustomerSelect"));
    new TCustomerDropDown(m_customerEdit, m_customerSelect, false);

    // Comes before Relabel and the accessors, which dereference m_span. The order of the names
    // sets the indexes: 0 today, 1 this month, 2 custom.
    m_span = std::make_unique<TReportSpanChoices>(
        m_dateGroup, std::array{"TodayRadioButton", "ThisMonthRadioButton", "CustomRadioButton"},
        std::array{"TodayLabel", "ThisMonthLabel", "CustomLabel"});
    m_dateGroup->setLayout(m_span->Layout());
    // The buttons follow the date span in the tab order.
    QWidget *previous = CustomRadioButton();
    // Each pass links a button to the one before it, giving Custom, Help, Report, Chart, Cancel.
    for (QWidget *button : {m_help, m_report, m_chart, m_cancel}) {
        setTabOrder(previous, button);
        previous = button;
    }

    const QAction *help = ReportHelpAction();
    m_help->setVisible(help && help->isVisible());

    // The Report button is left unconnected here; the derived forms connect it to their own
    // handlers.
    connect(TodayRadioButton(), &QRadioButton::clicked, this, &TListReportSettingsForm::TodayRadioButtonClick);
    connect(ThisMonthRadioButton(), &QRadioButton::clicked, this, &TListReportSettingsForm::ThisMonthRadioButtonClick);
    connect(CustomRadioButton(), &QRadioButton::clicked, this, &TListReportSettingsForm::CustomRadioButtonClick);
    connect(m_cancel, &QPushButton::clicked, this, &TListReportSettingsForm::PngBitBtn2Click);
    connect(m_help, &QPushButton::clicked, this, &TListReportSettingsForm::HelpButtonClick);

    Relabel();
    SetVistaFonts(this);
    resize(440, 460);
    TodayRadioButton()->setChecked(true);
    // Called by hand because setChecked() doesn't emit clicked, and the handler is what passes the
    // span to m_span.
    TodayRadioButtonClick();
}

TListReportSettingsForm::~TListReportSettingsForm() = default;

// Stores the noun and rewrites the captions, so the nouns can be set in either order and after the
// form is built.
void TListReportSettingsForm::SetSingularNoun(const QString &noun)
{
    m_singular = noun;
    Relabel();
}

void TListReportSettingsForm::SetPluralNoun(const QString &noun)
{
    m_plural = noun;
    Relabel();
}

// Safe to repeat, as it rebuilds the captions from m_todayDate and the two nouns rather than
// editing the old text. The singular goes into the window title and header, the plural into the
// sentences. It needs m_span and the widgets from the ui to exist.
void TListReportSettingsForm::Relabel()
{
    const QLocale locale = QLocale::system();
    const QString today = locale.toString(m_todayDate, QLocale::ShortFormat);
    TodayRadioButton()->setText(QStringLiteral("Today (%1)").arg(today));
    TodayLabel()->setText(QStringLiteral("Print a report of %1 returned for today's date, %2.").arg(m_plural, today));
    ThisMonthRadioButton()->setText(QStringLiteral("This month (%1)").arg(locale.toString(m_todayDate, QStringLiteral("MMMM yyyy"))));
    ThisMonthLabel()->setText(QStringLiteral("Print a report of %1 returned for the month of %2.")
                                  .arg(m_plural, locale.toString(m_todayDate, QStringLiteral("MMMM"))));
    CustomLabel()->setText(QStringLiteral("Print a report of the %1 for a date span specified by you.").arg(m_plural));
    setWindowTitle(CapitalizeWords(m_singular) + QStringLiteral(" Reporting"));
    m_title->SetCaption(QStringLiteral("Configure ") + m_singular + QStringLiteral(" reporting"));
    m_desc->setText(QStringLiteral("Use the controls below to customize your report. You can use the customer, amount, "
                                   "and date to control the %1 printed in your report.")
                        .arg(m_plural));
}

QRadioButton *TListReportSettingsForm::TodayRadioButton() const { return m_span->Button(0); }
QRadioButton *TListReportSettingsForm::ThisMonthRadioButton() const { return m_span->Button(1); }
QRadioButton *TListReportSettingsForm::CustomRadioButton() const { return m_span->Button(2); }
QLabel *TListReportSettingsForm::TodayLabel() const { return m_span->Label(0); }
QLabel *TListReportSettingsForm::ThisMonthLabel() const { return m_span->Label(1); }
QLabel *TListReportSettingsForm::CustomLabel() const { return m_span->Label(2); }
QDateEdit *TListReportSettingsForm::FromEdit() const { return m_span->FromEdit(); }
bool TListReportSettingsForm::TakeTypedDates() { return m_span->TakeTypedDates(); }
QDateEdit *TListReportSettingsForm::ToEdit() const { return m_span->ToEdit(); }

// A single day is a span with the same date at both ends.
void TListReportSettingsForm::TodayRadioButtonClick()
{
    m_span->Choose(0, std::pair{m_todayDate, m_todayDate});
}

void TListReportSettingsForm::ThisMonthRadioButtonClick()
{
    m_span->Choose(1, ThisMonthSpan(m_todayDate));
}

void TListReportSettingsForm::CustomRadioButtonClick()
{
    m_span->Choose(2, std::nullopt);
}

void TListReportSettingsForm::PngBitBtn2Click()
{
    reject();
}

void TListReportSettingsForm::HelpButtonClick()
{
    ShowHelp(m_helpContext);
}

// Reads an amount field, with nullopt for a blank one, so that no limit is set. Under a US locale
// "$1,250.50" loses its symbol and gives 1250.5. Text that neither reading below accepts also
// gives nullopt.
std::optional<double> TListReportSettingsForm::AmountOf(const QLineEdit *edit)
{
    QString text = edit->text().trimmed();
    text.remove(QLocale::system().currencySymbol());
    // Tested after the symbol is removed, so a field holding nothing but the currency symbol
    // counts as blank.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The user's own locale is tried first, so its decimal and group separators take precedence;
    // plain C notation, with a point for decimals, is the fallback.
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Has three outcomes that callers must keep apart: an empty string for a blank field, the full
// name of the customer found, or nullopt after a warning when no customer has that name. Test the
// optional itself, since an empty name is a valid result.
std::optional<QString> TListReportSettingsForm::ReportCustomerName()
{
    const QString typed = m_customerEdit->text().trimmed();
    if (typed.isEmpty())
        return QString();
    // The search gets the customer's stored full name instead of the text as typed.
    if (const TQBCustomer *customer = m_customerSelect->SelectCustomerNamed(typed))
        return customer->FullName;
    ShowMessageBox(MessageKind::Warning, NoCustomerNamedText(typed), this);
    m_customerEdit->setFocus();
    return std::nullopt;
}

QPushButton *TListReportSettingsForm::AddButton(const char *name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1StringView(name));
    // Inserting at Cancel's present index pushes Cancel one place along, so added buttons stand
    // just before it.
    m_buttons->insertWidget(m_buttons->indexOf(m_cancel), button);
    return button;
}

void TListReportSettingsForm::InsertRow(const QString &label, QWidget *field)
{
    // Goes in above the last row, which stays last: with four rows the new one takes index 3 and
    // the old last row moves to 4.
    m_fields->insertRow(m_fields->rowCount() - 1, label, field);
}

TPaymentReportSettingsForm::TPaymentReportSettingsForm(QWidget *parent, const QDate &today)
    : TListReportSettingsForm(parent, today)
{
    setObjectName(QStringLiteral("PaymentReportSettingsForm"));
    m_helpContext = 69;
    // The base constructor has already captioned the form; these two calls caption it again with
    // this report's nouns.
    SetSingularNoun(QStringLiteral("payment"));
    SetPluralNoun(QStringLiteral("payments"));
    m_export = AddButton("PngBitBtn4", QStringLiteral("Export"));
    connect(ReportButton(), &QPushButton::clicked, this, &TPaymentReportSettingsForm::PngBitBtn1Click);
    connect(m_export, &QPushButton::clicked, this, &TPaymentReportSettingsForm::PngBitBtn4Click);
}

// The checks run before the page is built, so a refused date or an unknown customer leaves the
// dialog open with no search started. The page is a stack object and is gone when this returns.
void TPaymentReportSettingsForm::RunReport(bool exportToFile)
{
    if (!TakeTypedDates())
        return;
    const std::optional<QString> customer = ReportCustomerName();
    if (!customer)
        return;
    TPaymentReportPage page(this);
    page.hide();
    TPaymentSearchCriteria criteria;
    criteria.CustomerName = *customer;
    criteria.FromDate = FromEdit()->date();
    criteria.ToDate = ToEdit()->date();
    // Scales to ten-thousandths, the unit the payment amounts are held in: 12.34 becomes 123400.
    // It rounds rather than truncates because the product of a binary fraction can fall just short
    // of the whole number. A missing amount stays missing and doesn't turn into a limit of zero.
    const auto cents = [](std::optional<double> amount) -> std::optional<Currency> {
        if (!amount)
            return std::nullopt;
        return Currency(std::llround(*amount * 10000));
    };
    criteria.FromAmount = cents(AmountOf(FromBalanceEdit()));
    criteria.ToAmount = cents(AmountOf(ToBalanceEdit()));
    SearchAndOutput(page, criteria, QStringLiteral("Searching for the payments"), this, exportToFile,
                    [&page](TOutputProgressWindow *progress) { page.Print(QStringLiteral("Payment List"), progress); });
}

void TPaymentReportSettingsForm::PngBitBtn1Click()
{
    RunReport(false);
}

void TPaymentReportSettingsForm::PngBitBtn4Click()
{
    RunReport(true);
}

TTransactionReportSettingsForm::TTransactionReportSettingsForm(QWidget *parent, const QDate &today)
    : TListReportSettingsForm(parent, today)
{
    setObjectName(QStringLiteral("TransactionReportSettingsForm"));
    m_helpContext = 77;
    SetSingularNoun(QStringLiteral("transaction"));
    SetPluralNoun(QStringLiteral("transactions"));
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QStringLiteral("TransactionTypeCombo"));
    // The position of an item is the type the search receives: 0 Any, 1 Estimate, 2 Work Order, 3
    // Invoice. Reordering or inserting items changes what is searched for.
    m_typeCombo->addItems({QStringLiteral("Any"), QStringLiteral("Estimate"), QStringLiteral("Work Order"),
                           QStringLiteral("Invoice")});
    InsertRow(QStringLiteral("Transaction Type:"), m_typeCombo);
    m_export = AddButton("PngBitBtn4", QStringLiteral("Export"));
    connect(ReportButton(), &QPushButton::clicked, this, &TTransactionReportSettingsForm::PngBitBtn1Click);
    connect(m_export, &QPushButton::clicked, this, &TTransactionReportSettingsForm::PngBitBtn4Click);
}

// Follows the same steps as the payment report, but its criteria take the dates through ToDate and
// the amounts as plain doubles, with no scaling.
void TTransactionReportSettingsForm::RunReport(bool exportToFile)
{
    if (!TakeTypedDates())
        return;
    const std::optional<QString> customer = ReportCustomerName();
    if (!customer)
        return;
    TTransactionsPage page(this);
    page.hide();
    page.SetBlackAndWhite(true);
    TTransactionSearchCriteria criteria;
    criteria.Type = m_typeCombo->currentIndex();
    criteria.CustomerName = *customer;
    criteria.FromDate = ToDate(FromEdit()->date());
    criteria.ToDate = ToDate(ToEdit()->date());
    criteria.FromAmount = AmountOf(FromBalanceEdit());
    criteria.ToAmount = AmountOf(ToBalanceEdit());
    // The lambda hides that this page's Print takes no title, which lets both reports share
    // SearchAndOutput. Capturing the page by reference is fine because it is called before this
    // function returns.
    SearchAndOutput(page, criteria, QStringLiteral("Searching for the transactions"), this, exportToFile,
                    [&page](TOutputProgressWindow *progress) { page.Print(progress); });
}

void TTransactionReportSettingsForm::PngBitBtn1Click()
{
    RunReport(false);
}

void TTransactionReportSettingsForm::PngBitBtn4Click()
{
    RunReport(true);
}

} // namespace korv
