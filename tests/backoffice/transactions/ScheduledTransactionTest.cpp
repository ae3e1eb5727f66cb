// The transaction header's QuickBooks work against the stand-in's demo
// company and the scheduling test service: reading, saving per type, the
// conversions and their links, the bill-to address and the number search.

#include "Exception.h"
#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "ibqComponents.h"
#include "uQBCustomers.h"
#include "uScheduledTransaction.h"

#include <QFile>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

// Extends the scheduling data fixture with helpers for checking a save from three sides. A test
// drives a TScheduledTransaction over m_data, then Stored reads the record back from the company
// file m_file, Writes lists which add and modify requests went out, and LinkCalls counts what
// reached the scheduling service. A save that looks right in the object but sent the wrong
// request, or sent a link twice, is caught by one of the other two.
class ScheduledTransactionTest : public SchedulingDataTest {
protected:
    // A company file that accepts qbXML up to that version, a fresh module.
    void UseVersion(const QString &version)
    {
        // The limit goes on the company file before the module is remade, so the new module has no
        // chance to meet the higher version. MakeData replaces the module, so a test calls this
        // before it binds a TScheduledTransaction to *m_data.
        testsvc::TQBStandIn::SetHighestVersion(m_file, version);
        MakeData(false);
    }
    std::unique_ptr<TibqTransaction> Stored(TTransactionType type, const QString &txnId)
    {
        // Reads through an object of its own, so that the Header, FirstHeader and TransactionId of
        // the test's transaction stay as the save left them. The returned transaction is used
        // after this reader is gone.
        TScheduledTransaction reader(*m_data);
        return reader.Load(type, txnId);
    }
    static TTransactionValues ValuesFor(const QString &customerId, const QString &fullName)
    {
        // The fixed values are read back by the tests: the date returns as 2011-03-01, and the
        // memo also serves as the text by which one test picks out the request to hold. Changing
        // either here means changing those checks too.
        TTransactionValues values;
        values.CustomerId = customerId;
        values.CustomerFullName = fullName;
        values.Date = QDate(2011, 3, 1);
        values.Memo = u"Front speakers"_s;
        return values;
    }
    // The add and modify requests sent, by kind and version ("InvoiceAddRq 6.0").
    QStringList Writes() const
    {
        // Keeps the first two words of a request line, the kind and its version. Queries end in
        // neither AddRq nor ModRq and drop out, so reading a record back with Stored does not
        // disturb the list. The order is that of sending, which lets tests ask for last().
        QStringList writes;
        for (const QString &line : Requests()) {
            const QString kind = line.section(u' ', 0, 0);
            if (kind.endsWith(u"AddRq"_s) || kind.endsWith(u"ModRq"_s))
                writes << line.section(u' ', 0, 1);
        }
        return writes;
    }
    // Counts since the module's calls began to be recorded, not since the last save, so a test
    // with two links expects 1 and then 2.
    int LinkCalls() const { return int(m_calls.count(u"AddLinkedTransaction"_s)); }
};

TEST_F(ScheduledTransactionTest, ReadingAWorkOrderAndAPaidInvoice)
{
    // One object reads two transactions in turn, which is what shows the difference between
    // Header, filled by the latest read, and FirstHeader, which stays with the first.
    TScheduledTransaction txn(*m_data);
    auto order = txn.Load(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera));
    txn.ReadHeader(*order, TTransactionType::WorkOrder);
    EXPECT_EQ(txn.TransactionId, QString::fromLatin1(demo::SalesOrderRivera));
    EXPECT_EQ(txn.Header.RefNumber, u"4301"_s);
    EXPECT_EQ(txn.Header.CustomerId, QString::fromLatin1(demo::CustomerRivera));
    EXPECT_EQ(txn.Header.CustomerName, u"Quinn Rivera"_s);
    // The list id of the terms that the next test reads back under the name Net 30.
    EXPECT_EQ(txn.Header.TermsId, u"80000060-1262304000"_s);
    EXPECT_EQ(txn.Header.SalesRepId, QString::fromLatin1(demo::SalesRepTom));
    EXPECT_EQ(txn.Header.CustomerSalesTaxId, QString::fromLatin1(demo::TaxCodeTaxable));
    EXPECT_EQ(txn.Header.TaxItemId, QString::fromLatin1(demo::ItemSalesTax));
    EXPECT_EQ(txn.Header.CustomerMessageId, u"80000064-1262304000"_s);
    EXPECT_EQ(txn.Header.ClassId, QString::fromLatin1(demo::ClassInstallAudio));
    EXPECT_EQ(txn.BillingAddress.Country, u"USA"_s);
    EXPECT_EQ(txn.AppliedAmount, 0);
    // The first header is kept; its class is not copied.
    EXPECT_EQ(txn.FirstHeader.RefNumber, u"4301"_s);
    EXPECT_TRUE(txn.FirstHeader.ClassId.isEmpty());

    // Read into the same object: AppliedAmount has to move from 0 to 150.0, while FirstHeader
    // still holds the work order's number 4301.
    auto invoice = txn.Load(TTransactionType::Invoice, QString::fromLatin1(demo::InvoiceMilesPaid));
    txn.ReadHeader(*invoice, TTransactionType::Invoice);
    EXPECT_EQ(txn.AppliedAmount, 150.0);
    EXPECT_EQ(txn.FirstHeader.RefNumber, u"4301"_s);
    // Addr counts from 0, so this is the fifth and last free address line.
    EXPECT_EQ(txn.BillingAddress.Addr[4], u"Attn: Service"_s);

    // A TxnID QuickBooks does not hold: the sales order component's 702.
    try {
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it. An
        // exception of another type is not caught here and fails the test as well.
        txn.Load(TTransactionType::WorkOrder, u"99999-1262304000"_s);
        FAIL() << "loaded an unknown order";
    } catch (const EibqSalesOrder &e) {
        EXPECT_EQ(e.Code(), 702);
    }
}

TEST_F(ScheduledTransactionTest, ANewWorkOrderIsAddedThenUpdated)
{
    TScheduledTransaction txn(*m_data);
    // Setting Type directly starts a transaction with no source, whereas Convert would record one.
    // With TransactionId still empty, the first Save has to be an add.
    txn.Type = TTransactionType::WorkOrder;
    TTransactionValues values = ValuesFor(QString::fromLatin1(demo::CustomerRivera), u"Quinn Rivera"_s);
    values.TermsId = u"80000060-1262304000"_s;
    values.SalesRepId = QString::fromLatin1(demo::SalesRepTom);
    values.TaxItemId = QString::fromLatin1(demo::ItemSalesTax);
    values.ShipDate = QDate(2011, 3, 4);
    values.PONumber = u"PO-1"_s;
    auto saved = txn.Save(values, nullptr);
    // An ASSERT, since the rest of the test reads the record back by this id.
    ASSERT_FALSE(txn.TransactionId.isEmpty());
    EXPECT_EQ(Writes(), QStringList{u"SalesOrderAddRq 3.0"_s});
    EXPECT_EQ(txn.RememberedOrder().Property(u"TxnId"_s), txn.TransactionId);
    // No source: no link.
    EXPECT_EQ(LinkCalls(), 0);

    auto stored = Stored(TTransactionType::WorkOrder, txn.TransactionId);
    EXPECT_EQ(stored->Property(u"CustomerName"_s), u"Quinn Rivera"_s);
    // The header sent list ids and the record gives back names: the sales rep's id returns as TT
    // and the terms' id as Net 30. This shows that the ids reached the right references.
    EXPECT_EQ(stored->Property(u"SalesRepName"_s), u"TT"_s);
    EXPECT_EQ(stored->Property(u"TermsName"_s), u"Net 30"_s);
    EXPECT_EQ(stored->Property(u"ShipDate"_s), u"2011-03-04"_s);
    EXPECT_EQ(stored->Property(u"TransactionDate"_s), u"2011-03-01"_s);
    EXPECT_EQ(stored->Property(u"PONumber"_s), u"PO-1"_s);
    EXPECT_EQ(stored->Property(u"Memo"_s), u"Front speakers"_s);

    // An emptied value empties the reference instead of keeping the old name.
    values.SalesRepId.clear();
    // Same object, second save: TransactionId is now set, so the request has to be a modify of the
    // same order and not a second add.
    values.Memo = u"Changed"_s;
    txn.Save(values, nullptr);
    EXPECT_EQ(Writes().last(), u"SalesOrderModRq 3.0"_s);
    stored = Stored(TTransactionType::WorkOrder, txn.TransactionId);
    EXPECT_TRUE(stored->Property(u"SalesRepName"_s).isEmpty());
    EXPECT_EQ(stored->Property(u"Memo"_s), u"Changed"_s);
}

TEST_F(ScheduledTransactionTest, EstimateToWorkOrderToInvoiceAt60)
{
    TScheduledTransaction txn(*m_data);
    auto estimate = txn.Load(TTransactionType::Estimate, QString::fromLatin1(demo::EstimateRivera));
    txn.ReadHeader(*estimate, TTransactionType::Estimate);
    // Copied once and used for both saves, so the memo found on the invoice at the end is the one
    // that went in with its own add request.
    const TTransactionValues values = ValuesFor(txn.Header.CustomerId, txn.Header.CustomerName);

    // Convert moves the open transaction's id and type into SourceTransactionId and SourceType and
    // empties TransactionId. The following Save therefore adds a new record and reports one link
    // between the two.
    txn.Convert(TTransactionType::WorkOrder);
    EXPECT_EQ(txn.SourceTransactionId, QString::fromLatin1(demo::EstimateRivera));
    EXPECT_EQ(txn.SourceType, TTransactionType::Estimate);
    EXPECT_TRUE(txn.TransactionId.isEmpty());
    txn.Save(values, nullptr);
    // Kept in a variable because the next Convert empties TransactionId again, and the order's id
    // is needed afterwards to look for the link.
    const QString orderId = txn.TransactionId;
    EXPECT_EQ(LinkCalls(), 1);

    txn.Convert(TTransactionType::Invoice);
    // The source is the step just before, the work order, and not the estimate the chain began
    // with.
    EXPECT_EQ(txn.SourceType, TTransactionType::WorkOrder);
    txn.Save(values, nullptr);
    EXPECT_EQ(LinkCalls(), 2);
    // Added linked to the order with its header and lines, in one change.
    EXPECT_EQ(Writes(), (QStringList{u"SalesOrderAddRq 3.0"_s, u"InvoiceAddRq 6.0"_s}));
    auto invoice = Stored(TTransactionType::Invoice, txn.TransactionId);
    // The order's id anywhere in the invoice's own answer shows the link from the invoice's side;
    // IsFullyInvoiced below shows it from the order's side.
    EXPECT_TRUE(invoice->QBResponseAggregate().contains(orderId));
    EXPECT_EQ(invoice->Property(u"Memo"_s), u"Front speakers"_s);
    auto order = Stored(TTransactionType::WorkOrder, orderId);
    EXPECT_EQ(order->Property(u"IsFullyInvoiced"_s), u"true"_s);
    // Saving the invoice again sends no second record of the same link.
    txn.Save(values, nullptr);
    // The link needs version 6.0 on the add alone, so a later modify goes out at 3.0 again.
    EXPECT_EQ(Writes().last(), u"InvoiceModRq 3.0"_s);
    EXPECT_EQ(LinkCalls(), 2);
}

// A work order's invoice is one change: its save cancelled, then "Don't
// Save", it is whole in QuickBooks or not there at all, as the user is
// told, and an order not invoiced can be invoiced again.
TEST_F(ScheduledTransactionTest, AWorkOrdersInvoiceIsMadeWholeOrNotAtAll)
{
    // Both outcomes of a cancelled request are tried, because the program cannot tell them apart
    // at the moment of cancelling. It has to find out afterwards from QuickBooks.
    for (const bool arrives : {false, true}) {
        SCOPED_TRACE(arrives ? "the held add arrives late" : "the held add never arrives");
        MakeData(false);
        // Shared by the first attempt and by the second entry further down, so that both start
        // from the order in the same way.
        const auto open = [this](TScheduledTransaction &txn) {
            auto order = txn.Load(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera));
            txn.ReadHeader(*order, TTransactionType::WorkOrder);
            txn.Convert(TTransactionType::Invoice);
        };
        QString notice;
        {
            TScheduledTransaction txn(*m_data);
            open(txn);
            // Held: the request that carries the invoice's header and lines.
            CancelledThenMade(
                u"<Memo>Front speakers</Memo>"_s,
                [&] { EXPECT_ANY_THROW(txn.Save(ValuesFor(txn.Header.CustomerId, txn.Header.CustomerName), nullptr)); },
                arrives);
            // Finds out what became of the cancelled save and puts it in words. The checks below
            // hold those words against the company file, so a notice that guesses would fail in
            // one of the two rounds.
            notice = txn.SettleBeforeClose();
        }
        auto order = Stored(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera));
        // Looked up on the order, not on the invoice, since in one round there is no invoice to
        // read.
        const bool invoiced = order->QBResponseAggregate().contains(u"<TxnType>Invoice</TxnType>"_s);
        EXPECT_EQ(invoiced, arrives) << notice.toStdString();
        // The two phrases are tested with opposite expectations, so a notice that says both, or
        // neither, fails.
        EXPECT_EQ(notice.contains(u" was saved as number "_s), arrives) << notice.toStdString();
        EXPECT_EQ(notice.contains(u" was not saved:"_s), !arrives) << notice.toStdString();
        if (!arrives) {
            // Entered again, as told: one invoice, linked.
            TScheduledTransaction again(*m_data);
            open(again);
            again.Save(ValuesFor(again.Header.CustomerId, again.Header.CustomerName), nullptr);
            EXPECT_TRUE(Stored(TTransactionType::Invoice, again.TransactionId)->QBResponseAggregate().contains(
                QString::fromLatin1(demo::SalesOrderRivera)));
        }
        // A modify here would mean that the invoice was made first and filled in afterwards, which
        // a cancel in between could leave half done.
        EXPECT_EQ(Writes().filter(u"InvoiceModRq"_s).size(), 0);
        // Each round starts from the order not invoiced.
        QFile::remove(m_file);
        // The file is removed before seeding, so the invoice and link of the round before are gone
        // with it.
        testsvc::TQBStandIn::SeedDemoCompany(m_file);
    }
}

// An invoice saved after its answer was lost, then deleted in QuickBooks:
// the next OK says so in a sentence and saves what is on screen as a new
// one at the OK after; closing says it was deleted.
TEST_F(ScheduledTransactionTest, AnInvoiceFoundMadeButDeletedSinceIsSaidToBeDeleted)
{
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose ? "closing" : "OK");
        TScheduledTransaction txn(*m_data);
        txn.Type = TTransactionType::Invoice;
        TTransactionValues values = ValuesFor(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
        // Both rounds work in the same company file, so each needs a memo of its own: the memo is
        // how the invoice is found in the query's answer below.
        values.Memo = atClose ? u"deleted at close"_s : u"deleted at OK"_s;
        CancelledThenMade(u"<InvoiceAddRq>"_s, [&] { EXPECT_ANY_THROW(txn.Save(values, nullptr)); });
        // Found in QuickBooks and deleted there.
        const QString kept = testsvc::TQBStandIn::Serve([&] {
                                 // Asked of the company file directly and not through txn, which
                                 // must not learn from this query that its invoice was made.
                                 testsvc::TQBStandInRequest request;
                                 request.CompanyFile = m_file;
                                 request.Application = u"KORV"_s;
                                 request.Version = u"3.0"_s;
                                 request.Text = u"<?xml version=\"1.0\" ?><?qbxml version=\"3.0\"?><QBXML><QBXMLMsgsRq "
                                                "onError=\"stopOnError\"><InvoiceQueryRq><MaxReturned>500</MaxReturned>"
                                                "</InvoiceQueryRq></QBXMLMsgsRq></QBXML>"_s;
                                 return request;
                             }()).Text;
        const qsizetype memoAt = kept.indexOf(u"<Memo>"_s + values.Memo + u"</Memo>"_s);
        ASSERT_GE(memoAt, 0);
        // Searches backwards from the memo for the nearest TxnID tag, which relies on the id
        // standing before the memo in the invoice's record.
        const qsizetype idAt = kept.lastIndexOf(u"<TxnID>"_s, memoAt);
        // 7 is the length of the opening TxnID tag. With the tag at 100 and the id 12A-1, the text
        // starts at 107, the next angle bracket is at 112, and 112 - 100 - 7 gives the 5
        // characters of the id.
        const QString id = kept.mid(idAt + 7, kept.indexOf(u'<', idAt + 7) - idAt - 7);
        testsvc::TQBStandIn::RunSql(m_file, u"DELETE FROM txns WHERE txn_id = '%1'"_s.arg(id));
        if (atClose) {
            const QString notice = txn.SettleBeforeClose();
            EXPECT_TRUE(notice.contains(u"has since been deleted in QuickBooks"_s)) << notice.toStdString();
            continue;
        }
        try {
            // The first OK settles the earlier save and stops there by throwing; nothing new is
            // written until the user has been told.
            txn.Save(values, nullptr);
            FAIL() << "saved";
        } catch (const EQBEarlierChangeSettled &e) {
            EXPECT_TRUE(e.Message().contains(u"has since been deleted in QuickBooks"_s)) << e.Message().toStdString();
        }
        // Once the message has been given the matter is closed, so closing now has nothing left to
        // report.
        EXPECT_TRUE(txn.SettleBeforeClose().isEmpty());
        txn.Save(values, nullptr);
        EXPECT_FALSE(txn.TransactionId.isEmpty());
        // A different id proves that a new invoice was added and that the deleted one was not
        // taken up again.
        EXPECT_NE(txn.TransactionId, id);
    }
}

TEST_F(ScheduledTransactionTest, TheLinkLandsOnTheAppointmentOfItsSource)
{
    TScheduledTransaction txn(*m_data);
    auto order = txn.Load(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera));
    txn.ReadHeader(*order, TTransactionType::WorkOrder);
    txn.Convert(TTransactionType::Invoice);
    txn.Save(ValuesFor(txn.Header.CustomerId, txn.Header.CustomerName), nullptr);
    // Looked up by the order's id, since the appointment belonged to the order before the invoice
    // existed.
    kxScheduledInstall5 *install = m_data->GetInstallForTransaction(QString::fromLatin1(demo::SalesOrderRivera), true);
    ASSERT_NE(install, nullptr);
    kxLinkedTransactionArray &links = *install->GetLinkedTransactions();
    // An ASSERT, because GetItems(1) below needs the second link. The order keeps its place at
    // index 0 and the invoice is appended after it.
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links.GetItems(0)->TransactionId, QString::fromLatin1(demo::SalesOrderRivera));
    EXPECT_EQ(links.GetItems(1)->TransactionId, txn.TransactionId);
    EXPECT_EQ(links.GetItems(1)->TransactionType, ttInvoice);
}

TEST_F(ScheduledTransactionTest, BelowSixTheInvoiceIsAddedWithoutTheLink)
{
    // 4.1 is high enough for an invoice add at 3.0 but below the 6.0 that the linked add uses, so
    // the save succeeds and the order stays open in QuickBooks.
    UseVersion(u"4.1"_s);
    TScheduledTransaction txn(*m_data);
    auto order = txn.Load(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera));
    txn.ReadHeader(*order, TTransactionType::WorkOrder);
    txn.Convert(TTransactionType::Invoice);
    txn.Save(ValuesFor(txn.Header.CustomerId, txn.Header.CustomerName), nullptr);
    EXPECT_EQ(Writes(), QStringList{u"InvoiceAddRq 3.0"_s});
    EXPECT_EQ(Stored(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera))
                  ->Property(u"IsFullyInvoiced"_s),
              u"false"_s);
    // The scheduling service still records the invoice's source.
    EXPECT_EQ(LinkCalls(), 1);
}

TEST_F(ScheduledTransactionTest, AnInvoicedOrderGivesTheLinkedInvoiceText)
{
    struct Case {
        const char *name;
        const char *orderId;
        bool inject;
    };
    // The same message has to come from two causes: an order that the demo company already holds
    // as invoiced, and error 810 returned for an order that is not.
    for (const Case &c : {Case{"already invoiced", demo::SalesOrderMilesPaid, false},
                          Case{"injected 810", demo::SalesOrderRivera, true}}) {
        SCOPED_TRACE(c.name);
        // Code 0 injects no error, so in the first case the refusal comes from the order itself.
        // It also clears what an earlier round might have set.
        testsvc::TQBStandIn::InjectError(m_file, u"InvoiceAddRq"_s, c.inject ? 810 : 0, u"linked already"_s);
        TScheduledTransaction txn(*m_data);
        auto order = txn.Load(TTransactionType::WorkOrder, QString::fromLatin1(c.orderId));
        txn.ReadHeader(*order, TTransactionType::WorkOrder);
        txn.Convert(TTransactionType::Invoice);
        try {
            txn.Save(ValuesFor(txn.Header.CustomerId, txn.Header.CustomerName), nullptr);
            FAIL() << "saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), u"The specified work already already has a linked invoice."_s);
        }
        // A refused add leaves the id empty, so the transaction still counts as unsaved.
        EXPECT_TRUE(txn.TransactionId.isEmpty());
    }
    testsvc::TQBStandIn::InjectError(m_file, u"InvoiceAddRq"_s, 0, QString());
    // The scheduling service hears of a link after the invoice is saved, so two refused invoices
    // leave it with none.
    EXPECT_EQ(LinkCalls(), 0);
}

TEST_F(ScheduledTransactionTest, BelowThreeNothingIsWritten)
{
    UseVersion(u"2.1"_s);
    // A fresh transaction for each type, so that one refusal cannot influence the next. The list
    // of writes is checked after the loop and covers all three.
    for (TTransactionType type : {TTransactionType::Estimate, TTransactionType::WorkOrder, TTransactionType::Invoice}) {
        TScheduledTransaction txn(*m_data);
        txn.Type = type;
        try {
            txn.Save(ValuesFor(QString::fromLatin1(demo::CustomerRivera), u"Quinn Rivera"_s), nullptr);
            FAIL() << "saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(NoVersion30Text));
        }
    }
    EXPECT_TRUE(Writes().isEmpty());
}

TEST_F(ScheduledTransactionTest, TheBillToAddressWritten)
{
    TScheduledTransaction txn(*m_data);
    auto invoice = txn.Load(TTransactionType::Invoice, QString::fromLatin1(demo::InvoiceMilesPaid));
    txn.ReadHeader(*invoice, TTransactionType::Invoice);
    // A copy, because it is the yardstick for the cases below and for the invoice read back at the
    // end.
    const TQBAddressFields original = txn.BillingAddress;
    const QString shown = AddressToMemo(original);
    struct Case {
        const char *name;
        QString memo;
        bool modified;
        TQBAddressFields expected;
    };
    // What the last case should give: three free lines remain, so Addr[3] and Addr[4] are empty,
    // and the line Seaside, OR 97138 is split into city, state and postal code.
    TQBAddressFields editedCity = original;
    editedCity.Addr[4].clear();
    editedCity.Addr[3].clear();
    editedCity.City = u"Seaside"_s;
    editedCity.State = u"OR"_s;
    editedCity.PostalCode = u"97138"_s;
    editedCity.Addr[1] = u"Dock 4"_s;
    editedCity.Addr[2] = u"Suite 2"_s;
    // Six lines of memo become four free lines, one city line and a country; Addr[4] stays empty
    // since one line was taken out.
    TQBAddressFields fourLines;
    fourLines.Addr[0] = u"Morgan Miles"_s;
    fourLines.Addr[1] = u"Dock 4"_s;
    fourLines.Addr[2] = u"Suite 2"_s;
    fourLines.Addr[3] = u"Attn: Service"_s;
    fourLines.City = u"Astoria"_s;
    fourLines.State = u"OR"_s;
    fourLines.PostalCode = u"97103"_s;
    fourLines.Country = u"USA"_s;
    const Case cases[] = {
        {"untouched: every field kept", shown, false, original},
        {"five lines shown again", shown, true, original},
        {"a line removed, city and country kept", u"Morgan Miles\nDock 4\nSuite 2\nAttn: Service\nAstoria, OR 97103\nUSA"_s,
         true, fourLines},
        {"an edited city line goes to its fields",
         u"Morgan Miles\nDock 4\nSuite 2\nSeaside, OR 97138\nUSA"_s, true, editedCity},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag decides the path: unmodified text gives back the address as read, modified text
        // is taken apart again into lines, city, state, postal code and country.
        const TQBAddressFields address = txn.AddressToWrite(c.memo, c.modified);
        // Compared as the memo shows them, so a failure prints readable text. Country is compared
        // on its own as well.
        EXPECT_EQ(AddressToMemo(address).toStdString(), AddressToMemo(c.expected).toStdString());
        EXPECT_EQ(address.Country, c.expected.Country);
    }
    // Six free lines do not fit and are refused before anything is sent.
    const QStringList before = Writes();
    TTransactionValues values = ValuesFor(txn.Header.CustomerId, txn.Header.CustomerName);
    // Addr has five places and none of these lines reads as a city line, so the sixth has nowhere
    // to go.
    values.BillingMemo = u"1\n2\n3\n4\n5\n6"_s;
    values.BillingMemoModified = true;
    EXPECT_THROW(txn.Save(values, nullptr), Exception);
    EXPECT_EQ(Writes(), before);

    // The saved invoice keeps the unedited address whole.
    values.BillingMemo = shown;
    // The same values with the memo put right now save. The check after it compares the fields
    // themselves and not the memo text, so a line that slipped from one field to another would be
    // noticed.
    values.BillingMemoModified = false;
    txn.Save(values, nullptr);
    EXPECT_EQ(AddressFromXml(Stored(TTransactionType::Invoice, txn.TransactionId)->Property(u"BillingAddress"_s)),
              original);
}

TEST_F(ScheduledTransactionTest, TheCustomerTakesTheSameAddress)
{
    // Loads the customers starting with Q before the change, so that Quinn Rivera is in the cache
    // and the update has a cached copy to bring up to date.
    TQBCustomerCache *bucket = m_data->GetCustomerCache()->GetStartsWithCache(u"Q"_s);
    ASSERT_NE(bucket, nullptr);
    TScheduledTransaction txn(*m_data);
    TQBAddressFields address;
    address.Addr[0] = u"Quinn Rivera"_s;
    address.Addr[1] = u"9 Oak Ave"_s;
    address.City = u"Eugene"_s;
    address.State = u"OR"_s;
    address.PostalCode = u"97402"_s;
    address.Country = u"USA"_s;
    txn.UpdateCustomerAddress(QString::fromLatin1(demo::CustomerRivera), address);
    // A component of its own reads the customer from QuickBooks, so this checks what was written
    // and not what the cache remembers.
    TibqCustomer stored;
    stored.QBConnectionString = m_data->GetConnectionString();
    stored.GetCustomer(QString::fromLatin1(demo::CustomerRivera));
    EXPECT_EQ(AddressFromXml(stored.Property(u"BillingAddress"_s)), address);
    const TQBCustomer *cached = m_data->GetCustomerCache()->FindByListID(QString::fromLatin1(demo::CustomerRivera));
    ASSERT_NE(cached, nullptr);
    // The cache numbers its address lines from 1 and Addr counts from 0, so BillAddr2 is Addr[1].
    EXPECT_EQ(cached->BillAddr2, u"9 Oak Ave"_s);
    EXPECT_EQ(cached->BillPostalCode, u"97402"_s);
}

TEST_F(ScheduledTransactionTest, FindingAWorkOrderByNumber)
{
    TScheduledTransaction txn(*m_data);
    EXPECT_TRUE(txn.FindWorkOrderByNumber(u"4301"_s));
    EXPECT_EQ(txn.RememberedOrder().Property(u"TxnId"_s), QString::fromLatin1(demo::SalesOrderRivera));
    // A number not found is an ordinary answer: false, with the order found before still
    // remembered.
    EXPECT_FALSE(txn.FindWorkOrderByNumber(u"9999"_s));
    EXPECT_EQ(txn.RememberedOrder().Property(u"TxnId"_s), QString::fromLatin1(demo::SalesOrderRivera));
    // Any other error is QuickBooks' and passes on.
    testsvc::TQBStandIn::InjectError(m_file, u"SalesOrderQueryRq"_s, 3000, u"broken"_s);
    EXPECT_THROW(txn.FindWorkOrderByNumber(u"4301"_s), EIBizQB);
    testsvc::TQBStandIn::InjectError(m_file, u"SalesOrderQueryRq"_s, 0, QString());
}

} // namespace
