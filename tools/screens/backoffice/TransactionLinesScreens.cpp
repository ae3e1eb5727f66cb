// Pictures of the line-items grid and the job frame.

#include "LineModelFixture.h"
#include "ScreenFolder.h"
#include "fInstallerSelect.h"
#include "fInventorySelect.h"
#include "fScheduledJob.h"
#include "fTransactionItems.h"
#include "kxCommon_Intf.h"
#include "kxVehicleList.h"
#include "widgets/DataGrid.h"
#include "widgets/TaskDialog.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using TransactionLinesScreens = LineModelTest;

// Fills the line-items grid with four demo items and pictures it, first alone and then with the
// item drop-down open.
TEST_F(TransactionLinesScreens, ItemsGrid)
{
    const QString folder = ScreenFolder();
    // Gives every task dialog a default result while it is in scope, so none waits for a user.
    // Declared before the frame, it also outlasts it.
    ScopedTaskDialogAnswerer answerer([](const TaskDialog &) { return std::optional<TaskDialogResult>(TaskDialogResult{}); });
    TTransactionItemsFrame frame(nullptr);
    frame.resize(900, 330);
    frame.move(20, 20);
    frame.show();
    TTransactionLineModel &lines = *frame.Lines();
    lines.SetCustomerTaxCode(QString::fromLatin1(demo::TaxCodeTaxable));
    // The line numbers are literal: 0, 1, 4 and 5, with the focus on 6. Changing an item here
    // means checking the numbers after it.
    lines.AddItemToLine(0, Item(demo::ItemAmplifier));
    lines.AddItemToLine(1, Item(demo::ItemBenchPackage));
    lines.AddItemToLine(4, Item(demo::ItemDiscount));
    lines.AddItemToLine(5, Item(demo::ItemRushCharge));
    frame.FocusLine(6, TTransactionLineModel::ItemNameColumn);
    QTest::qWait(200);
    SaveGrab(frame, folder + u"/transaction-items.png"_s);

    frame.OpenItemDropDown();
    QTest::qWait(300);
    // The drop-down lies outside the frame's own picture, so the screen is grabbed. The frame ends
    // at 920 by 350, and the 960 by 600 area leaves room below it.
    SaveScreenGrab(folder + u"/transaction-items-tree.png"_s, QRect(0, 0, 960, 600));
    ExpectShown<TInventorySelectPage>(frame.InventorySelect());
    frame.CloseDropDown();
}

// Pictures the job frame for a vehicle and an event's installers, both supplied by the test.
TEST_F(TransactionLinesScreens, JobFrame)
{
    const QString folder = ScreenFolder();
    TkxVehicleList served;
    served.SetSessionManager(m_context->GetSessionManager());
    kxVehicle2 shown;
    // The source hands out pointers to these two locals. The inner block destroys the frame first,
    // then the source is emptied before the locals go.
    SetJobVehicleSource({[&served] { return &served; }, [&shown] { return &shown; }, [] { return 103; }, {}});
    {
        TScheduledJobFrame frame;
        frame.resize(760, 460);
        frame.show();
        shown.GetMake()->Make = u"Ford"_s;
        shown.GetModel()->Model = u"F-150"_s;
        shown.Year = 2004;
        shown.GetBodyType()->BodyType = u"Pickup"_s;
        shown.Trim = u"XLT"_s;
        frame.SelectVehicle(shown);
        TSchedulerEvent event = m_data->CreateNewEvent();
        // The event gets its resource before the installers are asked for that event's bay
        // defaults.
        event.SetResourceIds({2});
        frame.InstallerSelect()->AddBayDefaults(event);
        QTest::qWait(200);
        SaveGrab(frame, folder + u"/scheduled-job.png"_s);
        ExpectShown<TInstallerSelectFrame>(&frame);
    }
    SetJobVehicleSource({});
}

} // namespace
