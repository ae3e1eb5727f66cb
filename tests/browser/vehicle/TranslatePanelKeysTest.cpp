// The translate panel from the keyboard, in the main window as korv builds
// it: Ctrl+T opens it with the phrase box focused and closes it again.

#include "VehiclePagesFixture.h"

#include "widgets/GizmoPanel.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace korv::test {
namespace {

class TranslatePanelKeysTest : public VehiclePagesFixture {};

TEST_F(TranslatePanelKeysTest, CtrlTTogglesThePanelInTheActiveWindow)
{
    CreateForm();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    QAction *translation = m_form->Action("TranslationAction");
    ASSERT_TRUE(translation->isVisible());
    ASSERT_TRUE(translation->isEnabled());
    GizmoPanel *panel = m_form->TranslatePanel();
    ASSERT_TRUE(panel->isHidden());
    ASSERT_TRUE(m_form->TranslateFrame());

    // From wherever the focus is in the window.
    QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : m_form.get();
    QTest::keyClick(start, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_GT(panel->width(), 0);
    EXPECT_TRUE(translation->isChecked());
    QWidget *phrase = m_form->TranslateFrame()->PhraseBox();
    EXPECT_TRUE(phrase == QApplication::focusWidget() || phrase->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(translation->isChecked());
}

} // namespace
} // namespace korv::test
