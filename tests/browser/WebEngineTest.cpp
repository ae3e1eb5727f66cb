// The home page on the real web engine: the local home page loads, and its
// internal links do not navigate.

#include "fHome.h"
#include "uWebBrowserEx.h"
#include "widgets/TaskDialog.h"
#include "widgets/WebView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace korv {
namespace {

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
    IWebView *view = browser->ExistingView();
    ASSERT_NE(view, nullptr);
    QList<bool> loaded;
    view->LoadFinished = [&loaded](bool ok) { loaded << ok; };
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    EXPECT_TRUE(loaded.last());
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
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 20000);
    EXPECT_EQ(messages.first(), "Internal link not yet implemented.");
    QTest::qWait(200);
    EXPECT_EQ(view->Url(), QUrl::fromLocalFile(refresh.fileName()));
}

} // namespace
} // namespace korv
