// The appointment side, the UPC lookup, the NPD offer and the editor
// launchers of the scheduling data module.

#include "SchedulingFixture.h"

#include "QBDemoCompany.h"
#include "ibqComponents.h"
#include "kxScheduleCacher.h"
#include "uQBInventoryItems.h"
#include "kxServiceCall.h"
#include "qelMiscFuncs.h"

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;
namespace qbdemo = korv::testsvc::qbdemo;

namespace {

// Drives the scheduling data module through its scheduler storage: a test posts, changes or
// deletes an event there and then checks what followed in the service calls, the work order's
// memo, the questions asked and the messages sent. SetUp leaves three bays and the schedule around
// March 2011 loaded, and the helpers build on that state. Answers to questions, technicians and
// settings have to be in place before the storage is touched, because the module consults them
// while it handles the post or deletion. The recorded questions, calls and messages add up over a
// test, so they are cleared or taken before a step that counts its own. The later tests cover the
// UPC lookup, the NPD offer and the order in which the launchers drive an editor.
class SchedulingAppointmentsTest : public SchedulingDataTest {
protected:
    // The order matters: the base builds m_data, the bays are set before they are made into
    // storage resources, and the schedule comes last. The events therefore arrive after the
    // resources, which the stranded-event test later turns round.
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        // Bays 0, 1 and 2; the second without a caption.
        kxInstallBayArray bays;
        for (const auto &[id, caption] : {std::pair{0, u"Bay A"_s}, {1, QString()}, {2, u"Lift"_s}}) {
            auto bay = std::make_unique<kxInstallBay>();
            bay->BayId = id;
            bay->Caption = caption;
            bay->ImageIndex = id;
            bays.Add(std::move(bay));
        }
        m_data->SetInstallBays(bays);
        m_data->LoadBayResources(Storage());
        m_data->LoadSchedule(false, At(2011, 3, 15));
        // Drops the calls made by the loading above, so that a test can compare m_calls with
        // exactly the calls it causes itself.
        m_calls.clear();
    }
    // Goes through m_data each time instead of keeping a reference, since some tests call MakeData
    // again in mid-test.
    TSchedulerStorage &Storage() { return m_data->SchedulerStorage(); }
    // A new appointment posted as the editor does; its storage id.
    qint64 Schedule(const QString &workOrder, QList<int> bays = {0}, TDateTime start = At(2011, 3, 20))
    {
        // The default start carries an hour: At(2011, 3, 20) appears in the memo as 9:00 am, while
        // a fourth argument of 14 gives 2:00 pm.
        TSchedulerEvent event = Storage().NewEvent();
        event.Caption = u"Remote start"_s;
        event.Start = start;
        // Date-times count in days, so 1.0 / 24 makes the appointment one hour long.
        event.Finish = start + 1.0 / 24;
        event.SetResourceIds(bays);
        // A null id leaves the field unset, which is how tests ask for an appointment without a
        // work order. An empty but non-null string would still be written to the field.
        if (!workOrder.isNull())
            event.SetCustomField(u"WordOrderId"_s, workOrder);
        // EXPECT and not ASSERT, because the fatal form returns without a value and this helper
        // returns the id.
        EXPECT_TRUE(Storage().Post(event));
        return event.Id();
    }
    qint32 InstallIdOf(qint64 eventId)
    {
        // The event must be in the storage, as the found pointer is used unchecked. A field that
        // was never set converts to 0, so a positive result means that the appointment got an id.
        return Storage().FindEvent(eventId)->CustomField(u"InstallId"_s).toInt();
    }
    QString Memo(const QString &txnId)
    {
        // A new order object is filled by its own Get on each call, so the text comes from
        // QuickBooks and not from anything the module still holds.
        TibqSalesOrder order;
        order.QBConnectionString = m_data->GetConnectionString();
        order.Get(txnId);
        return order.Property(u"Memo"_s);
    }
    void SetTechnicians(const QStringList &names)
    {
        // Edits the module's current list in place. The memo takes its names from this list when
        // an event is posted, so call this before Schedule or Post: no name leaves the sentence
        // out, one gives "Technician:", two give "Technicians:".
        kxEmployeeArray &installers = *m_data->GetCurrentInstallers();
        installers.Clear();
        for (const QString &name : names) {
            auto employee = std::make_unique<kxEmployee>();
            employee->Name = name;
            installers.Add(std::move(employee));
        }
    }
};

TEST_F(SchedulingAppointmentsTest, ALoadFillsTheStorageAndWritesNothing)
{
    // February to April of the sample shop: installs 1 to 5, the six of
    // the demo week and three of the installer report's month.
    EXPECT_EQ(Storage().EventCount(), 14);
    // Loads the same months over a filled storage. The count staying at 14 (5 + 6 + 3) shows that
    // the old events are replaced, as adding to them would give 28. The single recorded call shows
    // that this load goes to the service.
    m_data->LoadSchedule(true, At(2011, 3, 15));
    EXPECT_EQ(Storage().EventCount(), 14);
    EXPECT_TRUE(m_prompts.Asked.isEmpty()) << "no deletion was asked while the storage was emptied";
    EXPECT_EQ(m_calls, QStringList({u"GetScheduledInstalls5"_s}));
    // Back at zero, so each busy cursor begun during the loads was also ended.
    EXPECT_EQ(BusyCursorDepth(), 0);

    // Points into the storage itself, so it holds only as long as no event is added, removed or
    // reloaded.
    const TSchedulerEvent *shared = nullptr;
    for (int i = 0; i < Storage().EventCount(); ++i)
        if (Storage().Event(i).Caption == u"Fleet remote starts"_s)
            shared = &Storage().Event(i);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->ResourceIds(), QList<int>({1, 2}));
    EXPECT_EQ(shared->LabelColor, 0x7AE1A3);
    EXPECT_EQ(shared->CustomField(u"Chassis"_s), QVariant(true));
    EXPECT_EQ(shared->CustomField(u"Year"_s), QVariant(2012));
}

TEST_F(SchedulingAppointmentsTest, ANewAppointmentGetsItsIdInItsCachedMonth)
{
    const qint64 event = Schedule(QString());
    const qint32 installId = InstallIdOf(event);
    EXPECT_GT(installId, 6);
    // The month is looked up through the cacher before m_calls is checked. The list below holds
    // the one adding call and no further load, so the new install was put into the cached month
    // and not fetched with it.
    const kxScheduledInstall5Array &march = *m_data->GetScheduleCacher()->GetSchedule(3, 2011)->Installs();
    bool cached = false;
    for (int i = 0; i < march.Count(); ++i)
        cached = cached || (march.GetItems(i)->InstallId == installId && march.GetItems(i)->Bays == u"0"_s);
    EXPECT_TRUE(cached);
    EXPECT_EQ(m_calls, QStringList({u"AddScheduledInstall4"_s}));
}

TEST_F(SchedulingAppointmentsTest, ADragToAnotherBayIsStoredRewritesTheMemoAndPostsOnce)
{
    SetTechnicians({u"Tom Tech"_s});
    const qint64 id = Schedule(QString::fromLatin1(qbdemo::SalesOrderOpen));
    EXPECT_EQ(Memo(QString::fromLatin1(qbdemo::SalesOrderOpen)),
              u"Installation scheduled for 3/20/2011 at 9:00 am. Technician: Tom Tech"_s);
    // Empties the sink of whatever the first post sent, so that the count of one below belongs to
    // the move.
    m_sink.Take();

    // Works on a copy. The storage keeps the old bay 0 until Post, which leaves the module an
    // earlier state to compare the new bay 2 with.
    TSchedulerEvent moved = *Storage().FindEvent(id);
    moved.SetResourceIds({2});
    moved.Start = At(2011, 3, 21, 14);
    moved.Finish = moved.Start + 1.0 / 24;
    SetTechnicians({u"Tom Tech"_s, u"Bo Larsen"_s});
    m_data->SetBaysMayChange(true);
    ASSERT_TRUE(Storage().Post(moved));
    EXPECT_EQ(m_data->GetInstallById(InstallIdOf(id), true)->Bays, u"2"_s);
    EXPECT_EQ(Memo(QString::fromLatin1(qbdemo::SalesOrderOpen)),
              u"Installation scheduled for 3/21/2011 at 2:00 pm. Technicians: Tom Tech, Bo Larsen"_s);
    const auto messages = m_sink.Take();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], std::make_pair(0x801, qintptr(id)));

    // Allowed again before the second post, so the silence that follows comes from the unchanged
    // bays and not from a missing permission.
    m_data->SetBaysMayChange(true);
    ASSERT_TRUE(Storage().Post(moved));
    EXPECT_TRUE(m_sink.Take().isEmpty()) << "the stored bays already read 2";

    // 0x801 asks about the technicians for the event that still exists.
    m_prompts.Answers = {saNo};
    // With Verified set, the answer also ends future asking: the setting becomes 0. The same
    // happens in the deletion test after a Yes, so 0 there means "do not ask" and does not record
    // which answer was given.
    m_prompts.Verified = {true};
    m_data->HandleBaysMoved(id);
    // No event has this id, so the call passes without a question and the list below still has one
    // entry.
    m_data->HandleBaysMoved(id + 1000);
    EXPECT_EQ(m_prompts.Asked, QStringList({u"adjust technicians/install bay"_s}));
    EXPECT_EQ(Settings().GetInteger(u"ChangeInstallers"_s, -1), 0);
    EXPECT_TRUE(m_data->SkipInstallerAdjustment());
}

TEST_F(SchedulingAppointmentsTest, MemoTextsAndWhenTheMemoIsLeftAlone)
{
    const QString order = QString::fromLatin1(qbdemo::SalesOrderOpen);
    SetTechnicians({});
    Schedule(order);
    EXPECT_EQ(Memo(order), u"Installation scheduled for 3/20/2011 at 9:00 am."_s);

    UpdateWorkOrdersSetting.Set(Settings(), false);
    m_prompts.Answers = {saNo};
    // Another bay and day than the first appointment, so a memo written by mistake would read 3/22
    // and be noticed.
    const qint64 kept = Schedule(order, {1}, At(2011, 3, 22));
    EXPECT_GT(InstallIdOf(kept), 0) << "stored all the same";
    EXPECT_EQ(m_prompts.Asked, QStringList({u"Update QuickBooks work order memo with schedule information?"_s}));
    EXPECT_EQ(Memo(order), u"Installation scheduled for 3/20/2011 at 9:00 am."_s);

    // A company file without qbXML 3.0: no question, no memo.
    UpdateWorkOrdersSetting.Set(Settings(), true);
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"2.0"_s);
    // Builds the module after the version was lowered, and the new module needs its schedule
    // loaded before an event is posted.
    MakeData(false);
    m_data->LoadSchedule(false, At(2011, 3, 15));
    m_prompts.Asked.clear();
    Schedule(order, {1}, At(2011, 3, 23));
    EXPECT_TRUE(m_prompts.Asked.isEmpty());
    // Raised again before Memo, which makes its own request to QuickBooks.
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"6.0"_s);
    EXPECT_EQ(Memo(order), u"Installation scheduled for 3/20/2011 at 9:00 am."_s);
}

TEST_F(SchedulingAppointmentsTest, AMissingWorkOrderOffersToDropBothLinks)
{
    // Yes keeps the link although the order is not found. The second post meets the same missing
    // order and asks again, and there No clears the work order and the customer together.
    m_prompts.Answers = {saYes};
    const qint64 kept = Schedule(u"99999-1262304000"_s);
    EXPECT_EQ(Storage().FindEvent(kept)->CustomField(u"WordOrderId"_s).toString(), u"99999-1262304000"_s);

    m_prompts.Answers = {saNo};
    TSchedulerEvent event = *Storage().FindEvent(kept);
    // A customer that does exist, so that its empty field after the post shows it was dropped
    // along with the work order.
    event.SetCustomField(u"CustomerId"_s, QString::fromLatin1(qbdemo::CustomerSmith));
    ASSERT_TRUE(Storage().Post(event));
    const TSchedulerEvent &stored = *Storage().FindEvent(kept);
    EXPECT_EQ(stored.CustomField(u"WordOrderId"_s).toString(), QString());
    EXPECT_EQ(stored.CustomField(u"CustomerId"_s).toString(), QString());
    EXPECT_EQ(m_prompts.Asked, QStringList({u"unfound"_s, u"unfound"_s}));
    EXPECT_EQ(m_data->GetInstallById(InstallIdOf(kept), true)->WorkOrderId, u"99999-1262304000"_s)
        << "the appointment was stored before the memo was tried";
}

TEST_F(SchedulingAppointmentsTest, DeletionsAskUnlessToldNotTo)
{
    const QString order = QString::fromLatin1(qbdemo::SalesOrderOpen);
    const qint64 id = Schedule(order);
    const qint32 installId = InstallIdOf(id);

    // A No vetoes the deletion: Delete reports false, and both the event and its install remain.
    m_prompts.Answers = {saNo};
    EXPECT_FALSE(Storage().Delete(id));
    EXPECT_NE(Storage().FindEvent(id), nullptr);
    EXPECT_NE(m_data->GetInstallById(installId, true), nullptr);

    m_prompts.Answers = {saYes};
    m_prompts.Verified = {true};
    EXPECT_TRUE(Storage().Delete(id));
    EXPECT_EQ(m_data->GetInstallById(installId, true), nullptr);
    // Deleting overwrites the memo with a single blank, not with an empty text.
    EXPECT_EQ(Memo(order), u" "_s);
    EXPECT_EQ(Settings().GetInteger(u"DeleteAppointment"_s, -1), 0);

    m_prompts.Asked.clear();
    // Posted without a work order, so nothing but the stored setting decides whether this deletion
    // asks.
    const qint64 next = Schedule(QString());
    EXPECT_TRUE(Storage().Delete(next));
    EXPECT_TRUE(m_prompts.Asked.isEmpty());
}

TEST_F(SchedulingAppointmentsTest, AnEventNeverStoredLeavesOnlyTheStorage)
{
    // Turns the deletion question off, so Delete needs no prepared answer.
    Settings().SetInteger(u"DeleteAppointment"_s, 0);
    const QString order = QString::fromLatin1(qbdemo::SalesOrderOpen);
    const QString before = Memo(order);
    TSchedulerEvent event = Storage().NewEvent();
    event.SetCustomField(u"WordOrderId"_s, order);
    // Append places the event in the storage without giving it a stored install, unlike Post.
    // Deleting it must then neither call the service nor touch the memo, even though the event
    // names a work order.
    const qint64 id = Storage().Append(event);
    m_calls.clear();
    EXPECT_TRUE(Storage().Delete(id));
    EXPECT_TRUE(m_calls.isEmpty()) << "no DeleteScheduledInstall";
    EXPECT_EQ(Memo(order), before);
}

TEST_F(SchedulingAppointmentsTest, UnderDebugARefusedWorkOrderChangeEndsTheModification)
{
    MakeData(true);
    m_data->LoadSchedule(false, At(2011, 3, 15));
    const QString order = QString::fromLatin1(qbdemo::SalesOrderOpen);
    const QString before = Memo(order);
    // Install 2 is linked to the open sales order; it is moved to another one.
    qint64 id = 0;
    // Storage ids differ from install ids, so the event is found by its InstallId field. Zero
    // stays as the sign that none matched, and the assertion stops the test before FindEvent is
    // dereferenced.
    for (int i = 0; i < Storage().EventCount(); ++i)
        if (Storage().Event(i).CustomField(u"InstallId"_s).toInt() == 2)
            id = Storage().Event(i).Id();
    ASSERT_NE(id, 0);
    TSchedulerEvent event = *Storage().FindEvent(id);
    event.SetCustomField(u"WordOrderId"_s, QString::fromLatin1(qbdemo::SalesOrderClosed));
    event.Caption = u"Changed"_s;
    m_data->SetBaysMayChange(true);
    m_prompts.Answers = {saNo};
    // The No refuses the whole change, not just the link: the caption, the stored work order and
    // both orders' memos are checked to be as before, and no message goes out.
    EXPECT_FALSE(Storage().Post(event));
    ASSERT_EQ(m_prompts.Asked.size(), 1);
    EXPECT_TRUE(m_prompts.Asked[0].startsWith(u"debug 2: New/updated work order id: 10003-1262304000\n"_s));
    EXPECT_EQ(Storage().FindEvent(id)->Caption, u"Speakers - Civic"_s);
    EXPECT_EQ(m_data->GetInstallById(2, true)->WorkOrderId, order);
    EXPECT_EQ(Memo(QString::fromLatin1(qbdemo::SalesOrderClosed)).contains(u"scheduled"_s), false);
    EXPECT_EQ(Memo(order), before);
    EXPECT_TRUE(m_sink.Take().isEmpty());

    // A duplicate is refused; a deletion asks.
    m_prompts.Asked.clear();
    TSchedulerEvent copy = *Storage().FindEvent(id);
    // Takes over the caption, place, times and bays but neither the storage id nor the InstallId,
    // so the module meets a separate new event with the details of a stored one.
    TSchedulerEvent duplicate = Storage().NewEvent();
    duplicate.Caption = copy.Caption;
    duplicate.Location = copy.Location;
    duplicate.Start = copy.Start;
    duplicate.Finish = copy.Finish;
    duplicate.SetResourceIds(copy.ResourceIds());
    m_prompts.Answers = {saNo};
    EXPECT_FALSE(Storage().Post(duplicate));
    // Silences the ordinary deletion question. The one question left is the debug one, and its No
    // alone stops the deletion.
    Settings().SetInteger(u"DeleteAppointment"_s, 0);
    m_prompts.Answers = {saNo};
    EXPECT_FALSE(Storage().Delete(id));
    ASSERT_EQ(m_prompts.Asked.size(), 2);
    EXPECT_TRUE(m_prompts.Asked[0].startsWith(u"debug 1: New/updated appointment details: Speakers - Civic (BL-65C"_s));
    EXPECT_EQ(m_prompts.Asked[1], u"debug 0: Appointment details: Speakers - Civic (BL-65C front doors)"_s);
}

TEST_F(SchedulingAppointmentsTest, BayNamesImagesAndAStrandedEvent)
{
    ASSERT_EQ(Storage().ResourceCount(), 3);
    // A bay without a caption is named by its id plus one: id 1 gives "Install Bay #2".
    EXPECT_EQ(Storage().Resource(1).Name, u"Install Bay #2"_s);
    EXPECT_EQ(Storage().Resource(2).ImageIndex, 98);
    // Blanks are trimmed, and entries that are no number or no known bay are skipped. From " 2,
    // x,0,9" the ids 2 and 0 remain, named in the order of the text and not of the bays.
    EXPECT_EQ(TSchedulingData::GetBayNames(u" 2, x,0,9"_s, Storage()), u"Lift, Bay A"_s);

    // Installs of the sample shop sit on bays 1 to 3: those on bay 3 only
    // are left without a bay.
    m_data->LoadBayResources(Storage());
    // Here the resources were loaded while the events were already in the storage. An install on
    // several bays keeps those that exist, as install 3 does with 1 and 2.
    for (int i = 0; i < Storage().EventCount(); ++i) {
        const TSchedulerEvent &event = Storage().Event(i);
        const int installId = event.CustomField(u"InstallId"_s).toInt();
        if (installId == 2 || installId == 5) {
            EXPECT_TRUE(event.ResourceIds().isEmpty()) << installId;
        } else if (installId == 3) {
            EXPECT_EQ(event.ResourceIds(), QList<int>({1, 2}));
        }
    }
}

TEST_F(SchedulingAppointmentsTest, OptionsRenameLabelsAndStates)
{
    // Labels and texts are shared by the whole process, not held by m_data. They are reset before
    // the test to start from the defaults and after it so that other tests do not see the shop's
    // names.
    ResetSchedulerLabels();
    ResetSchedulerTexts();
    m_data->LoadSchedulingOptions(true);
    EXPECT_EQ(SchedulerLabels().at(0).Caption, u"Remote Start"_s);
    EXPECT_EQ(SchedulerLabels().at(5).Caption, u"Must Attend"_s) << "an empty caption keeps the label's";
    EXPECT_EQ(SchedulerShowTimeAsTexts(), QStringList({u"Open"_s, u"Pencilled in"_s, u"Booked"_s, u"Closed"_s}));
    // Renamed texts are still looked up by their original wording; the fourth state's new name
    // comes back.
    EXPECT_EQ(SchedulerText(u"&Out of Office"_s), u"Closed"_s);
    TSchedulerViewSettings view;
    m_data->ApplyStartOfWeek(view);
    m_data->ApplyWorkDays(view);
    EXPECT_EQ(view.FirstDayOfWeek(), 1);
    EXPECT_FALSE(view.WorkDays[0]);
    EXPECT_TRUE(view.WorkDays[6]);
    ResetSchedulerLabels();
    ResetSchedulerTexts();
}

// --- UPC lookup and the NPD offer -----------------------------------------------------

TEST_F(SchedulingAppointmentsTest, AUpcScannedTwiceCostsOneCall)
{
    EXPECT_EQ(m_data->FindProductByUpc(u"012345678905"_s), QString::fromLatin1(qbdemo::ItemWireKit));
    // The second lookup is answered from what the first one learned, so the service is called
    // once. As the service knew the code, no synchronisation is shown.
    EXPECT_EQ(m_data->FindProductByUpc(u"012345678905"_s), QString::fromLatin1(qbdemo::ItemWireKit));
    EXPECT_EQ(m_calls, QStringList({u"GetUpcQBProduct"_s}));
    EXPECT_TRUE(m_prompts.Asked.isEmpty());
}

TEST_F(SchedulingAppointmentsTest, AUpcFoundAfterTheSynchronisation)
{
    // Two items share a bar code: the later one wins, both are uploaded.
    testsvc::TQBStandIn::RunSql(
        m_file, u"UPDATE lists SET body = replace(body, '000000000017', '042100005264') WHERE list_id = '%1';"_s.arg(
                    QString::fromLatin1(qbdemo::ItemInstallLabor)));
    // The service does not know this code, so the lookup goes on to query the QuickBooks items
    // once, uploads their codes and then answers. The shared code has to be in the company file
    // before this line, because the items are read here.
    EXPECT_EQ(m_data->FindProductByUpc(u"036000291452"_s), QString::fromLatin1(qbdemo::ItemRemoteStarter));
    EXPECT_EQ(RequestCount(u"ItemQueryRq"_s), 1);
    EXPECT_EQ(m_calls, QStringList({u"GetUpcQBProduct"_s, u"SetQBProductUpcs"_s}));
    EXPECT_EQ(m_prompts.Asked, QStringList({u"synch shown"_s, u"synch closed"_s}));
    const TQBInventoryItemList &items = *m_data->GetInventoryItems();
    QString later;
    // Runs to the end without stopping at a match, so the last item with the code is kept, which
    // is the same choice the module is expected to make.
    for (int i = 0; i < items.Count(); ++i)
        if (items.GetItem(i)->CustomField(u"UPC"_s) == u"042100005264"_s)
            later = items.GetItem(i)->ListID;
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(m_data->FindProductByUpc(u"042100005264"_s), later);
    EXPECT_EQ(m_calls.size(), 2) << "answered from the map";
    EXPECT_EQ(m_data->FindProductByUpc(u"999999999999"_s), QString());

    // What the service now knows.
    TkxServiceCall<CokxSchedulingServices> call(*m_context->GetSessionManager());
    QString listId;
    call->GetUpcQBProduct(call.SessionId(), u"036000291452"_s, listId);
    EXPECT_EQ(listId, QString::fromLatin1(qbdemo::ItemRemoteStarter));
}

TEST_F(SchedulingAppointmentsTest, TheNPDOfferComesOnce)
{
    m_prompts.Answers = {saNo};
    m_data->PromptForNPDReport();
    m_data->PromptForNPDReport();
    EXPECT_EQ(m_prompts.Asked, QStringList({u"npd"_s}));
    // Being asked is what gets remembered: the flag is set although the answer was No.
    EXPECT_TRUE(Settings().GetBoolean(u"NPDPrompted"_s, false));

    Settings().SetBoolean(u"NPDPrompted"_s, false);
    m_prompts.Asked.clear();
    m_prompts.Answers = {saYes};
    m_data->PromptForNPDReport();
    EXPECT_EQ(m_prompts.Asked, QStringList({u"npd"_s, u"NpdReportAction"_s}));

    // Cleared again so that the NPD id, and not the earlier offer, is what keeps the next call
    // silent.
    Settings().SetBoolean(u"NPDPrompted"_s, false);
    Settings().SetString(u"NPDId"_s, u"P-1"_s);
    m_prompts.Asked.clear();
    m_data->PromptForNPDReport();
    QBFileNameSetting.Set(Settings(), QString());
    Settings().SetString(u"NPDId"_s, QString());
    m_data->PromptForNPDReport();
    EXPECT_TRUE(m_prompts.Asked.isEmpty()) << "an NPD id, or no QuickBooks";
}

// --- Editor launchers ------------------------------------------------------------

class TRecordingEditor : public ITransactionEditor {
public:
    // Keeps references to the log and the event, so both must outlive the editor. The log belongs
    // to the test and can still be read once the launcher has destroyed the editor.
    TRecordingEditor(QStringList &log, bool frame, TSchedulerEvent &event) : m_log(log), m_frame(frame), m_event(event)
    {
        m_log << u"create"_s;
    }
    // Decides whether the launcher goes on: with false it stops after creating the editor.
    bool HasTransactionFrame() const override { return m_frame; }
    void SetCaption(const QString &caption) override { m_log << u"caption "_s + caption; }
    void SetTransactionType(const QString &type) override { m_log << u"type "_s + type; }
    void FixTransactionType() override { m_log << u"fix type"_s; }
    void ShowPageTabs() override { m_log << u"tabs"_s; }
    void AdaptTabsToType() override { m_log << u"adapt tabs"_s; }
    void OpenOnAppointmentPage() override { m_log << u"appointment page"_s; }
    void ShowWorkOrderSearch() override { m_log << u"work order search"_s; }
    // A bool passed to arg is written as a number, hence "checked 1" and "enabled 0" in the
    // expected lists.
    void SetAppointmentChecked(bool checked) override { m_log << u"checked %1"_s.arg(checked); }
    void SetAppointmentEnabled(bool enabled) override { m_log << u"enabled %1"_s.arg(enabled); }
    void HideAssociationPanel() override { m_log << u"hide association"_s; }
    void PopulateFromEstimateId(const QString &id) override { m_log << u"estimate "_s + id; }
    void PopulateFromInvoiceId(const QString &id) override { m_log << u"invoice "_s + id; }
    void PopulateFromWorkOrderId(const QString &id) override { m_log << u"work order "_s + id; }
    void Initialize() override { m_log << u"init"_s; }
    int ShowModal() override
    {
        // The caption is read through the reference at this moment, so it shows what the launcher
        // put into the event after creating the editor. The suffix appears if this editor is the
        // registered open one while it is being shown.
        m_log << u"shown "_s + m_event.Caption + (OpenTransactionEditor() == this ? u" (open)"_s : QString());
        return 1;
    }

private:
    QStringList &m_log;
    bool m_frame;
    TSchedulerEvent &m_event;
};

TEST_F(SchedulingAppointmentsTest, TheLaunchersDriveTheEditor)
{
    QStringList log;
    bool frame = false;
    // Captures log and frame by reference, so setting frame later changes the editors made from
    // then on.
    SetTransactionEditorFactory([&](TSchedulingData &, TSchedulerEvent &event) {
        return std::make_unique<TRecordingEditor>(log, frame, event);
    });
    m_data->NewWorkOrder();
    EXPECT_EQ(log, QStringList({u"create"_s})) << "an editor without its transaction frame is not shown";

    frame = true;
    log.clear();
    m_data->NewWorkOrder();
    // The new event has no caption, which leaves two blanks between "shown" and "(open)".
    EXPECT_EQ(log, QStringList({u"create"_s, u"caption Create Work Order"_s, u"type Work Order"_s, u"tabs"_s,
                                u"init"_s, u"shown "_s + u" (open)"_s}));
    EXPECT_EQ(OpenTransactionEditor(), nullptr);

    // Install 2 belongs to the open sales order.
    log.clear();
    // Emptied first, so that the one technician counted below must have come from the opened
    // install.
    SetTechnicians({});
    m_data->OpenWorkOrder(QString::fromLatin1(qbdemo::SalesOrderOpen));
    EXPECT_EQ(log, QStringList({u"create"_s, u"checked 1"_s, u"enabled 0"_s, u"hide association"_s,
                                u"type Work Order"_s, u"tabs"_s, u"fix type"_s, u"init"_s,
                                u"shown Speakers - Civic (open)"_s}));
    EXPECT_EQ(m_data->EditorEvent()->CustomField(u"InstallId"_s).toInt(), 2);
    EXPECT_EQ(m_data->GetCurrentInstallers()->Count(), 1);
    // The launcher ended each main-window update it began, even though a modal editor ran in
    // between.
    EXPECT_EQ(MainFormUpdateDepth(), 0);

    log.clear();
    m_data->OpenWorkOrder(u"10099-1262304000"_s);
    EXPECT_TRUE(log.contains(u"work order 10099-1262304000"_s)) << "no appointment: the frame reads the work order";
    EXPECT_FALSE(log.contains(u"checked 1"_s));
    // The factory outlives this test but refers to its local variables, so it is removed before
    // they go out of scope.
    SetTransactionEditorFactory({});
}

} // namespace
