#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>

class QLabel;
class QToolButton;

namespace korv {

// The header strip of a side panel: image, caption and an optional close
// button kept 4 pixels from the right edge; painted with a gradient, in an
// accent while the panel it heads has the focus.
class GizmoHeader : public QFrame {
    Q_OBJECT

public:
    enum class Gradient { None, Horizontal, Vertical };

    explicit GizmoHeader(const QString &caption = QString(), QWidget *parent = nullptr);
    // As Designer forms make it: the caption is set afterwards.
    explicit GizmoHeader(QWidget *parent) : GizmoHeader(QString(), parent) {}

    void SetCaption(const QString &caption);
    QString Caption() const;
    void SetIcon(const QIcon &icon, int size = 16);
    QIcon Icon() const { return m_icon; }
    void SetCloseButtonVisible(bool visible);
    QToolButton *CloseButton() const { return m_close; }
    void SetGradient(Gradient gradient);
    Gradient GetGradient() const { return m_gradient; }
    void SetFocused(bool focused);
    bool IsFocused() const { return m_focused; }
    // A clickable header shows the hand cursor and emits Clicked.
    void SetClickable(bool clickable);
    void SetBottomBorder(bool border);

signals:
    void Clicked();
    void DoubleClicked();
    void CloseClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_image;
    QLabel *m_caption;
    QToolButton *m_close;
    QIcon m_icon;
    int m_iconSize = 16;
    Gradient m_gradient = Gradient::Vertical;
    bool m_focused = false;
    bool m_clickable = false;
    bool m_bottomBorder = true;
};

} // namespace korv
