// Pictures of korv's main window.

#include "KorvActionsFixture.h"
#include "ScreenFolder.h"

namespace korv::test {
namespace {

using KorvScreens = KorvActionsTest;

// The main window maximized, its application menu, the schemes and skins
// menus, the installer toolbox, and the schedule and the Sales tab in a
// dark skin.
TEST_F(KorvScreens, MainWindow)
{
    const QString folder = ScreenFolder();
    const auto save = [&folder](const QString &name) {
        QTest::qWait(400);
        SaveScreenGrab(folder + u'/' + name + QStringLiteral(".png"));
    };
    m_form = std::make_unique<TMainForm>();
    SetQuickBooks(true);
    // The screens readability.sh takes are all in its skin.
    const QString skin = ScreenSkin();
    if (!skin.isEmpty())
        m_form->ApplySkin(skin);
    m_form->showMaximized();
    QTest::qWait(800);
    save(QStringLiteral("window"));
    m_form->GetRibbon()->ShowApplicationMenu();
    save(QStringLiteral("application-menu"));
    m_form->GetRibbon()->ApplicationMenu()->hide();
    for (const char *name : {"SchemesSubItem", "Office2010SkinItem"}) {
        auto *menu = m_form->findChild<QMenu *>(QString::fromLatin1(name));
        menu->popup(QPoint(240, 60));
        save(QString::fromLatin1(name));
        menu->hide();
    }
    m_form->GetNavigationBar()->SetActiveGroup(m_form->Group("SolversGroup"));
    save(QStringLiteral("installer-toolbox"));
    m_form->ApplySkin(skin.isEmpty() ? QStringLiteral("DarkSide") : skin);
    m_form->Action("SchedulingAction")->trigger();
    save(QStringLiteral("dark-schedule"));
    for (RibbonTab *tab : m_form->GetRibbon()->Tabs())
        if (tab->FindGroup(QStringLiteral("Sales")))
            m_form->GetRibbon()->SetCurrentTab(tab);
    save(QStringLiteral("dark-sales"));
    m_form->ApplySkin(skin.isEmpty() ? QStringLiteral("Office2010Blue") : skin);
}

} // namespace
} // namespace korv::test
