#pragma once

#include <QFrame>
#include <QString>

namespace korv {

class GizmoHeader;

// A side panel: a GizmoHeader above a body widget. The header shows the
// focused look while the focus is anywhere inside the panel; its close
// button hides the panel (and emits CloseClicked, so the owner can hide
// what belongs with it, such as a splitter).
class GizmoPanel : public QFrame {
    Q_OBJECT

public:
    explicit GizmoPanel(const QString &caption = QString(), QWidget *parent = nullptr);

    GizmoHeader *Header() const { return m_header; }
    // The panel takes ownership; a previous body is deleted.
    void SetBody(QWidget *body);
    QWidget *Body() const { return m_body; }
    void SetHideOnClose(bool hide) { m_hideOnClose = hide; }

signals:
    void CloseClicked();

private:
    void OnFocusChanged(QWidget *old, QWidget *now);

    GizmoHeader *m_header;
    QWidget *m_body = nullptr;
    bool m_hideOnClose = true;
};

} // namespace korv
