#pragma once

#include <QFrame>

class QLabel;
class QTableWidget;

namespace korv {

class TibqCompany;
class TQBReceivedPayment;

// One page of a payment receipt, laid out at 700 by 950 pixels: company,
// customer, payment information, the payment's totals and up to 29 of the
// invoices it was applied to.
class TPaymentPrintPage : public QFrame {
    Q_OBJECT

public:
    enum TColumn {
        PayColumn, DateColumn, InvoiceNumberColumn, OriginalAmountColumn, AmountDueColumn, PaymentColumn,
        BalanceDueColumn, ColumnCount
    };

    explicit TPaymentPrintPage(QWidget *parent = nullptr);

    // customerAggregate: the customer's CustomerRet; companyAggregate: the
    // CompanyRet (either may be empty).
    void FillPage(int index, const TQBReceivedPayment &payment, bool showOriginalAmount,
                  const QString &customerAggregate, const QString &companyAggregate);

    // The lines of an address aggregate: line 1 always, lines 2 and 3 when
    // set, then "City, State PostalCode" when any of it is set.
    static QString FormatAddress(const QString &addressXml);

    QLabel *DateLabel() const { return m_date; }
    QLabel *PageNumLabel() const { return m_pageNum; }
    QLabel *LogoImage() const { return m_logo; }
    QLabel *CompanyLabel() const { return m_company; }
    QLabel *CompanyAddressLabel() const { return m_companyAddress; }
    QLabel *CustomerInfoLabel() const { return m_customerInfo; }
    QLabel *PhoneLabel() const { return m_phone; }
    QLabel *AltPhoneLabel() const { return m_altPhone; }
    QLabel *NotesLabel() const { return m_notes; }
    QLabel *AmountDueLabel() const { return m_amountDue; }
    QLabel *AppliedLabel() const { return m_applied; }
    QLabel *ChangeDescLabel() const { return m_changeDesc; }
    QLabel *ChangeLabel() const { return m_change; }
    QLabel *BalanceLabel() const { return m_balance; }
    QLabel *OtherDueLabel() const { return m_otherDue; }
    QTableWidget *ItemGrid() const { return m_grid; }

private:
    void FillCompanyHeader(const QString &companyAggregate);
    void FillInvoiceRows(int index, const TQBReceivedPayment &payment);
    void FillTotals(const TQBReceivedPayment &payment);
    void FillNotes(const TQBReceivedPayment &payment);

    QLabel *m_date;
    QLabel *m_pageNum;
    QLabel *m_logo;
    QLabel *m_company;
    QLabel *m_companyAddress;
    QLabel *m_customerInfo;
    QLabel *m_phone;
    QLabel *m_altPhone;
    QLabel *m_notes;
    QLabel *m_amountDue;
    QLabel *m_applied;
    QLabel *m_changeDesc;
    QLabel *m_change;
    QLabel *m_balance;
    QLabel *m_otherDue;
    QTableWidget *m_grid;
};

} // namespace korv
