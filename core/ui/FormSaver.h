#pragma once

#include "Registry.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace korv {

// Keeps a window's position, size and maximized state in the registry:
// the values "Top", "Left", "Height", "Width" and "Maximized" under RootKey,
// Path + Key. A restored window is kept on the screens (KeepOnScreen), and a
// window closed while maximized keeps the normal bounds it had before, so
// that it opens maximized and its first restore returns to them.
//
// The stored bounds are the client area's; keeping a window on the screen
// keeps its frame there, title bar included. The window manager adds the
// frame only after the window is shown, so the frame is checked again then
// and after each return from the maximized state.
class TFormSaver : public QObject {
    Q_OBJECT

public:
    // The owner must be a window; anything else raises korv::Exception.
    explicit TFormSaver(QWidget *owner);
    ~TFormSaver() override;

    // Automatic: load when the owner is first shown, save when it closes.
    // An owner that turns this off calls Load and Save itself.
    bool Automatic() const { return m_automatic; }
    void SetAutomatic(bool automatic) { m_automatic = automatic; }
    bool DefaultMaximized() const { return m_defaultMaximized; }
    void SetDefaultMaximized(bool maximized) { m_defaultMaximized = maximized; }
    bool KeepOnScreen() const { return m_keepOnScreen; }
    void SetKeepOnScreen(bool keep) { m_keepOnScreen = keep; }
    // Empty means the owner's caption.
    QString Key() const;
    void SetKey(const QString &key) { m_key = key; }
    QString Path() const { return m_path; }
    void SetPath(const QString &path) { m_path = path; }
    HKEY RootKey() const { return m_rootKey; }
    void SetRootKey(HKEY rootKey) { m_rootKey = rootKey; }

    void Load();
    void Save();

    QRect StoredBounds() const { return m_bounds; }
    bool StoredMaximized() const { return m_maximized; }

    // The work area, among those given, of the screen nearest to the
    // rectangle: the one it overlaps most, else the closest.
    static QRect NearestWorkArea(const QRect &bounds, const QList<QRect> &workAreas);
    // Moves the rectangle into the work area, shrinking it where it is larger.
    static QRect ClampToWorkArea(const QRect &bounds, const QRect &workArea);
    // The same for a client area whose frame has these margins: the frame
    // ends up inside the work area.
    static QRect ClampFrameToWorkArea(const QRect &client, const QMargins &frame, const QRect &workArea);
    // The frame the window manager put around a window; none while it has
    // not framed it (yet).
    static QMargins FrameMarginsOf(const QWidget *window);
    // The frame last seen around a window: the best guess for one that is
    // not framed yet.
    static QMargins LastFrameMargins();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FullKeyPath() const;
    void ApplyBounds();
    void CaptureBounds();
    QRect ClampToScreens(const QRect &bounds, const QMargins &frame) const;
    QMargins FrameMargins() const;
    // Once the window manager has framed the window: its frame back inside
    // the screen when it lies outside.
    void KeepFrameOnScreen();
    void ScheduleFrameCheck();

    QWidget *m_owner;
    bool m_automatic = true;
    bool m_defaultMaximized = true;
    bool m_keepOnScreen = true;
    QString m_key;
    QString m_path = QStringLiteral("Software\\MyCompany\\MyApplication\\Position\\");
    HKEY m_rootKey = HKEY_CURRENT_USER;
    QRect m_bounds;
    bool m_maximized = false;
    bool m_loaded = false;
};

} // namespace korv
