#pragma once

#include "qelSettings.h"
#include "uPaymentApplication.h"
#include "uQBUnsettledChange.h"

#include <QComboBox>
#include <QFrame>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QAction;

namespace Ui {
class TApplyPaymentsFrame;
}

namespace korv {

class DataGrid;
class TCardNumberEdit;
class TCustomerDropDown;
class TCustomerSelectPage;
class TDropDownEdit;
class TOptionalDateEdit;
class TQBCustomer;
class TQBReceivedPayment;
class TQBReceivedPaymentList;
struct TCardChargeData;
struct TSavedPayment;

inline const TSettingKey<bool> ProcessCardsSetting{u"ProcessCards", false};
// -1 ask, 0 preview, 1 print, 2 do not print.
inline const TSettingKey<int> PrintPaymentSetting{u"PrintPayment", -1};
// -1 ask, 0 update the customer, 1 do not update.
inline const TSettingKey<int> UpdateCardSetting{u"UpdateCard", -1};

// A combo box that fills its list when it is about to open.
class TPopupComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override;
};

// Records a customer's payment against the customer's open invoices,
// charging the card first when asked. The "Receive Payments" dialog and the
// transaction editor host it.
class TApplyPaymentsFrame : public QFrame {
    Q_OBJECT

public:
    enum TColumn {
        PayColumn, DateColumn, NumberColumn, OriginalAmountColumn, AmountDueColumn, PaymentColumn,
        TransactionIdColumn, ColumnCount
    };

    explicit TApplyPaymentsFrame(QWidget *owner);
    ~TApplyPaymentsFrame() override;

    // The chosen customer loaded: open invoices, balance and payment data.
    void CustomerPopupEditPropertiesEditValueChanged();
    // Chooses the customer as if picked from the list (the editor's invoice).
    void SelectCustomer(const QString &listId, const QString &fullName);
    // The host's wrapper around loading a chosen customer (its window
    // disabled meanwhile); by default the handler runs as it is.
    std::function<void()> OnCustomerChanged;

    void LoadOpenInvoices(const QString &customerFullName);
    void ShowCustomerPaymentInfo(const TQBCustomer &customer);
    // Saves the payment; false when nothing was saved.
    bool ApplyActionExecute();
    // 1 nothing to ask, 6 applied, 7 not applied, 2 stay open.
    int ConfirmClose();
    void ResetAmounts();
    // The journal's charges that may lack their payment, offered again.
    void OfferOpenCharges();

    TQBReceivedPaymentList *ReceivedPayments() const { return m_payments.get(); }
    const TPaymentApplication &Application() const { return m_app; }
    QString CustomerListId() const { return m_customerId; }

    TDropDownEdit *CustomerPopupEdit() const { return m_customerEdit; }
    TCustomerSelectPage *CustomerSelect() const { return m_customerSelect; }
    QLineEdit *AmountEdit() const { return m_amountEdit; }
    TPopupComboBox *MethodComboBox() const { return m_methodCombo; }
    QLineEdit *MemoEdit() const { return m_memoEdit; }
    TOptionalDateEdit *DateEdit() const { return m_dateEdit; }
    QLineEdit *RefNumberEdit() const { return m_refEdit; }
    QLabel *RefNumLabel() const { return m_refLabel; }
    TCardNumberEdit *CreditCardEdit() const { return m_cardEdit; }
    QLineEdit *MonthEdit() const { return m_monthEdit; }
    QLineEdit *YearEdit() const { return m_yearEdit; }
    QCheckBox *ProcessCheckBox() const { return m_processCheck; }
    QCheckBox *CreditCheckBox() const { return m_creditCheck; }
    QLabel *CustomerBalanceLabel() const { return m_balanceLabel; }
    QLabel *AmountDueLabel() const { return m_dueLabel; }
    QLabel *AppliedLabel() const { return m_appliedLabel; }
    QLabel *PaymentLabel() const { return m_paymentLabel; }
    QLabel *OverpaymentLabel() const { return m_overpaymentLabel; }
    DataGrid *InvoiceGrid() const { return m_grid; }
    QStandardItemModel *InvoiceModel() const { return m_model; }
    QAction *ApplyAction() const { return m_applyAction; }
    QPushButton *OkButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }
    QPushButton *HelpButton() const { return m_helpButton; }

signals:
    // A payment was written to QuickBooks.
    void PaymentApplied();

private:
    void TakeFormWidgets();
    void ConnectCustomerPicker();
    void ForgetCustomer();
    void KeepTypedNameOrNameTheShownCustomer(const std::exception_ptr &error);
    void ConnectPaymentFields();
    void BuildInvoiceGrid();
    void ConnectApplyAction();
    void AddHeader();
    void AmountEditPropertiesValidate();
    void ModelItemChanged(int row, int column);
    void ShowRows();
    void UpdateTotals();
    void UpdateApplyAction();
    void MethodChanged();
    void FillPaymentMethods();
    QString PaymentMethodId();
    int FindTypedPaymentMethod();
    bool TakeTypedPaymentMethod();
    // The customer box names the customer whose invoices are shown; else
    // says why not (or shows the named one's invoices) and answers false.
    bool CheckCustomerNamed();
    bool CheckPaymentMethod();
    bool CheckPaymentDate();
    bool SavePayment();
    bool ChargeCustomerCard(TCardChargeData &card);
    bool CardDiffersFromFile(const TCardChargeData &card) const;
    void OfferCardUpdate(TCardChargeData &card, const QString &number);
    void RecordPayment(const TCardChargeData *card, const TSavedPayment &saved);
    // A payment as the form holds it, kept while its save is pending.
    struct TTypedPayment {
        QString CustomerListID, CustomerName, MethodListID, MethodName, Memo, RefNumber;
        QDate TxnDate;
        bool KeepCredit = false;
        Currency Amount = 0, AmountDue = 0, CustomerBalance = 0;
        QList<TOpenInvoiceRow> Rows;   // those that receive a payment
        bool SameEntry(const TTypedPayment &other) const;
        QString Words() const;
    };
    TTypedPayment Typed();
    // Adds the payment saved to the list, with the invoices it paid, and
    // tells the rest of korv.
    TQBReceivedPayment *AddSavedPayment(const TTypedPayment &typed, const QString &txnId);
    // A save whose answer was lost, settled before the next or before the
    // window closes: found saved, it is recorded with its own receipt and
    // the user hears which payment it was; the entry typed stays unless it
    // is that payment. True when it was found saved. Raises, when not
    // closing, what keeps the next save from being sent.
    bool SettlePendingPayment(bool closing);
    void OfferReceipt();
    // Runs the save, showing its errors; false when nothing was saved.
    bool TrySave();

    std::unique_ptr<Ui::TApplyPaymentsFrame> m_ui;
    TPaymentApplication m_app;
    // A save whose answer was lost, asked about before the next one.
    TQBUnsettledChange m_unsettled;
    std::optional<TTypedPayment> m_pendingPayment;
    std::unique_ptr<TQBReceivedPaymentList> m_payments;
    QString m_customerId;
    QString m_customerName;      // the full name of the loaded customer
    QString m_customerMethodId;
    // The card on file, to tell a changed card.
    QString m_fileCardNumber, m_fileNameOnCard, m_fileStreet, m_filePostalCode;
    int m_fileMonth = 0, m_fileYear = 0;
    bool m_methodsFilled = false;
    bool m_showing = false;

    TDropDownEdit *m_customerEdit;
    TCustomerSelectPage *m_customerSelect;
    TCustomerDropDown *m_customerDropDown;
    QLineEdit *m_amountEdit;
    TPopupComboBox *m_methodCombo;
    QLineEdit *m_memoEdit;
    TOptionalDateEdit *m_dateEdit;
    QLabel *m_refLabel;
    QLineEdit *m_refEdit;
    QWidget *m_cardGroup;
    TCardNumberEdit *m_cardEdit;
    QLineEdit *m_monthEdit;
    QLineEdit *m_yearEdit;
    QCheckBox *m_processCheck;
    QLabel *m_balanceLabel;
    QLabel *m_dueLabel;
    QLabel *m_appliedLabel;
    QLabel *m_paymentLabel;
    QLabel *m_overpaymentLabel;
    QCheckBox *m_creditCheck;
    QStandardItemModel *m_model;
    DataGrid *m_grid;
    QAction *m_applyAction;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QPushButton *m_helpButton;
};

// "$1,234.50" from a currency value rounded to cents.
QString FormatPaymentMoney(Currency value);

} // namespace korv
