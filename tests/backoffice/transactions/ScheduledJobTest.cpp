// The job frame over a vehicle tree held in memory, with the scheduling
// test service's appointments and bay defaults, offscreen.

#include "SchedulingFixture.h"
#include "fInstallerSelect.h"
#include "fScheduledJob.h"
#include "kxCommon_Intf.h"
#include "kxScheduling_Intf.h"
#include "kxVehicleList.h"
#include "widgets/ImageManifest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ScheduledJobTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        // FORD F-150 2004: PICKUP with XLT (left and right hand drive) and
        // LARIAT (one chassis), REGULAR CAB with STX only; a second make.
        TkxMake *ford = m_vehicles.GetMakes()->AddNew();
        ford->SetName(u"Ford"_s);
        TkxModel *f150 = ford->GetModels()->AddNew();
        f150->SetName(u"F-150"_s);
        for (int year : {2004, 2005}) {
            // Both years get the same bodies and trims, but the XLT ids move with the year: 101
            // and 201 for 2004, 102 and 202 for 2005. Lariat stays 103 and STX 104 in either year,
            // so only an XLT id tells which year was chosen.
            TkxYear *y = f150->GetYears()->AddNew();
            y->SetYear(year);
            TkxBodyType *pickup = y->GetBodyTypes()->AddNew();
            pickup->SetName(u"Pickup"_s);
            AddTrim(pickup, u"XLT"_s, {{101 + year - 2004, false}, {201 + year - 2004, true}});
            AddTrim(pickup, u"Lariat"_s, {{103, false}});
            TkxBodyType *cab = y->GetBodyTypes()->AddNew();
            cab->SetName(u"Regular Cab"_s);
            AddTrim(cab, u"STX"_s, {{104, false}});
        }
        TkxMake *honda = m_vehicles.GetMakes()->AddNew();
        honda->SetName(u"Honda"_s);
        TkxModel *civic = honda->GetModels()->AddNew();
        civic->SetName(u"Civic"_s);
        TkxYear *y2010 = civic->GetYears()->AddNew();
        y2010->SetYear(2010);
        TkxBodyType *sedan = y2010->GetBodyTypes()->AddNew();
        sedan->SetName(u"Sedan"_s);
        AddTrim(sedan, u"LX"_s, {{301, false}});

        // The source must be in place before the frame is made, as tests expect filled combos
        // without loading anything first. The callbacks return the fixture's members at the time
        // of the call, so a test may still change the shown vehicle afterwards.
        SetJobVehicleSource({[this] { return &m_vehicles; }, [this] { return &m_shown; },
                             [this] { return m_shownId; }, [this](int id) { m_displayed << id; }});
        m_frame = std::make_unique<TScheduledJobFrame>();
        m_frame->resize(800, 500);
        // Qt reports a child widget as visible only when its parents are shown too, so without
        // this the checks that the chassis combo is visible would fail.
        m_frame->show();
    }
    void TearDown() override
    {
        // The frame goes first, while its vehicle source and the scheduling data still exist. The
        // source is cleared next because its callbacks hold this fixture's pointer, which is no
        // longer valid once the test object is gone.
        m_frame.reset();
        SetJobVehicleSource({});
        SchedulingDataTest::TearDown();
    }
    // Each pair is a vehicle id and whether that chassis is right hand drive. One pair makes a
    // trim without a steering choice, two pairs make one with it.
    static void AddTrim(TkxBodyType *bodyType, const QString &name, QList<std::pair<int, bool>> chassis)
    {
        TkxTrim *trim = bodyType->GetTrims()->AddNew();
        trim->SetName(name);
        for (const auto &[id, right] : chassis) {
            TkxChassis *c = trim->GetChassis()->AddNew();
            c->VehicleId = id;
            c->RightHandDrive = right;
        }
    }
    // Static, so that a lambda without captures can call it too.
    static QStringList Items(const QComboBox *combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    TScheduledJobFrame &Frame() { return *m_frame; }
    // Starts from a new event and sets just the given fields; the others stay as CreateNewEvent
    // left them.
    TSchedulerEvent Event(const QMap<QString, QVariant> &fields)
    {
        TSchedulerEvent event = m_data->CreateNewEvent();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            event.SetCustomField(it.key(), it.value());
        return event;
    }

    TkxVehicleList m_vehicles;
    kxVehicle2 m_shown;
    // -1 stands for no vehicle, the same value the frame returns for an incomplete selection.
    int m_shownId = -1;
    QList<int> m_displayed;
    std::unique_ptr<TScheduledJobFrame> m_frame;
};

TEST_F(ScheduledJobTest, LevelsFillDownwardsAndTheChassisShowsOnlyWhenThereIsAChoice)
{
    // The tree holds "Ford" and "Honda"; the combos list the names in capitals.
    EXPECT_EQ(Items(Frame().MakeComboBox()), (QStringList{u"FORD"_s, u"HONDA"_s}));
    EXPECT_EQ(Frame().YearComboBox()->currentText(), u"2004"_s);
    EXPECT_EQ(Items(Frame().TrimLevelComboBox()), (QStringList{u"XLT"_s, u"LARIAT"_s}));
    EXPECT_TRUE(Frame().TrimLevelComboBox()->isEnabled());
    // Two chassis: both shown.
    EXPECT_EQ(Items(Frame().ChassisComboBox()), (QStringList{u"LEFT HAND DRIVE"_s, u"RIGHT HAND DRIVE"_s}));
    EXPECT_TRUE(Frame().ChassisComboBox()->isVisible());
    EXPECT_TRUE(Frame().ChassisLabel()->isVisible());
    // Nothing was chosen by hand: the first entry on each level is taken, which leads through
    // FORD, F-150, 2004, PICKUP, XLT and left hand drive to 101.
    EXPECT_EQ(Frame().GetSelectedVehicleId(), 101);
    EXPECT_TRUE(Frame().DisplayAction()->isEnabled());
    EXPECT_EQ(Frame().GetVehicleDescription(), u"2004 FORD F-150 PICKUP XLT"_s);

    // One chassis: hidden, yet chosen, so the vehicle is complete.
    Frame().TrimLevelComboBox()->setCurrentIndex(1);
    EXPECT_FALSE(Frame().ChassisComboBox()->isVisible());
    EXPECT_FALSE(Frame().ChassisLabel()->isVisible());
    EXPECT_TRUE(Frame().IsVehicleComplete());
    EXPECT_EQ(Frame().GetSelectedVehicleId(), 103);

    // One trim: the trim combo is disabled.
    Frame().BodyTypeComboBox()->setCurrentIndex(1);
    EXPECT_EQ(Items(Frame().TrimLevelComboBox()), QStringList{u"STX"_s});
    EXPECT_FALSE(Frame().TrimLevelComboBox()->isEnabled());
    EXPECT_EQ(Frame().GetSelectedVehicleId(), 104);
    // The link and the technicians' buttons carry the main window's images.
    EXPECT_TRUE(Images16().Contains(Frame().DisplayAction()->property("ImageIndex").toInt()));
    EXPECT_TRUE(Frame().DisplayImage()->isEnabled());
    for (const char *name : {"AddAction", "RemoveAction"}) {
        const auto *action = Frame().InstallerSelect()->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(Images16().Contains(action->property("ImageIndex").toInt())) << name;
    }
    // Runs the source's last callback with the selected id, which lands in m_displayed.
    Frame().DisplayActionExecute();
    EXPECT_EQ(m_displayed, QList<int>{104});
}

TEST_F(ScheduledJobTest, TheVehicleServicesTreeShowsTheSameLevels)
{
    // The sample catalogue: the 2004 F-150 pickup's XLT on both steering
    // sides and its Lariat on one; the 2006 pickup has the XL only.
    TkxVehicleList served;
    // This list is filled through the session manager instead of AddNew, so its ids are the
    // catalogue's own: 102 is the 2004 right hand XLT here, but the 2005 left hand one in the
    // fixture's tree.
    served.SetSessionManager(m_context->GetSessionManager());
    SetJobVehicleSource({[&served] { return &served; }, [this] { return &m_shown; }, [] { return -1; }, {}});
    TScheduledJobFrame frame;
    frame.show();
    // Must be called from the make downwards, since a change on one level refills those below it.
    // A failed ASSERT leaves just this lambda, not the test, so later lines still run.
    auto choose = [](QComboBox *combo, const QString &text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " in " << Items(combo).join(u',').toStdString();
        combo->setCurrentIndex(index);
    };
    choose(frame.MakeComboBox(), u"FORD"_s);
    choose(frame.ModelComboBox(), u"F-150"_s);
    choose(frame.YearComboBox(), u"2004"_s);
    choose(frame.BodyTypeComboBox(), u"PICKUP"_s);
    EXPECT_TRUE(frame.TrimLevelComboBox()->isEnabled());
    choose(frame.TrimLevelComboBox(), u"XLT"_s);
    EXPECT_EQ(Items(frame.ChassisComboBox()), (QStringList{u"LEFT HAND DRIVE"_s, u"RIGHT HAND DRIVE"_s}));
    EXPECT_TRUE(frame.ChassisComboBox()->isVisible());
    choose(frame.ChassisComboBox(), u"RIGHT HAND DRIVE"_s);
    EXPECT_EQ(frame.GetSelectedVehicleId(), 102);

    choose(frame.TrimLevelComboBox(), u"LARIAT"_s);
    EXPECT_FALSE(frame.ChassisComboBox()->isVisible());
    EXPECT_FALSE(frame.ChassisLabel()->isVisible());
    EXPECT_TRUE(frame.IsVehicleComplete());
    EXPECT_EQ(frame.GetSelectedVehicleId(), 103);

    // Only the year is picked; the body and trim below it follow by themselves, ending at PICKUP
    // and XL.
    choose(frame.YearComboBox(), u"2006"_s);
    EXPECT_EQ(Items(frame.TrimLevelComboBox()), QStringList{u"XL"_s});
    EXPECT_FALSE(frame.TrimLevelComboBox()->isEnabled());
    EXPECT_EQ(frame.GetSelectedVehicleId(), 104);
    EXPECT_EQ(frame.GetVehicleDescription(), u"2006 FORD F-150 PICKUP XL"_s);
}

TEST_F(ScheduledJobTest, ANewAppointmentTakesTheShownVehicleAndTheBaysDefaultTechnicians)
{
    // Mixed case on purpose: the names must still match the capitals in the combos.
    m_shown.GetMake()->Make = u"Ford"_s;
    m_shown.GetModel()->Model = u"F-150"_s;
    m_shown.Year = 2005;
    m_shown.GetBodyType()->BodyType = u"Pickup"_s;
    m_shown.Trim = u"XLT"_s;
    m_shown.RightHandDrive = true;
    // Agrees with the fields above: the 2005 right hand XLT is 201 + 2005 - 2004 = 202.
    m_shownId = 202;
    TSchedulerEvent event = m_data->CreateNewEvent();
    event.SetResourceIds({1, 3});
    Frame().LoadFromEvent(&event);
    EXPECT_EQ(Frame().GetSelectedVehicleId(), 202);
    EXPECT_EQ(Frame().ChassisComboBox()->currentText(), u"RIGHT HAND DRIVE"_s);
    // Tom Tech works on both bays and is listed once.
    EXPECT_EQ(Frame().InstallerSelect()->Names(), (QStringList{u"Tom Tech"_s, u"Will Fitter"_s}));

    // A vehicle the tree does not hold leaves its level unselected.
    m_shown.GetModel()->Model = u"Ranger"_s;
    // With no model selected there is nothing to choose from below it, so the id falls back to -1
    // and both ways to display the vehicle are disabled.
    Frame().SelectVehicle(m_shown);
    EXPECT_EQ(Frame().ModelComboBox()->currentIndex(), -1);
    EXPECT_FALSE(Frame().IsVehicleComplete());
    EXPECT_EQ(Frame().GetSelectedVehicleId(), -1);
    EXPECT_FALSE(Frame().DisplayAction()->isEnabled());
    EXPECT_FALSE(Frame().DisplayImage()->isEnabled());
}

TEST_F(ScheduledJobTest, AStoredAppointmentLoadsAndSavesItsFields)
{
    // Chassis holds true for right hand drive, so with the year falling back to 2004 the XLT
    // resolves to 201 and not 101.
    TSchedulerEvent event = Event({{u"InstallId"_s, 1}, {u"Make"_s, u"FORD"_s}, {u"Model"_s, u"F-150"_s},
                                   {u"Year"_s, QVariant()}, {u"BodyType"_s, u"PICKUP"_s}, {u"TrimLevel"_s, u"XLT"_s},
                                   {u"Chassis"_s, true}, {u"Color"_s, u"Red"_s}, {u"VINNumber"_s, u"1FT"_s},
                                   {u"Odometer"_s, u"84,210"_s}, {u"License"_s, u"ABC-1234"_s},
                                   {u"Notes"_s, u"Alarm removed"_s}, {u"StockNumber"_s, u"ST-1"_s},
                                   {u"RONumber"_s, u"RO-5521"_s}});
    Frame().LoadFromEvent(&event);
    // An empty year keeps the model's first.
    EXPECT_EQ(Frame().YearComboBox()->currentText(), u"2004"_s);
    EXPECT_EQ(Frame().GetSelectedVehicleId(), 201);
    EXPECT_EQ(Frame().ROEdit()->text(), u"RO-5521"_s);
    EXPECT_EQ(Frame().InstallerSelect()->Names(), QStringList{u"Tom Tech"_s});

    Frame().ColorEdit()->setText(u"Blue"_s);
    // Index 0 is left hand drive, so the stored true must come back as false.
    Frame().ChassisComboBox()->setCurrentIndex(0);
    // Saving into a fresh event, not the loaded one, shows that the values read back were written
    // by the frame and not left over.
    TSchedulerEvent saved = m_data->CreateNewEvent();
    Frame().SaveToEvent(saved);
    // The year was empty when loaded; what is saved is the year the combo shows.
    EXPECT_EQ(saved.CustomField(u"Year"_s).toInt(), 2004);
    EXPECT_FALSE(saved.CustomField(u"Chassis"_s).toBool());
    EXPECT_EQ(saved.CustomField(u"Color"_s).toString(), u"Blue"_s);
    EXPECT_EQ(saved.CustomField(u"Notes"_s).toString(), u"Alarm removed"_s);
    // The technicians are read from the data object and not from the event's fields. The count is
    // asserted first because the next line reads item 0.
    ASSERT_EQ(m_data->GetCurrentInstallers()->Count(), 1);
    EXPECT_EQ(m_data->GetCurrentInstallers()->GetItems(0)->Name, u"Tom Tech"_s);
}

} // namespace
