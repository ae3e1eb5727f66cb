// The appointment storage: its storage events, custom fields, notices and
// range query.

#include "Exception.h"
#include "SchedulerStorage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the tests a new storage with three custom fields and one shared handler on its inserted,
// modified and deleted events. The handler writes "<event> <caption>" to m_log in firing order,
// then passes the call to m_hook, through which a test can change the event or set the handled
// flag.
class SchedulerStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_storage.AddCustomField(u"InstallId"_s, TSchedulerFieldType::Integer);
        // Added without a type, so this field takes the default of AddCustomField.
        m_storage.AddCustomField(u"WordOrderId"_s);
        m_storage.AddCustomField(u"Chassis"_s, TSchedulerFieldType::Boolean);
        for (auto *handler : {&m_storage.OnEventInserted, &m_storage.OnEventModified, &m_storage.OnEventDeleted}) {
            // The text is picked by comparing addresses and captured by value, because the handler
            // runs long after this loop pass has ended.
            const QString name = handler == &m_storage.OnEventInserted   ? u"inserted"_s
                                 : handler == &m_storage.OnEventModified ? u"modified"_s
                                                                         : u"deleted"_s;
            *handler = [this, name](TSchedulerStorage &, TSchedulerEvent &event, bool &handled) {
                // Logged before the hook runs, so a change that the hook refuses still shows in
                // the log, under the caption the handler was given.
                m_log << name + u' ' + event.Caption;
                // Calling an empty std::function throws std::bad_function_call, and tests that
                // need no hook leave it empty.
                if (m_hook)
                    m_hook(name, event, handled);
            };
        }
    }
    // Makes an event that is not stored yet. It comes from NewEvent of the fixture's storage, and
    // a test must still hand it to Post or Append.
    TSchedulerEvent Event(const QString &caption, double start, double finish)
    {
        TSchedulerEvent event = m_storage.NewEvent();
        event.Caption = caption;
        event.Start = start;
        event.Finish = finish;
        return event;
    }

    TSchedulerStorage m_storage;
    QStringList m_log;
    std::function<void(const QString &, TSchedulerEvent &, bool &)> m_hook;
};

TEST_F(SchedulerStorageTest, PostingANewCopyInsertsThenModifiesAndAnExistingOneModifies)
{
    TSchedulerEvent copy = Event(u"A"_s, 10, 10.5);
    ASSERT_TRUE(m_storage.Post(copy));
    // A first post fires two events, inserted and then modified, so work done in the modified
    // handler covers new events too.
    EXPECT_EQ(m_log, QStringList({u"inserted A"_s, u"modified A"_s}));
    // Post writes the new id back into the caller's copy. That id is what turns the second post
    // below into a change of the same event instead of another insert.
    ASSERT_NE(copy.Id(), 0);
    const qint64 id = copy.Id();

    m_log.clear();
    copy.Caption = u"B"_s;
    ASSERT_TRUE(m_storage.Post(copy));
    EXPECT_EQ(m_log, QStringList({u"modified B"_s}));
    EXPECT_EQ(copy.Id(), id);
    EXPECT_EQ(m_storage.EventCount(), 1);
    EXPECT_EQ(m_storage.FindEvent(id)->Caption, u"B"_s);
}

TEST_F(SchedulerStorageTest, AHandledChangeIsDroppedAndAHandlersChangeIsStoredAfterIt)
{
    TSchedulerEvent copy = Event(u"A"_s, 10, 10.5);
    // The value is set in the modified handler alone. Finding 42 in the stored event shows that
    // the storage takes what the handler left in the event, not what was posted.
    m_hook = [](const QString &name, TSchedulerEvent &event, bool &) {
        if (name == u"modified"_s)
            event.SetCustomField(u"InstallId"_s, 42);
    };
    ASSERT_TRUE(m_storage.Post(copy));
    EXPECT_EQ(m_storage.FindEvent(copy.Id())->CustomField(u"InstallId"_s), QVariant(42));

    // From here each change is refused: Post and Delete return false, and the stored event keeps
    // caption "A" although the local copy says "Dropped".
    m_hook = [](const QString &, TSchedulerEvent &, bool &handled) { handled = true; };
    copy.Caption = u"Dropped"_s;
    EXPECT_FALSE(m_storage.Post(copy));
    EXPECT_EQ(m_storage.FindEvent(copy.Id())->Caption, u"A"_s);
    EXPECT_FALSE(m_storage.Delete(copy.Id()));
    EXPECT_EQ(m_storage.EventCount(), 1);

    // A refused new event never enters the storage, so the count stays at 1.
    TSchedulerEvent refused = Event(u"New"_s, 1, 2);
    EXPECT_FALSE(m_storage.Post(refused));
    EXPECT_EQ(m_storage.EventCount(), 1);

    // The refusing hook must go first, or the delete below would be refused as well.
    m_hook = {};
    m_log.clear();
    EXPECT_TRUE(m_storage.Delete(copy.Id()));
    // The handler gets the stored event, hence "deleted A" and not the caption of the local copy.
    EXPECT_EQ(m_log, QStringList({u"deleted A"_s}));
    EXPECT_EQ(m_storage.FindEvent(copy.Id()), nullptr);
    EXPECT_FALSE(m_storage.Delete(copy.Id()));
}

TEST_F(SchedulerStorageTest, CustomFieldsAreTypedAndNullApartFromEmpty)
{
    TSchedulerEvent event = m_storage.NewEvent();
    // The field was added as "InstallId", so this also shows that names are matched without regard
    // to case.
    EXPECT_TRUE(event.IsNull(u"installid"_s));
    event.SetCustomField(u"WordOrderId"_s, QString(u""_s));
    EXPECT_FALSE(event.IsNull(u"WordOrderId"_s));
    // Values are converted to the field's type when set: the text "17" is read back as an int, and
    // 1 in the boolean field as true.
    event.SetCustomField(u"InstallId"_s, u"17"_s);
    EXPECT_EQ(event.CustomField(u"InstallId"_s).typeId(), QMetaType::Int);
    event.SetCustomField(u"Chassis"_s, 1);
    EXPECT_EQ(event.CustomField(u"Chassis"_s), QVariant(true));
    // An invalid QVariant is accepted for a typed field and makes it null again, whereas text that
    // is no number throws.
    event.SetCustomField(u"InstallId"_s, QVariant());
    EXPECT_TRUE(event.IsNull(u"InstallId"_s));
    EXPECT_THROW(event.SetCustomField(u"InstallId"_s, u"x"_s), Exception);
    EXPECT_THROW(event.CustomField(u"Missing"_s), Exception);
    // Since case does not count in names, this is a duplicate of InstallId and is refused.
    EXPECT_THROW(m_storage.AddCustomField(u"installID"_s), Exception);
}

TEST_F(SchedulerStorageTest, NestedUpdatesGiveOneNoticeAndDeleteAllAsksForEach)
{
    QSignalSpy changed(&m_storage, &TSchedulerStorage::Changed);
    m_storage.BeginUpdate();
    m_storage.BeginUpdate();
    m_storage.Append(Event(u"A"_s, 1, 2));
    m_storage.Append(Event(u"B"_s, 3, 4));
    // Closes only the inner update, so the notice is still held back; the outermost EndUpdate
    // sends one for both appended events.
    m_storage.EndUpdate();
    EXPECT_EQ(changed.count(), 0);
    m_storage.EndUpdate();
    EXPECT_EQ(changed.count(), 1);
    // Append does not call the event handlers, unlike Post.
    EXPECT_TRUE(m_log.isEmpty());

    m_storage.DeleteAll();
    // One notice covers the whole DeleteAll, although the deleted handler ran once for each event.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m_log, QStringList({u"deleted A"_s, u"deleted B"_s}));
    EXPECT_EQ(m_storage.EventCount(), 0);

    QSignalSpy refreshed(&m_storage, &TSchedulerStorage::Refreshed);
    m_storage.FullRefresh();
    EXPECT_EQ(refreshed.count(), 1);
}

TEST_F(SchedulerStorageTest, TheRangeQueryFindsOverlappingEventsInStartOrder)
{
    m_storage.Append(Event(u"long"_s, 1, 20));
    m_storage.Append(Event(u"late"_s, 12, 13));
    m_storage.Append(Event(u"early"_s, 2, 3));
    m_storage.Append(Event(u"point"_s, 11, 11));
    m_storage.Append(Event(u"after"_s, 15, 16));
    QStringList found;
    // For 10 to 15, "early" (2 to 3) ends too soon and "after" starts exactly at 15, which is
    // already outside. "point" has no length but lies inside. The result goes by start (1, 11,
    // 12), not by the order of appending.
    for (const TSchedulerEvent *event : m_storage.EventsInRange(10, 15))
        found << event->Caption;
    EXPECT_EQ(found, QStringList({u"long"_s, u"point"_s, u"late"_s}));
    EXPECT_TRUE(m_storage.EventsInRange(3, 3).isEmpty() == false);   // "long" covers it
}

TEST(SchedulerTexts, LabelsTextsAndStartOfWeek)
{
    // Labels and texts are shared by the whole process, so the test starts from the defaults and
    // resets what it changed.
    ResetSchedulerLabels();
    ASSERT_EQ(SchedulerLabels().size(), 10);
    // SchedulerLabels gives access to the shared list itself, so this assignment is seen by the
    // next call.
    SchedulerLabels()[1].Caption = u"Audio"_s;
    EXPECT_EQ(SchedulerLabels().at(1).Caption, u"Audio"_s);
    ResetSchedulerLabels();
    EXPECT_EQ(SchedulerLabels().at(1).Caption, u"Important"_s);

    // The default text is the key; the other three texts keep their place and wording.
    SetSchedulerText(u"Busy"_s, u"Booked"_s);
    EXPECT_EQ(SchedulerShowTimeAsTexts(), QStringList({u"Free"_s, u"Tentative"_s, u"Booked"_s, u"Out of office"_s}));
    ResetSchedulerTexts();

    TSchedulerViewSettings view;
    view.StartOfWeek = TSchedulerStartOfWeek::Sunday;
    // Days count from Monday as 1 to Sunday as 7, as in Qt::DayOfWeek.
    EXPECT_EQ(view.FirstDayOfWeek(), 7);
    view.StartOfWeek = TSchedulerStartOfWeek::Monday;
    EXPECT_EQ(view.FirstDayOfWeek(), 1);
}

} // namespace
