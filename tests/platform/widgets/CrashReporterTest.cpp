#include "CrashReporter.h"
#include "InvalidOperation.h"
#include "PrivateMessage.h"
#include "TestEnvironment.h"
#include "WidgetTestSupport.h"
#include "widgets/CrashDialog.h"
#include "widgets/TaskDialog.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace korv;

namespace {

// An event handler that fails the way a control does in the program.
class FailingWidget : public QWidget {
public:
    std::function<void()> fail;

protected:
    bool event(QEvent *event) override
    {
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

QStringList ReportFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("BugReport-*.txt")}, QDir::Files);
}

struct CrashFixture : ::testing::Test {
    QString folder = test::Folders().data + QStringLiteral("/Quellton, Inc./KORV/CrashReports");
    QList<QString> shownContents;
    std::optional<ScopedTaskDialogAnswerer> answerer;

    void SetUp() override
    {
        CrashReporter &reporter = CrashReporter::Instance();
        reporter.ClearFilters();
        reporter.SetReportFolder(folder);
        reporter.SetProgramVersion(QStringLiteral("2.0.0.0"));
        InstallCrashDialog();
        reporter.AddFilter(&IgnoreDisabledFocusError);
        answerer.emplace([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("CrashDialog"));
            shownContents << dialog.Content();
            return TaskDialogResult{mrOk, -1, -1, false};
        });
    }
    void TearDown() override
    {
        CrashReporter::Instance().ClearFilters();
        QDir(folder).removeRecursively();
    }

    // Delivers an event whose handler throws, through the same guard the
    // program's application object puts around every event.
    bool Deliver(std::function<void()> fail)
    {
        FailingWidget widget;
        widget.fail = std::move(fail);
        QEvent event(QEvent::User);
        return CrashReporter::Instance().Guard([&] { return QApplication::instance()->notify(&widget, &event); });
    }
};

} // namespace

TEST(IgnoreDisabledFocusError, SwallowsOnlyTheInvalidOperationAboutFocus)
{
    struct Case {
        const char *what;
        std::function<bool()> check;
        bool swallowed;
    };
    const auto check = [](const std::exception &e) { return IgnoreDisabledFocusError(e); };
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

TEST_F(CrashFixture, TheFocusErrorFromAnEventHandlerIsSwallowedWithoutAReport)
{
    EXPECT_FALSE(Deliver([] { throw EInvalidOperation(QStringLiteral("Cannot Focus A Disabled or invisible window")); }));
    EXPECT_TRUE(shownContents.isEmpty());
    EXPECT_TRUE(ReportFiles(folder).isEmpty());
}

TEST_F(CrashFixture, OtherErrorsAreReportedToAFileAndShown)
{
    Deliver([] { throw Exception(QStringLiteral("Cannot focus a disabled or invisible window")); });
    Deliver([] { throw EInvalidOperation(QStringLiteral("Control has no parent window")); });
    Deliver([] { throw 42; });

    ASSERT_EQ(shownContents.size(), 3);
    EXPECT_EQ(shownContents[0], QStringLiteral("korv::Exception: Cannot focus a disabled or invisible window"));
    EXPECT_EQ(shownContents[1], QStringLiteral("korv::EInvalidOperation: Control has no parent window"));
    EXPECT_TRUE(shownContents[2].startsWith(QStringLiteral("int:")));
    const QStringList files = ReportFiles(folder);
    ASSERT_EQ(files.size(), 3);
    QFile report(QDir(folder).filePath(files.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exception class: korv::Exception"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exception message: Cannot focus a disabled or invisible window")));
    EXPECT_TRUE(text.contains(QStringLiteral("Program version: 2.0.0.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Date/time: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Backtrace:\n  ")));
}

TEST_F(CrashFixture, AFilterCanPostAPrivateMessageToTheMainWindowInstead)
{
    QList<int> received;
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
    SetMainWindowTarget(&sink);
    CrashReporter::Instance().AddFilter([](const std::exception &e) {
        const auto *remote = dynamic_cast<const ERemoteError *>(&e);
        if (!remote || !remote->Message().toLower().contains(QStringLiteral("wininet http channel (2)")))
            return false;
        PostMainWindowMessage(0x807);
        return true;
    });

    Deliver([] { throw ERemoteError(QStringLiteral("WININET HTTP Channel (2): offline")); });
    EXPECT_TRUE(received.isEmpty());  // posted, not sent
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QList<int>{0x807});
    EXPECT_TRUE(shownContents.isEmpty());
    SetMainWindowTarget(nullptr);
}

TEST_F(CrashFixture, AnUnsavableReportIsStillShown)
{
    QFile blocker(test::Folders().data + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CrashReporter::Instance().SetReportFolder(blocker.fileName() + QStringLiteral("/CrashReports"));
    const CrashReport report = CrashReporter::Instance().Report(std::make_exception_ptr(std::logic_error("bad")));
    EXPECT_TRUE(report.fileName.isEmpty());
    EXPECT_FALSE(report.saveError.isEmpty());
    EXPECT_EQ(shownContents, QList<QString>{QStringLiteral("std::logic_error: bad")});
}

TEST_F(CrashFixture, TerminateWritesAReportBeforeTheProgramEnds)
{
    // The child process of the death test writes into this same folder.
    const std::function<void()> fail = [] { throw std::runtime_error("unhandled in a destructor"); };
    const auto crash = [&fail]() noexcept {
        CrashReporter::Instance().InstallTerminateHandler();
        fail();
    };
    EXPECT_DEATH(crash(), "");
    const QStringList files = ReportFiles(folder);
    ASSERT_EQ(files.size(), 1);
    QFile report(QDir(folder).filePath(files.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("Exception message: unhandled in a destructor"));
}
