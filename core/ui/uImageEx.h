#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAction;

namespace korv {

class ImageList;

// A control that paints one image of an image list on its background
// colour (or on its parent, when transparent), at its top-left corner or
// centred, in the disabled look while it is disabled.
class TImageEx : public QWidget {
    Q_OBJECT

public:
    explicit TImageEx(QWidget *parent = nullptr);

    const ImageList *Images() const { return m_images; }
    void SetImages(const ImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool Center() const { return m_center; }
    void SetCenter(bool center);
    // The colour the control fills with; invalid (the default) for the
    // look's window colour.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    // The control follows the action's enabled and visible state and takes
    // the image index the action carries in its "ImageIndex" property.
    void SetAction(QAction *action);
    QAction *Action() const { return m_action; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ActionChange();

    const ImageList *m_images = nullptr;
    int m_imageIndex = -1;
    bool m_transparent = false;
    bool m_center = false;
    QColor m_color;
    QPointer<QAction> m_action;
};

} // namespace korv
