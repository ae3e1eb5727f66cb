// Pictures of the payment windows.

#include "PaymentWindowsFixture.h"
#include "ScreenFolder.h"

#include "QBDemoCompany.h"
#include "WidgetTree.h"
#include "fChargeCard.h"
#include "fPayments.h"
#include "fReceivePayments.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTest>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace demo = korv::testsvc::qbdemo;

namespace {

using PaymentScreens = PaymentWindowsTest;

// The receive payments window on a demo customer and the charge dialog, as
// the screen shows them.
TEST_F(PaymentScreens, ReceivePayments)
{
    const QString folder = ScreenFolder();
    TReceivePaymentsForm form(nullptr);
    form.show();
    form.ApplyPayments()->SelectCustomer(QString::fromLatin1(demo::CustomerPayne), u"Pat Payne"_s);
    EnterAmount(*form.ApplyPayments(), u"100"_s);
    form.ApplyPayments()->MemoEdit()->setText(u"Counter payment"_s);
    // Lets the window lay out and paint what was just entered before it is grabbed.
    QTest::qWait(500);
    // The window alone is saved here, then its widget tree as text, then the whole screen, all in
    // the same state.
    SaveGrab(form, folder + u"/receive-payments.png"_s);
    ExpectShown<TApplyPaymentsFrame>(&form);
    SaveWidgetTree(form, folder + u"/receive-payments.txt"_s);
    SaveScreenGrab(folder + u"/screen-receive.png"_s);

    // A child of `form`, yet on the stack: declared later, it is destroyed first and leaves its
    // parent, so `form` does not try to delete it.
    TChargeCardForm charge(&form);
    charge.NameOnCardEdit()->setText(u"Pat Payne"_s);
    charge.SetCardNumber(TestCard);
    charge.MonthEdit()->setText(u"11"_s);
    charge.YearEdit()->setText(u"2031"_s);
    charge.StreetAddressEdit()->setText(u"9 Bay Rd"_s);
    charge.ZipCodeEdit()->setText(u"97210"_s);
    // show() returns at once, where exec() would hold the case here until the dialog closed.
    charge.show();
    QTest::qWait(500);
    SaveGrab(charge, folder + u"/charge-card.png"_s);
    // `form` is still open, so this picture can have both windows in it.
    SaveScreenGrab(folder + u"/screen-charge.png"_s);
}


// The payments page with the card number shown, an amount filter and a
// collapsed group; its column chooser, its filter popup and its filter bar
// as the screen shows them, and the list printed to "payments.pdf".
TEST_F(PaymentScreens, PaymentsPage)
{
    const QString folder = ScreenFolder();
    TPaymentsPage page(nullptr);
    TPaymentSearchCriteria criteria;
    criteria.FromDate = QDate(2010, 3, 1);
    criteria.ToDate = QDate(2010, 3, 31);
    page.PopulateFromSearchCriteria(criteria);
    DataGrid *grid = page.PaymentGrid();
    grid->SetColumnVisible(TPaymentsPage::CardNumberColumn, true);
    // Greater leaves the limit itself out: a payment of 60 is hidden, one of 60.01 stays.
    grid->SetColumnFilter({grid->ColumnName(TPaymentsPage::AmountColumn), {}, FilterCondition{FilterOperator::Greater, u"60"_s}});
    // Column, filter and collapsed group are all set before the page is shown, so the first
    // picture has them.
    grid->SetGroupExpanded(0, false);
    page.setGeometry(40, 40, 900, 520);
    page.show();
    QTest::qWait(500);
    const auto screen = [&](const QString &name) {
        QTest::qWait(400);
        SaveScreenGrab(folder + u'/' + name);
    };
    screen(u"payments-page.png"_s);

    QHeaderView *header = grid->View()->horizontalHeader();
    // The caller owns the menu, so the pointer deletes it at the end of the case.
    std::unique_ptr<QMenu> chooser(grid->CreateHeaderMenu(TPaymentsPage::AmountColumn));
    // popup() does not block as exec() would, so the picture can be taken with the menu open. It
    // opens at the amount column's left edge, 20 pixels down the header, turned into screen
    // coordinates.
    chooser->popup(header->mapToGlobal(QPoint(header->sectionViewportPosition(TPaymentsPage::AmountColumn), 20)));
    screen(u"column-chooser.png"_s);
    chooser->close();

    QWidget *popup = grid->OpenFilterPopup(TPaymentsPage::AmountColumn);
    screen(u"filter-popup.png"_s);
    popup->close();
    // Taken only after the popup has closed, so that it does not cover the page.
    screen(u"filter-bar.png"_s);

    const QString pdf = folder + u"/payments.pdf"_s;
    TComponentPrinter printer;
    page.SetReportTitle(page.TransactionBrowseLink());
    // The title is set on the link before the export, which prints from that same link. The result
    // must be 1, and the file's existence is checked apart from it.
    EXPECT_EQ(printer.ExportToPdf(page.TransactionBrowseLink(), pdf), 1);
    EXPECT_TRUE(QFile::exists(pdf));
}


} // namespace
