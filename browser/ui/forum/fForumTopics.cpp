/*
 * Shows a list of topics above the posts of the focused one, with the post editor on a second
 * sheet. ShowTopicList fills the grid from a list it does not own; each row keeps its topic's
 * index in that list, and TopicFocused uses it to find the topic and rebuild the post frames. A
 * post sent from the editor comes back as a message to m_receiver, which adds a post frame or a
 * topic row. The frame keeps plain pointers to the list, the forum and the topic, so they must
 * outlive their display. Sheets change through ShowSheet, which also informs derived frames.
 */
#include "fForumTopics.h"

#include "CrashReporter.h"
#include "DateTime.h"
#include "GridHighlightDelegate.h"
#include "GridViewDefaults.h"
#include "fForumPost.h"
#include "fThread.h"
#include "kxCommon_Intf.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uForumPost.h"
#include "uGridViews.h"
#include "uProgramTitle.h"
#include "uSettingKeys.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

namespace {

// Cells carry their sort value under SortRole, apart from the displayed text, and the grid is told
// to use that role for values. The other two roles are set on the subject cell only.
constexpr int SortRole = Qt::UserRole + 2;
constexpr int TopicIndexRole = Qt::UserRole + 3;
constexpr int TopicIconRole = Qt::UserRole + 4;

const TSettingKey<bool> ForumAlertSetting{u"ForumAlert", true};

// A date of the service ("m/d/yyyy" and a time) for the grid: read as a
// date, shown and sorted as the grid shows dates; a text that is no such
// date shows and sorts as it came.
QStandardItem *DateItem(const QString &text)
{
    auto *item = new QStandardItem;
    TDateTime value = 0;
    try {
        value = ParseUSDate(text);
    } catch (const std::exception &) {
        item->setText(text);
        item->setData(text, SortRole);
        return item;
    }
    // A date of 0 leaves the cell empty but still gets 0 as its sort value.
    if (value != 0)
        item->setData(FromDateTime(value), Qt::DisplayRole);
    item->setData(value, SortRole);
    return item;
}

QStandardItem *TextItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setData(text, SortRole);
    return item;
}

QStandardItem *NumberItem(int value)
{
    auto *item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setData(value, SortRole);
    return item;
}

QStandardItem *CheckItem(bool value)
{
    auto *item = new QStandardItem;
    // The box shows the state but cannot be clicked, as the item is not checkable. It sorts by 0
    // or 1.
    item->setCheckable(false);
    item->setData(value ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    item->setData(int(value), SortRole);
    return item;
}

} // namespace

TForumTopicsFrame::TForumTopicsFrame(QWidget *owner)
    : TBasePage(owner), m_receiver(std::make_unique<TkxMessageReceiver>())
{
    setObjectName(QStringLiteral("ForumTopicsFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pageControl = new QStackedWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pageControl);

    // The List sheet: the topics over the posts of the focused one.
    m_topicListSheet = new QWidget(m_pageControl);
    m_topicListSheet->setObjectName(QStringLiteral("TopicListSheet"));
    auto *listLayout = new QVBoxLayout(m_topicListSheet);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, m_topicListSheet);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setChildrenCollapsible(false);
    listLayout->addWidget(m_splitter);

    m_topicsModel = new QStandardItemModel(0, ColumnCount, this);
    // The captions, the column constants and the cells appended in TopicRow must keep the same
    // order.
    const char *captions[] = {"Subject", "Author", "Sticky", "Views", "Replies", "Create Date", "Last Reply",
                              "Locked", "Moved"};
    for (int c = 0; c < ColumnCount; ++c)
        m_topicsModel->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(captions[c]));
    m_topicsView = new DataGrid(m_splitter);
    m_topicsView->setObjectName(QStringLiteral("TopicsView"));
    m_topicsView->SetModel(m_topicsModel);
    ApplyGridViewDefaults(m_topicsView, false);
    m_topicsView->SetValueRole(SortRole);
    m_topicsView->SetRowSelect(true);
    // Hidden columns keep their data. Sticky still affects the order, because its value is built
    // into the sort key of the last reply.
    for (int c : {StickyColumn, CreatedColumn, TopicLockedColumn, MovedColumn})
        m_topicsView->SetColumnVisible(c, false);
    m_topicsView->SetColumnWidth(SubjectColumn, 360);
    // Sticky ascending, then the last reply descending: the sort key of the
    // Last Reply column holds both.
    m_topicsView->SortByColumn(UpdatedColumn, Qt::DescendingOrder);
    // The author shows as a line under each topic.
    m_topicsView->SetPreviewColumn(AuthorColumn);
    // The subject after its icon, with the search text marked.
    m_subjectDelegate = new TGridHighlightDelegate(m_topicsView);
    m_subjectDelegate->SetHighlightColumns({SubjectColumn});
    m_subjectDelegate->SetRightEdgeLines(true);
    // The row is used directly as a row of m_topicsModel. Columns other than the subject answer -1
    // instead of an image index.
    m_subjectDelegate->SetIconProvider([this](int row, int column, bool) {
        return column == SubjectColumn ? m_topicsModel->item(row, SubjectColumn)->data(TopicIconRole).toInt() : -1;
    });
    m_splitter->addWidget(m_topicsView);

    m_bottomPanel = new QWidget(m_splitter);
    m_bottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottomLayout = new QVBoxLayout(m_bottomPanel);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    m_headerPanel = new QFrame(m_bottomPanel);
    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    m_headerPanel->setAutoFillBackground(true);
    m_headerPanel->setBackgroundRole(QPalette::Button);
    // ToggleHeader recognizes the expanded header by exactly this height, so the number must be
    // the same in both places.
    m_headerPanel->setFixedHeight(73);
    auto *header = new QGridLayout(m_headerPanel);
    header->setContentsMargins(4, 2, 4, 2);
    header->setVerticalSpacing(0);
    m_headerExpandButton = new QToolButton(m_headerPanel);
    m_headerExpandButton->setObjectName(QStringLiteral("HeaderExpandButton"));
    m_headerExpandButton->setArrowType(Qt::DownArrow);
    m_headerExpandButton->setAutoRaise(true);
    header->addWidget(m_headerExpandButton, 0, 0);
    auto addLine = [this, header](int row, const QString &caption, const char *name) {
        auto *label = new QLabel(caption, m_headerPanel);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto *value = new QLabel(m_headerPanel);
        value->setObjectName(QLatin1String(name));
        // Subjects and names come from forum users; as plain text, markup in them is shown and not
        // interpreted.
        value->setTextFormat(Qt::PlainText);
        header->addWidget(label, row, 1);
        header->addWidget(value, row, 2);
        // Caption and value are watched as well as the panel, so a double click on the text folds
        // the header too.
        label->installEventFilter(this);
        value->installEventFilter(this);
        return value;
    };
    m_subjectLabel = addLine(0, QStringLiteral("Subject:"), "SubjectLabel");
    m_fromLabel = addLine(1, QStringLiteral("From:"), "FromLabel");
    m_dateLabel = addLine(2, QStringLiteral("Date:"), "DateLabel");
    m_forumLabel = addLine(3, QStringLiteral("Forum:"), "ForumLabel");
    header->setColumnStretch(2, 1);
    m_closeButton = new QToolButton(m_headerPanel);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setText(QStringLiteral("x"));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAutoRaise(true);
    header->addWidget(m_closeButton, 0, 3, Qt::AlignRight | Qt::AlignTop);
    m_headerPanel->installEventFilter(this);
    bottomLayout->addWidget(m_headerPanel);

    m_threadsScrollBox = new QScrollArea(m_bottomPanel);
    m_threadsScrollBox->setObjectName(QStringLiteral("ThreadsScrollBox"));
    m_threadsScrollBox->setWidgetResizable(true);
    m_threadsScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *threads = new QWidget(m_threadsScrollBox);
    m_threadsLayout = new QVBoxLayout(threads);
    m_threadsLayout->setContentsMargins(4, 4, 4, 4);
    // The stretch stays the last item and keeps the posts at the top. AddThreadFrame inserts in
    // front of it.
    m_threadsLayout->addStretch();
    m_threadsScrollBox->setWidget(threads);
    bottomLayout->addWidget(m_threadsScrollBox, 1);
    m_splitter->addWidget(m_bottomPanel);
    // Hidden until a topic is shown: ShowPostArea divides the splitter only when the panel was not
    // visible.
    m_bottomPanel->hide();
    m_pageControl->addWidget(m_topicListSheet);

    // The Post sheet: the editor.
    m_topicPostSheet = new QWidget(m_pageControl);
    m_topicPostSheet->setObjectName(QStringLiteral("TopicPostSheet"));
    auto *postLayout = new QVBoxLayout(m_topicPostSheet);
    postLayout->setContentsMargins(0, 0, 0, 0);
    m_forumPostFrame = new TForumPostFrame(m_topicPostSheet);
    postLayout->addWidget(m_forumPostFrame);
    m_pageControl->addWidget(m_topicPostSheet);

    // Closing only changes the sheet. The text stays in the editor until the next Start method
    // replaces it.
    connect(m_forumPostFrame->PostCloseButton(), &QToolButton::clicked, this,
            [this] { ShowSheet(m_topicListSheet); });
    connect(m_forumPostFrame->SaveButton(), &QPushButton::clicked, this, [this] {
        // The list comes back only when Save reports true, so a post refused by a check stays in
        // the editor to be corrected.
        if (CrashReporter::Instance().Guard([this] { return m_forumPostFrame->Save(); }))
            ShowSheet(m_topicListSheet);
    });
    connect(m_closeButton, &QToolButton::clicked, this, [this] { ClosePostArea(); });
    connect(m_headerExpandButton, &QToolButton::clicked, this, [this] { ToggleHeader(); });
    // Filling the grid moves the current row. m_filling holds these signals back, so that
    // ShowTopicList shows the posts once at its end and not for rows in between.
    connect(m_topicsView->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_filling)
            CrashReporter::Instance().Guard([this] { TopicFocused(); });
    });

    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        if (code == ForumPostAddedCode) {
            TkxThread *post = MessageObject<TkxThread>(code, object);
            // Compared by id and not by pointer, because TopicPosted puts copies of topics into
            // lists, so the same topic can exist as several objects.
            if (post && m_currentTopic && post->TopicId == m_currentTopic->TopicId())
                AddThreadFrame(post);
        } else if (code == ForumTopicAddedCode) {
            if (const auto *change = MessageObject<const TForumTopicChange>(code, object); change && change->Topic)
                TopicPosted(change->Topic, change->Thread);
        }
    };
    // Registered last, when the widgets and the model the handler works on exist.
    if (IApplicationServices *data = ApplicationServices())
        data->GetMessageDispatcher()->AddReceiver(m_receiver.get());
}

TForumTopicsFrame::~TForumTopicsFrame()
{
    // The post frames go first: they refer to the topics shown.
    ClearThreadFrames();
}

void TForumTopicsFrame::ShowSheet(QWidget *sheet)
{
    // Asking for the sheet already shown does nothing and emits no signal. For this reason
    // ShowTopicList sets the watermark itself and does not rely on this method.
    if (m_pageControl->currentWidget() == sheet)
        return;
    m_pageControl->setCurrentWidget(sheet);
    // Called after the switch, since overrides read the current widget to see which sheet is
    // shown.
    PageControlChange();
    SetTopicsWatermark();
    emit PageChanged();
}

void TForumTopicsFrame::AddTopicRow(TkxTopic *topic)
{
    m_topicsModel->appendRow(TopicRow(topic));
}

QList<QStandardItem *> TForumTopicsFrame::TopicRow(TkxTopic *topic) const
{
    // The index is looked up in m_topicList, which must therefore be set before rows are built. A
    // topic not in the list gets -1, and focusing it shows no posts.
    const int index = m_topicList ? m_topicList->IndexOf(topic) : -1;
    QList<QStandardItem *> row;
    auto *subject = TextItem(topic->Subject);
    subject->setData(index, TopicIndexRole);
    // Sticky wins over priority: a sticky topic of priority 2 gets image 70 and not 71.
    const int icon = topic->Sticky ? 70 : topic->Priority == 2 ? 71 : 68;
    subject->setData(icon, TopicIconRole);
    row << subject << TextItem(topic->Author) << CheckItem(topic->Sticky) << NumberItem(topic->NumViews)
        << NumberItem(topic->NumReplies) << DateItem(topic->CreateDate);
    // The date's sort value is turned into text below, padded with zeros to 16 characters so that
    // text order equals number order. For 45000.5 the key is 1000045000.500000, or
    // 0000045000.500000 when sticky; descending, keys beginning with 1 come first. An empty or
    // unreadable date converts to 0 and ends up last in its group.
    QStandardItem *updated = topic->LastPostDate.isEmpty() ? TextItem(QString()) : DateItem(topic->LastPostDate);
    // Sticky ascending, then newest first: descending over "not sticky" and
    // the date.
    updated->setData(QStringLiteral("%1%2")
                         .arg(topic->Sticky ? 0 : 1)
                         .arg(updated->data(SortRole).toDouble(), 16, 'f', 6, QLatin1Char('0')),
                     SortRole);
    row << updated << CheckItem(topic->Locked) << CheckItem(topic->Moved);
    return row;
}

void TForumTopicsFrame::ShowTopicList(TkxCustomTopicList *list, const QString &highlightText)
{
    m_currentTopic = nullptr;
    m_currentForum = nullptr;
    // Hiding the posts makes ShowPostArea divide the splitter anew for the first topic. The grid
    // and the close button are shown again because ShowSingleTopic hides them.
    m_bottomPanel->hide();
    m_closeButton->show();
    m_topicsView->show();
    // Must be set before the rows are added, as TopicRow finds each index through it.
    m_topicList = list;
    m_highlightText = highlightText;
    m_subjectDelegate->SetSearchText(highlightText);
    {
        BusyCursorScope busy;
        m_filling = true;
        ClearThreadFrames();
        m_topicsModel->removeRows(0, m_topicsModel->rowCount());
        // A null list ends the loop at once. The grid is then empty, TopicFocused finds no topic
        // and the post area stays hidden.
        for (int i = 0; list && i < list->GetCount(); ++i)
            AddTopicRow(list->GetItem(i));
        FocusFirstDataRow(m_topicsView);
        m_filling = false;
    }
    // Focusing the first topic shows its posts.
    TopicFocused();
    SetTopicsWatermark();
    ShowSheet(m_topicListSheet);
}

void TForumTopicsFrame::ShowForumTopics(TkxForum *forum)
{
    ShowTopicList(forum ? &forum->Topics() : nullptr, QString());
    // Set only now, because ShowTopicList clears it. From here on TopicPosted accepts topics by
    // forum id and not by the vehicle's text.
    m_currentForum = forum;
}

void TForumTopicsFrame::TopicFocused()
{
    BusyCursorScope busy;
    // Sorting makes view rows differ from model rows, so the way goes from the view row to the
    // model row, and from the index stored there to the topic. The topic added as number 4 may
    // well be shown in row 0.
    const QModelIndex current = m_topicsView->View()->currentIndex();
    const int source = current.isValid() ? m_topicsView->SourceRow(current.row()) : -1;
    const int index = source >= 0 ? m_topicsModel->item(source, SubjectColumn)->data(TopicIndexRole).toInt() : -1;
    // Covers an empty grid, a row stored with -1 and an index past the end of the list. The old
    // posts are removed so that none stay under a topic they do not belong to.
    if (!m_topicList || index < 0 || index >= m_topicList->GetCount()) {
        ClearThreadFrames();
        return;
    }
    ShowTopicThreads(m_topicList->GetItem(index));
}

void TForumTopicsFrame::ShowTopicThreads(TkxTopic *topic)
{
    if (!topic)
        return;
    // Set before the frames are built: AddThreadFrame hands this topic to each of them, and the
    // receiver matches new posts against it.
    m_currentTopic = topic;
    m_subjectLabel->setText(DecodeHtmlEntities(topic->Subject));
    m_fromLabel->setText(topic->Author);
    m_dateLabel->setText(topic->CreateDate);
    m_forumLabel->setText(topic->Forum);
    // Posts are loaded only for a topic that has none yet; focusing it again shows those already
    // in the model.
    if (topic->Threads().GetCount() == 0)
        topic->Threads().Load();
    {
        BusyCursorScope busy;
        MainFormUpdateScope frozen;
        ClearThreadFrames();
        for (int i = 0; i < topic->Threads().GetCount(); ++i)
            AddThreadFrame(topic->Threads().GetItem(i));
    }
    ShowPostArea();
}

void TForumTopicsFrame::ShowSingleTopic(TkxTopic *topic)
{
    // The share of the posts is taken before the grid is hidden below, which leaves them the whole
    // sheet. ShowPostArea uses it when it next opens the area.
    if (m_bottomPanel->isVisible() && m_topicListSheet->height() > 0)
        m_splitRatio = double(m_bottomPanel->height()) / m_topicListSheet->height();
    m_currentTopic = nullptr;
    m_currentForum = nullptr;
    ShowTopicThreads(topic);
    m_topicsView->hide();
    m_closeButton->hide();
    ShowSheet(m_topicListSheet);
}

void TForumTopicsFrame::AddThreadFrame(TkxThread *post)
{
    auto *frame = new TThreadFrame(m_threadsScrollBox->widget());
    frame->SetHighlightText(m_highlightText);
    frame->SetTopic(m_currentTopic);
    frame->ShowThread(post);
    frame->SetTopicsFrame(this);
    // count() includes the stretch at the end, so count() - 1 places the frame after the earlier
    // posts and before the stretch.
    m_threadsLayout->insertWidget(m_threadsLayout->count() - 1, frame);
    m_threadFrames.push_back(frame);
}

void TForumTopicsFrame::ClearThreadFrames()
{
    // Deleting a widget also takes it out of its layout and its parent, so nothing is freed twice.
    // It happens at once, so a frame's code must not use its members after causing a rebuild.
    for (TThreadFrame *frame : m_threadFrames)
        delete frame;
    m_threadFrames.clear();
}

void TForumTopicsFrame::ShowPostArea()
{
    // A visible area keeps the division the user has set. isVisible is also false while the window
    // itself is not shown, and the sizes are then set again.
    if (m_bottomPanel->isVisible())
        return;
    m_bottomPanel->show();
    const int height = m_topicListSheet->height();
    // Without a remembered share the posts get about two thirds: of a height of 600, 400 for posts
    // and 200 for topics. With a remembered 0.25 it is 150 and 450. A negative m_splitRatio means
    // that none is remembered.
    int posts = height / 3 * 2;
    if (m_splitRatio >= 0)
        posts = qRound(height * m_splitRatio);
    m_splitter->setSizes({height - posts, posts});
}

void TForumTopicsFrame::ClosePostArea()
{
    // The test prevents a division by zero before the sheet has a size. Posts of 150 in a sheet of
    // 600 are remembered as 0.25, which keeps the proportion when the window changes its height.
    if (m_topicListSheet->height() > 0)
        m_splitRatio = double(m_bottomPanel->height()) / m_topicListSheet->height();
    m_bottomPanel->hide();
}

void TForumTopicsFrame::ToggleHeader()
{
    // This is the state to go to and not the present one: at height 73 it is false and the header
    // shrinks to 24, at 24 it is true and the header returns to 73.
    const bool expanded = m_headerPanel->height() != 73;
    m_headerPanel->setFixedHeight(expanded ? 73 : 24);
    m_headerExpandButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

bool TForumTopicsFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts to a double click on whatever object is watched. A derived frame that watches further
    // widgets must handle their events before passing them on here.
    if (event->type() == QEvent::MouseButtonDblClick) {
        ToggleHeader();
        return true;
    }
    return TBasePage::eventFilter(watched, event);
}

void TForumTopicsFrame::NewTopic(TkxForum *forum)
{
    // The sheet is shown before the editor starts, because starting sets the focus and a widget on
    // a hidden sheet cannot take it at once. Reply, EditPost and QuotePost keep the same order.
    ShowSheet(m_topicPostSheet);
    m_forumPostFrame->StartNewTopic(forum);
}

void TForumTopicsFrame::Reply(TkxTopic *topic)
{
    ShowSheet(m_topicPostSheet);
    m_forumPostFrame->StartReply(topic);
}

void TForumTopicsFrame::EditPost(TkxThread *post)
{
    ShowSheet(m_topicPostSheet);
    m_forumPostFrame->StartEdit(post);
}

void TForumTopicsFrame::QuotePost(TkxTopic *topic, TkxThread *post)
{
    ShowSheet(m_topicPostSheet);
    m_forumPostFrame->StartQuote(topic, post);
}

void TForumTopicsFrame::TopicPosted(TkxTopic *topic, TkxThread *post)
{
    TkxCustomTopicList *list = nullptr;
    // A forum's list takes topics of its own forum id. A list without a forum takes topics that
    // mention the current vehicle. With neither shown, the topic is ignored.
    if (m_currentForum) {
        if (topic->ForumId != m_currentForum->ForumId())
            return;
        list = &m_currentForum->Topics();
    } else if (m_topicList) {
        TBrowserState *data = BrowserState();
        if (!data)
            return;
        kxVehicle2 *vehicle = data->GetCurrentVehicle();
        const QString make = vehicle->GetMake()->Make, model = vehicle->GetModel()->Model;
        // For make A, model B and year 2012 the texts are "A B 2012" and "2012 A B"; one match is
        // enough. The first has the word order PostNewTopic writes into the subject.
        const QString first = QStringLiteral("%1 %2 %3").arg(make, model).arg(vehicle->Year);
        const QString second = QStringLiteral("%1 %2 %3").arg(vehicle->Year).arg(make, model);
        if (!TBrowserState::TopicMatchesText(topic, post, first) &&
            !TBrowserState::TopicMatchesText(topic, post, second))
            return;
        list = m_topicList;
    } else {
        return;
    }
    // A topic posted into this very forum object was already added to its list by PostNewTopic, so
    // it is found here and not added twice. It still needs its row in the grid.
    int index = list->IndexOfTopicId(topic->TopicId());
    if (index < 0) {
        // The list gets a copy of its own, with the first post, so it does not depend on the forum
        // object the editor posted into.
        TkxTopic *copy = list->Add();
        copy->Assign(topic);
        if (post)
            copy->Threads().Add()->Assign(post);
        index = list->GetCount() - 1;
    }
    // Only the list shown in the grid gets a row, because the row's index refers to m_topicList.
    if (list != m_topicList)
        return;
    AddTopicRow(list->GetItem(index));
    SetTopicsWatermark();
}

void TForumTopicsFrame::PageActivated()
{
    TBasePage::PageActivated();
    ShowForumAlert();
    SetTopicsWatermark();
}

void TForumTopicsFrame::SetTopicsWatermark()
{
    // Callers need not know which sheet is shown; while the editor is open this does nothing.
    if (m_pageControl->currentWidget() == m_topicListSheet)
        SetGridWatermark(m_topicsView, 13);
}

void TForumTopicsFrame::ShowForumAlert()
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        return;
    TqelSettings &settings = *data->GetSettings();
    // The alert is shown once: the setting starts as true and is cleared after the alert, so later
    // activations stop here. Without application services it is neither shown nor cleared.
    if (!ForumAlertSetting.Get(settings))
        return;
    const QString site = ForumSiteNameSetting.Get(settings);
    data->ShowAlert(2,
                    QStringLiteral("The Community section of %1 is an integration of %2. Click here to visit the web site.")
                        .arg(MenuText(ProgramTitle()), site),
                    site);
    ForumAlertSetting.Set(settings, false);
}

} // namespace korv
