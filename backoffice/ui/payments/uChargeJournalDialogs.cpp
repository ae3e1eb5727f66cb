#include "uChargeJournalDialogs.h"

#include "dmScheduling.h"
#include "uChargeJournal.h"
#include "uPaymentSave.h"
#include "uQBMoney.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QFile>

namespace korv {

namespace {

constexpr int RecordNow = 100;
constexpr int RecordedByUser = 101;
constexpr int Later = 102;

QString Title()
{
    return QStringLiteral("Receive Payments");
}

// The row's payment added (or found) now; empty and the error shown when
// QuickBooks refuses again.
QString RecordNowOrShow(TChargeJournal &journal, const TChargeJournalEntry &entry, const QString &connectionString,
                        QWidget *parent)
{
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

QString Details(const TChargeJournalEntry &entry)
{
    return QStringLiteral("Customer: %1\r\nDate: %2\r\nAmount: $%3\r\nReference #: %4")
        .arg(entry.CustomerName, entry.TxnDate, FormatQBAmount(entry.AmountCents), entry.RefNumber);
}

} // namespace

QString OfferToRecordCharge(const EPaymentNotRecorded &error, TChargeJournal &journal,
                            const QString &connectionString, QWidget *parent)
{
    TaskDialog dialog;
    dialog.SetTitle(Title());
    dialog.SetInstruction(QStringLiteral("The card was charged but QuickBooks lacks the payment"));
    dialog.SetContent(error.Charged() + QStringLiteral("\r\n\r\nQuickBooks did not record the payment: ") +
                      error.Reason());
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
    const std::optional<TChargeJournalEntry> entry = journal.Entry(error.JournalId());
    if (!entry)
        return QString();
    return RecordNowOrShow(journal, *entry, connectionString, parent);
}

void OfferOpenChargeJournalRows(QWidget *parent)
{
    // One offer at a time: the frame and the main window may both ask.
    static bool offering = false;
    if (offering)
        return;
    TSchedulingData *data = SchedulingData();
    const QString fileName = TChargeJournal::DefaultFileName();
    if (!data || !QFile::exists(fileName) || !data->IsQuickBooksConfigured())
        return;
    offering = true;
    struct Done {
        ~Done() { offering = false; }
    } done;
    TChargeJournal journal(fileName);
    const QList<TChargeJournalEntry> open = journal.OpenEntries();
    if (open.isEmpty())
        return;
    const QString connection = data->GetConnectionString();
    for (const TChargeJournalEntry &entry : open) {
        TaskDialog dialog;
        dialog.SetTitle(Title());
        dialog.SetMainIcon(TaskDialogIcon::Warning);
        dialog.SetExpandedText(Details(entry));
        if (entry.State == TChargeState::Charging) {
            dialog.SetInstruction(QStringLiteral("A card charge was not finished"));
            dialog.SetContent(QStringLiteral("A charge of $%1 to the card %2 for %3 was sent to the merchant service "
                                             "and no answer came back.\r\n\r\n")
                                  .arg(FormatQBAmount(entry.AmountCents), entry.MaskedCardNumber, entry.CustomerName) +
                              QString::fromUtf16(ChargeOutcomeUnknownText));
        } else {
            // A payment QuickBooks took whose answer was lost is only marked.
            const QString found = FindJournalPayment(connection, entry);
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
        dialog.AddCommandLink(QStringLiteral("Later"), QStringLiteral("Offer this payment again later."), mrNo, Later);
        switch (dialog.Execute(parent).modalResult) {
        case mrYes:
            RecordNowOrShow(journal, entry, connection, parent);
            break;
        case mrOk:
            journal.MarkRecorded(entry.Id, QString(), QStringLiteral("by user"));
            break;
        default:
            break;
        }
    }
}

} // namespace korv
