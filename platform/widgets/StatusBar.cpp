/*
 * Shows a line of text and the keyboard indicators in a status bar. The panel filters the events
 * of the whole application: a key event at the focus widget can flip the overwrite mode and, where
 * native modifiers are read, yields a new lock state. Both end in Update(), which redraws the four
 * labels from m_state and m_overwrite, so a change to either field has to be followed by it.
 */
#include "StatusBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace korv {
namespace {

constexpr char InsertKeyTakenProperty[] = "korvInsertKeyTaken";
// Bits of the X11 modifier mask: 0x02 for Lock and 0x10 for Mod2, so a mask of 0x12 reads as Caps
// Lock and Num Lock both on.
constexpr quint32 kX11LockMask = 1u << 1;
constexpr quint32 kX11Mod2Mask = 1u << 4;

// Climbs from the widget to its window and stops there, so a mark on a parent window does not
// reach the dialogs opened from it.
bool InsertKeyTaken(const QWidget *widget)
{
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (widget->property(InsertKeyTakenProperty).toBool())
            return true;
    return false;
}

QLabel *IndicatorLabel(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
    return label;
}

} // namespace

KeyboardLockState LockStateFromX11KeyEvent(quint32 nativeModifiers, int key, bool press,
                                           const KeyboardLockState &previous)
{
    KeyboardLockState state = previous;
    const bool capsOn = nativeModifiers & kX11LockMask;
    const bool numOn = nativeModifiers & kX11Mod2Mask;
    // With mask 0x10, a press of Caps Lock gives caps on (the bit was clear before it) and num on.
    // The release leaves caps as the press set it, since its mask is not to be trusted for that
    // key; the other key's bit is read either way.
    if (key == Qt::Key_CapsLock) {
        if (press)
            state.caps = !capsOn;
        state.num = numOn;
    } else if (key == Qt::Key_NumLock) {
        if (press)
            state.num = !numOn;
        state.caps = capsOn;
    } else {
        state.caps = capsOn;
        state.num = numOn;
    }
    return state;
}

KeyboardStatePanel::KeyboardStatePanel(QWidget *parent)
    : QWidget(parent),
      m_caps(IndicatorLabel(QStringLiteral("CAPS"), QStringLiteral("CapsIndicator"))),
      m_num(IndicatorLabel(QStringLiteral("NUM"), QStringLiteral("NumIndicator"))),
      m_scroll(IndicatorLabel(QStringLiteral("SCRL"), QStringLiteral("ScrollIndicator"))),
      m_insert(IndicatorLabel(QStringLiteral("INS"), QStringLiteral("InsertIndicator"))),
      m_readsNative(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    setObjectName(QStringLiteral("KeyboardStatePanel"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_caps);
    layout->addWidget(m_num);
    layout->addWidget(m_scroll);
    layout->addWidget(m_insert);
    // Key presses go to the focus widget, not to this panel, so it has to listen on the
    // application object.
    qApp->installEventFilter(this);
    Update();
}

KeyboardStatePanel::~KeyboardStatePanel()
{
    qApp->removeEventFilter(this);
}

void KeyboardStatePanel::SetLockState(const KeyboardLockState &state)
{
    m_state = state;
    Update();
}

// Leaves a dynamic property on the widget, which InsertKeyTaken() finds from any child in the same
// window. The widget must not be null.
void KeyboardStatePanel::SetInsertKeyTaken(QWidget *widget)
{
    widget->setProperty(InsertKeyTakenProperty, true);
}

void KeyboardStatePanel::SetOverwrite(bool overwrite)
{
    m_overwrite = overwrite;
    Update();
}

// Only watches: the base class returns false, so the keys still reach their widgets.
bool KeyboardStatePanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        // Key events travel up the parent chain; the window's own copy is
        // enough, so only the first receiver (the focus widget) counts.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == QApplication::focusWidget() || !QApplication::focusWidget()) {
            // Auto-repeat is left out, or holding Insert down would flip the mode over and over.
            if (type == QEvent::KeyPress && key->key() == Qt::Key_Insert && !key->isAutoRepeat()
                && !InsertKeyTaken(static_cast<QWidget *>(watched)))
                SetOverwrite(!m_overwrite);
            if (m_readsNative) {
                const KeyboardLockState state = LockStateFromX11KeyEvent(
                    key->nativeModifiers(), key->key(), type == QEvent::KeyPress, m_state);
                if (!(state == m_state))
                    SetLockState(state);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardStatePanel::Update()
{
    // An unknown lock looks the same as one that is off; only the tool tip tells them apart.
    const auto show = [](QLabel *label, const std::optional<bool> &on, const QString &name) {
        label->setEnabled(on.value_or(false));
        label->setToolTip(on.has_value() ? QString() : QStringLiteral("%1 state unknown").arg(name));
    };
    show(m_caps, m_state.caps, QStringLiteral("Caps Lock"));
    show(m_num, m_state.num, QStringLiteral("Num Lock"));
    show(m_scroll, m_state.scroll, QStringLiteral("Scroll Lock"));
    m_insert->setText(m_overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

// The text takes all spare width by its stretch of 1. The keyboard panel is added as permanent, so
// a temporary message of QStatusBar hides the text but not the indicators.
StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent), m_text(new QLabel), m_keyboard(new KeyboardStatePanel)
{
    m_text->setObjectName(QStringLiteral("TextPanel"));
    addWidget(m_text, 1);
    addPermanentWidget(m_keyboard);
}

void StatusBar::SetText(const QString &text)
{
    m_text->setText(text);
}

QString StatusBar::Text() const
{
    return m_text->text();
}

} // namespace korv
