#pragma once

#include <QObject>
#include <QScrollArea>
#include <QSize>


class QWidget;

namespace korv {

class TFormSaver;

// Opens a window at a size that shows all of its content: the size the
// window set for itself grown to its layout's size hint (wrapped texts at
// the width it gets), and its minimum size grown to the layout's; both stay
// within the work area of its screen, frame included, so on a small screen
// the window scrolls or squeezes instead of reaching past the screen. The
// fit runs once, when the window is first shown (before a dialog centres
// itself); once the window manager has framed it, a TFormSaver that never
// saves keeps the frame inside the work area. Content that grows later (a
// frame opened in the window) makes the window grow with it, never shrink.
class TFormFitter : public QObject {
    Q_OBJECT

public:
    // The owner must be a window; anything else raises korv::Exception.
    explicit TFormFitter(QWidget *owner);

    // Fits now; the first show does it on its own.
    void Fit();
    // Grows the shown window to what its content now needs.
    void Grow();
    bool Fitted() const { return m_fitted; }
    // Off: once fitted, the window keeps the size and place it has (or the
    // user gives it) whatever its content later asks for; the content
    // scrolls instead.
    void SetGrowsWithContent(bool grows) { m_growsWithContent = grows; }

    // The client area the window may take: the work area of its screen
    // less the frame the window manager adds.
    QSize Room() const;

    // The client size to open at: design grown to content, then bounded by
    // room.
    static QSize FittedSize(const QSize &design, const QSize &content, const QSize &room);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner;
    TFormSaver *m_keeper;
    bool m_fitted = false;
    bool m_growPending = false;
    bool m_growsWithContent = true;
    QSize m_hint;   // what the content asked for when last looked at, wrapping aside
};

// The window's fitter, made on the first call.
TFormFitter *FitToContent(QWidget *window);

// A scroll area whose size hint is its whole content, so that a window
// fitted to its content opens without scrolling; it still scrolls when the
// window is smaller than that.
class TContentScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit TContentScrollArea(QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

} // namespace korv
