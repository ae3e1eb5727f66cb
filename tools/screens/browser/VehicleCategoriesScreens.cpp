// Pictures of the Vehicles group.

#include "VehicleCategoriesFixture.h"
#include "ScreenFolder.h"

#include <QTest>

namespace korv {
namespace {

using VehicleCategoriesScreens = VehicleCategoriesTest;

// The Vehicles group of a shown vehicle, its tree opened.
TEST_F(VehicleCategoriesScreens, VehiclesGroup)
{
    const QString dir = ScreenFolder();
    m_form->resize(1280, 800);
    m_form->show();
    Show(101);
    m_frame->SetBottomPanelHeight(330);
    Tree()->expandAll();
    QTest::qWait(300);
    EXPECT_TRUE(SaveGrab(m_form, dir + u"/vehicles-group.png"_s));
    EXPECT_TRUE(SaveGrab(m_frame, dir + u"/vehicles-frame.png"_s));
}

// A favourite folder added, then the program started again under another
// look before the skin is applied, as a restart in another skin does.
TEST_F(VehicleCategoriesScreens, AFavoriteAfterARestartInAnotherLook)
{
    const QString dir = ScreenFolder();
    {
        MadeUnderAnotherLook other([this](const QString &skin) { m_form->ApplySkin(skin); });
        Show(205);
        Common()->SelectItem(Common()->topLevelItem(1));
        DropOnFavorites(Common());
        Start();
        ASSERT_EQ(m_frame->FavoriteList()->GetCount(), 1);
    }
    m_form->resize(1280, 800);
    m_form->show();
    Show(101);
    QTest::qWait(300);
    EXPECT_TRUE(SaveGrab(m_frame, dir + u"/vehicles-favorite.png"_s));
}

} // namespace
} // namespace korv
