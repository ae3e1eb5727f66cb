#include "OutputProgress.h"

#include "TaskDialog.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>
#include <QWidget>

#include <algorithm>

QT_BEGIN_NAMESPACE
// A key given as the window system gives it (QtGui's own entry, which Qt's
// test library uses too): shortcuts run as for a key typed now.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString &text, bool autorepeat, ushort count);
QT_END_NAMESPACE

namespace korv {

namespace {
// Events are handled this often while the output runs: often enough to
// paint and to take a click on Cancel, seldom enough to cost nothing.
constexpr qint64 EventIntervalMs = 50;
// How long a window shown ahead of blocking work waits to be on screen.
constexpr qint64 ExposeWaitMs = 250;

// A key as the X server sends it (its core protocol's KeyPress).
struct TXKeyEvent {
    quint8 responseType;
    quint8 keycode;
    quint16 sequence;
    quint32 time;
    quint32 root;
    quint32 window;
    quint32 child;
    qint16 rootX, rootY, windowX, windowY;
    quint16 state;
    quint8 sameScreen;
    quint8 pad;
};
constexpr quint8 XKeyPress = 2;
// Escape's key code on the X keymaps in use (evdev and the older xfree86
// rules alike).
constexpr quint8 XEscapeKeycode = 9;

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
} // namespace

struct TOutputProgressWindow::TKeptInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

// While the output handles events, the user's input reaches its window
// only: Escape anywhere cancels, any other input (a click, a key, the close
// box of another window) is dropped, so that nothing the user did while the
// output ran acts once it is over. A modal window that opens meanwhile (a
// message, another output's window) takes its input as ever.
class TOutputProgressWindow::TInputGate : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TInputGate(TOutputProgressWindow &owner) : m_owner(owner), m_modal(QApplication::activeModalWidget())
    {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    ~TInputGate() override
    {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }

    // The window is modal as soon as it shows, but has the keyboard only once
    // the window manager gives it: until then the keys go to a window it
    // blocks, which drops them unseen. Escape among them cancels here.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto *key = static_cast<const TXKeyEvent *>(message);
        const QWidget *progress = m_owner.m_dialog ? m_owner.m_dialog->Window() : nullptr;
        if ((key->responseType & 0x7f) != XKeyPress || key->keycode != XEscapeKeycode || !progress ||
            !progress->isVisible())
            return false;
        QWindow *focus = QGuiApplication::focusWindow();
        if (focus && TakesInput(focus))
            return false;
        m_owner.m_cancelled = true;
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool closing = type == QEvent::Close && event->spontaneous();
        if (!closing && !IsUserInput(type))
            return false;
        if (TakesInput(watched))
            return false;
        // Taken here, a key runs no shortcut and comes as a key press.
        if (type == QEvent::ShortcutOverride)
            event->accept();
        const bool escape = (type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
                            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (escape && type == QEvent::KeyPress)
            m_owner.m_cancelled = true;
        if (m_owner.m_keepInput && !escape && !closing && type != QEvent::ShortcutOverride &&
            type != QEvent::Shortcut)
            m_owner.m_kept.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    bool TakesInput(QObject *watched) const
    {
        const QWidget *window = nullptr;
        if (auto *widget = qobject_cast<QWidget *>(watched))
            window = widget->window();
        else if (auto *handle = qobject_cast<QWindow *>(watched))
            window = QWidget::find(handle->winId());
        if (!window || !window->isVisible())
            return false;
        if (window->objectName() == QLatin1String("OutputProgressDialog"))
            return true;
        return window->isModal() && window != m_modal;
    }

    TOutputProgressWindow &m_owner;
    QPointer<QWidget> m_modal;
};

void TOutputProgressWindow::HandleEvents(TakenInput taken)
{
    // A pass reads what the display sent and hands it on at the next pass;
    // all of it: the display is asked for the rest, and that is handed on
    // now (before the window is modal, or before the work's result shows).
    const auto pass = [taken] {
        if (taken == TakenInput::AllSent)
            QGuiApplication::sync();
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    // Steps may nest (a step's events can reach work that steps too).
    if (m_gated) {
        pass();
        return;
    }
    m_gated = true;
    const auto ungate = qScopeGuard([this] { m_gated = false; });
    const TInputGate gate(*this);
    pass();
}

TOutputProgressWindow::TOutputProgressWindow(const QString &instruction, const QWidget *parent, int showAfterMs)
    : m_instruction(instruction), m_parent(parent), m_showAfterMs(showAfterMs)
{
    m_clock.start();
}

TOutputProgressWindow::~TOutputProgressWindow()
{
    Close();
}

void TOutputProgressWindow::Close()
{
    if (m_dialog && m_dialog->IsShowing()) {
        m_closing = true;
        m_dialog->Close();
    }
}

void TOutputProgressWindow::ShowWindow()
{
    m_dialog = std::make_unique<TaskDialog>();
    m_dialog->setObjectName(QStringLiteral("OutputProgressDialog"));
    m_dialog->SetInstruction(m_instruction);
    m_dialog->SetProgressBar(true, m_waiting);
    m_dialog->SetProgressRange(0, 100);
    m_dialog->SetCommonButtons(TaskDialogButton::Cancel);
    m_dialog->SetWidth(385);
    // Cancel, Escape and the close box all stop the output.
    QObject::connect(m_dialog.get(), &TaskDialog::Closed, [this] {
        if (!m_closing)
            m_cancelled = true;
    });
    // A hidden page that prints or exports has no window to show over.
    QWidget *parent = m_parent && m_parent->isVisible() ? m_parent->window() : QApplication::activeWindow();
    // A wait that keeps the input leaves the keyboard with the window the
    // user types in: its keys come to the gate, none to a window it blocks.
    m_dialog->Show(parent, m_keepInput ? Qt::NonModal : Qt::ApplicationModal, !m_keepInput);
    if (m_showAfterMs > 0)
        return;
    // Shown ahead of work that cannot step for a while: the window is on
    // screen and painted before that work begins.
    QElapsedTimer waited;
    waited.start();
    const QWindow *handle = m_dialog->Window() ? m_dialog->Window()->windowHandle() : nullptr;
    while (handle && !handle->isExposed() && waited.elapsed() < ExposeWaitMs) {
        HandleEvents();
        QThread::msleep(5);
    }
    if (m_dialog->Window())
        m_dialog->Window()->repaint();
}

bool TOutputProgressWindow::Step(double done)
{
    return StepOrWait(done, false);
}

bool TOutputProgressWindow::Wait(double done)
{
    return StepOrWait(done, true);
}

bool TOutputProgressWindow::StepOrWait(double done, bool waiting)
{
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    const bool showNow = !m_dialog && now >= m_showAfterMs;
    if (showNow)
        m_waiting = waiting;
    if (now - m_lastEvents < EventIntervalMs && !showNow)
        return true;
    m_lastEvents = now;
    if (showNow) {
        // Input given while the work held the thread is taken before the
        // window is modal: from then on the windows it blocks drop their
        // input unseen, an Escape among it.
        HandleEvents(TakenInput::AllSent);
        if (m_cancelled)
            return false;
        ShowWindow();
    }
    if (m_dialog) {
        if (std::exchange(m_waiting, waiting) != waiting)
            m_dialog->SetProgressBar(true, waiting);
        m_dialog->SetProgress(int(std::clamp(done, 0.0, 1.0) * 100));
    }
    HandleEvents();
    return !m_cancelled;
}

void TOutputProgressWindow::SetInstruction(const QString &instruction)
{
    m_instruction = instruction;
    if (m_dialog) {
        m_dialog->SetInstruction(instruction);
        m_waiting = false;
        m_dialog->SetProgressBar(true);
        m_dialog->SetProgress(0);
    }
}

bool TOutputProgressWindow::TakeInput()
{
    if (!m_cancelled)
        HandleEvents(TakenInput::AllSent);
    return !m_cancelled;
}

bool TOutputProgressWindow::Finish()
{
    const bool goesOn = TakeInput();
    CloseAndGiveBackInput();
    return goesOn;
}

void TOutputProgressWindow::CloseAndGiveBackInput()
{
    Close();
    // Given now, before the loop takes what the user gave since: in order.
    for (TKeptInput &kept : std::exchange(m_kept, {})) {
        if (!kept.receiver)
            continue;
        auto *window = qobject_cast<QWindow *>(kept.receiver.data());
        const QEvent::Type type = kept.event->type();
        if (window && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
            const auto *key = static_cast<const QKeyEvent *>(kept.event.get());
            qt_handleKeyEvent(window, type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                              ushort(key->count()));
        } else {
            QCoreApplication::sendEvent(kept.receiver, kept.event.get());
        }
    }
}

} // namespace korv
