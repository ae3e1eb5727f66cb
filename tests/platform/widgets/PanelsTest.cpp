/*
 * Runs the private message post, the gizmo and flow panels and the keyboard state display through
 * their public calls and simulated input. The message test makes a plain QObject the main window
 * target, posts to it and turns the event loop to see the delivery. The panel tests focus and
 * click real widgets and count the signals with QSignalSpy. The lock key rules are checked first
 * as a function over a table, then on a status bar whose panel picks up keys sent to a
 * neighbouring line edit.
 */
#include "PrivateMessage.h"
#include "WidgetTestSupport.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/GizmoPanel.h"
#include "widgets/StatusBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace korv;

namespace {

// Records the private messages it receives.
class MessageSink : public QObject {
public:
    struct Received {
        int message;
        qintptr wParam;
        qintptr lParam;
    };
    QList<Received> received;

    // Returning true marks a private message as handled; other event types go on to QObject, which
    // does its own work for them, such as deferred deletion.
    bool event(QEvent *event) override
    {
        if (event->type() == PrivateMessageEvent::EventType()) {
            const auto *message = static_cast<PrivateMessageEvent *>(event);
            received.append({message->Message(), message->WParam(), message->LParam()});
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

TEST(PrivateMessage, IsPostedToTheMainWindowAndHandledLater)
{
    // No target is set yet, so the post is refused. This counts on no earlier test in the process
    // having left a target behind.
    EXPECT_FALSE(PostMainWindowMessage(0x808));
    {
        // The inner block ends the sink's life before the checks that follow it, which need the
        // target to be gone.
        MessageSink mainWindow;
        SetMainWindowTarget(&mainWindow);
        ASSERT_TRUE(PostMainWindowMessage(0x814, 1234, 77));
        // Posting queues the message: the list stays empty until the event loop runs on the next
        // line.
        EXPECT_TRUE(mainWindow.received.isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(mainWindow.received.size(), 1);
        EXPECT_EQ(mainWindow.received[0].message, 0x814);
        EXPECT_EQ(mainWindow.received[0].wParam, 1234);
        EXPECT_EQ(mainWindow.received[0].lParam, 77);
    }
    // A destroyed main window no longer receives anything.
    EXPECT_EQ(MainWindowTarget(), nullptr);
    EXPECT_FALSE(PostMainWindowMessage(0x800));
}

TEST(GizmoPanel, CloseButtonHidesThePanelAndTheHeaderShowsTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *outside = new QLineEdit;
    auto *panel = new GizmoPanel(QStringLiteral("Method Call Log"));
    auto *inside = new QLineEdit;
    panel->SetBody(inside);
    layout->addWidget(outside);
    layout->addWidget(panel);
    window.show();
    window.activateWindow();
    // Keyboard focus lies in the active window, so the focus checks below would fail if they ran
    // before the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    inside->setFocus();
    EXPECT_TRUE(panel->Header()->IsFocused());
    outside->setFocus();
    EXPECT_FALSE(panel->Header()->IsFocused());

    // The close button keeps 4 pixels from the header's right edge.
    QToolButton *close = panel->Header()->CloseButton();
    // QRect::right() is left + width - 1, hence the extra 1: in a header 200 wide, a button whose
    // right() is 195 leaves 200 - 195 - 1 = 4.
    EXPECT_EQ(panel->Header()->width() - close->geometry().right() - 1, 4);
    QSignalSpy closed(panel, &GizmoPanel::CloseClicked);
    close->click();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(panel->isVisible());
}

TEST(FlowPanel, ClickablePanelReportsClicks)
{
    FlowPanel panel;
    panel.SetTitle(QStringLiteral("Interface Options"));
    panel.SetText(QStringLiteral("Click to customize advanced features of the user interface."));
    panel.resize(300, 70);
    QSignalSpy clicked(&panel, &FlowPanel::Clicked);
    // The same click is sent twice and just the clickable flag differs, so the flag alone decides
    // whether the signal goes out.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.size(), 0);
    panel.SetClickable(true);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
}

TEST(KeyboardState, LockKeysAreReadFromX11ModifierMasks)
{
    const quint32 lock = 1u << 1;
    const quint32 mod2 = 1u << 4;
    struct Case {
        const char *what;
        quint32 mask;
        int key;
        bool press;
        KeyboardLockState before;
        KeyboardLockState after;
    };
    const KeyboardLockState unknown;
    const KeyboardLockState capsOnly{true, false, std::nullopt};
    // X11 reports the modifiers as they were just before the event. A Caps Lock press with mask 0
    // therefore means on, and with the lock bit set it means off. The release still carries the
    // old bit, so the known state is kept instead of being read from the mask.
    const Case cases[] = {
        {"a letter with Caps Lock on", lock, Qt::Key_A, true, unknown, capsOnly},
        {"a letter with Num Lock on", mod2, Qt::Key_A, false, unknown, {false, true, std::nullopt}},
        {"Caps Lock pressed while off turns it on", 0, Qt::Key_CapsLock, true, unknown, capsOnly},
        {"Caps Lock pressed while on turns it off", lock, Qt::Key_CapsLock, true, capsOnly,
         {false, false, std::nullopt}},
        {"its release says nothing new", lock, Qt::Key_CapsLock, false, {false, false, std::nullopt},
         {false, false, std::nullopt}},
        {"Num Lock pressed while off", lock, Qt::Key_NumLock, true, unknown, {true, true, std::nullopt}},
        {"Scroll Lock stays as known", 0, Qt::Key_B, true, {std::nullopt, std::nullopt, true},
         {false, false, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LockStateFromX11KeyEvent(c.mask, c.key, c.press, c.before), c.after) << c.what;
}

TEST(KeyboardState, PanelShowsTheStateAndInsertTogglesOverwrite)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *status = new StatusBar;
    layout->addWidget(edit);
    layout->addWidget(status);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    KeyboardStatePanel *panel = status->KeyboardPanel();
    auto *caps = panel->findChild<QLabel *>(QStringLiteral("CapsIndicator"));
    auto *insert = panel->findChild<QLabel *>(QStringLiteral("InsertIndicator"));
    // Offscreen there are no modifier masks: the lock state stays unknown.
    EXPECT_FALSE(caps->isEnabled());
    EXPECT_FALSE(caps->toolTip().isEmpty());
    EXPECT_EQ(insert->text(), QStringLiteral("INS"));
    // The key goes to the line edit, yet the panel flips its text: it follows keys typed elsewhere
    // in the window.
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_EQ(insert->text(), QStringLiteral("OVR"));
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_EQ(insert->text(), QStringLiteral("INS"));

    // Where masks are read, a key event updates the panel.
    panel->SetReadsNativeModifiers(true);
    // The sixth argument is the native modifier mask; bit 1 is the Caps Lock bit of the table test
    // above.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0x61, 1u << 1, QStringLiteral("A"));
    QCoreApplication::sendEvent(edit, &press);
    // The state is an optional, so this fails for an unknown state as well as for off.
    EXPECT_EQ(panel->LockState().caps, true);
    EXPECT_TRUE(caps->isEnabled());
    status->SetText(QStringLiteral("Ready"));
    EXPECT_EQ(status->Text(), QStringLiteral("Ready"));
}
