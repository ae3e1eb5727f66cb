#pragma once

#include "uCustomerEditor.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace Ui {
class TCreateCustomerForm;
}

namespace korv {

class TDropDownEdit;
class TQBCustomer;
class TSalesRepSelectFrame;
class TSalesTaxSelectFrame;
class TSchedulingData;
class TSelectGridFrame;
class TTaxCodeSelectFrame;

// A combo of one cached QuickBooks list, filled when it first drops down
// (the list refilled first when it is no longer fresh). Items carry their
// ListIDs; an empty first item clears the choice.
class TListComboBox : public QComboBox {
    Q_OBJECT

public:
    struct TEntry {
        QString Name;
        QString ListID;
    };
    using TFiller = std::function<QList<TEntry>()>;
    explicit TListComboBox(QWidget *parent = nullptr);
    void SetFiller(TFiller filler) { m_filler = std::move(filler); }
    // Fills the list when it has not been filled yet.
    void FillOnce();
    bool IsFilled() const { return m_filled; }
    // Shows a loaded choice without filling the list.
    void ShowChoice(const QString &name, const QString &listId);
    QString ListID() const;
    bool IsEditModified() const { return m_modified; }
    void SetEditModified(bool modified) { m_modified = modified; }
    // Picks the entry of that name, filling the list first (tests, type-ahead).
    bool Choose(const QString &name);
    void showPopup() override;

signals:
    void EditValueChanged();

private:
    TFiller m_filler;
    bool m_filled = false;
    bool m_modified = false;
};

// The modal dialog that adds a customer to QuickBooks or changes one.
class TCreateCustomerForm : public QDialog {
    Q_OBJECT

public:
    TCreateCustomerForm(TSchedulingData &data, QWidget *owner);
    ~TCreateCustomerForm() override;

    // A new customer: the default tax item pre-selected.
    void PrepareNew();
    // Switches to editing and loads the customer fresh from QuickBooks.
    void LoadCustomer(const TQBCustomer &customer);
    TibqCustomer &QBCustomer() { return m_editor.QBCustomer(); }
    bool IsModified() const { return m_modified; }
    bool IsEditing() const { return m_editor.IsEditing(); }
    // The save of the OK action: true when saved (the result is then OK).
    bool Save();
    // The values the controls hold.
    TCustomerFormValues Values() const;

    // What the name-format question answers: 0 first-name-first, 1
    // last-name-first; "Assume this response" ticked.
    struct TFormatAnswer {
        int Format = 1;
        bool Remember = false;
    };
    std::function<TFormatAnswer()> FormatPrompt;

    // Controls, by their form names.
    QTabWidget *PageControl() const { return m_pages; }
    QLabel *HeaderTitle() const { return m_title; }
    QLineEdit *CustomerNameEdit() const { return m_customerName; }
    QLineEdit *CompanyNameEdit() const { return m_companyName; }
    QLineEdit *FirstNameEdit() const { return m_firstName; }
    QLineEdit *InitialEdit() const { return m_initial; }
    QLineEdit *LastNameEdit() const { return m_lastName; }
    QLineEdit *ContactEdit() const { return m_contact; }
    QLineEdit *PhoneEdit() const { return m_phone; }
    QLineEdit *FaxEdit() const { return m_fax; }
    QLineEdit *EmailEdit() const { return m_email; }
    QPlainTextEdit *BillingAddressMemo() const { return m_billing; }
    QPlainTextEdit *ShippingAddressMemo() const { return m_shipping; }
    QLabel *BalanceLabel() const { return m_balanceLabel; }
    QLineEdit *OpeningBalanceEdit() const { return m_openingBalance; }
    QDateEdit *AsOfDateEdit() const { return m_asOfDate; }
    QLineEdit *CreditLimitEdit() const { return m_creditLimit; }
    TListComboBox *PaymentMethodComboBox() const { return m_paymentMethod; }
    QLineEdit *CardNumberEdit() const { return m_cardNumber; }
    QLineEdit *CardNameEdit() const { return m_cardName; }
    QSpinBox *MonthEdit() const { return m_month; }
    QSpinBox *YearEdit() const { return m_year; }
    TListComboBox *CustomerTypeComboBox() const { return m_customerType; }
    TListComboBox *PriceLevelComboBox() const { return m_priceLevel; }
    TListComboBox *TermsComboBox() const { return m_terms; }
    TListComboBox *ShipMethodComboBox() const { return m_shipMethod; }
    TDropDownEdit *SalesRepPopupEdit() const { return m_salesRep; }
    TDropDownEdit *TaxCodePopupEdit() const { return m_taxCode; }
    TDropDownEdit *SalesTaxPopupEdit() const { return m_salesTax; }
    TSalesTaxSelectFrame *SalesTaxSelect() const { return m_salesTaxSelect; }
    TTaxCodeSelectFrame *TaxCodeSelect() const { return m_taxCodeSelect; }
    TSalesRepSelectFrame *SalesRepSelect() const { return m_salesRepSelect; }
    QCheckBox *TaxItemCheckBox() const { return m_taxItemCheck; }
    QAction *OkAction() const { return m_okAction; }

    // "mailto:" and the percent-encoded address, opened by the desktop.
    void OpenEmail();
    void LastNameEditPropertiesValidate();
    void CardNumberEditPropertiesValidate();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUpAddressTab();
    void SetUpPaymentTab();
    void SetUpAdditionalTab();
    // Every control marks the form changed.
    void TrackChanges();
    void SetModified() { m_modified = true; UpdateOk(); }
    void UpdateOk();
    void ShowValues(const TCustomerFormValues &values);
    void SalesTaxPopupEditPropertiesEditValueChanged();
    void ForgetCard();
    bool CanClose();
    void FillSalesTaxes();
    void FillTaxCodes();
    void FillSalesReps();
    // A typed sales rep, tax code or tax item names an entry of its list:
    // it takes that entry, or the form says so and keeps the focus there.
    bool TakeTypedChoices();

    struct TListPicker {
        TDropDownEdit *Edit;
        TSelectGridFrame *Frame;
        void (TCreateCustomerForm::*Fill)();
        const char *Noun;
    };
    std::vector<TListPicker> ListPickers() const;

    TSchedulingData &m_data;
    TCustomerEditor m_editor;
    std::unique_ptr<Ui::TCreateCustomerForm> m_ui;
    QTabWidget *m_pages;
    QLabel *m_title;
    QLabel *m_text;
    QLineEdit *m_customerName, *m_companyName, *m_prefix, *m_firstName, *m_initial, *m_lastName;
    QLineEdit *m_contact, *m_altContact, *m_phone, *m_altPhone, *m_fax, *m_email;
    QPlainTextEdit *m_billing, *m_shipping;
    QLabel *m_balanceLabel;
    QLineEdit *m_openingBalance;
    QDateEdit *m_asOfDate;
    QLineEdit *m_accountNumber, *m_creditLimit;
    TListComboBox *m_paymentMethod;
    QLineEdit *m_cardNumber, *m_cardName, *m_cardAddress, *m_cardZip;
    QSpinBox *m_month, *m_year;
    TListComboBox *m_customerType, *m_priceLevel, *m_terms, *m_shipMethod;
    TDropDownEdit *m_salesRep, *m_taxCode, *m_salesTax;
    QCheckBox *m_taxItemCheck;
    QLineEdit *m_resaleNumber;
    QAction *m_okAction;
    QPushButton *m_okButton;
    TSalesTaxSelectFrame *m_salesTaxSelect;
    TTaxCodeSelectFrame *m_taxCodeSelect;
    TSalesRepSelectFrame *m_salesRepSelect;
    bool m_salesTaxFilled = false, m_taxCodesFilled = false, m_salesRepsFilled = false;
    // The select frames' views: their pop-up edit and what taking a record does.
    QHash<QObject *, std::pair<TDropDownEdit *, std::function<void()>>> m_takers;

    // The card number: what the box shows is masked; a typed number is
    // held here until the form closes.
    QString m_cardMasked;
    QString m_typedCard;
    bool m_cardTyped = false;
    bool m_cardEditing = false;
    bool m_cardEditedNow = false;

    qint64 m_balance = 0;
    bool m_modified = false;
    bool m_loading = false;
    bool m_firstActivation = true;
};

} // namespace korv
