#pragma once

// The transaction header of the transaction editor: type, customer,
// addresses, dates, number, terms, rep, tax code and tax item, class,
// customer message, memo and totals over the line-items grid, with the work
// order search above. The QuickBooks work is TScheduledTransaction's.

#include "fBase.h"
#include "uScheduledTransaction.h"

#include <QComboBox>

#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;

namespace Ui {
class TScheduledTransactionFrame;
}

namespace korv {

class TClassSelectPage;
class TCustomerSelectPage;
class TDropDownEdit;
class TOptionalDateEdit;
class TQBCustomer;
class TSalesRepSelectFrame;
class TSalesTaxSelectFrame;
class TSchedulerEvent;
class TTaxCodeSelectFrame;
class TTransactionItemsFrame;
class TWorkOrderLookupForm;
class TibqCustomer;
class TibqEstimate;
class TibqInvoice;
class TibqSalesOrder;

// A combo that fills its list when it drops down.
class TFilledComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnInitPopup;
    void showPopup() override
    {
        if (OnInitPopup)
            OnInitPopup();
        QComboBox::showPopup();
    }
};

class TScheduledTransactionFrame : public TBasePage {
    Q_OBJECT

public:
    using TQBTransaction = uScheduledTransaction::TQBTransaction;

    Q_INVOKABLE explicit TScheduledTransactionFrame(QWidget *owner);
    ~TScheduledTransactionFrame() override;

    // --- Queries -----------------------------------------------------------
    // A customer or an item line, else any of the header's texts.
    bool HasContent() const;
    // Total minus the applied amount, rounded to cents.
    double GetBalanceDue();
    // The header's customer while the customer box is untouched, else the
    // ListID of the customer its text names (empty when none).
    QString GetSelectedCustomerId() const;
    QString TransactionId() const { return m_txn->TransactionId; }
    TTransactionType TransactionType() const;
    // "Estimate", "Work Order" or "Invoice".
    QString TransactionTypeText() const;
    // 79 estimate, 80 work order, 81 invoice.
    int HelpContext() const;
    bool IsReadOnly() const { return m_readOnly; }
    bool IsTypeSelectable() const { return m_typeSelectable; }
    const TQBTransaction &Header() const { return m_txn->Header; }
    const TQBTransaction &FirstHeader() const { return m_txn->FirstHeader; }
    TibqSalesOrder &RememberedOrder() const;
    TScheduledTransaction &Transaction() const { return *m_txn; }
    TSchedulerEvent *Event() const { return m_event; }
    // The customer the box last chose, as the customer cache holds it now;
    // none when it holds that customer no longer.
    TQBCustomer *SelectedCustomer() const;

    // --- Configuration -----------------------------------------------------
    void SetReadOnly(bool value);
    void SetTypeSelectable(bool value);
    void SetWorkOrderOnly(bool value);
    // Type box index (0 estimate, 1 work order, 2 invoice); runs the type change.
    void SetTransactionType(TTransactionType type);

    // --- Reading from QuickBooks ------------------------------------------
    // Keeps the appointment; loads its work order ("WordOrderId") when set.
    void PopulateFromEvent(TSchedulerEvent *event);
    void PopulateFromWorkOrderId(const QString &txnId);
    void PopulateFromEstimateId(const QString &txnId);
    void PopulateFromInvoiceId(const QString &txnId);
    void PopulateFromSalesOrder(TibqSalesOrder &order);
    void PopulateFromEstimate(TibqEstimate &estimate);
    void PopulateFromInvoice(TibqInvoice &invoice);
    void RefreshFromQuickBooks();

    // --- Writing and converting -------------------------------------------
    // Saves the transaction of the shown type; the appointment (may be
    // null) gets "CustomerId" and, for a work order, "WordOrderId". Errors
    // pass on to the caller.
    void SaveTransaction(TSchedulerEvent *event, bool reload);
    // Before the editor closes: a save whose answer was lost is asked
    // about, and the user hears what became of it.
    void SettleBeforeClose();
    void ConvertToWorkOrder(bool saveFirst);
    void ConvertToInvoice(bool saveFirst);

    // --- Work order search ------------------------------------------------
    void SearchWorkOrder();
    bool FindWorkOrderByNumber(const QString &number);
    // Tests run the lookup form their own way (its modal result).
    using TLookupRunner = std::function<int(TWorkOrderLookupForm &form)>;
    static void SetLookupRunner(TLookupRunner runner);

    // --- Handlers the editor runs itself -----------------------------------
    void InvoiceTypeComboBoxPropertiesEditValueChanged();
    void RecalcTotals();
    void CustomerChanged();

    // --- Components -------------------------------------------------------
    QScrollArea *ScrollBox() const { return m_scrollBox; }
    QWidget *SearchPanel() const { return m_searchPanel; }
    QLineEdit *SearchEdit() const { return m_searchEdit; }
    QToolButton *SearchButton() const { return m_searchButton; }
    QAction *SearchAction() const { return m_searchAction; }
    QLabel *InvoiceTypeLabel() const { return m_invoiceTypeLabel; }
    QComboBox *InvoiceTypeComboBox() const { return m_invoiceTypeComboBox; }
    QLabel *TransactionLabel() const { return m_transactionLabel; }
    TDropDownEdit *CustomerPopupEdit() const { return m_customerPopupEdit; }
    TCustomerSelectPage *CustomerSelect() const { return m_customerSelect; }
    QPlainTextEdit *BillingAddressMemo() const { return m_billingAddressMemo; }
    QPlainTextEdit *ContactMemo() const { return m_contactMemo; }
    QDateEdit *DateEdit() const { return m_dateEdit; }
    QLabel *NumberPanel() const { return m_numberPanel; }
    QLineEdit *RefNumberEdit() const { return m_refNumberEdit; }
    TDropDownEdit *SalesRepPopupEdit() const { return m_salesRepPopupEdit; }
    TOptionalDateEdit *ShipDateEdit() const { return m_shipDateEdit; }
    QComboBox *TermsComboBox() const { return m_termsComboBox; }
    QLineEdit *PONumberEdit() const { return m_poNumberEdit; }
    TDropDownEdit *TaxCodePopupEdit() const { return m_taxCodePopupEdit; }
    TDropDownEdit *SalesTaxPopupEdit() const { return m_salesTaxPopupEdit; }
    QLabel *TaxPercentLabel() const { return m_taxPercentLabel; }
    QLabel *TaxLabel() const { return m_taxLabel; }
    QComboBox *CustomerMessageComboBox() const { return m_customerMessageComboBox; }
    QLineEdit *MemoEdit() const { return m_memoEdit; }
    QLabel *ClassLabel() const { return m_classLabel; }
    TDropDownEdit *ClassPopupEdit() const { return m_classPopupEdit; }
    TClassSelectPage *ClassSelect() const { return m_classSelect; }
    QLabel *TotalLabel() const { return m_totalLabel; }
    QLabel *BalanceTitleLabel() const { return m_balanceTitleLabel; }
    QLabel *BalanceLabel() const { return m_balanceLabel; }
    TTransactionItemsFrame *TransactionItems() const { return m_transactionItems; }
    TSalesRepSelectFrame *SalesRepSelect() const { return m_salesRepSelect; }
    TSalesTaxSelectFrame *SalesTaxSelect() const { return m_salesTaxSelect; }
    TTaxCodeSelectFrame *TaxCodeSelect() const { return m_taxCodeSelect; }

    // Fills the terms and customer message combos (their drop-downs do it
    // when they open).
    void TermsComboBoxPropertiesInitPopup();
    void CustomerMessageComboBoxPropertiesInitPopup();

signals:
    // A text editor, the type box or the line grid changed.
    void Changed();
    // The type box's value changed (after the frame's own handler).
    void TypeChanged();
    void CustomerPopupOpened();
    void CustomerPopupClosed();
    // The work order search ran (after the header was filled, if it was).
    void WorkOrderSearched();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void TakeFormWidgets();
    void ArrangeTabOrder();
    void ConnectWorkOrderSearch();
    void MeasureTypeBox();
    void EnlargeTransactionLabel();
    void ConnectCustomerPicker();
    void ConnectListCombos();
    void ConnectClassPicker();
    void ConnectListPickers();
    void ConnectLineTotals();
    void ConnectChangeReports();
    void InitialiseOnce();
    void PopulateHeader(TibqTransaction &transaction, TTransactionType type);
    void PopulateById(TTransactionType type, const QString &txnId);
    void ShowTypeLabel();
    TibqCustomer *GetCustomer();
    void FillContact(const QString &contact, const QString &phone, const QString &fax);
    void LoadAddressMemo(const TQBAddressFields &address);
    TTransactionValues CollectValues();
    void TakeTypedListNames();
    QString ResolveTermsId() const;
    QString ResolveCustomerMessageId() const;
    void UpdateBillToAddress(const TTransactionValues &values, const TQBAddressFields &address);
    void TakeSavedTaxItem(TibqTransaction &saved);
    void Convert(TTransactionType to, bool saveFirst);
    void FollowCustomerText();
    void ChooseCustomer();
    void TakeCustomerAddress(const TQBCustomer &customer);
    void ChooseClass();
    void ChooseSalesRep();
    void ChooseSalesTax();
    void ChooseTaxCode();
    void PrepareSalesRepPopup();
    void PrepareSalesTaxPopup();
    void ReadSalesTaxes();
    void PrepareTaxCodePopup();
    void UpdateSearchPrompt();
    void LayoutSearchPanel();
    // The selected tax item's rate, shown beside it.
    double ShowTaxRate();

    std::unique_ptr<Ui::TScheduledTransactionFrame> m_ui;
    std::unique_ptr<TScheduledTransaction> m_txn;
    bool m_typeSelectable = true;
    bool m_readOnly = false;
    bool m_initialised = false;
    bool m_searchHasText = false;
    bool m_filling = false;
    TSchedulerEvent *m_event = nullptr;
    // A ListID: the cache's entries go with a refill or a refresh.
    QString m_selectedCustomerId;
    std::unique_ptr<TibqCustomer> m_customer;
    bool m_termsModified = false;
    bool m_messageModified = false;

    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_searchPanel = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QToolButton *m_searchButton = nullptr;
    QAction *m_searchAction = nullptr;
    QLabel *m_invoiceTypeLabel = nullptr;
    QComboBox *m_invoiceTypeComboBox = nullptr;
    QLabel *m_transactionLabel = nullptr;
    TDropDownEdit *m_customerPopupEdit = nullptr;
    TCustomerSelectPage *m_customerSelect = nullptr;
    QPlainTextEdit *m_billingAddressMemo = nullptr;
    QPlainTextEdit *m_contactMemo = nullptr;
    QDateEdit *m_dateEdit = nullptr;
    QLabel *m_numberPanel = nullptr;
    QLineEdit *m_refNumberEdit = nullptr;
    TDropDownEdit *m_salesRepPopupEdit = nullptr;
    TOptionalDateEdit *m_shipDateEdit = nullptr;
    QComboBox *m_termsComboBox = nullptr;
    QLineEdit *m_poNumberEdit = nullptr;
    TDropDownEdit *m_taxCodePopupEdit = nullptr;
    TDropDownEdit *m_salesTaxPopupEdit = nullptr;
    QLabel *m_taxPercentLabel = nullptr;
    QLabel *m_taxLabel = nullptr;
    QComboBox *m_customerMessageComboBox = nullptr;
    QLineEdit *m_memoEdit = nullptr;
    QLabel *m_classLabel = nullptr;
    TDropDownEdit *m_classPopupEdit = nullptr;
    TClassSelectPage *m_classSelect = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_balanceTitleLabel = nullptr;
    QLabel *m_balanceLabel = nullptr;
    TTransactionItemsFrame *m_transactionItems = nullptr;
    TSalesRepSelectFrame *m_salesRepSelect = nullptr;
    TSalesTaxSelectFrame *m_salesTaxSelect = nullptr;
    TTaxCodeSelectFrame *m_taxCodeSelect = nullptr;
    bool m_salesRepFilled = false, m_salesTaxFilled = false, m_taxCodeFilled = false;
};

} // namespace korv
