#pragma once

#include <QApplication>

namespace korv {

// The program's application object: an exception escaping an event handler
// goes to the crash reporter (its filters first) instead of ending the
// program, and the event counts as not handled.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace korv
