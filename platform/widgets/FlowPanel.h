#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>

class QLabel;

namespace korv {

// A panel with an image at its left, a bold title and a wrapped text below
// it: help lines at the top of pages and the clickable topic panels of
// option dialogs. Clickable panels show the hand cursor, light up under
// the mouse and emit Clicked.
class FlowPanel : public QFrame {
    Q_OBJECT

public:
    explicit FlowPanel(QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    QString Title() const;
    void SetText(const QString &text);
    QString Text() const;
    void SetIcon(const QIcon &icon, int size);
    void SetClickable(bool clickable);
    bool IsClickable() const { return m_clickable; }
    // Which edges get a one-pixel line.
    void SetBorders(Qt::Edges edges);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_image;
    QLabel *m_title;
    QLabel *m_text;
    QIcon m_icon;
    int m_iconSize = 32;
    bool m_clickable = false;
    bool m_hover = false;
    Qt::Edges m_borders;
};

} // namespace korv
