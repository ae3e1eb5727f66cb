/*
 * Finds estimates, work orders and invoices that match the search criteria and hands each one to a
 * callback as a flat row. SearchTransactions picks one of two paths by what the QuickBooks
 * connection supports: a separate object search per kind, whose results are parsed by an
 * integrator component, or one query that fills the transaction list held by the scheduling data.
 * Both paths filter again here before a row goes out, and both poll the progress between results.
 * A false return means the search was cancelled; rows handed over before that stay with the
 * caller.
 */
#include "uTransactionRows.h"

#include "dmScheduling.h"
#include "ibqComponents.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBTransactions.h"
#include "widgets/OutputProgress.h"

#include <cmath>
#include <memory>

namespace korv {

namespace {

// The mean month of a 365.25-day year: 365.25 / 12.
constexpr double DaysPerMonth = 30.4375;

// Currency counts ten-thousandths, so 12.34 becomes 123400. Rounding matters because a double
// product can land just below the whole number, and truncation would then lose a unit.
Currency CurrencyOf(double amount)
{
    return Currency(std::llround(amount * 10000.0));
}

// The whole part of a TDateTime is the day and the fraction the time. Zero stays zero, so "no
// date" survives the call.
TDateTime DatePart(TDateTime value)
{
    return std::floor(value);
}

// A date property, 0 when absent.
TDateTime DateProperty(const TibqComponent &component, const char *name)
{
    const QString text = component.Property(QLatin1StringView(name)).trimmed();
    return text.isEmpty() ? 0 : ParseIsoDateTime(text);
}

// The result always holds a value: an absent or empty property gives false, not an unset optional.
// A field stays unset only where RowOf skips this call for the kind.
std::optional<bool> BoolProperty(const TibqComponent &component, const char *name)
{
    return component.Property(QLatin1StringView(name)).trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
}

// The property holds the inner elements of an address, so they are wrapped in an Address element
// before the component can parse them. The caller's component is reused, and its fields are copied
// out before the next call loads another address. The two lines come from Addr2 and Addr3; Addr1
// is not copied.
TTransactionAddress AddressOf(TibqAddress &address, const TibqComponent &component, const char *name)
{
    address.SetQBResponseAggregate(QStringLiteral("<Address>") + component.Property(QLatin1StringView(name)) +
                                   QStringLiteral("</Address>"));
    TTransactionAddress lines;
    lines.Line1 = address.Property(QStringLiteral("Addr2"));
    lines.Line2 = address.Property(QStringLiteral("Addr3"));
    lines.City = address.Property(QStringLiteral("City"));
    lines.State = address.Property(QStringLiteral("State"));
    lines.PostalCode = address.Property(QStringLiteral("PostalCode"));
    lines.Country = address.Property(QStringLiteral("Country"));
    return lines;
}

// The order is relied on: the values index the type names in RowOf and the query types in
// SearchObjects, and equal criteria.Type minus 1. Reordering them means changing all three.
enum class TKind { Estimate, WorkOrder, Invoice };

TTransactionRow RowOf(TKind kind, const TibqTransaction &txn, TibqAddress &address)
{
    const auto text = [&txn](const char *name) { return txn.Property(QLatin1StringView(name)); };
    const auto money = [&txn](const char *name) { return CurrencyFromCents(txn.Cents(QLatin1StringView(name))); };
    const bool workOrder = kind == TKind::WorkOrder;
    // True for work orders and invoices; an estimate leaves the print flag and the shipping fields
    // unset.
    const bool shipped = kind != TKind::Estimate;
    TTransactionRow row;
    static const char *const types[] = {"Estimate", "Work Order", "Invoice"};
    row.TypeText = QLatin1StringView(types[int(kind)]);
    row.TxnID = text("TxnId");
    row.Billing = AddressOf(address, txn, "BillingAddress");
    row.CustomerListID = text("CustomerId");
    row.CustomerName = text("CustomerName");
    row.CustomerMessageId = text("CustomerMessageId");
    row.CustomerMessageName = text("CustomerMessageName");
    row.DueDate = DateProperty(txn, "DueDate");
    if (workOrder) {
        row.AmountCents = txn.Cents(QStringLiteral("Amount"));
        row.FullyInvoiced = BoolProperty(txn, "IsFullyInvoiced");
        row.ManuallyClosed = BoolProperty(txn, "IsManuallyClosed");
    }
    if (shipped)
        row.ToBePrinted = BoolProperty(txn, "IsToBePrinted");
    row.Memo = text("Memo");
    row.PONumber = text("PONumber");
    row.RefNumber = text("RefNumber");
    row.SalesRepId = text("SalesRepId");
    row.SalesRepName = text("SalesRepName");
    row.SalesTaxTotal = money("SalesTaxTotal");
    if (shipped) {
        row.ShipDate = DateProperty(txn, "ShipDate");
        row.ShipMethodId = text("ShipMethodId");
        row.ShipMethodName = text("ShipMethodName");
        row.Shipping = AddressOf(address, txn, "ShippingAddress");
    }
    row.Subtotal = money("Subtotal");
    // Both operands are dereferenced, so they must be assigned first. A subtotal of 100.00 with
    // 8.25 tax gives 108.25.
    row.Total = *row.Subtotal + *row.SalesTaxTotal;
    row.TaxItemId = text("TaxItemId");
    row.TaxItemName = text("TaxItemName");
    row.TermsId = text("TermsId");
    row.TermsName = text("TermsName");
    row.TxnDate = DateProperty(txn, "TransactionDate");
    // Only an invoice reports a remaining balance; the other kinds count their whole total as
    // open, so Total must be set before this.
    row.OpenBalance = kind == TKind::Invoice ? money("BalanceRemaining") : *row.Total;
    return row;
}

// The list query yields fewer fields than an object search; addresses, tax, terms and balance keep
// the row's defaults.
TTransactionRow RowOf(const uQBTransactions::TQBTransaction &txn)
{
    TTransactionRow row;
    row.TypeText = txn.TxnType;
    row.TxnID = txn.TxnID;
    row.CustomerListID = txn.EntityListID;
    row.CustomerName = txn.EntityName;
    row.Memo = txn.Memo;
    row.RefNumber = txn.RefNumber;
    row.Total = txn.Amount;
    row.TxnDate = txn.TxnDate;
    return row;
}

// Both bounds are inclusive and a missing one leaves that side open. Comparing as Currency avoids
// double noise, so a limit of 100.10 admits a total of exactly 100.10.
bool AmountInRange(const TTransactionSearchCriteria &criteria, Currency amount)
{
    if (criteria.FromAmount && amount < CurrencyOf(*criteria.FromAmount))
        return false;
    return !criteria.ToAmount || amount <= CurrencyOf(*criteria.ToAmount);
}

// One object search of a kind; a search without results (702) is empty.
// False when the progress was cancelled.
bool SearchObjects(TSchedulingData &data, const TTransactionSearchCriteria &criteria, TKind kind,
                   const std::function<void(TTransactionRow &&row)> &add, TOutputProgress *progress)
{
    static const int queryTypes[] = {TibqObjSearch::qtEstimates, TibqObjSearch::qtSalesOrders,
                                     TibqObjSearch::qtInvoices};
    TibqObjSearch search;
    search.Reset();
    if (!criteria.CustomerName.isEmpty())
        search.EntityName = criteria.CustomerName;
    if (criteria.FromDate > 0)
        search.TransactionDateStart = FormatIsoDate(criteria.FromDate);
    if (criteria.ToDate > 0)
        search.TransactionDateEnd = FormatIsoDate(criteria.ToDate);
    if (!criteria.RefNumber.isEmpty())
        search.RefNumber = criteria.RefNumber;
    // The search's minimum only narrows what comes back; the totals decide.
    if (criteria.FromAmount)
        search.TotalBalanceMin = qint64(std::floor(*criteria.FromAmount * 100.0 + 1e-6));
    search.QBConnectionString = data.GetConnectionString();
    search.QBXMLVersion = QStringLiteral("2.1");
    search.QueryType = queryTypes[int(kind)];
    try {
        const TProgressWhileBlocked waiting(progress, 0);
        search.Search();
    } catch (const EibqObjSearch &error) {
        // Other error codes go on to the caller; only "not found" counts as an empty result.
        if (error.Code() != ibq::ErrNotFound)
            throw;
        // A Cancel while the query ran stands, also when it found nothing.
        return OutputGoesOn(progress, 1);
    } catch (const EBlockingCallAbandoned &) {
        return false;
    }
    // One component serves all results, each loaded over the last. Its class must fit the kind
    // searched.
    std::unique_ptr<TibqTransaction> txn;
    switch (kind) {
    case TKind::Estimate: txn = std::make_unique<TibqEstimate>(); break;
    case TKind::WorkOrder: txn = std::make_unique<TibqSalesOrder>(); break;
    case TKind::Invoice: txn = std::make_unique<TibqInvoice>(); break;
    }
    TibqAddress address;
    for (int i = 0; i < search.ResultCount(); ++i) {
        if (!OutputGoesOn(progress, double(i) / search.ResultCount()))
            return false;
        txn->SetQBResponseAggregate(search.Result(i));
        // The same sum that RowOf stores as Total, worked out first so that rejected results cost
        // no row or address parsing.
        const Currency total =
            CurrencyFromCents(txn->Cents(QStringLiteral("Subtotal")) + txn->Cents(QStringLiteral("SalesTaxTotal")));
        if (!AmountInRange(criteria, total))
            continue;
        add(RowOf(kind, *txn, address));
    }
    return OutputGoesOn(progress, 1);
}

} // namespace

// Any transaction that is neither an estimate nor a sales order is read as an invoice.
TTransactionRow TransactionRowOf(const TibqTransaction &transaction)
{
    const TKind kind = dynamic_cast<const TibqEstimate *>(&transaction)     ? TKind::Estimate
                       : dynamic_cast<const TibqSalesOrder *>(&transaction) ? TKind::WorkOrder
                                                                           : TKind::Invoice;
    TibqAddress address;
    return RowOf(kind, transaction, address);
}

// True when either end of the range is open or it spans at least three mean months. 91 days /
// 30.4375 is 2.99, cut to 2, so false; 92 days gives 3.02, cut to 3, so true.
bool TransactionQuerySendsCustomer(TDateTime fromDate, TDateTime toDate)
{
    if (fromDate <= 0 || toDate <= 0)
        return true;
    return std::trunc((toDate - fromDate) / DaysPerMonth) > 2;
}

// The name must match exactly, including case. The criteria dates lose their time of day while
// txnDate is compared as given, so both end days are included when it holds a whole day.
bool TransactionMatches(const TTransactionSearchCriteria &criteria, const QString &customerName, TDateTime txnDate,
                        Currency amount)
{
    if (!AmountInRange(criteria, amount))
        return false;
    if (!criteria.CustomerName.isEmpty() && customerName != criteria.CustomerName)
        return false;
    if (criteria.FromDate != 0 && DatePart(criteria.FromDate) > txnDate)
        return false;
    return criteria.ToDate == 0 || DatePart(criteria.ToDate) >= txnDate;
}

bool SearchTransactions(TSchedulingData &data, const TTransactionSearchCriteria &criteria,
                        const std::function<void(TTransactionRow &&row)> &add, TOutputProgress *progress)
{
    // An unknown customer can match nothing, so the search ends as completed, without rows and
    // without asking QuickBooks.
    if (criteria.CustomerUnknown)
        return true;
    if (!OutputGoesOn(progress, 0))
        return false;
    if (!data.GetQBConnection()->SupportsVersion41()) {
        // Types 1 to 3 map to the kinds 0 to 2; any other value searches all three in turn.
        if (criteria.Type >= 1 && criteria.Type <= 3)
            return SearchObjects(data, criteria, TKind(criteria.Type - 1), add, progress);
        int done = 0;
        for (TKind kind : {TKind::Estimate, TKind::WorkOrder, TKind::Invoice}) {
            // Gives each search its own third of the bar: the second runs from 1/3 to 2/3.
            TOutputProgressPart part(progress, done / 3.0, (done + 1) / 3.0);
            if (!SearchObjects(data, criteria, kind, add, &part))
                return false;
            ++done;
        }
        return true;
    }
    // When the name is held back, the query returns all customers in the range and
    // TransactionMatches picks out the right one below.
    const QString name =
        TransactionQuerySendsCustomer(criteria.FromDate, criteria.ToDate) ? criteria.CustomerName : QString();
    TQBTransactionList *list = data.GetTransactions();
    try {
        const TProgressWhileBlocked waiting(progress, 0);
        // An invalid QVariant stands for a missing amount limit, which keeps it distinct from a
        // limit of zero.
        list->Populate(criteria.Type, name, DatePart(criteria.FromDate), DatePart(criteria.ToDate), criteria.RefNumber,
                       criteria.FromAmount ? QVariant(*criteria.FromAmount) : QVariant(),
                       criteria.ToAmount ? QVariant(*criteria.ToAmount) : QVariant());
    } catch (const EBlockingCallAbandoned &) {
        return false;
    }
    for (int i = 0; i < list->Count(); ++i) {
        if (!OutputGoesOn(progress, double(i) / list->Count()))
            return false;
        const uQBTransactions::TQBTransaction &txn = *list->GetItem(i);
        // A search by number shows whatever the query returned.
        if (criteria.RefNumber.isEmpty() && !TransactionMatches(criteria, txn.EntityName, txn.TxnDate, txn.Amount))
            continue;
        add(RowOf(txn));
    }
    // A Cancel while the query ran stands, also when it found nothing.
    return OutputGoesOn(progress, 1);
}

} // namespace korv
