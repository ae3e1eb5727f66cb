/*
 * Runs notification windows from creation to deletion. DesktopAlert::Show builds an alert, enters
 * it in m_alerts, places the stack and starts it; from there the alert runs itself. Its timer
 * leads to FadeOut, and the end of the fade, a click or the close button leads to close(), which
 * deletes the window through WA_DeleteOnClose. The destroyed() signal then takes the alert out of
 * m_alerts and moves the others down. CloseAll deletes whatever is left at once, without a fade.
 */
#include "DesktopAlert.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace korv {
namespace {

constexpr int kMargin = 8;
constexpr int kWidth = 330;

} // namespace

// The window has no parent, so its life ends through WA_DeleteOnClose or DesktopAlert::CloseAll.
// Nothing is shown or timed until Start.
DesktopAlertWindow::DesktopAlertWindow(const QString &caption, const QString &text, const QIcon &icon,
                                       int duration, int fadeDuration, qreal opacity)
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_caption(new QLabel(caption)),
      m_text(new QLabel(text)),
      m_timer(new QTimer(this)),
      m_fadeDuration(fadeDuration),
      m_opacity(opacity)
{
    setObjectName(QStringLiteral("DesktopAlert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(kWidth);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 4, 10);
    layout->setSpacing(10);
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("AlertImage"));
    image->setPixmap(icon.pixmap(32, 32));
    image->setVisible(!icon.isNull());
    layout->addWidget(image, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_caption->setObjectName(QStringLiteral("AlertCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("AlertText"));
    m_text->setWordWrap(true);
    // Both labels show their strings literally: "<b>" in a message appears as those characters
    // instead of turning the rest bold.
    m_text->setTextFormat(Qt::PlainText);
    m_caption->setTextFormat(Qt::PlainText);
    column->addWidget(m_caption);
    column->addWidget(m_text);
    layout->addLayout(column, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("AlertCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    close->setIconSize(QSize(10, 10));
    close->setToolTip(QStringLiteral("Close"));
    // Without a cursor of its own the button would take over the window's pointing hand.
    close->setCursor(Qt::ArrowCursor);
    // The button handles its own mouse events, so this way out emits no Clicked and runs no
    // action.
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignTop);

    m_timer->setSingleShot(true);
    m_timer->setInterval(duration);
    connect(m_timer, &QTimer::timeout, this, &DesktopAlertWindow::FadeOut);
    setWindowOpacity(opacity);
    adjustSize();
}

QString DesktopAlertWindow::Caption() const
{
    return m_caption->text();
}

QString DesktopAlertWindow::Text() const
{
    return m_text->text();
}

void DesktopAlertWindow::Start()
{
    show();
    m_timer->start();
}

void DesktopAlertWindow::FadeOut()
{
    // A fade already under way goes on; a second one would animate the same property against it.
    if (m_fade)
        return;
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(m_fadeDuration);
    // Starting from the present opacity avoids a jump: an alert shown at 0.9 fades from 0.9, not
    // from 1.0.
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::close);
    m_fade->start();
}

void DesktopAlertWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the alert and released outside is no click and goes to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The action may run a modal loop in which this alert fades out and
        // is deleted: it runs from a copy, and the alert is closed only if it
        // is still there.
        const QPointer<DesktopAlertWindow> self(this);
        const std::function<void()> action = m_clickAction;
        emit Clicked();
        // A Clicked handler may delete the alert, by CloseAll for example; the action is then
        // skipped.
        if (self && action)
            action();
        if (self)
            close();
        // The base class is not called here, because the window may be gone by now.
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void DesktopAlertWindow::enterEvent(QEnterEvent *event)
{
    // Hold the alert while the user reads it; a running fade is undone.
    m_timer->stop();
    if (m_fade) {
        // A stopped animation does not emit finished(), so the alert is not closed under the
        // mouse.
        m_fade->stop();
        m_fade->deleteLater();
        // FadeOut returns early while m_fade is set; clearing it lets the next timeout fade again.
        m_fade = nullptr;
        setWindowOpacity(m_opacity);
    }
    QFrame::enterEvent(event);
}

void DesktopAlertWindow::leaveEvent(QEvent *event)
{
    // The whole interval starts anew, not what was left of it: with 15000 ms the alert stays 15
    // seconds more after the mouse leaves.
    m_timer->start();
    QFrame::leaveEvent(event);
}

DesktopAlert::DesktopAlert(QObject *parent) : QObject(parent) {}

DesktopAlert::~DesktopAlert()
{
    CloseAll();
}

DesktopAlertWindow *DesktopAlert::Show(const QString &caption, const QString &text, const QIcon &icon,
                                       std::function<void()> onClick)
{
    // Per cent becomes opacity: a transparency of 10 gives 1.0 - 0.1 = 0.9. Dividing by 100.0
    // matters, as 10 / 100 in integers would be 0.
    auto *alert = new DesktopAlertWindow(caption, text, icon, m_duration, m_fadeDuration,
                                         1.0 - m_transparency / 100.0);
    alert->SetClickAction(std::move(onClick));
    connect(alert, &DesktopAlertWindow::Clicked, this, [this, alert] { emit AlertClicked(alert); });
    // By the time destroyed() arrives the alert is no longer a
    // DesktopAlertWindow: it is identified by its address as a QObject only.
    connect(alert, &QObject::destroyed, this, [this](QObject *gone) {
        m_alerts.removeIf([gone](DesktopAlertWindow *p) { return static_cast<QObject *>(p) == gone; });
        Arrange();
    });
    m_alerts << alert;
    // Placed before it is shown, so the alert does not appear elsewhere first and then jump.
    Arrange();
    alert->Start();
    // The pointer is good only until the alert closes; a caller that keeps it needs a QPointer.
    return alert;
}

QList<DesktopAlertWindow *> DesktopAlert::Alerts() const
{
    QList<DesktopAlertWindow *> alerts;
    return m_alerts;
}

void DesktopAlert::CloseAll()
{
    const QList<DesktopAlertWindow *> alerts = std::exchange(m_alerts, {});
    for (DesktopAlertWindow *alert : alerts) {
        // Otherwise each delete would come back through destroyed() and call Arrange for a stack
        // that is being cleared.
        disconnect(alert, nullptr, this, nullptr);
        delete alert;
    }
}

// Works upwards from the lowest free line, oldest alert first. With an area of 1920 by 1040 at the
// origin, bottom is 1039 - 8 = 1031; an alert 80 high goes to x = 1919 - 8 - 330 = 1581 and y =
// 951, and the next one starts from 1031 - 88 = 943.
void DesktopAlert::Arrange()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    int bottom = area.bottom() - kMargin;
    if (m_keepClearOf && m_keepClearOf->isVisible()) {
        const QRect bar(m_keepClearOf->mapToGlobal(QPoint(0, 0)), m_keepClearOf->size());
        // Only a bar that reaches into this part of the primary screen counts; one on another
        // screen leaves the stack where it is.
        if (bar.intersects(QRect(area.left(), area.top(), area.width(), bottom - area.top() + 1)))
            bottom = qMin(bottom, bar.top() - kMargin);
    }
    for (DesktopAlertWindow *alert : std::as_const(m_alerts)) {
        alert->adjustSize();
        const QSize size = alert->size();
        alert->move(area.right() - kMargin - size.width(), bottom - size.height());
        bottom -= size.height() + kMargin;
    }
}

} // namespace korv
