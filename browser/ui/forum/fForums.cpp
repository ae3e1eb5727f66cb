/*
 * Runs a page with a search bar over two sheets: a grid of one category's forums, and an embedded
 * topics frame for a forum's topics or the hits of a search. ShowForumCategory and ShowForum each
 * set their own current pointer and clear the other, while a search leaves both alone, so
 * CancelSearch knows what to show again. The page owns the search results and the topics frame
 * only gets a raw pointer to them. Changes of sheet, here or inside the topics frame, end in
 * SheetChanged, and changes of box or list end in UpdateSearchAction.
 */
#include "fForums.h"

#include "CrashReporter.h"
#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "fForumTopics.h"
#include "kxForumStructure.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uApplicationWindow.h"
#include "qelSettings.h"
#include "uBrowserState.h"
#include "uGridViews.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

namespace {

// Holds a forum's index within its category on the row's first item. It travels with the item, so
// it still finds the forum when rows are shown in another order.
constexpr int ForumIndexRole = Qt::UserRole + 3;
const QString SearchPrompt = QStringLiteral("Enter Text to Search");

// Keys under which a grid's layout is loaded and saved. Both directions must use the same name,
// revision and setting; the word is needed for loading only.
struct TGridLayoutName {
    const char *name, *word, *revision, *setting;
};
const TGridLayoutName ForumsLayout{"Forums", "forum", "{68A50429-B02D-4E45-BA23-767CC08AFD10}", "ForumsViewRevision"};
const TGridLayoutName TopicsLayout{"Topics", "topic", "{AAF6F898-2EF0-4CAF-8FAA-B32794D72856}", "TopicsViewRevision"};

} // namespace

// One hook for all pages, returned by reference so that a caller can assign it. It starts empty,
// and a call that returns false means the node was not opened, so the page shows the forum itself.
std::function<bool(TkxForum *forum)> &TForumsPage::OpenForumNode()
{
    static std::function<bool(TkxForum *)> hook;
    return hook;
}

TForumsPage::TForumsPage(QWidget *owner) : TBasePage(owner)
{
    setObjectName(QStringLiteral("ForumsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_searchPanel = new QFrame(this);
    m_searchPanel->setObjectName(QStringLiteral("SearchPanel"));
    m_searchPanel->setFixedHeight(29);
    auto *bar = new QHBoxLayout(m_searchPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    m_newTopicButton = new QPushButton(Images16().Icon(73), QStringLiteral("New Topic"), m_searchPanel);
    m_newTopicButton->setObjectName(QStringLiteral("NewTopicButton"));
    m_newTopicButton->hide();
    bar->addWidget(m_newTopicButton);
    bar->addStretch();
    m_searchEdit = new QLineEdit(m_searchPanel);
    m_searchEdit->setObjectName(QStringLiteral("SearchEdit"));
    m_searchEdit->setPlaceholderText(SearchPrompt);
    m_searchEdit->setMinimumWidth(200);
    m_searchEdit->installEventFilter(this);
    bar->addWidget(m_searchEdit);
    // One action serves both to search and to cancel. The button takes its text, icon and enabled
    // state from it, so only the action has to be updated.
    m_searchAction = new QAction(QStringLiteral("Search"), this);
    m_searchAction->setObjectName(QStringLiteral("SearchAction"));
    m_searchButton = new QToolButton(m_searchPanel);
    m_searchButton->setObjectName(QStringLiteral("SearchButton"));
    m_searchButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_searchButton->setDefaultAction(m_searchAction);
    bar->addWidget(m_searchButton);
    layout->addWidget(m_searchPanel);

    m_pageControl = new QStackedWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_forumsSheet = new QWidget(m_pageControl);
    m_forumsSheet->setObjectName(QStringLiteral("ForumsSheet"));
    auto *forumsLayout = new QVBoxLayout(m_forumsSheet);
    forumsLayout->setContentsMargins(0, 0, 0, 0);
    m_forumsModel = new QStandardItemModel(0, ColumnCount, this);
    // The order must match TColumn, and there must be ColumnCount entries, because the loop below
    // indexes this array by column.
    const char *captions[] = {"Forum", "Description", "Number of Topics", "Number of Posts", "Locked"};
    for (int c = 0; c < ColumnCount; ++c)
        m_forumsModel->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(captions[c]));
    m_forumsView = new DataGrid(m_forumsSheet);
    m_forumsView->setObjectName(QStringLiteral("ForumsView"));
    m_forumsView->SetModel(m_forumsModel);
    ApplyGridViewDefaults(m_forumsView, false);
    m_forumsView->SetRowSelect(true);
    m_forumsView->SetColumnWidth(ForumColumn, 220);
    m_forumsView->SetColumnWidth(DescriptionColumn, 320);
    // The description shows as a line under each forum.
    m_forumsView->SetPreviewColumn(DescriptionColumn);
    (new TGridHighlightDelegate(m_forumsView))->SetRightEdgeLines(true);
    forumsLayout->addWidget(m_forumsView);
    m_pageControl->addWidget(m_forumsSheet);

    m_topicsSheet = new QWidget(m_pageControl);
    m_topicsSheet->setObjectName(QStringLiteral("TopicsSheet"));
    auto *topicsLayout = new QVBoxLayout(m_topicsSheet);
    topicsLayout->setContentsMargins(0, 0, 0, 0);
    m_forumTopicsFrame = new TForumTopicsFrame(m_topicsSheet);
    topicsLayout->addWidget(m_forumTopicsFrame);
    m_pageControl->addWidget(m_topicsSheet);
    layout->addWidget(m_pageControl, 1);

    connect(m_newTopicButton, &QPushButton::clicked, this, [this] { m_forumTopicsFrame->NewTopic(m_currentForum); });
    connect(m_searchAction, &QAction::triggered, this, [this] {
        // Text typed since the last search starts a new one. Without any, the action is enabled
        // only because results are showing, so it takes them away.
        CrashReporter::Instance().Guard([this] { m_termTyped ? RunSearch() : CancelSearch(); });
    });
    // textEdited reports the user's typing but not setText or clear, so the resets made in code do
    // not count as a typed term.
    connect(m_searchEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        SetSearchColor(palette().color(QPalette::WindowText));
        if (!text.isEmpty())
            m_termTyped = true;
        UpdateSearchAction();
    });
    connect(m_forumTopicsFrame, &TForumTopicsFrame::PageChanged, this, [this] { SheetChanged(); });
    connect(m_forumsView->View(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view's row may differ from the model's, so it is mapped back first; a negative
        // result means there is no data row behind it.
        const int source = m_forumsView->SourceRow(index.row());
        if (source < 0 || !m_currentCategory)
            return;
        const int forum = m_forumsModel->item(source, ForumColumn)->data(ForumIndexRole).toInt();
        if (forum < 0 || forum >= m_currentCategory->Forums().GetCount())
            return;
        // The forum is fetched before the hook runs, as the hook may come back through ShowForum,
        // which clears m_currentCategory.
        TkxForum *item = m_currentCategory->Forums().GetItem(forum);
        CrashReporter::Instance().Guard([this, item] {
            if (!OpenForumNode() || !OpenForumNode()(item))
                ShowForum(item);
        });
    });
    UpdateSearchAction();
}

TForumsPage::~TForumsPage() = default;

// Refills the grid only when the category differs from the current one. A null category leaves the
// grid empty. Going through ShowForum clears the current category, so coming back from a forum
// always rebuilds the rows.
void TForumsPage::ShowForumCategory(TkxForumCategory *category)
{
    m_newTopicButton->hide();
    m_currentForum = nullptr;
    ResetSearchBox();
    m_searchResults.reset();
    if (category != m_currentCategory) {
        m_currentCategory = category;
        BusyCursorScope busy;
        m_forumsModel->removeRows(0, m_forumsModel->rowCount());
        for (int i = 0; category && i < category->Forums().GetCount(); ++i) {
            const TkxForum *forum = category->Forums().GetItem(i);
            auto *name = new QStandardItem(forum->Forum);
            name->setData(i, ForumIndexRole);
            name->setData(Images16().Icon(forum->Locked ? 69 : 37), Qt::DecorationRole);
            auto *topics = new QStandardItem;
            // The counter goes in as a value and not as text, so that numbers sort as numbers, 9
            // before 10.
            topics->setData(forum->NumTopics, Qt::DisplayRole);
            auto *posts = new QStandardItem;
            posts->setData(forum->NumPosts, Qt::DisplayRole);
            auto *locked = new QStandardItem;
            // Only the check state is set and the item is not made checkable, so the user sees the
            // box but can't toggle it.
            locked->setData(forum->Locked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            m_forumsModel->appendRow({name, new QStandardItem(forum->Description), topics, posts, locked});
        }
        FocusFirstDataRow(m_forumsView);
    }
    ShowSheet(m_forumsSheet);
    SetGridWatermark(m_forumsView, 11);
    UpdateSearchAction();
}

void TForumsPage::ShowForum(TkxForum *forum)
{
    m_newTopicButton->show();
    m_currentCategory = nullptr;
    ResetSearchBox();
    m_searchResults.reset();
    // The second test catches the same forum with another list on screen, as after a search: the
    // forum is unchanged, yet its topics must replace the results. Showing the forum whose topics
    // are already listed neither loads nor refreshes anything.
    if (forum != m_currentForum || m_forumTopicsFrame->TopicList() != (forum ? &forum->Topics() : nullptr)) {
        m_currentForum = forum;
        // A forum shown again shows the service's counters of now.
        if (forum && forum->Topics().GetCount() == 0)
            forum->Topics().Load();
        else if (forum)
            forum->Topics().Refresh();
        m_forumTopicsFrame->ShowForumTopics(forum);
    }
    ShowSheet(m_topicsSheet);
    UpdateSearchAction();
}

// Activates the topics frame only on a real switch to its sheet. SheetChanged runs in either case,
// since the sheet inside the topics frame may matter even when this one stays.
void TForumsPage::ShowSheet(QWidget *sheet)
{
    if (m_pageControl->currentWidget() == sheet) {
        SheetChanged();
        return;
    }
    m_pageControl->setCurrentWidget(sheet);
    if (sheet == m_topicsSheet)
        m_forumTopicsFrame->PageActivated();
    SheetChanged();
}

void TForumsPage::SheetChanged()
{
    if (m_pageControl->currentWidget() == m_forumsSheet)
        SetGridWatermark(m_forumsView, 11);
    // The topics frame has its own sheets, so the post editor shows only if both levels are on the
    // right one. The search bar is hidden meanwhile.
    const bool editing = m_pageControl->currentWidget() == m_topicsSheet &&
                         m_forumTopicsFrame->PageControl()->currentWidget() == m_forumTopicsFrame->TopicPostSheet();
    m_searchPanel->setVisible(!editing);
}

void TForumsPage::PageActivated()
{
    TBasePage::PageActivated();
    if (IApplicationWindow *window = ApplicationWindow())
        window->SetActiveNavigationGroup(QStringLiteral("CommunityGroup"));
    if (m_pageControl->currentWidget() == m_forumsSheet)
        SetGridWatermark(m_forumsView, 11);
    else
        m_forumTopicsFrame->PageActivated();
}

void TForumsPage::ApplySettings()
{
    IApplicationServices *data = ApplicationServices();
    const bool advanced = data && AdvancedGridsSetting.Get(*data->GetSettings());
    for (DataGrid *grid : {m_forumsView, m_forumTopicsFrame->TopicsView()}) {
        SetGridCustomization(grid, advanced);
        SetGridPopupMenuEnabled(grid, advanced);
    }
}

void TForumsPage::LoadLayout()
{
    TBasePage::LoadLayout();
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    // The embedded topics grid is stored by this page together with its own grid, so SaveLayout
    // must go through the same pairs.
    for (const auto &[grid, names] : {std::pair{m_forumsView, ForumsLayout},
                                      std::pair{m_forumTopicsFrame->TopicsView(), TopicsLayout}})
        data->LoadGridLayout(grid, QLatin1String(names.name), QLatin1String(names.word),
                             QLatin1String(names.revision), QLatin1String(names.setting));
}

void TForumsPage::SaveLayout()
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    for (const auto &[grid, names] : {std::pair{m_forumsView, ForumsLayout},
                                      std::pair{m_forumTopicsFrame->TopicsView(), TopicsLayout}})
        data->SaveGridLayout(grid, QLatin1String(names.name), QLatin1String(names.revision),
                             QLatin1String(names.setting));
}

void TForumsPage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    // Replaces the constructor's fixed height once the font is known. An edit that wants 22 pixels
    // gives a bar of 30, of which the bar's margins take 4.
    m_searchPanel->setFixedHeight(m_searchEdit->sizeHint().height() + 8);
}

void TForumsPage::Search()
{
    TBasePage::Search();
    m_searchEdit->setFocus();
}

void TForumsPage::SetSearchColor(const QColor &color)
{
    KeepTextReadable(m_searchEdit, color);
}

void TForumsPage::UpdateSearchAction()
{
    // Results must exist before the pointers are compared: with no results and no list in the
    // frame both would be null and count as equal.
    const bool resultsShown = m_searchResults && m_forumTopicsFrame->TopicList() == m_searchResults.get();
    m_searchAction->setEnabled(m_termTyped || resultsShown);
    // After a search for "Dragon", the text "dragon " still offers Cancel, because case and outer
    // blanks are ignored, while "drag" offers Search.
    const bool cancel =
        resultsShown && m_searchEdit->text().trimmed().compare(m_searchText, Qt::CaseInsensitive) == 0;
    m_searchAction->setText(cancel ? QStringLiteral("Cancel") : QStringLiteral("Search"));
    m_searchAction->setToolTip(cancel ? QStringLiteral("Cancel Search") : QStringLiteral("Search for Term"));
    m_searchAction->setIcon(Images16().Icon(cancel ? 64 : 74));
}

void TForumsPage::RunSearch()
{
    TBrowserState *data = BrowserState();
    if (!data)
        return;
    m_searchText = m_searchEdit->text().trimmed();
    // Frees the old results before the new search starts; the assignment alone would keep both
    // lists in memory until the search returned.
    m_searchResults.reset();
    m_searchResults = data->GetForumStructure()->SearchTopics(m_searchText);
    m_forumTopicsFrame->ShowTopicList(m_searchResults.get(), m_searchText);
    // The colour tells the outcome: red for no topics, blue for some. The next edit or reset
    // restores the normal text colour.
    SetSearchColor(m_forumTopicsFrame->TopicsModel()->rowCount() == 0 ? Qt::red : Qt::blue);
    m_termTyped = false;
    ShowSheet(m_topicsSheet);
    UpdateSearchAction();
}

void TForumsPage::CancelSearch()
{
    m_searchText.clear();
    m_searchEdit->clear();
    SetSearchColor(palette().color(QPalette::WindowText));
    m_termTyped = false;
    // Disabling drops the focus, so the grey prompt shows.
    m_searchEdit->setEnabled(false);
    m_searchEdit->setEnabled(true);
    // The current pointer is cleared before the call, since ShowForum and ShowForumCategory skip
    // the refill for what they take as already shown. The local copy keeps the target, and the
    // called method also drops the results.
    if (TkxForum *forum = m_currentForum) {
        m_currentForum = nullptr;
        ShowForum(forum);
    } else if (TkxForumCategory *category = m_currentCategory) {
        m_currentCategory = nullptr;
        ShowForumCategory(category);
    }
    UpdateSearchAction();
}

// Leaves the search action as it is. Both callers change the list afterwards and then call
// UpdateSearchAction, which needs the final list to decide.
void TForumsPage::ResetSearchBox()
{
    m_searchText.clear();
    m_searchEdit->clear();
    SetSearchColor(palette().color(QPalette::WindowText));
    m_termTyped = false;
}

bool TForumsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchEdit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter in the box always means search, never cancel. The key is consumed even while
            // the action is disabled.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_searchAction->isEnabled())
                    CrashReporter::Instance().Guard([this] { RunSearch(); });
                return true;
            }
            // The press is swallowed so that nothing else reacts to Escape; the cancel itself
            // waits for the release below.
            if (key == Qt::Key_Escape)
                return true;
        } else if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            CrashReporter::Instance().Guard([this] { CancelSearch(); });
            m_searchEdit->clear();
            // CancelSearch disables the box for a moment and so loses the focus, which is given
            // back here for further typing.
            m_searchEdit->setFocus();
            return true;
        }
    }
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
