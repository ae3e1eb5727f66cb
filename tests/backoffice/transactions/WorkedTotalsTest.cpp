// Invoices whose figures were worked out by hand from the accounting
// program's rules, each with its working beside it: the editor before OK,
// what the company file keeps after it, the print, and the stand-in given
// the same lines by a plain qbXML request of its own must all say them.
// Unlike the totals property test, nothing here compares korv with the
// stand-in: a mistake both make fails.

#include "ScheduledTransactionFrameFixture.h"
#include "ShownCents.h"

#include "PdfText.h"
#include "QBStandIn.h"
#include "XmlTree.h"
#include "fBasePrintPage.h"
#include "fInvoicePrint.h"
#include "uQBConnection.h"
#include "uQBRequest.h"
#include "widgets/PrintingSystem.h"

#include <QTableWidget>
#include <QUuid>

using korv::test::ShownCents;

namespace {


struct TWorkedLine {
    const char *item;
    const char *quantity = nullptr; // typed into Quantity; nullptr: as the item fills it
    const char *rate = nullptr;     // typed into Rate: a price, or a percentage ending in "%"
    const char *amount = nullptr;   // typed into Amount
    const char *taxCode = nullptr;  // a tax code picked on the line by hand
};

struct TWorkedCase {
    const char *name;
    const char *taxRate; // State Tax's rate in the company file
    std::vector<TWorkedLine> lines;
    qint64 subtotal, tax, total; // cents, by hand
    const char *percentShown;
    const char *working;
};

// A case in a test's name and output by its name alone.
void PrintTo(const TWorkedCase &c, std::ostream *os)
{
    *os << c.name;
}

const char *const TaxCode = demo::TaxCodeTaxable;
const char *const NonCode = demo::TaxCodeNonTaxable;

// Quinn Rivera: tax code Tax, tax item State Tax. Tax is the taxable lines'
// sum times the rate, rounded once to the cent, halves away from zero;
// the total is the lines' sum (a subtotal line not counted again) plus tax.
const TWorkedCase WorkedCases[] = {
    {"ItemWithoutCodeTakesTheCustomers", "7.25",
     {{demo::ItemWireKit, "1", "19.95"}, {demo::ItemOrphanKit, "1", "5.00"}},
     2495, 181, 2676, "(7.25%)",
     "Wire Kit 19.95 (Tax) + Orphan Kit 5.00 (no code: the customer's Tax) = 24.95 taxable; "
     "24.95 x 7.25% = 1.808875 -> 1.81; 24.95 + 1.81 = 26.76"},
    {"PaymentLowersWhatIsOwed", "7.25",
     {{demo::ItemAmplifier, "1", "250.00"}, {demo::ItemPayment, nullptr, nullptr, "50.00"}},
     20000, 1813, 21813, "(7.25%)",
     "Amplifier 250.00 (Tax), Deposit 50.00 kept as -50.00 (never taxed): lines 200.00; "
     "250.00 x 7.25% = 18.125 -> 18.13; 200.00 + 18.13 = 218.13"},
    {"ThreeDecimalRateTaxedAsKept", "8.125",
     {{demo::ItemAmplifier, "2", "250.00"}},
     50000, 4063, 54063, "(8.125%)",
     "2 x 250.00 = 500.00; 500.00 x 8.125% = 40.625 -> 40.63 (not 8.13%: 40.65); 540.63"},
    {"NegativeLineLowersTheTaxable", "7.25",
     {{demo::ItemAmplifier, "1", "250.00"}, {demo::ItemTradeIn, "1", "-25.00"}},
     22500, 1631, 24131, "(7.25%)",
     "250.00 - 25.00 (Trade-In, Tax) = 225.00 taxable; 225.00 x 7.25% = 16.3125 -> 16.31; 241.31"},
    {"PercentageAfterSubtotal", "7.25",
     {{demo::ItemWireKit, "2", "19.95"}, {demo::ItemInstallLabor, "1", "75.00"}, {demo::ItemSubtotal},
      {demo::ItemCoupon}},
     10341, 206, 10547, "(7.25%)",
     "2 x 19.95 = 39.90 (Tax) + 75.00 (Non) = subtotal 114.90; Coupon -10% of 114.90 = -11.49 (Tax); "
     "lines 39.90 + 75.00 - 11.49 = 103.41; taxable 39.90 - 11.49 = 28.41 x 7.25% = 2.059725 -> 2.06; 105.47"},
    {"TaxGroupLineChargesItsMembersRates", "7.25",
     {{demo::ItemAmplifier, "1", "250.00"}, {demo::ItemTaxGroup}},
     26813, 1813, 28626, "(7.25%)",
     "Combined Tax = State Tax 7.25% of the line above: 250.00 x 7.25% = 18.125 -> 18.13 (never taxed); "
     "lines 268.13; tax 250.00 x 7.25% = 18.13; 286.26"},
    {"SalesTaxItemLine", "7.25",
     {{demo::ItemWireKit, "1", "19.95"}, {demo::ItemSalesTax}},
     2140, 145, 2285, "(7.25%)",
     "State Tax line: 19.95 x 7.25% = 1.446375 -> 1.45 (never taxed); lines 21.40; tax 19.95 -> 1.45; 22.85"},
    {"HalfACentOfTaxRoundsUp", "7.25",
     {{demo::ItemSpeakerGrille, "1", "10.00"}},
     1000, 73, 1073, "(7.25%)",
     "10.00 x 7.25% = 0.725 -> 0.73; 10.73"},
    {"LineTaxCodeSetByHand", "7.25",
     {{demo::ItemWireKit, "1", "19.95", nullptr, NonCode}, {demo::ItemInstallLabor, "1", "40.00", nullptr, TaxCode}},
     5995, 290, 6285, "(7.25%)",
     "Wire Kit set Non, Install Labor set Tax: taxable 40.00 x 7.25% = 2.90; 59.95 + 2.90 = 62.85"},
    {"ThreeDecimalPercentageLine", "7.25",
     {{demo::ItemAmplifier, "1", "250.00"}, {demo::ItemCoupon, nullptr, "-12.125%"}},
     21969, 1593, 23562, "(7.25%)",
     "-12.125% of 250.00 = -30.3125 -> -30.31 (Tax); taxable 219.69 x 7.25% = 15.927525 -> 15.93; 235.62"},
    {"HalvesInQuantities", "7.25",
     {{demo::ItemInstallLabor, "1.5", "75.00"}, {demo::ItemWireKit, "0.5", "19.95"}},
     12248, 72, 12320, "(7.25%)",
     "1.5 x 75.00 = 112.50 (Non); 0.5 x 19.95 = 9.975 -> 9.98 (Tax); taxable 9.98 x 7.25% = 0.72355 -> 0.72; "
     "122.48 + 0.72 = 123.20"},
};

class WorkedTotalsTest : public ScheduledTransactionFrameTest, public ::testing::WithParamInterface<TWorkedCase> {
protected:
    void SetUp() override
    {
        ScheduledTransactionFrameTest::SetUp();
        Settings().SetInteger(u"PrintPrices"_s, 0);
        // The print previewed goes to a PDF, to be read back.
        m_pdf = Folders().root + u"/worked-%1.pdf"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        PrintingSeams().Preview = [this](TReportLink &link, TPreviewWindowStyle) {
            TComponentPrinter printer;
            printer.ExportToPdf(link, m_pdf);
        };
    }
    void TearDown() override
    {
        PrintingSeams() = {};
        ScheduledTransactionFrameTest::TearDown();
    }

    void SetStateTaxRate(const QString &rate)
    {
        testsvc::TQBStandIn::RunSql(
            m_file, u"UPDATE lists SET body = replace(body, '<TaxRate>7.25</TaxRate>', '<TaxRate>%1</TaxRate>') "
                    "WHERE list_id = '%2';"_s.arg(rate, QLatin1StringView(demo::ItemSalesTax)));
    }

    QString m_pdf;

    // The same lines given to the stand-in by a qbXML request of the test's
    // own: item, quantity, rate, percentage or amount as typed, a tax code
    // only where one was picked; the rest is the stand-in's to work out.
    struct TKept {
        qint64 subtotal = -1, tax = -1, total = -1;
    };
    TKept StandInTotals(const TWorkedCase &c)
    {
        QString lines;
        for (const TWorkedLine &line : c.lines) {
            lines += u"<InvoiceLineAdd><ItemRef><ListID>%1</ListID></ItemRef>"_s.arg(QLatin1StringView(line.item));
            if (line.quantity)
                lines += u"<Quantity>%1</Quantity>"_s.arg(QLatin1StringView(line.quantity));
            const QString rate = line.rate ? QString::fromLatin1(line.rate) : QString();
            if (rate.endsWith(u'%'))
                lines += u"<RatePercent>%1</RatePercent>"_s.arg(rate.chopped(1));
            else if (!rate.isEmpty())
                lines += u"<Rate>%1</Rate>"_s.arg(rate);
            else if (line.item == std::string_view(demo::ItemCoupon))
                lines += u"<RatePercent>-10</RatePercent>"_s; // the item's own percentage
            if (line.amount)
                lines += u"<Amount>%1</Amount>"_s.arg(QLatin1StringView(line.amount));
            if (line.taxCode)
                lines += u"<SalesTaxCodeRef><ListID>%1</ListID></SalesTaxCodeRef>"_s.arg(QLatin1StringView(line.taxCode));
            lines += u"</InvoiceLineAdd>"_s;
        }
        const QString request = QBRequestText(
            u"4.1"_s, u"<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                      "<ItemSalesTaxRef><ListID>%2</ListID></ItemSalesTaxRef>%3</InvoiceAdd></InvoiceAddRq>"_s
                          .arg(QLatin1StringView(demo::CustomerRivera), QLatin1StringView(demo::ItemSalesTax), lines));
        TKept kept;
        QBWalkResponse(QBSendRequest(*m_data->GetQBConnection(), u"4.1"_s, request), u"InvoiceAddRs"_s,
                       [](const QString &name) { return name == u"InvoiceRet"_s; },
                       [&kept](const TXmlNode &ret) {
                           kept.subtotal = ShownCents(ret.ChildText(u"Subtotal"_s)).value_or(-1);
                           kept.tax = ShownCents(ret.ChildText(u"SalesTaxTotal"_s)).value_or(-1);
                           kept.total = ShownCents(ret.ChildText(u"TotalAmount"_s)).value_or(-1);
                       });
        return kept;
    }
};

TEST_P(WorkedTotalsTest, EditorFilePrintAndStandInSayTheWorkedFigures)
{
    const TWorkedCase &c = GetParam();
    SCOPED_TRACE(c.working);
    SetStateTaxRate(QString::fromLatin1(c.taxRate));

    // The stand-in on its own.
    const TKept alone = StandInTotals(c);
    EXPECT_EQ(alone.subtotal, c.subtotal) << "stand-in";
    EXPECT_EQ(alone.tax, c.tax) << "stand-in";
    EXPECT_EQ(alone.total, c.total) << "stand-in";

    // The editor, as a user fills it.
    TScheduledTransactionFrame &frame = *m_frame;
    frame.SetTransactionType(TTransactionType::Invoice);
    PickCustomer(QString::fromLatin1(demo::CustomerRivera), u"Quinn Rivera"_s);
    TTransactionLineModel &lines = *frame.TransactionItems()->Lines();
    for (const TWorkedLine &line : c.lines) {
        SCOPED_TRACE(line.item);
        const TQBInventoryItem *item = lines.CachedItem(QString::fromLatin1(line.item));
        ASSERT_NE(item, nullptr);
        const int row = FirstFreeRow(lines);
        lines.AddItemToLine(row, *item);
        if (line.quantity) {
            ASSERT_TRUE(lines.setData(lines.index(row, TTransactionLineModel::QuantityColumn), QString::fromLatin1(line.quantity)));
        }
        if (line.rate) {
            ASSERT_TRUE(lines.setData(lines.index(row, TTransactionLineModel::DisplayRateColumn), QString::fromLatin1(line.rate)))
                << lines.LastError().toStdString();
        }
        if (line.amount) {
            ASSERT_TRUE(lines.setData(lines.index(row, TTransactionLineModel::AmountColumn), QString::fromLatin1(line.amount)));
        }
        if (line.taxCode) {
            const bool taxable = line.taxCode == std::string_view(TaxCode);
            lines.SetLineTaxCode(row, QString::fromLatin1(line.taxCode), taxable ? u"Tax"_s : u"Non"_s);
        }
    }
    EXPECT_EQ(frame.TaxPercentLabel()->text(), QString::fromLatin1(c.percentShown));
    EXPECT_EQ(ShownCents(frame.TaxLabel()->text()), c.tax) << "editor";
    EXPECT_EQ(ShownCents(frame.TotalLabel()->text()), c.total) << "editor";
    EXPECT_EQ(ShownCents(frame.BalanceLabel()->text()), c.total) << "editor";

    // OK: what the file keeps.
    frame.SaveTransaction(nullptr, true);
    const QString txnId = frame.TransactionId();
    ASSERT_FALSE(txnId.isEmpty());
    auto kept = Stored(TTransactionType::Invoice, txnId);
    EXPECT_EQ(kept->Cents(u"Subtotal"_s), c.subtotal) << "kept";
    EXPECT_EQ(kept->Cents(u"SalesTaxTotal"_s), c.tax) << "kept";
    EXPECT_EQ(kept->Cents(u"TotalAmount"_s), c.total) << "kept";
    EXPECT_EQ(kept->Cents(u"BalanceRemaining"_s), c.total) << "kept";
    // Reopened after OK: the same, at the rate used.
    EXPECT_EQ(frame.TaxPercentLabel()->text(), QString::fromLatin1(c.percentShown));
    EXPECT_EQ(ShownCents(frame.TaxLabel()->text()), c.tax) << "after OK";
    EXPECT_EQ(ShownCents(frame.TotalLabel()->text()), c.total) << "after OK";

    // The print.
    TInvoicePrintForm invoice;
    invoice.PrintInvoice(txnId, nullptr, true, nullptr);
    ASSERT_GE(invoice.PageCount(), 1);
    TBasePrintPage *first = invoice.Page(0);
    EXPECT_EQ(ShownCents(first->Label("SalesTaxLabel")->text()), c.tax) << "print";
    EXPECT_EQ(ShownCents(first->Label("TotalLabel")->text()), c.total) << "print";
    // Read back from the PDF: the same figures on the page.
    const auto text = test::PdfText(m_pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    for (const QLabel *label : {first->Label("SalesTaxLabel"), first->Label("TotalLabel")})
        EXPECT_TRUE(text->contains(label->text())) << label->text().toStdString() << " not in\n" << text->toStdString();
}

INSTANTIATE_TEST_SUITE_P(ByHand, WorkedTotalsTest, ::testing::ValuesIn(WorkedCases),
                         [](const ::testing::TestParamInfo<TWorkedCase> &info) { return std::string(info.param.name); });

// The rate changed in the company file while the editor is open: OK keeps
// the tax at the new rate, and the editor then shows what was kept with the
// rate that was used.
TEST_F(ScheduledTransactionFrameTest, AfterOkTheTaxShownIsAtTheRateUsed)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.SetTransactionType(TTransactionType::Invoice);
    PickCustomer(QString::fromLatin1(demo::CustomerRivera), u"Quinn Rivera"_s);
    AddLine(demo::ItemAmplifier, 2);
    ASSERT_EQ(frame.TaxPercentLabel()->text(), u"(7.25%)"_s);
    ASSERT_EQ(frame.TaxLabel()->text(), u"$36.25"_s);
    testsvc::TQBStandIn::RunSql(m_file, u"UPDATE lists SET body = replace(body, '<TaxRate>7.25</TaxRate>', "
                                        "'<TaxRate>8.125</TaxRate>') WHERE list_id = '%1';"_s
                                            .arg(QLatin1StringView(demo::ItemSalesTax)));
    frame.SaveTransaction(nullptr, true);
    // 500.00 x 8.125% = 40.625 -> 40.63
    EXPECT_EQ(Stored(TTransactionType::Invoice, frame.TransactionId())->Cents(u"SalesTaxTotal"_s), 4063);
    EXPECT_EQ(frame.TaxPercentLabel()->text(), u"(8.125%)"_s);
    EXPECT_EQ(frame.TaxLabel()->text(), u"$40.63"_s);
    frame.RecalcTotals();
    EXPECT_EQ(frame.TaxLabel()->text(), u"$40.63"_s);
    EXPECT_EQ(frame.TotalLabel()->text(), u"$540.63"_s);
}

} // namespace
