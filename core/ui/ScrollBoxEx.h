#pragma once

#include <QScrollArea>

namespace korv {

class ImageList;

enum TImageAlignment { iaTopLeft, iaTopRight, iaBottomLeft, iaBottomRight };

// A scroll box that can let its parent's background show through and that
// paints one image of an image list in a fixed corner, which stays in place
// while the contents scroll.
class TScrollBoxEx : public QScrollArea {
    Q_OBJECT

public:
    explicit TScrollBoxEx(QWidget *parent = nullptr);

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    const ImageList *Images() const { return m_images; }
    void SetImages(const ImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TImageAlignment ImageAlignment() const { return m_alignment; }
    void SetImageAlignment(TImageAlignment alignment);
    int ImageOffset() const { return m_offset; }
    void SetImageOffset(int offset);

    // Where the image goes in a box of that size; a visible scroll bar
    // takes 20 pixels.
    static QPoint ImagePosition(TImageAlignment alignment, int offset, const QSize &box, const QSize &image,
                                bool verticalBarVisible, bool horizontalBarVisible);

    // A child whose "Transparent", "ParentBackground" or "NativeBackground"
    // property is on repaints with the box.
    static bool IsTransparentChild(const QObject *child);

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Hook for boxes that draw more on their background.
    virtual void DrawBackground(QPainter &) {}

private:
    void InvalidateTree(QWidget *widget);
    void DrawBackgroundImage(QPainter &painter);

    bool m_transparent = false;
    const ImageList *m_images = nullptr;
    int m_imageIndex = -1;
    TImageAlignment m_alignment = iaBottomRight;
    int m_offset = 8;
};

} // namespace korv
