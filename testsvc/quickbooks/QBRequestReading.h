#pragma once

namespace korv {
class TXmlNode;
}

namespace korv::testsvc {

// Reads a request as QuickBooks does before it carries any of it out:
// against the definition of what that request takes, which elements at
// every depth, how often each may appear, and which hold amounts. Raises
// EStatus (QBStatus.h): StatusBadRequest for an element the request does not
// take (a modify request takes no AppliedAmount, BalanceRemaining or IsPaid:
// QuickBooks works those out) or one given more often than it may be,
// StatusBadAmount for an amount, quantity or rate that is no plain decimal
// within QuickBooks' range. A request the stand-in has no definition of (a
// query, a report) is left to its own handler.
void ReadRequest(const TXmlNode &request);

} // namespace korv::testsvc
