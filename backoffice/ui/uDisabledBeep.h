#pragma once

// A window that is disabled while a busy operation runs answers a mouse
// press anywhere on it with a beep, and the press goes nowhere.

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
    QPointer<QWidget> m_window;
};

} // namespace korv
