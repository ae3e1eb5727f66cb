#pragma once

#include "fBase.h"

#include <QList>

#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;

namespace korv {

class DataGrid;
class TForumPostFrame;
class TGridHighlightDelegate;
class TThreadFrame;
class TkxCustomTopicList;
class TkxForum;
class TkxMessageReceiver;
class TkxThread;
class TkxTopic;

// A topics grid with the posts of the focused topic below it, and a second
// sheet with the post editor. The Community page embeds one; the vehicle
// page's Community tab derives from it.
class TForumTopicsFrame : public TBasePage {
    Q_OBJECT

public:
    enum TColumn {
        SubjectColumn,
        AuthorColumn,
        StickyColumn,
        ViewCountColumn,
        ReplyCountColumn,
        CreatedColumn,
        UpdatedColumn,
        TopicLockedColumn,
        MovedColumn,
        ColumnCount
    };

    Q_INVOKABLE explicit TForumTopicsFrame(QWidget *owner);
    ~TForumTopicsFrame() override;

    void ShowTopicList(TkxCustomTopicList *list, const QString &highlightText);
    void ShowForumTopics(TkxForum *forum);
    void ShowSingleTopic(TkxTopic *topic);
    void ShowTopicThreads(TkxTopic *topic);

    void NewTopic(TkxForum *forum);
    void Reply(TkxTopic *topic);
    void EditPost(TkxThread *post);
    void QuotePost(TkxTopic *topic, TkxThread *post);

    void PageActivated() override;
    // Picture 13 in the topics grid while the List sheet shows.
    void SetTopicsWatermark();
    // The forum notice, once: the setting "ForumAlert" is then cleared.
    static void ShowForumAlert();

    TkxCustomTopicList *TopicList() const { return m_topicList; }
    TkxTopic *CurrentTopic() const { return m_currentTopic; }
    TkxForum *CurrentForum() const { return m_currentForum; }
    const QString &HighlightText() const { return m_highlightText; }
    double SplitRatio() const { return m_splitRatio; }
    const std::vector<TThreadFrame *> &ThreadFrames() const { return m_threadFrames; }

    QStackedWidget *PageControl() const { return m_pageControl; }
    QWidget *TopicListSheet() const { return m_topicListSheet; }
    QWidget *TopicPostSheet() const { return m_topicPostSheet; }
    DataGrid *TopicsView() const { return m_topicsView; }
    QStandardItemModel *TopicsModel() const { return m_topicsModel; }
    QWidget *BottomPanel() const { return m_bottomPanel; }
    QSplitter *Splitter() const { return m_splitter; }
    QToolButton *CloseButton() const { return m_closeButton; }
    QToolButton *HeaderExpandButton() const { return m_headerExpandButton; }
    QLabel *SubjectLabel() const { return m_subjectLabel; }
    QLabel *FromLabel() const { return m_fromLabel; }
    QLabel *DateLabel() const { return m_dateLabel; }
    QLabel *ForumLabel() const { return m_forumLabel; }
    TForumPostFrame *ForumPostFrame() const { return m_forumPostFrame; }
    // The sheet changed (List or Post).
    Q_SIGNAL void PageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The sheets' rule for the search panels above; the base does nothing.
    virtual void PageControlChange() {}
    void ShowSheet(QWidget *sheet);
    // Code 14: the new topic goes into the shown list when it belongs there.
    void TopicPosted(TkxTopic *topic, TkxThread *post);

private:
    void AddTopicRow(TkxTopic *topic);
    QList<QStandardItem *> TopicRow(TkxTopic *topic) const;
    void AddThreadFrame(TkxThread *post);
    void ClearThreadFrames();
    void TopicFocused();
    void ShowPostArea();
    void ClosePostArea();
    void ToggleHeader();

    std::unique_ptr<TkxMessageReceiver> m_receiver;
    std::vector<TThreadFrame *> m_threadFrames;
    double m_splitRatio = -1;
    TkxCustomTopicList *m_topicList = nullptr;
    TkxTopic *m_currentTopic = nullptr;
    TkxForum *m_currentForum = nullptr;
    QString m_highlightText;
    bool m_filling = false;

    QStackedWidget *m_pageControl;
    QWidget *m_topicListSheet;
    QWidget *m_topicPostSheet;
    QSplitter *m_splitter;
    DataGrid *m_topicsView;
    TGridHighlightDelegate *m_subjectDelegate;
    QStandardItemModel *m_topicsModel;
    QWidget *m_bottomPanel;
    QWidget *m_headerPanel;
    QToolButton *m_closeButton;
    QToolButton *m_headerExpandButton;
    QLabel *m_subjectLabel;
    QLabel *m_fromLabel;
    QLabel *m_dateLabel;
    QLabel *m_forumLabel;
    QScrollArea *m_threadsScrollBox;
    QVBoxLayout *m_threadsLayout;
    TForumPostFrame *m_forumPostFrame;
};

} // namespace korv
