#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPropertyAnimation;
class QTimer;

namespace korv {

// One alert on screen: image, caption and text in a small frameless window
// that stays on top without taking the focus. It shows for its duration
// (the time stops while the mouse is over it), then fades out and deletes
// itself. A click on it runs its action and closes it.
class DesktopAlertWindow : public QFrame {
    Q_OBJECT

public:
    DesktopAlertWindow(const QString &caption, const QString &text, const QIcon &icon, int duration,
                       int fadeDuration, qreal opacity);

    QString Caption() const;
    QString Text() const;
    void SetClickAction(std::function<void()> action) { m_clickAction = std::move(action); }
    void Start();
    void FadeOut();

signals:
    void Clicked();
    void Finished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_caption;
    QLabel *m_text;
    QTimer *m_timer;
    QPropertyAnimation *m_fade = nullptr;
    int m_fadeDuration;
    qreal m_opacity;
    std::function<void()> m_clickAction;
};

// Shows desktop alerts near the bottom-right corner of the screen; several
// stack upwards, and the stack closes up as they go.
class DesktopAlert : public QObject {
    Q_OBJECT

public:
    explicit DesktopAlert(QObject *parent = nullptr);
    ~DesktopAlert() override;

    // How long an alert shows before it fades, and how long the fade takes.
    void SetDuration(int milliseconds) { m_duration = milliseconds; }
    int Duration() const { return m_duration; }
    void SetFadeDuration(int milliseconds) { m_fadeDuration = milliseconds; }
    // Transparency in per cent (0 opaque).
    void SetTransparency(int percent) { m_transparency = qBound(0, percent, 90); }
    // A bar the alerts stay clear of while it is visible (the main window's
    // status bar, whose panels they would cover): they stack above it.
    void SetKeepClearOf(QWidget *bar) { m_keepClearOf = bar; }

    DesktopAlertWindow *Show(const QString &caption, const QString &text, const QIcon &icon = QIcon(),
                             std::function<void()> onClick = {});
    QList<DesktopAlertWindow *> Alerts() const;
    void CloseAll();

signals:
    void AlertClicked(DesktopAlertWindow *alert);

private:
    void Arrange();
    QPointer<QWidget> m_keepClearOf;

    // Each alert leaves the list when it is destroyed.
    QList<DesktopAlertWindow *> m_alerts;
    int m_duration = 15000;
    int m_fadeDuration = 600;
    int m_transparency = 10;
};

} // namespace korv
