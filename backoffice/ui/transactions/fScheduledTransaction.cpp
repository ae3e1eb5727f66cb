/*
 * Shows one estimate, work order or invoice, lets it be edited, and saves or converts it. m_txn
 * holds the transaction as last read, while the widgets hold what has changed since. Reads end in
 * PopulateHeader, which fills the boxes with m_filling set so that the change handlers stay quiet,
 * then clears the modified marks. SaveTransaction checks typed names, has CollectValues choose
 * between the edited box, the picked customer and the old header, and passes the result on with
 * the lines. Totals are worked out from the tax items already read, so editing a line needs no
 * call to QuickBooks.
 */
#include "fScheduledTransaction.h"
#include "ui_fScheduledTransaction.h"

#include "FormFitter.h"
#include "BlockingCall.h"
#include "Exception.h"
#include "SchedulingDialogs.h"
#include "XmlTree.h"
#include "dmScheduling.h"
#include "fClassSelect.h"
#include "fCustomerSelect.h"
#include "fSalesRepSelect.h"
#include "fSalesTaxSelect.h"
#include "fTaxCodeSelect.h"
#include "fTransactionItems.h"
#include "fTransactionSelect.h"
#include "fWorkOrderLookup.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uCustomerDropDown.h"
#include "uDropDownEdit.h"
#include "uListNames.h"
#include "uQBClasses.h"
#include "uQBCustomerMessages.h"
#include "uQBCustomers.h"
#include "uQBDateDrivenTerms.h"
#include "uQBItemSalesTaxes.h"
#include "uQBSalesReps.h"
#include "uQBSalesTaxCodes.h"
#include "uQBStandardTerms.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace korv {

namespace {

// -1 asks, 0 updates the customer without asking, anything else never does.
const TSettingKey<int> UpdateAddressSetting{u"UpdateAddress", -1};

// Shared by all frames and empty at first; SearchWorkOrder then runs the lookup form with its own
// exec.
TScheduledTransactionFrame::TLookupRunner &LookupRunner()
{
    static TScheduledTransactionFrame::TLookupRunner runner;
    return runner;
}

// Halves away from zero, as a total is shown.
double RoundCents(double value)
{
    // 0.125 becomes 12.5, rounds to 13 and gives 0.13; -0.125 gives -0.13.
    return std::round(value * 100.0) / 100.0;
}

// The sign stands behind the dollar sign: -5 gives "$-5.00". GetBalanceDue relies on the amount
// starting at the second character and having no thousands separators.
QString Money(double value)
{
    return QStringLiteral("$") + QString::number(RoundCents(value), 'f', 2);
}

// 12345 cents become 123.45 and show as "$123.45".
QString MoneyCents(qint64 cents)
{
    return Money(double(cents) / 100.0);
}

// Takes the first ten characters, the year-month-day part, so a time behind them is ignored. Empty
// or other text gives an invalid date, which callers test for.
QDate IsoToDate(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// The combo shows one entry of a list: its name with its ListID as data.
void ShowComboEntry(QComboBox &combo, const QString &name, const QString &listId)
{
    // Showing a value is no pick, so the combo reports nothing.
    const QSignalBlocker block(&combo);
    combo.clear();
    // With neither name nor id the combo stays empty at index -1. With one of them the entry is
    // kept, and its ListID lets the full list find it again when the combo drops down.
    if (!name.isEmpty() || !listId.isEmpty())
        combo.addItem(name, listId);
    combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

} // namespace

// The transaction is built on a reference to the scheduling data, so that data must exist before a
// frame does.
TScheduledTransactionFrame::TScheduledTransactionFrame(QWidget *owner)
    : TBasePage(owner), m_ui(std::make_unique<Ui::TScheduledTransactionFrame>()),
      m_txn(std::make_unique<TScheduledTransaction>(*SchedulingData()))
{
    setObjectName(QStringLiteral("ScheduledTransactionFrame"));
    // Its controls take the focus; the frame around them shows none.
    setFocusPolicy(Qt::NoFocus);
    // Has to come before SetReadOnly, which walks the widgets made here. That first call with
    // false also runs InitialiseOnce.
    BuildControls();
    SetReadOnly(false);
    m_dateEdit->setDate(QDate::currentDate());
    // The class box only when the company file has classes.
    TSchedulingData *data = SchedulingData();
    bool hasClasses = false;
    try {
        // A list still fresh is used as it is; otherwise it is read now, and a failure is caught
        // below so that the form still opens.
        if (!data->GetClasses()->IsFresh())
            data->PopulateClasses();
        hasClasses = data->GetClasses()->Count() > 0;
    } catch (const std::exception &) {
        // A list that cannot be read leaves the class box hidden.
    }
    m_classPopupEdit->setVisible(hasClasses);
    m_classLabel->setVisible(hasClasses);
}

TScheduledTransactionFrame::~TScheduledTransactionFrame() = default;

// The order matters. setupUi creates the widgets, TakeFormWidgets copies the pointers the later
// steps use, and the tab order comes last. The event filter looks at the customer, class and grid
// pickers on any key press it sees, so they must all exist by the end of this method.
void TScheduledTransactionFrame::BuildControls()
{
    m_ui->setupUi(this);
    TakeFormWidgets();
    ConnectWorkOrderSearch();
    MeasureTypeBox();
    EnlargeTransactionLabel();
    ConnectCustomerPicker();
    // The ship date starts out empty, which CollectValues turns into an invalid date, meaning
    // none.
    m_shipDateEdit->Clear();
    ConnectListCombos();
    ConnectClassPicker();
    ConnectListPickers();
    ConnectLineTotals();
    ConnectChangeReports();
    ArrangeTabOrder();
    // The scroll area measured the rows while the form was being built, and
    // a row keeps its measure until it is told otherwise.
    for (QLayout *row : m_ui->ScrollBody->findChildren<QLayout *>())
        row->invalidate();
}

// The members are shortcuts to widgets that the form owns. Nothing here may be used before setupUi
// has run.
void TScheduledTransactionFrame::TakeFormWidgets()
{
    const Ui::TScheduledTransactionFrame &ui = *m_ui;
    m_searchPanel = ui.SearchPanel;
    m_searchEdit = ui.SearchEdit;
    m_searchButton = ui.SearchButton;
    m_searchAction = ui.SearchAction;
    m_scrollBox = ui.ScrollBox;
    m_invoiceTypeLabel = ui.InvoiceTypeLabel;
    m_invoiceTypeComboBox = ui.InvoiceTypeComboBox;
    m_transactionLabel = ui.TransactionLabel;
    m_customerPopupEdit = ui.CustomerPopupEdit;
    m_billingAddressMemo = ui.BillingAddressMemo;
    m_contactMemo = ui.ContactMemo;
    m_dateEdit = ui.DateEdit;
    m_numberPanel = ui.NumberPanel;
    m_refNumberEdit = ui.RefNumberEdit;
    m_salesRepPopupEdit = ui.SalesRepPopupEdit;
    m_shipDateEdit = ui.ShipDateEdit;
    m_termsComboBox = ui.TermsComboBox;
    m_poNumberEdit = ui.PONumberEdit;
    m_taxCodePopupEdit = ui.TaxCodePopupEdit;
    m_salesTaxPopupEdit = ui.SalesTaxPopupEdit;
    m_taxPercentLabel = ui.TaxPercentLabel;
    m_taxLabel = ui.TaxLabel;
    m_customerMessageComboBox = ui.CustomerMessageComboBox;
    m_memoEdit = ui.MemoEdit;
    m_classLabel = ui.ClassLabel;
    m_classPopupEdit = ui.ClassPopupEdit;
    m_totalLabel = ui.TotalLabel;
    m_balanceTitleLabel = ui.BalanceTitleLabel;
    m_balanceLabel = ui.BalanceLabel;
    m_transactionItems = ui.TransactionItems;
}

// Tab goes through the form from top to bottom, left to right, with the line
// grid between the P.O. number and the tax code; it leaves the address boxes
// instead of typing a tab into them.
void TScheduledTransactionFrame::ArrangeTabOrder()
{
    m_billingAddressMemo->setTabChangesFocus(true);
    m_contactMemo->setTabChangesFocus(true);
    // The style draws no focus on a text box's frame: these show it in the
    // highlight colour, as the line edits around them do.
    for (QPlainTextEdit *memo : {m_billingAddressMemo, m_contactMemo})
        memo->setStyleSheet(QStringLiteral("QPlainTextEdit:focus { border: 1px solid palette(highlight); }"));
    // setTabOrder links two widgets at a time, so the 18 entries make 17 links. A new box has to
    // be put in at its place, or Tab reaches it out of turn.
    const QList<QWidget *> order = {
        m_searchEdit,         m_searchButton,   m_invoiceTypeComboBox, m_customerPopupEdit,
        m_dateEdit,           m_refNumberEdit,  m_billingAddressMemo,  m_contactMemo,
        m_salesRepPopupEdit,  m_shipDateEdit,   m_termsComboBox,       m_poNumberEdit,
        m_transactionItems->ItemGrid()->View(), m_taxCodePopupEdit,    m_salesTaxPopupEdit,
        m_customerMessageComboBox, m_memoEdit,  m_classPopupEdit};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void TScheduledTransactionFrame::ConnectWorkOrderSearch()
{
    // The filter gives Enter and Escape their meaning in the search box.
    m_searchEdit->installEventFilter(this);
    // The button takes its text and enabled state from the action, so a click and the Enter key
    // run the same search.
    m_searchButton->setDefaultAction(m_searchAction);
    connect(m_searchAction, &QAction::triggered, this, [this] { SearchWorkOrder(); });
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this] { UpdateSearchPrompt(); });
}

// A combo box keeps the width it was first measured at, and the scroll area
// measured this one empty while the form was built: measured again with its items.
void TScheduledTransactionFrame::MeasureTypeBox()
{
    // The position of an entry is its type: indexes are cast from and to TTransactionType, with 0
    // the estimate, 1 the work order and 2 the invoice. Reordering the texts would mislabel
    // transactions.
    m_invoiceTypeComboBox->addItems({QStringLiteral("Estimate"), QStringLiteral("Work Order"), QStringLiteral("Invoice")});
    m_invoiceTypeComboBox->setCurrentIndex(0);
    // Changing the policy makes the combo forget its remembered size; the second call puts the
    // form's own policy back.
    const QComboBox::SizeAdjustPolicy policy = m_invoiceTypeComboBox->sizeAdjustPolicy();
    m_invoiceTypeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_invoiceTypeComboBox->setSizeAdjustPolicy(policy);
}

// Larger and bolder than the application's font; the rest of the font comes
// from the window.
void TScheduledTransactionFrame::EnlargeTransactionLabel()
{
    QFont big;
    // A 10 point application font gives a 16 point label.
    big.setPointSizeF(QApplication::font(m_transactionLabel).pointSizeF() * 1.6);
    big.setBold(true);
    m_transactionLabel->setFont(big);
}

void TScheduledTransactionFrame::ConnectCustomerPicker()
{
    // The picker belongs to this page and stays hidden, placed outside the visible area, until the
    // drop-down edit shows it.
    m_customerSelect = new TCustomerSelectPage(this);
    m_customerSelect->setObjectName(QStringLiteral("CustomerSelect"));
    m_customerSelect->move(-1000, -1000);
    m_customerSelect->hide();
    m_customerPopupEdit->SetPopupWidget(m_customerSelect);
    m_customerPopupEdit->SetPopupSize(QSize(CustomerPopupWidth, CustomerPopupHeight));
    m_customerPopupEdit->installEventFilter(this);
    // Runs before the popup shows. The tree is brought to the first letter of the name in the box;
    // an empty box leaves it at the letter it had.
    connect(m_customerPopupEdit, &TDropDownEdit::PopupInit, this, [this] {
        const QString text = m_customerPopupEdit->text().trimmed();
        if (!text.isEmpty())
            m_customerSelect->ShowNameLetter(text.left(1));
        // Collapsed first and scrolled afterwards, since collapsing moves the rows and would undo
        // the scrolling.
        m_customerSelect->CustomerTreeList()->collapseAll();
        m_customerSelect->CustomerTreeList()->scrollTo(m_customerSelect->CustomerTreeList()->currentIndex());
        FitCustomerPopup(m_customerPopupEdit, m_customerSelect);
        emit CustomerPopupOpened();
    });
    // The focus moves into the tree, so that Enter and Escape reach the event filter as a pick and
    // a cancel.
    connect(m_customerPopupEdit, &TDropDownEdit::Popup, this,
            [this] { m_customerSelect->CustomerTreeList()->setFocus(); });
    KeepCustomerPopupFitted(m_customerPopupEdit, m_customerSelect);
    // Typed text is followed before the change is handled: textEdited comes
    // ahead of textChanged.
    connect(m_customerPopupEdit, &QLineEdit::textEdited, this, [this] { FollowCustomerText(); });
    // textChanged also fires for texts set by code. While a transaction is being filled in, the
    // customer's defaults must not replace the values just read.
    connect(m_customerPopupEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            CustomerChanged();
    });
    QTreeView *customerTree = m_customerSelect->CustomerTreeList();
    customerTree->installEventFilter(this);
    // A click picks at once; the keyboard does the same through the event filter.
    connect(customerTree, &QTreeView::clicked, this, [this] { ChooseCustomer(); });
}

// Terms and customer messages fill their lists when they drop down; a pick
// marks them as changed by hand.
void TScheduledTransactionFrame::ConnectListCombos()
{
    // Filled when it drops down: measured by what it holds then and since,
    // not once while it was still empty, so no entry shows cut.
    m_termsComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_ui->TermsComboBox->OnInitPopup = [this] { TermsComboBoxPropertiesInitPopup(); };
    // activated comes from a user's pick and not from setCurrentIndex, so filling the combo leaves
    // the flag alone. ResolveTermsId lets a pick marked here win over the customer's terms.
    connect(m_termsComboBox, &QComboBox::activated, this, [this] {
        m_termsModified = true;
        emit Changed();
    });
    m_ui->CustomerMessageComboBox->OnInitPopup = [this] { CustomerMessageComboBoxPropertiesInitPopup(); };
    // Works as for the terms: the mark tells ResolveCustomerMessageId to take the combo's entry
    // instead of the header's.
    connect(m_customerMessageComboBox, &QComboBox::activated, this, [this] {
        m_messageModified = true;
        emit Changed();
    });
}

void TScheduledTransactionFrame::ConnectClassPicker()
{
    m_classSelect = new TClassSelectPage(this);
    m_classSelect->setObjectName(QStringLiteral("ClassSelect"));
    m_classSelect->hide();
    m_classPopupEdit->SetPopupWidget(m_classSelect);
    m_classPopupEdit->SetPopupSize(QSize(550, 550));
    // Populated at each opening, then shown collapsed and scrolled to the current class.
    connect(m_classPopupEdit, &TDropDownEdit::PopupInit, this, [this] {
        m_classSelect->Populate();
        m_classSelect->ClassTreeList()->collapseAll();
        m_classSelect->ClassTreeList()->scrollTo(m_classSelect->ClassTreeList()->currentIndex());
    });
    connect(m_classPopupEdit, &TDropDownEdit::Popup, this, [this] { m_classSelect->ClassTreeList()->setFocus(); });
    m_classSelect->ClassTreeList()->installEventFilter(this);
    connect(m_classSelect->ClassTreeList(), &QTreeView::clicked, this, [this] { ChooseClass(); });
}

// The sales tax, tax code and sales rep pickers of the header.
void TScheduledTransactionFrame::ConnectListPickers()
{
    // The three pickers differ just in the values of the table below; a single loop connects them.
    // PrepareSalesTaxPopup and its two siblings use the frames, so they are created first.
    m_salesTaxSelect = new TSalesTaxSelectFrame(this);
    m_taxCodeSelect = new TTaxCodeSelectFrame(this);
    m_salesRepSelect = new TSalesRepSelectFrame(this);
    const struct {
        TDropDownEdit *edit;
        TSelectGridFrame *frame;
        QSize size;
        void (TScheduledTransactionFrame::*prepare)();
        void (TScheduledTransactionFrame::*choose)();
        // Points to the member that says whether the grid has been filled. The member lives as
        // long as the frame, so the pointer may outlast this table.
        bool *filled;
    } pickers[] = {
        {m_salesTaxPopupEdit, m_salesTaxSelect, QSize(350, 100), &TScheduledTransactionFrame::PrepareSalesTaxPopup,
         &TScheduledTransactionFrame::ChooseSalesTax, &m_salesTaxFilled},
        {m_taxCodePopupEdit, m_taxCodeSelect, QSize(200, 100), &TScheduledTransactionFrame::PrepareTaxCodePopup,
         &TScheduledTransactionFrame::ChooseTaxCode, &m_taxCodeFilled},
        {m_salesRepPopupEdit, m_salesRepSelect, QSize(200, 100), &TScheduledTransactionFrame::PrepareSalesRepPopup,
         &TScheduledTransactionFrame::ChooseSalesRep, &m_salesRepFilled},
    };
    for (const auto &picker : pickers) {
        picker.frame->hide();
        picker.edit->SetPopupWidget(picker.frame);
        picker.edit->SetPopupSize(picker.size);
        // Copied out of the table, because the table is gone when the connected functions run.
        const auto prepare = picker.prepare;
        const auto choose = picker.choose;
        connect(picker.edit, &TDropDownEdit::PopupInit, this, [this, prepare] { (this->*prepare)(); });
        QTableView *view = picker.frame->Grid()->View();
        view->installEventFilter(this);
        connect(view, &QTableView::clicked, this, [this, choose] { (this->*choose)(); });
        // The list's focused row follows the name typed, so the rate and the
        // lines' tax shown are those of the entry it names (none when it names
        // none). Typing follows the entries as last read: a list never shown
        // is read on the first key alone, whatever comes of it; after that it
        // is read when it opens, never on a key.
        connect(picker.edit, &QLineEdit::textEdited, this,
                [this, prepare, filled = picker.filled, frame = picker.frame,
                 tried = std::make_shared<bool>(false)](const QString &text) {
                    // The mark is shared by the copies of this function and lives as long as the
                    // connection. On the first key it turns from false to true and the list is
                    // read; on the second key it is already true, so nothing is read even if the
                    // first attempt failed.
                    if (!*filled && !std::exchange(*tried, true)) {
                        try {
                            (this->*prepare)();
                        } catch (const std::exception &) {
                            // The entries last read, if any, are followed; the save reports the error.
                            frame->Populate();
                            *filled = frame->Grid()->View()->model()->rowCount() > 0;
                        }
                    }
                    frame->SelectChoice(text);
                });
    }
    // While typing, textEdited comes first and has moved the list's row by now, so the new totals
    // use the rate of the entry just named.
    connect(m_salesTaxPopupEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            RecalcTotals();
    });
    // A text that names no code leaves the lines with the tax code they had.
    connect(m_taxCodePopupEdit, &QLineEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        // Followed with the codes as last read: a key reads nothing.
        if (const TQBSalesTaxCode *code = m_taxCodeSelect->GetSelectedCode())
            m_transactionItems->Lines()->SetCustomerTaxCode(code->ListID, false);
    });
}

// An edited line recalculates the totals.
void TScheduledTransactionFrame::ConnectLineTotals()
{
    TTransactionLineModel *lines = m_transactionItems->Lines();
    // One handler serves edits, added rows, removed rows and a reset. It keeps quiet during a
    // fill, where lines arrive one after another and PopulateHeader shows the totals the
    // transaction itself brought.
    const auto linesChanged = [this] {
        if (m_filling)
            return;
        RecalcTotals();
        emit Changed();
    };
    connect(lines, &QAbstractItemModel::dataChanged, this, linesChanged);
    connect(lines, &QAbstractItemModel::rowsInserted, this, linesChanged);
    connect(lines, &QAbstractItemModel::rowsRemoved, this, linesChanged);
    connect(lines, &QAbstractItemModel::modelReset, this, linesChanged);
}

// Every text editor reports a change; the memo's own flag marks an edited address.
void TScheduledTransactionFrame::ConnectChangeReports()
{
    // textEdited reports typing alone, so boxes filled by code do not count as changed.
    for (QLineEdit *edit : m_ui->ScrollBody->findChildren<QLineEdit *>()) {
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!m_filling)
                emit Changed();
        });
    }
    // These boxes also change when an entry is picked from their list, which sets the text by
    // code. textChanged catches that, and m_filling keeps reads out.
    for (TDropDownEdit *edit : {m_customerPopupEdit, m_salesRepPopupEdit, m_taxCodePopupEdit, m_salesTaxPopupEdit,
                                m_classPopupEdit}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                emit Changed();
        });
    }
    // The memo has no signal for typing alone, so m_filling is what tells a loaded address from an
    // edited one.
    connect(m_billingAddressMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            emit Changed();
    });
    for (QDateEdit *date : {m_dateEdit, static_cast<QDateEdit *>(m_shipDateEdit)}) {
        connect(date, &QDateEdit::dateChanged, this, [this] {
            if (!m_filling)
                emit Changed();
        });
    }
    OpenCalendarByKeys(m_dateEdit);
    // TypeChanged goes out even during a fill, so that the surroundings can follow a conversion;
    // Changed does not. PopulateHeader blocks this signal altogether and calls the handler itself.
    connect(m_invoiceTypeComboBox, &QComboBox::currentIndexChanged, this, [this] {
        InvoiceTypeComboBoxPropertiesEditValueChanged();
        emit TypeChanged();
        if (!m_filling)
            emit Changed();
    });
}

void TScheduledTransactionFrame::resizeEvent(QResizeEvent *event)
{
    TBasePage::resizeEvent(event);
    LayoutSearchPanel();
}

void TScheduledTransactionFrame::LayoutSearchPanel()
{
    // Eight pixels more than the edit asks for: a hint of 22 gives a panel of 30. Set again at
    // each resize, so it follows a change of font by then.
    m_searchPanel->setFixedHeight(m_searchEdit->sizeHint().height() + 8);
}

// ---- queries ----

bool TScheduledTransactionFrame::HasContent() const
{
    // A customer or one item line is enough. SaveTransaction uses the answer to skip a work order
    // nobody has filled in.
    if (!m_customerPopupEdit->text().isEmpty() || m_transactionItems->CountItemLines() > 0)
        return true;
    // The dates, the addresses and the memo are not looked at: the date is preset to today, so it
    // says nothing about use.
    for (const QString &text : {m_refNumberEdit->text(), m_poNumberEdit->text(), m_termsComboBox->currentText(),
                                m_salesRepPopupEdit->text(), m_customerMessageComboBox->currentText(),
                                m_salesTaxPopupEdit->text(), m_taxCodePopupEdit->text(), m_classPopupEdit->text()})
        if (!text.isEmpty())
            return true;
    return false;
}

// Recalculates first, so the answer fits the lines as they stand, and then reads the amount back
// from the label. It is therefore the rounded figure the user sees.
double TScheduledTransactionFrame::GetBalanceDue()
{
    RecalcTotals();
    // Drops the dollar sign: "$58.25" is read as 58.25 and "$-5.00" as -5.
    const QString text = m_balanceLabel->text().mid(1);
    return text.toDouble();
}

QString TScheduledTransactionFrame::GetSelectedCustomerId() const
{
    // An untouched box means the customer the transaction was read with. An edited one is looked
    // up by its whole name, and a text that names nobody gives an empty id.
    if (!m_customerPopupEdit->IsEditModified())
        return m_txn->Header.CustomerId;
    const TQBCustomer *customer = m_customerSelect->SelectCustomerNamed(m_customerPopupEdit->text());
    return customer ? customer->ListID : QString();
}

TTransactionType TScheduledTransactionFrame::TransactionType() const
{
    return TransactionTypeOfIndex(m_invoiceTypeComboBox->currentIndex());
}

QString TScheduledTransactionFrame::TransactionTypeText() const
{
    return korv::TransactionTypeText(TransactionType());
}

int TScheduledTransactionFrame::HelpContext() const
{
    // The estimate leaves the switch and shares the last return with any value outside the three
    // types.
    switch (TransactionType()) {
    case TTransactionType::WorkOrder:
        return 80;
    case TTransactionType::Invoice:
        return 81;
    case TTransactionType::Estimate:
        break;
    }
    return 79;
}

TibqSalesOrder &TScheduledTransactionFrame::RememberedOrder() const
{
    // The order belongs to m_txn, so a change made through the reference shows up there.
    return m_txn->RememberedOrder();
}

// ---- configuration ----

void TScheduledTransactionFrame::SetReadOnly(bool value)
{
    // Sets the whole scroll area by kind of widget first and then puts the exceptions right, so
    // the order of these steps counts. A widget added to the form later is covered by its kind.
    m_readOnly = value;
    QWidget *body = m_scrollBox->widget();
    for (QLineEdit *edit : body->findChildren<QLineEdit *>())
        edit->setReadOnly(value);
    for (QPlainTextEdit *memo : body->findChildren<QPlainTextEdit *>())
        memo->setReadOnly(value);
    for (QAbstractSpinBox *spin : body->findChildren<QAbstractSpinBox *>())
        spin->setReadOnly(value);
    // The type box is skipped once the type is fixed, since making the form editable would
    // otherwise let the type be changed again.
    for (QComboBox *combo : body->findChildren<QComboBox *>())
        if (combo != m_invoiceTypeComboBox || m_typeSelectable)
            combo->setEnabled(!value);
    // The pickers stay enabled in both modes; their read-only state was set with the line edits
    // above.
    for (TDropDownEdit *edit : body->findChildren<TDropDownEdit *>())
        edit->setEnabled(true);
    // The contact is copied from the customer and not saved with the transaction, so typing here
    // would be lost.
    m_contactMemo->setReadOnly(true);
    // A read-only box keeps its caret, which the keys move and select with.
    for (QPlainTextEdit *memo : body->findChildren<QPlainTextEdit *>())
        if (memo->isReadOnly())
            memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memoEdit->setReadOnly(value);
    m_transactionItems->SetReadOnly(value);
    // The first time the form becomes editable, its labels and totals are brought in line with the
    // preset type.
    if (!value && !m_initialised)
        InitialiseOnce();
}

void TScheduledTransactionFrame::InitialiseOnce()
{
    InvoiceTypeComboBoxPropertiesEditValueChanged();
    RecalcTotals();
    m_initialised = true;
}

void TScheduledTransactionFrame::SetTypeSelectable(bool value)
{
    // Remembered so that a later SetReadOnly knows whether it may enable the box.
    m_typeSelectable = value;
    m_invoiceTypeComboBox->setEnabled(value);
    ShowTypeLabel();
}

void TScheduledTransactionFrame::ShowTypeLabel()
{
    // Hidden but still in use: the combo's index is where TransactionType reads the type from, so
    // it has to be kept right even though the label is what shows.
    m_invoiceTypeComboBox->hide();
    m_invoiceTypeLabel->hide();
    m_transactionLabel->show();
}

void TScheduledTransactionFrame::SetWorkOrderOnly(bool value)
{
    // The type is set before the box is locked. Passing false unlocks the box but does not bring
    // back an earlier type.
    if (value)
        SetTransactionType(TTransactionType::WorkOrder);
    SetTypeSelectable(!value);
}

void TScheduledTransactionFrame::SetTransactionType(TTransactionType type)
{
    // A combo reports nothing when its index stays the same, so the handler is called directly in
    // that case. Otherwise the change signal runs it.
    if (m_invoiceTypeComboBox->currentIndex() == int(type))
        InvoiceTypeComboBoxPropertiesEditValueChanged();
    else
        m_invoiceTypeComboBox->setCurrentIndex(int(type));
}

void TScheduledTransactionFrame::InvoiceTypeComboBoxPropertiesEditValueChanged()
{
    const TTransactionType type = TransactionType();
    // m_txn follows the box from here on, so a save or conversion works with the type shown.
    m_txn->Type = type;
    m_transactionLabel->setText(korv::TransactionTypeText(type));
    const bool invoice = type == TTransactionType::Invoice;
    switch (type) {
    case TTransactionType::WorkOrder:
        m_numberPanel->setText(QStringLiteral("W.O. No."));
        break;
    case TTransactionType::Invoice:
        m_numberPanel->setText(QStringLiteral("Invoice No."));
        break;
    case TTransactionType::Estimate:
        m_numberPanel->setText(QStringLiteral("Estimate No."));
        break;
    }
    // Estimates and invoices get margins of 3 on the left and 4 on the right; work orders get
    // none.
    if (QLayout *layout = this->layout()) {
        const bool padded = type != TTransactionType::WorkOrder;
        layout->setContentsMargins(padded ? 3 : 0, 0, padded ? 4 : 0, 0);
    }
    // An estimate promises no stock, so the lines are told not to check what is on hand.
    m_transactionItems->SetSuppressOnHandCheck(type == TTransactionType::Estimate);
    m_balanceTitleLabel->setVisible(invoice);
    m_balanceLabel->setVisible(invoice);
}

// ---- reading ----

void TScheduledTransactionFrame::PopulateFromEvent(TSchedulerEvent *event)
{
    // Kept because Convert saves with this event when it is asked to save first.
    m_event = event;
    if (!event)
        return;
    // The same field name is written by SaveTransaction, so both spellings must stay equal.
    // Without an id the appointment has no work order yet, and the form is left as it is.
    const QString id = event->CustomField(QStringLiteral("WordOrderId")).toString();
    if (!id.isEmpty())
        PopulateFromWorkOrderId(id);
}

void TScheduledTransactionFrame::PopulateById(TTransactionType type, const QString &txnId)
{
    // Indexed by the type's number, so the texts have to stay in the order estimate, work order,
    // invoice.
    static const char *const labels[] = {":ScheduledTransactionFrame.PopulateFromEstimateId",
                                         ":ScheduledTransactionFrame.PopulateFromWorkOrderId",
                                         ":ScheduledTransactionFrame.PopulateFromInvoiceId"};
    BusyCursorScope busy;
    QElapsedTimer timer;
    timer.start();
    // Owned here and released on return, so PopulateHeader must take over whatever it needs during
    // the call. A load that throws leaves the boxes untouched.
    std::unique_ptr<TibqTransaction> transaction = m_txn->Load(type, txnId);
    PopulateHeader(*transaction, type);
    ShowTypeLabel();
    // The time logged covers both the load and the filling of the form.
    SchedulingData()->LogRemoteCall(QLatin1StringView(labels[int(type)]), timer.elapsed());
}

void TScheduledTransactionFrame::PopulateFromWorkOrderId(const QString &txnId)
{
    PopulateById(TTransactionType::WorkOrder, txnId);
}

void TScheduledTransactionFrame::PopulateFromEstimateId(const QString &txnId)
{
    PopulateById(TTransactionType::Estimate, txnId);
}

void TScheduledTransactionFrame::PopulateFromInvoiceId(const QString &txnId)
{
    PopulateById(TTransactionType::Invoice, txnId);
}

void TScheduledTransactionFrame::PopulateFromSalesOrder(TibqSalesOrder &order)
{
    PopulateHeader(order, TTransactionType::WorkOrder);
}

void TScheduledTransactionFrame::PopulateFromEstimate(TibqEstimate &estimate)
{
    PopulateHeader(estimate, TTransactionType::Estimate);
}

void TScheduledTransactionFrame::PopulateFromInvoice(TibqInvoice &invoice)
{
    PopulateHeader(invoice, TTransactionType::Invoice);
}

void TScheduledTransactionFrame::RefreshFromQuickBooks()
{
    // A transaction without an id was not saved yet, so there is nothing to read again. Otherwise
    // edits made since the last read are replaced.
    if (m_txn->TransactionId.isEmpty())
        return;
    PopulateById(TransactionType(), m_txn->TransactionId);
}

void TScheduledTransactionFrame::PopulateHeader(TibqTransaction &transaction, TTransactionType type)
{
    // The rollback restores the value found here rather than plain false, so a nested fill such as
    // LoadAddressMemo does not wake the handlers early.
    const QScopedValueRollback filling(m_filling, true);
    // Goes first: header below refers to m_txn's own copy, and the rest of the method takes its
    // ids from there.
    m_txn->ReadHeader(transaction, type);
    const TQBTransaction &header = m_txn->Header;
    {
        // Blocked so that the type handler runs once, by the call below, and TypeChanged is not
        // sent for a plain read.
        const QSignalBlocker block(m_invoiceTypeComboBox);
        m_invoiceTypeComboBox->setCurrentIndex(int(type));
    }
    InvoiceTypeComboBoxPropertiesEditValueChanged();
    // Set before the lines are loaded further down.
    m_transactionItems->SetDefaultClass(header.ClassId);
    m_classPopupEdit->setText(transaction.Property(QStringLiteral("ClassName")));
    m_classSelect->SelectClass(header.ClassId);
    m_refNumberEdit->setText(header.RefNumber);
    const QDate date = IsoToDate(transaction.Property(QStringLiteral("TransactionDate")));
    // A missing or unreadable date keeps the one the box already shows.
    if (date.isValid())
        m_dateEdit->setDate(date);
    LoadAddressMemo(m_txn->BillingAddress);
    m_contactMemo->clear();
    // The contact is not part of the transaction, so it comes from the customer. Without a
    // customer the memo stays cleared.
    if (TibqCustomer *customer = GetCustomer())
        FillContact(customer->Property(QStringLiteral("ContactName")), customer->Property(QStringLiteral("Phone")),
                    customer->Property(QStringLiteral("Fax")));
    m_poNumberEdit->setText(transaction.Property(QStringLiteral("PONumber")));
    auto *shipDate = m_shipDateEdit;
    const QDate ship = IsoToDate(transaction.Property(QStringLiteral("ShipDate")));
    if (type == TTransactionType::Estimate || (type == TTransactionType::Invoice && !ship.isValid()))
        shipDate->Clear();
    else if (ship.isValid())
        shipDate->setDate(ship);
    ShowComboEntry(*m_termsComboBox, transaction.Property(QStringLiteral("TermsName")), header.TermsId);
    m_customerPopupEdit->setText(header.CustomerName);
    m_customerSelect->SetSelectedCustomerId(header.CustomerId);
    // Nobody has been picked since this read. Left filled, the id would make the next save take
    // terms, rep and tax from that customer instead of from the header.
    m_selectedCustomerId.clear();
    m_salesRepPopupEdit->setText(transaction.Property(QStringLiteral("SalesRepName")));
    m_salesRepSelect->SelectListID(header.SalesRepId);
    m_taxCodePopupEdit->setText(transaction.Property(QStringLiteral("CustomerSalesTaxName")));
    m_taxCodeSelect->SelectListID(header.CustomerSalesTaxId);
    m_salesTaxPopupEdit->setText(transaction.Property(QStringLiteral("TaxItemName")));
    m_salesTaxSelect->SelectListID(header.TaxItemId);
    ReadSalesTaxes();
    // The rate QuickBooks charged is the one shown: a rate changed in the
    // company file since the tax items were read is taken from the answer.
    const QString charged =
        ParseXmlTree(transaction.QBResponseAggregate())->ChildText(QStringLiteral("SalesTaxPercentage")).trimmed();
    // Written into the list's own entry, so later recalculations use it too. With 8 in the list
    // and 8.25 in the answer, an edited line is taxed at 8.25. An answer without a rate leaves the
    // list's value.
    if (TQBItemSalesTax *tax = m_salesTaxSelect->GetSelectedTax(); tax && !charged.isEmpty())
        tax->TaxRate = charged.toDouble();
    ShowTaxRate();
    // Added up in whole cents, so nothing is rounded: 10000 and a tax of 825 make 10825, shown as
    // "$108.25". These are the transaction's own figures, not a recalculation from the lines.
    const qint64 tax = transaction.Cents(QStringLiteral("SalesTaxTotal"));
    const qint64 total = transaction.Cents(QStringLiteral("Subtotal")) + tax;
    m_taxLabel->setText(MoneyCents(tax));
    m_totalLabel->setText(MoneyCents(total));
    // An invoice shows what is still open after its payments; the other two types simply repeat
    // the total.
    m_balanceLabel->setText(type == TTransactionType::Invoice
                                ? MoneyCents(transaction.Cents(QStringLiteral("BalanceRemaining")))
                                : m_totalLabel->text());
    ShowComboEntry(*m_customerMessageComboBox, transaction.Property(QStringLiteral("CustomerMessageName")),
                   header.CustomerMessageId);
    m_memoEdit->setText(transaction.Property(QStringLiteral("Memo")));
    // The casts check nothing. They hold because the three PopulateFrom methods pair each class
    // with its type, and PopulateById passes on the type it loaded with. A new caller must keep
    // that pairing.
    switch (type) {
    case TTransactionType::Estimate:
        m_transactionItems->LoadFromEstimate(static_cast<TibqEstimate &>(transaction));
        break;
    case TTransactionType::WorkOrder:
        m_transactionItems->LoadFromSalesOrder(static_cast<TibqSalesOrder &>(transaction));
        break;
    case TTransactionType::Invoice:
        m_transactionItems->LoadFromInvoice(static_cast<TibqInvoice &>(transaction));
        break;
    }
    // Cleared after the texts are set, so that a mark found later stands for an edit.
    // CollectValues relies on this to keep the header's ids for boxes nobody touched.
    for (TDropDownEdit *edit : {m_customerPopupEdit, m_salesRepPopupEdit, m_taxCodePopupEdit, m_salesTaxPopupEdit,
                                m_classPopupEdit})
        edit->SetEditModified(false);
    m_termsModified = false;
    m_messageModified = false;
    m_billingAddressMemo->document()->setModified(false);
    ShowTypeLabel();
}

// Tries three places in turn: the customer already held, the cache, then QuickBooks. The result
// belongs to this frame, and the next call may refill the same object for another customer. Null
// means the transaction has no customer.
TibqCustomer *TScheduledTransactionFrame::GetCustomer()
{
    const QString id = m_txn->Header.CustomerId;
    if (id.isEmpty())
        return nullptr;
    TSchedulingData *data = SchedulingData();
    if (!m_customer)
        m_customer = std::make_unique<TibqCustomer>();
    m_customer->QBConnectionString = data->GetConnectionString();
    // The same customer as last time needs no further lookup.
    if (m_customer->Property(QStringLiteral("CustomerId")) == id)
        return m_customer.get();
    TQBCustomerCacheList *cache = data->GetCustomerCache();
    if (const TQBCustomer *cached = cache->FindByListID(id)) {
        // The cached customer is handed over as XML, so the object looks as if it had been
        // fetched.
        m_customer->SetQBResponseAggregate(cached->SaveToXML());
        return m_customer.get();
    }
    m_customer->GetCustomer(id);
    // A customer below another is filed under the parent's name, so the parent decides which part
    // of the cache takes the new entry.
    const QString parent = m_customer->Property(QStringLiteral("ParentName"));
    const QString name = parent.isEmpty() ? m_customer->Property(QStringLiteral("CustomerName")) : parent;
    // If no part of the cache fits the name, the customer is used without being cached.
    if (TQBCustomerCache *bucket = cache->FindCacheForName(name))
        bucket->Customers->AddNew()->LoadFromXML(m_customer->QBResponseAggregate());
    return m_customer.get();
}

void TScheduledTransactionFrame::FillContact(const QString &contact, const QString &phone, const QString &fax)
{
    // Builds three lines in a fixed order. A missing number still leaves its label in place.
    m_contactMemo->setPlainText(QStringList{contact, QStringLiteral("Phone: ") + FormatPhoneNumber(phone),
                                            QStringLiteral("Fax: ") + FormatPhoneNumber(fax)}
                                    .join(u'\n'));
}

void TScheduledTransactionFrame::LoadAddressMemo(const TQBAddressFields &address)
{
    const QScopedValueRollback filling(m_filling, true);
    m_billingAddressMemo->setPlainText(AddressToMemo(address));
    // Filling the memo is not an edit. The mark later decides whether the save treats the address
    // as changed and asks about updating the customer.
    m_billingAddressMemo->document()->setModified(false);
}

// ---- the customer and the pickers ----

void TScheduledTransactionFrame::CustomerChanged()
{
    BusyCursorScope busy;
    const TQBCustomer *customer = m_customerSelect->GetSelectedCustomer();
    // Emptied when the text names nobody, so the save falls back on the header's values for boxes
    // left alone.
    m_selectedCustomerId = customer ? customer->ListID : QString();
    if (!customer)
        return;
    TSchedulingData *data = SchedulingData();
    // The boxes below report each change. Without the guard every one of them would recalculate
    // the totals and emit Changed while the customer is half taken over.
    const QScopedValueRollback filling(m_filling, true);
    ShowComboEntry(*m_termsComboBox, customer->TermsFullName, customer->TermsListID);
    m_salesRepPopupEdit->setText(customer->SalesRepFullName);
    m_salesRepSelect->SelectListID(customer->SalesRepListID);
    m_taxCodePopupEdit->setText(customer->SalesTaxCodeFullName);
    m_taxCodeSelect->SelectListID(customer->SalesTaxCodeListID);
    m_transactionItems->SetCustomerTaxCode(customer->SalesTaxCodeListID);
    // The tax list has to be filled before an entry can be selected in it by id.
    PrepareSalesTaxPopup();
    // The customer's own tax item wins, even over one typed before. A customer without one leaves
    // a tax the user has edited as it is.
    if (!customer->ItemSalesTaxListID.isEmpty()) {
        m_salesTaxPopupEdit->setText(customer->ItemSalesTaxFullName);
        m_salesTaxSelect->SelectListID(customer->ItemSalesTaxListID);
    } else if (!m_salesTaxPopupEdit->IsEditModified()) {
        // A customer without a tax item leaves the transaction its own, as
        // the save does: the box shows the tax that will be kept.
        const QString kept = m_txn->Header.TaxItemId;
        m_salesTaxSelect->SelectListID(kept);
        // The name is shown only if the list really holds the kept item; otherwise the box is left
        // empty.
        const bool found = !kept.isEmpty() && m_salesTaxSelect->GetSelectedListID().compare(kept, Qt::CaseInsensitive) == 0;
        m_salesTaxPopupEdit->setText(found ? m_salesTaxSelect->GetSelectedName() : QString());
    }
    FillContact(customer->Contact, customer->Phone, customer->Fax);
    Q_UNUSED(data);
    // The guarded boxes did not trigger this, so it is done once here, after the rate and the tax
    // code are in place.
    RecalcTotals();
}

// A customer is named only by its whole full name; the text of no customer
// leaves none picked and no one's contact shown.
void TScheduledTransactionFrame::FollowCustomerText()
{
    // Runs ahead of the change handler, so the customer it selects is the one CustomerChanged then
    // finds. The address is taken here because CustomerChanged leaves it alone.
    if (const TQBCustomer *customer = m_customerSelect->SelectCustomerNamed(m_customerPopupEdit->text())) {
        TakeCustomerAddress(*customer);
    } else {
        const QScopedValueRollback filling(m_filling, true);
        m_contactMemo->clear();
    }
}

void TScheduledTransactionFrame::ChooseCustomer()
{
    const TQBCustomer *customer = m_customerSelect->GetSelectedCustomer();
    if (!customer)
        return;
    // Changing the text lets CustomerChanged bring in the customer's terms, rep and taxes; the
    // address follows separately below.
    m_customerPopupEdit->TakeChoice(m_customerSelect->GetSelectedFullName());
    TakeCustomerAddress(*customer);
    m_customerPopupEdit->HidePopup();
    // Tells CollectValues to take the customer named in the box rather than the one in the header.
    m_customerPopupEdit->SetEditModified(true);
    emit CustomerPopupClosed();
}

void TScheduledTransactionFrame::TakeCustomerAddress(const TQBCustomer &customer)
{
    TQBAddressFields address;
    address.Addr[0] = customer.BillAddr1;
    address.Addr[1] = customer.BillAddr2;
    address.Addr[2] = customer.BillAddr3;
    address.Addr[3] = customer.BillAddr4;
    address.Addr[4] = customer.BillAddr5;
    address.City = customer.BillCity;
    address.State = customer.BillState;
    address.PostalCode = customer.BillPostalCode;
    address.Country = customer.BillCountry;
    // m_txn keeps the address field by field, while the memo shows it as text. Both are set
    // together so that they agree, and the memo counts as unedited afterwards.
    m_txn->BillingAddress = address;
    LoadAddressMemo(address);
}

void TScheduledTransactionFrame::ChooseClass()
{
    // Nothing is current when Enter is pressed in a tree without a selection; the popup then stays
    // open.
    if (!m_classSelect->ClassTreeList()->currentIndex().isValid())
        return;
    m_classPopupEdit->TakeChoice(m_classSelect->GetSelectedFullName());
    // The class also becomes the default for the lines, as it does when a transaction is read.
    m_transactionItems->SetDefaultClass(m_classSelect->GetSelectedListID());
    m_classPopupEdit->HidePopup();
}

void TScheduledTransactionFrame::ChooseSalesRep()
{
    if (!m_salesRepSelect->GetSelectedRep())
        return;
    // The box shows the rep's initials, not the name; the id is taken from the grid's selected row
    // when saving.
    m_salesRepPopupEdit->TakeChoice(m_salesRepSelect->GetSelectedInitial());
    m_salesRepPopupEdit->HidePopup();
}

void TScheduledTransactionFrame::ChooseSalesTax()
{
    // Without a selected row the pick is ignored, and the box and popup stay as they are.
    if (!m_salesTaxSelect->GetSelectedTax())
        return;
    m_salesTaxPopupEdit->TakeChoice(m_salesTaxSelect->GetSelectedName());
    m_salesTaxPopupEdit->HidePopup();
    RecalcTotals();
}

void TScheduledTransactionFrame::ChooseTaxCode()
{
    if (!m_taxCodeSelect->GetSelectedCode())
        return;
    m_taxCodePopupEdit->TakeChoice(m_taxCodeSelect->GetSelectedName());
    m_taxCodePopupEdit->HidePopup();
    // The tax code decides how the lines are taxed, so the amounts are worked out again.
    RecalcTotals();
}

// Works in two steps: the shared list is read again when it is no longer fresh, and this frame's
// grid is filled once. The flag is set after Populate has returned, so an exception leaves it
// false and the next call tries again.
void TScheduledTransactionFrame::PrepareSalesRepPopup()
{
    TSchedulingData *data = SchedulingData();
    if (!data->GetSalesReps()->IsFresh())
        data->PopulateSalesReps();
    if (!m_salesRepFilled) {
        m_salesRepSelect->Populate();
        m_salesRepFilled = true;
    }
}

// Besides opening the popup, this serves reading a transaction, changing the customer and checking
// a typed name. It may call QuickBooks and throw, so it has no place in RecalcTotals.
void TScheduledTransactionFrame::PrepareSalesTaxPopup()
{
    TSchedulingData *data = SchedulingData();
    if (!data->GetItemSalesTaxes()->IsFresh())
        data->PopulateItemSalesTaxes();
    if (!m_salesTaxFilled) {
        m_salesTaxSelect->Populate();
        m_salesTaxFilled = true;
    }
}

void TScheduledTransactionFrame::PrepareTaxCodePopup()
{
    TSchedulingData *data = SchedulingData();
    if (!data->GetSalesTaxCodes()->IsFresh())
        data->PopulateSalesTaxCodes();
    if (!m_taxCodeFilled) {
        m_taxCodeSelect->Populate();
        m_taxCodeFilled = true;
    }
}

void TScheduledTransactionFrame::TermsComboBoxPropertiesInitPopup()
{
    TSchedulingData *data = SchedulingData();
    if (!data->GetStandardTerms()->IsFresh())
        data->PopulateStandardTerms();
    if (!data->GetDateDrivenTerms()->IsFresh())
        data->PopulateDateDrivenTerms();
    // Remembered by ListID, because the entries are about to be replaced and their positions
    // change.
    const QString current = m_termsComboBox->currentData().toString();
    // Rebuilding the list is no change of terms, so the index moving about is not reported.
    const QSignalBlocker block(m_termsComboBox);
    m_termsComboBox->clear();
    // Both kinds of terms share one list, the standard ones first. The ListID alone identifies an
    // entry afterwards, so the kind need not be kept.
    const TQBStandardTermList *standard = data->GetStandardTerms();
    for (int i = 0; i < standard->Count(); ++i)
        m_termsComboBox->addItem(standard->GetItem(i)->Name, standard->GetItem(i)->ListID);
    const TQBDateDrivenTermList *dateDriven = data->GetDateDrivenTerms();
    for (int i = 0; i < dateDriven->Count(); ++i)
        m_termsComboBox->addItem(dateDriven->GetItem(i)->Name, dateDriven->GetItem(i)->ListID);
    // findData gives -1 when the entry no longer exists, and the combo then shows nothing instead
    // of some other terms.
    m_termsComboBox->setCurrentIndex(current.isEmpty() ? -1 : m_termsComboBox->findData(current));
}

void TScheduledTransactionFrame::CustomerMessageComboBoxPropertiesInitPopup()
{
    TSchedulingData *data = SchedulingData();
    if (!data->GetCustomerMessages()->IsFresh())
        data->PopulateCustomerMessages();
    // As with the terms, the message shown is found again by its ListID after the list is rebuilt;
    // with none shown before, none is selected after.
    const QString current = m_customerMessageComboBox->currentData().toString();
    const QSignalBlocker block(m_customerMessageComboBox);
    m_customerMessageComboBox->clear();
    const TQBCustomerMessageList *messages = data->GetCustomerMessages();
    for (int i = 0; i < messages->Count(); ++i)
        m_customerMessageComboBox->addItem(messages->GetItem(i)->Name, messages->GetItem(i)->ListID);
    m_customerMessageComboBox->setCurrentIndex(current.isEmpty() ? -1 : m_customerMessageComboBox->findData(current));
}

// ---- totals ----

void TScheduledTransactionFrame::ReadSalesTaxes()
{
    // Without a tax named there is no rate to look up, so the call is spared.
    if (m_salesTaxPopupEdit->text().isEmpty())
        return;
    try {
        PrepareSalesTaxPopup();
    } catch (const EBlockingCallAbandoned &) {
        // An abandoned call is passed on to the caller; it must not be taken for a list that
        // merely failed to load.
        throw;
    } catch (const std::exception &) {
        // Without the list the rate stays 0; the save reports the error.
    }
}

// From the tax items as last read: the totals follow every change of lines
// and never read QuickBooks from inside one.
double TScheduledTransactionFrame::ShowTaxRate()
{
    // Stays 0 when the box is empty, even if the grid still has a row selected, and also when the
    // text names no entry.
    double rate = 0;
    if (!m_salesTaxPopupEdit->text().isEmpty())
        if (const TQBItemSalesTax *tax = m_salesTaxSelect->GetSelectedTax())
            rate = tax->TaxRate;
    // The rate's own decimals ("0.0###"), as the tax is worked out from it.
    m_taxPercentLabel->setText(QStringLiteral("(%1)").arg(TTransactionLineModel::FormatPercent(rate)));
    return rate;
}

// With a subtotal of 100, a tax of 8.25 and 50 already applied, this shows 8.25, 108.25 and a
// balance of 58.25.
void TScheduledTransactionFrame::RecalcTotals()
{
    const double rate = ShowTaxRate();
    const double tax = m_transactionItems->Lines()->GetSalesTax(rate);
    m_taxLabel->setText(Money(tax));
    const double total = tax + m_transactionItems->GetSubtotal();
    m_totalLabel->setText(Money(total));
    // The total is rounded before the subtraction so that the balance fits the total shown. A
    // total of 10.125 shows as 10.13; with 10.13 applied the balance is 0, not a fraction of a
    // cent below it.
    m_balanceLabel->setText(Money(RoundCents(total) - m_txn->AppliedAmount));
}

// ---- saving ----

TQBCustomer *TScheduledTransactionFrame::SelectedCustomer() const
{
    TSchedulingData *data = SchedulingData();
    // Just the ListID is kept, and the customer is found anew each time, so no pointer has to
    // survive a reread of the cache. Null means no customer was picked since the last read.
    if (m_selectedCustomerId.isEmpty() || !data)
        return nullptr;
    return data->GetCustomerCache()->FindByListID(m_selectedCustomerId);
}

QString TScheduledTransactionFrame::ResolveTermsId() const
{
    // A pick made by hand wins, then the terms of a newly picked customer, then those the
    // transaction came with. A pick that left nothing selected saves no terms.
    if (m_termsModified)
        return m_termsComboBox->currentIndex() < 0 ? QString() : m_termsComboBox->currentData().toString();
    const TQBCustomer *selected = SelectedCustomer();
    return selected ? selected->TermsListID : m_txn->Header.TermsId;
}

QString TScheduledTransactionFrame::ResolveCustomerMessageId() const
{
    // A customer brings no message of its own, so there is no middle step here as there is for the
    // terms.
    if (m_messageModified)
        return m_customerMessageComboBox->currentIndex() < 0 ? QString()
                                                             : m_customerMessageComboBox->currentData().toString();
    return m_txn->Header.CustomerMessageId;
}

// Follows one rule for the boxes with a list behind them: an edited box gives the entry selected
// in its list, or none when it was emptied; an untouched one keeps an older value. Typed names
// must have been settled by TakeTypedListNames before, as the selected rows are trusted here.
TTransactionValues TScheduledTransactionFrame::CollectValues()
{
    const TQBTransaction &header = m_txn->Header;
    TTransactionValues values;
    if (m_customerPopupEdit->IsEditModified()) {
        const TQBCustomer *customer = m_customerSelect->SelectCustomerNamed(m_customerPopupEdit->text());
        values.CustomerId = customer ? customer->ListID : QString();
        values.CustomerFullName = customer ? customer->FullName : QString();
    } else {
        values.CustomerId = header.CustomerId;
        values.CustomerFullName = header.CustomerName;
    }
    // Looked up after the name: naming a customer may read its letter again.
    const TQBCustomer *picked = SelectedCustomer();
    // An emptied box removes the class. The text is tested because the tree may still have its old
    // class selected.
    if (m_classPopupEdit->IsEditModified())
        values.ClassId = m_classPopupEdit->text().isEmpty() ? QString() : m_classSelect->GetSelectedListID();
    else
        values.ClassId = header.ClassId;
    values.Date = m_dateEdit->date();
    values.RefNumber = m_refNumberEdit->text();
    values.PONumber = m_poNumberEdit->text();
    values.TermsId = ResolveTermsId();
    // If the box says nothing new but a customer was picked, the rep comes from that customer;
    // without a picked customer the header's rep stays.
    if (m_salesRepPopupEdit->IsEditModified()) {
        const TQBSalesRep *rep = m_salesRepPopupEdit->text().isEmpty() ? nullptr : m_salesRepSelect->GetSelectedRep();
        values.SalesRepId = rep ? rep->ListID : QString();
    } else {
        values.SalesRepId = picked ? picked->SalesRepListID : header.SalesRepId;
    }
    auto *shipDate = m_shipDateEdit;
    // An invalid date stands for no ship date.
    values.ShipDate = shipDate->IsEmpty() ? QDate() : shipDate->date();
    values.BillingMemo = m_billingAddressMemo->toPlainText();
    values.BillingMemoModified = m_billingAddressMemo->document()->isModified();
    if (m_taxCodePopupEdit->IsEditModified()) {
        const TQBSalesTaxCode *code =
            m_taxCodePopupEdit->text().isEmpty() ? nullptr : m_taxCodeSelect->GetSelectedCode();
        values.CustomerSalesTaxId = code ? code->ListID : QString();
    } else {
        values.CustomerSalesTaxId = picked ? picked->SalesTaxCodeListID : header.CustomerSalesTaxId;
    }
    values.CustomerMessageId = ResolveCustomerMessageId();
    if (m_salesTaxPopupEdit->IsEditModified()) {
        const TQBItemSalesTax *tax = m_salesTaxPopupEdit->text().isEmpty() ? nullptr : m_salesTaxSelect->GetSelectedTax();
        // An edited box without a matching entry gives an empty id. Below, a picked customer's tax
        // item is used if there is one, and otherwise the transaction keeps its own, which is what
        // CustomerChanged showed in the box.
        values.TaxItemId = tax ? tax->ListID : QString();
    } else if (picked && !picked->ItemSalesTaxListID.isEmpty()) {
        values.TaxItemId = picked->ItemSalesTaxListID;
    } else {
        values.TaxItemId = header.TaxItemId;
    }
    values.Memo = m_memoEdit->text();
    return values;
}

// Checks come first and throw before anything is written; then the values are collected and saved,
// and the form takes over what came back. If the save throws, the edited marks stay set, so
// another attempt sends the same changes.
void TScheduledTransactionFrame::SaveTransaction(TSchedulerEvent *event, bool reload)
{
    const BusyCursorScope busy;
    const TActiveWindowDisabled disabled;
    // A name that is no customer's is never saved as another's.
    const QString typed = m_customerPopupEdit->text().trimmed();
    if (m_customerPopupEdit->IsEditModified() && !typed.isEmpty() && !m_customerSelect->SelectCustomerNamed(typed))
        throw Exception(NoCustomerNamedText(typed));
    // Needs to run before CollectValues, which reads the entries selected here.
    TakeTypedListNames();
    // Written to the appointment even if the transaction itself is not saved below.
    if (event)
        event->SetCustomField(QStringLiteral("CustomerId"), GetSelectedCustomerId());
    const TTransactionType type = TransactionType();
    // A read-only form saves nothing, and neither does a work order without content. Estimates and
    // invoices are saved even when empty.
    if (!m_readOnly && (type != TTransactionType::WorkOrder || HasContent())) {
        TSchedulingData *data = SchedulingData();
        TTransactionValues values = CollectValues();
        // For a work order of a scheduled appointment, and with the setting on, the schedule's
        // text replaces whatever was typed as the memo.
        if (type == TTransactionType::WorkOrder && event &&
            event->CustomField(QStringLiteral("EventScheduled")).toBool() &&
            UpdateWorkOrdersSetting.Get(*data->GetSettings()))
            values.Memo = data->BuildScheduleMemo(*event);
        m_txn->Type = type;
        // The address the customer may take over is the one the transaction gets.
        const TQBAddressFields address = m_txn->AddressToWrite(values.BillingMemo, values.BillingMemoModified);
        std::unique_ptr<TibqTransaction> saved = m_txn->Save(values, m_transactionItems->Lines());
        // Asked after the save, so the customer is not changed for a transaction that failed.
        if (values.BillingMemoModified)
            UpdateBillToAddress(values, address);
        // The address is saved now; still marked, the next save would ask about it again.
        m_billingAddressMemo->document()->setModified(false);
        TakeSavedTaxItem(*saved);
        {
            // QuickBooks numbers a transaction saved without a number; a later
            // save must send that number, not the empty field.
            const QScopedValueRollback filling(m_filling, true);
            m_refNumberEdit->setText(saved->Property(QStringLiteral("RefNumber")));
        }
        // Reloading replaces the whole form with the saved answer. Without it, the number and the
        // tax item taken above are what comes back.
        if (reload)
            PopulateHeader(*saved, type);
        // A save whose answer was lost and then asked for: the user hears how it went.
        if (const QString notice = m_txn->TakeLostAnswerNotice(); !notice.isEmpty())
            ShowMessageBox(MessageKind::Information, notice, window());
    }
    // Stored so that PopulateFromEvent finds the work order again. If nothing was saved, this is
    // the id m_txn already had.
    if (event && type == TTransactionType::WorkOrder)
        event->SetCustomField(QStringLiteral("WordOrderId"), m_txn->TransactionId);
    // Once saved, the type is fixed; another type is reached through Convert.
    SetTypeSelectable(false);
}

// A name typed into a header list box becomes the entry it names, as the
// list spells it; one that names none is refused before anything is saved.
void TScheduledTransactionFrame::TakeTypedListNames()
{
    // Makes the check for a grid picker: it fills the list if needed, looks for the typed name,
    // and gives back the list's own spelling or nothing.
    const auto grid = [this](TSelectGridFrame *frame, void (TScheduledTransactionFrame::*prepare)()) {
        return [this, frame, prepare](const QString &typed) {
            (this->*prepare)();
            return frame->SelectChoice(typed) ? std::optional<QString>(frame->FocusedChoice()) : std::nullopt;
        };
    };
    const struct {
        TDropDownEdit *edit;
        const char *noun;
        std::function<std::optional<QString>(const QString &)> take;
    } boxes[] = {
        {m_salesTaxPopupEdit, "sales tax item", grid(m_salesTaxSelect, &TScheduledTransactionFrame::PrepareSalesTaxPopup)},
        {m_taxCodePopupEdit, "tax code", grid(m_taxCodeSelect, &TScheduledTransactionFrame::PrepareTaxCodePopup)},
        {m_salesRepPopupEdit, "sales rep", grid(m_salesRepSelect, &TScheduledTransactionFrame::PrepareSalesRepPopup)},
        {m_classPopupEdit, "class",
         [this](const QString &typed) {
             return m_classSelect->SelectClassNamed(typed) ? std::optional<QString>(m_classSelect->GetSelectedFullName())
                                                           : std::nullopt;
         }},
    };
    for (const auto &box : boxes) {
        const QString typed = box.edit->text();
        // Untouched boxes hold names that were read, not typed. A blank one means the value is to
        // be removed, which is allowed.
        if (!box.edit->IsEditModified() || typed.trimmed().isEmpty())
            continue;
        const std::optional<QString> entry = box.take(typed);
        if (!entry)
            throw Exception(NoListEntryText(QLatin1StringView(box.noun), typed));
        // A name typed as "abc" becomes "ABC" if the list has it so. An equal text is left alone
        // and sets off no handlers.
        if (*entry != typed)
            box.edit->setText(*entry);
    }
}

void TScheduledTransactionFrame::SettleBeforeClose()
{
    // A failure is shown as a warning and goes no further, so it does not stop the caller from
    // closing.
    try {
        const QString notice = m_txn->SettleBeforeClose();
        if (!notice.isEmpty())
            ShowMessageBox(MessageKind::Information, notice, window());
    } catch (const Exception &error) {
        ShowMessageBox(MessageKind::Warning, error.Message(), window());
    }
}

void TScheduledTransactionFrame::UpdateBillToAddress(const TTransactionValues &values, const TQBAddressFields &address)
{
    TqelSettings &settings = *SchedulingData()->GetSettings();
    const int choice = AskUpdateCustomerInformation(
        window(), &settings, UpdateAddressSetting,
        {QStringLiteral("Address Information"), QStringLiteral("Address information changed"),
         QStringLiteral("The address information you entered is different from what is on file. Would you like to "
                        "save this new address now so it is available for later transactions?"),
         QStringLiteral("Update the customer's address information."),
         QStringLiteral("This address information is a one time use and I do not want to update the customer's "
                        "information.")});
    // 0 is the answer to update the customer. Without a customer id there is no one to update,
    // whatever was answered.
    if (choice == 0 && !values.CustomerId.isEmpty())
        m_txn->UpdateCustomerAddress(values.CustomerId, address);
}

void TScheduledTransactionFrame::TakeSavedTaxItem(TibqTransaction &saved)
{
    // The box now shows the tax the saved transaction carries. Guarded, because this is neither an
    // edit nor a reason to recalculate.
    const QScopedValueRollback filling(m_filling, true);
    m_salesTaxSelect->SelectListID(saved.Property(QStringLiteral("TaxItemId")));
    m_salesTaxPopupEdit->setText(saved.Property(QStringLiteral("TaxItemName")));
}

// ---- conversions ----

void TScheduledTransactionFrame::Convert(TTransactionType to, bool saveFirst)
{
    // Saved and read back first, so the conversion starts from what is on file. If the save
    // throws, nothing is converted.
    if (saveFirst)
        SaveTransaction(m_event, true);
    // m_txn has to know the type it converts from, so the type shown is set before the conversion
    // and the new one after it.
    m_txn->Type = TransactionType();
    m_txn->Convert(to);
    {
        const QScopedValueRollback filling(m_filling, true);
        m_invoiceTypeComboBox->setCurrentIndex(int(to));
        m_transactionLabel->setText(korv::TransactionTypeText(to));
        // The result is a new transaction: it must not carry the old number, and it is dated
        // today.
        m_refNumberEdit->clear();
        m_dateEdit->setDate(QDate::currentDate());
    }
    InvoiceTypeComboBoxPropertiesEditValueChanged();
    // Worked out as after any change of lines: OK keeps what is shown.
    ReadSalesTaxes();
    // Done outside the guarded block, after the tax list has been read, since the rate comes from
    // that list.
    RecalcTotals();
}

void TScheduledTransactionFrame::ConvertToWorkOrder(bool saveFirst)
{
    Convert(TTransactionType::WorkOrder, saveFirst);
}

void TScheduledTransactionFrame::ConvertToInvoice(bool saveFirst)
{
    Convert(TTransactionType::Invoice, saveFirst);
}

// ---- the work order search ----

void TScheduledTransactionFrame::SetLookupRunner(TLookupRunner runner)
{
    LookupRunner() = std::move(runner);
}

bool TScheduledTransactionFrame::FindWorkOrderByNumber(const QString &number)
{
    const BusyCursorScope busy;
    // On success m_txn remembers the order found, and the form is filled from there. When nothing
    // is found, the form stays as it is.
    if (!m_txn->FindWorkOrderByNumber(number))
        return false;
    PopulateFromSalesOrder(m_txn->RememberedOrder());
    return true;
}

void TScheduledTransactionFrame::SearchWorkOrder()
{
    const QString number = m_searchEdit->text().trimmed();
    // An empty box goes straight to the lookup form. A number that is found fills the form without
    // any question; one that is not found leads to the lookup only if the user agrees.
    bool lookup = number.isEmpty();
    if (!lookup && !FindWorkOrderByNumber(number)) {
        TaskDialog question;
        question.SetContent(QStringLiteral("The specified work order could not be found. Would you like to search "
                                           "existing work orders?"));
        question.SetMainIcon(TaskDialogIcon::Confirmation);
        question.SetCommonButtons(TaskDialogButton::Yes | TaskDialogButton::No);
        lookup = question.Execute(window()).modalResult == mrYes;
    }
    if (lookup) {
        TWorkOrderLookupForm form(window());
        // The runner, if one is set, takes the place of exec and has to return the same kind of
        // result.
        const int result = LookupRunner() ? LookupRunner()(form) : form.exec();
        if (result == mrOk) {
            if (TibqSalesOrder *order = form.GetSelectedOrder()) {
                // The order belongs to the lookup form, which ends with this block, so its content
                // is copied into m_txn's order first.
                m_txn->RememberedOrder().SetQBResponseAggregate(order->QBResponseAggregate());
                PopulateFromSalesOrder(m_txn->RememberedOrder());
            }
        }
    }
    // Done whatever the outcome, even after a cancelled lookup, so the box is ready for the next
    // number.
    m_searchEdit->clear();
    emit WorkOrderSearched();
}

void TScheduledTransactionFrame::UpdateSearchPrompt()
{
    m_searchHasText = !m_searchEdit->text().isEmpty();
}

// Gives Enter and Escape their meaning in the search box and the popup lists. A key handled here
// returns true, so neither the watched widget nor the window around it acts on it again; other
// events go on to the base class.
bool TScheduledTransactionFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (watched == m_searchEdit && (enter || escape)) {
            // Enter is swallowed even while the action is disabled, so it cannot set off a default
            // button instead.
            if (enter && m_searchAction->isEnabled())
                m_searchAction->trigger();
            else if (escape)
                m_searchEdit->clear();
            return true;
        }
        // Enter picks the current customer as a click does; Escape closes the popup and leaves the
        // box unchanged.
        if (watched == m_customerSelect->CustomerTreeList() && (enter || escape)) {
            if (enter)
                ChooseCustomer();
            else
                m_customerPopupEdit->HidePopup();
            return true;
        }
        if (watched == m_classSelect->ClassTreeList() && (enter || escape)) {
            if (enter)
                ChooseClass();
            else
                m_classPopupEdit->HidePopup();
            return true;
        }
        // Ties each grid to its edit and its choose method, the same pairs that ConnectListPickers
        // sets up for the mouse; a new picker has to be added in both places.
        const struct {
            QObject *view;
            TDropDownEdit *edit;
            void (TScheduledTransactionFrame::*choose)();
        } pickers[] = {
            {m_salesRepSelect->Grid()->View(), m_salesRepPopupEdit, &TScheduledTransactionFrame::ChooseSalesRep},
            {m_salesTaxSelect->Grid()->View(), m_salesTaxPopupEdit, &TScheduledTransactionFrame::ChooseSalesTax},
            {m_taxCodeSelect->Grid()->View(), m_taxCodePopupEdit, &TScheduledTransactionFrame::ChooseTaxCode},
        };
        for (const auto &picker : pickers) {
            if (watched == picker.view && (enter || escape)) {
                if (enter)
                    (this->*picker.choose)();
                else
                    picker.edit->HidePopup();
                return true;
            }
        }
    }
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
