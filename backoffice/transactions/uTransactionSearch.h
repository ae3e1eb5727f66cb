#pragma once

#include "DateTime.h"

#include <QString>

#include <optional>

namespace korv {

// The criteria of a transaction search, as the transaction select frame
// hands them to the transactions page.
struct TTransactionSearchCriteria {
    // 0 any, 1 estimates, 2 work orders, 3 invoices.
    int Type = 0;
    QString CustomerName;
    // The customer field names no customer: nothing is found.
    bool CustomerUnknown = false;
    TDateTime FromDate = 0;   // 0: no lower end
    TDateTime ToDate = 0;     // 0: no upper end
    QString RefNumber;
    std::optional<double> FromAmount;
    std::optional<double> ToAmount;

    bool operator==(const TTransactionSearchCriteria &) const = default;
};

} // namespace korv
