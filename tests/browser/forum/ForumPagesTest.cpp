// The Community page, its topics frames, post frames and post editor,
// offscreen against the test services as a server library; post pictures
// from a small HTTP host of the test's own.
#include "ServerLibraryControl.h"

#include "GridEdgeLines.h"
#include "InkContrast.h"

#include "BrowserUi.h"
#include "LookController.h"
#include "MachineSettings.h"
#include "SampleAccounts.h"
#include "TestApplicationData.h"
#include "fCommunityInfo.h"
#include "fForumPost.h"
#include "fForumTopics.h"
#include "fForums.h"
#include "fThread.h"
#include "DateTime.h"
#include "kxCommon_Intf.h"
#include "kxDiskCache.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "kxUsers_Intf.h"
#include "kxSessionManager.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uForumPost.h"
#include "uServiceLocation.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/TaskDialog.h"

#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest/QTest>

#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The same library serves the constructor's trial login and the stored service location, so both
// reach the same test services.
const QString ServerLibrary = QStringLiteral(FORUM_SERVER_DLL);

// Pictures by address, counted: "/pic.png", "/text.png" (no picture),
// "/hop/<n>" (redirects n times, then the picture), "/away" (to a file).
class PictureHost {
public:
    // The picture is encoded first, the routes are set next and the thread starts last, so no
    // request can arrive while m_png is still empty.
    PictureHost()
    {
        // The test of the cache expects this 12 by 8 size back from the document, which tells the
        // picture from the 1 by 1 image that a refused address gives.
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_png = png.toStdString();
        m_server.Get("/pic.png", [this](const httplib::Request &, httplib::Response &r) {
            ++requests;
            r.set_content(m_png, "image/png");
        });
        // The content type claims a PNG although the bytes are text, so a fetch that went by the
        // header alone would accept and cache them.
        m_server.Get("/text.png", [this](const httplib::Request &, httplib::Response &r) {
            ++requests;
            r.set_content("not a picture", "image/png");
        });
        // The pattern captures n, and each hop leads to n - 1 until 0 leads to the picture.
        // "/hop/2" therefore takes three redirects (to "/hop/1", "/hop/0" and "/pic.png"), and
        // "/hop/3" takes four. Each hop also adds to the request count.
        m_server.Get(R"(/hop/(\d+))", [this](const httplib::Request &q, httplib::Response &r) {
            ++requests;
            const int n = std::stoi(q.matches[1]);
            r.set_redirect(n > 0 ? "/hop/" + std::to_string(n - 1) : "/pic.png");
        });
        m_server.Get("/away", [this](const httplib::Request &, httplib::Response &r) {
            ++requests;
            r.set_redirect("file:///etc/hostname");
        });
        // The port is taken before the thread starts, so Url has its value as soon as the
        // constructor returns, and no fixed port has to be free on the machine.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // listen_after_bind blocks its own thread, so the constructor polls until the server
        // reports that it runs; a test can then fetch at once.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureHost()
    {
        // stop makes listen_after_bind return and so ends the thread. Joining first would wait
        // forever, and destroying a thread that was not joined ends the program.
        m_server.stop();
        m_thread.join();
    }
    QUrl Url(const QString &path) const { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path)); }

    // Atomic because the handlers count on the server's threads while the test reads the value on
    // its own.
    std::atomic<int> requests{0};

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_png;
    int m_port = 0;
};

// Every test starts with the services reset, a fresh login and the forum categories loaded. Topics
// are not loaded here; showing a forum does that. The pages are locals of the test bodies, so they
// are gone before the destructor releases m_data.
class ForumPagesTest : public ::testing::Test {
protected:
    ForumPagesTest() : m_control(FORUM_SERVER_DLL, "VehicleDataTestControl")
    {
        // Seams are shared by the whole process, so those of an earlier test are dropped first.
        // The connection check then answers true, whatever network the machine has.
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        StoreSettings();
        kxUsers_Intf_Initialize();
        // A session of its own tries the library and the sample account before the application
        // exists, so a failure here points at the services and not at the pages. It logs out
        // before the reset, and the application logs in only after both.
        TkxSessionManager session;
        session.SetLocation(ServerLibrary);
        EXPECT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                  QString::fromUtf16(testsvc::SamplePassword)));
        session.Logout();
        m_control(u"reset"_s);
        RegisterBrowserStateUi();
        m_data = MakeApplicationData();
        EXPECT_TRUE(TryLogin(*m_data));
        // Forum searches the categories without loading them, so they have to be loaded here,
        // after the login.
        BrowserState()->GetForumStructure()->Categories().Load();
    }
    ~ForumPagesTest() override
    {
        // The application data is released while the connection seam is still set, as its teardown
        // may still ask for it.
        m_data.reset();
        ApplicationDataSeams() = {};
    }

    // The login, the test services' location and the forum notice off.
    static void StoreSettings()
    {
        TqelSettings settings;
        settings.SetRootKey(HKEY_CURRENT_USER);
        settings.SetKeyPath(u"Software\\Quellton, Inc.\\KORV\\"_s);
        settings.SetBoolean(u"DefaultService"_s, false);
        settings.SetString(u"ServiceLoc"_s, ServerLibrary);
        settings.SetBoolean(u"ForumAlert"_s, false);
        // For a look at the posts with the run's test host serving pictures.
        if (qEnvironmentVariableIsSet("KORV_FORUM_SITE"))
            settings.SetString(u"ForumSiteAddress"_s, qEnvironmentVariable("KORV_FORUM_SITE"));
        // TryLogin is given no user name or password, so the login has to be in the settings
        // before the constructor calls it.
        StoreLastLogin(settings, QString::fromUtf16(testsvc::SampleUserName),
                       QString::fromUtf16(testsvc::SamplePassword));
    }

    // Walks the forums of each category and returns the first one with the id, or null when none
    // has it. Callers use the result directly, so the id must be one the sample data holds, such
    // as 11, 12 or 31. The forum stays owned by the forum structure.
    TkxForum *Forum(int id)
    {
        TkxForumCategoryList &categories = BrowserState()->GetForumStructure()->Categories();
        for (int c = 0; c < categories.GetCount(); ++c) {
            for (int f = 0; f < categories.GetItem(c)->Forums().GetCount(); ++f) {
                if (TkxForum *forum = categories.GetItem(c)->Forums().GetItem(f); forum->ForumId() == id)
                    return forum;
            }
        }
        return nullptr;
    }
    // Reads through the view's own model, so the row is counted as displayed. The tests that need
    // the frame's own rows go to ForumsModel or TopicsModel instead.
    static QString Cell(DataGrid *grid, int row, int column)
    {
        return grid->View()->model()->index(row, column).data().toString();
    }
    // Shows forum 31 and its topic 31001 in the page.
    TkxTopic *ShowAmpRackTopic(TForumsPage &page)
    {
        TkxForum *forum = Forum(31);
        page.ShowForum(forum);
        TForumTopicsFrame *frame = page.ForumTopicsFrame();
        // The lookup has to follow ShowForum, which is what fills the forum's topics. The check
        // after it is an EXPECT because gtest's ASSERT macros only work in functions that return
        // void.
        const int index = forum->Topics().IndexOfTopicId(31001);
        EXPECT_GE(index, 0);
        TkxTopic *topic = forum->Topics().GetItem(index);
        frame->ShowTopicThreads(topic);
        return topic;
    }

    ServerLibraryControl m_control;
    std::unique_ptr<IApplicationServices> m_data;
};

TEST_F(ForumPagesTest, ACategoryListsItsForumsAndAForumFocusesItsFirstTopic)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    // isVisible is false for every child of a window that is not shown, so the checks of the
    // button and the panel below need the page on display.
    page.show();
    TkxForumCategory *category = BrowserState()->GetForumStructure()->Categories().GetItem(0);
    page.ShowForumCategory(category);
    EXPECT_EQ(page.PageControl()->currentWidget(), page.ForumsSheet());
    EXPECT_FALSE(page.NewTopicButton()->isVisible());
    ASSERT_EQ(page.ForumsModel()->rowCount(), category->Forums().GetCount());
    EXPECT_EQ(Cell(page.ForumsView(), 0, TForumsPage::ForumColumn), u"New Vehicles"_s);
    EXPECT_EQ(Cell(page.ForumsView(), 1, TForumsPage::ForumColumn), u"Older Cars"_s);

    TkxForum *forum = Forum(11);
    // Empty here and filled after ShowForum, which shows that displaying a forum is what loads its
    // topics.
    ASSERT_EQ(forum->Topics().GetCount(), 0);
    page.ShowForum(forum);
    EXPECT_EQ(page.PageControl()->currentWidget(), page.TopicsSheet());
    EXPECT_TRUE(page.NewTopicButton()->isVisible());
    TForumTopicsFrame *frame = page.ForumTopicsFrame();
    // Compares addresses: the frame works on the forum's own list and not on a copy.
    EXPECT_EQ(frame->TopicList(), &forum->Topics());
    EXPECT_EQ(frame->CurrentForum(), forum);
    ASSERT_GT(forum->Topics().GetCount(), 0);
    // The first row on display is the focused topic, and its posts are shown.
    const QModelIndex current = frame->TopicsView()->View()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.row(), 0);
    ASSERT_NE(frame->CurrentTopic(), nullptr);
    EXPECT_EQ(Cell(frame->TopicsView(), 0, TForumTopicsFrame::SubjectColumn), frame->CurrentTopic()->Subject);
    EXPECT_GT(frame->CurrentTopic()->Threads().GetCount(), 0);
    // There is one post frame for each post. The cast keeps the unsigned size from being compared
    // with a signed count.
    EXPECT_EQ(int(frame->ThreadFrames().size()), frame->CurrentTopic()->Threads().GetCount());
    EXPECT_TRUE(frame->BottomPanel()->isVisible());

    // The grid reads the dates as dates; the topic's header and the post show
    // them as sent.
    const QString created = frame->CurrentTopic()->CreateDate;
    // The cell is taken as a QVariant because its text would look right for a string as well. The
    // type is checked first, and then the value against the parsed source text.
    const QVariant shown = frame->TopicsView()->View()->model()->index(0, TForumTopicsFrame::CreatedColumn)
                               .data(Qt::DisplayRole);
    EXPECT_EQ(shown.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(shown.toDateTime(), FromDateTime(ParseUSDate(created)));
    const QString lastReply = frame->CurrentTopic()->LastPostDate;
    // A topic may come without a last post date, and then there is nothing to parse.
    if (!lastReply.isEmpty()) {
        EXPECT_EQ(frame->TopicsView()->View()->model()->index(0, TForumTopicsFrame::UpdatedColumn).data().toDateTime(),
                  FromDateTime(ParseUSDate(lastReply)));
    }
    // The labels are found by object name, so renaming one in its frame makes findChild return
    // null here.
    EXPECT_EQ(frame->findChild<QLabel *>(u"DateLabel"_s)->text(), created);
    const QString posted = frame->ThreadFrames().front()->findChild<QLabel *>(u"PostedLabel"_s)->text();
    EXPECT_EQ(posted, u"Posted on "_s + frame->CurrentTopic()->Threads().GetItem(0)->CreateDate);
}

TEST_F(ForumPagesTest, BothGridsShowAPreviewLineWithTheirRightEdgesLined)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    page.show();
    page.ShowForumCategory(BrowserState()->GetForumStructure()->Categories().GetItem(0));
    page.ShowForum(Forum(11));
    // Both grids are filled first, and each sheet is then brought to the front before its colours
    // are read, since RightEdgeColors grabs the viewport as it is painted. The event loop runs in
    // between so that layout and painting catch up.
    page.ShowForumCategory(BrowserState()->GetForumStructure()->Categories().GetItem(0));
    QCoreApplication::processEvents();
    DataGrid *forums = page.ForumsView();
    DataGrid *topics = page.ForumTopicsFrame()->TopicsView();
    // The description under each forum, the author under each topic.
    EXPECT_EQ(forums->PreviewColumn(), int(TForumsPage::DescriptionColumn));
    EXPECT_EQ(topics->PreviewColumn(), int(TForumTopicsFrame::AuthorColumn));
    // The expected colour comes from the grid's palette and not from a constant, so the check
    // holds in whichever look is active.
    const QRgb shadow = forums->View()->palette().color(QPalette::Dark).rgb();
    // The pair is the edge of the cell and the edge of the preview line. A grid without a preview
    // line would give 0 as the second value, which differs from the opaque palette colour, so the
    // comparison also proves that the line is there.
    EXPECT_EQ(RightEdgeColors(forums, 0), std::pair(shadow, shadow));
    page.ShowForum(Forum(11));
    QCoreApplication::processEvents();
    EXPECT_EQ(RightEdgeColors(topics, 0), std::pair(shadow, shadow));
    EXPECT_TRUE(topics->SelectedRowsText().endsWith(page.ForumTopicsFrame()->CurrentTopic()->Author));

    // The grids' popup menus only with the advanced grids.
    for (bool advanced : {true, false}) {
        // A changed setting reaches the grids through ApplySettings. Going from true to false
        // shows that the menus are taken away again and not only added.
        m_data->GetSettings()->SetBoolean(u"AdvancedGrids"_s, advanced);
        page.ApplySettings();
        EXPECT_EQ(forums->PopupMenu() != nullptr, advanced);
        EXPECT_EQ(topics->PopupMenu() != nullptr, advanced);
    }
}

// The author under each topic reads on the list in every look, also one
// chosen after the grid was made.
TEST_F(ForumPagesTest, TheAuthorsUnderTheTopicsReadInEverySkin)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    page.show();
    page.ShowForumCategory(BrowserState()->GetForumStructure()->Categories().GetItem(0));
    page.ShowForum(Forum(11));
    DataGrid *topics = page.ForumTopicsFrame()->TopicsView();
    ASSERT_GT(topics->View()->model()->rowCount(), 0);
    TLookController &look = TLookController::Instance();
    const QString before = look.SkinName();
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        // The look belongs to the whole process, so it would carry over into later tests if the
        // end of this one did not put it back.
        look.SetSkinName(skin);
        // ShowForum leaves the first topic focused, and a selected row may be painted in other
        // colours. Without a selection the author is measured on the plain list ground.
        topics->View()->clearSelection();
        QCoreApplication::processEvents();
        // The strip without its right edge line.
        const QRect author = topics->PreviewRect(0).adjusted(0, 1, -4, -1);
        ASSERT_TRUE(author.isValid());
        // Only the author's strip is grabbed, so the stronger ink of the subject above it cannot
        // raise the result.
        EXPECT_GE(InkContrast(topics->View()->viewport()->grab(author).toImage()), 4.5);
    }
    // An empty name means that no skin was set, so the way back leads through SetKind and not
    // through SetSkinName.
    if (before.isEmpty())
        look.SetKind(TLookAndFeelKind::lfStandard);
    else
        look.SetSkinName(before);
}

// A reply's subject, shown but not to be changed, reads on its field in the
// dark looks, through every change of look.
TEST_F(ForumPagesTest, AReplysSubjectReadsInEverySkin)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    page.show();
    ShowAmpRackTopic(page);
    QTest::mouseClick(page.ForumTopicsFrame()->ThreadFrames().front()->ReplyButton(), Qt::LeftButton);
    QLineEdit *subject = page.ForumTopicsFrame()->ForumPostFrame()->SubjectEdit();
    ASSERT_FALSE(subject->isEnabled());
    ASSERT_FALSE(subject->text().isEmpty());
    TLookController &look = TLookController::Instance();
    const QString before = look.SkinName();
    // DarkSide comes first and last on the same open editor, so the second visit shows whether
    // colours from the looks in between have stayed behind.
    for (const char *skin : {"DarkSide", "Office2007Black", "Office2010Black", "Office2010Blue", "DarkSide"}) {
        SCOPED_TRACE(skin);
        look.SetSkinName(QString::fromLatin1(skin));
        QCoreApplication::processEvents();
        // Three pixels are cut from each side so that the field's frame is not taken for ink: a
        // field of 200 by 24 is measured as 194 by 18.
        const DrawnInk drawn = InkOnGround(subject->grab(subject->rect().adjusted(3, 3, -3, -3)).toImage());
        EXPECT_GE(drawn.ratio(), 4.5) << drawn.ink.name().toStdString() << " on " << drawn.ground.name().toStdString();
    }
    if (before.isEmpty())
        look.SetKind(TLookAndFeelKind::lfStandard);
    else
        look.SetSkinName(before);
}

// The editor's close button shows the close picture of the other frames'
// close buttons.
TEST_F(ForumPagesTest, TheEditorsCloseButtonShowsTheClosePicture)
{
    TForumsPage page(nullptr);
    GizmoHeader panel;
    const QIcon close = page.ForumTopicsFrame()->ForumPostFrame()->PostCloseButton()->icon();
    EXPECT_FALSE(close.isNull());
    // QIcon has no equality operator, so the theme names are compared. Two icons without a name
    // would match as well, which the next check rules out.
    EXPECT_EQ(close.name(), panel.CloseButton()->icon().name());
    EXPECT_EQ(close.name(), u"window-close"_s);
}

// Both grids fill the page's width, and no caption is cut ("Number of
// Topics" and the like) while the width leaves room for them all.
TEST_F(ForumPagesTest, BothGridsFillTheirWidthWithNoCaptionCut)
{
    // Each width gets a page of its own, so column sizes worked out for one width cannot carry
    // over to the next.
    for (int width : {640, 900, 1500}) {
        SCOPED_TRACE(width);
        TForumsPage page(nullptr);
        page.resize(width, 700);
        page.show();
        page.ShowForumCategory(BrowserState()->GetForumStructure()->Categories().GetItem(0));
        QCoreApplication::processEvents();
        page.ShowForum(Forum(11));
        QCoreApplication::processEvents();
        for (DataGrid *grid : {page.ForumsView(), page.ForumTopicsFrame()->TopicsView()}) {
            SCOPED_TRACE(grid->objectName().toStdString());
            const QHeaderView *header = grid->View()->horizontalHeader();
            int used = 0;
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                used += header->sectionSize(column);
                // The hint is the room a section needs for its caption, so a section narrower than
                // that would cut it.
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                    << grid->Model()->headerData(column, Qt::Horizontal).toString().toStdString();
            }
            // The visible columns must fill the viewport to the pixel. In a viewport of 880,
            // columns of 500, 200 and 180 pass, while a sum of 879 would leave a gap and 881 would
            // make the grid scroll.
            EXPECT_EQ(used, grid->View()->viewport()->width());
        }
    }
}

// The quotation's markup closes its outer font inside its frame table; the
// viewer ends both there, so the small quotation type never runs on into
// the text after it.
TEST(ForumPostViewer, TextAfterAQuotationKeepsThePostsType)
{
    TkxThread post;
    post.Body = u"before [QUOTE=Al]quoted[/QUOTE]after"_s;
    QTextDocument document;
    document.setHtml(RenderPost(post, QString(), u"http://f"_s));
    // find returns a cursor with the word selected and its position at the end. charFormat
    // describes the character before that position, so the format is that of the word's last
    // letter.
    const auto formatOf = [&document](const QString &word) {
        QTextCursor cursor = document.find(word);
        EXPECT_FALSE(cursor.isNull()) << word.toStdString();
        return cursor.charFormat();
    };
    const QTextCharFormat before = formatOf(u"before"_s), quoted = formatOf(u"quoted"_s), after = formatOf(u"after"_s);
    // An unset property reads as an invalid QVariant, and two of those compare equal, so the
    // post's text needs no size of its own. What counts is that "after" matches "before" while
    // "quoted" does not.
    EXPECT_EQ(after.property(QTextFormat::FontSizeAdjustment), before.property(QTextFormat::FontSizeAdjustment));
    EXPECT_EQ(after.fontPointSize(), before.fontPointSize());
    EXPECT_NE(quoted.property(QTextFormat::FontSizeAdjustment), before.property(QTextFormat::FontSizeAdjustment));
    EXPECT_EQ(after.fontFamilies(), before.fontFamilies());
}

TEST_F(ForumPagesTest, EditShowsOnlyOnOwnPostsAndPostsRenderTheirMarks)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    page.show();
    ShowAmpRackTopic(page);
    const auto &frames = page.ForumTopicsFrame()->ThreadFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (TThreadFrame *frame : frames) {
        // The Edit button must show exactly on the posts of author 3001, the user logged in here.
        // isVisibleTo asks whether the button would show within its frame, whatever the state of
        // the widgets around the frame.
        EXPECT_EQ(frame->EditButton()->isVisibleTo(frame), frame->Thread()->AuthorId == 3001)
            << frame->Thread()->ThreadId;
        EXPECT_TRUE(frame->ReplyButton()->isEnabled());
    }
    // The plain text is what a reader sees. A quotation left as raw markup would not contain
    // "NorthgateMike wrote:", so these checks prove that the marks were rendered.
    const QString second = frames[1]->ThreadViewer()->toPlainText();
    EXPECT_TRUE(second.contains(u"NorthgateMike wrote:"_s)) << second.toStdString();
    EXPECT_TRUE(second.contains(u"Edited by HarborSound on Aug/3/2024 at "_s)) << second.toStdString();
    const QString third = frames[2]->ThreadViewer()->toPlainText();
    EXPECT_TRUE(third.contains(u"HarborSound wrote:"_s));
    EXPECT_TRUE(third.contains(u"NorthgateMike wrote:"_s));
    EXPECT_TRUE(third.contains(u"Edited on "_s));
    // The frame must have grown around the full viewer, with room left for what surrounds the
    // text.
    EXPECT_GT(frames[0]->height(), frames[0]->ThreadViewer()->height());
    if (const QString shot = qEnvironmentVariable("KORV_FORUM_SCREENSHOT"); !shot.isEmpty()) {
        QTest::qWait(300);
        page.grab().save(shot);
    }
}

TEST_F(ForumPagesTest, ANewTopicFromTheCommunityPageAppearsOnce)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    page.show();
    TkxForum *forum = Forum(12);
    page.ShowForum(forum);
    // The rows and the topics are counted before the post, since each must grow by exactly one. A
    // topic added once by the saving frame and again by the announcement would give two.
    const int rows = page.ForumTopicsFrame()->TopicsModel()->rowCount();
    const int topics = forum->Topics().GetCount();
    QTest::mouseClick(page.NewTopicButton(), Qt::LeftButton);
    TForumPostFrame *editor = page.ForumTopicsFrame()->ForumPostFrame();
    EXPECT_EQ(page.ForumTopicsFrame()->PageControl()->currentWidget(), page.ForumTopicsFrame()->TopicPostSheet());
    EXPECT_FALSE(page.SearchPanel()->isVisible());
    EXPECT_EQ(editor->Mode(), TForumPostFrame::TMode::NewTopic);
    editor->SubjectEdit()->setText(u"Tach signal on a 1972 pickup"_s);
    editor->PostMemo()->setPlainText(u"Where do I find it?"_s);
    QTest::mouseClick(editor->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(page.ForumTopicsFrame()->PageControl()->currentWidget(), page.ForumTopicsFrame()->TopicListSheet());
    EXPECT_EQ(forum->Topics().GetCount(), topics + 1);
    ASSERT_EQ(page.ForumTopicsFrame()->TopicsModel()->rowCount(), rows + 1);
    // The old count is the index of the new last row: with 5 rows before, the new topic stands in
    // row 5.
    EXPECT_EQ(page.ForumTopicsFrame()->TopicsModel()->item(rows, 0)->text(), u"Tach signal on a 1972 pickup"_s);
}

TEST_F(ForumPagesTest, AReplyAppearsInEveryFrameShowingTheTopic)
{
    TForumsPage first(nullptr), second(nullptr);
    first.resize(900, 700);
    second.resize(900, 700);
    TkxTopic *topic = ShowAmpRackTopic(first);
    // Nothing below touches the second page again, so its fourth post frame can only come from the
    // reply made in the first one.
    second.ForumTopicsFrame()->ShowSingleTopic(topic);
    const int replies = topic->NumReplies;
    ASSERT_EQ(second.ForumTopicsFrame()->ThreadFrames().size(), 3u);
    TThreadFrame *post = first.ForumTopicsFrame()->ThreadFrames().front();
    QTest::mouseClick(post->ReplyButton(), Qt::LeftButton);
    TForumPostFrame *editor = first.ForumTopicsFrame()->ForumPostFrame();
    EXPECT_EQ(editor->Mode(), TForumPostFrame::TMode::Reply);
    EXPECT_FALSE(editor->SubjectEdit()->isEnabled());
    editor->PostMemo()->setPlainText(u"Looks great."_s);
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(first.ForumTopicsFrame()->ThreadFrames().size(), 4u);
    EXPECT_EQ(second.ForumTopicsFrame()->ThreadFrames().size(), 4u);
    EXPECT_EQ(topic->Threads().GetCount(), 4);
    // The topic's list of posts has grown from 3 to 4, but the reply count shown with the topic
    // stays as it was read.
    EXPECT_EQ(topic->NumReplies, replies);
}

// A reply leaves its topic as it was shown: its subject (a vehicle's topic
// without the vehicle's tag), views, replies and last post; the topics are
// not read again.
TEST_F(ForumPagesTest, AReplyLeavesItsTopicAsItWasShown)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    TkxTopic *topic = ShowAmpRackTopic(page);
    TForumTopicsFrame *frame = page.ForumTopicsFrame();
    // Finds a topic by its subject, not by its position, and returns all its cells as text so that
    // whole rows can be compared. An empty list means that no row has the subject. The callers
    // rule that out first, because two empty lists would compare equal and prove nothing.
    const auto row = [](TForumTopicsFrame *shown, const QString &subject) -> QStringList {
        QStandardItemModel *model = shown->TopicsModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->item(r, TForumTopicsFrame::SubjectColumn)->text() == subject) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                return cells;
            }
        }
        return {};
    };
    const QString subject = topic->Subject;
    const int replies = topic->NumReplies;
    const QString lastPost = topic->LastPostDate;
    const QStringList before = row(frame, subject);
    ASSERT_FALSE(before.isEmpty());

    frame->Reply(topic);
    frame->ForumPostFrame()->PostMemo()->setPlainText(u"Which fuse holder?"_s);
    ASSERT_TRUE(frame->ForumPostFrame()->Save());
    // The typed text passes through BodyToHtml on its way to the topic, so the expected value does
    // too. The check also proves that the reply arrived, without which the unchanged fields below
    // would say nothing.
    EXPECT_EQ(topic->Threads().GetItem(topic->Threads().GetCount() - 1)->Body, BodyToHtml(u"Which fuse holder?"_s));
    EXPECT_EQ(topic->Subject, subject);
    EXPECT_EQ(topic->NumReplies, replies);
    EXPECT_EQ(topic->LastPostDate, lastPost);
    EXPECT_EQ(row(frame, subject), before);

    // The vehicle's topics show without its tag, also after a reply.
    kxVehicle2 *vehicle = BrowserState()->GetCurrentVehicle();
    // Make, model and year are the parts of the tag in the subject below, "[FORD F-150 2004]".
    // They are set before LoadVehicleTopics, so the topics are loaded for a vehicle that matches
    // the tag.
    vehicle->GetMake()->Make = u"FORD"_s;
    vehicle->GetModel()->Model = u"F-150"_s;
    vehicle->Year = 2004;
    kxForumTopicArray answered;
    auto tagged = std::make_unique<kxForumTopic>();
    tagged->TopicId = 101;
    tagged->ForumId = 11;
    tagged->Subject = u"[FORD F-150 2004] Ignition wire colour on the XLT"_s;
    tagged->Author = u"HarborAudio"_s;
    tagged->NumReplies = 2;
    tagged->NumViews = 41;
    tagged->CreateDate = u"11/2/2026"_s;
    tagged->LastPostDate = u"11/4/2026"_s;
    // The move hands the topic over to the array, so tagged must not be used after this.
    answered.Add(std::move(tagged));
    BrowserState()->LoadVehicleTopics(&answered);
    TCommunityInfoFrame info(nullptr);
    info.resize(900, 700);
    info.ShowTopicList(BrowserState()->GetTopicSearchResults(), QString());
    const QString shown = u"Ignition wire colour on the XLT"_s;
    const QStringList vehicleRow = row(&info, shown);
    ASSERT_FALSE(vehicleRow.isEmpty());
    TkxTopic *vehicleTopic = info.TopicList()->GetItem(0);
    info.Reply(vehicleTopic);
    info.ForumPostFrame()->PostMemo()->setPlainText(u"Red at the switch here too."_s);
    ASSERT_TRUE(info.ForumPostFrame()->Save());
    EXPECT_EQ(vehicleTopic->Subject, shown);
    EXPECT_EQ(row(&info, shown), vehicleRow);
}

TEST_F(ForumPagesTest, TheEditorsModesCallTheirOperationAndAnnounceTheirCode)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    TkxTopic *topic = ShowAmpRackTopic(page);
    TForumTopicsFrame *frame = page.ForumTopicsFrame();
    TForumPostFrame *editor = frame->ForumPostFrame();
    // Each code's object, read as the type the code carries.
    std::vector<std::pair<int, const void *>> heard;
    TkxMessageReceiver receiver;
    receiver.OnMessage = [&](int code, const std::any &object, TkxMessageReceiver *) {
        // Both branches become a plain address so that two unrelated types fit into one list. The
        // addresses are only compared, and show whether an announcement carries the model's own
        // object.
        const void *carried = code == ForumTopicAddedCode
                                  ? static_cast<const void *>(MessageObject<const TForumTopicChange>(code, object))
                                  : MessageObject<const TkxThread>(code, object);
        heard.emplace_back(code, carried);
    };
    m_data->GetMessageDispatcher()->AddReceiver(&receiver);

    // Blank input is refused, with a warning, and nothing is sent.
    std::vector<QString> warnings;
    ScopedTaskDialogAnswerer answer([&](const TaskDialog &dialog) {
        warnings.push_back(dialog.Content());
        return std::optional<TaskDialogResult>(TaskDialogResult{mrOk});
    });
    frame->NewTopic(Forum(11));
    // Here only the subject is blank, and in the second try only the message, so each warning
    // belongs to one field. Spaces and line breaks alone count as blank.
    editor->SubjectEdit()->setText(u"   "_s);
    editor->PostMemo()->setPlainText(u"text"_s);
    EXPECT_FALSE(editor->Save());
    editor->SubjectEdit()->setText(u"Subject"_s);
    editor->PostMemo()->setPlainText(u"  \r\n "_s);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(warnings, (std::vector<QString>{u"Please specify a valid subject for your post."_s,
                                              u"Please specify a valid message for your post."_s}));
    EXPECT_TRUE(heard.empty());

    // New topic: AddTopic, code 14 with the topic and its first post.
    editor->PostMemo()->setPlainText(u"a < b"_s);
    // The refused saves left the editor in its mode with the subject "Subject", so replacing the
    // message is enough for this save to go through.
    ASSERT_TRUE(editor->Save());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, ForumTopicAddedCode);
    TkxForum *forum = Forum(11);
    TkxTopic *added = forum->Topics().GetItem(forum->Topics().GetCount() - 1);
    // A less-than sign could open a tag in HTML, so the stored body is compared with the converted
    // text and not with the typed one.
    EXPECT_EQ(added->Threads().GetItem(0)->Body, BodyToHtml(u"a < b"_s));

    // Quote: ReplyTopic with the quotation, code 13 with the new post.
    TkxThread *quoted = topic->Threads().GetItem(0);
    frame->QuotePost(topic, quoted);
    EXPECT_EQ(editor->Mode(), TForumPostFrame::TMode::Quote);
    EXPECT_TRUE(editor->PostMemo()->toPlainText().startsWith(u"[QUOTE=NorthgateMike]Finished the amp rack"_s));
    // The cursor stands behind the quotation, so what the user types next follows it and does not
    // land inside it.
    EXPECT_EQ(editor->PostMemo()->textCursor().position(), editor->PostMemo()->toPlainText().size());
    ASSERT_TRUE(editor->Save());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, ForumPostAddedCode);
    // The address must match, not only the content: the announcement carries the very post that
    // now stands last in the topic's list.
    EXPECT_EQ(heard[1].second, topic->Threads().GetItem(topic->Threads().GetCount() - 1));
    EXPECT_TRUE(topic->Threads().GetItem(topic->Threads().GetCount() - 1)->Body.startsWith(u"[QUOTE=NorthgateMike]"_s));

    // Edit of the own post: EditThread, code 12 with the model's own post.
    TkxThread *own = topic->Threads().GetItem(1);
    ASSERT_EQ(own->AuthorId, 3001);
    frame->EditPost(own);
    EXPECT_EQ(editor->Mode(), TForumPostFrame::TMode::Edit);
    // The stored body holds more than the user typed. These marks are kept out of the editor, so
    // the user neither sees nor changes them.
    EXPECT_FALSE(editor->PostMemo()->toPlainText().contains(u"appsig"_s));
    EXPECT_FALSE(editor->PostMemo()->toPlainText().contains(u"Edited"_s));
    editor->PostMemo()->setPlainText(editor->PostMemo()->toPlainText() + u"\r\nEdit: 4 gauge."_s);
    ASSERT_TRUE(editor->Save());
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2], std::make_pair(ForumPostEditedCode, static_cast<const void *>(own)));
    EXPECT_TRUE(own->Body.contains(u"Edit: 4 gauge."_s));
    // Saving puts the signature block back. Had the editor kept the old block in its text, the
    // saved body would hold two.
    EXPECT_EQ(own->Body.count(QString::fromUtf16(ForumSignatureBlock)), 1);
    // The post frame showing it rendered it again.
    EXPECT_TRUE(frame->ThreadFrames()[1]->ThreadViewer()->toPlainText().contains(u"Edit: 4 gauge."_s));

    // Reply: ReplyTopic, code 13.
    frame->Reply(topic);
    editor->PostMemo()->setPlainText(u"Thanks!"_s);
    ASSERT_TRUE(editor->Save());
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3].first, ForumPostAddedCode);

    // An editor without a post to work on sends nothing.
    frame->EditPost(nullptr);
    EXPECT_EQ(editor->Mode(), TForumPostFrame::TMode::None);
    EXPECT_FALSE(editor->Save());
    // The four are the new topic, the quotation, the edit and the reply.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(ForumPagesTest, TheVehiclePageTakesANewTopicOnlyWhenItNamesTheVehicle)
{
    kxVehicle2 *vehicle = BrowserState()->GetCurrentVehicle();
    vehicle->GetMake()->Make = u"FORD"_s;
    vehicle->GetModel()->Model = u"F-150"_s;
    vehicle->Year = 2004;
    TCommunityInfoFrame info(nullptr);
    info.resize(900, 700);
    info.ShowTopicList(BrowserState()->GetTopicSearchResults(), QString());
    // Both counts are taken before the post: this list must grow by one, while the other page, on
    // a different forum, must stay as it is.
    const int rows = info.TopicsModel()->rowCount();
    TForumsPage page(nullptr);
    page.ShowForum(Forum(11));
    const int pageRows = page.ForumTopicsFrame()->TopicsModel()->rowCount();

    QTest::mouseClick(info.NewTopicButton(), Qt::LeftButton);
    // No forum was chosen by hand. The frame picked this one for a vehicle of 2004, by the rule
    // that the ChooseForum calls at the end try out.
    EXPECT_EQ(info.Forum()->ForumId(), 12);
    EXPECT_FALSE(info.SearchPanel()->isVisibleTo(&info));
    info.ForumPostFrame()->SubjectEdit()->setText(u"Tweeter pods"_s);
    info.ForumPostFrame()->PostMemo()->setPlainText(u"Which ones fit?"_s);
    ASSERT_TRUE(info.ForumPostFrame()->Save());
    EXPECT_EQ(info.TopicsModel()->rowCount(), rows + 1);
    // Only "Tweeter pods" was typed; the tag with make, model and year was put in front on saving.
    // The new topic stands last in the list.
    EXPECT_EQ(info.TopicList()->GetItem(info.TopicList()->GetCount() - 1)->Subject,
              u"[FORD F-150 2004] Tweeter pods"_s);
    // The Community page shows forum 11, not 12.
    EXPECT_EQ(page.ForumTopicsFrame()->TopicsModel()->rowCount(), pageRows);

    TkxForum forum;
    // Both years are passed in, so the result does not depend on the day of the run. A distance of
    // two years (2024 to 2026) gives forum 11, and one of four (2022 to 2026) gives forum 12; a
    // distance of three is not checked.
    TCommunityInfoFrame::ChooseForum(forum, 2024, 2026);
    EXPECT_EQ(forum.ForumId(), 11);
    EXPECT_EQ(forum.Forum, u"New Vehicles"_s);
    TCommunityInfoFrame::ChooseForum(forum, 2022, 2026);
    EXPECT_EQ(forum.ForumId(), 12);
}

TEST_F(ForumPagesTest, SearchMarksTheBoxAndCancelShowsTheForumAgain)
{
    TForumsPage page(nullptr);
    page.resize(900, 700);
    page.show();
    TkxForum *forum = Forum(31);
    page.ShowForum(forum);
    page.SearchEdit()->setFocus();
    // Key events are sent in place of setText, so the box goes through the same steps as when a
    // user types.
    QTest::keyClicks(page.SearchEdit(), u"amp rack"_s);
    EXPECT_TRUE(page.SearchAction()->isEnabled());
    QTest::keyClick(page.SearchEdit(), Qt::Key_Return);
    // The frame changes over to the page's own list of results, while the current forum stays set.
    // That is how cancelling knows where to return.
    EXPECT_EQ(page.ForumTopicsFrame()->TopicList(), page.SearchResults());
    EXPECT_GT(page.ForumTopicsFrame()->TopicsModel()->rowCount(), 0);
    // The colour of the text tells the outcome: blue after a search that found topics, red after
    // one that found none.
    EXPECT_EQ(page.SearchEdit()->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(page.SearchAction()->text(), u"Cancel"_s);
    EXPECT_EQ(page.CurrentForum(), forum);

    // Without this the new keys would be added to "amp rack".
    page.SearchEdit()->clear();
    QTest::keyClicks(page.SearchEdit(), u"zzzznothing"_s);
    QTest::keyClick(page.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(page.ForumTopicsFrame()->TopicsModel()->rowCount(), 0);
    EXPECT_TRUE(ReadsAs(page.SearchEdit()->palette().color(QPalette::Text), Qt::red,
                        page.SearchEdit()->palette().color(QPalette::Base)));

    // The frame returns to the forum's own list, at the same address as before, and the box is
    // emptied along with it.
    page.CancelSearch();
    EXPECT_EQ(page.ForumTopicsFrame()->TopicList(), &forum->Topics());
    EXPECT_TRUE(page.SearchEdit()->text().isEmpty());
    EXPECT_EQ(page.SearchAction()->text(), u"Search"_s);
}

TEST_F(ForumPagesTest, PicturesComeFromTheCacheAfterTheFirstDownload)
{
    PictureHost host;
    // The source is given a function and not the cache itself, so the cache is looked up at the
    // time of the call.
    TForumPictureSource source([this] { return m_data->GetDiskCache(); });
    const QUrl picture = host.Url(u"/pic.png"_s);
    EXPECT_FALSE(QImage::fromData(source.Fetch(picture)).isNull());
    // One request fetches the picture. The next line finds it in the cache under the full text of
    // its address, the key that a later lookup has to use as well.
    EXPECT_EQ(host.requests, 1);
    EXPECT_FALSE(m_data->GetDiskCache()->Get(picture.toString()).isEmpty());

    // Rendered in a post: the picture comes from the cache, no request.
    TkxThread post;
    post.Body = u"<img src=\"%1\">"_s.arg(picture.toString());
    TThreadViewer viewer(&source, nullptr);
    // The picture's address is absolute, so the site address passed here plays no part.
    viewer.setHtml(RenderPost(post, QString(), u"http://unused"_s));
    // Asking for the size forces a layout, which needs the picture's dimensions and so loads it,
    // as showing the post would.
    viewer.document()->size();
    EXPECT_EQ(viewer.document()->resource(QTextDocument::ImageResource, picture).value<QImage>().size(), QSize(12, 8));
    EXPECT_EQ(host.requests, 1);

    // Three redirects are followed, a fourth is not; bytes that are no
    // picture and redirects to other schemes give nothing and are not cached.
    EXPECT_FALSE(source.Fetch(host.Url(u"/hop/2"_s)).isEmpty());
    EXPECT_TRUE(source.Fetch(host.Url(u"/hop/3"_s)).isEmpty());
    EXPECT_TRUE(source.Fetch(host.Url(u"/text.png"_s)).isEmpty());
    EXPECT_TRUE(m_data->GetDiskCache()->Get(host.Url(u"/text.png"_s).toString()).isEmpty());
    EXPECT_TRUE(source.Fetch(host.Url(u"/away"_s)).isEmpty());
}

// A post's web or mail link with no program to take it (none offscreen)
// says so and shows the address to copy.
TEST_F(ForumPagesTest, APostsLinkWithoutAProgramShowsWhatToCopy)
{
    QStringList texts;
    ScopedTaskDialogAnswerer answerer([&texts](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        texts << dialog.Content();
        return TaskDialogResult{mrOk};
    });
    TForumPictureSource source([this] { return m_data->GetDiskCache(); });
    TThreadViewer viewer(&source, nullptr);
    // The signal is emitted directly, as a click on a link would do, so the test needs no mouse
    // position within the rendered text.
    emit viewer.anchorClicked(QUrl(u"https://forum.example/t/12"_s));
    emit viewer.anchorClicked(QUrl(u"mailto:tech@forum.example"_s));
    // The web message repeats the whole address, while the mail message drops "mailto:" and leaves
    // what can be pasted into a mail program.
    EXPECT_EQ(texts, QStringList({u"No web browser could be started. Copy this address into one: "
                                  "https://forum.example/t/12"_s,
                                  u"No e-mail program could be started. Copy this address into one: "
                                  "tech@forum.example"_s}));
}

TEST_F(ForumPagesTest, AFilePictureIsNeverRead)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"secret.png"_s);
    // A valid picture of 20 by 20, so reading it would show in the size that comes back.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(file));
    // Even a cache entry under a file address is not used.
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // The entry has the same kind of key as a downloaded picture, the text of its address. Only a
    // check made before the cache is asked can keep it out.
    m_data->GetDiskCache()->Put(QUrl::fromLocalFile(file).toString(), bytes.readAll());
    TForumPictureSource source([this] { return m_data->GetDiskCache(); });
    TThreadViewer viewer(&source, nullptr);
    TkxThread post;
    post.Body = u"<img src=\"%1\"><img src=\"secret.png\">"_s.arg(QUrl::fromLocalFile(file).toString());
    // The search path would let the browser find the bare name "secret.png" in the folder, and the
    // site address below is a file address too, so each usual way to the file is open to the
    // viewer.
    viewer.setSearchPaths({folder.path()});
    viewer.setHtml(RenderPost(post, QString(), u"file://"_s));
    viewer.document()->size();
    // Both addresses must give a 1 by 1 image. The file itself would be 20 by 20 and a null image
    // 0 by 0, so neither would pass.
    for (const QUrl &address : {QUrl::fromLocalFile(file), QUrl(u"secret.png"_s)})
        EXPECT_EQ(viewer.document()->resource(QTextDocument::ImageResource, address).value<QImage>().size(),
                  QSize(1, 1))
            << address.toString().toStdString();
    EXPECT_TRUE(source.Fetch(QUrl::fromLocalFile(file)).isEmpty());
    // The scheme is one that Fetch takes, but the address names no host, so there is nothing to
    // ask.
    EXPECT_TRUE(source.Fetch(QUrl(u"http:///x.png"_s)).isEmpty());
    // Links are judged by their scheme: file and javascript are refused, mailto and https may be
    // opened.
    EXPECT_FALSE(TThreadViewer::CanOpenLink(QUrl::fromLocalFile(file)));
    EXPECT_FALSE(TThreadViewer::CanOpenLink(QUrl(u"javascript:alert(1)"_s)));
    EXPECT_TRUE(TThreadViewer::CanOpenLink(QUrl(u"mailto:a@b.test"_s)));
    EXPECT_TRUE(TThreadViewer::CanOpenLink(QUrl(u"https://example.test/"_s)));
}

} // namespace
} // namespace korv::test
