#include "WidgetTestSupport.h"
#include "widgets/DesktopAlert.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korv;

TEST(DesktopAlert, StacksUpwardsThenFadesAndClosesByItself)
{
    DesktopAlert alerts;
    alerts.SetDuration(60);
    alerts.SetFadeDuration(60);
    QPointer<DesktopAlertWindow> first = alerts.Show(QStringLiteral("Updates Available"),
                                                     QStringLiteral("New updates are available for KORV."));
    QPointer<DesktopAlertWindow> second = alerts.Show(QStringLiteral("Large Fonts Detected"),
                                                      QStringLiteral("You are running Windows with large fonts."));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->Caption(), QStringLiteral("Updates Available"));
    EXPECT_LT(second->geometry().bottom(), first->geometry().top());
    EXPECT_EQ(first->geometry().right(), second->geometry().right());

    // It fades: the opacity drops below where it started before the window goes.
    const qreal start = first->windowOpacity();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first || first->windowOpacity() < start; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.Alerts().isEmpty(); }, 3000));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

// The main window's status bar at the bottom of the screen keeps its
// panels: the alerts stack above it.
TEST(DesktopAlert, AlertsStayClearOfTheStatusBar)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(area);
    auto *bar = new QWidget(&window);
    bar->setGeometry(0, area.height() - 24, area.width(), 24);
    window.show();
    QCoreApplication::processEvents();
    DesktopAlert alerts;
    alerts.SetKeepClearOf(bar);
    QPointer<DesktopAlertWindow> alert = alerts.Show(QStringLiteral("Updates Available"), QStringLiteral("New updates."));
    ASSERT_TRUE(alert);
    EXPECT_LT(alert->frameGeometry().bottom(), bar->mapToGlobal(QPoint(0, 0)).y());
    alerts.CloseAll();
}

TEST(DesktopAlert, AClickRunsItsActionAndTheStackClosesUp)
{
    DesktopAlert alerts;
    alerts.SetDuration(60000);
    int clicked = 0;
    QPointer<DesktopAlertWindow> lower = alerts.Show(QStringLiteral("QuickBooks is Not Running"),
                                                     QStringLiteral("Click here to launch QuickBooks now."), QIcon(),
                                                     [&] { ++clicked; });
    QPointer<DesktopAlertWindow> upper = alerts.Show(QStringLiteral("Report Ready for Submission"),
                                                     QStringLiteral("Your NPD report is ready."));
    const QRect lowerPlace = lower->geometry();
    QSignalSpy spy(&alerts, &DesktopAlert::AlertClicked);

    QTest::mouseClick(lower, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lower.isNull(); }, 2000));
    // The remaining alert moves down into the freed place.
    EXPECT_EQ(upper->geometry().bottom(), lowerPlace.bottom());
    alerts.CloseAll();
    EXPECT_TRUE(upper.isNull());
}

// A click action may run a modal dialog (the update wizard does); the alert
// may fade out and go meanwhile, which must not pull the window or its
// action out from under the click.
TEST(DesktopAlert, AlertThatGoesWhileItsClickActionRunsIsNotTouchedAgain)
{
    DesktopAlert alerts;
    alerts.SetDuration(60000);
    alerts.SetFadeDuration(20);
    QPointer<DesktopAlertWindow> alert;
    bool goneDuringAction = false;
    QString captured = QStringLiteral("still here");
    alert = alerts.Show(QStringLiteral("Updates Available"), QStringLiteral("Click here."), QIcon(),
                        [&, captured] {
                            alert->FadeOut();
                            // A modal loop, as QDialog::exec runs one.
                            QEventLoop loop;
                            QTimer poll;
                            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                                if (!alert)
                                    loop.quit();
                            });
                            poll.start(10);
                            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
                            loop.exec();
                            goneDuringAction = alert.isNull();
                            // The action's own captures are still alive.
                            EXPECT_EQ(captured, QStringLiteral("still here"));
                        });
    QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(goneDuringAction);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.Alerts().isEmpty(); }, 2000));
}
