#pragma once

#include <QStatusBar>
#include <QWidget>

#include <optional>

class QLabel;

namespace korv {

// What is known of the keyboard's lock keys; empty where the platform does
// not tell.
struct KeyboardLockState {
    std::optional<bool> caps;
    std::optional<bool> num;
    std::optional<bool> scroll;

    bool operator==(const KeyboardLockState &) const = default;
};

// Reads the lock state from an X11 key event's modifier mask (Lock is Caps
// Lock, Mod2 is Num Lock). The mask of a lock key's own event is the state
// before it: its press toggles, its release is ignored. Scroll Lock has no
// modifier bit and keeps what was known.
KeyboardLockState LockStateFromX11KeyEvent(quint32 nativeModifiers, int key, bool press,
                                           const KeyboardLockState &previous);

// The keyboard-state panel of a status bar: "CAPS", "NUM", "SCRL" (dim
// while off or unknown) and "INS"/"OVR" (toggled by the Insert key). The
// lock state comes from the key events the application sees where the
// platform passes their modifier masks (X11); elsewhere it stays unknown.
class KeyboardStatePanel : public QWidget {
    Q_OBJECT

public:
    explicit KeyboardStatePanel(QWidget *parent = nullptr);
    ~KeyboardStatePanel() override;

    void SetLockState(const KeyboardLockState &state);
    KeyboardLockState LockState() const { return m_state; }
    void SetOverwrite(bool overwrite);
    bool Overwrite() const { return m_overwrite; }
    // On by default only on the X11 platform.
    void SetReadsNativeModifiers(bool reads) { m_readsNative = reads; }
    // Insert in this widget, or in an editor inside it, is a command of the
    // widget's own (a grid adds a line) and leaves the overwrite mode alone.
    static void SetInsertKeyTaken(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Update();

    QLabel *m_caps;
    QLabel *m_num;
    QLabel *m_scroll;
    QLabel *m_insert;
    KeyboardLockState m_state;
    bool m_overwrite = false;
    bool m_readsNative;
};

// A status bar with a text panel at the left and the keyboard-state panel
// at the right.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

    void SetText(const QString &text);
    QString Text() const;
    QLabel *TextPanel() const { return m_text; }
    KeyboardStatePanel *KeyboardPanel() const { return m_keyboard; }

private:
    QLabel *m_text;
    KeyboardStatePanel *m_keyboard;
};

} // namespace korv
