// Pictures of the transaction header frame and the work order lookup.

#include "ScheduledTransactionFrameFixture.h"
#include "ScreenFolder.h"

#include "WidgetTree.h"

namespace {

using ScheduledTransactionFrameScreens = ScheduledTransactionFrameTest;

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

    TWorkOrderLookupForm form;
    form.move(40, 40);
    form.show();
    QTest::qWait(300);
    SaveGrab(form, folder + u"/work-order-lookup.png"_s);
}

} // namespace
