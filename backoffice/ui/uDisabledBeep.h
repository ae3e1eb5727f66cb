#pragma once

// A window that is disabled while a busy operation runs answers a mouse
// press anywhere on it with a beep, and the press goes nowhere. Enabled
// again, it gives the focus back to the control that had it, so that the
// next key goes on from there.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace korv {

class TDisabledBeep : public QObject {
    Q_OBJECT

public:
    // Watches `window` (a top-level widget) for as long as both live.
    explicit TDisabledBeep(QWidget *window);
    ~TDisabledBeep() override;

    // What a beep does; the system beep unless tests put their own in.
    // Returns the one it replaces.
    static std::function<void()> SetBeeper(std::function<void()> beeper);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusChanged(QWidget *old, QWidget *now);

    QPointer<QWidget> m_window;
    // The control that lost the focus when the window was disabled.
    QPointer<QWidget> m_focus;
};

} // namespace korv
