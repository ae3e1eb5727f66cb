#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace korv::test {

// Presses Escape in every progress window that shows, as a user does, and
// counts the windows it met.
class TProgressWindowEscaper {
public:
    TProgressWindowEscaper()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("OutputProgressDialog") && window->isVisible()) {
                    ++m_shown;
                    QTest::keyClick(window, Qt::Key_Escape);
                }
        });
        m_timer.start();
    }
    int Shown() const { return m_shown; }

private:
    QTimer m_timer;
    int m_shown = 0;
};

} // namespace korv::test
