/*
 * Sends the scheduler's appointment search to the scheduling service, and turns a sales order
 * number or a customer name into the transaction ids such a search can use. The two functions
 * share no state; for a search by order the ids are found first and then passed on as terms.
 */
#include "uScheduleSearch.h"

#include "ibqComponents.h"
#include "ibqErrors.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"

namespace korv {

std::unique_ptr<kxScheduledInstall5Array> SearchScheduledInstalls(TkxSessionManager &session,
                                                                  kxSearchInstallsBy kind, const QStringList &terms)
{
    kxStringArray sent;
    for (const QString &term : terms)
        sent.Add(term);
    std::unique_ptr<kxScheduledInstall5Array> results;
    {
        TkxServiceCall<CokxSchedulingServices> call(session);
        call->SearchForScheduledInstalls5(call.SessionId(), kind, &sent, results);
    }
    // The service call may leave results unset; an empty array spares callers the null check.
    if (!results)
        results = std::make_unique<kxScheduledInstall5Array>();
    return results;
}

QStringList FindSalesOrderIds(const QString &connectionString, const QString &refContains,
                              const QString &customerFullName)
{
    TibqObjSearch search;
    search.QBConnectionString = connectionString;
    search.QBXMLVersion = QStringLiteral("2.1");
    search.QueryType = TibqObjSearch::qtSalesOrders;
    // Only one criterion is sent: a given number wins and the customer name is then ignored.
    if (!refContains.isEmpty())
        search.RefNumberContains = refContains;
    else
        search.EntityName = customerFullName;
    try {
        search.Search();
    } catch (const EibqObjSearch &error) {
        // An empty search arrives as an error, which here is an ordinary answer.
        if (error.Code() != ibq::ErrNotFound)
            throw;
        return {};
    }
    QStringList ids;
    for (int i = 0; i < search.ResultCount(); ++i) {
        TibqSalesOrder order;
        order.SetQBResponseAggregate(search.Result(i));
        ids << order.Property(QStringLiteral("TxnId"));
    }
    return ids;
}

} // namespace korv
