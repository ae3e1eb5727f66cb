// The vehicle tree and the attribute structure against the test vehicle
// service over the sample content, as a server library (".dll" location),
// logged in as the sample user.

#include "QStringPrinter.h"
#include "VehicleModelsTestSupport.h"

#include "MachineSettings.h"
#include "SampleAccounts.h"
#include "kxAttributeStructure.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicleList.h"
#include "kxVehicles_Intf.h"
#include "qelROFuncs.h"

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

class VehicleModelsServiceTest : public ::testing::Test {
protected:
    VehicleModelsServiceTest()
    {
        kxUsers_Intf_Initialize();
        m_session.SetLocation(QStringLiteral(VEHICLES_SERVER_DLL));
        m_session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                        QString::fromUtf16(testsvc::SamplePassword));
        m_tree.SetSessionManager(&m_session);
    }
    ~VehicleModelsServiceTest() override { FreeRemoteObjects(); }

    TkxMakeList &Makes() { return *m_tree.GetMakes(); }

    TkxSessionManager m_session;
    TkxVehicleList m_tree;
};

TEST_F(VehicleModelsServiceTest, DownLoadsFillTheFirstBranchAndEachLevelOnDemand)
{
    Makes().LoadDown();
    QStringList names;
    for (int i = 0; i < Makes().GetCount(); ++i)
        names << Makes().GetItem(i)->GetName() + QLatin1String(Makes().GetItem(i)->GetHasVehicles() ? "" : "-");
    EXPECT_EQ(names, QStringList({"FORD", "HONDA", "STUDEBAKER-", "SUBARU", "TOYOTA", "VOLKSWAGEN"}));
    // Ford, F-150, its newest year, down to the chassis; the other makes wait.
    EXPECT_EQ(Branches(*Makes().GetItem(0)->GetModels()), QStringList({"10/2006/3/XL:104L"}));
    EXPECT_EQ(Makes().GetItem(0)->GetModels()->GetItem(1)->GetName(), u"FOCUS");
    TkxModelList *hondaModels = Makes().GetItem(1)->GetModels();
    EXPECT_EQ(hondaModels->GetCount(), 0);

    // Honda when chosen: the Civic's coupe first; its sedan's trim arrives
    // in lower case and is kept in capitals.
    hondaModels->LoadDown();
    EXPECT_EQ(Branches(*hondaModels), QStringList({"20/2010/5/SI:202L"}));
    TkxBodyType *sedan = hondaModels->GetItem(0)->GetYears()->GetItem(0)->GetBodyTypes()->GetItem(1);
    EXPECT_EQ(sedan->GetName(), u"SEDAN");
    EXPECT_EQ(sedan->GetTrims()->GetCount(), 0);
    sedan->GetTrims()->LoadDown();
    EXPECT_EQ(Branches(*hondaModels), QStringList({"20/2010/5/SI:202L", "20/2010/1/LX:201L"}));

    // The chassis list loads with its keys and the trim as stored, and the
    // service finds the chassis.
    TkxChassisList *chassis = sedan->GetTrims()->GetItem(0)->GetChassis();
    EXPECT_EQ(chassis->GetSessionManager(), &m_session);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(chassis->GetMakeId())
                  .arg(chassis->GetModelId())
                  .arg(chassis->GetYear())
                  .arg(chassis->GetBodyTypeId())
                  .arg(chassis->GetTrim()),
              u"2 20 2010 1 LX");
    chassis->Load();
    ASSERT_EQ(chassis->GetCount(), 1);
    EXPECT_EQ(chassis->GetItem(0)->VehicleId, 201);

    // A make whose only model has no vehicles: the chain stops at the years.
    TkxModelList *studebaker = Makes().GetItem(2)->GetModels();
    studebaker->LoadDown();
    ASSERT_EQ(studebaker->GetCount(), 1);
    EXPECT_FALSE(studebaker->GetItem(0)->GetHasVehicles());
    EXPECT_EQ(studebaker->GetItem(0)->GetYears()->GetCount(), 0);

    // The makes alone.
    Makes().Load();
    EXPECT_EQ(Makes().GetCount(), 6);
    EXPECT_EQ(Makes().GetItem(0)->GetModels()->GetCount(), 0);
}

TEST_F(VehicleModelsServiceTest, BrowseLoadGivesOneChassisPerRowWithItsSteeringSide)
{
    Makes().Load();
    TkxModelList *toyota = Makes().GetItem(4)->GetModels();
    toyota->LoadBrowse();
    EXPECT_EQ(Branches(*toyota), QStringList({"31/2015/1/LE:210L", "31/2012/1/LE:28003L", "30/2012/3/SR5:205R 206L"}));
    const TkxChassis *hilux = toyota->GetItem(1)->GetYears()->GetItem(0)->GetBodyTypes()->GetItem(0)->GetTrims()
                                  ->GetItem(0)->GetChassis()->GetItem(0);
    // Dates travel as "m/d/yyyy".
    EXPECT_EQ(hilux->CreateDate, u"2/2/2021");
    EXPECT_EQ(hilux->UpdateDate, u"2/17/2025");

    // Ford's Focus has an empty trim: a node of its own.
    TkxModelList *ford = Makes().GetItem(0)->GetModels();
    ford->LoadBrowse();
    EXPECT_EQ(Branches(*ford), QStringList({"10/2006/3/XL:104L", "10/2004/3/LARIAT:103L", "10/2004/3/XLT:101L 102R",
                                            "11/2008/2/SES:111L", "11/2008/1/:110L"}));
}

TEST_F(VehicleModelsServiceTest, StructureFromTheServiceHoldsTheSampleTree)
{
    auto request = std::make_unique<kxStructureRequest3>();
    request->AttributeCategories = request->AttributeGroups = request->Attributes = request->AttributeTypes = true;
    std::unique_ptr<kxStructureResult4> structures;
    {
        TkxServiceCall<CokxVehicleServices> call(m_session);
        call->GetMultipleStructures4(call.SessionId(), request.get(), structures);
    }
    ASSERT_TRUE(structures);

    // As korv's data module builds it.
    TkxAttributeStructure structure;
    structure.SetSessionManager(&m_session);
    structure.Categories()->Add()->Category = QStringLiteral("Vehicle Information");
    TkxAttributeCategoryList *top = structure.Categories()->Items(0)->Categories();
    top->LoadFromArray(structures->GetAttributeCategories());
    structure.AttributeTypes()->LoadFromArray(structures->GetAttributeTypes());

    ASSERT_EQ(top->GetCount(), 5);
    EXPECT_EQ(top->Items(0)->Category, u"Remote Start & Security");
    EXPECT_EQ(top->Items(1)->Category, u"Audio");
    EXPECT_EQ(top->Items(2)->Category, u"Warnings");
    TkxAttributeCategoryList *categories = structure.Categories();
    // "Bypass module required" stands in two groups and counts twice.
    EXPECT_EQ(categories->CountAttributes(), 20);
    const TkxAttribute *bypass = categories->FindAttribute(1006);
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->ParentGroupId, 10);
    EXPECT_EQ(categories->GetAttributeTypeId(1006), 2);
    EXPECT_EQ(categories->FindGroup(30)->ParentCategoryId, 3);
    EXPECT_EQ(categories->FindCategory(3)->ParentCategoryId, 1);
    const TkxAttributeGroup *ignitionSwitch = categories->FindGroup(11);
    EXPECT_EQ(ignitionSwitch->ParentCategoryId, 1);
    EXPECT_EQ(ignitionSwitch->ParentGroupId, 10);
    EXPECT_EQ(categories->FindAttribute(1001)->ParentGroupId, 11);
    EXPECT_EQ(categories->FindAttribute(1005)->ParentGroupId, 0);
    EXPECT_EQ(categories->FindAttribute(1009)->ParentCategoryId, 2);

    const TkxAttributeTypeList *types = structure.AttributeTypes();
    ASSERT_EQ(types->GetCount(), 9);
    const TkxAttributeType *wireColor = types->Items(types->IndexOfId(5));
    EXPECT_EQ(wireColor->AttributeType, u"Wire Color");
    ASSERT_EQ(wireColor->PickList()->GetCount(), 5);
    EXPECT_EQ(wireColor->PickList()->Items(1)->PickItem, u"Red/White");
    EXPECT_EQ(types->Items(types->IndexOfId(2))->DefaultValue, u"No");
}

} // namespace
} // namespace korv::test
