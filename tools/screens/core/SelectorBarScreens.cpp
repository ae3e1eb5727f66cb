// Pictures of the vehicle selector bar.

#include "SelectorBarFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using SelectorBarScreens = SelectorBarTest;

// The Installation tab with a vehicle chosen in the selector bar, and the
// application menu after two vehicles shown.
TEST_F(SelectorBarScreens, InstallationTabAndMenu)
{
    const QString dir = ScreenFolder();
    CreateForm(true);
    Choose(TVehicleSelectors::YearLevel, "2004");
    if (Level(TVehicleSelectors::TrimLevel)->Text() != "XLT")
        Choose(TVehicleSelectors::TrimLevel, "XLT");
    m_form->show();
    m_form->resize(1300, 760);
    Ribbon *ribbon = m_form->GetRibbon();
    ribbon->SetCurrentTab(ribbon->FindTab("Installation"));
    QTest::qWait(300);
    EXPECT_TRUE(SaveGrab(m_form, dir + QStringLiteral("/installation-tab.png")));

    m_form->Action("DisplayInfoAction")->trigger();
    Choose(TVehicleSelectors::MakeLevel, "HONDA");
    m_form->Action("DisplayInfoAction")->trigger();
    ribbon->ShowApplicationMenu();
    QTest::qWait(300);
    QWidget *menu = ribbon->ApplicationMenu();
    EXPECT_TRUE(SaveGrab(menu, dir + QStringLiteral("/application-menu-recent-vehicles.png")));
    menu->hide();
}

} // namespace
} // namespace korv::test
