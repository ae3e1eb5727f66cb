// The payment receipt over two pages and the payments page: its search,
// its receipt and its export.

#include "PaymentWindowsFixture.h"

#include "QBDemoCompany.h"
#include "fPaymentPrint.h"
#include "fPaymentPrintPage.h"
#include "fPaymentSelect.h"
#include "fPayments.h"
#include "uDropDownEdit.h"
#include "uGridViews.h"
#include "uPaymentReceipt.h"
#include "uQBReceivedPayments.h"
#include "widgets/DataGrid.h"
#include "widgets/FixedPageReportLink.h"
#include "widgets/GridFilter.h"
#include "widgets/GridGroupingModel.h"
#include "ProgressWindowEscaper.h"
#include "widgets/OutputProgress.h"
#include "widgets/ReportLink.h"
#include "widgets/PrintingSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QFile>
#include <QTest>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <optional>
#include <tuple>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;
using korv::testsvc::TQBMSService;
using korv::testsvc::TQBStandIn;

namespace {

// The text of a PDF's page (of all pages with none), laid out as printed;
// nothing when pdftotext is not installed.
std::optional<QString> PdfText(const QString &file, int page = 0)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        return std::nullopt;
    QStringList arguments{u"-layout"_s};
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    QProcess process;
    process.start(pdftotext, arguments << file << u"-"_s);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Nora Nopay has no invoices and no bill address: 25.00 in cash, nothing
// ticked, the credit box left unchecked. QuickBooks keeps all of it as her
// credit, and the receipt says so, under her name.
TEST_F(PaymentWindowsTest, MoneyKeptAsACreditIsPrintedAsOneUnderThePayersName)
{
    auto frame = Frame(demo::CustomerNopay, "Nora Nopay");
    frame->MethodComboBox()->setCurrentText(u"Cash"_s);
    frame->CreditCheckBox()->setChecked(false);
    EnterAmount(*frame, u"25"_s);
    m_answers[u"Print payment receipt"_s] = mrNo;
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_errors.join(u'\n').toStdString();
    const TQBReceivedPayment *payment = frame->ReceivedPayments()->Last();
    ASSERT_NE(payment, nullptr);
    TPaymentPrintForm form(nullptr);
    form.BuildPages(*payment, true);
    ASSERT_FALSE(form.Pages().empty());
    TPaymentPrintPage *page = form.Pages()[0];
    EXPECT_EQ(page->ChangeDescLabel()->text(), "Credit:");
    EXPECT_EQ(page->ChangeLabel()->text(), "$25.00");
    EXPECT_TRUE(page->CustomerInfoLabel()->text().startsWith(u"Nora Nopay"_s))
        << page->CustomerInfoLabel()->text().toStdString();
}

TEST_F(PaymentWindowsTest, TheReceiptOfThirtyInvoicesPrintsTwoPages)
{
    // Fleet Thirty pays its 765 by card, 10 more kept as a credit.
    auto frame = Frame(demo::CustomerFleet, "Fleet Thirty");
    PayByCard(*frame);
    frame->CreditCheckBox()->setChecked(true);
    frame->MemoEdit()->setText(u"fleet"_s);
    frame->RefNumberEdit()->setText(u"F-30"_s);
    frame->MonthEdit()->setText(u"12"_s);   // no card on file
    frame->YearEdit()->setText(u"2030"_s);
    EnterAmount(*frame, u"775"_s);
    m_chargeCard = TestCard;
    m_answers[u"Credit card information changed"_s] = mrCancel;
    // The receipt is previewed through the one paint path.
    int previewed = 0;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) {
        previewed = link.RenderPage(0, 30).isNull() ? 0 : link.PageCount();
    };
    m_answers[u"Print payment receipt"_s] = mrYes;
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_errors.join(u'\n').toStdString();
    PrintingSeams().Preview = {};
    EXPECT_EQ(previewed, 2);
    EXPECT_EQ(m_merchant.LastCharge()->Amount, "775.00");
    const TQBReceivedPayment *payment = frame->ReceivedPayments()->Last();
    ASSERT_EQ(payment->InvoicePayments->Count(), 30);

    TPaymentPrintForm form(nullptr);
    form.BuildPages(*payment, true);
    ASSERT_EQ(form.Pages().size(), 2);
    EXPECT_EQ(form.PaymentLink().DocumentCaption(), "Receipt F-30");
    // Every column caption has the room it needs, none runs into the next.
    const QHeaderView *header = form.Pages()[0]->ItemGrid()->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
    EXPECT_EQ(form.Pages()[0]->ItemGrid()->rowCount(), 29);
    EXPECT_EQ(form.Pages()[1]->ItemGrid()->rowCount(), 1);
    for (TPaymentPrintPage *page : form.Pages()) {
        EXPECT_EQ(page->AmountDueLabel()->text(), "$765.00");
        EXPECT_EQ(page->AppliedLabel()->text(), "$765.00");
        EXPECT_EQ(page->ChangeDescLabel()->text(), "Credit:");
        EXPECT_EQ(page->ChangeLabel()->text(), "$10.00");
        EXPECT_EQ(page->BalanceLabel()->text(), "$0.00");
        EXPECT_EQ(page->OtherDueLabel()->text(), "$0.00");
    }
    EXPECT_EQ(form.Pages()[1]->PageNumLabel()->text(), "2");
    const QString file = Folders().root + u"/receipt.pdf"_s;
    TComponentPrinter printer;
    EXPECT_EQ(printer.ExportToPdf(form.PaymentLink(), file), 2);
    QFile::remove(u"/tmp/i44w-receipt.pdf"_s);
    QFile::copy(file, u"/tmp/i44w-receipt.pdf"_s);
    if (!PdfText(file))
        GTEST_SKIP() << "pdftotext is not installed";
    for (int page : {1, 2}) {
        const QString text = *PdfText(file, page);
        EXPECT_TRUE(text.contains(u"Receipt"_s)) << page;
        EXPECT_TRUE(text.contains(u"xxxxxxxxxxxx4242"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"$765.00"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Credit:"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Reference #: F-30"_s)) << text.toStdString();
        EXPECT_EQ(text.contains(u"4411"_s), page == 1) << page;
        EXPECT_EQ(text.contains(u"4440"_s), page == 2) << page;
        EXPECT_FALSE(text.contains(u"42424"_s));
    }
}

// The receipt prints every line of the customer's address, each whole and
// clear of the phones, and the box of its invoice lines closes with a bottom
// line inside the page's margin: read back from the page and from its PDF.
TEST_F(PaymentWindowsTest, TheReceiptPrintsTheWholeAddressAndClosesItsLinesBox)
{
    auto frame = Frame(demo::CustomerQuinn, "Quinn Printer");
    frame->MethodComboBox()->setEditText(u"Check"_s);
    EnterAmount(*frame, u"10"_s);
    ASSERT_TRUE(frame->ApplyActionExecute()) << m_dialogs.join(u'|').toStdString();
    TPaymentPrintForm form(nullptr);
    form.BuildPages(*frame->ReceivedPayments()->Last(), true);
    ASSERT_EQ(form.Pages().size(), 1);
    TPaymentPrintPage &page = *form.Pages().first();

    const QStringList address{u"Quinn Printer"_s,      u"Harbour Tower, Unit 4"_s, u"Attn: Service Desk"_s,
                              u"88 Dock Road"_s,       u"Vancouver, BC V6B 1A1"_s, u"Canada"_s};
    QLabel *info = page.CustomerInfoLabel();
    EXPECT_EQ(info->text().split(u"\r\n"_s), address);
    // Room for the longest address kept (five lines, city and country), each
    // line whole, above the phones.
    QLabel longest(u"1\n2\n3\n4\n5\nCity\nCountry"_s);
    longest.setFont(info->font());
    EXPECT_GE(info->height(), longest.sizeHint().height());
    EXPECT_LT(info->geometry().bottom(), page.PhoneLabel()->geometry().top());
    EXPECT_LT(page.PhoneLabel()->geometry().bottom(), page.AltPhoneLabel()->geometry().top());

    // A whole page of rows fits its box, which ends inside the margin.
    QTableWidget *grid = page.ItemGrid();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_LE(grid->horizontalHeader()->height() + ReceiptRowsPerPage * grid->rowHeight(0) + 2 * grid->frameWidth(),
              grid->height());
    EXPECT_LE(grid->geometry().bottom(), page.height() - 20);
    // Its bottom line is drawn across it.
    const QImage image = page.grab().toImage();
    const int bottom = grid->geometry().bottom();
    for (const int x : {grid->x() + 10, grid->x() + grid->width() / 2, grid->geometry().right() - 10})
        EXPECT_LT(qGray(image.pixel(x, bottom)), 200) << x;

    const QString file = Folders().root + u"/quinn.pdf"_s;
    TComponentPrinter printer;
    ASSERT_EQ(printer.ExportToPdf(form.PaymentLink(), file), 1);
    QFile::remove(u"/tmp/boxes-receipt.pdf"_s);
    QFile::copy(file, u"/tmp/boxes-receipt.pdf"_s);
    const std::optional<QString> text = PdfText(file);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList lines = text->split(u'\n');
    const auto lineWith = [&lines](const QString &text) {
        for (const QString &line : lines)
            if (line.contains(text))
                return line;
        return QString();
    };
    for (const QString &line : address + QStringList{u"Phone: 604-555-0190"_s, u"Alt. Phone: 604-555-0191"_s})
        EXPECT_FALSE(lineWith(line).isEmpty()) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lineWith(u"Vancouver"_s).contains(u"Phone"_s)) << lineWith(u"Vancouver"_s).toStdString();
}

TEST_F(PaymentWindowsTest, ThePaymentsPageByDateCustomerOrReference)
{
    // Payne 80 on 3 May and 50 on 20 August, Fleet 11 on 5 May, all by check.
    const auto pay = [&](const char *listId, const char *name, const char *amount, QDate date, const char *ref) {
        auto frame = Frame(listId, name);
        frame->MethodComboBox()->setCurrentText(u"Check"_s);
        frame->DateEdit()->setDate(date);
        frame->RefNumberEdit()->setText(QString::fromLatin1(ref));
        EnterAmount(*frame, QString::fromLatin1(amount));
        ASSERT_TRUE(frame->ApplyActionExecute());
    };
    pay(demo::CustomerPayne, "Pat Payne", "80", QDate(2010, 5, 3), "P-1");
    pay(demo::CustomerFleet, "Fleet Thirty", "11", QDate(2010, 5, 5), "F-1");
    pay(demo::CustomerPayne, "Pat Payne", "50", QDate(2010, 8, 20), "P-2");

    TPaymentsPage page(nullptr);
    TPaymentSelectFrame::SetPageProvider([&page] { return &page; });
    TPaymentSelectFrame select(nullptr);
    const auto find = [&](const QString &customer, QDate from, QDate to, const QString &ref) {
        select.ResetActionExecute();
        select.CustomerPopupEdit()->setText(customer);
        select.FromDateEdit()->setDate(from);
        select.ToDateEdit()->setDate(to);
        select.RefNumberEdit()->setText(ref);
        select.FindAction()->trigger();
        QStringList refs;
        for (int r = 0; r < page.Model()->rowCount(); ++r)
            refs << page.Model()->index(r, TPaymentsPage::RefNumberColumn).data().toString();
        refs.sort();
        return refs;
    };
    EXPECT_EQ(find(u"Pat Payne"_s, QDate(2010, 5, 1), QDate(2010, 5, 7), QString()), QStringList({"P-1"}));
    // The customer's name in any letter case names the customer.
    EXPECT_EQ(find(u"pat payne"_s, QDate(2010, 5, 1), QDate(2010, 5, 7), QString()), QStringList({"P-1"}));
    EXPECT_EQ(find(u"Pat Payne"_s, QDate(2010, 5, 1), QDate(2010, 9, 1), QString()), QStringList({"P-1", "P-2"}));
    EXPECT_EQ(find(u"Pat Payne"_s, QDate(2010, 1, 1), QDate(2010, 1, 2), u"F-1"_s), QStringList({"F-1"}));
    EXPECT_EQ(page.Criteria().RefNumber, "F-1");
    EXPECT_EQ(page.PaymentGrid()->SummaryText(TPaymentsPage::AmountColumn), "$11.00");

    // Reset empties all six criteria.
    select.FromBalanceEdit()->setText(u"5"_s);
    select.ResetActionExecute();
    const TPaymentSearchCriteria criteria = select.Criteria();
    EXPECT_TRUE(criteria.CustomerName.isEmpty() && criteria.RefNumber.isEmpty() && !criteria.FromDate.isValid() &&
                !criteria.ToDate.isValid() && !criteria.FromAmount && !criteria.ToAmount);

    // The focused payment, its receipt without the Original Amount column, and the export.
    find(u"Pat Payne"_s, QDate(2010, 5, 1), QDate(2010, 9, 1), QString());
    FocusFirstDataRow(page.PaymentGrid());
    TQBReceivedPayment *selected = page.GetSelectedPayment();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->RefNumber, "P-1");
    int pages = 0;
    PrintingSeams().Preview = [&](TReportLink &link, TPreviewWindowStyle) { pages = link.RenderPage(0, 30).isNull() ? 0 : link.PageCount(); };
    m_answers.clear();
    m_answers[QString()] = mrYes;   // the question has no instruction
    page.PaymentViewCellDblClick();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(m_dialogs.contains(u"Would you like to print the selected payment?"_s));
    // Enter on the focused payment asks and prints it too.
    pages = 0;
    m_dialogs.clear();
    m_answers[QString()] = mrYes;
    QTest::keyClick(page.PaymentGrid()->View(), Qt::Key_Return);
    PrintingSeams().Preview = {};
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(m_dialogs.contains(u"Would you like to print the selected payment?"_s));
    const QString written = page.ExportToFile(Folders().root + u"/payments.CSV"_s);
    QFile csv(written);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(u"P-2"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Customer Name"_s));
    TPaymentSelectFrame::SetPageProvider({});
}

// The payments page opens every group of its search, as the transactions page does.
TEST_F(PaymentWindowsTest, ThePaymentsPageOpensEveryGroup)
{
    const auto pay = [&](const char *listId, const char *name, const char *method, const char *ref) {
        auto frame = Frame(listId, name);
        frame->MethodComboBox()->setCurrentText(QString::fromLatin1(method));
        frame->DateEdit()->setDate(QDate(2010, 5, 3));
        frame->RefNumberEdit()->setText(QString::fromLatin1(ref));
        EnterAmount(*frame, u"10"_s);
        ASSERT_TRUE(frame->ApplyActionExecute());
    };
    pay(demo::CustomerPayne, "Pat Payne", "Check", "P-1");
    pay(demo::CustomerFleet, "Fleet Thirty", "Cash", "F-1");

    TPaymentsPage page(nullptr);
    TPaymentSearchCriteria criteria;
    criteria.FromDate = QDate(2010, 5, 3);
    criteria.ToDate = QDate(2010, 5, 3);
    page.PopulateFromSearchCriteria(criteria);
    DataGrid *grid = page.PaymentGrid();
    QStringList groups;
    for (int row = 0; row < grid->GroupingModel()->rowCount(); ++row) {
        if (!grid->IsGroupRow(row))
            continue;
        groups << grid->GroupingModel()->index(row, 0).data(GridGroupingModel::GroupTextRole).toString();
        EXPECT_TRUE(grid->IsGroupExpanded(row)) << groups.constLast().toStdString();
    }
    EXPECT_EQ(groups.size(), 2) << groups.join(u", ").toStdString();
}

// A query that never answers: Escape ends the Find at once, with the page
// usable (not greyed, no busy cursor) and its payments kept; the answer that
// comes later reaches nothing.
TEST_F(PaymentWindowsTest, EscapeEndsAFindOfPaymentsWhoseQueryNeverAnswers)
{
    ReceiveCheck(demo::CustomerPayne, "Pat Payne", "P-1");
    TPaymentsPage page(nullptr);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    const auto refs = [&page] {
        QStringList found;
        for (int r = 0; r < page.Model()->rowCount(); ++r)
            found << page.Model()->index(r, TPaymentsPage::RefNumberColumn).data().toString();
        return found;
    };
    TPaymentSearchCriteria payne;
    payne.CustomerName = u"Pat Payne"_s;
    ASSERT_TRUE(page.Find(payne));
    const QStringList before = refs();
    ASSERT_TRUE(before.contains(u"P-1"_s));

    HoldRequests(u"ReceivePaymentQueryRq"_s);
    // Only while the query is held: the last Find may show its window too.
    std::optional<korv::test::TProgressWindowEscaper> escaper(std::in_place);
    EXPECT_FALSE(page.Find(TPaymentSearchCriteria()));
    EXPECT_TRUE(m_held) << "the Find waited for its query to end";
    EXPECT_EQ(escaper->Shown(), 1);
    escaper.reset();
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(refs(), before);
    ReleaseHeld();
    QCoreApplication::processEvents();
    EXPECT_EQ(refs(), before);
    EXPECT_EQ(page.Criteria().CustomerName, u"Pat Payne"_s);
}

// A Find that takes over a second shows its progress; Escape there stops
// it, and the payments and the criteria shown before stay.
TEST_F(PaymentWindowsTest, ALongFindOfPaymentsShowsItsProgressAndEscapeKeepsTheRowsBefore)
{
    for (const auto &[listId, name, ref] : {std::tuple(demo::CustomerPayne, "Pat Payne", "P-1"),
                                            std::tuple(demo::CustomerFleet, "Fleet Thirty", "F-1")})
        ReceiveCheck(listId, name, ref);
    TPaymentsPage page(nullptr);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    TPaymentSelectFrame::SetPageProvider([&page] { return &page; });
    TPaymentSelectFrame select(nullptr);
    const auto refs = [&page] {
        QStringList found;
        for (int r = 0; r < page.Model()->rowCount(); ++r)
            found << page.Model()->index(r, TPaymentsPage::RefNumberColumn).data().toString();
        found.sort();
        return found;
    };
    select.ResetActionExecute();
    select.CustomerPopupEdit()->setText(u"Pat Payne"_s);
    select.FindAction()->trigger();
    ASSERT_EQ(refs(), QStringList({u"P-1"_s}));

    // The query itself takes long: the window shows while it runs.
    HoldRequests(u"ReceivePaymentQueryRq"_s);
    {
        bool shownWhileAnswering = false;
        korv::test::TProgressWindowEscaper escaper([&] {
            shownWhileAnswering = m_held;
            m_release = true;
        });
        select.ResetActionExecute();
        select.FindAction()->trigger();
        EXPECT_EQ(escaper.Shown(), 1);
        EXPECT_TRUE(shownWhileAnswering);
    }
    EXPECT_EQ(refs(), QStringList({u"P-1"_s}));
    EXPECT_EQ(page.Criteria().CustomerName, u"Pat Payne"_s);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Answered at once, the same Find shows every payment.
    ReleaseHeld(); // the cancelled query went on unseen
    m_intercept = {};
    select.FindAction()->trigger();
    EXPECT_TRUE(refs().contains(u"F-1"_s) && refs().contains(u"P-1"_s)) << refs().join(u' ').toStdString();
    TPaymentSelectFrame::SetPageProvider({});
}

// The search frame's Find gives the keys to the rows found, cancelled or
// not: typing then moves among them.
TEST_F(PaymentWindowsTest, AFindOfPaymentsGivesTheKeysToItsRows)
{
    ReceiveCheck(demo::CustomerPayne, "Pat Payne", "P-1");
    ReceiveCheck(demo::CustomerFleet, "Fleet Thirty", "F-1");
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *select = new TPaymentSelectFrame(&window);
    auto *page = new TPaymentsPage(&window);
    layout->addWidget(select);
    layout->addWidget(page);
    TPaymentSelectFrame::SetPageProvider([page] { return page; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView *view = page->PaymentGrid()->View();
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        select->ResetActionExecute();
        select->FromDateEdit()->setDate(QDate(2010, 5, 3));
        select->ToDateEdit()->setDate(QDate(2010, 5, 3));
        select->ToDateEdit()->setFocus();
        std::optional<korv::test::TProgressWindowEscaper> escaper;
        if (cancelled) {
            HoldRequests(u"ReceivePaymentQueryRq"_s);
            escaper.emplace([this] { m_release = true; });
        }
        select->FindAction()->trigger();
        ASSERT_EQ(page->Model()->rowCount(), 2);
        // The control that takes the keys while the window is active.
        ASSERT_EQ(window.focusWidget(), view);
        // The first row found is the current one; a Cancel keeps the one
        // moved to before.
        ASSERT_EQ(view->currentIndex().row(), cancelled ? 2 : 1);
        QTest::keyClick(window.focusWidget(), cancelled ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), cancelled ? 1 : 2);
        ReleaseHeld();
        m_intercept = {};
    }
    TPaymentSelectFrame::SetPageProvider({});
}

// A Find cancelled while its query runs keeps the rows, the payments behind
// them (a double click prints the kept row's payment) and the focus, also
// when the query finds nothing, and when the Escape comes with that answer.
// Refresh searches under the same window.
TEST_F(PaymentWindowsTest, ACancelledFindOfPaymentsKeepsTheRowsThePaymentsBehindThemAndTheFocus)
{
    ReceiveCheck(demo::CustomerPayne, "Pat Payne", "P-1");
    TPaymentsPage page(nullptr);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    TPaymentSearchCriteria payne;
    payne.CustomerName = u"Pat Payne"_s;
    ASSERT_TRUE(page.Find(payne));
    ASSERT_EQ(page.Model()->rowCount(), 1);
    ASSERT_NE(page.GetSelectedPayment(), nullptr);
    QWidget *view = page.PaymentGrid()->View();
    view->setFocus();
    TPaymentSearchCriteria none;
    none.FromDate = QDate(1990, 1, 1);
    none.ToDate = QDate(1990, 1, 31);
    EscapeWithTheAnswer(u"ReceivePaymentQueryRq"_s, &page);
    EXPECT_FALSE(page.Find(none));
    EXPECT_EQ(page.Model()->rowCount(), 1);
    EXPECT_EQ(page.focusWidget(), view);

    HoldRequests(u"ReceivePaymentQueryRq"_s);
    std::optional<korv::test::TProgressWindowEscaper> escaper(std::in_place, [this] { m_release = true; });
    EXPECT_FALSE(page.Find(none));
    EXPECT_EQ(escaper->Shown(), 1);
    EXPECT_EQ(page.Model()->rowCount(), 1);
    EXPECT_EQ(page.Criteria().CustomerName, u"Pat Payne"_s);
    const TQBReceivedPayment *kept = page.GetSelectedPayment();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->RefNumber, u"P-1"_s);
    // The control that takes the keys once the page is active again.
    EXPECT_EQ(page.focusWidget(), view);

    ReleaseHeld();
    HoldRequests(u"ReceivePaymentQueryRq"_s);
    page.RefreshPage();
    EXPECT_EQ(escaper->Shown(), 2);
    EXPECT_EQ(page.Model()->rowCount(), 1);

    escaper.reset();
    ReleaseHeld();
    m_intercept = {};
    EXPECT_TRUE(page.Find(none));
    EXPECT_EQ(page.Model()->rowCount(), 0) << "the query finds nothing";
}

} // namespace
