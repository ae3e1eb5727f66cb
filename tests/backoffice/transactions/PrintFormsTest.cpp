// The printed work orders, invoices and quotes against the demo company,
// printed to PDF through the printing seams and read back as text.

#include "PdfText.h"
#include "QBDemoCompany.h"
#include "QBStandIn.h"
#include "SampleData.h"
#include "SchedulingFixture.h"
#include "TestApplicationData.h"
#include "TestEnvironment.h"
#include "dmScheduling.h"
#include "fBasePrintPage.h"
#include "fEstimatePrint.h"
#include "fInvoicePrint.h"
#include "fInvoicePrintPage.h"
#include "fWorkOrderPrint.h"
#include "ibqComponents.h"
#include "ibqTransport.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uQBReceivedPayments.h"
#include "uReportOutput.h"
#include "uSettingKeys.h"
#include "widgets/PrintingSystem.h"
#include "widgets/TaskDialog.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPrinter>
#include <QTableWidget>
#include <QUuid>

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
namespace qbdemo = korv::testsvc::qbdemo;

namespace {

// Fills in just the id and the name; the other fields keep their defaults. The result is a
// unique_ptr because kxEmployeeArray takes the employee over in Add.
std::unique_ptr<kxEmployee> Employee(const QString &id, const QString &name)
{
    auto employee = std::make_unique<kxEmployee>();
    employee->EmployeeId = id;
    employee->Name = name;
    return employee;
}

// Runs the print forms against a seeded company file and an in-process server. A form reads its
// transaction through the transport, builds its pages as widgets, then calls one of two printing
// seams: PrintDialog for a direct print, Preview for a preview. Both write to m_pdf, so a test can
// check the page widgets first and then the text of the PDF. Seams, key state and server are
// shared by the whole process, so SetUp installs them and TearDown puts them back.
class PrintFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxScheduling_Intf_Initialize();
        // Start from default seams, so nothing set by an earlier test stays in force, then answer
        // the connection check without touching the network.
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        m_app = test::MakeApplicationData();

        // A fresh UUID gives each test its own company file, so transactions added by one test do
        // not show up in another.
        m_file = test::Folders().root + u"/print-%1.qbw"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        testsvc::TQBStandIn::SeedDemoCompany(m_file);
        testsvc::TQBStandIn::ResetKeptConnection();
        // Each request frame is decoded, served and encoded again within this process; the forms
        // go through the real transport code up to this point.
        ibqTransport::SetLocalServer([](const QByteArray &frame) {
            return testsvc::TQBStandIn::EncodeReply(
                testsvc::TQBStandIn::Serve(testsvc::TQBStandIn::DecodeRequest(frame)));
        });
        // The company file is set before TSchedulingData is created from the same context; tests
        // later take their connection string from m_data.
        QBFileNameSetting.Set(Settings(), m_file);
        // With -1 an invoice asks by dialog whether to print prices, unless Shift or Ctrl decides.
        // Tests that want no dialog set a key state or another value.
        Settings().SetInteger(u"PrintPrices"_s, -1);
        LogoFileNameSetting.Set(Settings(), QString());
        m_data = std::make_unique<TSchedulingData>(*m_app->GetContext(), TSchedulingData::TOptions{});
        m_data->SetPrompts(&m_prompts);

        m_pdf = test::Folders().root + u"/print-%1.pdf"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        // Stands in for the printer dialog. The document name is read first, then the printer is
        // turned to the PDF file; returning true means the user accepted, so the form goes on
        // printing.
        PrintingSeams().PrintDialog = [this](QPrinter &printer) {
            ++m_printed;
            m_documentName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            return true;
        };
        // Stands in for the preview window: it exports the link to the same PDF and keeps the
        // caption and centre header. Without a print style the header is kept as empty.
        PrintingSeams().Preview = [this](TReportLink &link, TPreviewWindowStyle) {
            ++m_previewed;
            m_documentName = link.DocumentCaption();
            m_previewHeader = link.CurrentPrintStyle() ? link.CurrentPrintStyle()->PageHeader().CenterText : QString();
            link.ComponentPrinter()->ExportToPdf(link, m_pdf);
        };
        // Every dialog is logged as "instruction|content" and answered from the front of
        // m_answers. When the queue is empty the answer is a plain OK, so a dialog that a test did
        // not expect does not block it but still shows in m_dialogs.
        m_answerer = std::make_unique<ScopedTaskDialogAnswerer>(
            [this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
                m_dialogs << dialog.Instruction() + u'|' + dialog.Content();
                if (m_answers.empty())
                    return TaskDialogResult{mrOk, -1, -1, false};
                TaskDialogResult answer = m_answers.front();
                m_answers.pop_front();
                return answer;
            });
    }
    void TearDown() override
    {
        // The answerer and the seams hold lambdas that capture this fixture, so they must be gone
        // before it is destroyed.
        m_answerer.reset();
        TBasePrintForm::SetKeyState({});
        PrintingSeams() = {};
        // m_data was built on the context owned by m_app, so it has to go first.
        m_data.reset();
        m_app.reset();
        ApplicationDataSeams() = {};
        ibqTransport::SetLocalServer({});
        testsvc::TQBStandIn::ResetKeptConnection();
        // A test that printed nothing has no PDF; remove then just returns false.
        QFile::remove(m_pdf);
    }

    // The reference points into the context of m_app and is valid only between SetUp and the reset
    // in TearDown.
    TqelSettings &Settings() { return *m_app->GetContext()->GetSettings(); }

    // A scheduled appointment of 9:00 to 11:30 on bay 1 with a vehicle.
    TSchedulerEvent ScheduledEvent()
    {
        TSchedulerStorage &storage = m_data->SchedulerStorage();
        // The bay is added once, so a second call in the same test does not create a duplicate
        // resource.
        if (!storage.FindResource(1)) {
            TSchedulerResource bay;
            bay.ResourceID = 1;
            bay.Name = u"Bay One"_s;
            storage.AddResource(bay);
        }
        TSchedulerEvent event = storage.NewEvent();
        event.Caption = u"Remote start and grilles"_s;
        event.Location = u"Customer waits"_s;
        // Message and the custom field Notes are separate sources; the work order prints them
        // together in NotesLabel, Message first.
        event.Message = u"Keys in the box"_s;
        event.Start = ToDateTime(QDateTime(QDate(2010, 6, 1), QTime(9, 0)));
        event.Finish = ToDateTime(QDateTime(QDate(2010, 6, 1), QTime(11, 30)));
        // The event carries just the id 1; the name "Bay One" on the print comes from the resource
        // added above.
        event.SetResourceIds({1});
        // A set InstallId is what makes IsEventScheduled accept the event, and so lets the
        // appointment panel appear.
        event.SetCustomField(u"InstallId"_s, 77);
        event.SetCustomField(u"Make"_s, u"Ford"_s);
        event.SetCustomField(u"Model"_s, u"F-150"_s);
        event.SetCustomField(u"Year"_s, 2008);
        event.SetCustomField(u"Color"_s, u"Red"_s);
        event.SetCustomField(u"VINNumber"_s, u"1FTRW14W88FA00001"_s);
        event.SetCustomField(u"RONumber"_s, u"RO-9"_s);
        event.SetCustomField(u"Notes"_s, u"Scratch on the hood"_s);
        return event;
    }

    // The PDF's pages as text; nothing without pdftotext.
    std::optional<QStringList> PdfPages()
    {
        const auto text = test::PdfText(m_pdf);
        if (!text)
            return std::nullopt;
        // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
        // rest. Dropping that rest leaves the two real pages.
        QStringList pages = text->split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // Reads a grid cell by row and column: 0 is the item, 1 the description, 2 the quantity, 3 the
    // rate and 4 the amount. A cell without an item reads as empty, the same as one with empty
    // text.
    static QString Cell(TBasePrintPage *page, int row, int column)
    {
        const QTableWidgetItem *item = page->ItemGrid()->item(row, column);
        return item ? item->text() : QString();
    }

    std::unique_ptr<IApplicationServices> m_app;
    std::unique_ptr<TSchedulingData> m_data;
    // Given to m_data by address. It is declared after m_data and would be destroyed before it, so
    // TearDown must reset m_data explicitly.
    test::TFakeSchedulingPrompts m_prompts;
    QString m_file;
    // One path for all prints of a test: a later print replaces the PDF of an earlier one.
    QString m_pdf;
    int m_printed = 0;
    int m_previewed = 0;
    QString m_documentName;
    // Starts as "unset" so that a test for an empty header passes only once the preview has really
    // stored one.
    QString m_previewHeader = u"unset"_s;
    std::unique_ptr<ScopedTaskDialogAnswerer> m_answerer;
    QStringList m_dialogs;
    // Answers are taken in the order they were pushed, one for each dialog shown.
    std::deque<TaskDialogResult> m_answers;
};

TEST_F(PrintFormsTest, ElevenLinesPrintTwoPagesEachSortedByItem)
{
    // The module's list belongs to another appointment edited before.
    m_data->GetCurrentInstallers()->Add(Employee(QString::fromLatin1(qbdemo::EmployeeTech), u"Tom Tech"_s));
    // Passed to the form explicitly; these names must be printed instead of the module's own list,
    // which holds Tom Tech.
    kxEmployeeArray technicians;
    technicians.Add(Employee(u"80000041-1262304000"_s, u"Ana Installer"_s));
    technicians.Add(Employee(QString::fromLatin1(qbdemo::EmployeeFitter), u"Will Fitter"_s));
    const TSchedulerEvent event = ScheduledEvent();

    TWorkOrderPrintForm form;
    // The false asks for a direct print, so the PrintDialog seam is called and not Preview.
    form.PrintWorkOrder(QString::fromLatin1(qbdemo::WorkOrderElevenLines), &event, false, &technicians);
    EXPECT_EQ(m_printed, 1);
    // A page holds ten lines, so eleven make two pages of 10 and 1. This is an ASSERT because the
    // page pointers below depend on it.
    ASSERT_EQ(form.PageCount(), 2);
    TBasePrintPage *first = form.Page(0);
    EXPECT_EQ(first->ItemGrid()->rowCount(), 10);
    EXPECT_EQ(form.Page(1)->ItemGrid()->rowCount(), 1);
    // The first ten lines by Item; one item's lines in the transaction's order.
    QStringList rows;
    // Item and description are joined, so the comparison covers both the sort by item and the
    // order kept within one item.
    for (int row = 0; row < 10; ++row)
        rows << Cell(first, row, 0) + u'|' + Cell(first, row, 1);
    EXPECT_EQ(rows, QStringList({u"Bench Test|Bench test of a unit"_s, u"Bench Test|Bench test of the old amplifier"_s,
                                 u"Fuse Check|Fuse and relay check"_s, u"Install Labor|Installation labor, per hour"_s,
                                 u"Install Labor|Final check"_s, u"Loyalty Discount|Returning customer"_s,
                                 u"Orphan Kit|Under a retired parent"_s, u"Speaker Grille|Grille, front doors"_s,
                                 u"Speaker Grille|Grille, rear deck"_s, u"Wire Kit|Wiring kit"_s}));
    // The discount says its percentage and no quantity.
    EXPECT_EQ(Cell(first, 5, 2), u""_s);
    // For a discount the rate column shows the percentage, while the amount column still shows
    // money, here -4.80.
    EXPECT_EQ(Cell(first, 5, 3), u"-10.0%"_s);
    EXPECT_EQ(Cell(first, 5, 4), u"-4.80"_s);
    // The eleventh line in sorted order stands alone in row 0 of the second page.
    EXPECT_EQ(Cell(form.Page(1), 0, 1), u"Second fuse block"_s);
    EXPECT_EQ(first->Label("TechniciansLabel")->text(), u"Technicians: Ana Installer, Will Fitter"_s);
    // Address lines are joined with CRLF, the name first and the country last.
    EXPECT_EQ(first->Label("CustomerInfoLabel")->text(),
              u"Quinn Printer\r\nHarbour Tower, Unit 4\r\nAttn: Service Desk\r\n88 Dock Road\r\n"
              "Vancouver, BC V6B 1A1\r\nCanada"_s);
    EXPECT_EQ(first->Label("VehicleLabel")->text(), u"2008 Ford F-150"_s);
    EXPECT_EQ(first->Label("BaysLabel")->text(), u"Bay One"_s);
    EXPECT_EQ(first->Label("NotesLabel")->text(), u"Keys in the box\r\nScratch on the hood"_s);
    // isVisibleTo asks whether the panel would show if the page did, so it gives an answer even
    // when the page itself is not on screen. isVisible would be false for every panel of a hidden
    // page.
    EXPECT_TRUE(first->Panel("AppointmentPanel")->isVisibleTo(first));
    EXPECT_TRUE(first->Panel("WorkPanel")->isVisibleTo(first));

    // The widget checks above have already run by now; without pdftotext only the check of the
    // printed text is skipped.
    const auto pages = PdfPages();
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages->size(), 2) << pages->join(u"\n---\n"_s).toStdString();
    const QString &one = pages->at(0);
    // The first of the two pages already carries the totals: 436.10 + 7.76 = 443.86.
    for (const char *text : {"Work Order", "W.O. No.", "4511", "PO-77", "Harbor Mobile Electronics",
                             "Fax: 503-555-0101", "Installation Details", "Technicians: Ana Installer, Will Fitter",
                             "88 Dock Road", "Canada", "Vancouver, BC V6B 1A1", "Phone: 604-555-0190",
                             "Alt. Phone: 604-555-0191", "Email: quinn@printer.example", "Sales Rep: TT",
                             "Please drive safely!", "Vehicle Check-In (X - See Comments)", "SRS System",
                             "You have my permission to perform the work stated above.", "$436.10", "$7.76",
                             "$443.86", "RO Number: RO-9", "-10.0%"})
        EXPECT_TRUE(one.contains(QLatin1StringView(text))) << text << "\n" << one.toStdString();
    EXPECT_FALSE(one.contains(u"Tom Tech"_s));
    // Compares positions in the extracted text, which shows that the sorted order of the grid also
    // reached the paper.
    EXPECT_LT(one.indexOf(u"Bench test of the old amplifier"_s), one.indexOf(u"Fuse and relay check"_s));
    EXPECT_LT(one.indexOf(u"Returning customer"_s), one.indexOf(u"Grille, front doors"_s));
    EXPECT_LT(one.indexOf(u"Grille, rear deck"_s), one.indexOf(u"Wiring kit"_s));
    EXPECT_FALSE(one.contains(u"Second fuse block"_s));
    EXPECT_TRUE(pages->at(1).contains(u"Second fuse block"_s));
    // The customer is repeated on the second page, so each sheet can be told apart on its own.
    EXPECT_TRUE(pages->at(1).contains(u"Quinn Printer"_s));
}

TEST_F(PrintFormsTest, TenLinesPrintOnePage)
{
    // Reads the order of eleven lines, cuts it to ten and adds it as a transaction of its own,
    // whose TxnId is then printed.
    TibqSalesOrder order;
    order.QBConnectionString = m_data->GetConnectionString();
    order.Get(QString::fromLatin1(qbdemo::WorkOrderElevenLines));
    order.SetItemCount(10);
    order.Add();
    TWorkOrderPrintForm form;
    // No appointment is passed, and true asks for the preview instead of a print.
    form.PrintWorkOrder(order.Property(u"TxnId"_s), nullptr, true);
    EXPECT_EQ(m_previewed, 1);
    // Without page header, footer or background.
    EXPECT_TRUE(m_previewHeader.isEmpty()) << m_previewHeader.toStdString();
    // Exactly ten lines is the limit: a full page must not bring an empty second one with it.
    ASSERT_EQ(form.PageCount(), 1);
    // No appointment: no appointment, install details or work panel.
    TBasePrintPage *page = form.Page(0);
    for (const char *panel : {"AppointmentPanel", "InstallPanel", "WorkPanel", "InstallNotesPanel"})
        EXPECT_FALSE(page->Panel(panel)->isVisibleTo(page)) << panel;
    const auto pages = PdfPages();
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pages->size(), 1);
}

// A rate prints as the line keeps it (two to five decimals), not in cents.
TEST_F(PrintFormsTest, AnInvoicePrintsEachRateAsKept)
{
    // An existing invoice is read for its customer and header data; its lines are then replaced
    // and the result is added as another invoice.
    TibqInvoice invoice;
    invoice.QBConnectionString = m_data->GetConnectionString();
    invoice.Get(QString::fromLatin1(qbdemo::InvoiceOpenQuinn));
    // Quantity and rate stay text, so a value such as 99999.99999 reaches the request without
    // passing through a floating point number.
    struct Line {
        const char *itemId, *quantity, *rate;
    };
    const Line lines[] = {{"8004100A-1262304000", "10000", "0.00015"},
                          {"80041004-1262304000", "1000", "0.125"},
                          {"80000010-1262304000", "1", "99999.99999"},
                          {"80000011-1262304000", "2", "19.95"}};
    invoice.SetItemCount(0);   // new lines: none of the read ones' references stays
    invoice.SetItemCount(4);
    for (int n = 0; n < 4; ++n) {
        invoice.SetItemProperty(n, u"ItemId"_s, QString::fromLatin1(lines[n].itemId));
        // Builds a setting such as "Items[0].Quantity=10000" for the line with index n.
        invoice.Config(u"Items[%1].Quantity=%2"_s.arg(n).arg(QLatin1StringView(lines[n].quantity)));
        invoice.SetItemProperty(n, u"ItemRate"_s, QString::fromLatin1(lines[n].rate));
        // No amount is given, so the amounts expected below have to follow from quantity and rate.
        invoice.SetItemProperty(n, u"ItemAmount"_s, QString());
        invoice.SetItemProperty(n, u"ItemDescription"_s, u"Line %1"_s.arg(n + 1));
    }
    invoice.Add();
    // Shift held down prints prices without asking, although the setting is -1 here.
    TBasePrintForm::SetKeyState([](int key) { return key == VK_SHIFT; });
    TInvoicePrintForm form;
    form.PrintInvoice(invoice.Property(u"TxnId"_s), nullptr, false, nullptr);
    ASSERT_EQ(form.PageCount(), 1);
    QStringList rows;
    for (int row = 0; row < 4; ++row)
        rows << QStringList{Cell(form.Page(0), row, 0), Cell(form.Page(0), row, 3), Cell(form.Page(0), row, 4)}.join(u'|');
    // The rows come sorted by item, not in the order entered. Amounts are rounded to cents while
    // rates are not: 1000 x 0.125 = 125.00, 1 x 99999.99999 = 100,000.00, 10000 x 0.00015 = 1.50
    // and 2 x 19.95 = 39.90.
    EXPECT_EQ(rows, QStringList({u"Bench Test|0.125|125.00"_s, u"Install Labor|99,999.99999|100,000.00"_s,
                                 u"Speaker Grille|0.00015|1.50"_s, u"Wire Kit|19.95|39.90"_s}));
    const auto pages = PdfPages();
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    // Whole: no number is cut by its column.
    for (const char *text : {"0.125", "0.00015", "99,999.99999", "100,000.00"})
        EXPECT_TRUE(pages->at(0).contains(QLatin1StringView(text))) << text << "\n" << pages->at(0).toStdString();
}

TEST_F(PrintFormsTest, TransactionWithoutLinesSaysSoAndPrintsNothing)
{
    TWorkOrderPrintForm form;
    form.PrintWorkOrder(QString::fromLatin1(qbdemo::WorkOrderNoLines), nullptr, false);
    EXPECT_EQ(form.PageCount(), 0);
    // Neither seam may be reached: the form has to stop before it opens a print dialog or a
    // preview.
    EXPECT_EQ(m_printed + m_previewed, 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
    // Exactly one message, and an ASSERT because the next line reads the first entry.
    ASSERT_EQ(m_dialogs.size(), 1);
    EXPECT_TRUE(m_dialogs.first().contains(u"4512 has no lines"_s)) << m_dialogs.first().toStdString();
}

TEST_F(PrintFormsTest, InvoicePricesByKeysSettingAndDialog)
{
    struct Case {
        const char *name;
        bool shift, ctrl;
        // The stored choice: -1 asks, 0 prints prices, and 1 or 2 prints none.
        int stored;
        // Without a value the case also requires that no dialog appears.
        std::optional<TaskDialogResult> answer;   // the dialog's, when it is asked
        bool prices;
        int storedAfter;
    };
    // Shift and Ctrl win over the setting and leave it unchanged. In an answer the second value is
    // the link chosen and the last one the tick box. Example: stored -1, dialog cancelled with the
    // box ticked, gives no prices and stores 1; the first link with the box ticked prints prices
    // and stores 0. Without the tick the setting stays -1.
    const Case cases[] = {
        {"shift beats the setting", true, false, 1, {}, true, 1},
        {"ctrl beats the setting", false, true, 0, {}, false, 0},
        {"setting 0 prints prices", false, false, 0, {}, true, 0},
        {"setting 2 prints none", false, false, 2, {}, false, 2},
        {"dialog closed", false, false, -1, TaskDialogResult{mrCancel, -1, -1, false}, false, -1},
        {"closed with the box ticked", false, false, -1, TaskDialogResult{mrCancel, -1, -1, true}, false, 1},
        {"first link", false, false, -1, TaskDialogResult{mrYes, 0, -1, false}, true, -1},
        {"first link remembered", false, false, -1, TaskDialogResult{mrYes, 0, -1, true}, true, 0},
        {"second link remembered", false, false, -1, TaskDialogResult{mrNo, 1, -1, true}, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the setting, the keys and the dialog log are set anew in
        // each round.
        Settings().SetInteger(u"PrintPrices"_s, c.stored);
        // Answers for Shift and Ctrl from the current case; any other key counts as not pressed.
        TBasePrintForm::SetKeyState([&c](int key) { return key == VK_SHIFT ? c.shift : key == VK_CONTROL && c.ctrl; });
        m_dialogs.clear();
        if (c.answer)
            m_answers.push_back(*c.answer);
        TInvoicePrintForm form;
        form.PrintInvoice(QString::fromLatin1(qbdemo::InvoiceOpenQuinn), nullptr, true, nullptr);
        // A dialog that should not have come would be answered with OK by the fixture, so this
        // count is what reveals it.
        EXPECT_EQ(m_dialogs.size(), c.answer ? 1 : 0);
        ASSERT_EQ(form.PageCount(), 1);
        // Without prices both the rate and the amount are blank; the quantity is printed either
        // way.
        EXPECT_EQ(Cell(form.Page(0), 0, 3).isEmpty(), !c.prices);
        EXPECT_EQ(Cell(form.Page(0), 0, 4).isEmpty(), !c.prices);
        EXPECT_EQ(Cell(form.Page(0), 0, 2), u"3"_s);
        EXPECT_EQ(Settings().GetInteger(u"PrintPrices"_s, -1), c.storedAfter);
    }
    // The dialog is built but not run, to check the texts that the canned answers above never look
    // at.
    const auto dialog = TInvoicePrintForm::MakePricesDialog();
    EXPECT_EQ(dialog->Title(), u"Print invoice"_s);
    ASSERT_EQ(dialog->CommandLinks().size(), 2);
    EXPECT_EQ(dialog->CommandLinks().at(0).caption, u"Print with Prices"_s);
    EXPECT_EQ(dialog->VerificationText(), u"Assume this response from now on."_s);
}

TEST_F(PrintFormsTest, InvoiceWithAPaymentShowsWhatItPaid)
{
    TBasePrintForm::SetKeyState([](int key) { return key == VK_SHIFT; });
    const QString invoice = QString::fromLatin1(qbdemo::InvoicePaidInCash);
    TQBReceivedPaymentList payments;
    // An older payment of the same invoice, then the one the editor took.
    payments.AddNew()->InvoicePayments->AddNew()->TxnID = invoice.toLower();
    // Received 200.00, of which 171.40 goes to this invoice and 10.00 to another. The amount due
    // of 250.00 is there to show that the change does not depend on it.
    TQBReceivedPayment *payment = payments.AddNew();
    payment->TotalAmount = CurrencyFromCents(20000);
    payment->AmountDue = CurrencyFromCents(25000);
    payment->PaymentMethodName = u"Cash"_s;
    TQBInvoicePayment *paid = payment->InvoicePayments->AddNew();
    paid->TxnID = invoice;
    paid->Amount = CurrencyFromCents(17140);
    TQBInvoicePayment *other = payment->InvoicePayments->AddNew();
    other->TxnID = QString::fromLatin1(qbdemo::InvoiceOpenQuinn);
    other->Amount = CurrencyFromCents(1000);
    // The older payment stands first in the list with the id in lower case, yet the later one must
    // be returned. An unknown id or a missing list gives null.
    EXPECT_EQ(TInvoicePrintForm::FindPayment(&payments, invoice), payment);
    EXPECT_EQ(TInvoicePrintForm::FindPayment(&payments, u"nothing"_s), nullptr);
    EXPECT_EQ(TInvoicePrintForm::FindPayment(nullptr, invoice), nullptr);

    TInvoicePrintForm form;
    form.PrintInvoice(invoice, nullptr, false, &payments);
    ASSERT_EQ(form.PageCount(), 1);
    TBasePrintPage *page = form.Page(0);
    EXPECT_EQ(page->Label("PaidOnInvoiceLabel")->text(), u"$171.40"_s);
    // What the same payment settled on other invoices is shown apart from what it paid here.
    EXPECT_EQ(page->Label("PaidOnOtherLabel")->text(), u"$10.00"_s);
    EXPECT_EQ(page->Label("MethodLabel")->text(), u"Cash"_s);
    EXPECT_EQ(page->Label("PreviousPaymentsLabel")->text(), u"$0.00"_s);
    // Received 200.00, applied 181.40: the receipt's change, whatever was due.
    EXPECT_EQ(page->Label("ChangeLabel")->text(), u"$18.60"_s);
    EXPECT_EQ(page->Label("ChangeLabelCaption")->text(), u"Change:"_s);
    EXPECT_EQ(page->Label("BalanceLabel")->text(), u"$0.00"_s);
    // Keeping the credit changes the caption from "Change:" to "Credit:"; the amount stays at
    // 18.60.
    payment->KeepCredit = true;
    TInvoicePrintForm credit;
    // This second print replaces the first PDF, which is why the text below is searched for
    // "Credit:".
    credit.PrintInvoice(invoice, nullptr, false, &payments);
    EXPECT_EQ(credit.Page(0)->Label("ChangeLabelCaption")->text(), u"Credit:"_s);

    const auto pages = PdfPages();
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages->size(), 1);
    for (const char *text : {"Invoice No.", "4513", "Due on receipt", "Thank you for your business.",
                             "quinn@printer.example", "Paid on Invoice:", "$171.40", "Credit:", "$18.60",
                             "Previous Payments:", "Balance:", "150.00", "19.95"})
        EXPECT_TRUE(pages->at(0).contains(QLatin1StringView(text))) << text << "\n" << pages->at(0).toStdString();
    // The invoice shows the bare address, without the "Email: " that the work order and the quote
    // put before it.
    EXPECT_FALSE(pages->at(0).contains(u"Email: "_s));
}

TEST_F(PrintFormsTest, InvoiceWithoutAPayment)
{
    // Stored 1 means no prices and no question, so no key state or answer is needed here.
    Settings().SetInteger(u"PrintPrices"_s, 1);
    TInvoicePrintForm form;
    form.PrintInvoice(QString::fromLatin1(qbdemo::InvoiceOpenQuinn), nullptr, false, nullptr);
    ASSERT_EQ(form.PageCount(), 1);
    TBasePrintPage *page = form.Page(0);
    // Without a payment the method reads "None" and the paid amounts are zero, which leaves the
    // balance equal to the total of 55.74.
    EXPECT_EQ(page->Label("MethodLabel")->text(), u"None"_s);
    EXPECT_EQ(page->Label("PaidOnInvoiceLabel")->text(), u"$0.00"_s);
    EXPECT_EQ(page->Label("PreviousPaymentsLabel")->text(), u"$0.00"_s);
    EXPECT_EQ(page->Label("ChangeLabel")->text(), u"$0.00"_s);
    EXPECT_EQ(page->Label("BalanceLabel")->text(), u"$55.74"_s);
    EXPECT_EQ(page->Label("TotalLabel")->text(), u"$55.74"_s);
    const auto pages = PdfPages();
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(pages->at(0).contains(u"None"_s));
    EXPECT_TRUE(pages->at(0).contains(u"Net 30"_s));
    // Without prices: no rate or amount of a line.
    EXPECT_FALSE(pages->at(0).contains(u"12.00"_s));
}

TEST_F(PrintFormsTest, QuoteWithAnUnscheduledEvent)
{
    // A new event with none of its fields set: it is passed to the form, but without an InstallId
    // it does not count as scheduled, so the appointment panel stays hidden.
    TSchedulerEvent event(m_data->SchedulerStorage().NewEvent());
    TEstimatePrintForm form;
    form.PrintEstimate(QString::fromLatin1(qbdemo::EstimateQuinn), &event, false);
    ASSERT_EQ(form.PageCount(), 1);
    TBasePrintPage *page = form.Page(0);
    EXPECT_FALSE(page->Panel("AppointmentPanel")->isVisibleTo(page));
    EXPECT_TRUE(page->Panel("TermsPanel")->isVisibleTo(page));
    // Label returns null for a name the page does not have; the quote has no message label at all.
    EXPECT_EQ(page->Label("MessageLabel"), nullptr);
    const auto pages = PdfPages();
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages->size(), 1);
    for (const char *text : {"Quote", "Estimate No.", "4516", "Q-12", "Net 30", "Email: quinn@printer.example",
                             "Orphan Kit", "300.00", "$361.48"})
        EXPECT_TRUE(pages->at(0).contains(QLatin1StringView(text))) << text << "\n" << pages->at(0).toStdString();
    EXPECT_FALSE(pages->at(0).contains(u"Appointment Details"_s));
}

// The print job, the preview's title and a saved file take the form's kind
// and number, not the name of the report link behind it.
TEST_F(PrintFormsTest, AFormIsNamedByItsKindAndNumber)
{
    TWorkOrderPrintForm order;
    order.PrintWorkOrder(QString::fromLatin1(qbdemo::WorkOrderElevenLines), nullptr, false);
    EXPECT_EQ(m_documentName, u"Work Order 4511"_s);
    TInvoicePrintForm invoice;
    // This one goes through the preview, so its name comes from the link's caption; the other two
    // take theirs from the printer's document name.
    invoice.PrintInvoice(QString::fromLatin1(qbdemo::InvoicePaidInCash), nullptr, true, nullptr);
    EXPECT_EQ(m_documentName, u"Invoice 4513"_s);
    TEstimatePrintForm quote;
    quote.PrintEstimate(QString::fromLatin1(qbdemo::EstimateQuinn), nullptr, false);
    EXPECT_EQ(m_documentName, u"Quote 4516"_s);
    // A slash cannot stand in a file name, so 10/42 becomes 10-42. A blank number leaves the kind
    // alone, with no space after it.
    EXPECT_EQ(PrintDocumentCaption(u"Invoice"_s, u"10/42"_s), u"Invoice 10-42"_s);
    EXPECT_EQ(PrintDocumentCaption(u"Receipt"_s, u" "_s), u"Receipt"_s);
}

TEST_F(PrintFormsTest, LogoReplacesTheCompanyBlock)
{
    // The demo shop's logo of the sample data.
    const QString logo = test::Folders().root + u"/logo.png"_s;
    QFile sample(logo);
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly | QIODevice::Truncate));
    sample.write(testsvc::SampleFixture(u"files/Harbor-Logo.png").toByteArray());
    // Closed before printing, so that all bytes are on disk when the form loads the picture.
    sample.close();
    LogoFileNameSetting.Set(Settings(), logo);
    TEstimatePrintForm form;
    form.PrintEstimate(QString::fromLatin1(qbdemo::EstimateQuinn), nullptr, false);
    TBasePrintPage *page = form.Page(0);
    EXPECT_TRUE(page->Label("LogoImage")->isVisibleTo(page));
    // The logo takes the place of the company text, which is left empty rather than printed beside
    // it.
    EXPECT_TRUE(page->Label("CompanyLabel")->text().isEmpty());

    // A missing file is no logo; one that is no picture fails the run.
    LogoFileNameSetting.Set(Settings(), logo + u".gone"_s);
    // A new form for each setting, so no page or logo of the previous print can be mistaken for
    // the new result.
    TEstimatePrintForm plain;
    plain.PrintEstimate(QString::fromLatin1(qbdemo::EstimateQuinn), nullptr, false);
    EXPECT_EQ(plain.Page(0)->Label("CompanyLabel")->text(), QString::fromLatin1(qbdemo::CompanyName));
    // Overwrites the same path with text: the file exists but cannot be read as a picture, which
    // is a different case from the missing file above.
    QFile broken(logo);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    LogoFileNameSetting.Set(Settings(), logo);
    TEstimatePrintForm failing;
    // The error reaches the caller as an exception instead of a print without a logo.
    EXPECT_THROW(failing.PrintEstimate(QString::fromLatin1(qbdemo::EstimateQuinn), nullptr, false), std::exception);
}

// These helpers are static or work on an event alone, so the test needs no fixture, company file
// or server.
TEST(PrintFormHelpers, NamesAddressesAndEvents)
{
    // Keeps what follows the last colon of a full item name; a name without a colon is returned
    // whole.
    EXPECT_EQ(TBasePrintPage::LastNamePart(u"Audio:Amplifiers:X100"_s), u"X100"_s);
    EXPECT_EQ(TBasePrintPage::LastNamePart(u"Wire Kit"_s), u"Wire Kit"_s);
    const QString address = u"<Addr1>Shop</Addr1><Addr3>Dock 2</Addr3><Addr4>Pier 9</Addr4><City>Seattle</City>"
                            "<PostalCode>98101</PostalCode><Country>USA</Country>"_s;
    // The absent Addr2 leaves no blank line, and without a state the city and postal code are
    // joined by a space and no comma.
    EXPECT_EQ(TBasePrintPage::FormatAddress(address, true), u"Shop\r\nDock 2\r\nPier 9\r\nSeattle 98101\r\nUSA"_s);
    // With false the first address line is left out and the rest is unchanged.
    EXPECT_EQ(TBasePrintPage::FormatAddress(address, false), u"Dock 2\r\nPier 9\r\nSeattle 98101\r\nUSA"_s);
    EXPECT_EQ(TBasePrintPage::FormatAddress(u"<Addr1>Only</Addr1>"_s, true), u"Only"_s);
    // The value is in cents, and the minus sign goes before the dollar sign.
    EXPECT_EQ(TBasePrintPage::Dollars(-1250), u"-$12.50"_s);

    // The event gets its field definitions directly, without a scheduler storage; the two fields
    // are the ones this check depends on.
    auto fields = std::make_shared<TSchedulerCustomFields>();
    fields->push_back({u"InstallId"_s, TSchedulerFieldType::Integer});
    fields->push_back({u"EventScheduled"_s, TSchedulerFieldType::Boolean});
    TSchedulerEvent event(fields);
    EXPECT_FALSE(TBasePrintPage::IsEventScheduled(event));
    event.SetCustomField(u"InstallId"_s, 5);
    // An InstallId is enough as long as EventScheduled has not been set; once that is set to false
    // it outweighs the id.
    EXPECT_TRUE(TBasePrintPage::IsEventScheduled(event));
    event.SetCustomField(u"EventScheduled"_s, false);
    EXPECT_FALSE(TBasePrintPage::IsEventScheduled(event));
}

} // namespace
