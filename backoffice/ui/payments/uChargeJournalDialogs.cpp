/*
 * Walks the user through card charges that may lack their QuickBooks payment, one dialog per
 * charge. One entry point handles a charge whose payment has just failed to record, the other goes
 * through the journal's open rows. Both end in the same helper when the user chooses to record,
 * which writes the payment or turns a refusal into a message and an empty answer. The journal
 * holds each charge's state; rows put off from the second entry point go into the scheduling
 * data's set of postponed ids and are passed over from then on.
 */
#include "uChargeJournalDialogs.h"

#include "dmScheduling.h"
#include "uChargeJournal.h"
#include "uPaymentSave.h"
#include "uQBPendingChanges.h"
#include "uQBMoney.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QDate>
#include <QFile>
#include <QLocale>

namespace korv {

namespace {

// Ids for the command links. The code below decides by the modal result given beside each id, so a
// new link needs a result of its own.
constexpr int RecordNow = 100;
constexpr int RecordedByUser = 101;
constexpr int Later = 102;
constexpr int NotCharged = 103;
// The answer "the card was not charged".
constexpr int mrNotCharged = mrIgnore;

// The row's payment added (or found) now; empty and the error shown when
// QuickBooks refuses again.
QString RecordNowOrShow(TChargeJournal &journal, const TChargeJournalEntry &entry, const QString &connectionString,
                        QWidget *parent)
{
    // A refusal must not leave this function as an exception: OfferOpenChargeJournalRows still has
    // to go on to its next row.
    try {
        return RecordJournalPayment(connectionString, journal, entry);
    } catch (const std::exception &error) {
        ShowMessageBox(MessageKind::Error,
                       QStringLiteral("QuickBooks did not record the payment: %1\r\n\r\nIt is offered again the next "
                                      "time payments are received.")
                           .arg(QString::fromUtf8(error.what())),
                       parent);
        return QString();
    }
}

// The journal keeps QuickBooks' date; it shows as korv shows dates.
QString Details(const TChargeJournalEntry &entry)
{
    // A date that does not parse as ISO is shown as stored rather than as a blank.
    const QDate date = QDate::fromString(entry.TxnDate, Qt::ISODate);
    return QStringLiteral("Customer: %1\r\nDate: %2\r\nAmount: $%3\r\nReference #: %4")
        .arg(entry.CustomerName, date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : entry.TxnDate,
             FormatQBAmount(entry.AmountCents), entry.RefNumber);
}

// What is known of a charge that was sent: no answer, or one that could not
// be read, quoted.
QString ChargingText(const TChargeJournalEntry &entry)
{
    const QString sent = QStringLiteral("A charge of $%1 to the card %2 for %3 was sent to the merchant service")
                             .arg(FormatQBAmount(entry.AmountCents), entry.MaskedCardNumber, entry.CustomerName);
    if (entry.UnreadableAnswer.isEmpty())
        return sent + QStringLiteral(" and no answer came back.");
    return sent + QStringLiteral(". An answer came back and could not be read:\r\n\r\n\"%1\"")
                      .arg(entry.UnreadableAnswer.trimmed());
}

} // namespace

// Choosing "Later" here adds nothing to the postponed ids, so OfferOpenChargeJournalRows can bring
// the row up again during the same run.
QString OfferToRecordCharge(const EPaymentNotRecorded &error, TChargeJournal &journal,
                            const QString &connectionString, QWidget *parent)
{
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Card Payment Not Recorded"));
    dialog.SetInstruction(error.MayBeRecorded()
                              ? QStringLiteral("The card was charged; QuickBooks may lack the payment")
                              : QStringLiteral("The card was charged but QuickBooks lacks the payment"));
    dialog.SetContent(error.Charged() + QStringLiteral("\r\n\r\n") +
                      EPaymentNotRecorded::NotRecordedText(error.MayBeRecorded()) + error.Reason());
    dialog.SetMainIcon(TaskDialogIcon::Warning);
    dialog.AddCommandLink(QStringLiteral("Record the payment now"),
                          QStringLiteral("Write the payment to QuickBooks again, without charging the card again."),
                          mrYes, RecordNow);
    dialog.AddCommandLink(QStringLiteral("Later"),
                          QStringLiteral("The payment is offered again the next time payments are received."), mrNo,
                          Later);
    dialog.SetDefaultResult(mrYes);
    if (dialog.Execute(parent).modalResult != mrYes)
        return QString();
    // The helper needs the whole row, read here by the id the error carries. If the journal has no
    // such row, nothing is written and the answer is empty.
    const std::optional<TChargeJournalEntry> entry = journal.Entry(error.JournalId());
    if (!entry)
        return QString();
    return RecordNowOrShow(journal, *entry, connectionString, parent);
}

void OfferOpenChargeJournalRows(QWidget *parent)
{
    // One offer at a time: the frame and the main window may both ask.
    static bool offering = false;
    // A dialog runs its own event loop, so a second call can arrive while the first still waits
    // for an answer; it returns at once.
    if (offering)
        return;
    TSchedulingData *data = SchedulingData();
    const QString fileName = TChargeJournal::DefaultFileName();
    if (!data || !QFile::exists(fileName) || !data->IsQuickBooksConfigured())
        return;
    offering = true;
    // Clears the flag on each way out, the early return and an exception included; left set, it
    // would block later offers until a restart.
    struct Done {
        ~Done() { offering = false; }
    } done;
    TChargeJournal journal(fileName);
    // A list of its own, since rows are marked in the journal while the loop runs.
    const QList<TChargeJournalEntry> open = journal.OpenEntries();
    if (open.isEmpty())
        return;
    const QString connection = data->GetConnectionString();
    for (const TChargeJournalEntry &entry : open) {
        if (data->PostponedCharges().contains(entry.Id))
            continue;
        // A payment sent to another company file waits for that file.
        if (!entry.Company.isEmpty() && entry.Company != CompanyOf(connection))
            continue;
        TaskDialog dialog;
        dialog.SetTitle(QStringLiteral("Unfinished Card Charge"));
        dialog.SetMainIcon(TaskDialogIcon::Warning);
        dialog.SetExpandedText(Details(entry));
        // The outcome is unknown here, so there is no link to record the payment; the mrYes link
        // is added only for a charge known to have gone through.
        if (entry.State == TChargeState::Charging) {
            dialog.SetInstruction(QStringLiteral("A card charge was not finished"));
            dialog.SetContent(ChargingText(entry) + QStringLiteral("\r\n\r\n") +
                              QString::fromUtf16(ChargeOutcomeUnknownText));
        } else {
            // A payment QuickBooks took whose answer was lost is only marked.
            const QString found = FindJournalPayment(connection, entry);
            // The search comes before the question so that a payment already in QuickBooks is not
            // written a second time.
            if (!found.isEmpty()) {
                journal.MarkRecorded(entry.Id, found, QStringLiteral("found"));
                continue;
            }
            dialog.SetInstruction(QStringLiteral("A card payment is missing from QuickBooks"));
            dialog.SetContent(ChargedText(entry) + QStringLiteral(" QuickBooks does not have the payment of %1.")
                                                       .arg(entry.CustomerName));
            dialog.AddCommandLink(QStringLiteral("Record the payment now"),
                                  QStringLiteral("Write the payment to QuickBooks, without charging the card again."),
                                  mrYes, RecordNow);
        }
        dialog.AddCommandLink(QStringLiteral("I recorded it in QuickBooks"),
                              QStringLiteral("The payment is in QuickBooks; do not offer it again."), mrOk,
                              RecordedByUser);
        if (entry.State == TChargeState::Charging)
            dialog.AddCommandLink(QStringLiteral("The card was not charged"),
                                  QStringLiteral("I checked with the merchant service. Close this charge without "
                                                 "recording anything."),
                                  mrNotCharged, NotCharged);
        dialog.AddCommandLink(QStringLiteral("Later"),
                              QStringLiteral("Do not offer this charge again until korv is started again."), mrNo,
                              Later);
        // A failed recording under mrYes does not postpone the row, so the next call offers it
        // again if it is still open. Answers without a case, "Later" among them, postpone it.
        switch (dialog.Execute(parent).modalResult) {
        case mrYes:
            RecordNowOrShow(journal, entry, connection, parent);
            break;
        case mrOk:
            journal.MarkRecorded(entry.Id, QString(), QStringLiteral("by user"));
            break;
        case mrNotCharged:
            journal.MarkNotCharged(entry.Id);
            break;
        default:
            data->PostponedCharges().insert(entry.Id);
            break;
        }
    }
}

} // namespace korv
