/*
 * Finds estimates, sales orders and invoices with a single qbXML transaction query and keeps the
 * results as a list of records. Populate empties the list, sends the text that BuildQuery makes
 * and walks the response, turning each TransactionRet element into one owned TQBTransaction. The
 * amount arguments of Populate take no part in the query or the walk.
 */
#include "uQBTransactions.h"

#include "XmlTree.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBRequest.h"

#include <cmath>

namespace korv::uQBTransactions {

QString TQBTransactionList::BuildQuery(const QString &refNumber, const QString &fullName, TDateTime fromDate,
                                       TDateTime toDate, int txnType)
{
    QString rq = QStringLiteral("<TransactionQueryRq>");
    // The filters exclude each other: with a number given, the customer and the dates are ignored.
    // With nothing given, the query is limited by type alone.
    if (!refNumber.isEmpty()) {
        rq += QStringLiteral("<RefNumber>") + QBEscape(refNumber) + QStringLiteral("</RefNumber>");
    } else if (!fullName.isEmpty()) {
        rq += QStringLiteral("<TransactionEntityFilter><FullName>") + QBEscape(fullName) +
              QStringLiteral("</FullName></TransactionEntityFilter>");
    } else if (fromDate > 0 || toDate > 0) {
        rq += QBDateRangeFilter(QStringLiteral("TransactionDateRangeFilter"), fromDate, toDate);
    }
    static const QStringList allTypes{QStringLiteral("Estimate"), QStringLiteral("SalesOrder"),
                                      QStringLiteral("Invoice")};
    // A txnType of 2 picks index 1, SalesOrder; 0 or 7 lies outside the range and asks for all
    // three types.
    const QStringList types = txnType >= ttEstimate && txnType <= ttInvoice ? QStringList{allTypes.at(txnType - 1)}
                                                                          : allTypes;
    // qbXML fixes the order of elements within a request, so the type filter has to follow the
    // number, customer or date filter, and the list of returned elements comes last.
    rq += QStringLiteral("<TransactionTypeFilter>");
    for (const QString &type : types)
        rq += QStringLiteral("<TxnTypeFilter>") + type + QStringLiteral("</TxnTypeFilter>");
    rq += QStringLiteral("</TransactionTypeFilter>");
    rq += QBIncludeRetElements(QBTransactionIncludeElements);
    rq += QStringLiteral("</TransactionQueryRq>");
    return QBRequestText(QStringLiteral("4.0"), rq);
}

void TQBTransactionList::Populate(int txnType, const QString &fullName, TDateTime fromDate, TDateTime toDate,
                                  const QString &refNumber, const QVariant &, const QVariant &)
{
    BusyCursorScope busy;
    // Cleared before the request, so a failed query leaves an empty list and not the previous
    // results.
    Clear();
    const QString response = QBSendRequest(QBRequireConnection(m_connection), QStringLiteral("4.1"),
                                           BuildQuery(refNumber, fullName, fromDate, toDate, txnType));
    QBWalkResponse(
        response, QStringLiteral("TransactionQueryRs"),
        [](const QString &name) { return name.compare(QStringLiteral("TransactionRet"), Qt::CaseInsensitive) == 0; },
        [this](const TXmlNode &ret) {
            auto txn = std::make_unique<TQBTransaction>();
            // Elements may come in any order. Those not listed here are skipped, and a missing one
            // leaves the field at its default, such as 0 for Amount.
            for (int i = 0; i < ret.ChildCount(); ++i) {
                const TXmlNode &child = *ret.Child(i);
                // Compared in place: a lowered copy of each name costs more than the walk.
                const QString &name = child.Name();
                const auto is = [&name](const char *element) { return QBIsElement(name, element); };
                if (is("TxnType")) {
                    QString type = child.Text();
                    const qsizetype at = type.indexOf(QStringLiteral("SalesOrder"), 0, Qt::CaseInsensitive);
                    // 10 is the length of "SalesOrder". Just that part is replaced, and other
                    // types pass through unchanged.
                    if (at >= 0)
                        type.replace(at, 10, QStringLiteral("Work Order"));
                    txn->TxnType = type;
                } else if (is("TxnID")) {
                    txn->TxnID = child.Text();
                } else if (is("EntityRef")) {
                    txn->EntityListID = child.ChildText(QStringLiteral("ListID"));
                    txn->EntityName = child.ChildText(QStringLiteral("FullName"));
                } else if (is("TxnDate")) {
                    // The whole part of the value is the day and the fraction the time, so floor
                    // turns 45000.75 into 45000.
                    txn->TxnDate = std::floor(ParseIsoDateTime(child.Text()));
                } else if (is("RefNumber")) {
                    txn->RefNumber = child.Text();
                } else if (is("Amount")) {
                    txn->Amount = CurrencyFromQBAmount(child.Text());
                } else if (is("Memo")) {
                    txn->Memo = child.Text();
                }
            }
            m_items.push_back(std::move(txn));
        });
}

} // namespace korv::uQBTransactions
