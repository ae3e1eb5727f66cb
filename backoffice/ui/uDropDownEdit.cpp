#include "uDropDownEdit.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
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
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        m_closed();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

TDropDownEdit::TDropDownEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DropDownAction"));
    connect(drop, &QAction::triggered, this, [this] { IsPopupVisible() ? HidePopup() : ShowPopup(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        emit EditValueChanged();
    });
    m_popup = new TPopupFrame(this, [this] { ReturnWidget(); });
}

TDropDownEdit::~TDropDownEdit()
{
    ReturnWidget();
}

void TDropDownEdit::SetPopupWidget(QWidget *widget)
{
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
    m_widgetParent = m_widget->parentWidget();
    m_popup->layout()->addWidget(m_widget);
    m_widget->show();
    PlacePopup();
    m_popup->show();
    emit Popup();
}

void TDropDownEdit::PlacePopup()
{
    QSize size(std::max(m_popupSize.width(), width()), m_popupSize.height());
    const QScreen *screen = this->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (screen)
        size = size.boundedTo(room.size());
    // The pop-up may not shrink below what its content needs.
    m_popup->layout()->activate();
    m_popup->resize(size.expandedTo(m_popup->minimumSizeHint()));
    size = m_popup->size();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (screen) {
        if (at.y() + size.height() > room.bottom() + 1)
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - size.height())));
    }
    m_popup->move(at);
}

int TDropDownEdit::PopupWidthFor(int widgetWidth) const
{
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
    setText(text);
    HidePopup();
    m_modified = true;
    emit EditValueChanged();
}

void TDropDownEdit::ReturnWidget()
{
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
