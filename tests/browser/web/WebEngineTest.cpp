// The home page on the real web engine: the local home page loads, and its
// internal links do not navigate; a slow home page leaves its window usable.
// The engine comes from korv's module, loaded on the first view as in korv.

#include "ClientHomes.h"
#include "EventHTTPServer.h"
#include "uHomePage.h"
#include "fHome.h"
#include "uWebBrowserEx.h"
#include "widgets/TaskDialog.h"
#include "widgets/WebEngineModule.h"
#include "widgets/WebView.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace korv {
namespace {

// Before the application object exists, as korv's main does it.
const bool g_engineModuleUsed = [] {
    PrepareWebEngine();
    UseWebEngineModule(QStringLiteral(KORV_WEBENGINE_MODULE));
    return true;
}();

bool EngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Waits for the browser's view, then records each load it finishes; the
// browser's own handling of the load still runs.
void RecordLoads(TWebBrowserEx *browser, QList<bool> &loaded)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->ExistingView() != nullptr; }));
    IWebView *view = browser->ExistingView();
    view->LoadFinished = [&loaded, shown = view->LoadFinished](bool ok) {
        loaded << ok;
        shown(ok);
    };
}

TEST(WebEngineHomePage, LoadsTheLocalPageAndRefusesInternalLinks)
{
    ASSERT_TRUE(HasWebViewFactory());
    QTemporaryDir folder;
    const QString source = QStringLiteral(KORV_HOMEPAGE_DIR "/Home.htm");
    ASSERT_TRUE(QFile::copy(source, folder.filePath("Home.htm")));

    QStringList messages;
    ScopedTaskDialogAnswerer answerer([&messages](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        messages << dialog.Content();
        return TaskDialogResult{mrOk};
    });
    THomePage page(nullptr);
    page.resize(800, 600);
    TWebBrowserEx *browser = page.WebBrowser();
    browser->Navigate(QUrl::fromLocalFile(folder.filePath("Home.htm")));
    page.show();
    QList<bool> loaded;
    RecordLoads(browser, loaded);
    IWebView *view = browser->ExistingView();
    ASSERT_NE(view, nullptr);
    // The engine's page loads behind the placeholder, which then gives way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 20000));
    EXPECT_TRUE(loaded.last());
    EXPECT_FALSE(browser->ShowsPlaceholder());
    const QUrl home = view->Url();
    EXPECT_EQ(home, QUrl::fromLocalFile(folder.filePath("Home.htm")));

    // The page itself asks for an internal name (a refresh, as a link
    // would): the page refuses it, the address stays.
    QFile refresh(folder.filePath("refresh.htm"));
    ASSERT_TRUE(refresh.open(QIODevice::WriteOnly));
    refresh.write("<html><head><meta http-equiv=\"refresh\" content=\"0; url=NEWS.INTERNAL\"></head>"
                  "<body>Moving on</body></html>");
    refresh.close();
    view->Navigate(QUrl::fromLocalFile(refresh.fileName()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 20000));
    EXPECT_EQ(messages.first(), "Internal link not yet implemented.");
    QTest::qWait(200);
    EXPECT_EQ(view->Url(), QUrl::fromLocalFile(refresh.fileName()));
}

TEST(WebEngineHomePage, ASlowHomePageLeavesTheWindowUsable)
{
    ASSERT_TRUE(HasWebViewFactory());
    testsvc::THTTPRoutes routes;
    testsvc::InstallClientHomes(routes, std::chrono::seconds(4));
    testsvc::TEventHTTPServer http(std::move(routes), {}, 1024 * 1024);
    const int port = http.Start("127.0.0.1", 0);

    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(button);
        auto *page = new THomePage(&window);
        layout->addWidget(page);
        window.resize(800, 600);
        TWebBrowserEx *browser = page->WebBrowser();
        browser->Navigate(QUrl(QStringLiteral("http://127.0.0.1:%1/client_homes/2/harbor/index.asp").arg(port)));
        window.show();
        // The window shows its placeholder before the engine has started.
        EXPECT_EQ(browser->ExistingView(), nullptr);
        EXPECT_TRUE(browser->ShowsPlaceholder());
        QList<bool> loaded;
        RecordLoads(browser, loaded);

        // While the server holds the page, the window answers.
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }));
        EXPECT_TRUE(loaded.isEmpty());
        EXPECT_TRUE(browser->ShowsPlaceholder());

        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 30000));
        EXPECT_TRUE(loaded.last());
        EXPECT_FALSE(browser->ShowsPlaceholder());
    }
    http.Stop();
}

// A link the page's style hides (help without its file) takes its list item
// along: the list looks as if the item were not there, without an empty
// bullet. Each page carries a mark of its own colour in a corner, so that
// a picture is compared only once the engine has drawn that page.
TEST(WebEngineHomePage, AListItemLeftEmptyGoesWithItsBullet)
{
    ASSERT_TRUE(HasWebViewFactory());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    IWebView *view = CreateWebView(&window);
    ASSERT_NE(view, nullptr);
    layout->addWidget(view);
    window.resize(320, 200);
    window.show();
    int loads = 0;
    view->LoadFinished = [&loads](bool) { ++loads; };
    view->SetUserCss(HiddenCommandLinksCss({QStringLiteral("HelpAction")}));
    const QString list = QStringLiteral("<html><body style=\"margin:0;background:#fff\"><ul>%1"
                                        "<li><a href=\"AboutAction.Execute\">About KORV</a></li></ul>"
                                        "<div style=\"position:fixed;right:0;bottom:0;width:8px;height:8px;"
                                        "background:%2\"></div></body></html>");
    constexpr int Mark = 8;
    const auto markAt = [&] { return view->mapTo(&window, view->contentsRect().bottomRight() - QPoint(Mark / 2, Mark / 2)); };
    // The list without the mark's corner.
    const auto listOf = [&](const QImage &picture) { return picture.copy(0, 0, picture.width(), markAt().y() - Mark); };
    const auto shown = [&](const QString &items, QColor mark) {
        const int before = loads;
        view->SetHtml(list.arg(items, mark.name()), QUrl(QStringLiteral("http://127.0.0.1/home/")));
        QTest::qWaitFor([&] { return loads > before; }, 20000);
        QImage picture;
        QTest::qWaitFor([&] { return (picture = window.grab().toImage()).pixelColor(markAt()) == mark; }, 20000);
        return picture;
    };
    const QImage without = shown(QString(), Qt::red);
    ASSERT_EQ(without.pixelColor(markAt()), QColor(Qt::red)) << "the first page was drawn";
    QImage with = shown(QStringLiteral("<li><a href=\"HelpAction.Execute\">KORV help</a></li>"), Qt::blue);
    ASSERT_EQ(with.pixelColor(markAt()), QColor(Qt::blue)) << "the second page was drawn";
    // The item goes once the page's style is in, which may follow its first
    // drawing by a frame.
    QTest::qWaitFor([&] { return listOf(with = window.grab().toImage()) == listOf(without); }, 5000);
    EXPECT_TRUE(listOf(with) == listOf(without)) << "the hidden item left its bullet";
}

TEST(WebEngineModule, IsLoadedWithTheFirstViewOnly)
{
    ASSERT_TRUE(g_engineModuleUsed);
    EXPECT_FALSE(EngineLoaded());
    QWidget parent;
    IWebView *view = CreateWebView(&parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &parent);
    EXPECT_TRUE(EngineLoaded());
}

TEST(WebEngineModule, OneThatCannotBeLoadedMakesNoViewAndSaysWhyOnce)
{
    const struct {
        const char *what;
        QString fileName;
    } cases[] = {
        {"missing", QStringLiteral("/nonexistent/korv-webengine.so")},
        {"without the entry", QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
        const WebViewFactory engine = SetWebViewFactory({});
        UseWebEngineModule(c.fileName);
        QWidget parent;
        EXPECT_EQ(CreateWebView(&parent), nullptr);
        EXPECT_EQ(CreateWebView(&parent), nullptr);
        SetWebViewFactory(engine);
        qInstallMessageHandler(previous);
        ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("korv: web pages cannot be shown:")));
        EXPECT_TRUE(warnings.first().contains(c.fileName)) << warnings.first().toStdString();
    }
    EXPECT_FALSE(EngineLoaded());
}

} // namespace
} // namespace korv
