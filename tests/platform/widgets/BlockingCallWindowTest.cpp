#include "CrashReporter.h"
#include "ProgressWindowEscaper.h"
#include "widgets/BlockingCallWindow.h"
#include "widgets/OutputProgress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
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

// Keys typed while a short call runs (one that looks up the customers of
// the letter just typed) reach the window after it, as typed.
TEST(BlockingCallWindow, KeysTypedDuringAShortCallComeAfterIt)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    const TBlockingCallWindows windows(QStringLiteral("Waiting for QuickBooks"));
    for (const char key : {'b', 'c'})
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (key - 'a'), Qt::NoModifier,
                                                         QString(QLatin1Char(key))));
    // A tenth of a second, well within the half second before its window.
    RunBlockingCall([] {
        QThread::msleep(100);
        return 0;
    });
    EXPECT_EQ(edit.text(), QString()) << "no event was handled during the call";
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("bc"));
}
