// The vehicle selector bar of the main window against the test vehicle
// service over the sample content (a server library), logged in as the
// sample user.

#include "SelectorBarFixture.h"

namespace korv::test {
namespace {

TEST_F(SelectorBarTest, TheStartFillsEveryLevelFromTheFirstBranch)
{
    CreateForm(true);
    EXPECT_EQ(Texts(), QStringList({"FORD", "F-150", "2006", "PICKUP", "XL", "LEFT HAND DRIVE"}));
    EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.join('\n').toStdString();
}

TEST_F(SelectorBarTest, TheFirstFillCostsOneCallAndAnnouncesOnce)
{
    CreateForm();
    m_form->FillMakes();
    EXPECT_EQ(m_calls.size(), 1) << m_calls.join(", ").toStdString();
    EXPECT_EQ(m_announced, QList<int>({104}));
    // Makes without vehicles never appear.
    EXPECT_EQ(Entries(TVehicleSelectors::MakeLevel), QStringList({"FORD", "HONDA", "SUBARU", "TOYOTA", "VOLKSWAGEN"}));
    EXPECT_EQ(Texts(), QStringList({"FORD", "F-150", "2006", "PICKUP", "XL", "LEFT HAND DRIVE"}));
    EXPECT_TRUE(m_form->SelectorsComplete());
    // One trim with one chassis: both selectors step aside.
    EXPECT_FALSE(Level(TVehicleSelectors::TrimLevel)->IsVisible());
    EXPECT_FALSE(Level(TVehicleSelectors::ChassisLevel)->IsVisible());
}

TEST_F(SelectorBarTest, EachChoiceFillsTheLevelsBelowAndAnnouncesTheChassis)
{
    CreateForm();
    m_form->FillMakes();
    m_announced.clear();

    Choose(TVehicleSelectors::YearLevel, "2004");
    EXPECT_EQ(Texts().mid(0, 4), QStringList({"FORD", "F-150", "2004", "PICKUP"}));
    QStringList trims = Entries(TVehicleSelectors::TrimLevel);
    trims.sort();
    EXPECT_EQ(trims, QStringList({"LARIAT", "XLT"}));
    EXPECT_TRUE(Level(TVehicleSelectors::TrimLevel)->IsVisible());
    EXPECT_EQ(m_announced.size(), 1);

    if (Level(TVehicleSelectors::TrimLevel)->Text() != "XLT")
        Choose(TVehicleSelectors::TrimLevel, "XLT");
    QStringList sides = Entries(TVehicleSelectors::ChassisLevel);
    sides.sort();
    EXPECT_EQ(sides, QStringList({"LEFT HAND DRIVE", "RIGHT HAND DRIVE"}));
    EXPECT_TRUE(Level(TVehicleSelectors::ChassisLevel)->IsVisible());
    m_announced.clear();
    const bool left = Level(TVehicleSelectors::ChassisLevel)->Text() == "LEFT HAND DRIVE";
    Choose(TVehicleSelectors::ChassisLevel, left ? "RIGHT HAND DRIVE" : "LEFT HAND DRIVE");
    EXPECT_EQ(m_announced, QList<int>({left ? 102 : 101}));

    // Another trim: its one chassis, left-hand drive, announced; and back to
    // the first trim, whose first chassis may carry the same caption.
    Choose(TVehicleSelectors::TrimLevel, "LARIAT");
    EXPECT_EQ(Texts().last(), "LEFT HAND DRIVE");
    EXPECT_FALSE(Level(TVehicleSelectors::ChassisLevel)->IsVisible());
    EXPECT_EQ(m_announced.last(), 103);
    Choose(TVehicleSelectors::TrimLevel, "XLT");
    EXPECT_EQ(m_announced.size(), 3);

    // Another make: its first branch, one more call.
    m_calls.clear();
    Choose(TVehicleSelectors::MakeLevel, "TOYOTA");
    EXPECT_EQ(m_calls.size(), 1);
    EXPECT_EQ(Texts(), QStringList({"TOYOTA", "CAMRY", "2015", "SEDAN", "LE", "LEFT HAND DRIVE"}));
    EXPECT_EQ(m_announced.last(), 210);
}

TEST_F(SelectorBarTest, TheBoxesUpperCaseAndTakeOnlyTheirEntries)
{
    CreateForm();
    m_form->FillMakes();
    QComboBox *box = Level(TVehicleSelectors::MakeLevel)->Boxes().first();
    QString typed = "hon";
    int position = 3;
    EXPECT_EQ(box->validator()->validate(typed, position), QValidator::Intermediate);
    EXPECT_EQ(typed, "HON");
    typed = "toyota";
    EXPECT_EQ(box->validator()->validate(typed, position), QValidator::Acceptable);
    typed = "tox";
    EXPECT_EQ(box->validator()->validate(typed, position), QValidator::Invalid);

    // Typed text counts when it names an entry; anything else falls back.
    m_announced.clear();
    box->lineEdit()->setText("subaru");
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(Level(TVehicleSelectors::MakeLevel)->Text(), "SUBARU");
    EXPECT_EQ(m_announced, QList<int>({501}));
    box->lineEdit()->setText("SUB");
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(box->lineEdit()->text(), "SUBARU");
    EXPECT_EQ(m_announced.size(), 1);
}

TEST_F(SelectorBarTest, TheSelectorsFollowAVehicleShownElsewhereWithoutAnnouncing)
{
    CreateForm();
    m_form->FillMakes();
    m_announced.clear();
    kxVehicle2 civic;
    civic.VehicleID = 201;
    civic.GetMake()->Make = "Honda";
    civic.GetModel()->Model = "Civic";
    civic.Year = 2010;
    civic.GetBodyType()->BodyType = "Sedan";
    civic.Trim = "LX";
    ApplicationData()->GetMessageDispatcher()->Dispatch(VehicleSelectedCode, &civic, nullptr);
    EXPECT_EQ(Texts(), QStringList({"HONDA", "CIVIC", "2010", "SEDAN", "LX", "LEFT HAND DRIVE"}));
    EXPECT_TRUE(m_form->SelectorsComplete());
    // Only the test's own receiver heard the dispatch; the window added nothing.
    EXPECT_EQ(m_announced, QList<int>({201}));

    // A vehicle whose model is not among the entries: nothing complete,
    // nothing announced.
    m_announced.clear();
    civic.GetModel()->Model = "Accord";
    m_form->FillSelectorsFromVehicle(civic);
    EXPECT_EQ(Level(TVehicleSelectors::ModelLevel)->Text(), "ACCORD");
    EXPECT_FALSE(m_form->SelectorsComplete());
    EXPECT_TRUE(m_announced.isEmpty());
}

// The entries hold ids: a branch reloaded elsewhere leaves no selector on a
// freed node, and code 11 refills the models from the new branch.
TEST_F(SelectorBarTest, AReloadedBranchIsFoundAgainByItsIds)
{
    CreateForm();
    m_form->FillMakes();
    Choose(TVehicleSelectors::YearLevel, "2004");
    TkxMake *ford = ApplicationData()->GetVehicleList()->GetMakes()->GetItem(0);
    TkxModelList *models = ford->GetModels();
    models->LoadBrowse();
    const TSelectorPath path = m_form->Selectors()->Path();
    ASSERT_NE(path.Model, nullptr);
    bool inNewList = false;
    for (int i = 0; i < models->GetCount(); ++i)
        inNewList = inNewList || models->GetItem(i) == path.Model;
    EXPECT_TRUE(inNewList);
    ASSERT_NE(path.Chassis, nullptr);
    ASSERT_FALSE(m_announced.isEmpty());
    EXPECT_EQ(path.Chassis->VehicleId, m_announced.last());

    m_announced.clear();
    ApplicationData()->GetMessageDispatcher()->Dispatch(ModelsReloadedCode, ford, nullptr);
    EXPECT_EQ(Entries(TVehicleSelectors::ModelLevel), QStringList({"F-150", "FOCUS"}));
    EXPECT_TRUE(m_announced.isEmpty());
    EXPECT_TRUE(m_form->SelectorsComplete());
}

// "Go" shows the selected vehicle; the selectors then follow without
// announcing; Back and Forward show the history's vehicles; the recent
// vehicles pane lists them newest first.
TEST_F(SelectorBarTest, GoShowsTheVehicleAndTheHistoryAndRecentVehiclesFollow)
{
    CreateForm();
    m_form->FillMakes();
    m_form->Action("DisplayInfoAction")->trigger();
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 104);
    Choose(TVehicleSelectors::MakeLevel, "HONDA");
    const int civic = m_announced.last();
    m_form->Action("DisplayInfoAction")->trigger();
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), civic);
    m_announced.clear();
    m_form->UpdateActions();
    ASSERT_EQ(ApplicationData()->GetHistory()->Count(), 2);
    ASSERT_EQ(ApplicationData()->GetHistory()->ItemIndex(), 1);
    ASSERT_TRUE(m_form->Action("BackAction")->isEnabled());
    m_form->Action("BackAction")->trigger();
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 104);
    EXPECT_EQ(Texts(), QStringList({"FORD", "F-150", "2006", "PICKUP", "XL", "LEFT HAND DRIVE"}));
    // The window announced nothing of its own while following.
    EXPECT_EQ(m_announced, QList<int>({104}));
    m_form->UpdateActions();
    m_form->Action("ForwardAction")->trigger();
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), civic);

    // Newest first; item i is entry count - 1 - i.
    emit m_form->GetRibbon()->ApplicationMenu()->AboutToShow();
    const QList<TRecentVehicle> recent = VehicleState()->RecentVehicles();
    ASSERT_EQ(recent.size(), 2);
    const QList<QAction *> pane = m_form->GetRibbon()->ApplicationMenu()->ExtraPaneActions();
    ASSERT_EQ(pane.size(), 2);
    EXPECT_EQ(pane.at(0)->text(), recent.at(1).Description);
    pane.at(1)->trigger();
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 104);
}

TEST_F(SelectorBarTest, OtherProgramsAndTheCommandLineShowVehicles)
{
    CreateForm();
    m_form->ShowVehicleFromCommandLine({"korv", "/showvehicle", "201"});
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 201);
    // Company 1001's vehicle "42" is vehicle 102.
    m_form->ShowVehicleFromCommandLine({"korv", "/ShowVehicle", "42", "1001"});
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 102);

    const auto post = [this](int first, int second) {
        PostPrivateMessage(m_form.get(), WM_SHOW_VEHICLE, first, second);
        QCoreApplication::sendPostedEvents(m_form.get());
    };
    post(401, 0);
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 401);
    post(118, 1001);
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 205);
    m_dialogs.clear();
    post(999, 1001);
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 205);
    EXPECT_EQ(m_dialogs, QStringList({"The specified vehicle was not found."}));

    // An id no vehicle has gets the same answer; the vehicle shown stays.
    m_dialogs.clear();
    const int history = ApplicationData()->GetHistory()->Count();
    post(99999, 0);
    EXPECT_EQ(m_dialogs, QStringList({"The specified vehicle was not found."}));
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 205);
    EXPECT_EQ(VehicleState()->GetCurrentVehicle()->VehicleID, 205);
    EXPECT_EQ(ApplicationData()->GetHistory()->Count(), history);
    post(401, 0);
    EXPECT_EQ(VehicleState()->CurrentVehicleId(), 401);
}

} // namespace
} // namespace korv::test
