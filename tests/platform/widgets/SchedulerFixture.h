/*
 * Gives the scheduler tests a shown scheduler with five bays, three to a page, on a fixed day, and
 * helpers that add events and drag the mouse. Tests put events into the storage and find pixels by
 * asking the scheduler for cell rectangles, so they hold no coordinates of their own. Texts and
 * labels are shared by the whole process and are reset before and after each test.
 */
#pragma once

// A scheduler over its own storage, on a Tuesday.

#include "WidgetTestSupport.h"
#include "SchedulerTestSupport.h"
#include "widgets/Scheduler.h"
#include "widgets/SchedulerEventEditor.h"
#include "widgets/SchedulerReportLink.h"
#include "widgets/TaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace korv;
using korv::test::InView;

namespace {

const QDate Day(2026, 3, 10);   // a Tuesday

// The hour must be 0 to 23: QTime(24, 0) is invalid, so midnight at a day's end has to be written
// as the next day.
inline TDateTime At(const QDate &day, int hour, int minute = 0)
{
    return ToDateTime(QDateTime(day, QTime(hour, minute)));
}

struct SchedulerFixture : ::testing::Test {
    TSchedulerStorage storage;
    TScheduler scheduler;

    void SetUp() override
    {
        ResetSchedulerTexts();
        ResetSchedulerLabels();
        for (int id = 1; id <= 5; ++id) {
            TSchedulerResource bay;
            bay.ResourceID = id;
            bay.Name = QStringLiteral("Bay %1").arg(id);
            storage.AddResource(bay);
        }
        scheduler.SetStorage(&storage);
        scheduler.SetResourcesPerPage(3);
        scheduler.SetSelectedDays({Day});
        scheduler.resize(900, 700);
        scheduler.show();
        scheduler.SetFirstVisibleRow(16);   // 8:00 at the top
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        ResetSchedulerTexts();
        ResetSchedulerLabels();
    }

    // Returns the id that the storage gave, for later lookups. An empty list of bays makes an
    // event without a bay.
    qint64 Add(int fromHour, int toHour, QList<int> bays, const QString &caption = QStringLiteral("Stereo install"),
               const QDate &day = Day)
    {
        TSchedulerEvent e = storage.NewEvent();
        e.Caption = caption;
        e.Start = At(day, fromHour);
        e.Finish = At(day, toHour);
        e.SetResourceIds(bays);
        return storage.Append(e);
    }

    QPoint CellCenter(int bay, int hour, int minute = 0, const QDate &day = Day)
    {
        return scheduler.CellRect(day, bay, At(day, hour, minute)).center();
    }

    // The short first move lets the drag begin near the grabbed point before the jump to the
    // target.
    void Drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(&scheduler, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&scheduler, from + QPoint(0, 8));
        QTest::mouseMove(&scheduler, to);
        QTest::mouseRelease(&scheduler, Qt::LeftButton, Qt::NoModifier, to);
    }
};

} // namespace
