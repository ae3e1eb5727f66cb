#include "CrashReporter.h"
#include "ProgressWindowEscaper.h"
#include "widgets/BlockingCallWindow.h"
#include "widgets/OutputProgress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace korv;

namespace {

// Runs until released or left (a minute at most: a failing test does not
// hang).
QThread *RunUntil(const std::atomic<bool> &released)
{
    for (QDeadlineTimer deadline(60000); !released && !BlockingCall::Abandoned() && !deadline.hasExpired();)
        QThread::msleep(2);
    return QThread::currentThread();
}

} // namespace

// Under the user interface's windows, a blocking call made with no progress
// of its own waits under a window from half a second that takes Escape; the
// Cancel reaches the caller at once and is reported as nothing. A call made
// while it waits (a timer's) waits alike, on a thread of its own; a call
// with a progress of its own waits under that one only.
TEST(BlockingCallWindow, ACallWithoutAProgressOfItsOwnWaitsUnderAWindowThatTakesCancel)
{
    QThread *const here = QThread::currentThread();
    const TBlockingCallWindows windows(QStringLiteral("Waiting for QuickBooks"));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        std::atomic<bool> released = false;
        QElapsedTimer clock;
        clock.start();
        qint64 shownAt = -1;
        int shown = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("OutputProgressDialog") && window->isVisible() &&
                    shownAt < 0) {
                    ++shown;
                    shownAt = clock.elapsed();
                    if (cancel)
                        QTest::keyClick(window, Qt::Key_Escape);
                    else
                        released = true;
                }
        });
        poll.start();
        QThread *nestedOn = nullptr;
        std::atomic<bool> nestedDone = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            nestedOn = RunBlockingCall([] { return QThread::currentThread(); });
            nestedDone = true;
        });
        QThread *ranOn = nullptr;
        bool abandoned = false;
        try {
            ranOn = RunBlockingCall([&] { return RunUntil(released); });
        } catch (const EBlockingCallAbandoned &) {
            abandoned = true;
            EXPECT_TRUE(CrashReporter::Instance().HandleException(std::current_exception())) << "taken silently";
        }
        released = true;
        BlockingCall::EndCalls();
        // Back in the event loop: the action is over.
        QCoreApplication::processEvents();
        EXPECT_EQ(abandoned, cancel);
        EXPECT_EQ(shown, 1);
        EXPECT_GE(shownAt, TOutputProgressWindow::ShowAfterMs);
        EXPECT_TRUE(nestedDone);
        EXPECT_NE(nestedOn, here);
        if (!cancel) {
            EXPECT_NE(ranOn, here);
        }
    }

    // With a progress of its own: its window only.
    TOutputProgressWindow progress(QStringLiteral("Searching"), nullptr, 0);
    korv::test::TProgressWindowEscaper escaper;
    {
        const TProgressWhileBlocked waiting(&progress, 0);
        const std::atomic<bool> never = false;
        EXPECT_THROW(RunBlockingCall([&never] { return RunUntil(never); }), EBlockingCallAbandoned);
    }
    BlockingCall::EndCalls();
    EXPECT_EQ(escaper.Shown(), 1);
    EXPECT_TRUE(progress.Cancelled());
}

// Without the windows, or on another thread, a call runs where it is made.
TEST(BlockingCallWindow, ACallOutsideTheWindowsRunsWhereItIsMade)
{
    {
        const TBlockingCallWindows windows(QStringLiteral("Waiting for QuickBooks"));
        bool ranThere = false;
        std::thread other([&ranThere] {
            ranThere = RunBlockingCall([] { return QThread::currentThread(); }) == QThread::currentThread();
        });
        other.join();
        EXPECT_TRUE(ranThere);
    }
    EXPECT_EQ(RunBlockingCall([] { return QThread::currentThread(); }), QThread::currentThread());
}

namespace {

// Every progress window that shows, and how often one was seen.
struct TWindowsSeen {
    TWindowsSeen()
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("OutputProgressDialog") && window->isVisible()) {
                    if (!windows.contains(window))
                        windows << window;
                    if (seen.fetch_add(1) == 0)
                        shownAt = clock.elapsed();
                    if (onSeen)
                        onSeen(window);
                }
        });
        clock.start();
        poll.start();
    }
    QTimer poll;
    QElapsedTimer clock;
    QList<QPointer<QWidget>> windows;
    std::atomic<int> seen = 0;
    qint64 shownAt = -1;
    std::function<void(QWidget *)> onSeen;
};

// A call that runs until the window was seen more times than `after`.
int RunUntilSeen(const TWindowsSeen &windows, int after)
{
    for (QDeadlineTimer deadline(10000); windows.seen <= after && !deadline.hasExpired();)
        QThread::msleep(2);
    return 0;
}

} // namespace

// An action of several exchanges, each shorter than half a second, and the
// reading of their answers: one clock from its first call shows one window
// from half a second, which stays until the action is over.
TEST(BlockingCallWindow, OneActionOfSeveralCallsWaitsUnderOneWindowFromHalfASecond)
{
    const TBlockingCallWindows windows(QStringLiteral("Waiting for QuickBooks"));
    TWindowsSeen seen;
    // Three exchanges of 0.2 s each: the action's window is due by the fourth.
    for (int exchange = 0; exchange < 3; ++exchange)
        RunBlockingCall([] {
            QThread::msleep(200);
            return 0;
        });
    const qint64 fourthFrom = seen.clock.elapsed();
    RunBlockingCall([&seen] { return RunUntilSeen(seen, 0); });
    ASSERT_GT(seen.seen, 0);
    EXPECT_LT(seen.shownAt - fourthFrom, TOutputProgressWindow::ShowAfterMs) << "the clock is the action's";
    // The answer's reading, then another exchange: the same window.
    const int before = seen.seen;
    RunBlockingCall([&seen, before] { return RunUntilSeen(seen, before); });
    ASSERT_EQ(seen.windows.size(), 1);
    EXPECT_TRUE(seen.windows[0] && seen.windows[0]->isVisible()) << "shown until the action is over";
    QCoreApplication::processEvents();
    EXPECT_TRUE(!seen.windows[0] || !seen.windows[0]->isVisible());

    // The next action has a clock of its own.
    const qint64 nextFrom = seen.clock.elapsed();
    const int seenBefore = seen.seen;
    RunBlockingCall([&seen, seenBefore] { return RunUntilSeen(seen, seenBefore); });
    EXPECT_GE(seen.clock.elapsed() - nextFrom, TOutputProgressWindow::ShowAfterMs);
    EXPECT_EQ(seen.windows.size(), 2);
    QCoreApplication::processEvents();
}

// Keys and clicks given while an action waits come after it, in order: as
// they do after a call too short to handle events (the next letters after
// one that looks up customers), so they do after one that shows its window.
TEST(BlockingCallWindow, KeysAndClicksGivenDuringACallComeAfterItInOrder)
{
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *button = new QPushButton(QStringLiteral("Apply"), &form);
    button->move(0, 40);
    button->setFocusPolicy(Qt::NoFocus);
    form.resize(200, 80);
    QStringList given;
    QObject::connect(edit, &QLineEdit::textEdited, [&given](const QString &text) { given << text.right(1); });
    QObject::connect(button, &QPushButton::clicked, [&given] { given << QStringLiteral("click"); });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    const TBlockingCallWindows windows(QStringLiteral("Waiting for QuickBooks"));
    for (const bool showsItsWindow : {false, true}) {
        SCOPED_TRACE(showsItsWindow);
        given.clear();
        edit->clear();
        for (const char key : {'b', 'c'})
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (key - 'a'),
                                                            Qt::NoModifier, QString(QLatin1Char(key))));
        TWindowsSeen seen;
        bool typed = false;
        // Typed as the display gives keys and clicks, once the window shows.
        seen.onSeen = [&](QWidget *) {
            if (std::exchange(typed, true))
                return;
            QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::NoModifier);
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, button->geometry().center());
            QTest::keyClick(form.windowHandle(), Qt::Key_E, Qt::NoModifier);
        };
        RunBlockingCall([&] { return showsItsWindow ? RunUntilSeen(seen, 1) : 0; });
        EXPECT_EQ(given, QStringList()) << "nothing acts during the call";
        QCoreApplication::processEvents();
        EXPECT_EQ(given, showsItsWindow ? QStringList({"b", "c", "d", "click", "e"}) : QStringList({"b", "c"}));
        EXPECT_EQ(edit->text(), showsItsWindow ? QStringLiteral("bcde") : QStringLiteral("bc"));
    }
}
