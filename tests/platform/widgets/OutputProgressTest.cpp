// Long prints, previews and exports: their progress window after about a
// second, and Cancel, which leaves nothing behind. Calls that block under it.

#include "Exception.h"
#include "PostClick.h"
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/OutputProgress.h"
#include "widgets/PrintingSystem.h"
#include "widgets/ReportLink.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <chrono>

QT_BEGIN_NAMESPACE
// How many of the window system's events wait for this thread (QtGui's own
// count; its header is not installed).
class Q_GUI_EXPORT QWindowSystemInterface {
public:
    static int windowSystemEventsQueued();
};
QT_END_NAMESPACE

using namespace korv;

namespace {

// A report that takes three seconds to lay out, or to paint its pages.
class SlowLink : public TReportLink {
public:
    static constexpr int Steps = 60;
    explicit SlowLink(bool slowPaint) : TReportLink(QStringLiteral("Slow")), m_slowPaint(slowPaint) {}
    int steps = 0;

protected:
    bool AcceptsComponent(QObject *) const override { return true; }
    int Paginate(QPaintDevice *, const QSizeF &) override
    {
        for (; !m_slowPaint && steps < Steps; ++steps) {
            QThread::msleep(50);
            if (!PaginationGoesOn(double(steps) / Steps))
                return 0;
        }
        return Steps;
    }
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override
    {
        if (m_slowPaint) {
            QThread::msleep(50);
            ++steps;
        }
        painter.drawText(rect, QString::number(index));
    }

private:
    bool m_slowPaint;
};

// Watches the windows while a print runs: when the progress window shows,
// notes when, whether it keeps the other windows from input, and cancels it.
struct Canceller {
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    bool modal = false;
    bool previewShown = false;
    QTimer poll;

    Canceller()
    {
        clock.start();
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QPrintPreviewDialog *>(window) && window->isVisible())
                    previewShown = true;
                if (window->objectName() != QStringLiteral("OutputProgressDialog") || !window->isVisible()
                    || shownAfter >= 0)
                    continue;
                shownAfter = clock.elapsed();
                modal = window->windowModality() == Qt::ApplicationModal;
                if (auto *box = window->findChild<QDialogButtonBox *>())
                    box->button(QDialogButtonBox::Cancel)->click();
            }
        });
        poll.start();
    }
};

TEST(OutputProgress, ALongPrintOrPreviewShowsItsProgressAndStopsOnCancel)
{
    const QString pdf = test::Folders().root + QStringLiteral("/slow.pdf");
    PrintingSeams().PrintDialog = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    for (const bool slowPaint : {false, true}) {
        for (const bool preview : {false, true}) {
            SlowLink link(slowPaint);
            TComponentPrinter printer;
            Canceller canceller;
            if (preview)
                printer.Preview(link);
            else
                EXPECT_FALSE(printer.Print(link, true));
            EXPECT_GE(canceller.shownAfter, TOutputProgressWindow::ShowAfterMs - 100) << preview << slowPaint;
            EXPECT_TRUE(canceller.modal) << preview << slowPaint;
            EXPECT_LT(link.steps, SlowLink::Steps) << preview << slowPaint;
            EXPECT_FALSE(canceller.previewShown) << slowPaint;
            EXPECT_FALSE(QFile::exists(pdf)) << slowPaint;
        }
    }
    PrintingSeams().PrintDialog = {};
}

// A report that previews at once and paints slowly once it is printed.
class PrintedSlowlyLink : public TReportLink {
public:
    static constexpr int Pages = 60;
    PrintedSlowlyLink() : TReportLink(QStringLiteral("PrintedSlowly")) {}
    bool printing = false;
    int printed = 0;

protected:
    bool AcceptsComponent(QObject *) const override { return true; }
    int Paginate(QPaintDevice *, const QSizeF &) override { return Pages; }
    void PaintContent(QPainter &painter, int index, const QRectF &rect) override
    {
        if (printing) {
            QThread::msleep(50);
            ++printed;
        }
        painter.drawText(rect, QString::number(index));
    }
};

// Print from the preview window, to a PDF file, cancelled while it prints:
// the job is given up, so no page reaches the file, and the file that was
// there stays as it was, while the pages are painted and after.
TEST(OutputProgress, PrintingFromThePreviewStopsOnCancelAndWritesNothing)
{
    const QString pdf = test::Folders().root + QStringLiteral("/from-preview.pdf");
    const auto contents = [&pdf] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto toPdf = [&pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    PrintingSeams().PrintDialog = [&toPdf](QPrinter &printer) {
        toPdf(printer);
        return true;
    };
    PrintedSlowlyLink link;
    bool printAsked = false, cancelled = false;
    QByteArray whilePrinting;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(window)) {
                if (cancelled) {
                    preview->reject();
                } else if (!printAsked) {
                    printAsked = true;
                    toPdf(*preview->printer());
                    link.printing = true;
                    for (QAction *action : preview->findChildren<QAction *>())
                        if (action->text() == QStringLiteral("Print"))
                            QTimer::singleShot(0, action, &QAction::trigger);
                }
            } else if (auto *dialog = qobject_cast<QDialog *>(window);
                       dialog && dialog->inherits("QPrintDialog")) {
                dialog->accept();   // the system's own print dialog, as it stands
            } else if (window->objectName() == QStringLiteral("OutputProgressDialog") && link.printing && !cancelled) {
                whilePrinting = contents();
                cancelled = true;
                window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            }
        }
    });
    poll.start();
    TComponentPrinter printer;
    printer.Preview(link);
    PrintingSeams().PrintDialog = {};
    ASSERT_TRUE(printAsked);
    EXPECT_TRUE(cancelled);
    EXPECT_GT(link.printed, 0);
    EXPECT_LT(link.printed, PrintedSlowlyLink::Pages);
    EXPECT_EQ(whilePrinting, QByteArray("old"));
    EXPECT_EQ(contents(), QByteArray("old"));
    QFile::remove(pdf);
}

// Sees every window that is about to show, before the window itself does.
struct ShowWatch : QObject {
    std::function<void(QWidget *)> act;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            act(static_cast<QWidget *>(watched));
        return false;
    }
};

// Notes that a print preview was painted.
struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QPrintPreviewDialog *>(watched))
            painted = true;
        return false;
    }
};

// A preview prepared under the window of the work before it (a report's
// search): the same window stays up until the preview shows, and a Cancel
// clicked up to that moment shows no preview.
TEST(OutputProgress, APreviewCarriesOnTheWindowOfTheWorkBeforeIt)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        PrintedSlowlyLink link;
        TOutputProgressWindow search(QStringLiteral("Searching"), nullptr, 0);
        ASSERT_TRUE(search.Step(0));
        QWidget *window = search.Dialog() ? search.Dialog()->Window() : nullptr;
        ASSERT_TRUE(window && window->isVisible());
        bool upAtShow = false, previewOnScreen = false;
        ShowWatch watch;
        watch.act = [&](QWidget *shown) {
            if (!qobject_cast<QPrintPreviewDialog *>(shown))
                return;
            upAtShow = window->isVisible();
            if (!cancel)
                return;
            // The click comes as the preview is about to show.
            QPushButton *button = window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
            test::PostClick(button);
        };
        qApp->installEventFilter(&watch);
        // On screen once painted: while it is about to show it is visible
        // already, and the click may still be on its way.
        PaintWatch painted;
        qApp->installEventFilter(&painted);
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *preview = qobject_cast<QPrintPreviewDialog *>(top);
                    preview && preview->isVisible() && painted.painted) {
                    previewOnScreen = true;
                    preview->reject();
                }
        });
        poll.start();
        TComponentPrinter printer;
        printer.Preview(link, nullptr, &search);
        qApp->removeEventFilter(&painted);
        qApp->removeEventFilter(&watch);
        EXPECT_TRUE(upAtShow);
        EXPECT_EQ(previewOnScreen, !cancel);
        EXPECT_EQ(search.Cancelled(), cancel);
        EXPECT_FALSE(search.Dialog() && search.Dialog()->IsShowing());
    }
}

// A preview closed while it shows, before its own loop runs (a Cancel taken
// by the progress window as the preview shows), returns at once instead of
// waiting on a window that is gone.
TEST(OutputProgress, APreviewClosedWhileItShowsReturnsAtOnce)
{
    PrintedSlowlyLink link;
    ShowWatch watch;
    watch.act = [&](QWidget *shown) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(shown)) {
            QMetaObject::invokeMethod(preview, &QDialog::reject, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
    };
    qApp->installEventFilter(&watch);
    // Only a preview stuck in its loop meets this: it ends the loop (the
    // loop ends as its dialog hides), so that the fault fails the test
    // instead of hanging it.
    bool stuck = false;
    QObject context;
    QTimer::singleShot(std::chrono::seconds(30), &context, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(top)) {
                stuck = true;
                preview->show();
                preview->reject();
            }
    });
    TComponentPrinter printer;
    printer.Preview(link, nullptr);
    qApp->removeEventFilter(&watch);
    EXPECT_FALSE(stuck);
}

// Cancels after some steps.
struct CancelAfter : TOutputProgress {
    int left;
    explicit CancelAfter(int steps) : left(steps) {}
    bool Step(double) override { return left-- > 0; }
};

TEST(OutputProgress, ACancelledExportWritesNothingAndKeepsTheOldFile)
{
    QStandardItemModel model(0, 2);
    for (int row = 0; row < 50; ++row)
        model.appendRow({new QStandardItem(QStringLiteral("C%1").arg(row % 7)), new QStandardItem(QString::number(row))});
    DataGrid grid;
    grid.SetModel(&model);
    grid.GroupByColumn(0);
    for (const char *suffix : {"csv", "html", "xls", "xml", "txt"}) {
        for (const int steps : {0, 10, 70}) {   // reading, half read, writing
            const QString file = test::Folders().root + QStringLiteral("/export.") + QLatin1StringView(suffix);
            QFile::remove(file);
            CancelAfter cancel(steps);
            EXPECT_EQ(ExportGridToFile(grid, file, false, &cancel), QString()) << suffix << steps;
            EXPECT_FALSE(QFile::exists(file)) << suffix << steps;
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            CancelAfter again(steps);
            ExportGridToFile(grid, file, false, &again);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "old") << suffix << steps;
        }
    }
    // Not cancelled, it writes the file.
    CancelAfter never(1000);
    const QString file = test::Folders().root + QStringLiteral("/export.csv");
    EXPECT_EQ(ExportGridToFile(grid, file, false, &never), file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count('\n'), 51);
}

} // namespace

// A call that blocks (a query another program answers) under a progress
// window: the window shows while the call runs elsewhere and takes Escape
// then; the call's result and its failure come back as if it ran here.
TEST(OutputProgress, AWindowShowsAndTakesCancelWhileABlockingCallRuns)
{
    const auto callThread = QThread::currentThread();
    // Runs until released (a deadline only ends a test that would hang).
    const auto callUntil = [](const std::atomic<bool> &released) {
        QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!released && !deadline.hasExpired())
            QThread::msleep(5);
        return QThread::currentThread();
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        QElapsedTimer clock;
        clock.start();
        TOutputProgressWindow progress(QStringLiteral("Searching"), nullptr, TOutputProgressWindow::SearchShowsAfterMs);
        qint64 shownAt = -1;
        std::atomic<bool> shown = false, released = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (shown || !progress.Dialog() || !progress.Dialog()->IsShowing())
                return;
            shownAt = clock.elapsed();
            if (cancel)
                QTest::keyClick(progress.Dialog()->Window(), Qt::Key_Escape);
            else
                released = true;
            shown = true;
        });
        poll.start();
        QThread *ranOn = nullptr;
        bool abandoned = false;
        {
            const TProgressWhileBlocked waiting(&progress, 0);
            try {
                ranOn = RunBlockingCall([&] { return callUntil(released); });
            } catch (const EBlockingCallAbandoned &) {
                abandoned = true;
            }
        }
        // A cancelled call goes on unseen; this one uses the frame here.
        released = true;
        BlockingCall::EndCalls();
        EXPECT_EQ(abandoned, cancel);
        EXPECT_EQ(ranOn == nullptr, cancel);
        EXPECT_NE(ranOn, callThread);
        EXPECT_TRUE(shown) << "the window showed while the call ran";
        EXPECT_GE(shownAt, TOutputProgressWindow::SearchShowsAfterMs);
        EXPECT_EQ(progress.Cancelled(), cancel);
        EXPECT_EQ(progress.Step(1), !cancel);
    }

    // A failure is thrown where the call was made; a call made from inside
    // the wait (an event it handles) and any call without a waiter run here.
    TOutputProgressWindow progress(QStringLiteral("Searching"), nullptr, 0);
    const TProgressWhileBlocked waiting(&progress, 0);
    EXPECT_THROW(RunBlockingCall([]() -> int { throw Exception(QStringLiteral("refused")); }), Exception);
    QThread *nestedOn = nullptr;
    std::atomic<bool> nestedDone = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        nestedOn = RunBlockingCall([] { return QThread::currentThread(); });
        nestedDone = true;
    });
    EXPECT_NE(RunBlockingCall([&] { return callUntil(nestedDone); }), callThread);
    EXPECT_TRUE(nestedDone);
    EXPECT_EQ(nestedOn, callThread);
}

TEST(OutputProgress, ABlockingCallWithoutAWaiterRunsWhereItIsMade)
{
    EXPECT_EQ(RunBlockingCall([] { return QThread::currentThread(); }), QThread::currentThread());
    const TProgressWhileBlocked waiting(nullptr, 0);
    EXPECT_EQ(RunBlockingCall([] { return QThread::currentThread(); }), QThread::currentThread());
}

// Before its window shows, an output takes Escape given anywhere as Cancel
// and drops every other input, which never acts once the output is over.
TEST(OutputProgress, BeforeItsWindowShowsEscapeCancelsAndOtherInputIsDropped)
{
    QWidget window;
    auto *other = new QPushButton(QStringLiteral("Other"), &window);
    int clicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool steps : {true, false}) {
        SCOPED_TRACE(steps);
        // Its window would show only after a minute.
        TOutputProgressWindow progress(QStringLiteral("Printing"), &window, 60000);
        test::PostClick(other);
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        bool goesOn = true;
        for (QDeadlineTimer deadline(10000); goesOn && !deadline.hasExpired();)
            goesOn = steps ? progress.Step(0.5) : progress.TakeInput();
        EXPECT_FALSE(goesOn);
        EXPECT_EQ(progress.Dialog(), nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 0);
    }
}

// A key pressed while the work holds the thread waits in the window system's
// queue; once the window shows it is modal, and the window the key went to
// drops it unseen. So the input given until then is taken before the window
// shows: Escape pressed just before cancels.
TEST(OutputProgress, EscapePressedJustBeforeItsWindowShowsCancels)
{
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TOutputProgressWindow progress(QStringLiteral("Searching"), &window);
    QElapsedTimer working;
    working.start();
    // Given from another thread, the key is queued until this one handles
    // events, as the display's keys are.
    const int queuedBefore = QWindowSystemInterface::windowSystemEventsQueued();
    std::atomic<bool> pressed = false;
    std::thread keyboard([&] {
        qt_handleKeyEvent(window.windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        pressed = true;
    });
    // The work holds the thread until its window is due and the key waits.
    while (QWindowSystemInterface::windowSystemEventsQueued() <= queuedBefore ||
           working.elapsed() < TOutputProgressWindow::ShowAfterMs)
        QThread::yieldCurrentThread();
    const bool goesOn = progress.Step(0.5);
    while (!pressed)
        QCoreApplication::processEvents();
    keyboard.join();
    EXPECT_FALSE(goesOn);
    EXPECT_TRUE(progress.Cancelled());
}

// While the work waits for a call it cannot follow, the bar shows that it is
// busy; the next step shows again how far the work has come.
TEST(OutputProgress, TheBarShowsItIsBusyWhileABlockingCallRuns)
{
    TOutputProgressWindow progress(QStringLiteral("Searching"), nullptr, 0);
    ASSERT_TRUE(progress.Step(0.25));
    ASSERT_NE(progress.Dialog(), nullptr);
    QProgressBar *bar = progress.Dialog()->Window()->findChild<QProgressBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->maximum(), 0);
    std::atomic<bool> busy = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (bar->maximum() == 0)
            busy = true;
    });
    poll.start();
    {
        const TProgressWhileBlocked waiting(&progress, 0.25);
        RunBlockingCall([&busy] {
            for (QDeadlineTimer deadline(10000); !busy && !deadline.hasExpired();)
                QThread::msleep(5);
            return 0;
        });
    }
    EXPECT_TRUE(busy);
    poll.stop();
    for (QDeadlineTimer deadline(10000); bar->maximum() == 0 && !deadline.hasExpired();)
        progress.Step(0.5);
    EXPECT_EQ(bar->maximum(), 100);
}

