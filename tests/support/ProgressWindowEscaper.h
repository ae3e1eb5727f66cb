#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace korv::test {

// Presses Escape in every progress window that shows, as a user does, and
// counts the windows it met; seen is called first, as each one shows.
class TProgressWindowEscaper {
public:
    explicit TProgressWindowEscaper(std::function<void()> seen = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, seen = std::move(seen)] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("OutputProgressDialog") && window->isVisible()) {
                    if (seen)
                        seen();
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
