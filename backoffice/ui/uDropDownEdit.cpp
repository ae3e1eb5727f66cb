/*
 * Lends the owner's widget to a pop-up frame while that is open and hands it back when it closes.
 * ShowPopup moves the widget into the frame, places the frame on the screen and gives the widget
 * the focus; hiding the frame by any route ends in ReturnWidget, which restores the parent
 * remembered at opening. Typing and TakeChoice both mark the edit as modified and emit
 * EditValueChanged, while a plain setText does neither.
 */
#include "uDropDownEdit.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace korv {

namespace {

// Gives the widget back when the pop-up closes, however it closes.
class TPopupFrame : public QFrame {
public:
    TPopupFrame(QWidget *parent, std::function<void()> closed)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_closed(std::move(closed))
    {
        setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
    }

protected:
    // A Qt::Popup window also closes by itself, on a click outside it for one, so the widget is
    // returned from here and not from HidePopup.
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        m_closed();
    }

private:
    std::function<void()> m_closed;
};

// What in the widget takes the keys: its focus proxy, else its first
// descendant that takes the focus by Tab (a frame's list), else itself.
QWidget *FirstFocusable(QWidget *widget)
{
    if (QWidget *proxy = widget->focusProxy())
        return proxy;
    for (QWidget *child : widget->findChildren<QWidget *>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(widget) && child->isEnabled())
            return child;
    // With nullptr ShowPopup leaves the focus where it is.
    return (widget->focusPolicy() & Qt::TabFocus) ? widget : nullptr;
}

} // namespace

TDropDownEdit::TDropDownEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DropDownAction"));
    connect(drop, &QAction::triggered, this, [this] { IsPopupVisible() ? HidePopup() : ShowPopup(); });
    // QLineEdit emits textEdited for the user's edits but not for setText, so text set by code
    // does not count as a change.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        emit EditValueChanged();
    });
    m_popup = new TPopupFrame(this, [this] { ReturnWidget(); });
}

TDropDownEdit::~TDropDownEdit()
{
    // The pop-up is a child of this edit and deletes its own children, so a widget still inside it
    // would be destroyed along with it.
    ReturnWidget();
}

void TDropDownEdit::SetPopupWidget(QWidget *widget)
{
    // The old widget must leave an open pop-up before m_widget forgets it.
    ReturnWidget();
    m_widget = widget;
}

void TDropDownEdit::SetPopupSize(const QSize &size)
{
    m_popupSize = size;
    if (IsPopupVisible())
        PlacePopup();
}

void TDropDownEdit::ShowPopup()
{
    if (!m_widget || IsPopupVisible())
        return;
    emit PopupInit();
    // Read before addWidget, which makes the pop-up the widget's parent.
    m_widgetParent = m_widget->parentWidget();
    m_popup->layout()->addWidget(m_widget);
    m_widget->show();
    PlacePopup();
    m_popup->show();
    // The keys go to the list at once: Down moves in it, Enter takes the row.
    if (QWidget *target = FirstFocusable(m_widget))
        target->setFocus(Qt::PopupFocusReason);
    emit Popup();
}

void PlacePopup(QWidget *popup, const QRect &anchor, QSize size)
{
    // A layout not yet activated could report an outdated minimum size for content just put in.
    if (QLayout *layout = popup->layout())
        layout->activate();
    // The pop-up may not shrink below what its content needs.
    const QSize least = popup->minimumSizeHint().expandedTo(QSize(0, 0));
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        popup->resize(size.expandedTo(least));
        popup->move(anchor.left(), anchor.bottom() + 1);
        return;
    }
    const QRect room = screen->availableGeometry();
    const int below = room.bottom() - anchor.bottom();
    const int above = anchor.top() - room.top();
    size = size.boundedTo(room.size());
    // With 176 free below and 800 above, a height of 200 goes above the anchor, while 150 stays
    // below it. If neither side has room, the larger one is taken and the height cut to it.
    const bool up = size.height() > below && above > below;
    size.setHeight(std::min(size.height(), up ? above : below));
    size = size.expandedTo(least);
    popup->resize(size);
    // Read back because the widget's own minimum and maximum sizes may have changed what was asked
    // for.
    size = popup->size();
    QPoint at(anchor.left(), up ? anchor.top() - size.height() : anchor.bottom() + 1);
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. The outer max wins
    // for a pop-up larger than the room, keeping its left and top edges on the screen.
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - size.height())));
    popup->move(at);
}

void TDropDownEdit::PlacePopup()
{
    // An edit 420 wide with the default 300 x 200 pop-up opens it at 420 x 200. The member hides
    // the free function's name, so the call needs korv::.
    korv::PlacePopup(m_popup, QRect(mapToGlobal(QPoint(0, 0)), size()),
                     QSize(std::max(m_popupSize.width(), width()), m_popupSize.height()));
}

int TDropDownEdit::PopupWidthFor(int widgetWidth) const
{
    // The frame's line is in the contents margins of the QFrame, the 1 pixel gaps are in those of
    // its layout.
    const QMargins margins = m_popup->contentsMargins() + m_popup->layout()->contentsMargins();
    return margins.left() + widgetWidth + margins.right();
}

void TDropDownEdit::HidePopup()
{
    if (IsPopupVisible())
        m_popup->hide();
}

bool TDropDownEdit::IsPopupVisible() const
{
    return m_popup && m_popup->isVisible();
}

void TDropDownEdit::TakeChoice(const QString &text)
{
    // setText emits no textEdited, so the flag and the signal follow by hand. The pop-up is closed
    // first, so a handler of EditValueChanged finds the widget already back with its parent.
    setText(text);
    HidePopup();
    m_modified = true;
    emit EditValueChanged();
}

void TDropDownEdit::ReturnWidget()
{
    // Makes repeated calls harmless: once handed back, the widget is no longer the pop-up's child.
    if (!m_widget || m_widget->parentWidget() != m_popup)
        return;
    m_widget->hide();
    m_widget->setParent(m_widgetParent);
}

void TDropDownEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ShowPopup();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace korv
