// The home and preview pages on a fake web view, the home page's links and
// address, the about box and the system information window.

#include "FakeWebView.h"
#include "fAbout.h"
#include "fHome.h"
#include "fManufacturerCard.h"
#include "fProductsBase.h"
#include "fPreview.h"
#include "fSystemInfo.h"
#include "uHomePage.h"
#include "uSystemInformation.h"
#include "uWebBrowserEx.h"
#include "widgets/TaskDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <utility>

namespace korv {
namespace {

using test::FakeWebView;
using test::ScopedFakeWebViews;

// Answers every message box, keeping its text.
struct MessageRecorder {
    // Declared ahead of Answerer, so the list already exists when the answerer is built and
    // outlives it when the recorder goes away. The lambda holds this, so a recorder has to stay
    // where it was built for as long as dialogs may open.
    QStringList Texts;
    ScopedTaskDialogAnswerer Answerer{[this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        Texts << dialog.Content();
        // Every dialog is answered with mrOk straight away, so no test waits for a click. The text
        // is stored first because it is what the tests compare.
        return TaskDialogResult{mrOk};
    }};
};

// Records the actions the home page runs instead of the main window's.
struct ActionRecorder {
    // With an empty list every name is accepted. Members are initialised in the order of their
    // declaration, so Previous takes the runner that was installed before the body replaces it.
    explicit ActionRecorder(QStringList available = {})
        : Previous(THomePage::ActionRunner()), Available(std::move(available))
    {
        THomePage::ActionRunner() = [this](const QString &name) {
            // A name outside a non-empty list returns false and leaves Ran alone. Ran therefore
            // holds just the accepted names, in the order they came, and the caller learns that
            // nothing was run.
            if (!Available.isEmpty() && !Available.contains(name))
                return false;
            Ran << name;
            return true;
        };
    }
    // The installed lambda refers to this object, so the earlier runner must be back before the
    // members are destroyed.
    ~ActionRecorder() { THomePage::ActionRunner() = Previous; }
    std::function<bool(const QString &)> Previous;
    QStringList Available;
    QStringList Ran;
};

// The first argument picks the local page, for which the login folder and the host play no part. A
// program folder with or without its final "/" gives the same path. For the web address an empty
// login folder falls back to "korv/".
TEST(HomePageAddress, FollowsSwitchAndLoginResult)
{
    EXPECT_EQ(HomePageAddress(true, "/opt/korv/", "harbor/", "content.example"), "/opt/korv/Homepage/Home.htm");
    EXPECT_EQ(HomePageAddress(true, "/opt/korv", "", "content.example"), "/opt/korv/Homepage/Home.htm");
    EXPECT_EQ(HomePageAddress(false, "/opt/korv/", "", "content.example"),
              "http://content.example/client_homes/2/korv/index.asp");
    // The folder is used as it stands, without adding a "/".
    EXPECT_EQ(HomePageAddress(false, "/opt/korv/", "harbor/", "127.0.0.1:8377"),
              "http://127.0.0.1:8377/client_homes/2/harbor/index.asp");
    // With no separator added, "harbor" and "index.asp" run together as "harborindex.asp". The
    // value from the login result must bring its own final "/".
    EXPECT_EQ(HomePageAddress(false, "/opt/korv/", "harbor", "h"), "http://h/client_homes/2/harborindex.asp");
}

TEST(InternalLinks, Table)
{
    // The action is filled in for Execute links alone; for the other kinds the classifier has to
    // return an empty one.
    struct Case {
        const char *address;
        TInternalLinkKind kind;
        const char *action;
    };
    // Matching ignores case, yet the action comes back in the program's own spelling:
    // "selectvehicleaction.EXECUTE" yields "SelectVehicleAction", which an exact comparison of
    // names can then find. An extension has to match as a whole, so ".Executed" is an ordinary
    // link, while an unknown name before ".Execute" or ".Internal" is NotImplemented rather than
    // None.
    const Case cases[] = {
        {"http://h/client_homes/2/harbor/index.asp", TInternalLinkKind::None, ""},
        {"http://h/pictures/bay.png", TInternalLinkKind::None, ""},
        {"http://h/client_homes/2/harbor/VEHICLE_SELECTION.INTERNAL", TInternalLinkKind::VehicleSelection, ""},
        {"http://h/a/vehicle_selection.internal", TInternalLinkKind::VehicleSelection, ""},
        {"file:///opt/korv/Homepage/Auto_Update.Internal", TInternalLinkKind::AutoUpdate, ""},
        {"http://h/a/SelectVehicleAction.Execute", TInternalLinkKind::Execute, "SelectVehicleAction"},
        {"http://h/a/selectvehicleaction.EXECUTE", TInternalLinkKind::Execute, "SelectVehicleAction"},
        {"http://h/a/aboutaction.eXeCuTe", TInternalLinkKind::Execute, "AboutAction"},
        {"http://h/a/ParloAction.Execute", TInternalLinkKind::Execute, "ParloAction"},
        {"http://h/a/UpdatesAction.Execute", TInternalLinkKind::Execute, "UpdatesAction"},
        // Existing actions outside the allow-list, and names of none.
        {"http://h/a/ExitAction.Execute", TInternalLinkKind::NotImplemented, ""},
        {"http://h/a/OptionsAction.Execute", TInternalLinkKind::NotImplemented, ""},
        {"http://h/a/NoSuchAction.Execute", TInternalLinkKind::NotImplemented, ""},
        {"http://h/a/NEWS.INTERNAL", TInternalLinkKind::NotImplemented, ""},
        {"http://h/a/news.Internal", TInternalLinkKind::NotImplemented, ""},
        // The extension is the whole address's: a "\" or ":" after the last
        // "." ends it.
        {"http://h/a.Internal\\page", TInternalLinkKind::None, ""},
        {"http://h/a.Execute:8080", TInternalLinkKind::None, ""},
        {"C:\\Homepage\\AboutAction.Execute", TInternalLinkKind::Execute, "AboutAction"},
        {"x:AboutAction.Execute", TInternalLinkKind::Execute, "AboutAction"},
        {"http://h/a/SelectVehicleAction.Executed", TInternalLinkKind::None, ""},
    };
    for (const Case &c : cases) {
        const TInternalLink link = ClassifyInternalLink(QString::fromLatin1(c.address));
        // The kinds are compared as int so that a failure prints readable numbers, and the
        // streamed address tells which row of the table failed.
        EXPECT_EQ(int(link.Kind), int(c.kind)) << c.address;
        EXPECT_EQ(link.Action, QString::fromLatin1(c.action)) << c.address;
    }
}

// Plays the part of a user clicking links: each address goes to the page's navigation handler, and
// the test then looks at three traces, namely the actions run, the messages shown and the
// addresses the view was told to load.
TEST(HomePage, LinksRunTheirCommandsAndNeverNavigate)
{
    // Has to exist before the page. The cast below is unchecked and relies on the page's view
    // being the fake one.
    ScopedFakeWebViews views;
    MessageRecorder messages;
    ActionRecorder actions({"SelectVehicleAction", "UpdatesAction", "AboutAction"});
    THomePage page(nullptr);
    FakeWebView *view = static_cast<FakeWebView *>(page.WebBrowser()->View());
    ASSERT_NE(view, nullptr);
    // The page asked for its address before the view existed; the view got it.
    ASSERT_EQ(view->Navigations.size(), 1);
    EXPECT_TRUE(view->Navigations[0].toString().endsWith("/client_homes/2/korv/index.asp"));
    EXPECT_FALSE(view->ContextMenu);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);

    const auto follow = [&](const char *address) {
        // BeforeNavigate returns true when the page cancels the navigation. The events are
        // processed next, so that a command the page queues instead of running at once has
        // finished before the checks read the recorders.
        const bool cancelled = view->BeforeNavigate(QUrl(QString::fromLatin1(address)));
        QCoreApplication::processEvents();
        return cancelled;
    };
    // An ordinary address is let through, so the result is false here and no command follows from
    // it.
    EXPECT_FALSE(follow("http://h/client_homes/2/korv/other.asp"));
    EXPECT_TRUE(follow("http://h/x/VEHICLE_SELECTION.INTERNAL"));
    EXPECT_TRUE(follow("http://h/x/auto_update.internal"));
    EXPECT_TRUE(follow("http://h/x/AboutAction.Execute"));
    // The two ".Internal" links map to actions of other names: VEHICLE_SELECTION runs
    // SelectVehicleAction and auto_update runs UpdatesAction. AboutAction is run under the name in
    // its link.
    EXPECT_EQ(actions.Ran, QStringList({"SelectVehicleAction", "UpdatesAction", "AboutAction"}));
    EXPECT_TRUE(messages.Texts.isEmpty());

    // Refused names, and an allowed action the window does not offer.
    EXPECT_TRUE(follow("http://h/x/ExitAction.Execute"));
    EXPECT_TRUE(follow("http://h/x/SPECIALS.Internal"));
    EXPECT_TRUE(follow("http://h/x/HelpAction.Execute"));
    // The count is still three, so none of the last three links ran anything, but each was
    // cancelled and gave one message. The single navigation is the home address from the start:
    // cancelled links never reach the view as something to load.
    EXPECT_EQ(actions.Ran.size(), 3);
    EXPECT_EQ(messages.Texts, QStringList(3, "Internal link not yet implemented."));
    EXPECT_EQ(view->Navigations.size(), 1);
}

// A product's link without "http://" is a web link; with no browser to
// take it (none offscreen) the user is told so and gets the address.
TEST(ProductLinks, WithoutABrowserTheAddressIsShownToCopy)
{
    MessageRecorder messages;
    EXPECT_FALSE(OpenWebText(QStringLiteral("www.basslund.example/bl65c")));
    EXPECT_FALSE(OpenMailText(QStringLiteral("dealers@basslund.example")));
    EXPECT_FALSE(OpenWebText(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(messages.Texts,
              QStringList({"No web browser could be started. Copy this address into one: "
                           "http://www.basslund.example/bl65c",
                           "No e-mail program could be started. Copy this address into one: dealers@basslund.example",
                           "The link \"file:///etc/passwd\" was not opened: only web (http, https) and e-mail "
                           "links are."}));
}

// Links to commands the window does not offer (help without its file, live
// chat without its program) are hidden by the page's style; the others
// stay, and they come back once their command is offered.
TEST(HomePage, LinksToCommandsNotOfferedAreHidden)
{
    ScopedFakeWebViews views;
    // The hook below captures this list by reference, so assigning to it later changes the page's
    // answers without installing another hook.
    QStringList offered = {"SelectVehicleAction", "AboutAction", "UpdatesAction"};
    // std::exchange installs the new hook and hands back the old one in a single step. This has to
    // come before the page is built, as the page's first style sheet already depends on the
    // answers.
    const auto previous = std::exchange(THomePage::ActionOffered(),
                                        [&offered](const QString &name) { return offered.contains(name); });
    THomePage page(nullptr);
    auto *view = static_cast<FakeWebView *>(page.WebBrowser()->View());
    ASSERT_FALSE(view->Css.isEmpty());
    // The rule matches the end of the link's address and, through the "i" flag, ignores case. It
    // therefore catches the command under any host or folder, just as the classifier does.
    EXPECT_TRUE(view->Css.last().contains(R"(a[href$="HelpAction.Execute" i])")) << view->Css.last().toStdString();
    EXPECT_TRUE(view->Css.last().contains(R"(a[href$="ParloAction.Execute" i])"));
    EXPECT_FALSE(view->Css.last().contains("AboutAction"));
    EXPECT_TRUE(view->Css.last().contains("display: none"));

    // Offering the whole allow-list leaves nothing to hide. Activating the page makes it ask
    // again, and an empty style sheet then replaces the one with the hiding rules.
    offered = ExecuteAllowList();
    page.PageActivated();
    EXPECT_EQ(view->Css.last(), QString());
    THomePage::ActionOffered() = previous;
}

TEST(HomePage, CommandsReachTheView)
{
    ScopedFakeWebViews views;
    THomePage page(nullptr);
    auto *view = static_cast<FakeWebView *>(page.WebBrowser()->View());
    // The home page offers all three commands without waiting for a load to end. Each call below
    // must then arrive at the view exactly once.
    EXPECT_TRUE(page.CanPrint() && page.CanRefresh() && page.CanSelectAll());
    page.Print();
    page.RefreshPage();
    page.SelectAllText();
    EXPECT_EQ(view->Prints, 1);
    EXPECT_EQ(view->Refreshes, 1);
    EXPECT_EQ(view->SelectAlls, 1);
}

// Follows a browser through its stages in order: settings made while there is no view, the first
// paint with a placeholder, the view created from the event loop, and the end of the load. What
// was set early must be kept and handed over when the view appears.
TEST(WebBrowserEx, CreatesItsViewAfterFirstPaintAndKeepsSettings)
{
    ScopedFakeWebViews views;
    TWebBrowserEx browser;
    browser.SetCSS("body { cursor: wait; }");
    browser.SetShowScrollBars(false);
    browser.LoadFromString("<p>What's new</p>");
    // ExistingView only reports what is there. View would create the view on the spot and spoil
    // the test of the delayed creation.
    EXPECT_EQ(browser.ExistingView(), nullptr);
    // Showing paints the placeholder first; the view follows from the event loop.
    browser.show();
    EXPECT_EQ(browser.ExistingView(), nullptr);
    EXPECT_TRUE(browser.ShowsPlaceholder());
    // Runs the event loop until the view appears or the default timeout passes. A plain check
    // would fail, because the creation is still waiting in that loop. ASSERT is used since the
    // next lines dereference the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.ExistingView() != nullptr; }));
    auto *view = static_cast<FakeWebView *>(browser.ExistingView());
    EXPECT_EQ(view->Html, QStringList("<p>What's new</p>"));
    EXPECT_EQ(view->Css, QStringList("body { cursor: wait; }"));
    EXPECT_FALSE(view->ScrollBars);

    // The same style sheet again does nothing; a new one goes to the view
    // without loading the document again.
    browser.SetCSS("body { cursor: wait; }");
    // Still one entry, so the browser compares a new sheet with the current one before passing it
    // on.
    EXPECT_EQ(view->Css.size(), 1);
    // Clearing the style counts as a change and is sent on as an empty sheet. Otherwise the old
    // rules would stay in force in the loaded document.
    browser.SetCSS(QString());
    EXPECT_EQ(view->Css, QStringList({"body { cursor: wait; }", ""}));
    EXPECT_EQ(view->Html.size(), 1);
    EXPECT_TRUE(view->Navigations.isEmpty());

    // The placeholder stands until the load ends, failed or not.
    EXPECT_TRUE(browser.ShowsPlaceholder());
    // The view already exists during the load but is kept hidden, so the user sees the placeholder
    // and not a half-loaded page.
    EXPECT_FALSE(view->isVisible());
    // False reports a failed load. The view must be shown all the same, or the placeholder would
    // stay up for good after an error.
    view->LoadFinished(false);
    EXPECT_FALSE(browser.ShowsPlaceholder());
    EXPECT_TRUE(view->isVisible());
}

TEST(WebBrowserEx, ViewWithNothingToLoadReplacesThePlaceholderAtOnce)
{
    ScopedFakeWebViews views;
    TWebBrowserEx browser;
    // Asking for the view creates it without showing the browser or running the event loop. As
    // nothing was loaded, no end of a load will follow, so a placeholder waiting for one would
    // never go away.
    ASSERT_NE(browser.View(), nullptr);
    EXPECT_FALSE(browser.ShowsPlaceholder());
}

TEST(WebView, LoadableAddresses)
{
    // Accepted are http and https in either case, local files, and about:blank as the one "about"
    // address.
    EXPECT_TRUE(IsLoadableWebAddress(QUrl("http://h/a")));
    EXPECT_TRUE(IsLoadableWebAddress(QUrl("HTTPS://h/a")));
    EXPECT_TRUE(IsLoadableWebAddress(QUrl::fromLocalFile("/tmp/a.htm")));
    EXPECT_TRUE(IsLoadableWebAddress(QUrl("about:blank")));
    // A file address that names a host is refused although its scheme is the accepted one: the
    // path would lead to another machine. The scheme alone does not decide.
    EXPECT_FALSE(IsLoadableWebAddress(QUrl("file://server/share/a.htm")));
    EXPECT_FALSE(IsLoadableWebAddress(QUrl("ftp://h/a")));
    EXPECT_FALSE(IsLoadableWebAddress(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(IsLoadableWebAddress(QUrl("mailto:a@b")));
    EXPECT_FALSE(IsLoadableWebAddress(QUrl("about:config")));
}

// Gives each test its own temporary folder and fake web views. googletest builds a new fixture
// object for each test, so files written by one test are not seen by the next. Pages are locals of
// the test body and are gone before these members are.
class PreviewPage : public ::testing::Test {
protected:
    // Returns the full path. The file is closed as the function returns, so the caller finds all
    // the bytes on disk. Writing the same name again replaces the earlier content.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString WritePdf()
    {
        const QString name = m_folder.filePath("wiring.pdf");
        QPdfWriter writer(name);
        // Declared after the writer and so destroyed before it: the painting ends first and the
        // document is finished by the time the caller has the name. No further page is started,
        // which is why the preview test expects a page count of 1.
        QPainter painter(&writer);
        painter.drawText(100, 100, "Wiring diagram");
        return name;
    }
    QTemporaryDir m_folder;
    ScopedFakeWebViews m_views;
};

TEST_F(PreviewPage, OffersCommandsOnlyOnceSomethingIsShown)
{
    TPreviewPage page(nullptr);
    EXPECT_FALSE(page.CanPrint());
    EXPECT_FALSE(page.CanRefresh());
    EXPECT_FALSE(page.CanSelectAll());
    // With nothing shown these calls must simply do nothing. The page cannot count on its callers
    // asking the Can functions first.
    page.Print();
    page.RefreshPage();
    page.SelectAllText();

    page.ShowUrl("https://www.example.com/manual.htm");
    EXPECT_TRUE(page.CanPrint() && page.CanRefresh() && page.CanSelectAll());
    auto *view = static_cast<FakeWebView *>(page.WebBrowser()->View());
    EXPECT_EQ(view->Navigations, QList<QUrl>({QUrl("https://www.example.com/manual.htm")}));
    page.SelectAllText();
    EXPECT_EQ(view->SelectAlls, 1);
}

TEST_F(PreviewPage, ShowsEachKindOfFileItsWay)
{
    QList<QUrl> handedOver;
    // Catches what would go to the desktop, so that no real program starts. The lambda refers to
    // the local list, so the hook is cleared at the end of the test.
    TPreviewPage::OpenWithDesktop() = [&handedOver](const QUrl &url) { handedOver << url; };
    TPreviewPage page(nullptr);

    const QString picture = Write("dash.png", QByteArray::fromHex("89504e470d0a1a0a"));
    page.ShowUrl(picture);
    ASSERT_NE(page.WebBrowser(), nullptr);
    EXPECT_EQ(page.WebBrowser()->Address(), QUrl::fromLocalFile(picture));

    // A picture by its name whose content is none says so, with its name.
    const QString drawing = Write("box drawing.png", "%PDF-1.4\n% not a picture\n");
    // The name makes the file a picture and the content is then checked against that. Content that
    // starts like a PDF does not turn it into one: the result is BadPicture, not another kind of
    // document.
    EXPECT_EQ(PreviewKindOf(drawing), TPreviewKind::BadPicture);
    page.ShowUrl(drawing);
    // The web view of the previous picture is gone. The page keeps one kind of viewer at a time,
    // so accessors for the others return null after each change.
    EXPECT_EQ(page.WebBrowser(), nullptr);
    // The page itself is never shown in this test, so isVisible would be false. isVisibleTo asks
    // whether the label would appear once the page does.
    EXPECT_TRUE(page.NoticeLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.NoticeLabel()->text(),
              "The picture \"box drawing.png\" cannot be shown: its content is not a picture this program can read.");

    page.ShowUrl(WritePdf());
    EXPECT_EQ(page.WebBrowser(), nullptr);
    ASSERT_NE(page.PdfView(), nullptr);
    ASSERT_NE(page.PdfView()->document(), nullptr);
    EXPECT_EQ(page.PdfView()->document()->pageCount(), 1);
    EXPECT_TRUE(page.CanPrint());
    // A PDF can be printed but has no text selection here, so the commands depend on the viewer in
    // use and not merely on something being shown.
    EXPECT_FALSE(page.CanSelectAll());

    const QString sheet = Write("price list.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    page.ShowUrl(sheet);
    EXPECT_EQ(page.PdfView(), nullptr);
    // A sheet has no viewer in the page. Its local address goes to the desktop, and the notice,
    // which names the file, takes the place of the viewer, leaving nothing to print.
    EXPECT_EQ(handedOver, QList<QUrl>({QUrl::fromLocalFile(sheet)}));
    EXPECT_TRUE(page.NoticeLabel()->isVisibleTo(&page));
    EXPECT_TRUE(page.NoticeLabel()->text().contains("price list.xls"));
    EXPECT_FALSE(page.CanPrint());

    // This file was never written. The page has to notice that before handing anything over, so
    // the count below stays at one.
    page.ShowUrl(m_folder.filePath("gone.pdf"));
    EXPECT_TRUE(page.NoticeLabel()->text().contains("was not found"));
    EXPECT_EQ(handedOver.size(), 1);
    TPreviewPage::OpenWithDesktop() = nullptr;
}

// Documents from the content server that could run as programs never reach
// the desktop's opener, whatever their names say: their folder is opened
// instead and the user is told where they are.
TEST_F(PreviewPage, KeepsFilesThatCouldRunAwayFromTheDesktopsOpener)
{
    QList<QUrl> handedOver;
    TPreviewPage::OpenWithDesktop() = [&handedOver](const QUrl &url) { handedOver << url; };
    const QUrl folder = QUrl::fromLocalFile(m_folder.path());
    // Names and contents disagree on purpose in some rows. The row with "\0" bytes passes its
    // length, as a plain literal would end at the first of them, and its string is split because
    // the "E" would otherwise be read as part of the "\x7F" escape.
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"wiring.desktop", "[Desktop Entry]\nType=Application\nName=Wiring\nExec=sh -c 'touch /tmp/ran'\n"},
        {"install.sh", "#!/bin/sh\ntouch /tmp/ran\n"},
        {"manual.pdf", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0", 20)},
        // Reaches the page's desktop case by its name.
        {"price list.doc", "# wiring notes\n\n[Desktop Entry]\nType=Application\nExec=touch /tmp/ran\n"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = Write(f.name, f.bytes);
        // Emptied for each row and again before the page is tried, so every check sees the calls
        // of its own step alone.
        handedOver.clear();
        const TDesktopHandover handover = OpenWithDesktopProgram(path);
        EXPECT_FALSE(handover.HandedOver);
        // Exactly one address, the folder's. The file itself must not appear, not even next to the
        // folder.
        EXPECT_EQ(handedOver, QList<QUrl>({folder}));
        EXPECT_TRUE(handover.Notice.contains("was not opened")) << handover.Notice.toStdString();
        EXPECT_TRUE(handover.Notice.contains(m_folder.path())) << handover.Notice.toStdString();

        handedOver.clear();
        TPreviewPage page(nullptr);
        page.ShowUrl(path);
        // A weaker check than the one above, since the page may pick a viewer of its own from the
        // name, as for "manual.pdf". What holds for every row is that the file is not handed to
        // the desktop.
        EXPECT_FALSE(handedOver.contains(QUrl::fromLocalFile(path)));
    }
    TPreviewPage page(nullptr);
    handedOver.clear();
    // The loop's last row wrote this file and it is still in the folder.
    page.ShowUrl(m_folder.filePath("price list.doc"));
    EXPECT_EQ(handedOver, QList<QUrl>({folder}));
    EXPECT_TRUE(page.NoticeLabel()->text().contains("was not opened"));

    // Without the preview page the user hears it in a message.
    const auto previewer = DocumentPreviewer();
    // An empty previewer makes PreviewDocumentFile fall back to a message. The saved one is put
    // back below, as this setting is shared with the rest of the program.
    DocumentPreviewer() = {};
    MessageRecorder messages;
    handedOver.clear();
    PreviewDocumentFile(Write("setup.exe", "MZ\x90\0\x03"));
    EXPECT_EQ(handedOver, QList<QUrl>({folder}));
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts.first().contains("setup.exe")) << messages.Texts.first().toStdString();
    DocumentPreviewer() = previewer;
    TPreviewPage::OpenWithDesktop() = nullptr;
}

TEST(SystemInformation, ShowsTheSourcesValues)
{
    // The form reads the machine through these functions and strings, so fixed texts put in their
    // place make the rows the same on every computer.
    TSystemInformationSources sources;
    sources.ReadFile = [](const QString &name) -> QString {
        if (name == "/etc/os-release")
            return "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
        if (name == "/proc/cpuinfo")
            return "processor\t: 0\nmodel name\t: Test CPU 3000\n\nprocessor\t: 1\nmodel name\t: Test CPU 3000\n";
        if (name == "/proc/meminfo")
            return "MemTotal:       16314512 kB\nMemFree:         1000 kB\nMemAvailable:    8123456 kB\n";
        // A name the test does not know gives a null string, standing for a file that has nothing
        // to offer.
        return QString();
    };
    sources.KernelVersion = [] { return QStringLiteral("linux 6.1.0-test"); };
    sources.ScreenText = [] { return QStringLiteral("1280 x 800, 96 dpi"); };
    sources.QtVersion = "6.4.2";
    sources.DataFolder = "/home/user/.local/share/Quellton, Inc./KORV/";
    TSystemInfoForm form(sources);
    QStringList rows;
    for (int i = 0; i < form.List()->topLevelItemCount(); ++i)
        rows << form.List()->topLevelItem(i)->text(0) + " = " + form.List()->topLevelItem(i)->text(1);
    // The two "processor" entries become one row with a count. The available memory comes from
    // MemAvailable (8123456) and not from MemFree (1000), and the figures are grouped in
    // thousands. The order of the rows is checked as well.
    EXPECT_EQ(rows, QStringList({"Distribution = Debian GNU/Linux 12 (bookworm)", "Kernel = linux 6.1.0-test",
                                 "Processor = Test CPU 3000 (2 processors)", "Total Physical Memory = 16,314,512 KB",
                                 "Available Physical Memory = 8,123,456 KB", "Screen = 1280 x 800, 96 dpi",
                                 "Qt Version = 6.4.2",
                                 "Data Folder = /home/user/.local/share/Quellton, Inc./KORV/"}));

    // Nothing is set here, neither functions nor strings. Every row must still be listed with
    // "Unknown", so the collector has to cope with a source that is missing.
    TSystemInformationSources empty;
    for (const auto &[caption, value] : CollectSystemInformation(empty))
        EXPECT_EQ(value, "Unknown") << caption.toStdString();
}

TEST(AboutBox, TextsAndSystemInfoClosesIt)
{
    TAboutForm about;
    EXPECT_EQ(about.windowTitle(), "About KORV");
    EXPECT_EQ(about.ProductLabel()->text(), "KORV");
    // Only the fixed parts of the texts are compared, because the version and the amount of memory
    // differ between builds and machines.
    EXPECT_TRUE(about.VersionLabel()->text().startsWith("Version "));
    EXPECT_TRUE(about.MemoryLabel()->text().startsWith("Physical memory available to Windows: "));
    EXPECT_TRUE(about.MemoryLabel()->text().endsWith(" KB"));

    int shown = 0;
    const auto previous = TSystemInfoForm::Show();
    // Counts the calls instead of opening the real window. The lambda refers to a local variable,
    // so the previous function is put back right after the click.
    TSystemInfoForm::Show() = [&shown](QWidget *) { ++shown; };
    about.show();
    about.SystemInfoButton()->click();
    TSystemInfoForm::Show() = previous;
    EXPECT_EQ(shown, 1);
    // The one click both opens the information window and closes the box as accepted. The box was
    // shown beforehand, so its being hidden now is a result of the click.
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

// The about box's web site, with no browser to take it (none offscreen),
// says so and shows the address to copy.
TEST(AboutBox, TheWebSiteWithoutABrowserShowsWhatToCopy)
{
    MessageRecorder messages;
    TAboutForm about;
    // The handler takes the address from the label's text, so setting it here fixes what the
    // message must contain.
    about.WebsiteLabel()->setText("https://www.quellton.example/");
    about.WebsiteLabelClick();
    EXPECT_EQ(messages.Texts,
              QStringList("No web browser could be started. Copy this address into one: https://www.quellton.example/"));
}

// A document no desktop program takes (none offscreen) is not reported as
// opened: the notice gives its path to copy.
TEST_F(PreviewPage, ADocumentNoProgramTakesShowsItsPathToCopy)
{
    // The name is the same as in the test of files that could run, but the content is plain text.
    // The document is therefore not held back, and the notice gives the file's own path instead of
    // its folder.
    const QString path = Write("price list.doc", "price list");
    const TDesktopHandover handover = OpenWithDesktopProgram(path);
    EXPECT_FALSE(handover.HandedOver);
    EXPECT_EQ(handover.Notice, "No program could be started. Copy this address into one: " + path);
}

} // namespace
} // namespace korv
