#pragma once

#include <QFrame>

namespace korv {

// Base of the frames that fill the navigation bar's groups.
class TNavigatorBaseFrame : public QFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TNavigatorBaseFrame(QWidget *owner);

    // The frame's group became the active one (under a frozen main window).
    virtual void GroupActivated() {}
    virtual void ApplySettings() {}
    virtual void UpdateAppearance() {}
    virtual bool CanRefresh() { return false; }
    virtual void RefreshGroup() {}
};

} // namespace korv
