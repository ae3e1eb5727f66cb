// Pictures of what korv's main window shows, as korv shows it (its data
// module, its look and its page set-up): every page, every navigation
// group, the options dialog's topics and pages, and the dialogs its
// actions open.

#include "KorvActionsFixture.h"
#include "ScreenFolder.h"

#include "fAbout.h"
#include "fHome.h"
#include "fListReportSettings.h"
#include "fNPDReport.h"
#include "fPreview.h"
#include "fUpdate.h"
#include "fCommunityInfo.h"
#include "fDocumentsInfo.h"
#include "fInfo.h"
#include "fInstallsInfo.h"
#include "fLogin.h"
#include "fProductsInfo.h"
#include "fSplash.h"
#include "fSystemInfo.h"
#include "uInfoSheetHost.h"
#include "fCatalogCategories.h"
#include "fConnectionOptions.h"
#include "fCustomers.h"
#include "fDocuments.h"
#include "fFolderOptions.h"
#include "fForumPost.h"
#include "fForumTopics.h"
#include "fForums.h"
#include "fThread.h"
#include "kxForumStructure.h"
#include "fInstallCategories.h"
#include "fInstalls.h"
#include "fIntegrationOptions.h"
#include "fInterfaceOptions.h"
#include "fLog.h"
#include "fManufacturerCard.h"
#include "fManufacturers.h"
#include "fOptions.h"
#include "fPayments.h"
#include "fPaymentSelect.h"
#include "fNotes.h"
#include "fProductAccessories.h"
#include "fProductAccessoriesBase.h"
#include "fProductDetails.h"
#include "fProductFeatures.h"
#include "fProductImages.h"
#include "fProductInformation.h"
#include "fProductNotes.h"
#include "fProductTechData.h"
#include "fProductOptions.h"
#include "fProductSummary.h"
#include "fProducts.h"
#include "fSchedule.h"
#include "fScheduleMonths.h"
#include "fSolverCategories.h"
#include "fSolverList.h"
#include "fSolvers.h"
#include "fTransactions.h"
#include "fTranslate.h"
#include "fUnitOptions.h"
#include "fVehicleCategories.h"
#include "fVehicleFavorites.h"
#include "kxDocumentStructure.h"
#include "kxProductStructure.h"
#include "uBrowserState.h"
#include "uProductRows.h"
#include "uSearchPanel.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "ibqTransport.h"
#include "kxApplicationContext.h"
#include "QBStandIn.h"
#include "SampleData.h"
#include "kxDocumentPaths.h"
#include "TestEnvironment.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QUuid>

namespace korv::test {
namespace {

using namespace Qt::StringLiterals;

// Cases here drive a main window whose back office is answered inside the test process, bring a
// page, panel or dialog up, save the whole screen and check that the expected class is on it.
// SetUp seeds the company, makes the window and shows it in the screen skin; TearDown undoes this,
// with the window gone before its back office. ShowPage, ShowGroup and SaveDialog all go through
// Save, which lets the window settle first, and they check after saving, so a failed check still
// leaves its picture. The window's state carries over from one step to the next within a case, so
// the order of the steps matters.
class KorvFormsScreens : public KorvActionsTest {
protected:
    // The company and its server are in place before the window is made, and the path is stored
    // before SetQuickBooks turns the connection on.
    void SetUp() override
    {
        // The back office on the stand-in's demo company, as korv-setup
        // leaves it for a new user.
        m_company = Folders().root + u"/demo-%1.qbw"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        // The fresh UUID in the name keeps two runs, or a file left by a run that crashed, from
        // sharing one company.
        testsvc::TQBStandIn::SeedDemoCompany(m_company);
        // Each request is decoded, served and encoded again in this process. The function captures
        // nothing of the fixture, but it is set through a static call and so outlives the case
        // unless TearDown takes it out.
        ibqTransport::SetLocalServer([](const QByteArray &frame) {
            return testsvc::TQBStandIn::EncodeReply(testsvc::TQBStandIn::Serve(testsvc::TQBStandIn::DecodeRequest(frame)));
        });
        m_form = std::make_unique<TMainForm>();
        QBFileNameSetting.Set(*ApplicationContext()->GetSettings(), m_company);
        SetQuickBooks(true);
        // The skin goes on before the window is shown, so it is never seen in another look; an
        // empty name keeps the look the window set up itself.
        if (!ScreenSkin().isEmpty())
            m_form->ApplySkin(ScreenSkin());
        m_form->showMaximized();
        // qWait keeps the event loop running, so layout, painting and timers go on during the
        // wait; a plain sleep would hold them up.
        QTest::qWait(800);
    }

    // The order matters: the stored path is cleared, then the window goes, then the server, and
    // the company's file last, when nothing made here uses it any more.
    void TearDown() override
    {
        // The context can be null here, so it is tested first. Left as it was, the setting would
        // name a file that is deleted below.
        if (TkxApplicationContext *context = ApplicationContext())
            QBFileNameSetting.Set(*context->GetSettings(), QString());
        // The window goes while the server still answers, so a request made during its destruction
        // gets a reply.
        m_form.reset();
        ibqTransport::SetLocalServer({});
        QFile::remove(m_company);
    }

    void Save(const QString &name)
    {
        // Time for what the last step started, such as repaints and late layout, to reach the
        // screen.
        QTest::qWait(400);
        // A failed save is recorded without ending the case, so the remaining pictures are still
        // taken. The name "page-home" gives page-home.png in the screen folder.
        EXPECT_TRUE(SaveScreenGrab(ScreenFolder() + u'/' + name + u".png"_s));
    }

    // Returns the page so that a case can go on working with it. The result is null if the window
    // has no such page, which callers that use it must test.
    template <class Page>
    Page *ShowPage(const QString &name)
    {
        m_form->ShowPage<Page>();
        Save(name);
        ExpectShown<Page>(m_form.get());
        // The page is looked up by the class's own meta object, which is what makes the unchecked
        // cast to that class hold.
        return static_cast<Page *>(m_form->FindPage(&Page::staticMetaObject));
    }

    // The group's name is both the key it is found by and the picture's name: "VehiclesGroup"
    // gives VehiclesGroup.png. `Frame` is the class that must be showing once the group is active.
    template <class Frame>
    void ShowGroup(const char *group)
    {
        m_form->GetNavigationBar()->SetActiveGroup(m_form->Group(QString::fromLatin1(group)));
        Save(QString::fromLatin1(group));
        ExpectShown<Frame>(m_form.get());
    }

    // Runs `open`, which opens a dialog of class `Form` (a modal one runs a
    // loop of its own), takes the screen and the dialog with `inside` done
    // first, and closes it.
    template <class Form>
    void SaveDialog(const std::function<void()> &open, const QString &name,
                    const std::function<void(Form *)> &inside = {})
    {
        // Shared by the two timers and the final wait. The handlers hold it by reference, which
        // holds because both timers are locals and end with this call.
        bool seen = false;
        QTimer poll;
        poll.setInterval(100);
        // A modal dialog keeps `open` from returning, so the work is done from this timer, which
        // fires inside the dialog's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (seen)
                return;
            // The modal dialog on top, else a window of its own.
            QWidgetList windows = QApplication::topLevelWidgets();
            // Put first so that it wins over any other window that also holds a `Form`. It is then
            // in the list twice, which does not matter, as the search ends at the first match.
            if (QWidget *modal = QApplication::activeModalWidget())
                windows.prepend(modal);
            QWidget *window = nullptr;
            Form *form = nullptr;
            for (QWidget *candidate : windows) {
                // The main window is passed over, so a `Form` sitting in one of its own pages is
                // not taken for the dialog.
                if (!candidate->isVisible() || candidate == m_form.get())
                    continue;
                form = qobject_cast<Form *>(candidate);
                // `Form` may also be a frame inside the dialog, as with the options pages: the
                // frame is what is looked for, and the window round it is what gets closed.
                if (!form)
                    form = candidate->findChild<Form *>();
                // A frame can exist before its page is chosen. Hidden, it does not count, and the
                // next tick looks again.
                if (form && form->isVisible()) {
                    window = candidate;
                    break;
                }
                // Forgets a hidden match, so that the test after the loop sees only a visible one.
                form = nullptr;
            }
            if (!form)
                return;
            // Set before the waits below, which run the event loop: otherwise the deadline could
            // close the dialog while its picture is being taken, or another tick could start this
            // work again.
            seen = true;
            poll.stop();
            QTest::qWait(400);
            if (inside)
                inside(form);
            Save(name);
            ExpectShown<Form>(window);
            // Ends a modal dialog's loop, which lets `open` return to SaveDialog.
            Close(window);
        });
        poll.start();
        // A dialog that never comes leaves another one waiting (the one
        // that should have opened it): closed, the case fails instead of
        // hanging.
        QTimer deadline;
        deadline.setSingleShot(true);
        // Whatever modal window is on top is closed, of any class, so that a blocked `open` can
        // return and the wait at the end can report the failure.
        QObject::connect(&deadline, &QTimer::timeout, [&seen] {
            if (seen)
                return;
            if (QWidget *modal = QApplication::activeModalWidget())
                Close(modal);
        });
        // Started before `open`, because nothing after `open` runs while a modal dialog is up.
        deadline.start(15000);
        open();
        // After a modal dialog `seen` is already true and this returns at once. For a window that
        // is not modal `open` returns straight away, and this wait runs the loop in which the poll
        // finds it.
        EXPECT_TRUE(QTest::qWaitFor([&seen] { return seen; }, 10000))
            << Form::staticMetaObject.className() << " was not shown";
    }

    // Closes a dialog whether or not it would refuse (a form busy with a
    // task ignores Cancel), and waits till it is gone.
    static void Close(QWidget *window)
    {
        // done() ends the dialog without going through reject() or a close event, which are the
        // places where a dialog can refuse.
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
        if (QTest::qWaitFor([window] { return !window->isVisible(); }, 5000))
            return;
        ADD_FAILURE() << window->metaObject()->className() << " stayed open";
        // The qualified call skips an override of done() that kept the dialog open, so the failure
        // just recorded does not turn into a hang.
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->QDialog::done(QDialog::Rejected);
    }

    // The products page on the 1-way remote starters (the sample's category
    // 11), its products loaded; the page's grid.
    QTableView *ShowRemoteStarters(TProductsPage *page)
    {
        // Null when the sample data has no such category; the callers assert on the view before
        // they use it.
        TkxProductCategory *category = BrowserState()->GetProductCategories()->FindById(11);
        if (!category)
            return nullptr;
        // Loaded once and marked as loaded, so a second call on the same category does not load
        // its products again.
        if (!category->Products()->Loaded()) {
            category->Products()->Load();
            category->Products()->SetLoaded(true);
        }
        page->ShowCategory(category, CatalogueFilter);
        page->PageActivated();
        return page->ProductsGrid()->View();
    }

    // Does not return while a modal dialog the action opened is up, so such actions are triggered
    // from within SaveDialog.
    void Trigger(const char *action) { m_form->Action(QString::fromLatin1(action))->trigger(); }

    // Full path of this case's company file, set in SetUp and deleted in TearDown.
    QString m_company;
};

// One window goes through its pages in turn; the directory needs more than ShowPage, as its card
// belongs to a chosen row.
TEST_F(KorvFormsScreens, Pages)
{
    ShowPage<THomePage>(u"page-home"_s);
    ShowPage<TPreviewPage>(u"page-preview"_s);
    ShowPage<TDocumentsPage>(u"page-documents"_s);
    ShowPage<TProductsPage>(u"page-products"_s);
    ShowPage<TForumsPage>(u"page-forums"_s);
    ShowPage<TInstallsPage>(u"page-installs"_s);
    // The directory as its action opens it, loaded, with a manufacturer's card.
    Trigger("ViewManufacturersAction");
    auto *manufacturers = static_cast<TManufacturersPage *>(m_form->FindPage(&TManufacturersPage::staticMetaObject));
    ASSERT_NE(manufacturers, nullptr);
    QTableView *directory = manufacturers->ManufacturersGrid()->View();
    // With no rows, index(0, 0) would be invalid and choosing it would select nothing, leaving no
    // manufacturer for the card.
    ASSERT_GT(directory->model()->rowCount(), 0);
    directory->setCurrentIndex(directory->model()->index(0, 0));
    Save(u"page-manufacturers"_s);
    ExpectShown<TManufacturersPage, TManufacturerCard>(m_form.get());
    ShowPage<TSolversPage>(u"page-solvers"_s);
    // ShowPage has checked the page itself; this checks the list within it.
    ExpectShown<TSolversList>(m_form.get());
    ShowPage<TCustomersPage>(u"page-customers"_s);
    ShowPage<TTransactionsPage>(u"page-transactions"_s);
    ShowPage<TPaymentsPage>(u"page-payments"_s);
    ShowPage<TSchedulePage>(u"page-schedule"_s);
}

// Every call switches the bar of the same window, and the frame expected differs per group, so a
// switch that did not happen fails the check.
TEST_F(KorvFormsScreens, NavigationGroups)
{
    ShowGroup<TVehicleCategoriesFrame>("VehiclesGroup");
    ShowGroup<TDocumentCategoriesFrame>("DocumentsGroup");
    ShowGroup<TProductCategoriesFrame>("ProductsGroup");
    ShowGroup<TInstallCategoriesFrame>("InstallsGroup");
    ShowGroup<TCommunityCategoriesFrame>("CommunityGroup");
    ShowGroup<TVehicleFavoritesFrame>("FavoritesGroup");
    ShowGroup<TScheduleMonthsFrame>("SchedulingGroup");
    ShowGroup<TPaymentSelectFrame>("PaymentsGroup");
    ShowGroup<TSolverCategoriesFrame>("SolversGroup");
}

// The products of a category, one chosen: its summary as korv draws it;
// then a search that finds nothing, with the grid's sentence saying so.
TEST_F(KorvFormsScreens, ProductSummaryAndAnEmptySearch)
{
    // This picture shows the page before the category is opened; the same page is then used to the
    // end of the case.
    auto *page = ShowPage<TProductsPage>(u"products"_s);
    ASSERT_NE(page, nullptr);
    QTableView *view = ShowRemoteStarters(page);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->model()->rowCount(), 0);
    view->setCurrentIndex(view->model()->index(0, 0));
    Save(u"product-summary"_s);
    ExpectShown<TProductDetailsFrame, TProductSummaryFrame>(m_form.get());
    // Each of the product's tabs that has something to show; a product
    // with accessories, images and notes shows them all.
    auto *details = m_form->findChild<TProductDetailsFrame *>();
    ASSERT_NE(details, nullptr);
    // Gathered once, so that the loop below can compare pointers to tell which frame a tab shows
    // and which are still missing.
    const QList<QWidget *> frames = {
        details->findChild<TProductInformationFrame *>(), details->findChild<TProductTechDataFrame *>(),
        details->findChild<TProductFeaturesFrame *>(),    details->findChild<TProductAccessoriesFrame *>(),
        details->findChild<TProductImagesFrame *>(),      details->findChild<TProductNotesFrame *>()};
    // findChild gives null for a frame that does not exist, and the loop calls isVisible() on each
    // entry.
    ASSERT_FALSE(frames.contains(nullptr));
    // The category's one catalogue product lacks some tabs; with universal
    // products listed (a product option) the others show them.
    UniversalProductsSetting.Set(*ApplicationContext()->GetSettings(), true);
    // Runs on every way out of the case, including the early return of a failed ASSERT, so the
    // option is not left on for the cases that follow.
    const auto universalOff = qScopeGuard([] { UniversalProductsSetting.Set(*ApplicationContext()->GetSettings(), false); });
    // The starter kit's picture as if downloaded before: the document
    // server is not among the fixture's services.
    const QString picture = ApplicationServices()->GetDocumentPaths()
                                ->Candidates(TkxDocumentPaths::ProductImage, u"StarterKit-Box.png"_s)
                                .value(0);
    QDir().mkpath(QFileInfo(picture).path());
    // The file lives only as long as this `if`, so it is written out and closed before the page is
    // refreshed.
    if (QFile file(picture); file.open(QIODevice::WriteOnly))
        file.write(testsvc::SampleFixture(u"files/StarterKit-Box.png").toByteArray());
    // Comes after both the option and the picture are in place, so that the refreshed page can
    // take them up.
    page->RefreshPage();
    QSet<QWidget *> shown;
    bool notesShown = false;
    // Goes on until all six frames and a notes window have been seen, or the rows run out. Six
    // frames without notes, or notes with five frames, still go on to the next row.
    for (int row = 0; row < view->model()->rowCount() && (shown.size() < frames.size() || !notesShown); ++row) {
        // The view's row and the source's row can differ, so it is translated before the product
        // is asked for.
        if (!page->GetRowProduct(page->ProductsGrid()->SourceRow(row)))
            continue; // a subcategory's row
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::qWait(200);
        QTabWidget *tabs = details->ProductPageControl();
        // Tab 0 is left out here and put back in front after the loop.
        for (int tab = 1; tab < tabs->count(); ++tab) {
            if (!tabs->isTabVisible(tab))
                continue;
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            // isVisible() is true only if every parent is visible too, so a frame on a tab behind
            // the current one does not match.
            const auto it = std::find_if(frames.cbegin(), frames.cend(), [](QWidget *f) { return f->isVisible(); });
            // Either the tab shows none of the six, or an earlier product already gave its
            // picture; so each frame is saved once, under the number of the tab it was first seen
            // on.
            if (it == frames.cend() || shown.contains(*it))
                continue;
            Save(u"product-tab-"_s + QString::number(tab));
            shown << *it;
            if (qobject_cast<TProductAccessoriesFrame *>(*it))
                ExpectShown<TProductAccessoriesBaseFrame>(*it);
        }
        tabs->setCurrentIndex(0);
        // A product's application notes, in their own window.
        auto *notes = details->findChild<QLabel *>(u"NotesLabel"_s);
        // The flag is set before the window opens, so only the first product with visible notes
        // opens it.
        if (notes && notes->isVisible() && !notesShown) {
            notesShown = true;
            SaveDialog<TNotesForm>([notes] { QTest::mouseClick(notes, Qt::LeftButton, {}, QPoint(40, 8)); },
                                   u"product-notes"_s);
        }
    }
    EXPECT_TRUE(notesShown) << "no product with application notes";
    // Each missing frame is reported by its class, as a failed EXPECT does not end the loop.
    for (QWidget *frame : frames)
        EXPECT_TRUE(shown.contains(frame)) << frame->metaObject()->className() << " was on no screen";
    view->setCurrentIndex(view->model()->index(0, 0));
    page->SearchPanel()->SearchEdit()->setText(u"no such product anywhere"_s);
    page->SearchPanel()->RunSearch();
    // The sentence is about an empty grid, so the picture is worth taking only if the search
    // really left no rows.
    ASSERT_EQ(view->model()->rowCount(), 0);
    Save(u"products-nothing-found"_s);
    ExpectShown<TSearchPanel>(page);
}

// A product's summary in a window made under another look, taken after the
// change to the screen skin.
TEST_F(KorvFormsScreens, ProductSummaryAfterAChangeOfLook)
{
    {
        // Lives to the end of this block: page and summary are made under the other look, and its
        // destructor calls the function given here with the screen skin before the picture is
        // taken.
        MadeUnderAnotherLook other([this](const QString &skin) { m_form->ApplySkin(skin); });
        m_form->ShowPage<TProductsPage>();
        auto *page = static_cast<TProductsPage *>(m_form->FindPage(&TProductsPage::staticMetaObject));
        ASSERT_NE(page, nullptr);
        QTableView *view = ShowRemoteStarters(page);
        ASSERT_NE(view, nullptr);
        // A subcategory's row gives no product, so null is ruled out before the part number is
        // read.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (TkxProduct *product = page->GetRowProduct(page->ProductsGrid()->SourceRow(row));
                product && product->PartNumber == u"CV-TH4"_s)
                view->setCurrentIndex(view->model()->index(row, 0));
        // Lets pending work run while the other look is still on; after the block it would run in
        // the screen skin.
        QApplication::processEvents();
    }
    Save(u"product-summary-after-a-change-of-look"_s);
    ExpectShown<TProductSummaryFrame>(m_form.get());
}

// A topic's posts in korv's forums page, then a reply being written.
TEST_F(KorvFormsScreens, ForumTopicAndReply)
{
    auto *page = ShowPage<TForumsPage>(u"forums"_s);
    ASSERT_NE(page, nullptr);
    TkxForum *forum = nullptr;
    TkxForumCategoryList &categories = BrowserState()->GetForumStructure()->Categories();
    // Both loops also test `forum`, so the search ends with the first match, in whichever category
    // it is.
    for (int c = 0; c < categories.GetCount() && !forum; ++c)
        for (int f = 0; f < categories.GetItem(c)->Forums().GetCount() && !forum; ++f)
            if (categories.GetItem(c)->Forums().GetItem(f)->ForumId() == 31)
                forum = categories.GetItem(c)->Forums().GetItem(f);
    ASSERT_NE(forum, nullptr);
    page->ShowForum(forum);
    const int index = forum->Topics().IndexOfTopicId(31001);
    // A topic that is not in the list gives a negative index, which must not reach GetItem.
    ASSERT_GE(index, 0);
    page->ForumTopicsFrame()->ShowTopicThreads(forum->Topics().GetItem(index));
    Save(u"forum-topic"_s);
    ExpectShown<TThreadFrame>(page);
    // front() on an empty container is undefined, so the posts are checked before the first one's
    // reply button is clicked.
    ASSERT_FALSE(page->ForumTopicsFrame()->ThreadFrames().empty());
    QTest::mouseClick(page->ForumTopicsFrame()->ThreadFrames().front()->ReplyButton(), Qt::LeftButton);
    Save(u"forum-reply"_s);
    ExpectShown<TForumPostFrame>(page);
}

// The options dialog's topics, each topic's page, and a topic under the
// pointer (its face drawn).
TEST_F(KorvFormsScreens, Options)
{
    // The pointer is moved in `inside`, that is, once the dialog is visible and before Save, so
    // the picture has the topic's hover look.
    SaveDialog<TOptionsForm>([this] { Trigger("OptionsAction"); }, u"options-topics"_s,
                             [](TOptionsForm *form) {
                                 auto *link = form->findChild<QCommandLinkButton *>(u"UnitPanel"_s);
                                 QTest::mouseMove(link, link->rect().center());
                                 QTest::qWait(300);
                             });
    // Makes the function SaveDialog runs for one topic. Only the pointer to the name is captured,
    // which holds because the names passed are string literals.
    const auto open = [this](const char *panel) {
        return [this, panel] {
            // The topic is chosen once the dialog is up, however long it takes.
            QTimer choose;
            // Trigger blocks while the dialog is up, so the click comes from a timer running in
            // the dialog's loop. The timer is local and ends when the dialog has closed and
            // Trigger returns.
            choose.setInterval(100);
            QObject::connect(&choose, &QTimer::timeout, [&choose, panel] {
                QWidget *dialog = QApplication::activeModalWidget();
                // The cast gives null for a null pointer too, so isVisible() is not called without
                // a dialog.
                if (!qobject_cast<TOptionsForm *>(dialog) || !dialog->isVisible())
                    return;
                auto *link = dialog->findChild<QCommandLinkButton *>(QString::fromLatin1(panel));
                if (!link || !link->isVisible())
                    return;
                // Stopped before the click, so that the topic is chosen only once.
                choose.stop();
                link->click();
            });
            choose.start();
            Trigger("OptionsAction");
        };
    };
    // The class looked for is the topic's frame, which is not visible until the click above has
    // opened it; SaveDialog then closes the whole options dialog, and the next call opens it anew.
    SaveDialog<TIntegrationOptionsFrame>(open("IntegrationPanel"), u"options-integration"_s);
    SaveDialog<TFolderOptionsFrame>(open("FolderPanel"), u"options-folders"_s);
    SaveDialog<TInterfaceOptionsFrame>(open("InterfacePanel"), u"options-interface"_s,
                                       [](TInterfaceOptionsFrame *frame) {
                                           auto *link = frame->findChild<QCommandLinkButton *>(u"GridPanel"_s);
                                           QTest::mouseMove(link, link->rect().center());
                                           QTest::qWait(300);
                                       });
    SaveDialog<TUnitOptionsFrame>(open("UnitPanel"), u"options-units"_s);
    SaveDialog<TConnectionOptionsFrame>(open("ConnectionPanel"), u"options-connection"_s);
    SaveDialog<TProductOptionsFrame>(open("ProductPanel"), u"options-products"_s);
}

// The vehicle's page on each kind of node of its category tree.
TEST_F(KorvFormsScreens, VehicleInfoSheets)
{
    // The vehicle is chosen before the page opens, as the sheets below are about it.
    BrowserState()->ShowVehicle(101);
    auto *info = m_form->OpenPage<TInfoPage>();
    ASSERT_NE(info, nullptr);
    const auto show = [&](const TInfoNode &node, const QString &name) {
        // Stands in for a selection in the tree: the page asks this source for its node. The node
        // is captured by value, because the argument is a temporary that is gone once show()
        // returns.
        InfoNodeSource() = [node] { return std::optional<TInfoNode>(node); };
        info->ShowSelectedNode();
        Save(name);
    };
    show({TInfoNodeKind::AttributeCategory, nullptr, {u"Vehicle Information"_s, u"Remote Start & Security"_s}, {0, {1}}},
         u"info-attributes"_s);
    show({TInfoNodeKind::DocumentCategory, BrowserState()->GetDocumentCategories()->FindById(1),
          {u"Technical Diagrams"_s}, {}},
         u"info-documents"_s);
    ExpectShown<TDocumentsInfoFrame>(m_form.get());
    show({TInfoNodeKind::ProductCategory, BrowserState()->GetProductCategories()->FindById(11), {u"Products"_s}, {}},
         u"info-products"_s);
    ExpectShown<TProductsInfoFrame>(m_form.get());
    show({TInfoNodeKind::MyInstalls, nullptr, {u"My Installs"_s}, {}}, u"info-installs"_s);
    ExpectShown<TInstallsInfoSheet, TInstallsInfoFrame>(m_form.get());
    show({TInfoNodeKind::InstallerForums, nullptr, {u"Installer Forums"_s}, {}}, u"info-forums"_s);
    ExpectShown<TCommunityInfoFrame, TPageInfoSheet>(m_form.get());
    // The source is not part of the window, so it is emptied here; otherwise it would keep giving
    // the last node after this case.
    InfoNodeSource() = {};
}

// The panels and dialogs the window's actions open, and the windows of
// korv's start.
TEST_F(KorvFormsScreens, ActionsDialogs)
{
    SaveDialog<TAboutForm>([this] { Trigger("AboutAction"); }, u"about"_s);
    SaveDialog<TSystemInfoForm>([this] { TSystemInfoForm::Show()(m_form.get()); }, u"system-info"_s);
    {
        // Shown with show(), it has no loop of its own and needs no SaveDialog. The block destroys
        // it, so it does not lie over the pictures that follow.
        TSplashForm splash;
        splash.show();
        Save(u"splash"_s);
        ExpectShown<TSplashForm>(&splash);
    }
    SaveDialog<TPaymentReportSettingsForm>([this] { Trigger("PaymentReportAction"); }, u"payment-report"_s);
    SaveDialog<TTransactionReportSettingsForm>([this] { Trigger("TransactionReportAction"); },
                                               u"transaction-report"_s);
    SaveDialog<TNPDReportForm>([this] { Trigger("NpdReportAction"); }, u"npd-report"_s);
    // The wizard asks before it is cancelled.
    m_answer = mrYes;
    SaveDialog<TUpdatesForm>([this] { Trigger("UpdatesAction"); }, u"updates"_s);
    // Back to the plain answer, so that the Yes holds for the wizard alone.
    m_answer = mrOk;
    {
        TLoginForm login(m_form.get());
        login.show();
        Save(u"login"_s);
        ExpectShown<TLoginForm>(&login);
    }
    // The log opens inside the main window, so Save is enough and there is nothing to close.
    m_form->Action(u"LogAction"_s)->trigger();
    Save(u"log"_s);
    ExpectShown<TLogFrame>(m_form.get());
    m_form->ShowTranslatePanel();
    Save(u"translate"_s);
    ExpectShown<TTranslateFrame>(m_form.get());
}

} // namespace
} // namespace korv::test
