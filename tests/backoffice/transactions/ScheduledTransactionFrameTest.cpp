// The transaction header frame and the work order lookup offscreen, against
// the stand-in's demo company and the scheduling test service.

#include "ScheduledTransactionFrameFixture.h"

#include "BlockingCall.h"
#include "uCustomerAddress.h"
#include "uQBItemSalesTaxes.h"
#include "uQBSalesTaxCodes.h"

#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

TEST_F(ScheduledTransactionFrameTest, ADemoWorkOrderFillsTheHeader)
{
    TScheduledTransactionFrame &frame = *m_frame;
    EXPECT_FALSE(frame.HasContent());
    frame.PopulateFromWorkOrderId(QString::fromLatin1(demo::SalesOrderRivera));
    EXPECT_EQ(frame.TransactionId(), QString::fromLatin1(demo::SalesOrderRivera));
    EXPECT_EQ(frame.TransactionType(), TTransactionType::WorkOrder);
    EXPECT_TRUE(frame.InvoiceTypeComboBox()->isHidden());
    EXPECT_FALSE(frame.TransactionLabel()->isHidden());
    EXPECT_EQ(frame.TransactionLabel()->text(), u"Work Order"_s);
    EXPECT_EQ(frame.NumberPanel()->text(), u"W.O. No."_s);
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"4301"_s);
    EXPECT_EQ(frame.CustomerPopupEdit()->text(), u"Quinn Rivera"_s);
    EXPECT_EQ(frame.BillingAddressMemo()->toPlainText(), u"Quinn Rivera\n77 Pine St\nEugene, OR 97401\nUSA"_s);
    EXPECT_EQ(frame.ContactMemo()->toPlainText(), u"Quinn Rivera\nPhone: 541-555-0433\nFax: 541-555-0434"_s);
    EXPECT_EQ(frame.TermsComboBox()->currentText(), u"Net 30"_s);
    EXPECT_EQ(frame.SalesRepPopupEdit()->text(), u"TT"_s);
    EXPECT_EQ(frame.TaxCodePopupEdit()->text(), u"Tax"_s);
    EXPECT_EQ(frame.SalesTaxPopupEdit()->text(), u"State Tax"_s);
    EXPECT_EQ(frame.CustomerMessageComboBox()->currentText(), u"Thank you for your business."_s);
    EXPECT_EQ(frame.ClassPopupEdit()->text(), u"Install:Audio"_s);
    EXPECT_EQ(frame.PONumberEdit()->text(), u"PO-4301"_s);
    EXPECT_EQ(frame.MemoEdit()->text(), u"Wiring, customer waits"_s);
    EXPECT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);
    EXPECT_EQ(frame.TotalLabel()->text(), u"$171.40"_s);
    EXPECT_EQ(frame.TaxPercentLabel()->text(), u"(7.25%)"_s);
    EXPECT_TRUE(frame.BalanceLabel()->isHidden());
    EXPECT_EQ(frame.TransactionItems()->CountItemLines(), 2);
    EXPECT_TRUE(frame.HasContent());
    EXPECT_EQ(frame.GetSelectedCustomerId(), QString::fromLatin1(demo::CustomerRivera));
    // Totals worked out from the lines agree with QuickBooks'.
    EXPECT_DOUBLE_EQ(frame.GetBalanceDue(), 171.40);
}

TEST_F(ScheduledTransactionFrameTest, TheTypeDecidesCaptionHelpAndBalance)
{
    struct Case {
        TTransactionType type;
        const char *caption;
        int help;
        bool balance;
    };
    for (const Case &c : {Case{TTransactionType::Estimate, "Estimate No.", 79, false},
                          Case{TTransactionType::WorkOrder, "W.O. No.", 80, false},
                          Case{TTransactionType::Invoice, "Invoice No.", 81, true}}) {
        m_frame->SetTransactionType(c.type);
        EXPECT_EQ(m_frame->NumberPanel()->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(m_frame->HelpContext(), c.help);
        EXPECT_EQ(!m_frame->BalanceLabel()->isHidden(), c.balance);
        EXPECT_EQ(m_frame->TransactionLabel()->text(), TransactionTypeText(c.type));
    }
    m_frame->SetWorkOrderOnly(true);
    EXPECT_EQ(m_frame->TransactionType(), TTransactionType::WorkOrder);
    EXPECT_FALSE(m_frame->InvoiceTypeComboBox()->isEnabled());
    EXPECT_TRUE(m_frame->InvoiceTypeComboBox()->isHidden());
}

TEST_F(ScheduledTransactionFrameTest, APaidInvoiceShowsItsBalance)
{
    m_frame->PopulateFromInvoiceId(QString::fromLatin1(demo::InvoiceMilesPaid));
    EXPECT_FALSE(m_frame->BalanceLabel()->isHidden());
    EXPECT_EQ(m_frame->BalanceLabel()->text(), u"$0.00"_s);
    EXPECT_DOUBLE_EQ(m_frame->GetBalanceDue(), 0.0);
    EXPECT_EQ(m_frame->BillingAddressMemo()->toPlainText(),
              u"Morgan Miles\nMiles Marine\nDock 4\nSuite 2\nAttn: Service\nAstoria, OR 97103\nUSA"_s);
    m_frame->PopulateFromInvoiceId(QString::fromLatin1(demo::InvoiceUnpaid));
    EXPECT_DOUBLE_EQ(m_frame->GetBalanceDue(), 150.0);
}

TEST_F(ScheduledTransactionFrameTest, ANewScheduledWorkOrder)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.SetWorkOrderOnly(true);
    PickCustomer(QString::fromLatin1(demo::CustomerRivera), u"Quinn Rivera"_s);
    EXPECT_EQ(frame.CustomerPopupEdit()->text(), u"Quinn Rivera"_s);
    // The customer's whole bill-to, its country too.
    EXPECT_EQ(frame.BillingAddressMemo()->toPlainText(), u"Quinn Rivera\n77 Pine St\nEugene, OR 97401\nUSA"_s);
    EXPECT_EQ(frame.TermsComboBox()->currentText(), u"Net 30"_s);
    EXPECT_EQ(frame.SalesRepPopupEdit()->text(), u"TT"_s);
    EXPECT_EQ(frame.SalesTaxPopupEdit()->text(), u"State Tax"_s);
    AddLine(demo::ItemRemoteStarter, 1);
    AddLine(demo::ItemInstallLabor, 2);
    EXPECT_EQ(frame.TotalLabel()->text(), u"$363.43"_s);

    TSchedulerEvent event = m_data->CreateNewEvent();
    event.SetCustomField(u"EventScheduled"_s, true);
    frame.SaveTransaction(&event, true);
    const QString id = frame.TransactionId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(event.CustomField(u"WordOrderId"_s).toString(), id);
    EXPECT_EQ(event.CustomField(u"CustomerId"_s).toString(), QString::fromLatin1(demo::CustomerRivera));
    EXPECT_EQ(frame.RememberedOrder().Property(u"TxnId"_s), id);
    auto stored = Stored(TTransactionType::WorkOrder, id);
    EXPECT_EQ(stored->Property(u"CustomerName"_s), u"Quinn Rivera"_s);
    EXPECT_EQ(stored->Property(u"TermsName"_s), u"Net 30"_s);
    EXPECT_EQ(stored->Property(u"TaxItemName"_s), u"State Tax"_s);
    EXPECT_EQ(stored->ItemCount(), 2);
    // Scheduled: the memo is the appointment's text.
    EXPECT_TRUE(stored->Property(u"Memo"_s).startsWith(u"Installation scheduled for"_s));
    // The untouched address went whole; nobody was asked about the customer.
    EXPECT_EQ(AddressFromXml(stored->Property(u"BillingAddress"_s)).City, u"Eugene"_s);
    EXPECT_TRUE(m_dialogs.isEmpty());
    EXPECT_TRUE(frame.InvoiceTypeComboBox()->isHidden());

    // Off, the memo field is written.
    UpdateWorkOrdersSetting.Set(Settings(), false);
    frame.MemoEdit()->setText(u"Bring the remote"_s);
    frame.SaveTransaction(&event, false);
    EXPECT_EQ(Stored(TTransactionType::WorkOrder, id)->Property(u"Memo"_s), u"Bring the remote"_s);
}

TEST_F(ScheduledTransactionFrameTest, AnEditedAddressAndTheCustomer)
{
    struct Case {
        const char *name;
        int setting;      // "UpdateAddress" before the save
        int answer;       // the dialog's answer, when asked
        bool verify;
        bool asked;
        bool customerUpdated;
        int settingAfter;
    };
    const Case cases[] = {
        {"asked, update and remember", -1, mrYes, true, true, true, 0},
        {"asked, do not update", -1, mrCancel, false, true, false, -1},
        {"asked, do not update and remember", -1, mrCancel, true, true, false, 1},
        {"0 updates without asking", 0, mrNone, false, false, true, 0},
        {"1 never updates", 1, mrNone, false, false, false, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateAddressSetting.Set(Settings(), c.setting);
        m_dialogs.clear();
        m_answers = {c.answer};
        m_verify = c.verify;
        m_frame->PopulateFromWorkOrderId(QString::fromLatin1(demo::SalesOrderRivera));
        const QString street = u"%1 Cedar Ct"_s.arg(++n);
        // Typed over: the memo counts as edited.
        m_frame->BillingAddressMemo()->selectAll();
        m_frame->BillingAddressMemo()->insertPlainText(u"Quinn Rivera\n%1\nEugene, OR 97401\nUSA"_s.arg(street));
        m_frame->SaveTransaction(nullptr, true);
        EXPECT_EQ(m_dialogs.size(), c.asked ? 1 : 0);
        TibqCustomer customer;
        customer.QBConnectionString = m_data->GetConnectionString();
        customer.GetCustomer(QString::fromLatin1(demo::CustomerRivera));
        const TQBAddressFields stored = AddressFromXml(customer.Property(u"BillingAddress"_s));
        EXPECT_EQ(stored.Addr[1] == street, c.customerUpdated);
        if (c.customerUpdated) {
            // The same address as the order: city, state, postal code and country kept.
            EXPECT_EQ(stored, AddressFromXml(Stored(TTransactionType::WorkOrder, QString::fromLatin1(demo::SalesOrderRivera))
                                                  ->Property(u"BillingAddress"_s)));
            EXPECT_EQ(stored.Country, u"USA"_s);
        }
        EXPECT_EQ(UpdateAddressSetting.Get(Settings()), c.settingAfter);
        EXPECT_FALSE(m_frame->BillingAddressMemo()->document()->isModified());
    }
}

TEST_F(ScheduledTransactionFrameTest, TheWorkOrderSearch)
{
    TScheduledTransactionFrame &frame = *m_frame;
    int lookups = 0;
    TScheduledTransactionFrame::SetLookupRunner([&](TWorkOrderLookupForm &) {
        ++lookups;
        return int(mrCancel);
    });
    frame.PopulateFromEstimateId(QString::fromLatin1(demo::EstimateRivera));

    // Unknown: asked; No leaves the header and resets the edit.
    frame.SearchEdit()->setText(u"9999"_s);
    m_answers = {mrNo};
    frame.SearchAction()->trigger();
    EXPECT_EQ(m_dialogs, QStringList{u"The specified work order could not be found. Would you like to search existing "
                                     u"work orders?"_s});
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"4306"_s);
    EXPECT_TRUE(frame.SearchEdit()->text().isEmpty());

    // Yes opens the lookup.
    m_dialogs.clear();
    frame.SearchEdit()->setText(u"9999"_s);
    m_answers = {mrYes};
    frame.SearchAction()->trigger();
    EXPECT_EQ(lookups, 1);

    // Another error is shown by the caller, not asked about; the header stays.
    m_dialogs.clear();
    testsvc::TQBStandIn::InjectError(m_file, u"SalesOrderQueryRq"_s, 3000, u"broken"_s);
    frame.SearchEdit()->setText(u"4301"_s);
    EXPECT_THROW(frame.SearchWorkOrder(), EIBizQB);
    EXPECT_TRUE(m_dialogs.isEmpty());
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"4306"_s);
    testsvc::TQBStandIn::InjectError(m_file, u"SalesOrderQueryRq"_s, 0, QString());

    // A number that exists fills the header.
    frame.SearchEdit()->setText(u"4301"_s);
    frame.SearchAction()->trigger();
    EXPECT_EQ(frame.TransactionId(), QString::fromLatin1(demo::SalesOrderRivera));
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"4301"_s);
    EXPECT_EQ(frame.RememberedOrder().Property(u"TxnId"_s), QString::fromLatin1(demo::SalesOrderRivera));

    // No number: the lookup, whose order fills the header.
    frame.PopulateFromEstimateId(QString::fromLatin1(demo::EstimateRivera));
    TScheduledTransactionFrame::SetLookupRunner([&](TWorkOrderLookupForm &form) {
        QTableView *view = form.SalesOrderGrid()->View();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const int source = form.SalesOrderGrid()->SourceRow(row);
            if (source >= 0 && form.Model()->item(source, TWorkOrderLookupForm::RefNumberColumn)->text() == u"4301"_s)
                view->setCurrentIndex(view->model()->index(row, TWorkOrderLookupForm::CustomerNameColumn));
        }
        return int(mrOk);
    });
    frame.SearchAction()->trigger();
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"4301"_s);
    EXPECT_EQ(frame.TransactionType(), TTransactionType::WorkOrder);
}

TEST_F(ScheduledTransactionFrameTest, ConversionsRecordTheirSources)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.PopulateFromEstimateId(QString::fromLatin1(demo::EstimateRivera));
    frame.ConvertToWorkOrder(false);
    EXPECT_EQ(frame.TransactionType(), TTransactionType::WorkOrder);
    EXPECT_TRUE(frame.TransactionId().isEmpty());
    EXPECT_TRUE(frame.RefNumberEdit()->text().isEmpty());
    EXPECT_EQ(frame.DateEdit()->date(), QDate::currentDate());
    EXPECT_EQ(frame.Transaction().SourceTransactionId, QString::fromLatin1(demo::EstimateRivera));
    frame.SaveTransaction(nullptr, true);
    const QString orderId = frame.TransactionId();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(Stored(TTransactionType::WorkOrder, orderId)->ItemCount(), 1);
    frame.ConvertToInvoice(true);
    EXPECT_EQ(frame.Transaction().SourceTransactionId, orderId);
    frame.SaveTransaction(nullptr, true);
    EXPECT_EQ(m_calls.count(u"AddLinkedTransaction"_s), 2);
    auto invoice = Stored(TTransactionType::Invoice, frame.TransactionId());
    EXPECT_TRUE(invoice->QBResponseAggregate().contains(orderId));
    EXPECT_EQ(invoice->ItemCount(), 1);
    EXPECT_EQ(frame.BalanceLabel()->text(), u"$268.13"_s);
}

TEST_F(ScheduledTransactionFrameTest, ANewInvoiceShowsTheNumberQuickBooksGaveIt)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.SetTransactionType(TTransactionType::Invoice);
    PickCustomer(QString::fromLatin1(demo::CustomerJones), u"Jill Jones"_s);
    AddLine(demo::ItemX100, 1);
    ASSERT_TRUE(frame.RefNumberEdit()->text().isEmpty());
    // Saved on closing (no reload): the number is shown all the same, and a
    // second save keeps it. The demo company's highest invoice is 5206.
    frame.SaveTransaction(nullptr, false);
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"5207"_s);
    frame.SaveTransaction(nullptr, true);
    EXPECT_EQ(frame.RefNumberEdit()->text(), u"5207"_s);
    EXPECT_EQ(Stored(TTransactionType::Invoice, frame.TransactionId())->Property(u"RefNumber"_s), u"5207"_s);
}

// A name typed into the header's Tax or Customer Tax Code takes the entry it
// names (case and runs of blanks do not count), its rate shown at once; one
// that names none is refused in words before anything is saved.
TEST_F(ScheduledTransactionFrameTest, ATypedTaxNameTakesItsEntryOrIsRefused)
{
    TScheduledTransactionFrame &frame = *m_frame;
    const QString id = QString::fromLatin1(demo::SalesOrderRivera);
    frame.PopulateFromWorkOrderId(id);
    ASSERT_EQ(frame.TaxPercentLabel()->text(), u"(7.25%)"_s);
    const auto type = [](TDropDownEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const struct {
        TDropDownEdit *edit;
        const char *typed;
        const char *refusal;
    } refused[] = {
        {frame.SalesTaxPopupEdit(), "Combined Tax", "QuickBooks has no sales tax item named \"Combined Tax\""},
        {frame.TaxCodePopupEdit(), "Exempt", "QuickBooks has no tax code named \"Exempt\""},
        {frame.SalesRepPopupEdit(), "ZZ", "QuickBooks has no sales rep named \"ZZ\""},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed);
        frame.PopulateFromWorkOrderId(id);
        frame.MemoEdit()->setText(u"not to be kept"_s);
        type(c.edit, QString::fromLatin1(c.typed));
        if (c.edit == frame.SalesTaxPopupEdit()) {
            EXPECT_EQ(frame.TaxPercentLabel()->text(), u"(0.0%)"_s);
        }
        try {
            frame.SaveTransaction(nullptr, false);
            ADD_FAILURE() << "saved";
        } catch (const Exception &refusal) {
            EXPECT_TRUE(refusal.Message().startsWith(QString::fromLatin1(c.refusal))) << refusal.what();
        }
        const auto stored = Stored(TTransactionType::WorkOrder, id);
        EXPECT_EQ(stored->Property(u"Memo"_s), u"Wiring, customer waits"_s);
        EXPECT_EQ(stored->Property(u"TaxItemName"_s), u"State Tax"_s);
        EXPECT_EQ(stored->Property(u"CustomerSalesTaxName"_s), u"Tax"_s);
    }

    frame.PopulateFromWorkOrderId(id);
    type(frame.SalesTaxPopupEdit(), u"Combined Tax"_s);
    type(frame.SalesTaxPopupEdit(), u"  state   TAX "_s);
    EXPECT_EQ(frame.TaxPercentLabel()->text(), u"(7.25%)"_s);
    type(frame.TaxCodePopupEdit(), u" NON"_s);
    frame.SaveTransaction(nullptr, true);
    EXPECT_EQ(frame.SalesTaxPopupEdit()->text(), u"State Tax"_s);
    EXPECT_EQ(frame.TaxCodePopupEdit()->text(), u"Non"_s);
    const auto stored = Stored(TTransactionType::WorkOrder, id);
    EXPECT_EQ(stored->Property(u"TaxItemName"_s), u"State Tax"_s);
    EXPECT_EQ(stored->Property(u"CustomerSalesTaxName"_s), u"Non"_s);
    // The one question is the lines' tax codes, asked as for a pick.
    EXPECT_EQ(m_dialogs, QStringList{u"Changing Customer Tax Codes"_s});
}

// The editor state of an item view, which Qt keeps to itself.
struct ViewState : QTableView {
    using QAbstractItemView::State;
    using QAbstractItemView::state;
    static constexpr State Idle = NoState;
};

// An invoice made from a work order is first added linked to it, numbered
// by QuickBooks; the change that follows keeps that number.
TEST_F(ScheduledTransactionFrameTest, AnInvoiceMadeFromAWorkOrderKeepsTheNumberQuickBooksGaveIt)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.PopulateFromWorkOrderId(QString::fromLatin1(demo::WorkOrderElevenLines));
    frame.ConvertToInvoice(false);
    ASSERT_TRUE(frame.RefNumberEdit()->text().isEmpty());
    frame.SaveTransaction(nullptr, false);
    const QString number = frame.RefNumberEdit()->text();
    EXPECT_FALSE(number.isEmpty());
    auto kept = Stored(TTransactionType::Invoice, frame.TransactionId());
    EXPECT_EQ(kept->Property(u"RefNumber"_s), number);
    EXPECT_TRUE(kept->QBResponseAggregate().contains(QLatin1StringView(demo::WorkOrderElevenLines)));
    // Saved again: the same number.
    frame.SaveTransaction(nullptr, true);
    EXPECT_EQ(Stored(TTransactionType::Invoice, frame.TransactionId())->Property(u"RefNumber"_s), number);
}

// A converted estimate or work order shows, before OK, the totals worked out
// from its lines and tax item, which are the totals OK keeps: also when the
// tax rate moved after the source was stored.
TEST_F(ScheduledTransactionFrameTest, AConvertedTransactionShowsBeforeOkWhatOkKeeps)
{
    struct Case {
        const char *txnId;
        bool order;
        const char *rate, *percent, *tax, *total;
    };
    const Case cases[] = {{demo::EstimateQuinn, false, "7.25", "(7.25%)", "$3.48", "$361.48"},
                          {demo::EstimateQuinn, false, "8", "(8.0%)", "$3.84", "$361.84"},
                          {demo::WorkOrderElevenLines, true, "8", "(8.0%)", "$8.57", "$444.67"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.txnId);
        SCOPED_TRACE(c.rate);
        // The cases' rates in order: as stored, then moved.
        testsvc::TQBStandIn::RunSql(m_file, u"UPDATE lists SET body = replace(body, '<TaxRate>7.25</TaxRate>', "
                                            u"'<TaxRate>%1</TaxRate>') WHERE list_id = '%2'"_s.arg(
                                                QLatin1StringView(c.rate), QLatin1StringView(demo::ItemSalesTax)));
        m_data->GetItemSalesTaxes()->TimerExpired();
        m_frame = std::make_unique<TScheduledTransactionFrame>(nullptr);
        TScheduledTransactionFrame &frame = *m_frame;
        if (c.order)
            frame.PopulateFromWorkOrderId(QString::fromLatin1(c.txnId));
        else
            frame.PopulateFromEstimateId(QString::fromLatin1(c.txnId));
        frame.ConvertToInvoice(false);
        EXPECT_EQ(frame.TaxPercentLabel()->text(), QLatin1StringView(c.percent));
        EXPECT_EQ(frame.TaxLabel()->text(), QLatin1StringView(c.tax));
        EXPECT_EQ(frame.TotalLabel()->text(), QLatin1StringView(c.total));
        frame.SaveTransaction(nullptr, false);
        auto kept = Stored(TTransactionType::Invoice, frame.TransactionId());
        EXPECT_EQ(u"$"_s + kept->Property(u"SalesTaxTotal"_s), QLatin1StringView(c.tax));
        EXPECT_EQ(u"$"_s + kept->Property(u"TotalAmount"_s), QLatin1StringView(c.total));
    }
}

// What a line edit needs from QuickBooks is read before its editor opens:
// the edit itself, and the totals that follow it, read nothing. A Cancel of
// that read leaves the cell closed, with nothing of an editor behind.
TEST_F(ScheduledTransactionFrameTest, ALineEditReadsQuickBooksOnlyBeforeItsEditorOpens)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.PopulateFromWorkOrderId(QString::fromLatin1(demo::SalesOrderRivera));
    frame.show();
    TTransactionLineModel &lines = *frame.TransactionItems()->Lines();
    QTableView *view = frame.TransactionItems()->ItemGrid()->View();
    const auto staleLists = [this] {
        m_data->GetInventoryItems()->TimerExpired();
        m_data->GetSalesTaxCodes()->TimerExpired();
        m_data->GetItemSalesTaxes()->TimerExpired();
    };

    staleLists();
    const qsizetype before = Requests().size();
    ASSERT_TRUE(lines.setData(lines.index(1, TTransactionLineModel::QuantityColumn), u"3"_s));
    ASSERT_TRUE(lines.setData(lines.index(1, TTransactionLineModel::DisplayRateColumn), u"12.5%"_s));
    EXPECT_EQ(Requests().mid(before), QStringList());
    EXPECT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);

    const QModelIndex quantity =
        view->model()->index(frame.TransactionItems()->ItemGrid()->ViewRow(0), TTransactionLineModel::QuantityColumn);
    view->setCurrentIndex(quantity);
    const int itemQueries = RequestCount(u"ItemQueryRq"_s);
    view->edit(quantity);
    EXPECT_NE(view->indexWidget(quantity), nullptr);
    EXPECT_GT(RequestCount(u"ItemQueryRq"_s), itemQueries) << Requests().join(u'\n').toStdString();
    frame.TransactionItems()->TakeOpenCell();

    staleLists();
    HoldRequests(u"ItemQueryRq"_s);
    {
        const TBlockingCallWaiter cancel([this] {
            if (m_held)
                throw EBlockingCallAbandoned();
        });
        EXPECT_NO_THROW(view->edit(quantity));
    }
    ReleaseHeld();
    m_intercept = {};
    EXPECT_EQ(view->indexWidget(quantity), nullptr);
    EXPECT_EQ(static_cast<ViewState *>(view)->state(), ViewState::Idle);
    // The next edit opens as any.
    view->edit(quantity);
    EXPECT_NE(view->indexWidget(quantity), nullptr);
}

class WorkOrderLookupTest : public ScheduledTransactionFrameTest {};

TEST_F(WorkOrderLookupTest, OpenOrdersOfTheRange)
{
    TWorkOrderLookupForm form;
    EXPECT_EQ(form.windowTitle(), u"Work Order Lookup"_s);
    EXPECT_EQ(form.FromDateEdit()->date(), QDate::currentDate().addMonths(-1));
    QStringList numbers;
    for (int row = 0; row < form.Model()->rowCount(); ++row)
        numbers << form.Model()->item(row, TWorkOrderLookupForm::RefNumberColumn)->text();
    // Last month's: the open order; the invoiced and the closed ones are left out.
    EXPECT_TRUE(numbers.contains(u"4301"_s));
    EXPECT_FALSE(numbers.contains(u"4302"_s));
    EXPECT_FALSE(numbers.contains(u"4305"_s));
    EXPECT_TRUE(form.OkAction()->isEnabled());
    ASSERT_NE(form.GetSelectedOrder(), nullptr);

    // The row of 4301 double-clicked: OK with that order.
    QTableView *view = form.SalesOrderGrid()->View();
    int viewRow = -1;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const int source = form.SalesOrderGrid()->SourceRow(row);
        if (source >= 0 && form.Model()->item(source, TWorkOrderLookupForm::RefNumberColumn)->text() == u"4301"_s)
            viewRow = row;
    }
    ASSERT_GE(viewRow, 0);
    form.show();

    // While a refresh keeps the form disabled, a press on its grid only beeps.
    int beeps = 0;
    const auto previous = TDisabledBeep::SetBeeper([&] { ++beeps; });
    form.setEnabled(false);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    form.setEnabled(true);
    TDisabledBeep::SetBeeper(previous);
    EXPECT_EQ(beeps, 1);

    const QModelIndex cell = view->model()->index(viewRow, TWorkOrderLookupForm::CustomerNameColumn);
    view->scrollTo(cell);
    const QPoint at = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.result(), int(mrOk));
    ASSERT_NE(form.GetSelectedOrder(), nullptr);
    EXPECT_EQ(form.GetSelectedOrder()->Property(u"TxnId"_s), QString::fromLatin1(demo::SalesOrderRivera));
    EXPECT_DOUBLE_EQ(form.Model()
                         ->item(form.SalesOrderGrid()->SourceRow(viewRow), TWorkOrderLookupForm::TotalColumn)
                         ->data(Qt::DisplayRole)
                         .toDouble(),
                     171.40);

    // A range without orders: nothing to pick, OK disabled.
    form.FromDateEdit()->setDate(QDate(2001, 1, 1));
    form.ToDateEdit()->setDate(QDate(2001, 1, 31));
    form.RefreshActionExecute();
    EXPECT_EQ(form.Model()->rowCount(), 0);
    EXPECT_FALSE(form.OkAction()->isEnabled());
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.GetSelectedOrder(), nullptr);
}

// Work order 4301: Wire Kit 19.95 (Tax), labor 150.00 (Non), tax 1.45. A
// refill of the tax codes that does not finish keeps the codes last read, so
// the labor stays untaxed; typing in the box reads nothing.
TEST_F(ScheduledTransactionFrameTest, AListRefillThatDoesNotFinishKeepsTheEntriesLastRead)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.PopulateFromWorkOrderId(QString::fromLatin1(demo::SalesOrderRivera));
    ASSERT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);
    TQBSalesTaxCodeList *codes = m_data->GetSalesTaxCodes();
    ASSERT_EQ(codes->Count(), 2);
    codes->TimerExpired();
    // The user's Cancel while QuickBooks holds the read.
    CancelledThenMade(u"SalesTaxCodeQueryRq"_s, [this] { EXPECT_ANY_THROW(m_data->PopulateSalesTaxCodes()); });
    EXPECT_EQ(codes->Count(), 2);
    EXPECT_FALSE(codes->IsFresh());
    frame.RecalcTotals();
    EXPECT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);
    // A read that fails.
    testsvc::TQBStandIn::InjectError(m_file, u"SalesTaxCodeQueryRq"_s, 3000, u"broken"_s);
    EXPECT_ANY_THROW(m_data->PopulateSalesTaxCodes());
    EXPECT_EQ(codes->Count(), 2);
    EXPECT_FALSE(codes->IsFresh());
    frame.RecalcTotals();
    EXPECT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);
    EXPECT_EQ(frame.TotalLabel()->text(), u"$171.40"_s);

    // Typing reads the list once at most, not on each key, and follows the
    // codes last read when that read fails too.
    const int asked = RequestCount(u"SalesTaxCodeQueryRq"_s);
    TDropDownEdit *edit = frame.TaxCodePopupEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, u"Tax"_s);
    EXPECT_LE(RequestCount(u"SalesTaxCodeQueryRq"_s), asked + 1) << Requests().join(u'\n').toStdString();
    EXPECT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);
    QTest::keyClicks(edit, u"x"_s);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_LE(RequestCount(u"SalesTaxCodeQueryRq"_s), asked + 1) << Requests().join(u'\n').toStdString();
    EXPECT_EQ(frame.TaxLabel()->text(), u"$1.45"_s);
    testsvc::TQBStandIn::InjectError(m_file, u"SalesTaxCodeQueryRq"_s, 0, QString());
}

// A new invoice takes the customer's whole bill-to: its fifth line and its
// country too, in the editor, the file and the print.
TEST_F(ScheduledTransactionFrameTest, ANewInvoiceTakesTheWholeBillTo)
{
    TScheduledTransactionFrame &frame = *m_frame;
    frame.SetTransactionType(TTransactionType::Invoice);
    PickCustomer(QString::fromLatin1(demo::CustomerMiles), u"Morgan Miles"_s);
    const QString shown = u"Morgan Miles\nMiles Marine\nDock 4\nSuite 2\nAttn: Service\nAstoria, OR 97103\nUSA"_s;
    EXPECT_EQ(frame.BillingAddressMemo()->toPlainText(), shown);
    AddLine(demo::ItemInstallLabor, 1);
    frame.SaveTransaction(nullptr, true);
    const TQBAddressFields kept =
        AddressFromXml(Stored(TTransactionType::Invoice, frame.TransactionId())->Property(u"BillingAddress"_s));
    EXPECT_EQ(kept.Addr[4], u"Attn: Service"_s);
    EXPECT_EQ(kept.Country, u"USA"_s);
    EXPECT_EQ(kept.City, u"Astoria"_s);
    EXPECT_EQ(frame.BillingAddressMemo()->toPlainText(), shown);
}

// The terms box is measured by its entries, not once while it was empty:
// the size it asks for shows its longest entry whole.
TEST_F(ScheduledTransactionFrameTest, TheTermsBoxShowsItsLongestEntryWhole)
{
    TScheduledTransactionFrame &frame = *m_frame;
    QComboBox *terms = frame.TermsComboBox();
    // Shown and laid out before any customer gives the box an entry.
    frame.show();
    QCoreApplication::sendPostedEvents();
    ASSERT_GT(terms->width(), 0);
    PickCustomer(QString::fromLatin1(demo::CustomerRivera), u"Quinn Rivera"_s);
    terms->showPopup();
    terms->hidePopup();
    const int entry = terms->findText(u"Due on receipt"_s);
    ASSERT_GE(entry, 0);
    terms->setCurrentIndex(entry);
    QStyleOptionComboBox option;
    option.initFrom(terms);
    option.currentText = terms->currentText();
    option.rect = QRect(QPoint(), terms->sizeHint());
    const QRect field = terms->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, terms);
    EXPECT_GE(field.width(), terms->fontMetrics().horizontalAdvance(u"Due on receipt"_s));
}

} // namespace
