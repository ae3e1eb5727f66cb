/*
 * Saves a customer's payment to QuickBooks, charging a card first when card data is given, and
 * later records charges whose payment did not get through. The save settles an earlier lost
 * answer, fixes the amount in cents, opens a journal row, charges, then sends the add. The journal
 * row links the two halves: it holds what RecordJournalPayment needs to find the payment or build
 * it again. Charge and add are marked one by one, so a row tells how far its payment came.
 */
#include "uPaymentSave.h"

#include "BlockingCall.h"
#include "XmlTree.h"
#include "ibqComponents.h"
#include "ibqErrors.h"
#include "qelStringFuncs.h"
#include "uChargeJournal.h"
#include "uPaymentApplication.h"
#include "uQBCCAuthorize.h"
#include "uQBRequest.h"
#include "uQBPendingChanges.h"
#include "uQBUnsettledChange.h"

namespace korv {

namespace {

// Shared by the first save and by the later add from a journal row, so that both send the same
// header. The date is passed as text, in the ISO form the save stores in the row.
void FillHeader(TibqReceivePayment &component, const QString &connectionString, const QString &customerName,
                const QString &methodId, const QString &memo, const QString &date, const QString &refNumber)
{
    component.QBConnectionString = connectionString;
    component.SetProperty(QStringLiteral("CustomerName"), customerName);
    // Without a payment method the property is left unset rather than set to an empty id.
    if (!methodId.isEmpty())
        component.SetProperty(QStringLiteral("PaymentMethodId"), methodId);
    component.SetProperty(QStringLiteral("Memo"), memo);
    component.SetProperty(QStringLiteral("TransactionDate"), date);
    component.SetProperty(QStringLiteral("RefNumber"), refNumber);
}

// A merchant error that came as the merchant's answer: nothing was charged.
// Without an answer the outcome is unknown.
bool IsMerchantRefusal(const EIBizQB &error)
{
    // Any code but ErrNoQuickBooks counts as an answer, and the save then marks the row refused.
    return error.Code() != ibq::ErrNoQuickBooks;
}

} // namespace

QString ChargedText(const TChargeJournalEntry &entry)
{
    // All arguments go in through one arg call, so a "%" sequence inside a transaction id is not
    // taken for a placeholder. The entry must already hold the merchant's transaction id.
    return QStringLiteral("$%1 was charged to the card %2 (transaction %3).")
        .arg(FormatQBAmount(entry.AmountCents), MaskAllButLastFour(entry.MaskedCardNumber),
             entry.MerchantTransactionId);
}

// A non-null card makes this a card payment and needs both authorizer and journal; without one
// they may be null. The card's number and code are gone once the charge was tried, so another try
// needs them entered again.
TSavedPayment SavePaymentToQuickBooks(const TPaymentApplication &application, const TPaymentHeader &header,
                                      TCardChargeData *card, TQBCCAuthorize *authorizer, TChargeJournal *journal,
                                      TQBUnsettledChange *unsettled)
{
    TSavedPayment saved;
    // A save whose answer was lost is settled before anything is charged or sent.
    if (unsettled && unsettled->IsPending()) {
        TibqReceivePayment earlier;
        earlier.QBConnectionString = header.ConnectionString;
        // When the earlier payment turns out made, its own amount and id are answered and the
        // payment entered now is neither charged nor sent. Otherwise the save goes on as usual.
        if (unsettled->Settle(earlier)) {
            saved.Cents = earlier.Cents(QStringLiteral("Amount"));
            saved.TxnID = earlier.Property(QStringLiteral("TxnId"));
            saved.Earlier = true;
            return saved;
        }
    }
    // This figure goes to the journal row, the card and the result. FillPaymentComponent gets the
    // same keepCredit, so that the add follows the same choice.
    saved.Cents = application.PaymentCents(header.KeepCredit);
    if (card) {
        // Both refusals come before BeginCharge, so a charge that is not tried leaves no journal
        // row.
        const QString problem = application.CardChargeProblem(header.KeepCredit);
        if (!problem.isEmpty())
            throw EPaymentInput(problem);
        if (!authorizer || !journal)
            throw Exception(QStringLiteral("Card payments cannot be taken: the card service is not set up."));
    }

    TibqReceivePayment component;
    const QString date = header.TxnDate.toString(Qt::ISODate);
    FillHeader(component, header.ConnectionString, header.CustomerName, header.PaymentMethodId, header.Memo, date,
               header.RefNumber);
    application.FillPaymentComponent(component, header.KeepCredit);

    TChargeJournalEntry entry;
    if (card) {
        entry.CustomerListID = header.CustomerListID;
        entry.CustomerName = header.CustomerName;
        entry.TxnDate = date;
        entry.AmountCents = saved.Cents;
        entry.PaymentMethodId = header.PaymentMethodId;
        entry.Memo = header.Memo;
        entry.RefNumber = header.RefNumber;
        // Empty details mean a payment applied to nothing; RecordJournalPayment reads them as
        // atFutureTransactions.
        entry.AppliedToTransactionDetails =
            application.HasPayMarks() ? application.AppliedToTransactionDetails() : QString();
        entry.MaskedCardNumber = card->CardNumber.Masked();
        // The version is kept in the row because it later decides how the payment is searched for
        // and whether its add carries the card transaction.
        entry.QBXMLVersion = header.SupportsVersion41 ? QStringLiteral("4.1") : component.QBXMLVersion;
        // The row must exist before the card is charged: if this throws, nothing was charged, and
        // if the charge never answers, the row still bears witness to it.
        entry.Id = saved.JournalId = journal->BeginCharge(entry);

        TQBCCCharge charge;
        charge.SetNameOnCard(card->NameOnCard);
        charge.SetCardNumber(card->CardNumber.Reveal());
        charge.SetSecurityCode(card->SecurityCode.Reveal());
        charge.SetExpirationMonth(card->ExpirationMonth);
        charge.SetExpirationYear(card->ExpirationYear);
        charge.SetStreetAddress(card->StreetAddress);
        charge.SetPostalCode(card->PostalCode);
        charge.SetAmount(CurrencyFromCents(saved.Cents));
        // Wipes both copies of the number and the code, the plain ones in the charge and those of
        // the caller. The last four digits must be read before the number is cleared.
        const auto clear = [&] {
            WipeText(charge.CardNumber);
            WipeText(charge.SecurityCode);
            card->LastFour = card->CardNumber.LastFour();
            card->CardNumber.Clear();
            card->SecurityCode.Clear();
        };
        TQBCCResponse *response = nullptr;
        try {
            response = authorizer->ChargeCard(charge);
        } catch (const EIBizQB &error) {
            // Cleared before the journal is touched, so an error while marking the row cannot
            // leave the card data behind.
            clear();
            // A refusal closes the question, and an unreadable answer is kept for whoever looks
            // into it. With neither, the row stays as BeginCharge left it, its outcome unknown. In
            // each case the error passes on and no add is sent.
            if (IsMerchantRefusal(error))
                journal->MarkRefused(entry.Id, error.Message());
            else if (!authorizer->UnreadableAnswer.isEmpty())
                journal->MarkUnreadable(entry.Id, authorizer->UnreadableAnswer);
            throw;
        } catch (...) {
            clear();
            throw;
        }
        clear();
        // ChargedText needs the id from this local entry if the add fails below.
        entry.MerchantTransactionId = response->TransactionId;
        // Marked before the add, so that when the add fails the row is already in the state from
        // which RecordJournalPayment can go on.
        journal->MarkCharged(entry.Id, response->TransactionId, response->AuthCode, response->CardTxnInfo);
        saved.MerchantTransactionId = response->TransactionId;
        if (header.SupportsVersion41) {
            component.QBXMLVersion = QStringLiteral("4.1");
            component.CreditCardTxnInfo = MaskCardTxnInfo(response->CardTxnInfo);
        }
    }

    // A card payment's outcome, when not learnt at once, is the charge journal's to settle.
    TQBUnsettledChange once;
    const QString company = CompanyOf(header.ConnectionString);
    // For a card payment the message set id and the company go into the journal row.
    // RecordJournalPayment uses the first to ask what became of the add and the second to refuse
    // another company file.
    once.KeepInMemoryOnly([&](const QString &id) {
        if (card)
            journal->NoteMessageSet(entry.Id, id, company);
    });
    // Only a payment without a card uses the caller's `unsettled`; a card payment goes through the
    // local `once`, so its lost answer is not asked about twice, here and from the journal.
    try {
        (unsettled && !card ? *unsettled : once).Send(component, QStringLiteral("payment"), [&component] { component.Add(); });
    } catch (const Exception &error) {
        if (!card)
            throw;
        // Cancelled, or QuickBooks not to be asked: the add may have run.
        const bool mayBeRecorded = dynamic_cast<const EQBChangeOutcomeUnknown *>(&error) ||
                                   dynamic_cast<const EBlockingCallAbandoned *>(&error);
        // The card is charged by now, so a plain error would hide that. The journal id lets the
        // caller record this very row later instead of charging again.
        throw EPaymentNotRecorded(entry.Id, ChargedText(entry), error.Message(), mayBeRecorded);
    }
    saved.TxnID = component.Property(QStringLiteral("TxnId"));
    if (card)
        journal->MarkRecorded(entry.Id, saved.TxnID, QStringLiteral("added"));
    return saved;
}

QString FindJournalPayment(const QString &connectionString, const TChargeJournalEntry &entry)
{
    // The query narrows by customer and day only, with the one date as both ends of the range; the
    // match on transaction or amount is made on the answer below.
    const QString rq = QStringLiteral("<ReceivePaymentQueryRq><TxnDateRangeFilter><FromTxnDate>%1</FromTxnDate>"
                                      "<ToTxnDate>%1</ToTxnDate></TxnDateRangeFilter><EntityFilter><ListID>%2</ListID>"
                                      "</EntityFilter></ReceivePaymentQueryRq>")
                           .arg(QBEscape(entry.TxnDate), QBEscape(entry.CustomerListID));
    const bool at41 = entry.QBXMLVersion == u"4.1";
    TibqQBObject object;
    object.QBConnectionString = connectionString;
    if (at41)
        object.QBXMLVersion = entry.QBXMLVersion;
    QString found;
    QBWalkResponse(
        object.ProcessQBXMLRequest(QBRequestText(at41 ? QStringLiteral("4.1") : QStringLiteral("3.0"), rq)),
        QStringLiteral("ReceivePaymentQueryRs"),
        [](const QString &name) { return QBIsElement(name, "ReceivePaymentRet"); },
        [&](const TXmlNode &ret) {
            // The first match is kept and later ones are passed over.
            if (!found.isEmpty())
                return;
            QString transaction;
            if (const TXmlNode *info = ret.FirstChild(QStringLiteral("CreditCardTxnInfo")))
                if (const TXmlNode *result = info->FirstChild(QStringLiteral("CreditCardTxnResultInfo")))
                    transaction = result->ChildText(QStringLiteral("CreditCardTransID")).trimmed();
            // A payment with a card transaction matches by that id alone. One without matches by
            // amount and reference, and only for a row below 4.1: 15000 cents with reference
            // "1042" matches a total of 150.00 with "1042", but never for a 4.1 row.
            const bool match =
                !transaction.isEmpty()
                    ? transaction == entry.MerchantTransactionId
                    : !at41 && CentsFromQBAmount(ret.ChildText(QStringLiteral("TotalAmount"))) == entry.AmountCents &&
                          ret.ChildText(QStringLiteral("RefNumber")) == entry.RefNumber;
            if (match)
                found = ret.ChildText(QStringLiteral("TxnID"));
        });
    return found;
}

QString RecordJournalPayment(const QString &connectionString, TChargeJournal &journal, const TChargeJournalEntry &entry)
{
    // The state is read from the entry as passed, so the caller must hand over the row as it now
    // stands.
    if (entry.State != TChargeState::Charged)
        return entry.State == TChargeState::Recorded ? entry.TxnID : QString();
    // A row without a noted company skips this check. The message shows what follows the first
    // colon, or the whole text if there is none.
    if (!entry.Company.isEmpty() && entry.Company != CompanyOf(connectionString))
        throw Exception(QStringLiteral("The payment of this charge was sent to another company file (%1). Open that "
                                       "file to record it, lest it be recorded twice.")
                            .arg(entry.Company.mid(entry.Company.indexOf(u':') + 1)));
    const bool at41 = entry.QBXMLVersion == u"4.1";
    // The add sent before: QuickBooks says what became of its message set,
    // so the payment is never added beside one that was made.
    if (!entry.MessageSetID.isEmpty()) {
        TibqReceivePayment asked;
        asked.QBConnectionString = connectionString;
        if (at41)
            asked.QBXMLVersion = entry.QBXMLVersion;
        // NeverRan is also what remains when the call below throws a refusal, so a refused payment
        // goes on to a new add.
        TibqComponent::TMessageSet outcome = TibqComponent::TMessageSet::NeverRan;
        try {
            outcome = asked.TakeMessageSetAnswer(entry.MessageSetID);
        } catch (const EIBizQB &error) {
            // QuickBooks could not be asked, so nothing is known and adding now might record the
            // payment twice.
            if (error.Code() == ibq::ErrNoQuickBooks)
                throw;
            // It ran, and QuickBooks refused the payment: nothing was added.
        }
        switch (outcome) {
        case TibqComponent::TMessageSet::Ran: {
            const QString txnId = asked.Property(QStringLiteral("TxnId"));
            journal.MarkRecorded(entry.Id, txnId, QStringLiteral("found"));
            return txnId;
        }
        case TibqComponent::TMessageSet::RanAnswerNotKept: {
            // An empty search does not prove the payment absent, so this case raises instead of
            // going on to the add.
            const QString found = FindJournalPayment(connectionString, entry);
            if (found.isEmpty())
                throw Exception(QStringLiteral("The payment of this charge reached QuickBooks, but QuickBooks no longer "
                                               "keeps its answer, and korv found no payment of %1 for %2 dated %3 "
                                               "there. Look for it in QuickBooks before you record it: it may have "
                                               "been changed since. If it is not there, enter the payment by hand "
                                               "and mark this charge recorded.")
                                    .arg(FormatQBAmount(entry.AmountCents), entry.CustomerName, entry.TxnDate));
            journal.MarkRecorded(entry.Id, found, QStringLiteral("found"));
            return found;
        }
        case TibqComponent::TMessageSet::NeverRan:
            break;
        }
    } else if (const QString found = FindJournalPayment(connectionString, entry); !found.isEmpty()) {
        // Without a message set id this search is the only guard against adding the payment twice.
        journal.MarkRecorded(entry.Id, found, QStringLiteral("found"));
        return found;
    }
    TibqReceivePayment component;
    FillHeader(component, connectionString, entry.CustomerName, entry.PaymentMethodId, entry.Memo, entry.TxnDate,
               entry.RefNumber);
    // The amount is the one charged, taken from the row and not worked out anew from the invoices.
    component.SetCents(QStringLiteral("Amount"), entry.AmountCents);
    if (entry.AppliedToTransactionDetails.isEmpty()) {
        component.ApplyTo = TibqReceivePayment::atFutureTransactions;
    } else {
        component.ApplyTo = TibqReceivePayment::atCustom;
        component.Config(QStringLiteral("AppliedToTransactionDetails=") + entry.AppliedToTransactionDetails);
    }
    if (at41) {
        component.QBXMLVersion = entry.QBXMLVersion;
        component.CreditCardTxnInfo = entry.CardTxnInfo;
    }
    TQBUnsettledChange once;
    const QString company = CompanyOf(connectionString);
    // Notes the new add's id, so that if its answer is lost too, a later call can ask about it.
    once.KeepInMemoryOnly([&](const QString &id) { journal.NoteMessageSet(entry.Id, id, company); });
    once.Describe(QStringLiteral("the payment of %1 for %2").arg(FormatQBAmount(entry.AmountCents), entry.CustomerName));
    once.Send(component, QStringLiteral("payment"), [&component] { component.Add(); });
    const QString txnId = component.Property(QStringLiteral("TxnId"));
    // Reached only when Send returned; if it throws, the row is not marked and can be tried again.
    journal.MarkRecorded(entry.Id, txnId, QStringLiteral("added"));
    return txnId;
}

} // namespace korv
