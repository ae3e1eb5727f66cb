#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace korv {
class TXmlNode;
}

namespace korv::testsvc {

struct TTakenShape;

// One element a request or aggregate takes.
struct TTakenElement {
    QString Name;
    bool Many = false;               // may appear more than once
    bool Amount = false;             // a decimal within QuickBooks' range
    const TTakenShape *Of = nullptr; // an aggregate's own elements; none: a value
    // A reference (ListID, FullName): the kinds of list entry it may name,
    // "Item" for an item of any kind.
    QStringList Names = {};
};

struct TTakenShape {
    std::vector<TTakenElement> Elements;

    // The element of that name, matched exactly: qbXML names are case-sensitive.
    const TTakenElement *Find(const QString &name) const;
};

// What a request takes ("InvoiceModRq": one InvoiceMod and its answer's
// IncludeRetElement names); nullptr for a request the stand-in has no
// definition of (a query, a report).
const TTakenShape *TakenBy(const QString &request);
// The requests defined, in a fixed order.
QStringList DefinedRequests();

// Reads a request as QuickBooks does before it carries any of it out:
// against the definition of what that request takes, which elements at
// every depth, named exactly, how often each may appear, and which hold
// amounts. Raises EStatus (QBStatus.h): StatusBadRequest for an element the
// request does not take (a modify request takes no AppliedAmount,
// BalanceRemaining or IsPaid: QuickBooks works those out; "customerref" is
// no CustomerRef) or one given more often than it may be, StatusBadAmount
// for an amount, quantity or rate that is no plain decimal within
// QuickBooks' range. Gives what the request takes, by which the handler
// reads it further; nullptr for a request without a definition, which is
// left to its own handler.
const TTakenShape *ReadRequest(const TXmlNode &request);

} // namespace korv::testsvc
