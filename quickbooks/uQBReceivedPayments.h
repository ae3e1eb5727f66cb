#pragma once

#include "DateTime.h"
#include "uQBCCAuthorize.h"
#include "uQBMoney.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace korv {

class TQBConnection;

// One invoice a payment was applied to.
class TQBInvoicePayment {
public:
    Currency BalanceRemaining = 0; // the invoice's balance before this payment
    TDateTime TxnDate = 0;
    Currency OriginalAmount = 0;   // filled by the receive-payment frame only
    Currency Amount = 0;           // applied by this payment
    QString RefNumber;
    QString TxnID;

    void SetBalanceRemaining(Currency value) { BalanceRemaining = value; }
    void SetTxnDate(TDateTime value) { TxnDate = value; }
    void SetOriginalAmount(Currency value) { OriginalAmount = value; }
    void SetAmount(Currency value) { Amount = value; }
    void SetRefNumber(const QString &value) { RefNumber = value; }
    void SetTxnID(const QString &value) { TxnID = value; }
};

// The dispatcher code a saved payment sends once per invoice it was applied
// to; the object is that invoice's TQBInvoicePayment.
inline constexpr int InvoicePaymentAppliedCode = 1025;

class TQBInvoicePaymentList {
public:
    TQBInvoicePayment *AddNew();
    int Count() const { return int(m_items.size()); }
    TQBInvoicePayment *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TQBInvoicePayment>> m_items;
};

// A received payment, the invoices it was applied to and its card data.
class TQBReceivedPayment {
public:
    TQBReceivedPayment();
    TQBReceivedPayment(const TQBReceivedPayment &) = delete;
    TQBReceivedPayment &operator=(const TQBReceivedPayment &) = delete;

    Currency AmountDue = 0; // the applied invoices' balances before this payment
    Currency TotalAmount = 0;
    std::unique_ptr<TQBCCCharge> Charge;
    bool KeepCredit = false;
    Currency CustomerBalance = 0;
    QString CustomerListID;
    QString CustomerName;
    std::unique_ptr<TQBInvoicePaymentList> InvoicePayments;
    QString PaymentMethodName;
    QString PaymentMethodListID;
    QString Memo;
    TDateTime TxnDate = 0;
    QString TxnID;
    QString RefNumber;

    void SetAmountDue(Currency value) { AmountDue = value; }
    void SetTotalAmount(Currency value) { TotalAmount = value; }
    void SetKeepCredit(bool value) { KeepCredit = value; }
    void SetCustomerBalance(Currency value) { CustomerBalance = value; }
    void SetCustomerListID(const QString &value) { CustomerListID = value; }
    void SetCustomerName(const QString &value) { CustomerName = value; }
    void SetPaymentMethodName(const QString &value) { PaymentMethodName = value; }
    void SetPaymentMethodListID(const QString &value) { PaymentMethodListID = value; }
    void SetMemo(const QString &value) { Memo = value; }
    void SetTxnDate(TDateTime value) { TxnDate = value; }
    void SetTxnID(const QString &value) { TxnID = value; }
    void SetRefNumber(const QString &value) { RefNumber = value; }
};

class TQBReceivedPaymentList {
public:
    TQBReceivedPaymentList() = default;
    TQBReceivedPaymentList(const TQBReceivedPaymentList &) = delete;
    TQBReceivedPaymentList &operator=(const TQBReceivedPaymentList &) = delete;

    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    int Count() const { return int(m_items.size()); }
    TQBReceivedPayment *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    TQBReceivedPayment *Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }
    TQBReceivedPayment *AddNew();
    void Clear() { m_items.clear(); }

    // Replaces the contents with the payments the first filter given
    // selects: number, else customer, else dates (0: open). The amounts are
    // the caller's to filter.
    void Populate(const QString &fullName, const QString &refNumber, TDateTime fromDate, TDateTime toDate,
                  const QVariant &fromAmount = {}, const QVariant &toAmount = {});
    // At qbXML 4.1 when the company file takes it (with IncludeRetElement),
    // else at 3.0 without.
    QString BuildQuery(const QString &refNumber, const QString &fullName, TDateTime fromDate, TDateTime toDate);

private:
    // One ReceivePaymentRet; on any thread.
    static void Read(const class TXmlNode &ret, TQBReceivedPayment &read);

    TQBConnection *m_connection = nullptr;
    std::vector<std::unique_ptr<TQBReceivedPayment>> m_items;
};

} // namespace korv
