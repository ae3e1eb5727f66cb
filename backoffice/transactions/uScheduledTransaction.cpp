/*
 * Holds one QuickBooks estimate, work order or invoice while it is edited, and reads, saves,
 * converts and links it. Load fetches a component, ReadHeader takes it over as the current
 * transaction, and Save writes the entered values back. An empty TransactionId means that the next
 * save adds; a filled one means that it updates. Convert turns the current transaction into the
 * source of a new one, and RecordLink stores that relation. m_unsettled carries a save whose
 * answer was lost, which Save and SettleBeforeClose settle before they go on.
 */
#include "uScheduledTransaction.h"

#include "BlockingCall.h"
#include "Exception.h"
#include "dmScheduling.h"
#include "ibqComponents.h"
#include "kxScheduling_Intf.h"
#include "uQBConnection.h"
#include "uQBCustomers.h"
#include "uTransactionLines.h"

#include <QLocale>

#include <cstdlib>

namespace korv {

QString TransactionTypeText(TTransactionType type)
{
    switch (type) {
    case TTransactionType::WorkOrder:
        return QStringLiteral("Work Order");
    case TTransactionType::Invoice:
        return QStringLiteral("Invoice");
    case TTransactionType::Estimate:
        break;
    }
    return QStringLiteral("Estimate");
}

// An index other than 1 or 2, -1 included, gives an estimate.
TTransactionType TransactionTypeOfIndex(int index)
{
    return index == 1 ? TTransactionType::WorkOrder
                      : index == 2 ? TTransactionType::Invoice : TTransactionType::Estimate;
}

namespace uScheduledTransaction {

void TQBTransaction::Assign(const TQBTransaction &source)
{
    CustomerId = source.CustomerId;
    CustomerMessageId = source.CustomerMessageId;
    CustomerName = source.CustomerName;
    RefNumber = source.RefNumber;
    SalesRepId = source.SalesRepId;
    CustomerSalesTaxId = source.CustomerSalesTaxId;
    TaxItemId = source.TaxItemId;
    TermsId = source.TermsId;
}

} // namespace uScheduledTransaction

namespace {

kxTransactionType ServiceType(TTransactionType type)
{
    switch (type) {
    case TTransactionType::WorkOrder:
        return ttWorkOrder;
    case TTransactionType::Invoice:
        return ttInvoice;
    case TTransactionType::Estimate:
        break;
    }
    return ttEstimate;
}

// A work order is a sales order in QuickBooks, so its lines are saved as such.
TTransactionKind LineKind(TTransactionType type)
{
    switch (type) {
    case TTransactionType::WorkOrder:
        return TTransactionKind::SalesOrder;
    case TTransactionType::Invoice:
        return TTransactionKind::Invoice;
    case TTransactionType::Estimate:
        break;
    }
    return TTransactionKind::Estimate;
}

// A reference by ListID; the name read with the transaction goes, so an
// emptied id empties the reference instead of naming the old entry.
void SetRef(TibqComponent &component, const QString &idName, const QString &fullName, const QString &id)
{
    component.SetProperty(idName, id);
    component.SetProperty(fullName, QString());
}

QString IsoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

TScheduledTransaction::TScheduledTransaction(TSchedulingData &data)
    : m_data(data), m_rememberedOrder(std::make_unique<TibqSalesOrder>())
{
}

TScheduledTransaction::~TScheduledTransaction() = default;

// Gives a component without a connection string; each caller sets one before it asks QuickBooks
// anything.
std::unique_ptr<TibqTransaction> TScheduledTransaction::NewComponent(TTransactionType type)
{
    switch (type) {
    case TTransactionType::WorkOrder:
        return std::make_unique<TibqSalesOrder>();
    case TTransactionType::Invoice:
        return std::make_unique<TibqInvoice>();
    case TTransactionType::Estimate:
        break;
    }
    return std::make_unique<TibqEstimate>();
}

// Changes nothing in this object; ReadHeader makes the result the current transaction.
std::unique_ptr<TibqTransaction> TScheduledTransaction::Load(TTransactionType type, const QString &txnId)
{
    auto transaction = NewComponent(type);
    transaction->QBConnectionString = m_data.GetConnectionString();
    transaction->Get(txnId);
    return transaction;
}

void TScheduledTransaction::ReadHeader(const TibqTransaction &transaction, TTransactionType type)
{
    Header.RefNumber = transaction.Property(QStringLiteral("RefNumber"));
    Header.CustomerId = transaction.Property(QStringLiteral("CustomerId"));
    Header.CustomerName = transaction.Property(QStringLiteral("CustomerName"));
    Header.TermsId = transaction.Property(QStringLiteral("TermsId"));
    Header.SalesRepId = transaction.Property(QStringLiteral("SalesRepId"));
    Header.CustomerSalesTaxId = transaction.Property(QStringLiteral("CustomerSalesTaxId"));
    Header.CustomerMessageId = transaction.Property(QStringLiteral("CustomerMessageId"));
    Header.TaxItemId = transaction.Property(QStringLiteral("TaxItemId"));
    Header.ClassId = transaction.Property(QStringLiteral("ClassId"));
    // Taken from the first read that has a number and then kept, so later reads do not replace it.
    if (FirstHeader.RefNumber.isEmpty())
        FirstHeader.Assign(Header);
    TransactionId = transaction.Property(QStringLiteral("TxnId"));
    // Cents without their sign, as currency units: -12550 gives 125.5. The other types get 0.
    AppliedAmount = type == TTransactionType::Invoice
                        ? double(std::llabs(transaction.Cents(QStringLiteral("AppliedAmount")))) / 100.0
                        : 0.0;
    BillingAddress = AddressFromXml(transaction.Property(QStringLiteral("BillingAddress")));
    Type = type;
}

// An untouched memo returns the address last read or saved, not one parsed back from its text. An
// edited memo is parsed within the line limit for the file's qbXML version and throws when that
// fails, so Save can also call this as a mere check.
TQBAddressFields TScheduledTransaction::AddressToWrite(const QString &memo, bool modified) const
{
    if (!modified)
        return BillingAddress;
    TQBAddressFields address;
    QString error;
    if (!AddressFromMemo(memo, BillingAddress, AddressLineLimit(m_data.GetQBConnection()->SupportsVersion60()),
                         address, error))
        throw Exception(error);
    return address;
}

// Overwrites the component's fields, so a value of QuickBooks' own that is needed later must be
// read from it beforehand. Empty values are written too, not skipped. Null lines leave the
// component's lines as they are.
void TScheduledTransaction::Fill(TibqTransaction &transaction, const TTransactionValues &values,
                                 TTransactionLineModel *lines)
{
    SetRef(transaction, QStringLiteral("CustomerId"), QStringLiteral("CustomerName"), values.CustomerId);
    SetRef(transaction, QStringLiteral("ClassId"), QStringLiteral("ClassName"), values.ClassId);
    transaction.SetProperty(QStringLiteral("TransactionDate"), IsoDate(values.Date));
    transaction.SetProperty(QStringLiteral("RefNumber"), values.RefNumber);
    transaction.SetProperty(QStringLiteral("PONumber"), values.PONumber);
    SetRef(transaction, QStringLiteral("TermsId"), QStringLiteral("TermsName"), values.TermsId);
    SetRef(transaction, QStringLiteral("SalesRepId"), QStringLiteral("SalesRepName"), values.SalesRepId);
    if (Type != TTransactionType::Estimate)
        transaction.SetProperty(QStringLiteral("ShipDate"), IsoDate(values.ShipDate));
    transaction.SetProperty(QStringLiteral("BillingAddress"),
                            AddressToXml(AddressToWrite(values.BillingMemo, values.BillingMemoModified)));
    SetRef(transaction, QStringLiteral("CustomerSalesTaxId"), QStringLiteral("CustomerSalesTaxName"),
           values.CustomerSalesTaxId);
    SetRef(transaction, QStringLiteral("CustomerMessageId"), QStringLiteral("CustomerMessageName"),
           values.CustomerMessageId);
    SetRef(transaction, QStringLiteral("TaxItemId"), QStringLiteral("TaxItemName"), values.TaxItemId);
    transaction.SetProperty(QStringLiteral("Memo"), values.Memo);
    transaction.QBXMLVersion = QStringLiteral("3.0");
    if (lines)
        lines->Save(transaction, LineKind(Type));
}

// Adds or updates the transaction and gives back the component with QuickBooks' answer. The order
// matters: refusals come first, then an earlier save with a lost answer is settled, which may turn
// this add into an update, then the current record is read, filled and sent. Apart from what
// settling teaches, the members take the new state only after the send succeeds.
std::unique_ptr<TibqTransaction> TScheduledTransaction::Save(const TTransactionValues &values,
                                                             TTransactionLineModel *lines)
{
    // Refused before anything is sent: an older file cannot take the request.
    if (!m_data.GetQBConnection()->SupportsVersion30())
        throw Exception(QString::fromLatin1(NoVersion30Text));
    // An address the file cannot keep is refused before the linked invoice exists.
    AddressToWrite(values.BillingMemo, values.BillingMemoModified);
    auto transaction = NewComponent(Type);
    transaction->QBConnectionString = m_data.GetConnectionString();
    // A save whose answer was lost is settled first; made, this one changes
    // it, keeping the number QuickBooks gave it, also at a later save when
    // this one stops before it is sent (the number box is still empty then).
    TTransactionValues written = values;
    if (m_unsettled.Settle(*transaction)) {
        TransactionId = transaction->Property(QStringLiteral("TxnId"));
        m_madeNumber = transaction->Property(QStringLiteral("RefNumber"));
    }
    if (written.RefNumber.isEmpty())
        written.RefNumber = m_madeNumber;
    // Described after settling, because the wording depends on whether TransactionId is filled.
    m_unsettled.Describe(Describe(written));
    // A new invoice from a work order is linked to it in QuickBooks by the
    // same add that makes it (qbXML 6.0): one change, made whole or not at all.
    const bool linking = Type == TTransactionType::Invoice && TransactionId.isEmpty() &&
                         !SourceTransactionId.isEmpty() && SourceType == TTransactionType::WorkOrder &&
                         m_data.GetQBConnection()->SupportsVersion60();
    // The customer the transaction is saved away from, if any.
    QString previousCustomerId;
    if (!TransactionId.isEmpty()) {
        try {
            transaction->Get(TransactionId);
        } catch (const EIBizQB &error) {
            // An ordinary transaction missing in QuickBooks goes to the caller as the error it is;
            // only one known through a lost answer is handled here.
            if (error.Code() != ibq::ErrNotFound || m_madeNumber.isEmpty())
                throw;
            // Saved after a lost answer, and deleted in QuickBooks since.
            TTransactionValues described = written;
            described.RefNumber = m_madeNumber;
            // With the id gone, the next save adds a new transaction, and Describe below says "the
            // invoice" and not "the change of the invoice".
            TransactionId.clear();
            m_madeNumber.clear();
            m_unsettled.TakeNotice();   // "was saved" no longer holds
            QString subject = Describe(described);
            subject[0] = subject[0].toUpper();
            throw EQBEarlierChangeSettled(
                QStringLiteral("%1 was saved after its answer was lost, and has since been deleted in QuickBooks. "
                               "Nothing was saved this time: save again to save what is on screen as a new %2.")
                    .arg(subject, TransactionTypeText(Type).toLower()));
        }
        // Read before Fill puts the new customer in its place.
        previousCustomerId = transaction->Property(QStringLiteral("CustomerId"));
    }
    Fill(*transaction, written, lines);
    // Must follow Fill, which sets the version to 3.0. After a settled save TransactionId is
    // filled, so linking is false and the invoice is updated without a link request.
    if (linking) {
        transaction->SetProperty(QStringLiteral("LinkToTxnID"), SourceTransactionId);
        transaction->QBXMLVersion = QStringLiteral("6.0");
    }
    const QString noun = TransactionTypeText(Type).toLower();
    if (TransactionId.isEmpty()) {
        try {
            m_unsettled.Send(*transaction, noun, [&transaction] { transaction->Add(); });
        } catch (const EIBizQB &error) {
            if (linking && error.Code() == ibq::ErrAlreadyLinked)
                throw Exception(QString::fromLatin1(LinkedInvoiceExistsText));
            throw;
        }
    } else {
        try {
            m_unsettled.Send(*transaction, noun, [&transaction] { transaction->Update(); }, true);
        } catch (const EIBizQB &error) {
            // QuickBooks keeps a paid invoice with the customer who paid it.
            if (error.Code() == ibq::ErrModifyRefused && Type == TTransactionType::Invoice &&
                previousCustomerId.compare(values.CustomerId, Qt::CaseInsensitive) != 0)
                throw Exception(QString::fromLatin1(PaidInvoiceMovedText));
            throw;
        }
    }
    // From here on a further save is an update; the made number is no longer needed now that an
    // answer came.
    TransactionId = transaction->Property(QStringLiteral("TxnId"));
    m_madeNumber.clear();
    // Kept as QuickBooks returned it, since an unedited memo writes this address at the next save.
    BillingAddress = AddressFromXml(transaction->Property(QStringLiteral("BillingAddress")));
    if (Type == TTransactionType::WorkOrder)
        m_rememberedOrder->SetQBResponseAggregate(transaction->QBResponseAggregate());
    if (Type != TTransactionType::Estimate)
        RecordLink(Type);
    // Of the three, only an invoice moves the customer's balance; moved to
    // another customer, it moves the previous one's too.
    if (Type == TTransactionType::Invoice) {
        m_data.RefreshCustomer(values.CustomerId);
        if (!previousCustomerId.isEmpty() && previousCustomerId.compare(values.CustomerId, Qt::CaseInsensitive) != 0)
            m_data.RefreshCustomer(previousCustomerId);
    }
    // Announced last, when the id, address and link held here already match the saved transaction.
    m_data.TransactionSaved(*transaction);
    return transaction;
}

// Builds the words that name a save in messages, leaving out empty parts: an invoice already in
// QuickBooks with only a number gives "the change of the invoice number 1042". The result starts
// in lower case to fit inside a sentence and is never empty, so Save can capitalise its first
// character.
QString TScheduledTransaction::Describe(const TTransactionValues &values) const
{
    // A save of what QuickBooks holds already changes it: its words say so,
    // lest "not saved" read as "not there".
    QString text = (TransactionId.isEmpty() ? QStringLiteral("the ") : QStringLiteral("the change of the ")) +
                   TransactionTypeText(Type).toLower();
    if (!values.RefNumber.isEmpty())
        text += QStringLiteral(" number ") + values.RefNumber;
    if (!values.CustomerFullName.isEmpty())
        text += QStringLiteral(" for ") + values.CustomerFullName;
    if (values.Date.isValid())
        text += QStringLiteral(" dated ") + QLocale().toString(values.Date, QLocale::LongFormat);
    if (!values.Memo.isEmpty())
        text += QStringLiteral(" (memo \u201c%1\u201d)").arg(values.Memo.left(80));
    return text;
}

// Finds out what became of a save with a lost answer and returns the words to show. A pending save
// is settled now; otherwise a notice still held from an earlier settling is taken. If the
// transaction has since been deleted, the text says so and nothing is adopted; if it was made,
// this object takes its id and tells m_data.
QString TScheduledTransaction::SettleBeforeClose()
{
    auto transaction = NewComponent(Type);
    transaction->QBConnectionString = m_data.GetConnectionString();
    bool made = false;
    const QString notice = m_unsettled.IsPending() ? m_unsettled.SettleBeforeClose(*transaction, &made)
                                                   : m_unsettled.TakeNotice();
    const QString madeId = made ? transaction->Property(QStringLiteral("TxnId")) : TransactionId;
    // What a lost answer left to tell may have been deleted in QuickBooks since.
    if (!notice.isEmpty() && !madeId.isEmpty() && !m_unsettled.HeldWords().isEmpty() && IsDeleted(madeId)) {
        QString subject = m_unsettled.HeldWords();
        subject[0] = subject[0].toUpper();
        // A save settled just now has its number in the component; one settled by an earlier Save
        // left it in m_madeNumber.
        const QString number = made ? transaction->Property(QStringLiteral("RefNumber")) : m_madeNumber;
        return QStringLiteral("%1 was saved%2 after its answer was lost, and has since been deleted in QuickBooks.")
            .arg(subject, number.isEmpty() ? QString() : QStringLiteral(" as number ") + number);
    }
    if (made) {
        TransactionId = madeId;
        if (Type == TTransactionType::Invoice)
            m_data.RefreshCustomer(transaction->Property(QStringLiteral("CustomerId")));
        m_data.TransactionSaved(*transaction);
    }
    return notice;
}

// True only when QuickBooks answers that the id is not found. Other QuickBooks errors and an
// abandoned call give false, so a failed check does not report a deletion.
bool TScheduledTransaction::IsDeleted(const QString &txnId)
{
    try {
        auto now = NewComponent(Type);
        now->QBConnectionString = m_data.GetConnectionString();
        now->Get(txnId);
    } catch (const EIBizQB &error) {
        return error.Code() == ibq::ErrNotFound;
    } catch (const EBlockingCallAbandoned &) {
        // Not to be asked now: what was learnt stands.
    }
    return false;
}

// Does nothing without a source, or when this very pair was the last one recorded, so repeated
// saves do not add the link again.
void TScheduledTransaction::RecordLink(TTransactionType newType)
{
    const QString link = TransactionId + u'|' + SourceTransactionId;
    if (SourceTransactionId.isEmpty() || link == m_recordedLink)
        return;
    kxLinkedTransaction transaction;
    transaction.TransactionId = TransactionId;
    transaction.TransactionType = ServiceType(newType);
    kxLinkedTransaction source;
    source.TransactionId = SourceTransactionId;
    source.TransactionType = ServiceType(SourceType);
    m_data.AddLinkedTransaction(transaction, source);
    // Set only after the call, so a failure leaves the pair to be recorded at the next save.
    m_recordedLink = link;
}

// Reads the customer first, changes the one property and sends it back. A cached copy is reloaded
// from QuickBooks' answer; a customer not in the cache is not added to it.
void TScheduledTransaction::UpdateCustomerAddress(const QString &customerListId, const TQBAddressFields &address)
{
    TibqCustomer customer;
    customer.QBConnectionString = m_data.GetConnectionString();
    customer.GetCustomer(customerListId);
    customer.SetProperty(QStringLiteral("BillingAddress"), AddressToXml(address));
    customer.Update();
    if (TQBCustomer *cached = m_data.GetCustomerCache()->FindByListID(customerListId))
        cached->LoadFromXML(customer.QBResponseAggregate());
}

// Sends nothing; the new transaction is made by the next Save. Call it on a saved transaction,
// since its id becomes the source and an empty one means no link. The source is taken before Type
// and TransactionId are overwritten.
void TScheduledTransaction::Convert(TTransactionType to)
{
    SourceTransactionId = TransactionId;
    SourceType = Type;
    Type = to;
    TransactionId.clear();
}

// Puts the first match into the remembered order, even if several share the number. When nothing
// is found or the search fails, the order remembered before stays.
bool TScheduledTransaction::FindWorkOrderByNumber(const QString &number)
{
    TibqObjSearch search;
    search.QBConnectionString = m_data.GetConnectionString();
    search.QueryType = TibqObjSearch::qtSalesOrders;
    search.QBXMLVersion = QStringLiteral("2.1");
    search.RefNumber = number;
    try {
        search.Search();
    } catch (const EIBizQB &error) {
        if (error.Code() == ibq::ErrNotFound)
            return false;
        throw;
    }
    if (search.ResultCount() == 0)
        return false;
    m_rememberedOrder->SetQBResponseAggregate(search.Result(0));
    return true;
}

} // namespace korv
