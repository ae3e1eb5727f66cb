#include "uPaymentSearch.h"

#include "DateTime.h"
#include "uQBReceivedPayments.h"

#include <cmath>

namespace korv {

namespace {

// Whole months between two dates, at the average month's length; a missing
// date is the start of the calendar, so an open range counts as long.
int WholeMonthsBetween(const QDate &from, const QDate &to)
{
    const double days = std::abs(ToDate(to.isValid() ? to : QDate(1899, 12, 30)) -
                                 ToDate(from.isValid() ? from : QDate(1899, 12, 30)));
    return int(days / 30.4375);
}

} // namespace

QString PaymentQueryName(const TPaymentSearchCriteria &criteria)
{
    return WholeMonthsBetween(criteria.FromDate, criteria.ToDate) > 2 ? criteria.CustomerName : QString();
}

bool PaymentPassesSearch(const TQBReceivedPayment &payment, const TPaymentSearchCriteria &criteria)
{
    if (criteria.CustomerUnknown)
        return false;
    if (!criteria.RefNumber.isEmpty())
        return true;
    if (criteria.FromAmount && payment.TotalAmount < *criteria.FromAmount)
        return false;
    if (criteria.ToAmount && payment.TotalAmount > *criteria.ToAmount)
        return false;
    if (!criteria.CustomerName.isEmpty() && payment.CustomerName != criteria.CustomerName)
        return false;
    const QDate date = DateOf(payment.TxnDate);
    if (criteria.FromDate.isValid() && criteria.FromDate > date)
        return false;
    if (criteria.ToDate.isValid() && criteria.ToDate < date)
        return false;
    return true;
}

} // namespace korv
