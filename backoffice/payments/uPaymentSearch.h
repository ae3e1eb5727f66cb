#pragma once

#include "uQBMoney.h"

#include <QDate>
#include <QString>

#include <optional>

namespace korv {

class TQBReceivedPayment;

// What the payments page searches by; a null date or amount is no limit.
struct TPaymentSearchCriteria {
    QString CustomerName;
    // The customer field names no customer: nothing is found.
    bool CustomerUnknown = false;
    QString RefNumber;
    QDate FromDate;
    QDate ToDate;
    std::optional<Currency> FromAmount;
    std::optional<Currency> ToAmount;
};

// The customer name the query asks for: a range of more than two whole
// months is queried by customer, a shorter one by date (its customer
// filtered here).
QString PaymentQueryName(const TPaymentSearchCriteria &criteria);
// Whether a payment the query gave is listed: within both amounts, of the
// customer (exact name, case included), within both dates. With a
// reference number every payment the query gave is listed; with an unknown
// customer none is.
bool PaymentPassesSearch(const TQBReceivedPayment &payment, const TPaymentSearchCriteria &criteria);

} // namespace korv
