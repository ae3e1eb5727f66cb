#pragma once

// The QuickBooks side of the transaction header: reading an estimate, work
// order (sales order) or invoice, writing it back with its resolved ids,
// turning one type into the next, the invoice linked to its work order, the
// link record on the scheduling service, the customer's bill-to address and
// the search for a work order by number. No widgets: the header frame hands
// in what its editors show.

#include "uCustomerAddress.h"
#include "uQBUnsettledChange.h"

#include <QDate>
#include <QString>

#include <memory>

namespace korv {

class TSchedulingData;
class TTransactionLineModel;
class TibqTransaction;
class TibqSalesOrder;

// The frame's type box: index 0 "Estimate", 1 "Work Order", 2 "Invoice".
enum class TTransactionType { Estimate = 0, WorkOrder = 1, Invoice = 2 };
QString TransactionTypeText(TTransactionType type);
// Any index but 1 and 2 is an estimate.
TTransactionType TransactionTypeOfIndex(int index);

namespace uScheduledTransaction {

// The header values of a transaction as read from QuickBooks (ListIDs but
// CustomerName and RefNumber). Not the transaction query's record of the
// same name (uQBTransactions).
class TQBTransaction {
public:
    virtual ~TQBTransaction() = default;
    QString CustomerId, CustomerMessageId, CustomerName, RefNumber, SalesRepId, CustomerSalesTaxId, TaxItemId,
        TermsId, ClassId;
    void SetCustomerId(const QString &value) { CustomerId = value; }
    void SetCustomerMessageId(const QString &value) { CustomerMessageId = value; }
    void SetCustomerName(const QString &value) { CustomerName = value; }
    void SetRefNumber(const QString &value) { RefNumber = value; }
    void SetSalesRepId(const QString &value) { SalesRepId = value; }
    void SetCustomerSalesTaxId(const QString &value) { CustomerSalesTaxId = value; }
    void SetTaxItemId(const QString &value) { TaxItemId = value; }
    void SetTermsId(const QString &value) { TermsId = value; }
    void SetClassId(const QString &value) { ClassId = value; }
    // Copies every value but ClassId.
    virtual void Assign(const TQBTransaction &source);
};

} // namespace uScheduledTransaction

// User-visible texts.
inline constexpr char LinkedInvoiceExistsText[] = "The specified work already already has a linked invoice.";
inline constexpr char PaidInvoiceMovedText[] = "This invoice cannot be moved to another customer because payments "
                                               "are applied to it: the payments belong to the customer who made them.";
inline constexpr char NoVersion30Text[] = "This QuickBooks company file does not accept qbXML 3.0, which is needed to "
                                          "save estimates, work orders and invoices.";

// The values one save writes, already resolved by the header.
struct TTransactionValues {
    QString CustomerId;
    // The customer's full name, for the invoice linked to a work order.
    QString CustomerFullName;
    QString ClassId;
    QDate Date;
    QString RefNumber, PONumber, TermsId, SalesRepId;
    QDate ShipDate;   // null: none
    QString BillingMemo;
    bool BillingMemoModified = false;
    QString CustomerSalesTaxId, CustomerMessageId, TaxItemId;
    QString Memo;
};

// The transaction one header shows and the chain it was converted along.
class TScheduledTransaction {
public:
    using TQBTransaction = uScheduledTransaction::TQBTransaction;

    explicit TScheduledTransaction(TSchedulingData &data);
    ~TScheduledTransaction();
    TScheduledTransaction(const TScheduledTransaction &) = delete;
    TScheduledTransaction &operator=(const TScheduledTransaction &) = delete;

    TSchedulingData &Data() const { return m_data; }

    TTransactionType Type = TTransactionType::Estimate;
    // Empty while the transaction is not saved.
    QString TransactionId;
    QString SourceTransactionId;
    TTransactionType SourceType = TTransactionType::Estimate;
    // Paid on an invoice (currency); 0 for estimates and work orders.
    double AppliedAmount = 0;
    TQBTransaction Header;
    // Header as first read (taken while its RefNumber is empty).
    TQBTransaction FirstHeader;
    // The bill-to address the memo was last filled from.
    TQBAddressFields BillingAddress;
    // The work order last found, chosen or saved.
    TibqSalesOrder &RememberedOrder() const { return *m_rememberedOrder; }

    static std::unique_ptr<TibqTransaction> NewComponent(TTransactionType type);
    // The transaction by TxnID, loaded with the company connection string.
    std::unique_ptr<TibqTransaction> Load(TTransactionType type, const QString &txnId);
    // Header, FirstHeader, TransactionId, AppliedAmount, BillingAddress and
    // Type from a loaded component.
    void ReadHeader(const TibqTransaction &transaction, TTransactionType type);

    // Writes the transaction of Type (added when TransactionId is empty,
    // else updated), records its link to its source, and gives the saved
    // component. Refused with NoVersion30Text before anything is sent when
    // the company file does not accept qbXML 3.0; an edited bill-to memo
    // with more free lines than the file keeps is refused as well. An
    // invoice with payments applied that QuickBooks will not move to
    // another customer raises PaidInvoiceMovedText.
    // A save whose answer was lost is asked for, never sent blind again
    // (TQBUnsettledChange): made, it counts as saved; not known, the next
    // save asks first and, made, saves the values to what it made.
    std::unique_ptr<TibqTransaction> Save(const TTransactionValues &values, TTransactionLineModel *lines);
    // What the user is told of a save whose answer was lost and then asked
    // for; empty when the last save answered as usual.
    QString TakeLostAnswerNotice() { return m_unsettled.TakeNotice(); }
    // Before the editor closes unsaved: a save whose answer was lost is
    // settled (made: it counts as saved, the pages hear of it). The words
    // for the user, empty when nothing was pending.
    QString SettleBeforeClose();
    // The words that name a transaction of these values to the user.
    QString Describe(const TTransactionValues &values) const;
    // The address a save writes for that memo: the one it was filled from
    // while unedited, else the customer address rule.
    TQBAddressFields AddressToWrite(const QString &memo, bool modified) const;
    // The new transaction and its source on the scheduling service; a pair
    // recorded already is not sent again.
    void RecordLink(TTransactionType newType);
    // The customer's bill-to address in QuickBooks, and its cache entry.
    void UpdateCustomerAddress(const QString &customerListId, const TQBAddressFields &address);

    // The current transaction becomes the source of a new one of that type.
    void Convert(TTransactionType to);

    // The work order of that number into RememberedOrder: false when
    // QuickBooks has none (no result, 702); other errors pass on.
    bool FindWorkOrderByNumber(const QString &number);

private:
    void Fill(TibqTransaction &transaction, const TTransactionValues &values, TTransactionLineModel *lines);
    // Whether QuickBooks says the transaction is gone (false when it cannot say).
    bool IsDeleted(const QString &txnId);

    TSchedulingData &m_data;
    std::unique_ptr<TibqSalesOrder> m_rememberedOrder;
    QString m_recordedLink;
    TQBUnsettledChange m_unsettled;
    // The number QuickBooks gave a save found made after its answer was
    // lost, until a save goes through.
    QString m_madeNumber;
};

} // namespace korv
