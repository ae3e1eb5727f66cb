// Random estimates, work orders and invoices, some converted from one another
// or from the demo company's own, with lines of every item kind it holds,
// tax codes on and off, and invoices paid or not: what the editor shows
// before OK is what the stand-in keeps after it and what the print says,
// totals, number, customer and payment method alike.

#include "ScheduledTransactionFrameFixture.h"
#include "ShownCents.h"

#include "Exception.h"
#include "fBasePrintPage.h"
#include "fEstimatePrint.h"
#include "fInvoicePrint.h"
#include "fWorkOrderPrint.h"
#include "uPaymentApplication.h"
#include "uPaymentSave.h"
#include "uQBReceivedPayments.h"
#include "widgets/PrintingSystem.h"

#include <QTableWidget>

#include <numeric>
#include <random>

using korv::test::ShownCents;

namespace {


// A percentage as kept ("8.125", "7.25", "") in ten-thousandths of a percent.
qint64 PercentTenThousandths(const QString &text)
{
    // Worked out on the text in whole numbers, so no binary fraction gets into the expected tax.
    // 8.125 gives 8 x 10,000 + 1250 = 81,250, and empty text gives 0.
    const QString t = text.trimmed();
    // The sign is taken from the text because the whole part cannot carry it: -0.5 has a whole
    // part of 0 but must give -5,000.
    const bool negative = t.startsWith(u'-');
    const QStringList parts = (negative ? t.mid(1) : t).split(u'.');
    const qint64 whole = parts.value(0).toLongLong();
    // Padding with zeros and cutting to four digits scales the fraction: 25 becomes 2500. Digits
    // after the fourth are dropped, not rounded.
    const qint64 fraction = (parts.value(1) + u"0000"_s).left(4).toLongLong();
    return (negative ? -1 : 1) * (whole * 10'000 + fraction);
}

// a x b / divisor, to the nearest whole, halves away from zero.
qint64 RoundedQuotient(qint64 a, qint64 b, qint64 divisor)
{
    // The product is held in 128 bits so that a large amount times a rate cannot overflow.
    // Division cuts toward zero, so half the divisor is added first, or subtracted below zero:
    // 10,000 cents at 81,250 over 1,000,000 is 812.5 and gives 813, and its negative gives -813.
    // The divisor has to be positive.
    const __int128 product = __int128(a) * b;
    return qint64((product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor);
}

// The text is for the log, except that service is also compared in AddRandomLines to decide which
// lines may get a typed rate. Renaming it there or here alone would silently end those rates.
struct TKind {
    const char *itemId;
    const char *what;
};

// Every kind of item the demo company sells, with a few of each kind.
const TKind Kinds[] = {
    {demo::ItemInstallLabor, "service"},          {demo::ItemBenchTest, "service"},
    {demo::ItemFuseCheck, "service"},             {demo::ItemRemoteStarter, "inventory"},
    {demo::ItemX100, "inventory"},                {demo::ItemAmpRack, "assembly"},
    {demo::ItemWireKit, "non-inventory"},         {demo::ItemSpeakerGrille, "non-inventory"},
    {demo::ItemShopSupplies, "percentage charge"}, {demo::ItemRushCharge, "non-taxable percentage charge"},
    {demo::ItemDisposalFee, "percentage charge"}, {demo::ItemCoupon, "percentage coupon"},
    {demo::ItemDiscount, "percentage discount"},  {demo::ItemTradeIn, "fixed discount"},
    {demo::ItemSubtotal, "subtotal"},             {demo::ItemSalesTax, "sales tax item"},
    {demo::ItemTaxGroup, "sales tax group"},      {demo::ItemStarterPackage, "item group"},
    {demo::ItemBenchPackage, "item group with a fee"}, {demo::ItemPayment, "payment"},
};

// The name has to match the one QuickBooks keeps, since it is compared with the saved CustomerName
// and with the customer field of the editor.
struct TCustomer {
    const char *listId;
    const char *name;
};

// With and without a tax code and tax item of their own.
const TCustomer Customers[] = {{demo::CustomerRivera, "Quinn Rivera"},
                               {demo::CustomerBaxter, "Baxter Marine"},
                               {demo::CustomerSmith, "Smith & Sons"},
                               {demo::CustomerQuinn, "Quinn Printer"}};

// The id goes into the payment; the name is what the payment read back and the printed invoice
// have to show.
struct TMethod {
    const char *listId;
    const char *name;
};

const TMethod Methods[] = {{demo::PaymentCash, "Cash"}, {demo::PaymentCheck, "Check"}, {demo::PaymentVisa, "Visa"}};

// The type chooses how the editor opens the transaction and whether it may be used more than once.
struct TSource {
    const char *txnId;
    TTransactionType type;
};

// The demo company's own, converted as they are.
const TSource Sources[] = {{demo::EstimateQuinn, TTransactionType::Estimate},
                           {demo::WorkOrderElevenLines, TTransactionType::WorkOrder},
                           {demo::EstimateRivera, TTransactionType::Estimate},
                           {demo::SalesOrderRivera, TTransactionType::WorkOrder},
                           {demo::EstimateCarterJune, TTransactionType::Estimate},
                           {demo::SalesOrderCarterRecent, TTransactionType::WorkOrder}};

// Puts random transactions through the real editor frame and compares three accounts of them: the
// labels and lines on screen before OK, the record kept in the company file, and the printed
// pages. AddRandomLines fills the grid, CheckLinesThatOweNoTax tests rules that hold without
// knowing the tax, and CheckOneAndTheSame saves, reopens, pays and prints. They share m_frame, one
// random generator and a log of the steps, which is shown when a check fails.
class TotalsPropertyTest : public ScheduledTransactionFrameTest {
protected:
    void SetUp() override
    {
        // The base goes first because it provides m_data, which is used below.
        ScheduledTransactionFrameTest::SetUp();
        // Prices printed, and the print kept in memory.
        Settings().SetInteger(u"PrintPrices"_s, 0);
        // An empty preview keeps a print from opening a window; the pages are read from the form
        // itself.
        PrintingSeams().Preview = [](TReportLink &, TPreviewWindowStyle) {};
        // Fills the item cache, without which CachedItem would have nothing to give
        // AddRandomLines.
        m_data->PopulateInventoryItems();
    }
    void TearDown() override
    {
        // The seams are shared beyond this fixture, so they are put back to their defaults for the
        // tests that follow.
        PrintingSeams() = {};
        ScheduledTransactionFrameTest::TearDown();
    }

    // Both bounds of the distribution are included, hence count - 1; count must be at least 1.
    template <class T> T Pick(std::mt19937 &rng, const T *items, std::size_t count)
    {
        return items[std::uniform_int_distribution<std::size_t>(0, count - 1)(rng)];
    }
    // Draws 0 to 99, so 25 is true for 25 of 100 values. Each call uses up a random number, so
    // adding, removing or moving a call changes everything that follows for the same seed.
    bool Chance(std::mt19937 &rng, int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

    // Lines added as the user adds them: an item, then the quantity where the
    // grid takes one, now and then a rate or a tax code of the user's.
    void AddRandomLines(std::mt19937 &rng, QStringList &log)
    {
        TTransactionLineModel &lines = *m_frame->TransactionItems()->Lines();
        const int count = std::uniform_int_distribution<int>(1, 7)(rng);
        for (int n = 0; n < count; ++n) {
            const TKind kind = Pick(rng, Kinds, std::size(Kinds));
            const TQBInventoryItem *item = lines.CachedItem(QString::fromLatin1(kind.itemId));
            // Ends this helper alone, not the test; the caller's loop stops at its next check of
            // HasFailure.
            ASSERT_NE(item, nullptr) << kind.what;
            // Asked again for each item instead of counting along with n, since what the last item
            // left in the grid decides where the next one can go.
            const int row = FirstFreeRow(lines);
            lines.AddItemToLine(row, *item);
            log << u"%1 (%2)"_s.arg(item->Name, QLatin1StringView(kind.what));
            // The grid's own flags say whether the user could type a quantity here, so the test
            // makes no entry that the editor would not allow.
            const bool quantity = lines.flags(lines.index(row, TTransactionLineModel::QuantityColumn)) & Qt::ItemIsEditable;
            if (quantity && Chance(rng, 60)) {
                static const char *quantities[] = {"2", "0.5", "1.25", "3", "10", "0.333"};
                const char *typed = Pick(rng, quantities, std::size(quantities));
                // Entered through the model as text, the way the grid does it, so parsing and
                // recalculation are tested along with the totals.
                lines.setData(lines.index(row, TTransactionLineModel::QuantityColumn), QString::fromLatin1(typed));
                log << u"  quantity %1"_s.arg(QLatin1StringView(typed));
            }
            // Comparing with a string_view compares the characters; two plain character pointers
            // would compare addresses.
            if (kind.what == std::string_view("service") && Chance(rng, 25)) {
                static const char *rates[] = {"19.99", "7.5%", "-12.5%", "0.125"};
                const char *typed = Pick(rng, rates, std::size(rates));
                lines.setData(lines.index(row, TTransactionLineModel::DisplayRateColumn), QString::fromLatin1(typed));
                log << u"  rate %1"_s.arg(QLatin1StringView(typed));
            }
            // Lines without a tax code are left alone, as there is no code on them for the user to
            // change.
            if (lines.Line(row).IsUsed() && !lines.Line(row).TaxCodeId.isEmpty() && Chance(rng, 25)) {
                const bool taxable = Chance(rng, 50);
                lines.SetLineTaxCode(row, QString::fromLatin1(taxable ? demo::TaxCodeTaxable : demo::TaxCodeNonTaxable),
                                     taxable ? u"Tax"_s : u"Non"_s);
                log << (taxable ? u"  taxed"_s : u"  not taxed"_s);
            }
        }
    }

    // Properties that need no second reckoning: a line not taxed, added at
    // the end, leaves the tax as it was and raises the total by its amount;
    // a payment line lowers the balance by its amount and leaves the tax.
    void CheckLinesThatOweNoTax(std::mt19937 &rng, QStringList &log)
    {
        // The trace takes the log as it is now, so the steps added below are not in it.
        SCOPED_TRACE(log.join(u"\n"_s).toStdString());
        TScheduledTransactionFrame &frame = *m_frame;
        TTransactionLineModel &lines = *frame.TransactionItems()->Lines();
        // Read before anything is added; the checks below measure the change from these three and
        // need no knowledge of the tax rate.
        const auto tax = ShownCents(frame.TaxLabel()->text());
        const auto total = ShownCents(frame.TotalLabel()->text());
        const auto balance = ShownCents(frame.BalanceLabel()->text());

        static const char *prices[] = {"75.00", "0.01", "19.995", "1234.56"};
        const char *price = Pick(rng, prices, std::size(prices));
        int row = FirstFreeRow(lines);
        lines.AddItemToLine(row, *lines.CachedItem(QString::fromLatin1(demo::ItemInstallLabor)));
        lines.setData(lines.index(row, TTransactionLineModel::DisplayRateColumn), QString::fromLatin1(price));
        // Set last, after the item and the rate, so that the line is untaxed when its totals are
        // compared.
        lines.SetLineTaxCode(row, QString::fromLatin1(demo::TaxCodeNonTaxable), u"Non"_s);
        // Taken from the line and not from the typed price, because 19.995 is no whole number of
        // cents and the line's own amount is what has to reach the total.
        const qint64 added = std::llround(lines.Line(row).Amount.value_or(0) * 100.0);
        log << u"not taxed: Install Labor at %1"_s.arg(QLatin1StringView(price));
        EXPECT_EQ(ShownCents(frame.TaxLabel()->text()), tax) << "a line not taxed changed the tax";
        EXPECT_EQ(ShownCents(frame.TotalLabel()->text()), *total + added);

        static const char *payments[] = {"12.34", "50", "0.05", "-7.5"};
        const char *paid = Pick(rng, payments, std::size(payments));
        row = FirstFreeRow(lines);
        lines.AddItemToLine(row, *lines.CachedItem(QString::fromLatin1(demo::ItemPayment)));
        lines.setData(lines.index(row, TTransactionLineModel::AmountColumn), QString::fromLatin1(paid));
        log << u"payment line of %1"_s.arg(QLatin1StringView(paid));
        // A payment lowers the balance whichever sign was typed: -7.5 counts as 750 cents, just as
        // 7.5 would.
        const qint64 payment = std::llabs(std::llround(QString::fromLatin1(paid).toDouble() * 100.0));
        EXPECT_EQ(ShownCents(frame.TaxLabel()->text()), tax) << "a payment line changed the tax";
        // Both lines are in this balance. From $100.00, with $75.00 added and $12.34 paid, 10,000
        // + 7,500 - 1,234 leaves 16,266 cents.
        EXPECT_EQ(ShownCents(frame.BalanceLabel()->text()), *balance + added - payment)
            << "a payment line of " << paid << " did not lower the balance by its amount";
    }

    // What the editor shows, what OK keeps and what the print says agree;
    // false when the save was refused as it must be (an invoice below zero).
    bool CheckOneAndTheSame(const QString &customer, const QStringList &log, const TMethod *paidBy = nullptr)
    {
        SCOPED_TRACE(log.join(u"\n"_s).toStdString());
        TScheduledTransactionFrame &frame = *m_frame;
        const TTransactionType type = frame.TransactionType();
        // Labels and lines are read before the save, so they are what the user saw when pressing
        // OK and not something refreshed from the answer.
        const auto shownTax = ShownCents(frame.TaxLabel()->text());
        const auto shownTotal = ShownCents(frame.TotalLabel()->text());
        QList<qint64> shownLines;
        const TTransactionLineModel &lines = *frame.TransactionItems()->Lines();
        // Unused rows are skipped and a line without an amount counts as 0, so that this list
        // pairs with the kept items one for one.
        for (int row = 0; row < lines.Count(); ++row)
            if (lines.Line(row).IsUsed())
                shownLines << std::llround(lines.Line(row).Amount.value_or(0) * 100.0);

        // QuickBooks keeps no invoice below zero: refused in words, with
        // nothing of it kept beyond what a linked invoice made first holds.
        if (type == TTransactionType::Invoice && shownTotal.value_or(0) < 0) {
            // The refusal has to come as an exception that says below zero. The function then
            // returns false, since there is no record to compare or print.
            try {
                frame.SaveTransaction(nullptr, false);
                ADD_FAILURE() << "an invoice of " << *shownTotal << " cents was kept";
            } catch (const Exception &error) {
                EXPECT_TRUE(error.Message().contains(u"below zero"_s)) << error.Message().toStdString();
            }
            return false;
        }
        frame.SaveTransaction(nullptr, false);
        const QString txnId = frame.TransactionId();
        if (txnId.isEmpty()) {
            // The FAIL macro returns without a value and cannot be used in a function returning
            // bool, so the failure is recorded and the return written out.
            ADD_FAILURE() << "not saved";
            return false;
        }
        auto kept = Stored(type, txnId);
        const qint64 keptTax = kept->Cents(u"SalesTaxTotal"_s);
        const qint64 keptTotal = kept->Cents(u"TotalAmount"_s);
        QList<qint64> keptLines;
        for (int i = 0; i < kept->ItemCount(); ++i)
            keptLines << kept->ItemCents(i, u"ItemAmount"_s);
        // Compared in order, so two lines that changed places are noticed even where the totals
        // agree.
        EXPECT_EQ(shownLines, keptLines);
        EXPECT_EQ(shownTax, keptTax);
        EXPECT_EQ(shownTotal, keptTotal);
        EXPECT_EQ(kept->Cents(u"Subtotal"_s) + keptTax, keptTotal);
        // The tax is the taxable lines' sum times the rate as kept, rounded
        // once to the cent; the lines that are never taxed are not in it.
        qint64 taxable = 0, subtotalLines = 0;
        {
            // Counts used rows, which makes it the index into the kept items; row would run ahead
            // of it after an empty row. The size check below keeps the index valid if fewer items
            // were kept than shown.
            int n = 0;
            for (int row = 0; row < lines.Count(); ++row) {
                const TTransactionLine &line = lines.Line(row);
                if (!line.IsUsed())
                    continue;
                if (n < keptLines.size()) {
                    // Subtotal lines repeat amounts that other lines already hold, so they stay
                    // out of the taxable sum and are added up separately for the check of the
                    // print.
                    if (line.IsSubtotal())
                        subtotalLines += keptLines[n];
                    else if (!line.IsNeverTaxed() &&
                             kept->ItemProperty(n, u"ItemTaxCodeId"_s) == QLatin1StringView(demo::TaxCodeTaxable))
                        taxable += keptLines[n];
                }
                ++n;
            }
        }
        // Cents times ten-thousandths of a percent, over 10,000 x 100: 20,000 cents at 8.125% is
        // 20,000 x 81,250 / 1,000,000 = 1,625. Rounding once matters: two lines of 80 cents owe
        // 6.5 cents each, which rounded by line makes 14, while 160 cents together owe 13.
        EXPECT_EQ(keptTax, RoundedQuotient(taxable, PercentTenThousandths(kept->Property(u"SalesTaxPercentage"_s)), 1'000'000))
            << "taxable " << taxable << " at " << kept->Property(u"SalesTaxPercentage"_s).toStdString();
        const QString number = kept->Property(u"RefNumber"_s);
        EXPECT_FALSE(number.isEmpty());
        // The editor has to show the number the record was saved under.
        EXPECT_EQ(frame.RefNumberEdit()->text(), number);
        EXPECT_EQ(kept->Property(u"CustomerName"_s), customer);
        EXPECT_EQ(frame.CustomerPopupEdit()->text(), customer);

        // Reopened, worked out again: the same.
        frame.RefreshFromQuickBooks();
        // Forces the totals to be worked out from the lines as read back. Without it the labels
        // might merely repeat the stored totals, and a line that lost something in the round trip
        // would go unnoticed.
        frame.RecalcTotals();
        EXPECT_EQ(ShownCents(frame.TaxLabel()->text()), keptTax);
        EXPECT_EQ(ShownCents(frame.TotalLabel()->text()), keptTotal);

        // Declared outside the switch because the pages are examined after it, whichever of the
        // three forms was printed.
        std::unique_ptr<TBasePrintForm> form;
        TQBReceivedPaymentList payments;
        payments.SetConnection(m_data->GetQBConnection());
        // Pays one invoice in full: loads the payer's open invoices, puts the amount due on the
        // row with this id and leaves the other rows unpaid, saves, and then reads the payments
        // back. Populate has to come after the save, or the list would lack the new payment that
        // the print needs.
        const auto Pay = [&](const QString &invoiceId, const QString &payer, const TMethod &method) {
            TPaymentApplication application;
            application.LoadOpenInvoices(m_data->GetConnectionString(), payer);
            for (std::size_t row = 0; row < application.Rows.size(); ++row)
                if (application.Rows[row].TransactionId == invoiceId) {
                    application.Amount = application.Rows[row].AmountDue;
                    application.SetRowPayment(int(row), application.Amount);
                }
            TPaymentHeader header;
            header.ConnectionString = m_data->GetConnectionString();
            header.CustomerName = payer;
            header.PaymentMethodId = QString::fromLatin1(method.listId);
            header.TxnDate = QDate::currentDate();
            SavePaymentToQuickBooks(application, header, nullptr, nullptr, nullptr);
            payments.Populate(payer, QString(), 0, 0);
        };
        switch (type) {
        case TTransactionType::Estimate: {
            auto estimate = std::make_unique<TEstimatePrintForm>();
            estimate->PrintEstimate(txnId, nullptr, true);
            form = std::move(estimate);
            break;
        }
        case TTransactionType::WorkOrder: {
            auto order = std::make_unique<TWorkOrderPrintForm>();
            order->PrintWorkOrder(txnId, nullptr, true);
            form = std::move(order);
            break;
        }
        case TTransactionType::Invoice: {
            // Paid as Receive Payments pays it, then printed with the
            // payments as korv reads them back.
            if (paidBy && keptTotal > 0)
                Pay(txnId, customer, *paidBy);
            else
                paidBy = nullptr;
            auto invoice = std::make_unique<TInvoicePrintForm>();
            invoice->PrintInvoice(txnId, nullptr, true, paidBy ? &payments : nullptr);
            form = std::move(invoice);
            break;
        }
        }
        // Checked before Page(0) is asked for, since everything below needs a first page.
        if (form->PageCount() < 1) {
            ADD_FAILURE() << "nothing printed";
            return false;
        }
        TBasePrintPage *first = form->Page(0);
        EXPECT_EQ(first->Label("NumberLabel")->text(), number);
        EXPECT_EQ(ShownCents(first->Label("SalesTaxLabel")->text()), keptTax);
        EXPECT_EQ(ShownCents(first->Label("TotalLabel")->text()), keptTotal);
        // The printed address block has to begin with the customer's name unless the record keeps
        // no billing address.
        EXPECT_TRUE(first->Label("CustomerInfoLabel")->text().startsWith(kept->Property(u"CustomerName"_s)) ||
                    kept->Property(u"BillingAddress"_s).isEmpty())
            << first->Label("CustomerInfoLabel")->text().toStdString();
        if (type == TTransactionType::Invoice) {
            const TQBReceivedPayment *payment = TInvoicePrintForm::FindPayment(&payments, txnId);
            // Holds in both directions: a paid invoice must find its payment, and an unpaid one
            // must not be given somebody else's.
            EXPECT_EQ(payment != nullptr, paidBy != nullptr);
            const QString method = paidBy ? QString::fromLatin1(paidBy->name) : u"None"_s;
            if (payment) {
                EXPECT_EQ(payment->PaymentMethodName, method);
            }
            EXPECT_EQ(first->Label("MethodLabel")->text(), method);
        }
        QList<qint64> printedLines;
        for (int page = 0; page < form->PageCount(); ++page) {
            const QTableWidget *grid = form->Page(page)->ItemGrid();
            // Column 4 holds the printed amount. A cell that is not money counts as -1 cent, so it
            // shows up as a difference instead of being passed over.
            for (int row = 0; row < grid->rowCount(); ++row)
                printedLines << ShownCents(grid->item(row, 4)->text()).value_or(-1);
        }
        // The printed lines add up to the kept subtotal (a subtotal line
        // printed is not counted again).
        EXPECT_EQ(std::accumulate(printedLines.begin(), printedLines.end(), qint64(0)) - subtotalLines,
                  kept->Cents(u"Subtotal"_s));
        // Both lists are sorted, so this compares which amounts were printed and how often, not
        // their order on the pages.
        QList<qint64> sortedKept = keptLines;
        std::sort(sortedKept.begin(), sortedKept.end());
        std::sort(printedLines.begin(), printedLines.end());
        EXPECT_EQ(printedLines, sortedKept);
        return true;
    }
};

TEST_F(TotalsPropertyTest, WhatTheEditorShowsIsWhatIsKeptAndPrinted)
{
    // A fixed start keeps the suite's answer the same on every run;
    // KORV_PROPERTY_SEED explores from elsewhere, KORV_PROPERTY_ROUNDS further.
    bool given = false;
    // An unset or unreadable value leaves given false, and the run then starts at seed 1.
    const quint32 start = qEnvironmentVariable("KORV_PROPERTY_SEED").toUInt(&given);
    const quint32 first = given ? start : 1;
    const int rounds = qEnvironmentVariableIsSet("KORV_PROPERTY_ROUNDS") ? qEnvironmentVariableIntValue("KORV_PROPERTY_ROUNDS")
                                                                          : 40;
    // A work order is invoiced once: each of the company's is converted at most once.
    std::vector<TSource> sources(std::begin(Sources), std::end(Sources));
    // Stops after the first seed with a failure, so its log is not buried under later ones. The
    // source list and the company file carry over from seed to seed, so a seed started on its own
    // may pick differently than within a longer run.
    for (quint32 seed = first; seed < first + quint32(rounds) && !HasFailure(); ++seed) {
        std::mt19937 rng{seed};
        QStringList log{u"seed %1"_s.arg(seed)};
        // A new editor for each seed, so no lines or customer are left over; the reference below
        // is taken after the replacement.
        m_frame = std::make_unique<TScheduledTransactionFrame>(nullptr);
        m_frame->resize(700, 600);
        TScheduledTransactionFrame &frame = *m_frame;
        QString customer;
        // 0 converts one of the demo company's transactions, 1 makes a new one, and 2 makes a new
        // one that is saved and then converted.
        const int start = std::uniform_int_distribution<int>(0, 2)(rng);
        if (start == 0) {
            // A demo transaction converted as it is, or with lines added.
            const std::size_t picked = std::uniform_int_distribution<std::size_t>(0, sources.size() - 1)(rng);
            // A copy, because the erase below removes the element it came from. Estimates stay in
            // the list and can be picked again, so it does not run empty and size() - 1 stays
            // valid.
            const TSource source = sources[picked];
            if (source.type == TTransactionType::WorkOrder)
                sources.erase(sources.begin() + std::ptrdiff_t(picked));
            if (source.type == TTransactionType::Estimate)
                frame.PopulateFromEstimateId(QString::fromLatin1(source.txnId));
            else
                frame.PopulateFromWorkOrderId(QString::fromLatin1(source.txnId));
            customer = frame.CustomerPopupEdit()->text();
            log << u"opened %1 %2"_s.arg(TransactionTypeText(source.type), frame.RefNumberEdit()->text());
            // A work order can become an invoice but not a work order, so the draw is made for
            // estimates alone.
            if (source.type == TTransactionType::Estimate && Chance(rng, 50)) {
                frame.ConvertToWorkOrder(false);
                log << u"to a work order"_s;
            } else {
                frame.ConvertToInvoice(false);
                log << u"to an invoice"_s;
            }
            if (Chance(rng, 40))
                AddRandomLines(rng, log);
        } else {
            // Relies on the three transaction types having the values 0 to 2.
            const TTransactionType type = TTransactionType(std::uniform_int_distribution<int>(0, 2)(rng));
            frame.SetTransactionType(type);
            const TCustomer picked = Pick(rng, Customers, std::size(Customers));
            PickCustomer(QString::fromLatin1(picked.listId), QString::fromLatin1(picked.name));
            customer = QString::fromLatin1(picked.name);
            log << u"new %1 for %2"_s.arg(TransactionTypeText(type), customer);
            AddRandomLines(rng, log);
            // An invoice is the end of the chain and has nothing to be converted to, so it goes
            // straight to the final check.
            if (start == 2 && type != TTransactionType::Invoice) {
                // Saved first, then converted.
                if (!CheckOneAndTheSame(customer, log))
                    continue;
                // The customer and lines now come from a transaction saved a moment ago, so the
                // conversion is tested on what the editor holds after saving and reopening.
                if (type == TTransactionType::Estimate && Chance(rng, 50)) {
                    frame.ConvertToWorkOrder(false);
                    log << u"saved, to a work order"_s;
                } else {
                    frame.ConvertToInvoice(false);
                    log << u"saved, to an invoice"_s;
                }
            }
        }
        if (Chance(rng, 50))
            CheckLinesThatOweNoTax(rng, log);
        const bool pay = Chance(rng, 50);
        // Drawn even when pay is false, so that the draws stay in step whether or not the invoice
        // is paid.
        const TMethod method = Pick(rng, Methods, std::size(Methods));
        if (pay && frame.TransactionType() == TTransactionType::Invoice)
            log << u"paid by %1"_s.arg(QLatin1StringView(method.name));
        // For an estimate or a work order the method has no effect, as paying happens for invoices
        // alone. The result is not needed, since the round ends here and failures are already
        // recorded.
        CheckOneAndTheSame(customer, log, pay ? &method : nullptr);
    }
}

} // namespace
