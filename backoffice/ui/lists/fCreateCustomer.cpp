/*
 * Edits one customer in a tabbed dialog: ShowValues puts the values into the controls, and Save
 * gathers them with Values and passes them to m_editor. Combo boxes and drop-down pickers fetch
 * their full lists when first needed. m_modified drives the OK button and the question on closing,
 * while m_loading keeps values set by code from counting as changes. A typed card number is masked
 * when its box loses the focus, held in m_typedCard and dropped after a save or when the form
 * ends. The constructor sets up the tabs before TrackChanges connects the change signals.
 */
#include "fCreateCustomer.h"
#include "ui_fCreateCustomer.h"

#include "FormFitter.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"
#include "widgets/TypedDateEdit.h"
#include "dmScheduling.h"
#include "fSalesRepSelect.h"
#include "fSalesTaxSelect.h"
#include "fTaxCodeSelect.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "uDropDownEdit.h"
#include "uListNames.h"
#include "uUnopenedLink.h"
#include "uQBCustomerTypes.h"
#include "uQBCustomers.h"
#include "uQBDateDrivenTerms.h"
#include "uQBItemSalesTaxes.h"
#include "uQBMoney.h"
#include "uQBPaymentMethods.h"
#include "uQBPriceLevels.h"
#include "uQBSalesReps.h"
#include "uQBSalesTaxCodes.h"
#include "uQBShipMethods.h"
#include "uQBStandardTerms.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

namespace korv {

namespace {

constexpr int CreateCustomerHelpContext = 66;

// Copies names and ids in list order. The blank "no choice" row is not included; TListComboBox
// adds it itself.
template <class TList> QList<TListComboBox::TEntry> EntriesOf(TList *list)
{
    QList<TListComboBox::TEntry> entries;
    for (int i = 0; i < list->Count(); ++i)
        entries.append({list->GetItem(i)->Name, list->GetItem(i)->ListID});
    return entries;
}

// A list that is no longer fresh is refilled before it is shown.
template <class TList> TList *FreshList(TList *list, const std::function<void()> &populate)
{
    // The pointer passed in is also the one returned, so populate has to refill that same list
    // object and not put another in its place.
    if (!list->IsFresh())
        populate();
    return list;
}

QString MoneyText(qint64 cents)
{
    return FormatQBAmount(cents);
}

// Commas count as grouping and are removed: "1,250.50" is converted as "1250.50". Blank text, or
// text of commas alone, counts as 0.
qint64 MoneyCents(const QString &text)
{
    QString t = text.trimmed();
    t.remove(u',');
    return CentsRoundHalfUp(t.isEmpty() ? QStringLiteral("0") : t);
}

// How the customer name built from first and last name is formatted.
TCreateCustomerForm::TFormatAnswer AskNameFormat(QWidget *owner)
{
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Customer name"));
    dialog.SetInstruction(QStringLiteral("Formatting customer names"));
    dialog.SetContent(QStringLiteral("How would you like this customer name formatted?"));
    dialog.SetExpandedText(QStringLiteral(
        "By default, after entering a first and last name, a full customer name is generated for you. This can be "
        "formatted either first-name-first or last-name-first. The default in QuickBooks is first-name-first, but "
        "if you have imported data from another source this may not be preferable."));
    dialog.SetExpandCaptions(QStringLiteral("More information"), QStringLiteral("Less information"));
    dialog.AddCommandLink(QStringLiteral("First-Name-First"),
                          QStringLiteral("I would like the name formatted first-name-first, the QuickBooks default, "
                                         "e.g. Jill Jones."),
                          mrYes);
    dialog.AddCommandLink(QStringLiteral("Last-Name-First"),
                          QStringLiteral("I would like the name formatted last-name-first, e.g. Jones, Jill."), mrNo);
    dialog.SetDefaultResult(mrYes);
    dialog.SetVerificationText(QStringLiteral("Assume this response from now on."));
    const TaskDialogResult result = dialog.Execute(owner);
    // The format is 0 for first-name-first and 1 for any result other than mrYes.
    // LastNameEditPropertiesValidate relies on these two numbers and may store them.
    return TCreateCustomerForm::TFormatAnswer{result.modalResult == mrYes ? 0 : 1, result.verificationChecked};
}

} // namespace

// ---- TListComboBox ----

TListComboBox::TListComboBox(QWidget *parent) : QComboBox(parent)
{
    // Row 0 is blank and stands for "no choice". FillOnce and ShowChoice put it back after each
    // clear().
    addItem(QString(), QString());
    // QComboBox sends activated for a user's pick but not for setCurrentIndex. Values shown by
    // code therefore leave m_modified alone, and Choose has to set the flag and send the signal
    // itself.
    connect(this, &QComboBox::activated, this, [this] {
        m_modified = true;
        emit EditValueChanged();
    });
}

// Replaces the short list left by ShowChoice with the full one on first need, keeping the current
// choice. Later calls do nothing, and without a filler the box stays as it is.
void TListComboBox::FillOnce()
{
    if (m_filled || !m_filler)
        return;
    // Set before the filler runs, so a nested call during the refill returns at once.
    m_filled = true;
    // The choice must be read before clear() below empties the box.
    const QString current = ListID();
    const QString currentName = currentText();
    const QList<TEntry> entries = m_filler();
    clear();
    addItem(QString(), QString());
    for (const TEntry &entry : entries)
        addItem(entry.Name, entry.ListID);
    // The id is looked up first, ignoring case, and then the exact name. If neither is in the full
    // list, index -1 becomes 0 and the blank row is selected.
    int index = current.isEmpty() ? -1 : findData(current, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0 && !currentName.isEmpty())
        index = findText(currentName);
    setCurrentIndex(std::max(index, 0));
}

// Shows a value without loading the list. In a filled box the matching row is selected, by id and
// then by name, or the blank row if there is none. In an unfilled box the value becomes the only
// entry besides the blank, and FillOnce carries it over later.
void TListComboBox::ShowChoice(const QString &name, const QString &listId)
{
    if (m_filled) {
        int index = listId.isEmpty() ? -1 : findData(listId, Qt::UserRole, Qt::MatchFixedString);
        if (index < 0)
            index = name.isEmpty() ? 0 : findText(name);
        setCurrentIndex(std::max(index, 0));
        return;
    }
    clear();
    addItem(QString(), QString());
    if (!name.isEmpty())
        addItem(name, listId);
    // With a name there are two rows and index 1 is chosen; without one, the blank row 0.
    setCurrentIndex(count() - 1);
}

QString TListComboBox::ListID() const
{
    return currentData().toString();
}

// Picks an entry by its exact name as if the user had done it, loading the list first. An unknown
// name returns false and leaves choice and modified flag unchanged.
bool TListComboBox::Choose(const QString &name)
{
    FillOnce();
    const int index = findText(name);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    m_modified = true;
    emit EditValueChanged();
    return true;
}

void TListComboBox::showPopup()
{
    FillOnce();
    QComboBox::showPopup();
}

// ---- TCreateCustomerForm ----

TCreateCustomerForm::TCreateCustomerForm(TSchedulingData &data, QWidget *owner)
    : QDialog(owner), m_data(data), m_editor(data), m_ui(std::make_unique<Ui::TCreateCustomerForm>()),
      m_okAction(new QAction(this)), m_salesTaxSelect(new TSalesTaxSelectFrame(this)),
      m_taxCodeSelect(new TTaxCodeSelectFrame(this)), m_salesRepSelect(new TSalesRepSelectFrame(this))
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    BusyCursorScope busy;
    // Held as a function, so the question asked by LastNameEditPropertiesValidate can be replaced.
    FormatPrompt = [this] { return AskNameFormat(this); };

    m_ui->setupUi(this);
    const Ui::TCreateCustomerForm &ui = *m_ui;
    m_pages = ui.PageControl;
    m_title = ui.HeaderTitle;
    m_text = ui.HeaderText;
    // The header takes the window's base colour.
    QPalette headerPalette = ui.HeaderPanel->palette();
    headerPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    ui.HeaderPanel->setPalette(headerPalette);
    ui.HeaderImage->setPixmap(Images32().Pixmap(65));
    // The three set-up steps take their controls from m_ui, so setupUi has to come before them.
    SetUpAddressTab();
    SetUpPaymentTab();
    SetUpAdditionalTab();

    m_okAction->setObjectName(QStringLiteral("OkAction"));
    m_okAction->setText(QStringLiteral("Ok"));
    m_okAction->setEnabled(false);
    connect(m_okAction, &QAction::triggered, this, [this] {
        // The dialog closes only after a successful save; on failure it stays open with what was
        // typed.
        if (Save())
            accept();
    });
    m_okButton = ui.OkButton;
    connect(m_okButton, &QPushButton::clicked, m_okAction, &QAction::trigger);
    connect(ui.CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetDialogHelpButton(ui.HelpButton, CreateCustomerHelpContext);
    SetVistaFonts(this);

    // Comes last: the controls it connects are assigned by the set-up steps, and the date set
    // there must not count as a change.
    TrackChanges();
}

TCreateCustomerForm::~TCreateCustomerForm()
{
    // Covers a form that is destroyed without having gone through done().
    ForgetCard();
}

// Line edits report textEdited, which comes from typing and not from setText, so they need no
// m_loading test. Memos, spin boxes, the date and the check box also signal when code sets them,
// hence the test there. The card box and the drop-down edits have handlers of their own, and the
// inner editors of combo and spin boxes are left to the signals of their owners.
void TCreateCustomerForm::TrackChanges()
{
    // Every text-like control marks the form changed.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (edit != m_cardNumber && !qobject_cast<TDropDownEdit *>(edit) && !qobject_cast<QComboBox *>(edit->parent()) &&
            !qobject_cast<QAbstractSpinBox *>(edit->parent()))
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (QPlainTextEdit *memo : {m_billing, m_shipping}) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_loading)
                SetModified();
        });
        // Lets eventFilter move the caret to the end when the memo gets the focus.
        memo->installEventFilter(this);
    }
    for (QSpinBox *spin : {m_month, m_year})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!m_loading)
                SetModified();
        });
    connect(m_asOfDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            SetModified();
    });
    for (TListComboBox *combo : {m_paymentMethod, m_customerType, m_priceLevel, m_terms, m_shipMethod})
        connect(combo, &TListComboBox::EditValueChanged, this, [this] { SetModified(); });
    for (TDropDownEdit *edit : {m_salesRep, m_taxCode, m_salesTax})
        connect(edit, &TDropDownEdit::EditValueChanged, this, [this] { SetModified(); });
    connect(m_taxItemCheck, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            SetModified();
    });
}

void TCreateCustomerForm::SetUpAddressTab()
{
    const Ui::TCreateCustomerForm &ui = *m_ui;
    m_customerName = ui.CustomerNameEdit;
    m_companyName = ui.CompanyNameEdit;
    m_prefix = ui.PrefixEdit;
    m_firstName = ui.FirstNameEdit;
    m_initial = ui.InitialEdit;
    m_lastName = ui.LastNameEdit;
    m_contact = ui.ContactEdit;
    m_altContact = ui.AltContactEdit;
    m_phone = ui.PhoneEdit;
    m_altPhone = ui.AltPhoneEdit;
    m_fax = ui.FaxEdit;
    m_email = ui.EmailEdit;
    QAction *mail = m_email->addAction(Images16().Icon(36), QLineEdit::TrailingPosition);
    mail->setObjectName(QStringLiteral("EmailLinkAction"));
    mail->setToolTip(QStringLiteral("Send an e-mail to this address"));
    connect(mail, &QAction::triggered, this, &TCreateCustomerForm::OpenEmail);
    m_billing = ui.BillingAddressMemo;
    m_shipping = ui.ShippingAddressMemo;
    connect(m_lastName, &QLineEdit::editingFinished, this, &TCreateCustomerForm::LastNameEditPropertiesValidate);
}

void TCreateCustomerForm::SetUpPaymentTab()
{
    const Ui::TCreateCustomerForm &ui = *m_ui;
    m_balanceLabel = ui.BalanceLabel;
    m_openingBalance = ui.OpeningBalanceEdit;
    m_asOfDate = ui.AsOfDateEdit;
    m_asOfDate->setDate(QDate::currentDate());
    OpenCalendarByKeys(m_asOfDate);
    m_accountNumber = ui.AccountNumEdit;
    m_creditLimit = ui.CreditLimitEdit;
    for (QLineEdit *money : {m_openingBalance, m_creditLimit}) {
        auto *validator = new QDoubleValidator(money);
        validator->setDecimals(4);
        // The C locale makes the dot the decimal separator, in line with MoneyCents, which drops
        // commas. A user locale with a decimal comma would let "12,50" through to be read as 1250.
        validator->setLocale(QLocale::c());
        money->setValidator(validator);
    }
    m_paymentMethod = ui.PaymentMethodComboBox;
    // The filler runs from FillOnce, so the payment methods are not fetched until the list is
    // opened or Choose is called.
    m_paymentMethod->SetFiller([this] {
        return EntriesOf(FreshList(m_data.GetPaymentMethods(), [this] { m_data.PopulatePaymentMethods(); }));
    });
    m_cardNumber = ui.CardNumberEdit;
    m_cardNumber->installEventFilter(this);
    connect(m_cardNumber, &QLineEdit::textEdited, this, [this] {
        // Two flags with different spans: m_cardTyped holds until the number is saved, loaded anew
        // or forgotten, while m_cardEditedNow covers the present stay in the box.
        m_cardTyped = true;
        m_cardEditedNow = true;
        SetModified();
    });
    m_cardName = ui.CardNameEdit;
    m_cardAddress = ui.CardAddressEdit;
    m_cardZip = ui.CardZipEdit;
    m_month = ui.MonthEdit;
    m_year = ui.YearEdit;
}

void TCreateCustomerForm::SetUpAdditionalTab()
{
    const Ui::TCreateCustomerForm &ui = *m_ui;
    m_customerType = ui.CustomerTypeComboBox;
    m_customerType->SetFiller([this] {
        return EntriesOf(FreshList(m_data.GetCustomerTypes(), [this] { m_data.PopulateCustomerTypes(); }));
    });
    m_priceLevel = ui.PriceLevelComboBox;
    m_priceLevel->SetFiller([this] {
        return EntriesOf(FreshList(m_data.GetPriceLevels(), [this] { m_data.PopulatePriceLevels(); }));
    });
    m_terms = ui.TermsComboBox;
    m_terms->SetFiller([this] {
        // Standard terms first, then date-driven ones.
        QList<TListComboBox::TEntry> entries =
            EntriesOf(FreshList(m_data.GetStandardTerms(), [this] { m_data.PopulateStandardTerms(); }));
        // Both kinds go into one list, so a customer's terms are found by id whichever kind they
        // are.
        entries += EntriesOf(FreshList(m_data.GetDateDrivenTerms(), [this] { m_data.PopulateDateDrivenTerms(); }));
        return entries;
    });
    m_shipMethod = ui.ShipMethodComboBox;
    m_shipMethod->SetFiller([this] {
        return EntriesOf(FreshList(m_data.GetShipMethods(), [this] { m_data.PopulateShipMethods(); }));
    });

    const auto popup = [](TDropDownEdit *edit, QWidget *frame, const QSize &size) {
        edit->SetPopupWidget(frame);
        edit->SetPopupSize(size);
        frame->hide();
        return edit;
    };
    m_salesRep = popup(ui.SalesRepPopupEdit, m_salesRepSelect, QSize(200, 100));
    m_taxCode = popup(ui.TaxCodePopupEdit, m_taxCodeSelect, QSize(200, 100));
    m_salesTax = popup(ui.SalesTaxPopupEdit, m_salesTaxSelect, QSize(350, 100));
    // The lists are filled when a drop-down is about to open; typing into the field fills them
    // too, through the loop below.
    connect(m_salesRep, &TDropDownEdit::PopupInit, this, &TCreateCustomerForm::FillSalesReps);
    connect(m_taxCode, &TDropDownEdit::PopupInit, this, &TCreateCustomerForm::FillTaxCodes);
    connect(m_salesTax, &TDropDownEdit::PopupInit, this, &TCreateCustomerForm::FillSalesTaxes);
    // The list's focused row follows the text typed, so what the form sends
    // and the default tax item check read the entry the text names.
    for (const TListPicker &picker : ListPickers()) {
        connect(picker.Edit, &TDropDownEdit::EditValueChanged, this, [this, picker] {
            (this->*picker.Fill)();
            // A focused row that already answers to the text is kept, so a choice just taken from
            // the list is not looked up again by name.
            if (!IsSameListName(picker.Frame->FocusedChoice(), picker.Edit->text()))
                picker.Frame->SelectChoice(picker.Edit->text());
        });
    }
    // Qt calls slots in the order they were connected, so this one runs after the loop's slot has
    // moved the focused row. Connected earlier, it would compare the previous row's id with the
    // default tax item.
    connect(m_salesTax, &TDropDownEdit::EditValueChanged, this,
            &TCreateCustomerForm::SalesTaxPopupEditPropertiesEditValueChanged);
    // A click on the selected record, or Enter, takes it; Escape closes.
    const auto take = [this](TDropDownEdit *edit, QTableView *view, std::function<QString()> name) {
        view->installEventFilter(this);
        connect(view, &QTableView::clicked, edit, [edit, name] { edit->TakeChoice(name()); });
        // Keyed by the view, so eventFilter can find both the field to close and the way to take
        // the focused row.
        m_takers.insert(view, {edit, [edit, name] { edit->TakeChoice(name()); }});
    };
    take(m_salesRep, m_salesRepSelect->Grid()->View(), [this] { return m_salesRepSelect->GetSelectedInitial(); });
    take(m_taxCode, m_taxCodeSelect->Grid()->View(), [this] { return m_taxCodeSelect->GetSelectedName(); });
    take(m_salesTax, m_salesTaxSelect->Grid()->View(), [this] { return m_salesTaxSelect->GetSelectedName(); });

    m_taxItemCheck = ui.TaxItemCheckBox;
    m_resaleNumber = ui.ResaleNumEdit;
}

std::vector<TCreateCustomerForm::TListPicker> TCreateCustomerForm::ListPickers() const
{
    // Built anew on each call from the current pointers, so the three edits must be assigned
    // before the first call. The order is also the order in which TakeTypedChoices checks them.
    return {{m_salesRep, m_salesRepSelect, &TCreateCustomerForm::FillSalesReps, "sales rep"},
            {m_taxCode, m_taxCodeSelect, &TCreateCustomerForm::FillTaxCodes, "tax code"},
            {m_salesTax, m_salesTaxSelect, &TCreateCustomerForm::FillSalesTaxes, "sales tax item"}};
}

// Turns typed text into real list entries before a save. Fields that are unmodified or blank are
// passed over. At the first text that names no entry, the user is warned and taken to that field,
// and false stops the save.
bool TCreateCustomerForm::TakeTypedChoices()
{
    for (const TListPicker &picker : ListPickers()) {
        const QString typed = picker.Edit->text().trimmed();
        if (!picker.Edit->IsEditModified() || typed.isEmpty())
            continue;
        (this->*picker.Fill)();
        // The focused row is tried first; SelectChoice searches the list only if that row does not
        // match.
        if (IsSameListName(picker.Frame->FocusedChoice(), typed) || picker.Frame->SelectChoice(typed)) {
            // Replaces the typed spelling with the entry's own, so the name sent agrees with the
            // id of the focused row.
            picker.Edit->setText(picker.Frame->FocusedChoice());
            continue;
        }
        ShowMessageBox(MessageKind::Warning, NoListEntryText(QLatin1StringView(picker.Noun), typed), this);
        // The field is on this tab, which may not be the open one; it has to be shown before the
        // focus is set.
        m_pages->setCurrentWidget(m_ui->AdditionalTab);
        picker.Edit->setFocus();
        picker.Edit->selectAll();
        return false;
    }
    return true;
}

// Runs once per form, like the two functions after it. The flag is set first, so a call made
// during the refill returns at once; the shared list is then refreshed if stale and the picker's
// grid filled from it.
void TCreateCustomerForm::FillSalesReps()
{
    if (m_salesRepsFilled)
        return;
    m_salesRepsFilled = true;
    FreshList(m_data.GetSalesReps(), [this] { m_data.PopulateSalesReps(); });
    m_salesRepSelect->Populate();
}

void TCreateCustomerForm::FillTaxCodes()
{
    if (m_taxCodesFilled)
        return;
    m_taxCodesFilled = true;
    FreshList(m_data.GetSalesTaxCodes(), [this] { m_data.PopulateSalesTaxCodes(); });
    m_taxCodeSelect->Populate();
}

void TCreateCustomerForm::FillSalesTaxes()
{
    if (m_salesTaxFilled)
        return;
    m_salesTaxFilled = true;
    FreshList(m_data.GetItemSalesTaxes(), [this] { m_data.PopulateItemSalesTaxes(); });
    m_salesTaxSelect->Populate();
}

// Prepares an empty form. Price levels are blanked and disabled where not supported, and the
// default tax item is entered if one is set and still in the list.
void TCreateCustomerForm::PrepareNew()
{
    if (!m_editor.SupportsPriceLevels()) {
        m_priceLevel->ShowChoice(QString(), QString());
        m_priceLevel->setEnabled(false);
    }
    const QString defaultTaxItem = DefaultTaxItemSetting.Get(*m_data.GetSettings());
    if (defaultTaxItem.isEmpty())
        return;
    // The rows must be there before one can be selected by its id.
    FillSalesTaxes();
    m_salesTaxSelect->SelectListID(defaultTaxItem);
    if (m_salesTaxSelect->GetSelectedTax()) {
        m_salesTax->setText(m_salesTaxSelect->GetSelectedName());
        // Marks the default as a choice, because Values passes this flag on with the tax item.
        m_salesTax->SetEditModified(true);
        // Ticking the box sends toggled; m_loading keeps that from marking the untouched form as
        // changed.
        m_loading = true;
        m_taxItemCheck->setChecked(true);
        m_loading = false;
    }
}

// Loads the customer afresh by its ListID and switches the form to editing. m_loading covers the
// whole fill, and m_modified is cleared at the end, so the form opens with OK disabled and closes
// without a question.
void TCreateCustomerForm::LoadCustomer(const TQBCustomer &customer)
{
    BusyCursorScope busy;
    m_loading = true;
    const TCustomerFormValues values = m_editor.Load(customer.ListID);
    ShowValues(values);
    m_title->setText(QStringLiteral("Edit Customer Details"));
    m_text->setText(QStringLiteral("Use the controls below to edit the current customer. The customer name is the only "
                                   "required information, but additional information may save entry time later."));
    m_balanceLabel->setText(QStringLiteral("Balance"));
    // An existing customer's balance is QuickBooks' to keep.
    m_openingBalance->setReadOnly(true);
    m_asOfDate->setDate(QDate::currentDate());
    m_asOfDate->setEnabled(false);
    m_loading = false;
    m_modified = false;
    UpdateOk();
}

void TCreateCustomerForm::ShowValues(const TCustomerFormValues &values)
{
    m_customerName->setText(values.CustomerName);
    m_companyName->setText(values.CompanyName);
    m_prefix->setText(values.Salutation);
    m_firstName->setText(values.FirstName);
    m_initial->setText(values.MiddleInitial);
    m_lastName->setText(values.LastName);
    m_contact->setText(values.Contact);
    m_altContact->setText(values.AltContact);
    m_phone->setText(values.Phone);
    m_altPhone->setText(values.AltPhone);
    m_fax->setText(values.Fax);
    m_email->setText(values.Email);
    m_billing->setPlainText(values.BillingMemo);
    m_shipping->setPlainText(values.ShippingMemo);
    // The exact amount is kept here, because Values sends it for an existing customer instead of
    // reading the box back.
    m_balance = values.Balance;
    m_openingBalance->setText(MoneyText(values.Balance));
    m_accountNumber->setText(values.AccountNumber);
    m_creditLimit->setText(MoneyText(values.CreditLimit));
    m_paymentMethod->ShowChoice(values.PaymentMethod.Name, values.PaymentMethod.ListID);
    // The mask is kept apart from the box's text, which eventFilter empties and restores.
    m_cardMasked = values.CardNumberMasked;
    m_cardNumber->setText(m_cardMasked);
    // The box now shows a masked number, which must not be sent as if it had been typed.
    m_cardTyped = false;
    m_month->setValue(values.ExpMonth);
    m_year->setValue(values.ExpYear);
    m_cardName->setText(values.NameOnCard);
    m_cardAddress->setText(values.CardAddress);
    m_cardZip->setText(values.CardPostalCode);
    m_customerType->ShowChoice(values.CustomerType.Name, values.CustomerType.ListID);
    if (m_editor.SupportsPriceLevels()) {
        m_priceLevel->ShowChoice(values.PriceLevel.Name, values.PriceLevel.ListID);
    } else {
        // Cleared as well as disabled, so no price level from the customer is shown where the
        // feature is not supported.
        m_priceLevel->ShowChoice(QString(), QString());
        m_priceLevel->setEnabled(false);
    }
    m_terms->ShowChoice(values.Terms.Name, values.Terms.ListID);
    m_salesRep->setText(values.SalesRep.Name);
    m_salesRepSelect->SelectListID(values.SalesRep.ListID);
    m_taxCode->setText(values.TaxCode.Name);
    m_taxCodeSelect->SelectListID(values.TaxCode.ListID);
    m_salesTax->setText(values.TaxItem.Name);
    m_salesTaxSelect->SelectListID(values.TaxItem.ListID);
    m_taxItemCheck->setChecked(values.DefaultTaxItem);
    m_resaleNumber->setText(values.ResaleNumber);
    // Reset after all controls are set, so nothing done while loading is sent as the user's
    // choice.
    for (TListComboBox *combo : {m_paymentMethod, m_customerType, m_priceLevel, m_terms, m_shipMethod})
        combo->SetEditModified(false);
    for (TDropDownEdit *edit : {m_salesRep, m_taxCode, m_salesTax})
        edit->SetEditModified(false);
}

// Takes a snapshot of the controls without checking it. The list fields carry their modified flag,
// id and name together, so the editor can tell a changed choice from an untouched one.
TCustomerFormValues TCreateCustomerForm::Values() const
{
    TCustomerFormValues values;
    values.CustomerName = m_customerName->text();
    values.CompanyName = m_companyName->text();
    values.Salutation = m_prefix->text();
    values.FirstName = m_firstName->text();
    values.MiddleInitial = m_initial->text();
    values.LastName = m_lastName->text();
    values.Contact = m_contact->text();
    values.AltContact = m_altContact->text();
    values.Phone = m_phone->text();
    values.AltPhone = m_altPhone->text();
    values.Fax = m_fax->text();
    values.Email = m_email->text();
    values.BillingMemo = m_billing->toPlainText();
    values.ShippingMemo = m_shipping->toPlainText();
    // When editing, the loaded amount goes back unchanged; for a new customer the typed opening
    // balance is converted.
    values.Balance = IsEditing() ? m_balance : MoneyCents(m_openingBalance->text());
    values.AsOfDate = m_asOfDate->date();
    values.AccountNumber = m_accountNumber->text();
    values.CreditLimit = MoneyCents(m_creditLimit->text());
    values.CardNumberMasked = m_cardMasked;
    values.CardNumberTyped = m_cardTyped;
    // While the user is still in the box, the number is the box's text. After leaving, the box
    // shows the mask and the number is in m_typedCard. Untouched cards leave CardNumber unset.
    if (m_cardTyped)
        values.CardNumber = m_cardEditedNow ? m_cardNumber->text() : m_typedCard;
    values.ExpMonth = m_month->value();
    values.ExpYear = m_year->value();
    values.NameOnCard = m_cardName->text();
    values.CardAddress = m_cardAddress->text();
    values.CardPostalCode = m_cardZip->text();
    const auto combo = [](const TListComboBox *box) {
        // A blank name is sent without an id, so clearing a choice cannot carry an old id along.
        return TCustomerRefChoice{box->IsEditModified(), box->currentText().isEmpty() ? QString() : box->ListID(),
                                  box->currentText()};
    };
    values.PaymentMethod = combo(m_paymentMethod);
    values.CustomerType = combo(m_customerType);
    values.PriceLevel = combo(m_priceLevel);
    values.Terms = combo(m_terms);
    const auto popup = [](const TDropDownEdit *edit, const QString &listId) {
        // The picker can still have a focused row after the field has been emptied, so its id is
        // dropped when the text is blank.
        return TCustomerRefChoice{edit->IsEditModified(), edit->text().isEmpty() ? QString() : listId, edit->text()};
    };
    values.SalesRep = popup(m_salesRep, m_salesRepSelect->FocusedListID());
    values.TaxCode = popup(m_taxCode, m_taxCodeSelect->FocusedListID());
    values.TaxItem = popup(m_salesTax, m_salesTaxSelect->GetSelectedListID());
    values.ResaleNumber = m_resaleNumber->text();
    values.DefaultTaxItem = m_taxItemCheck->isChecked();
    return values;
}

// Returns true only when the editor has stored the values. Each failure shows its own message and
// leaves m_modified set, so the changes stay in the form and OK stays available.
bool TCreateCustomerForm::Save()
{
    if (!TakeTypedChoices())
        return false;
    QString error;
    int refused = 0;
    QString refusal;
    bool saved = false;
    {
        // The form is disabled while QuickBooks works; the answers come after.
        setEnabled(false);
        BusyCursorScope busy;
        struct Enable {
            QWidget *form;
            // The destructor enables the form again on each way out of the block, including an
            // exception that is passed on. The messages below thus appear over an enabled form,
            // where the focus can be set.
            ~Enable() { form->setEnabled(true); }
        } enable{this};
        try {
            saved = m_editor.Save(Values(), error);
        } catch (const EibqCustomer &e) {
            // A missing name and a name already in use are for the user to correct and are
            // answered after the block; any other code goes on to the caller.
            if (e.Code() != ibq::ErrMissingName && e.Code() != ibq::ErrNameInUse)
                throw;
            refused = e.Code();
            refusal = e.Text();
        }
    }
    if (refused == ibq::ErrMissingName) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("You must specify a customer name."), this);
        // The customer name is on the first tab, which has to be in front before the field can
        // take the focus.
        m_pages->setCurrentIndex(0);
        m_customerName->setFocus();
        return false;
    }
    if (refused == ibq::ErrNameInUse) {
        ShowMessageBox(MessageKind::Warning, CustomerExistsText(refusal), this);
        return false;
    }
    if (!saved) {
        ShowMessageBox(MessageKind::Warning, error, this);
        return false;
    }
    // What was typed went to QuickBooks; the box shows it masked from now on.
    if (m_cardTyped) {
        // Must come before the lines below: Values fills CardNumber only while m_cardTyped is set,
        // and may take it from m_typedCard.
        m_cardMasked = MaskAllButLastFour(Values().CardNumber);
        // Overwritten before clearing, since clear() releases the text without overwriting it.
        m_typedCard.fill(u'0');
        m_typedCard.clear();
        m_cardTyped = false;
        // While the user is in the card box its content is left alone; leaving the box masks it.
        if (!m_cardEditing)
            m_cardNumber->setText(m_cardMasked);
    }
    for (TListComboBox *combo : {m_paymentMethod, m_customerType, m_priceLevel, m_terms, m_shipMethod})
        combo->SetEditModified(false);
    for (TDropDownEdit *edit : {m_salesRep, m_taxCode, m_salesTax})
        edit->SetEditModified(false);
    m_modified = false;
    UpdateOk();
    return true;
}

void TCreateCustomerForm::UpdateOk()
{
    // The button does not take its state from the action, so both are set here.
    m_okAction->setEnabled(m_modified);
    m_okButton->setEnabled(m_modified);
}

void TCreateCustomerForm::OpenEmail()
{
    const QString address = m_email->text().trimmed();
    if (address.isEmpty())
        return;
    // Everything but letters, digits, a few plain marks and "@" is encoded. A "?" becomes "%3F"
    // and so stays part of the address instead of starting the link's options.
    OpenLinkOrShowAddress(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"))),
                          this);
}

// Runs when the last name has been entered and derives the contact, billing address and customer
// name from it. Only blank fields are filled, so nothing the user typed is replaced.
void TCreateCustomerForm::LastNameEditPropertiesValidate()
{
    if (m_loading)
        return;
    int format = NameFormatSetting.Get(*m_data.GetSettings());
    // -1 means no format has been chosen yet. The answer applies to this name in any case and is
    // stored only if the user asks for that; otherwise the next name brings the question again.
    if (format == -1) {
        const TFormatAnswer answer = FormatPrompt ? FormatPrompt() : TFormatAnswer();
        format = answer.Format;
        if (answer.Remember)
            NameFormatSetting.Set(*m_data.GetSettings(), format);
    }
    const QString firstFirst = CustomerNameFirstFirst(m_firstName->text(), m_initial->text(), m_lastName->text());
    const QString lastFirst = CustomerNameLastFirst(m_firstName->text(), m_initial->text(), m_lastName->text());
    if (m_contact->text().isEmpty())
        m_contact->setText(firstFirst);
    // The line break puts the caret, which eventFilter moves to the end, on the line below the
    // name.
    if (m_billing->toPlainText().isEmpty())
        m_billing->setPlainText(firstFirst + u'\n');
    // Only this field follows the chosen format. For Jill Jones, format 1 gives "Jones, Jill"
    // here, while the contact and the billing address keep the first name first.
    if (m_customerName->text().isEmpty())
        m_customerName->setText(format == 1 ? lastFirst : firstFirst);
    SetModified();
}

// Called when the card box loses the focus. Once a number has been typed, a blank name on the card
// is taken from the name fields, first name first whatever the stored format.
void TCreateCustomerForm::CardNumberEditPropertiesValidate()
{
    if (m_cardName->text().isEmpty() && m_cardTyped)
        m_cardName->setText(CustomerNameFirstFirst(m_firstName->text(), m_initial->text(), m_lastName->text()));
}

// Keeps the "default tax item" tick in step with the chosen item. It reads the focused row, so
// that row must match the text by now. A blank field leaves the tick as it was.
void TCreateCustomerForm::SalesTaxPopupEditPropertiesEditValueChanged()
{
    if (m_salesTax->text().isEmpty())
        return;
    const QString defaultTaxItem = DefaultTaxItemSetting.Get(*m_data.GetSettings());
    // With no default stored, any chosen item is proposed as the default. Otherwise the tick shows
    // whether the chosen id is the stored one, ignoring case.
    if (defaultTaxItem.isEmpty())
        m_taxItemCheck->setChecked(true);
    else
        m_taxItemCheck->setChecked(m_salesTaxSelect->GetSelectedListID().compare(defaultTaxItem, Qt::CaseInsensitive) == 0);
}

// Drops the card data held by the form and by the editor. It may run twice, from done() and again
// from the destructor.
void TCreateCustomerForm::ForgetCard()
{
    m_typedCard.fill(u'0');
    m_typedCard.clear();
    m_cardTyped = false;
    m_editor.DropCardData();
}

// Tells whether the window may close, asking when there are unsaved changes. Choosing Save allows
// it only if the save succeeds, so a refused name keeps the window open.
bool TCreateCustomerForm::CanClose()
{
    if (!m_modified)
        return true;
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Save Changes"));
    dialog.SetInstruction(QStringLiteral("Save Changes to Customer"));
    dialog.SetContent(QStringLiteral("The changes to the current customer have not been saved."));
    dialog.SetMainIcon(TaskDialogIcon::Confirmation);
    dialog.AddCommandLink(QStringLiteral("Save"),
                          QStringLiteral("Save the changes to the current customer and then close this window."), mrYes);
    dialog.AddCommandLink(QStringLiteral("Don't Save"),
                          QStringLiteral("Don't save the changes to the current customer but still close this window."),
                          mrNo);
    dialog.AddCommandLink(QStringLiteral("Cancel"), QStringLiteral("Don't save changes and don't close this window."),
                          mrCancel);
    dialog.SetDefaultResult(mrYes);
    switch (dialog.Execute(this).modalResult) {
    case mrYes:
        if (Save()) {
            // Leaves a mark for done(), which looks at result() to tell a save from "Don't Save",
            // as both return true.
            setResult(QDialog::Accepted);
            return true;
        }
        return false;
    case mrNo: return true;
    // Cancel, and any other way out of the question, keeps the window open.
    default: return false;
    }
}

void TCreateCustomerForm::done(int result)
{
    // Cancel and the close box ask about unsaved changes; a save that
    // succeeded closes with OK.
    if (result != QDialog::Accepted && m_modified) {
        if (!CanClose())
            return;
        // The user cancelled but then chose to save, so the caller is told Accepted and can pick
        // up the saved customer.
        if (this->result() == QDialog::Accepted)
            result = QDialog::Accepted;
    }
    // Reached only when the dialog really closes; an abandoned close returns above and keeps the
    // typed card.
    ForgetCard();
    QDialog::done(result);
}

void TCreateCustomerForm::closeEvent(QCloseEvent *event)
{
    if (m_modified && !CanClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent rejects a visible dialog, which leads to done(). With the flag still
    // set, the user would be asked a second time after "Don't Save".
    m_modified = false;
    QDialog::closeEvent(event);
}

void TCreateCustomerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus goes to the first name on the first showing; later ones leave it where the user
    // had it.
    if (m_firstActivation) {
        m_firstActivation = false;
        m_firstName->setFocus();
    }
}

bool TCreateCustomerForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_billing || watched == m_shipping) && event->type() == QEvent::FocusIn) {
        // Entering a memo puts the caret at its end.
        auto *memo = static_cast<QPlainTextEdit *>(watched);
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
        memo->setTextCursor(cursor);
    } else if (watched == m_cardNumber && event->type() == QEvent::FocusIn) {
        // The box is emptied for typing; the masked number stays as the hint.
        m_cardEditing = true;
        // Starts a new stay in the box. If nothing is typed during it, leaving restores the old
        // text and keeps any number typed earlier.
        m_cardEditedNow = false;
        m_cardNumber->setPlaceholderText(m_cardNumber->text());
        m_cardNumber->clear();
    } else if (watched == m_cardNumber && event->type() == QEvent::FocusOut) {
        m_cardEditing = false;
        if (m_cardEditedNow) {
            // A typed number is seen only while typing; an emptied box removes the card.
            m_typedCard = m_cardNumber->text();
            // Order matters: the number is read from the box in the line above, before the mask
            // replaces it.
            m_cardNumber->setText(MaskAllButLastFour(m_typedCard));
        } else {
            // Nothing was typed, so the masked number held as the hint goes back into the box.
            m_cardNumber->setText(m_cardNumber->placeholderText());
        }
        m_cardEditedNow = false;
        m_cardNumber->setPlaceholderText(QString());
        CardNumberEditPropertiesValidate();
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // Finds out whether the key went to one of the picker lists; for other widgets the event
        // passes on unchanged.
        const auto taker = m_takers.constFind(watched);
        if (taker != m_takers.constEnd()) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter || key->key() == Qt::Key_Escape) {
                // Acts on the press alone, so one keystroke takes the row or closes the list once.
                if (event->type() == QEvent::KeyPress) {
                    if (enter)
                        taker->second();
                    else
                        taker->first->HidePopup();
                }
                // Press and release are both swallowed, so Enter or Escape meant for the list does
                // not go on to the view or the dialog.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace korv
