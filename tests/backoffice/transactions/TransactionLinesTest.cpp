// The line model and the scan detector against the demo company and the
// scheduling test service.

#include "LineModelFixture.h"
#include "ibqComponents.h"
#include "uItemGroupPrice.h"
#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"
#include "uScanDetector.h"

#include <QLocale>

#include <cmath>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(ScanDetectorTest, FastKeysEndedByEnterScanAndTypingDoesNot)
{
    struct Case {
        const char *name;
        QString keys;
        std::uint32_t gap;
        bool scans;
    } cases[] = {
        {"eight keys 20 ms apart", u"12345678"_s, 20, true},
        {"eight keys 100 ms apart", u"12345678"_s, 100, false},
        {"three keys in a burst", u"123"_s, 5, false},
        {"eight keys 24 ms apart", u"12345678"_s, 24, true},
        {"eight keys 30 ms apart", u"12345678"_s, 30, false},
    };
    for (const Case &c : cases) {
        std::uint32_t now = 5000;
        TScanDetector detector([&now] { return now; });
        std::optional<QString> result;
        for (QChar key : c.keys) {
            // A scanner sends Shift before some characters; Qt gives it no text.
            EXPECT_FALSE(detector.KeyReleased(Qt::Key_Shift, QString()));
            EXPECT_FALSE(detector.KeyReleased(key.unicode(), QString(key)));
            now += c.gap;
        }
        result = detector.KeyReleased(Qt::Key_Return, u"\r"_s);
        EXPECT_EQ(result.has_value(), c.scans) << c.name;
        if (c.scans) {
            EXPECT_EQ(*result, c.keys) << c.name;
        }
        EXPECT_EQ(detector.Buffer(), u""_s) << c.name;
    }
}

TEST(ItemGroupPriceTest, ADiscountMemberTakesItsShareOffTheLineAbove)
{
    TQBInventoryItemList items;
    auto add = [&items](const char *listId, qint64 cents, double percent) {
        TQBInventoryItem *item = items.AddNew();
        item->ListID = QString::fromLatin1(listId);
        item->SalesPrice = cents;
        item->TaxRate = percent;
    };
    add("part", 1000, 0);
    add("charge", 0, 12.5);
    add("discount", 0, -10);
    TQBInventoryGroup group;
    for (auto [listId, quantity] : {std::pair{"part", 2.0}, std::pair{"charge", 1.0}, std::pair{"discount", 1.0}}) {
        TQBGroupItem *member = group.Items.AddNew();
        member->ItemListID = QString::fromLatin1(listId);
        member->Quantity = quantity;
    }
    // 20.00, then 12.5 % and -10 % of those 20.00.
    EXPECT_DOUBLE_EQ(ItemGroupPrice(&group, items), 20.0 + 2.5 - 2.0);
    EXPECT_DOUBLE_EQ(ItemGroupPrice(nullptr, items), 0.0);
}

TEST_F(LineModelTest, FillingALineFollowsItsQuantityAndPercentageLinesFollowTheLineAbove)
{
    // Quantity empty becomes 1; 3 stays 3.
    Lines().FillLine(0, Item(demo::ItemBenchTest));
    EXPECT_EQ(Line(0).Quantity, 1);
    EXPECT_EQ(*Line(0).Amount, 10.0);
    EXPECT_EQ(Line(0).DisplayRate, u"10.00"_s);
    Lines().EditQuantity(1, 3);
    Lines().FillLine(1, Item(demo::ItemBenchTest));
    EXPECT_EQ(Line(1).Quantity, 3);
    EXPECT_EQ(*Line(1).Amount, 30.0);

    // 10 % lines below a 50.00 line: both take 5.00, the second skipping
    // the first; one at the top takes 0.
    TTransactionLineModel lines(*m_data);
    lines.FillLine(0, Item(demo::ItemDisposalFee));
    EXPECT_EQ(*lines.Line(0).Amount, 0.0);
    EXPECT_EQ(lines.Line(0).DisplayRate, u"10.0%"_s);
    lines.EditQuantity(1, 5);
    lines.FillLine(1, Item(demo::ItemBenchTest));
    lines.FillLine(2, Item(demo::ItemDisposalFee));
    lines.FillLine(3, Item(demo::ItemDisposalFee));
    EXPECT_EQ(*lines.Line(2).Amount, 5.0);
    EXPECT_EQ(*lines.Line(3).Amount, 5.0);
    lines.EditQuantity(1, 3);
    EXPECT_EQ(*lines.Line(1).Amount, 30.0);
    EXPECT_EQ(*lines.Line(2).Amount, 3.0);
    EXPECT_EQ(*lines.Line(3).Amount, 3.0);
    EXPECT_FALSE(lines.flags(lines.index(2, TTransactionLineModel::QuantityColumn)) & Qt::ItemIsEditable);
    EXPECT_TRUE(lines.flags(lines.index(1, TTransactionLineModel::QuantityColumn)) & Qt::ItemIsEditable);
}

TEST_F(LineModelTest, RatesAmountsAndQuantitiesEditedAsTheUserTypesThem)
{
    using M = TTransactionLineModel;
    Lines().EditQuantity(0, 4);
    Lines().FillLine(0, Item(demo::ItemBenchTest));            // 40.00
    Lines().FillLine(1, Item(demo::ItemInstallLabor));         // a service
    Lines().FillLine(2, Item(demo::ItemAmplifier));            // an inventory part
    m_linePrompts.Warnings.clear();

    // "12.5%" on a service: kept with its decimals, a percentage of 40.00.
    ASSERT_TRUE(Lines().setData(Lines().index(1, M::DisplayRateColumn), u"12.5%"_s));
    EXPECT_EQ(Line(1).DisplayRate, u"12.5%"_s);
    EXPECT_EQ(Line(1).RatePercent, 12.5);
    EXPECT_EQ(*Line(1).Rate, 0.0);
    EXPECT_EQ(*Line(1).Amount, 5.0);
    EXPECT_TRUE(Line(1).IsPercentage());

    // Refused on an inventory part; the line stays as it was.
    EXPECT_FALSE(Lines().setData(Lines().index(2, M::DisplayRateColumn), u"12.5%"_s));
    EXPECT_EQ(Lines().LastError(), u"You cannot use a percentage with inventory items."_s);
    EXPECT_EQ(Line(2).DisplayRate, u"250.00"_s);
    EXPECT_FALSE(Lines().setData(Lines().index(0, M::DisplayRateColumn), u"abc"_s));

    // An amount on the percentage line makes it a fixed-price line.
    ASSERT_TRUE(Lines().setData(Lines().index(1, M::AmountColumn), u"8"_s));
    EXPECT_FALSE(Line(1).IsPercentage());
    EXPECT_EQ(*Line(1).Rate, 8.0);
    EXPECT_EQ(Line(1).DisplayRate, u"8.00"_s);

    // Quantity 0 shows empty; a new amount then becomes the rate.
    Lines().EditQuantity(0, 0);
    EXPECT_EQ(Lines().data(Lines().index(0, M::QuantityColumn)).toString(), u""_s);
    ASSERT_TRUE(Lines().setData(Lines().index(0, M::AmountColumn), u"7"_s));
    EXPECT_EQ(*Line(0).Rate, 7.0);

    // A price typed shows as QuickBooks keeps it, to five decimals; an empty one is 0.
    ASSERT_TRUE(Lines().setData(Lines().index(0, M::DisplayRateColumn), u"3.456"_s));
    EXPECT_EQ(Line(0).DisplayRate, u"3.456"_s);
    ASSERT_TRUE(Lines().setData(Lines().index(0, M::DisplayRateColumn), u"3.4567891"_s));
    EXPECT_EQ(Line(0).DisplayRate, u"3.45679"_s);
    EXPECT_EQ(*Line(0).Rate, 3.45679);
    ASSERT_TRUE(Lines().setData(Lines().index(0, M::DisplayRateColumn), u""_s));
    EXPECT_EQ(Line(0).DisplayRate, u"0.00"_s);
}

// The Subtotal item totals the lines above it back to the previous
// subtotal; a percentage takes its share of the line directly above, a
// subtotal included; a subtotal is neither counted again nor taxed. The
// stand-in works the same lines out alike, whatever amounts it is sent.
TEST_F(LineModelTest, ASubtotalTotalsTheLinesAboveItAndADiscountTakesItsShare)
{
    TTransactionLineModel &lines = Lines();
    lines.SetLineCount(9);
    lines.FillLine(0, Item(demo::ItemInstallLabor));   // 75.00, not taxed
    lines.FillLine(1, Item(demo::ItemRemoteStarter), 10); // 1,990.00
    lines.FillLine(2, Item(demo::ItemSubtotal));
    lines.FillLine(3, Item(demo::ItemDiscount));       // -10 %
    lines.FillLine(4, Item(demo::ItemBenchTest));      // 10.00, not taxed
    lines.FillLine(5, Item(demo::ItemSubtotal));
    lines.FillLine(6, Item(demo::ItemRushCharge));     // 12.5 % of the second subtotal, not taxed
    lines.RecalculatePercentageLines();
    QList<double> amounts;
    for (int row = 0; row < 7; ++row)
        amounts << lines.Line(row).Amount.value_or(-1);
    EXPECT_EQ(amounts, QList<double>({75.0, 1990.0, 2065.0, -206.5, 10.0, -196.5, -24.56}));
    EXPECT_EQ(lines.Line(2).Quantity, 0);
    EXPECT_TRUE(lines.Line(2).TaxCodeId.isEmpty());
    EXPECT_FALSE(lines.flags(lines.index(2, TTransactionLineModel::DisplayRateColumn)) & Qt::ItemIsEditable);
    EXPECT_DOUBLE_EQ(lines.GetSubtotal(), 1843.94);
    // Taxed: 1,990.00 - 206.50.
    EXPECT_DOUBLE_EQ(lines.GetTaxableSubtotal(), 1783.5);
    // A quantity edited above moves both subtotals and both percentages.
    lines.EditQuantity(0, 2);
    EXPECT_EQ(*lines.Line(2).Amount, 2140.0);
    EXPECT_EQ(*lines.Line(3).Amount, -214.0);
    EXPECT_EQ(*lines.Line(5).Amount, -204.0);
    EXPECT_EQ(*lines.Line(6).Amount, -25.5);

    TibqInvoice invoice;
    invoice.QBConnectionString = m_data->GetConnectionString();
    invoice.SetProperty(u"CustomerId"_s, QString::fromLatin1(demo::CustomerRivera));
    invoice.SetProperty(u"TaxItemId"_s, QString::fromLatin1(demo::ItemSalesTax));
    lines.Save(invoice, TTransactionKind::Invoice);
    // Sent with amounts of nothing: QuickBooks works those lines out itself.
    for (int n : {2, 3, 5, 6})
        invoice.SetItemCents(n, u"ItemAmount"_s, 0);
    invoice.Add();
    TibqInvoice stored;
    stored.QBConnectionString = m_data->GetConnectionString();
    stored.Get(invoice.Property(u"TxnId"_s));
    QList<qint64> kept;
    for (int n = 0; n < stored.ItemCount(); ++n)
        kept << stored.ItemCents(n, u"ItemAmount"_s);
    EXPECT_EQ(kept, QList<qint64>({15000, 199000, 214000, -21400, 1000, -20400, -2550}));
    EXPECT_EQ(stored.Property(u"Subtotal"_s), u"1910.50"_s);
    EXPECT_EQ(stored.Property(u"SalesTaxTotal"_s), u"128.76"_s);
}

TEST_F(LineModelTest, TaxCodesFollowTheItemAndTheCustomer)
{
    const QString tax = QString::fromLatin1(demo::TaxCodeTaxable), non = QString::fromLatin1(demo::TaxCodeNonTaxable);
    // No lines yet: no notice.
    Lines().SetCustomerTaxCode(tax);
    EXPECT_EQ(m_linePrompts.TaxNotices, 0);
    Lines().FillLine(0, Item(demo::ItemBenchTest));   // its own code: Non
    Lines().FillLine(1, Item(demo::ItemWireKit));     // its own code: Tax
    EXPECT_EQ(Line(0).TaxCodeName, u"Non"_s);
    EXPECT_EQ(Line(1).TaxCodeName, u"Tax"_s);
    EXPECT_DOUBLE_EQ(Lines().GetTaxableSubtotal(), 19.95);

    Lines().SetCustomerTaxCode(non);
    EXPECT_EQ(m_linePrompts.TaxNotices, 1);
    EXPECT_EQ(Line(0).TaxCodeId, non);
    EXPECT_EQ(Line(1).TaxCodeId, non);
    EXPECT_DOUBLE_EQ(Lines().GetTaxableSubtotal(), 0.0);

    // The same code again: no notice. Ticked once: never again.
    Lines().SetCustomerTaxCode(non);
    EXPECT_EQ(m_linePrompts.TaxNotices, 1);
    m_linePrompts.TickBoxes = true;
    Lines().SetCustomerTaxCode(tax);
    EXPECT_EQ(m_linePrompts.TaxNotices, 2);
    EXPECT_EQ(Settings().GetInteger(u"ShowTaxCodeChangedDialog"_s, -1), 1);
    Lines().SetCustomerTaxCode(non);
    EXPECT_EQ(m_linePrompts.TaxNotices, 2);
    Lines().SetCustomerTaxCode(tax);
    EXPECT_EQ(Line(0).TaxCodeId, non);   // the item's own non-taxable code stays
    EXPECT_EQ(Line(1).TaxCodeId, tax);
}

// Lines are written over the ones read with the transaction, place by place:
// each reference sent names the entry of the line now there, never the name
// the line before it held (the stand-in refuses a ListID and a FullName of
// two entries).
TEST_F(LineModelTest, ASavedLineNamesOnlyItsOwnEntries)
{
    const auto load = [this] {
        auto order = std::make_unique<TibqSalesOrder>();
        order->QBConnectionString = m_data->GetConnectionString();
        order->Get(QString::fromLatin1(demo::SalesOrderRivera));
        Lines().Load(*order, TTransactionKind::SalesOrder);
        return order;
    };
    const auto saveAndReload = [&](std::unique_ptr<TibqSalesOrder> order) {
        order->QBXMLVersion = u"3.0"_s;
        Lines().Save(*order, TTransactionKind::SalesOrder);
        order->Update();
        return load();
    };
    const auto line = [](const TibqSalesOrder &order, int n) {
        return QStringList{order.ItemProperty(n, u"ItemName"_s), order.ItemProperty(n, u"ItemTaxCodeName"_s),
                           order.ItemProperty(n, u"ItemClassName"_s)}.join(u'|').toStdString();
    };
    // 4301: Wire Kit (Tax), Install Labor (Non). Another item and a class in
    // the first line, another code in the second.
    auto order = load();
    Lines().FillLine(0, Item(demo::ItemBenchTest));
    Lines().SetLineClass(0, QString::fromLatin1(demo::ClassInstallAudio), u"Install:Audio"_s);
    Lines().SetLineTaxCode(1, QString::fromLatin1(demo::TaxCodeTaxable), u"Tax"_s);
    order = saveAndReload(std::move(order));
    ASSERT_EQ(order->ItemCount(), 2);
    EXPECT_EQ(line(*order, 0), "Bench Test|Non|Install:Audio");
    EXPECT_EQ(line(*order, 1), "Install Labor|Tax|");

    // The first line deleted: the second takes its place, and none of its item or class.
    Lines().DeleteLine(0);
    order = saveAndReload(std::move(order));
    ASSERT_EQ(order->ItemCount(), 1);
    EXPECT_EQ(line(*order, 0), "Install Labor|Tax|");
}

TEST_F(LineModelTest, AnItemGroupPutsItsMembersBelowItAndTheNextLinesMoveDown)
{
    Lines().FillLine(1, Item(demo::ItemWireKit));
    Lines().AddItemToLine(0, Item(demo::ItemBenchPackage));
    EXPECT_EQ(Line(0).ItemName, u"Tune-Up Package"_s);
    EXPECT_EQ(Line(1).ItemName, u"Bench Test"_s);
    EXPECT_EQ(Line(1).Quantity, 2);
    EXPECT_EQ(*Line(1).Amount, 20.0);
    EXPECT_EQ(Line(2).ItemName, u"Disposal Fee"_s);
    EXPECT_EQ(*Line(2).Amount, 2.0);
    EXPECT_EQ(Line(3).ItemName, u"Wire Kit"_s);
    // 8 lines, two members inserted and one kept free below.
    EXPECT_EQ(Lines().Count(), 11);
    EXPECT_EQ(Lines().CountItemLines(), 4);
}

TEST_F(LineModelTest, TheStockCheckCountsOtherOrdersButNotTheLoadedOne)
{
    // 6 on hand, 2 on the open work order 4101.
    Lines().FillLine(0, Item(demo::ItemAmplifier));
    Lines().FillLine(1, Item(demo::ItemAmplifier));
    Lines().EditQuantity(1, 3);
    EXPECT_TRUE(m_linePrompts.Warnings.isEmpty());
    Lines().EditQuantity(1, 5);
    ASSERT_EQ(m_linePrompts.Warnings.size(), 2);
    EXPECT_EQ(m_linePrompts.Warnings[0],
              u"You don't have sufficient quantity available to sell 6 of the item:\nAmplifier A6"_s);
    EXPECT_EQ(m_linePrompts.Warnings[1],
              u"Quantity on hand: 6\nQuantity on other Work Orders: 2\nQuantity available: 4"_s);

    // Suppressed (estimates), or turned off: nothing.
    m_linePrompts.Warnings.clear();
    Lines().SetSuppressOnHandCheck(true);
    Lines().EditQuantity(1, 9);
    Lines().SetSuppressOnHandCheck(false);
    EXPECT_TRUE(m_linePrompts.Warnings.isEmpty());
    m_linePrompts.TickBoxes = true;
    Lines().EditQuantity(1, 10);
    EXPECT_EQ(m_linePrompts.Warnings.size(), 2);
    EXPECT_FALSE(Settings().GetBoolean(u"OnHandWarning"_s, true));
    Lines().EditQuantity(1, 11);
    EXPECT_EQ(m_linePrompts.Warnings.size(), 2);
    Settings().SetBoolean(u"OnHandWarning"_s, true);

    // Only items that keep a quantity on hand warn: inventory parts and
    // assemblies. Each other kind, alone on its lines, never does.
    m_linePrompts.Warnings.clear();
    m_linePrompts.TickBoxes = false;
    const char *kinds[] = {demo::ItemBenchTest, demo::ItemWireKit, demo::ItemShopSupplies, demo::ItemSalesTax,
                           demo::ItemTaxGroup,  demo::ItemDiscount, demo::ItemSubtotal,     demo::ItemPayment,
                           demo::ItemBayLift,   demo::ItemStarterPackage, demo::ItemAmpRack};
    for (const char *kind : kinds) {
        TTransactionLineModel others(*m_data);
        others.SetPrompts(&m_linePrompts);
        others.FillLine(0, Item(kind));
        others.EditQuantity(0, 500);
        // A group's members, but for the package's remote starter (5 on hand).
        for (int row = 1; row < others.Count(); ++row)
            if (others.Line(row).IsUsed() && others.Line(row).ItemId != QString::fromLatin1(demo::ItemRemoteStarter))
                others.EditQuantity(row, 500);
    }
    // Only the assembly (1 on hand) warns.
    ASSERT_EQ(m_linePrompts.Warnings.size(), 2) << m_linePrompts.Warnings.join(u'|').toStdString();
    EXPECT_TRUE(m_linePrompts.Warnings[0].endsWith(u"Amp Rack"_s)) << m_linePrompts.Warnings[0].toStdString();

    // The work order itself: editing it up to 5 does not warn, and once
    // saved the stand-in counts its 5 on sales orders.
    m_linePrompts.Warnings.clear();
    m_linePrompts.TickBoxes = false;
    TibqSalesOrder order;
    order.QBConnectionString = m_data->GetConnectionString();
    order.Get(QString::fromLatin1(demo::SalesOrderAmplifiers));
    Lines().Load(order, TTransactionKind::SalesOrder);
    EXPECT_EQ(Lines().StockCheckList().Count(), 0);
    Lines().EditQuantity(0, 5);
    EXPECT_TRUE(m_linePrompts.Warnings.isEmpty());
    Lines().Save(order, TTransactionKind::SalesOrder);
    order.Update();
    TQBInventoryItem fresh;
    fresh.Connection = m_data->GetQBConnection();
    fresh.Refresh(QString::fromLatin1(demo::ItemAmplifier));
    EXPECT_EQ(fresh.QuantityOnSalesOrder, 5);
    TTransactionLineModel another(*m_data);
    another.SetPrompts(&m_linePrompts);
    another.FillLine(0, Item(demo::ItemAmplifier));
    another.EditQuantity(0, 2);
    EXPECT_EQ(m_linePrompts.Warnings.size(), 2);
}

TEST_F(LineModelTest, ScannedCodesFindTheItemByNameOrByTheServicesUpc)
{
    // Mapped on the scheduling service only.
    EXPECT_EQ(Lines().ScanUpc(QString::fromLatin1(demo::UpcSpeakerGrille), 0), 1);
    EXPECT_EQ(Line(0).ItemName, u"Speaker Grille"_s);
    // The same code again counts on that line.
    EXPECT_EQ(Lines().ScanUpc(QString::fromLatin1(demo::UpcSpeakerGrille), 1), 0);
    EXPECT_EQ(Line(0).Quantity, 2);
    EXPECT_EQ(*Line(0).Amount, 24.0);
    EXPECT_EQ(Lines().CountItemLines(), 1);
    // An item's name is a code too.
    EXPECT_EQ(Lines().ScanUpc(u"bench test"_s, 1), 2);
    EXPECT_EQ(Line(1).ItemName, u"Bench Test"_s);
    EXPECT_EQ(m_linePrompts.UpcsNotFound, 0);
    EXPECT_EQ(Lines().ScanUpc(u"999999999999"_s, 2), -1);
    EXPECT_EQ(m_linePrompts.UpcsNotFound, 1);
    EXPECT_FALSE(Line(2).IsUsed());
}

// The amount the editor shows and saves is the exact product of what was
// typed, rounded to cents as the company file works it out, whichever of
// quantity and rate is typed first.
TEST_F(LineModelTest, ALinesAmountIsTheExactProductOfItsQuantityAndRate)
{
    using M = TTransactionLineModel;
    const struct {
        const char16_t *quantity;
        const char16_t *rate;
        qint64 cents;
    } cases[] = {{u"0.333", u"300", 9990}, {u"1000", u"0.125", 12500}, {u"3", u"33.333", 10000}};
    for (const bool rateFirst : {false, true}) {
        TTransactionLineModel lines(*m_data);
        int row = 0;
        for (const auto &c : cases) {
            lines.FillLine(row, Item(demo::ItemInstallLabor));
            const QModelIndex quantity = lines.index(row, M::QuantityColumn), rate = lines.index(row, M::DisplayRateColumn);
            for (const QModelIndex &cell : rateFirst ? QList{rate, quantity} : QList{quantity, rate})
                ASSERT_TRUE(lines.setData(cell, QString::fromUtf16(cell == rate ? c.rate : c.quantity)));
            EXPECT_EQ(std::llround(*lines.Line(row).Amount * 100), c.cents)
                << QString::fromUtf16(c.quantity).toStdString() << " x " << QString::fromUtf16(c.rate).toStdString()
                << (rateFirst ? ", rate first" : ", quantity first");
            ++row;
        }
        TibqInvoice invoice;
        lines.Save(invoice, TTransactionKind::Invoice);
        for (int i = 0; i < row; ++i)
            EXPECT_EQ(invoice.ItemCents(i, u"ItemAmount"_s), cases[i].cents) << i << (rateFirst ? ", rate first" : "");
    }
}

TEST_F(LineModelTest, LinesCrossTheIntegratorWithDecimalsAndAPointWhateverTheLocale)
{
    // Three lines loaded give 11, the last 8 empty; an empty rate stays unset.
    TibqEstimate estimate;
    for (int i = 0; i < 3; ++i) {
        estimate.SetItemProperty(i, u"ItemId"_s, QString::fromLatin1(demo::ItemBenchTest));
        estimate.Config(u"Items[%1].Quantity=%2"_s.arg(i).arg(i + 1));
    }
    estimate.SetItemCents(0, u"ItemRate"_s, 1000);
    estimate.SetItemProperty(1, u"ItemMarkupRate"_s, u"2.5"_s);
    Lines().Load(estimate, TTransactionKind::Estimate);
    EXPECT_EQ(Lines().Count(), 11);
    EXPECT_EQ(Lines().CountItemLines(), 3);
    EXPECT_FALSE(Line(3).IsUsed());
    EXPECT_EQ(Line(2).Quantity, 3);
    EXPECT_FALSE(Line(1).Rate.has_value());
    TibqEstimate saved;
    Lines().Save(saved, TTransactionKind::Estimate);
    EXPECT_EQ(saved.ItemProperty(0, u"ItemRate"_s), u"10.00"_s);
    EXPECT_EQ(saved.ItemProperty(1, u"ItemRate"_s), u""_s);
    EXPECT_EQ(saved.ItemProperty(1, u"ItemMarkupRate"_s), u"2.5"_s);

    // An invoice under a German locale: quantities with ".", rate percents
    // with their decimals and sign, no quantity for the tax item, an empty
    // class id; the stand-in keeps them.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TTransactionLineModel lines(*m_data);
    lines.EditQuantity(0, 2);
    lines.FillLine(0, Item(demo::ItemBenchTest));
    lines.FillLine(1, Item(demo::ItemRushCharge));
    lines.FillLine(2, Item(demo::ItemDiscount));   // the company file's "10.0" discount
    lines.FillLine(3, Item(demo::ItemSalesTax));
    lines.ClearLine(4);
    ASSERT_TRUE(lines.EditAmount(4, u"5"_s));   // an amount without an item is not part of the total
    EXPECT_DOUBLE_EQ(lines.GetSubtotal(), 20.0 + 2.5 - 2.0 + *lines.Line(3).Amount);
    TibqInvoice invoice;
    invoice.QBConnectionString = m_data->GetConnectionString();
    invoice.SetProperty(u"CustomerId"_s, QString::fromLatin1(demo::CustomerAllen));
    lines.Save(invoice, TTransactionKind::Invoice);
    QLocale::setDefault(previous);
    EXPECT_EQ(invoice.ItemCount(), 4);
    EXPECT_EQ(invoice.Config(u"Items[0].Quantity"_s), u"2.00"_s);
    EXPECT_EQ(invoice.ItemProperty(1, u"ItemRatePercent"_s), u"12.5"_s);
    EXPECT_EQ(invoice.ItemProperty(2, u"ItemRatePercent"_s), u"-10"_s);
    EXPECT_EQ(invoice.Config(u"Items[3].Quantity"_s), u""_s);
    EXPECT_EQ(invoice.ItemProperty(0, u"ItemClassId"_s), u""_s);
    invoice.Add();
    TibqInvoice stored;
    stored.QBConnectionString = m_data->GetConnectionString();
    stored.Get(invoice.Property(u"TxnId"_s));
    EXPECT_EQ(stored.ItemProperty(1, u"ItemRatePercent"_s), u"12.5"_s);
    EXPECT_EQ(stored.ItemProperty(2, u"ItemRatePercent"_s), u"-10"_s);
    EXPECT_EQ(stored.Config(u"Items[0].Quantity"_s), u"2.00"_s);
}

} // namespace
