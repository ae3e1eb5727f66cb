#pragma once

#include <QString>

namespace korv::testsvc {

// qbXML statuses the stand-in answers with (QuickBooks' own numbers).
constexpr int StatusNoMatch = 1;           // a query found nothing
constexpr int StatusNotFound = 500;        // an id that the file does not hold
constexpr int StatusNameInUse = 3100;      // a list name taken
constexpr int StatusMissingElement = 3120; // a required element is empty
constexpr int StatusInUse = 3175;          // open in a QuickBooks window
constexpr int StatusAlreadyLinked = 3180;  // a sales order invoiced already
constexpr int StatusEditSequence = 3200;   // edited since it was read
constexpr int StatusNotAllowed = 3250;     // access to the data refused
constexpr int StatusBadRequest = 3000;     // a request the stand-in does not know, or that QuickBooks cannot read
constexpr int StatusBadAmount = 3040;      // an amount, quantity or rate that cannot be taken
constexpr int StatusInvalidValue = 3210;   // a value the transaction cannot hold (a negative payment)
constexpr int StatusModifyRefused = 3170;  // a change QuickBooks does not make (a paid invoice's customer)

// A request answered with a status other than 0: its code and the words of
// its statusMessage.
struct EStatus {
    int Code;
    QString Message;
};

} // namespace korv::testsvc
