// Pictures of the transaction header frame and the work order lookup.

#include "ScheduledTransactionFrameFixture.h"
#include "ScreenFolder.h"

#include "WidgetTree.h"
#include "fClassSelect.h"
#include "fSalesRepSelect.h"
#include "fSalesTaxSelect.h"
#include "fTaxCodeSelect.h"

namespace {

using ScheduledTransactionFrameScreens = ScheduledTransactionFrameTest;

// The screen with `edit`'s pop-up open, showing `form`.
template <class Form>
void SavePicker(TDropDownEdit *edit, Form *form, const QString &path)
{
    edit->setFocus();
    edit->ShowPopup();
    QTest::qWait(300);
    SaveScreenGrab(path);
    ExpectShown<Form>(form);
    edit->HidePopup();
}

// A demo work order in the frame, with the tree of its widgets beside it.
TEST_F(ScheduledTransactionFrameScreens, FrameAndLookup)
{
    const QString folder = ScreenFolder();
    m_frame->resize(760, 620);
    m_frame->move(20, 20);
    m_frame->show();
    m_frame->PopulateFromWorkOrderId(QString::fromLatin1(demo::SalesOrderRivera));
    QTest::qWait(300);
    SaveGrab(m_frame, folder + u"/transaction-frame.png"_s);
    SaveWidgetTree(*m_frame, folder + u"/transaction-frame.txt"_s);

    // Each of the header's pickers open over the frame.
    const QString picker = folder + u"/transaction-frame-"_s;
    SavePicker<TClassSelectPage>(m_frame->ClassPopupEdit(), m_frame->ClassSelect(), picker + u"class.png"_s);
    SavePicker<TSalesRepSelectFrame>(m_frame->SalesRepPopupEdit(), m_frame->SalesRepSelect(), picker + u"sales-rep.png"_s);
    SavePicker<TSalesTaxSelectFrame>(m_frame->SalesTaxPopupEdit(), m_frame->SalesTaxSelect(), picker + u"sales-tax.png"_s);
    SavePicker<TTaxCodeSelectFrame>(m_frame->TaxCodePopupEdit(), m_frame->TaxCodeSelect(), picker + u"tax-code.png"_s);

    TWorkOrderLookupForm form;
    form.move(40, 40);
    form.show();
    QTest::qWait(300);
    SaveGrab(form, folder + u"/work-order-lookup.png"_s);
}

} // namespace
