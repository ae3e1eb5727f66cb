/*
 * Ties the browser's pages, category frames, dialogs and actions together. RegisterBrowserUi is
 * the entry: it registers the state dialogs, pages, sheets and navigation group, and installs the
 * callbacks through which frames and pages reach one another. Those callbacks look up the main
 * form and the frames when they run, not when they are installed, so they can be set before there
 * is a window. A category opened on a page is selected in the frame's tree when it has a node
 * there, and shown on the page directly otherwise.
 */
#include "BrowserUi.h"

#include "MainFormTables.h"
#include "fAbout.h"
#include "fBrowse.h"
#include "fCatalogCategories.h"
#include "fCommunityInfo.h"
#include "fDocuments.h"
#include "fDocumentsInfo.h"
#include "fForums.h"
#include "fHome.h"
#include "fInfo.h"
#include "fInstallCategories.h"
#include "fInstalls.h"
#include "fInstallsInfo.h"
#include "fMain.h"
#include "fManufacturers.h"
#include "fPreview.h"
#include "fProductDetails.h"
#include "fProducts.h"
#include "fProductsInfo.h"
#include "fSelect.h"
#include "fTranslate.h"
#include "fVehicleCategories.h"
#include "fAddFavorite.h"
#include "uApplicationServices.h"
#include "uApplicationWindow.h"
#include "uBrowserFrames.h"
#include "uBrowserState.h"
#include "uInfoSheets.h"
#include "widgets/MessageBox.h"

#include <QPointer>
#include <QTimer>

namespace korv {
namespace {

// Null when there is no main form or its frame is of another type, so callers must test the
// result.
TVehicleCategoriesFrame *VehicleFrame()
{
    TMainForm *form = MainForm();
    return form ? qobject_cast<TVehicleCategoriesFrame *>(form->VehicleCategoriesFrame()) : nullptr;
}

// The information page's view of the vehicle tree's selected node: the
// category tree's, else the common-installs tree's.
std::optional<TInfoNode> SelectedVehicleNode()
{
    TVehicleCategoriesFrame *frame = VehicleFrame();
    if (!frame)
        return std::nullopt;
    int treeIndex = 0;
    TCategoryTree *tree = frame->CategoryTree();
    TCategoryNode *node = tree->SelectedNode();
    // A node selected in the category tree wins; the common-installs tree is asked only when there
    // is none. That tree may be missing, but once a node is found `tree` is the one that holds it,
    // which the loop over the selection relies on.
    if (!node) {
        treeIndex = 1;
        tree = frame->CommonInstallsTree();
        node = tree ? tree->SelectedNode() : nullptr;
    }
    if (!node)
        return std::nullopt;
    TInfoNode info;
    const TNodeData &data = node->Data;
    switch (data.Kind()) {
    case TNodeKind::Tabular: info.Kind = TInfoNodeKind::Tabular; break;
    case TNodeKind::CommonInstall: info.Kind = TInfoNodeKind::CommonInstall; break;
    case TNodeKind::AttributeCategory:
        info.Kind = TInfoNodeKind::AttributeCategory;
        info.Data = data.AttributeCategory();
        break;
    case TNodeKind::DocumentCategory:
        info.Kind = TInfoNodeKind::DocumentCategory;
        info.Data = data.DocumentCategory();
        break;
    case TNodeKind::ProductCategory:
        info.Kind = TInfoNodeKind::ProductCategory;
        info.Data = data.ProductCategory();
        break;
    case TNodeKind::Topic:
        info.Kind = TInfoNodeKind::Topic;
        info.Data = data.Topic();
        break;
    default:
        // These nodes are known by identity with the frame's own, not by kind. Direct children of
        // My Installs count as it does; deeper ones, and other unlisted nodes, keep the default
        // kind.
        if (node == frame->MyInstallsNode() || (node->parent() && node->parent() == frame->MyInstallsNode()))
            info.Kind = TInfoNodeKind::MyInstalls;
        else if (node == frame->InstallerForumsNode())
            info.Kind = TInfoNodeKind::InstallerForums;
        break;
    }
    // Climbing to the root while prepending puts the root's text first and the node's own last.
    for (QTreeWidgetItem *item = node; item; item = item->parent())
        info.Path.prepend(item->text(0));
    info.Selection.Tree = treeIndex;
    // The whole selection is recorded by serial, along with the tree's index, while kind and data
    // above describe one node; items that are no category node are left out.
    for (QTreeWidgetItem *item : tree->selectedItems())
        if (TCategoryNode *selected = TCategoryNode::Of(item))
            info.Selection.Serials.append(int(selected->Serial()));
    return info;
}

// The category frames show what their nodes open on the pages, and the
// pages open their category rows through the frames' trees, so that the
// tree's selection always names what a page shows.
void ConnectFramesToPages()
{
    InfoNodeSource() = SelectedVehicleNode;
    TProductCategoriesFrame::ShowCategoryOnPage() = [](TkxProductCategory *category, bool open) {
        TMainForm *form = MainForm();
        if (!form)
            return;
        // With `open` false only a products page that already exists is updated; true asks the
        // form to open one.
        auto *page = open ? form->OpenPage<TProductsPage>()
                          : qobject_cast<TProductsPage *>(form->FindPage(&TProductsPage::staticMetaObject));
        if (page)
            page->ShowCategory(category, -1);
    };
    // Selecting the node keeps tree and page in step; the direct call covers a category that has
    // no node in the tree or a frame that is not there.
    ProductPageSeams().OpenCategory = [](TkxProductCategory *category) {
        TProductCategoriesFrame *frame = ProductCategoriesFrame();
        if (frame && frame->FindNodeByData(TNodeData::Of(category)))
            frame->SelectNodeByData(TNodeData::Of(category), true);
        else
            TProductCategoriesFrame::ShowCategoryOnPage()(category, true);
    };
    TDocumentCategoriesFrame::ShowCategoryOnPage() = [](TkxDocumentCategory *category) {
        if (TMainForm *form = MainForm())
            if (auto *page = form->OpenPage<TDocumentsPage>())
                page->ShowCategory(category, -1);
    };
    DocumentCategoryOpener() = [](TkxDocumentCategory *category) {
        TDocumentCategoriesFrame *frame = DocumentCategoriesFrame();
        if (frame && frame->FindNodeByData(TNodeData::Of(category)))
            frame->SelectNodeByData(TNodeData::Of(category), true);
        else
            TDocumentCategoriesFrame::ShowCategoryOnPage()(category);
    };
    DocumentPreviewer() = [](const QString &path) { PreviewDocument(path); };
    TCommunityCategoriesFrame::ShowForumCategoryOnPage() = [](TkxForumCategory *category) {
        if (TMainForm *form = MainForm())
            if (auto *page = form->OpenPage<TForumsPage>())
                page->ShowForumCategory(category);
    };
    TCommunityCategoriesFrame::ShowForumOnPage() = [](TkxForum *forum) {
        if (TMainForm *form = MainForm())
            if (auto *page = form->OpenPage<TForumsPage>())
                page->ShowForum(forum);
    };
    // False tells the caller that the tree has no node for the forum and nothing was selected,
    // where the category openers above show the page themselves.
    TForumsPage::OpenForumNode() = [](TkxForum *forum) {
        TCommunityCategoriesFrame *frame = CommunityCategoriesFrame();
        if (!frame || !frame->FindNodeByData(TNodeData::Of(forum)))
            return false;
        frame->SelectNodeByData(TNodeData::Of(forum), true);
        return true;
    };
}

// The custom installs page follows the install category frame's nodes; the
// vehicle page's Installs sheet shows the current vehicle's projects.
void ConnectCustomInstalls()
{
    TInstallCategoriesFrame::ShowOnPage() = [](const TInstallsPageRequest &request) {
        TMainForm *form = MainForm();
        auto *page = form ? form->OpenPage<TInstallsPage>() : nullptr;
        if (!page)
            return;
        // Project and VehicleFolder read only the path, Year only the year, and OtherFolders
        // neither.
        switch (request.What) {
        case TInstallsPageRequest::Kind::Project: page->ShowProject(request.Path); break;
        case TInstallsPageRequest::Kind::VehicleFolder: page->ShowVehicleFolder(request.Path); break;
        case TInstallsPageRequest::Kind::Year: page->ShowYear(request.Year); break;
        case TInstallsPageRequest::Kind::OtherFolders: page->ShowOtherFolders(); break;
        }
    };
    TInstallCategoriesFrame::CloseInstallsPage() = [] {
        TMainForm *form = MainForm();
        // The timer runs later from the event loop, when the page may be gone: the QPointer then
        // reads null, and a page destroyed first also cancels the call as its context object.
        QPointer<TBasePage> page = form ? form->FindPage(&TInstallsPage::staticMetaObject) : nullptr;
        if (!page)
            return;
        // The page's own frame may have deleted the last project: the tab
        // closes once that click is over.
        QTimer::singleShot(0, page, [page] {
            // The window is looked up again because it too may have gone in the meantime; a page
            // without a tab sheet is left alone.
            TMainForm *window = MainForm();
            if (window && page && page->TabSheet())
                window->CloseTab(page->TabSheet());
        });
    };
    RegisterInfoSheet(TInfoPage::InstallsTab, [](QWidget *parent) { return new TInstallsInfoSheet(parent); });
}

// What the vehicle state shows, in the program's windows.
class TBrowserStateDialogs : public IBrowserStatePrompts {
public:
    void CachedStructureError(const QString &text) override
    {
        if (IApplicationServices *services = ApplicationServices())
            services->ShowAlert(9, text, QString());
    }
    void Information(const QString &text) override
    {
        ShowMessageBox(MessageKind::Information, text, ApplicationPopupParent());
    }
    void Warning(const QString &text) override
    {
        ShowMessageBox(MessageKind::Warning, text, ApplicationPopupParent());
    }
    std::optional<QString> AskFavoriteName(const QString &proposed) override
    {
        TAddFavoriteForm form(ApplicationPopupParent());
        form.SetFavoriteName(proposed);
        // Cancelling gives nullopt, which the caller can tell from an accepted but empty name.
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.FavoriteName();
    }
    void VehicleShown() override
    {
        // The name must match the group that RegisterBrowserUi registers.
        if (IApplicationWindow *window = ApplicationWindow())
            window->SetActiveNavigationGroup(QStringLiteral("VehiclesGroup"));
    }
};

} // namespace

void RegisterBrowserStateUi()
{
    // Static because RegisterBrowserState is handed its address: a local object would be gone on
    // return. A second call passes the same object.
    static TBrowserStateDialogs dialogs;
    RegisterBrowserState(&dialogs);
}

void RegisterBrowserUi()
{
    RegisterBrowserStateUi();
    RegisterPage<THomePage>(QStringLiteral("KORV Home"), 20);
    RegisterPage<TPreviewPage>(QStringLiteral("Document Preview"), 47);
    RegisterPage<TSelectPage>(QStringLiteral("Vehicle Selection"), 21);
    RegisterPage<TBrowsePage>(QStringLiteral("Vehicle Browse"), 22);
    RegisterPage<TInfoPage>(QStringLiteral("Vehicle Information"), 34);
    // The documents, products and community sheets are registered by their factories here; the
    // installs sheet comes with ConnectCustomInstalls.
    RegisterInfoSheet(TInfoPage::DocumentsTab, &TDocumentsInfoFrame::CreateSheet);
    RegisterInfoSheet(TInfoPage::ProductsTab, &TProductsInfoFrame::CreateSheet);
    RegisterInfoSheet(TInfoPage::CommunityTab, &TCommunityInfoFrame::CreateSheet);
    RegisterAttributeSheets();
    RegisterCategoryFrames();
    RegisterNavigationGroup({400, QStringLiteral("VehiclesGroup"), QStringLiteral("Vehicles"), 34,
                             &TVehicleCategoriesFrame::staticMetaObject, {}});
    RegisterPage<TDocumentsPage>(QStringLiteral("Document Browse"), 23);
    RegisterPage<TProductsPage>(QStringLiteral("Product Browse"), 45);
    RegisterManufacturersPage();
    RegisterPage<TForumsPage>(QStringLiteral("Community Forums"), 48);
    RegisterPage<TInstallsPage>(QStringLiteral("Custom Installs"), 47);
    ConnectCustomInstalls();
    UseProductDetailsFrame();
    ConnectFramesToPages();
    RegisterTranslateFrame([](TMainForm *, QWidget *parent) { return new TTranslateFrame(parent); });
    RegisterActionHandler({QStringLiteral("TranslationAction"), [](TMainForm *form) { form->ToggleTranslatePanel(); }});
    RegisterActionHandler({QStringLiteral("AboutAction"), [](TMainForm *form) {
                               // The form lives on the stack: exec blocks until it is closed, and
                               // it is destroyed right after.
                               TAboutForm about(form);
                               about.exec();
                           }});
}

// The three slots belong together: the details view is passed around as a plain QWidget and the
// casts below are unchecked, so ShowProduct and UpdateDetailsAppearance may only be given a widget
// that CreateDetails made. Replacing CreateDetails alone would break the other two.
void UseProductDetailsFrame()
{
    TProductPageSeams &seams = ProductPageSeams();
    seams.CreateDetails = [](QWidget *parent) -> QWidget * { return new TProductDetailsFrame(parent); };
    seams.ShowProduct = [](QWidget *details, TkxProduct *product) {
        static_cast<TProductDetailsFrame *>(details)->ShowProduct(product);
    };
    seams.UpdateDetailsAppearance = [](QWidget *details) {
        static_cast<TProductDetailsFrame *>(details)->UpdateAppearance();
    };
}

} // namespace korv
