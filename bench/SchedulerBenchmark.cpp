// The scheduler's day view at 1280x800 with 12 bays on one page. The unit B
// is one full paint of that view over an empty storage, measured in turn
// with the others in the same run so that both see the same machine. With
// 1,200 appointments over three months, 400 of them on the shown day,
// overlapping, a third shared by two bays, it times laying out the day, a
// full repaint, a one-row scroll (which must not lay out again) and a step
// of an appointment drag, and prints each in ms and in B.
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_scheduler
#include "widgets/Scheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace korv;

namespace {

const QDate Shown(2026, 4, 15);
constexpr int Bays = 12;

void AddBays(TSchedulerStorage &storage)
{
    for (int id = 1; id <= Bays; ++id) {
        TSchedulerResource bay;
        bay.ResourceID = id;
        bay.Name = QStringLiteral("Bay %1").arg(id);
        storage.AddResource(bay);
    }
}

void AddAppointments(TSchedulerStorage &storage)
{
    QRandomGenerator random(39);
    auto add = [&](const QDate &day) {
        TSchedulerEvent e = storage.NewEvent();
        const int start = 7 * 60 + int(random.bounded(10 * 4)) * 15;
        const int length = 30 + int(random.bounded(8)) * 15;
        e.Start = ToDateTime(QDateTime(day, QTime(0, 0).addSecs(start * 60)));
        e.Finish = e.Start + length / 1440.0;
        e.Caption = QStringLiteral("Remote start and alarm %1").arg(storage.EventCount());
        e.Location = QStringLiteral("Front");
        e.LabelColor = SchedulerLabels()[int(random.bounded(SchedulerLabels().size()))].Color;
        e.State = int(random.bounded(4));
        const int bay = 1 + int(random.bounded(Bays));
        if (storage.EventCount() % 3 == 0)
            e.SetResourceIds({bay, bay % Bays + 1});
        else
            e.SetResourceIds({bay});
        storage.Append(e);
    };
    storage.BeginUpdate();
    for (int i = 0; i < 400; ++i)
        add(Shown);
    const QDate first(2026, 3, 1);
    for (int i = 0; i < 800; ++i) {
        QDate day = first.addDays(int(random.bounded(92)));
        if (day == Shown)
            day = day.addDays(1);
        add(day);
    }
    storage.EndUpdate();
}

void Setup(TScheduler &scheduler, TSchedulerStorage &storage)
{
    scheduler.SetStorage(&storage);
    scheduler.SetResourcesPerPage(0);
    scheduler.SetSelectedDays({Shown});
    scheduler.resize(1280, 800);
    scheduler.SetFirstVisibleRow(14);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double Time(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

void Paint(TScheduler &scheduler, QImage &image)
{
    QPainter painter(&image);
    scheduler.render(&painter);
}

void Mouse(TScheduler &scheduler, QEvent::Type type, const QPoint &pos)
{
    QMouseEvent event(type, pos, scheduler.mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&scheduler, &event);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    TSchedulerStorage emptyStorage, storage;
    AddBays(emptyStorage);
    AddBays(storage);
    AddAppointments(storage);
    TScheduler empty, full;
    Setup(empty, emptyStorage);
    Setup(full, storage);
    empty.show();
    full.show();
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    // Warm caches (fonts, glyphs).
    for (int i = 0; i < 5; ++i) {
        Paint(empty, image);
        Paint(full, image);
    }

    // A drag under way: grab an appointment of the shown day.
    const TSchedulerEvent *grabbed = nullptr;
    for (int i = 0; i < storage.EventCount() && !grabbed; ++i)
        if (DateOf(storage.Event(i).Start) == Shown && !full.EventRects(storage.Event(i).Id()).isEmpty())
            grabbed = &storage.Event(i);
    const QPoint grab = full.EventRects(grabbed->Id()).first().center();
    Mouse(full, QEvent::MouseButtonPress, grab);
    Mouse(full, QEvent::MouseMove, grab + QPoint(0, 12));

    constexpr int Rounds = 60;
    std::vector<double> base, layout, repaint, scroll, drag;
    int scrollLayouts = 0;
    for (int round = 0; round < Rounds; ++round) {
        base.push_back(Time([&] { Paint(empty, image); }));
        // The storage's refresh drops the layout, which is made again at once.
        layout.push_back(Time([&] {
            storage.FullRefresh();
            full.EnsureLayout();
        }));
        base.push_back(Time([&] { Paint(empty, image); }));
        repaint.push_back(Time([&] { Paint(full, image); }));
        base.push_back(Time([&] { Paint(empty, image); }));
        const int before = full.LayoutCount();
        const int row = full.FirstVisibleRow();
        scroll.push_back(Time([&] {
            full.SetFirstVisibleRow(row + (round % 2 ? -1 : 1));
            Paint(full, image);
        }));
        scrollLayouts += full.LayoutCount() - before;
        base.push_back(Time([&] { Paint(empty, image); }));
        const QPoint to = grab + QPoint((round % 3) * 90, 12 + (round % 5) * full.RowHeight());
        drag.push_back(Time([&] {
            Mouse(full, QEvent::MouseMove, to);
            Paint(full, image);
        }));
    }
    const double b = Median(base);
    auto report = [&](const char *name, double ms, double limit) {
        std::printf("%-22s %8.3f ms  %5.2f B  (limit %.0f B)%s\n", name, ms, ms / b, limit, ms / b <= limit ? "" : "  OVER");
    };
    std::printf("B (empty full paint)   %8.3f ms\n", b);
    report("layout of the day", Median(layout), 1);
    report("full repaint", Median(repaint), 6);
    report("one-row scroll", Median(scroll), 6);
    std::printf("%-22s %8d\n", "layouts while scrolling", scrollLayouts);
    report("drag step", Median(drag), 6);
    return 0;
}
