/*
 * Queries the received payments of a company file and turns the answer into objects held by the
 * list. Populate clears the list, has BuildQuery compose the request, sends it through a generic
 * object and passes the answer to QBReadResponse, which calls Read for each payment record. Read
 * touches only its arguments, so it can run off the calling thread; m_items gets the result in one
 * move after reading has succeeded. A connection has to be set first, or Populate and BuildQuery
 * raise.
 */
#include "uQBReceivedPayments.h"

#include "XmlTree.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBRequest.h"

namespace korv {

TQBInvoicePayment *TQBInvoicePaymentList::AddNew()
{
    // Items are held by pointer, so the one returned keeps its address when the vector grows. The
    // list owns it until Clear.
    m_items.push_back(std::make_unique<TQBInvoicePayment>());
    return m_items.back().get();
}

// Both parts exist from construction on, which lets Read fill them without a null check.
TQBReceivedPayment::TQBReceivedPayment()
    : Charge(std::make_unique<TQBCCCharge>()), InvoicePayments(std::make_unique<TQBInvoicePaymentList>())
{
}

TQBReceivedPayment *TQBReceivedPaymentList::AddNew()
{
    // The list stays the owner; the pointer dies with the next Clear or Populate.
    m_items.push_back(std::make_unique<TQBReceivedPayment>());
    return m_items.back().get();
}

QString TQBReceivedPaymentList::BuildQuery(const QString &refNumber, const QString &fullName, TDateTime fromDate,
                                           TDateTime toDate)
{
    TQBConnection &connection = QBRequireConnection(m_connection);
    // This one test decides both the IncludeRetElement names and the stated version, which have to
    // go together.
    const bool at41 = connection.SupportsVersion41();
    QString rq = QStringLiteral("<ReceivePaymentQueryRq>");
    if (!refNumber.isEmpty()) {
        rq += QStringLiteral("<RefNumber>") + QBEscape(refNumber) + QStringLiteral("</RefNumber>");
    } else if (!fullName.isEmpty()) {
        rq += QStringLiteral("<EntityFilter><FullName>") + QBEscape(fullName) +
              QStringLiteral("</FullName></EntityFilter>");
    } else if (fromDate > 0 || toDate > 0) {
        // A single date is enough. With no number, customer or date the query carries no filter
        // and asks for every payment.
        rq += QBDateRangeFilter(QStringLiteral("TxnDateRangeFilter"), fromDate, toDate);
    }
    if (at41)
        rq += QBIncludeRetElements(QBReceivedPaymentIncludeElements);
    rq += QStringLiteral("</ReceivePaymentQueryRq>");
    return QBRequestText(at41 ? QStringLiteral("4.1") : QStringLiteral("3.0"), rq);
}

void TQBReceivedPaymentList::Populate(const QString &fullName, const QString &refNumber, TDateTime fromDate,
                                      TDateTime toDate, const QVariant &, const QVariant &)
{
    BusyCursorScope busy;
    // Cleared before the request goes out, so an error later leaves the list empty instead of
    // showing the previous payments.
    Clear();
    TibqQBObject object;
    object.QBConnectionString = QBRequireConnection(m_connection).ConnectionString();
    // Mind the order: BuildQuery takes the number before the customer, the reverse of Populate,
    // and the compiler accepts either since both are QString.
    const QString request = BuildQuery(refNumber, fullName, fromDate, toDate);
    if (m_connection->SupportsVersion41())
        object.QBXMLVersion = QStringLiteral("4.1");
    // Thousands of payments are read off this thread, each as its answer
    // comes, and join the list once all are read.
    auto read = std::make_shared<std::vector<std::unique_ptr<TQBReceivedPayment>>>();
    // The callback shares ownership of the vector because it may still run after a cancelled call
    // has left this function; a local captured by reference would then be gone.
    QBReadResponse(
        object.ProcessQBXMLRequest(request), QStringLiteral("ReceivePaymentQueryRs"),
        [](const QString &name) { return name.compare(QStringLiteral("ReceivePaymentRet"), Qt::CaseInsensitive) == 0; },
        [read](const TXmlNode &ret) {
            read->push_back(std::make_unique<TQBReceivedPayment>());
            Read(ret, *read->back());
        });
    m_items = std::move(*read);
}

void TQBReceivedPaymentList::Read(const TXmlNode &ret, TQBReceivedPayment &read)
{
    TQBReceivedPayment *payment = &read;
    for (int i = 0; i < ret.ChildCount(); ++i) {
        const TXmlNode &child = *ret.Child(i);
        const QString &name = child.Name();
        const auto is = [&name](QStringView tag) { return name.compare(tag, Qt::CaseInsensitive) == 0; };
        if (is(u"txnid")) {
            payment->TxnID = child.Text();
        } else if (is(u"txndate")) {
            payment->TxnDate = ParseIsoDateTime(child.Text());
        } else if (is(u"refnumber")) {
            payment->RefNumber = child.Text();
        } else if (is(u"totalamount")) {
            payment->TotalAmount = CurrencyFromQBAmount(child.Text());
        } else if (is(u"memo")) {
            payment->Memo = child.Text();
        } else if (is(u"customerref")) {
            payment->CustomerListID = child.ChildText(QStringLiteral("ListID"));
            payment->CustomerName = child.ChildText(QStringLiteral("FullName"));
        } else if (is(u"paymentmethodref")) {
            payment->PaymentMethodListID = child.ChildText(QStringLiteral("ListID"));
            payment->PaymentMethodName = child.ChildText(QStringLiteral("FullName"));
        } else if (is(u"creditcardtxninfo")) {
            TQBCCCharge &charge = *payment->Charge;
            // TotalAmount is whatever has been read up to here, so its element has to precede this
            // one in the record; otherwise the charge would get 0.
            charge.SetAmount(payment->TotalAmount);
            for (int j = 0; j < child.ChildCount(); ++j) {
                const TXmlNode &input = *child.Child(j);
                if (input.Name().compare(QStringLiteral("CreditCardTxnInputInfo"), Qt::CaseInsensitive) != 0)
                    continue;
                charge.SetCardNumber(input.ChildText(QStringLiteral("CreditCardNumber")));
                // Missing or non-numeric text becomes 0.
                charge.SetExpirationMonth(input.ChildText(QStringLiteral("ExpirationMonth")).trimmed().toInt());
                charge.SetExpirationYear(input.ChildText(QStringLiteral("ExpirationYear")).trimmed().toInt());
                charge.SetNameOnCard(input.ChildText(QStringLiteral("NameOnCard")));
                charge.SetStreetAddress(input.ChildText(QStringLiteral("CreditCardAddress")));
                charge.SetPostalCode(input.ChildText(QStringLiteral("CreditCardPostalCode")));
            }
        } else if (is(u"appliedtotxnret")) {
            TQBInvoicePayment *invoice = payment->InvoicePayments->AddNew();
            invoice->TxnID = child.ChildText(QStringLiteral("TxnID"));
            invoice->TxnDate = ParseIsoDateTime(child.ChildText(QStringLiteral("TxnDate")));
            invoice->RefNumber = child.ChildText(QStringLiteral("RefNumber"));
            invoice->BalanceRemaining = CurrencyFromQBAmount(child.ChildText(QStringLiteral("BalanceRemaining")));
            invoice->Amount = CurrencyFromQBAmount(child.ChildText(QStringLiteral("Amount")));
            // QuickBooks gives the balance after this payment.
            invoice->BalanceRemaining += invoice->Amount;
        }
    }
    // Summed after the loop, when each balance already includes its own payment: invoices left
    // with 70 after paying 30 and with 0 after paying 50 give 100 + 50 = 150.
    payment->AmountDue = 0;
    for (int i = 0; i < payment->InvoicePayments->Count(); ++i)
        payment->AmountDue += payment->InvoicePayments->GetItem(i)->BalanceRemaining;
}

} // namespace korv
