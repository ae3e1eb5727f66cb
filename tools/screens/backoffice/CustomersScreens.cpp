// Pictures of the customers page, the customer form, the transaction search
// frame and the picker with every column.

#include "CustomersFixture.h"
#include "ScreenFolder.h"

namespace {

using CustomersScreens = CustomersTest;

TEST_F(CustomersScreens, PagesAndForms)
{
    const QString folder = ScreenFolder();
    const auto save = [&folder](QWidget *widget, const QString &name) {
        QTest::qWait(300);
        SaveGrab(widget, folder + u'/' + name + u".png"_s);
    };
    TCustomersPage page(nullptr);
    page.resize(1000, 560);
    page.show();
    page.CustomerSelect()->ShowNameLetter(u"B"_s);
    page.CustomerSelect()->SetSelectedCustomerId(QString::fromLatin1(demo::JobBaxterStereo));
    page.CustomerSelect()->FitColumns();
    save(&page, u"customers-page"_s);

    TCreateCustomerForm form(*m_data, nullptr);
    page.CustomerSelect()->SetSelectedCustomerId(QString::fromLatin1(demo::CustomerBaxter));
    form.LoadCustomer(*page.CustomerSelect()->GetSelectedCustomer());
    form.resize(620, 480);
    form.show();
    save(&form, u"customer-form-address"_s);
    form.PageControl()->setCurrentIndex(1);
    save(&form, u"customer-form-payment"_s);
    form.PageControl()->setCurrentIndex(2);
    save(&form, u"customer-form-additional"_s);
    form.hide();

    TTransactionSelectFrame frame(nullptr);
    frame.resize(260, 420);
    frame.show();
    save(&frame, u"transaction-search"_s);
    frame.hide();

    // The picker with every column shown, maximized; on a real display the
    // whole screen is taken, window frame and all.
    TCustomersPage every(nullptr);
    for (int c = 0; c < TCustomerSelectPage::ColumnCount; ++c)
        every.CustomerSelect()->CustomerTreeList()->setColumnHidden(c, false);
    every.setWindowTitle(u"Browse Customers"_s);
    every.showMaximized();
    every.CustomerSelect()->ShowNameLetter(u"B"_s);
    every.CustomerSelect()->SetSelectedCustomerId(QString::fromLatin1(demo::CustomerBaxter));
    every.CustomerSelect()->FitColumns();
    QTest::qWait(600);
    SaveScreenGrab(folder + u"/customers-every-column.png"_s);
    // The same scrolled to its middle and its last columns.
    QScrollBar *bar = every.CustomerSelect()->CustomerTreeList()->horizontalScrollBar();
    for (const auto &[value, name] : {std::pair{bar->maximum() / 2, u"middle"_s}, {bar->maximum(), u"end"_s}}) {
        bar->setValue(value);
        QTest::qWait(300);
        SaveScreenGrab(folder + u"/customers-every-column-"_s + name + u".png"_s);
    }
}

} // namespace
