/*
 * Lets a test see what help is asked for, as a run of the main window's help command or as a
 * context number. A TWindowWithHelp is the registered application window from its construction to
 * its destruction, and HelpContextsAsked swaps in a recording help handler for the length of one
 * call.
 */
#pragma once

#include "uApplicationWindow.h"

#include <QAction>
#include <QList>

#include <functional>

namespace korv::test {

// A main window reduced to its help command, shown or not; counts its runs.
class TWindowWithHelp : public IApplicationWindow {
public:
    explicit TWindowWithHelp(bool helpShown)
    {
        Help.setObjectName(QStringLiteral("HelpAction"));
        Help.setVisible(helpShown);
        QObject::connect(&Help, &QAction::triggered, [this] { ++Runs; });
        SetApplicationWindow(this);
    }
    ~TWindowWithHelp() override { SetApplicationWindow(nullptr); }
    QWidget *PopupParent() override { return nullptr; }
    void RestoreSkin() override {}
    QString SkinName() const override { return {}; }
    TLookAndFeelKind LookAndFeelKind() const override { return {}; }
    bool RibbonVisible() const override { return true; }
    QAction *Action(const QString &name) const override { return name == Help.objectName() ? &Help : nullptr; }
    void LogRemoteCall(const QString &, qint64, qint64) override {}
    void SetActiveNavigationGroup(const QString &) override {}
    // Mutable because Action is const and yet hands out a pointer through which callers can
    // trigger the command.
    mutable QAction Help;
    int Runs = 0;
};

// The help contexts asked for while `act` runs.
inline QList<int> HelpContextsAsked(const std::function<void()> &act)
{
    QList<int> contexts;
    const THelpHandler previous = SetHelpHandler([&contexts](int context) { contexts << context; });
    act();
    // Put back before returning, since the recording handler refers to the local list.
    SetHelpHandler(previous);
    return contexts;
}

} // namespace korv::test
