#pragma once

#include <QString>

class QWidget;

namespace korv {

class EPaymentNotRecorded;
class TChargeJournal;

// After a charge whose payment QuickBooks did not take: what was charged
// and why, with "Record the payment now" or "Later". Answers the payment's
// TxnID when it was recorded now, else empty (the row stays "charged").
QString OfferToRecordCharge(const EPaymentNotRecorded &error, TChargeJournal &journal,
                            const QString &connectionString, QWidget *parent);

// The journal's charges that may lack their payment: one found in
// QuickBooks is marked recorded; for the others the user records the
// payment now, says it was recorded in QuickBooks, or leaves it for later.
// Nothing happens without a journal file or while QuickBooks is not set up.
void OfferOpenChargeJournalRows(QWidget *parent);

} // namespace korv
