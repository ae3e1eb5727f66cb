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

// The journal's charges that may lack their payment (at start-up and when
// Receive Payments opens): one found in QuickBooks is marked recorded; for
// the others the user records the payment now, says it was recorded in
// QuickBooks, says the card was not charged (a charge whose outcome is
// unknown), or puts it off until korv starts again. Nothing happens without
// a journal file or while QuickBooks is not set up.
void OfferOpenChargeJournalRows(QWidget *parent);

} // namespace korv
