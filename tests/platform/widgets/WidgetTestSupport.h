#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace korv::test {

// Runs `act` on the modal dialog once it is open; ends it after a while if
// the act did not, so that a broken dialog fails its test instead of hanging.
inline void OnModalDialog(std::function<void(QWidget *dialog)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog)
            act(dialog);
    });
    QTimer::singleShot(5000, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(0);
    });
}

} // namespace korv::test
