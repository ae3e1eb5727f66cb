/*
 * Throws errors inside a widget's event handler and checks which of three ends each one meets:
 * taken by a filter, shown as a plain message box, or saved as a report and shown in the crash
 * dialog. The errors travel through the reporter's guard, then its filters, then a dialog that the
 * fixture answers at once and records. The reporter is a single instance shared by the tests, so
 * each test sets its folder, version and filters anew beforehand and clears the filters
 * afterwards. Two tests go round the guard: one hands an exception straight to the reporter, the
 * other lets a child process terminate.
 */
#include "CrashReporter.h"
#include "InvalidOperation.h"
#include "PrivateMessage.h"
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"
#include "widgets/CrashDialog.h"
#include "widgets/TaskDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace korv;

namespace {

// An event handler that fails the way a control does in the program.
class FailingWidget : public QWidget {
public:
    // What the handler does on a user event, normally a throw. While it is empty the widget
    // behaves as a plain QWidget.
    std::function<void()> fail;

protected:
    bool event(QEvent *event) override
    {
        // Limited to QEvent::User, so that other events a widget receives in its life do not throw
        // outside the guarded call.
        if (event->type() == QEvent::User && fail)
            fail();
        return QWidget::event(event);
    }
};

// The remoting layer's exception class stands in here for any other class.
class ERemoteError : public Exception {
public:
    using Exception::Exception;
};

// Gives bare file names, which the callers join to the folder before opening. A folder that does
// not exist gives an empty list, so the tests that expect no report also pass when nothing ever
// made the folder.
QStringList ReportFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("BugReport-*.txt")}, QDir::Files);
}

// What one shown dialog said.
struct Shown {
    QString kind;         // the dialog's object name
    QString headline;     // the message box's text, the crash dialog's instruction
    // The expandable text, read the same way from both kinds of dialog.
    QString details;
};

struct CrashFixture : ::testing::Test {
    // The fixture does not create this folder and TearDown deletes it, so a test that finds a
    // report in it also shows that saving makes the missing folders.
    QString folder = test::Folders().data + QStringLiteral("/Quellton, Inc./KORV/CrashReports");
    QList<Shown> shown;
    // Optional so that it can start in SetUp, and so that a test which needs the real dialog on
    // the screen can end it early with reset().
    std::optional<ScopedTaskDialogAnswerer> answerer;

    void SetUp() override
    {
        // Filters left by an earlier test would still be in the shared instance and could take
        // this test's errors, so they go first.
        CrashReporter &reporter = CrashReporter::Instance();
        reporter.ClearFilters();
        reporter.SetReportFolder(folder);
        reporter.SetProgramVersion(QStringLiteral("2.0.0.0"));
        InstallCrashDialog();
        reporter.AddFilter(&IgnoreDisabledFocusError);
        // Answers every task dialog with OK instead of letting it wait for a user, which would
        // block the test in a modal loop. The texts are copied into `shown` in the order the
        // dialogs came.
        answerer.emplace([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            // The two kinds carry their main text in different places, so the object name decides
            // which one becomes the headline.
            const bool crash = dialog.objectName() == QStringLiteral("CrashDialog");
            shown << Shown{dialog.objectName(), crash ? dialog.Instruction() : dialog.Content(), dialog.ExpandedText()};
            return TaskDialogResult{mrOk, -1, -1, false};
        });
    }
    void TearDown() override
    {
        // The reporter outlives the fixture, so a filter added by one test must not stay in it.
        CrashReporter::Instance().ClearFilters();
        QDir(folder).removeRecursively();
    }

    // Delivers an event whose handler throws, through the same guard the
    // program's application object puts around every event.
    bool Deliver(std::function<void()> fail)
    {
        // The widget and the event can live on the stack because notify() delivers at once: the
        // handler has run, and its exception has reached Guard, before either is destroyed. The
        // result is Guard's own, false where the handler threw the focus error.
        FailingWidget widget;
        widget.fail = std::move(fail);
        QEvent event(QEvent::User);
        return CrashReporter::Instance().Guard([&] { return QApplication::instance()->notify(&widget, &event); });
    }
};

} // namespace

TEST(IgnoreDisabledFocusError, SwallowsOnlyTheInvalidOperationAboutFocus)
{
    // The check is a function rather than a stored exception because the rows throw together
    // different classes, which a common base held by value would cut down to the base.
    struct Case {
        const char *what;
        std::function<bool()> check;
        bool swallowed;
    };
    // Takes the exception by reference to its base, as a filter gets it, so the filter has to find
    // the real class itself.
    const auto check = [](const std::exception &e) { return IgnoreDisabledFocusError(e); };
    // The second row shows that the start of the wording is enough, in any case. Each of the last
    // three rows breaks one condition: other words with the right class, then the right words with
    // the base class, then with a standard library class.
    const Case cases[] = {
        {"framework's wording", [&] { return check(EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"))); }, true},
        {"any letter case", [&] { return check(EInvalidOperation(QStringLiteral("CANNOT FOCUS A DISABLED window"))); }, true},
        {"other invalid operation", [&] { return check(EInvalidOperation(QStringLiteral("Control has no parent window"))); }, false},
        {"same words, base class", [&] { return check(Exception(QStringLiteral("Cannot focus a disabled or invisible window"))); }, false},
        {"same words, std class", [&] { return check(std::runtime_error("cannot focus a disabled or invisible window")); }, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.check(), c.swallowed) << c.what;
}

// The filter added in SetUp has to take the error whole: no dialog and no file, while the guard
// still answers false because the handler did not finish.
TEST_F(CrashFixture, TheFocusErrorFromAnEventHandlerIsSwallowedWithoutAReport)
{
    EXPECT_FALSE(Deliver([] { throw EInvalidOperation(QStringLiteral("Cannot Focus A Disabled or invisible window")); }));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(ReportFiles(folder).isEmpty());
}

// The program's own errors with a message are the user's to read: a plain
// message in their own words, no class name even in the details, no report.
TEST_F(CrashFixture, ExpectedErrorsShowAPlainMessageWithoutAReport)
{
    // The very words the focus filter looks for, but thrown as the base class: the filter lets
    // them by and the user gets to read them.
    Deliver([] { throw Exception(QStringLiteral("Cannot focus a disabled or invisible window")); });
    // A derived class is treated like Exception itself, and its name must not reach the user.
    Deliver([] { throw ERemoteError(QStringLiteral("HTTP request to http://127.0.0.1:9/BIN failed: Couldn't connect")); });

    // Asserted, not merely expected, because the lines below index into the list.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, QStringLiteral("MessageBox"));
    EXPECT_EQ(shown[0].headline, QStringLiteral("Cannot focus a disabled or invisible window"));
    EXPECT_FALSE(shown[0].details.contains(QStringLiteral("Exception"))) << shown[0].details.toStdString();
    EXPECT_FALSE(shown[0].details.contains(QStringLiteral("class"))) << shown[0].details.toStdString();
    EXPECT_EQ(shown[1].kind, QStringLiteral("MessageBox"));
    EXPECT_FALSE(shown[1].headline.contains(QStringLiteral("::")));
    EXPECT_FALSE(shown[1].details.contains(QStringLiteral("ERemoteError"))) << shown[1].details.toStdString();
    EXPECT_TRUE(ReportFiles(folder).isEmpty());
}

// Faults (a misused framework, a thrown object of an unknown kind, a
// standard library error) are written to a report and shown in the crash
// dialog, headed by their message; the backtrace stays in the file.
TEST_F(CrashFixture, FaultsAreReportedToAFileAndShown)
{
    // The order of these four matters, since the checks below pick the dialogs by position. The
    // last one is of the class that otherwise gets a plain message, but with no message there is
    // nothing for the user to read, so it counts as a fault.
    Deliver([] { throw EInvalidOperation(QStringLiteral("Control has no parent window")); });
    Deliver([] { throw 42; });
    Deliver([] { throw std::logic_error("bad index"); });
    Deliver([] { throw Exception(QString()); });

    ASSERT_EQ(shown.size(), 4);
    for (const Shown &s : shown) {
        EXPECT_EQ(s.kind, QStringLiteral("CrashDialog"));
        EXPECT_FALSE(s.headline.contains(QStringLiteral("::"))) << s.headline.toStdString();
        EXPECT_FALSE(s.details.contains(QStringLiteral("Backtrace")));
    }
    EXPECT_EQ(shown[0].headline, QStringLiteral("Control has no parent window"));
    EXPECT_TRUE(shown[0].details.contains(QStringLiteral("korv::EInvalidOperation")));
    // A thrown int has no message, so a general sentence heads the dialog and the type's name
    // appears in the details.
    EXPECT_EQ(shown[1].headline, QStringLiteral("An error occurred in the application."));
    EXPECT_TRUE(shown[1].details.contains(QStringLiteral("int")));
    EXPECT_EQ(shown[2].headline, QStringLiteral("bad index"));
    const QStringList files = ReportFiles(folder);
    ASSERT_EQ(files.size(), 4);
    // Reports written within one millisecond take a suffix, which sorts
    // before the plain name: the first fault's report is found by its class.
    QString text;
    // If no report names the class, `text` stays empty and the checks after the loop fail.
    for (const QString &file : files) {
        QFile report(QDir(folder).filePath(file));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString read = QString::fromUtf8(report.readAll());
        if (read.contains(QStringLiteral("korv::EInvalidOperation")))
            text = read;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Exception class: korv::EInvalidOperation"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exception message: Control has no parent window")));
    EXPECT_TRUE(text.contains(QStringLiteral("Program version: 2.0.0.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Date/time: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Backtrace:\n  ")));
    // Symbols the backtrace names are demangled.
    EXPECT_FALSE(text.contains(QStringLiteral("(_Z"))) << text.toStdString();
}

// The crash dialog's details scroll inside it: opened, they never make it
// taller than the screen, and its OK button stays on the screen.
TEST_F(CrashFixture, LongDetailsScrollInsideADialogThatFitsTheScreen)
{
    // Ends the automatic answers, so that the dialog really opens and can be measured.
    answerer.reset();
    CrashReport report;
    report.exceptionClass = QStringLiteral("korv::ESomething");
    report.message = QStringLiteral("A fault");
    report.programVersion = QStringLiteral("2.0.0.0");
    for (int i = 0; i < 400; ++i)
        report.exceptionClass += QStringLiteral(" line %1\n").arg(i);
    int height = 0;
    int available = 0;
    bool okOnScreen = false;
    // Has to be arranged before ShowCrashDialog, which does not return until the dialog is closed.
    // The work runs while the dialog is open.
    test::OnModalDialog([&](QWidget *window) {
        window->findChild<QToolButton *>(QStringLiteral("ExpandButton"))->click();
        // Lets the layout settle after the details open; measured earlier, the height could still
        // be that of the closed dialog.
        QCoreApplication::processEvents();
        // The frame is included, since the title bar takes room on the screen too.
        height = window->frameGeometry().height();
        const QRect screen = window->screen()->availableGeometry();
        available = screen.height();
        auto *ok = window->findChild<QDialogButtonBox *>(QStringLiteral("ButtonBox"))->button(QDialogButtonBox::Ok);
        // The button's far corner is the part that would leave the screen first if the dialog grew
        // downwards.
        okOnScreen = screen.contains(ok->mapToGlobal(ok->rect().bottomRight()));
        // Closes the dialog and so lets ShowCrashDialog return.
        ok->click();
    });
    ShowCrashDialog(report);
    // A height still at 0 would mean that the callback never ran, and the next check would then
    // pass for nothing.
    EXPECT_GT(height, 0);
    EXPECT_LE(height, available);
    EXPECT_TRUE(okOnScreen);
}

TEST_F(CrashFixture, AFilterCanPostAPrivateMessageToTheMainWindowInstead)
{
    QList<int> received;
    // Stands in for the main window: it keeps the numbers of the private messages it receives and
    // leaves all events to QObject as well.
    class Sink : public QObject {
    public:
        QList<int> *received = nullptr;
        bool event(QEvent *e) override
        {
            if (e->type() == PrivateMessageEvent::EventType())
                received->append(static_cast<PrivateMessageEvent *>(e)->Message());
            return QObject::event(e);
        }
    } sink;
    sink.received = &received;
    // The target is a local object, so it is taken back at the end of the test, before the object
    // is gone.
    SetMainWindowTarget(&sink);
    // Comes after the focus filter, which leaves this error alone. Returning false passes an error
    // on; returning true ends its handling, so no dialog follows.
    CrashReporter::Instance().AddFilter([](const std::exception &e) {
        const auto *remote = dynamic_cast<const ERemoteError *>(&e);
        // The message is lowered before the search, so "WININET HTTP Channel (2)" is found by the
        // lower-case words.
        if (!remote || !remote->Message().toLower().contains(QStringLiteral("wininet http channel (2)")))
            return false;
        PostMainWindowMessage(0x807);
        return true;
    });

    Deliver([] { throw ERemoteError(QStringLiteral("WININET HTTP Channel (2): offline")); });
    EXPECT_TRUE(received.isEmpty());  // posted, not sent
    QCoreApplication::processEvents();
    // Arrived once and with its number unchanged.
    EXPECT_EQ(received, QList<int>{0x807});
    EXPECT_TRUE(shown.isEmpty());
    SetMainWindowTarget(nullptr);
}

// A plain file stands where a parent folder is needed, so the report folder cannot be made. The
// fault must still reach the user, and the returned report must say why there is no file.
TEST_F(CrashFixture, AnUnsavableReportIsStillShown)
{
    QFile blocker(test::Folders().data + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CrashReporter::Instance().SetReportFolder(blocker.fileName() + QStringLiteral("/CrashReports"));
    // Called directly, without the guard, because the returned report is what the test looks at.
    const CrashReport report = CrashReporter::Instance().Report(std::make_exception_ptr(std::logic_error("bad")));
    EXPECT_TRUE(report.fileName.isEmpty());
    EXPECT_FALSE(report.saveError.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, QStringLiteral("CrashDialog"));
    EXPECT_EQ(shown[0].headline, QStringLiteral("bad"));
}

// An exception that cannot leave a noexcept function ends in std::terminate, where the handler has
// its last chance to write the report.
TEST_F(CrashFixture, TerminateWritesAReportBeforeTheProgramEnds)
{
    // The child process of the death test writes into this same folder.
    const std::function<void()> fail = [] { throw std::runtime_error("unhandled in a destructor"); };
    const auto crash = [&fail]() noexcept {
        // Runs in the death test's child process only, so the test program's own terminate handler
        // stays as it was.
        CrashReporter::Instance().InstallTerminateHandler();
        fail();
    };
    // The empty pattern accepts any output: what counts is that the child dies, and then the file
    // it leaves.
    EXPECT_DEATH(crash(), "");
    const QStringList files = ReportFiles(folder);
    ASSERT_EQ(files.size(), 1);
    QFile report(QDir(folder).filePath(files.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("Exception message: unhandled in a destructor"));
}
