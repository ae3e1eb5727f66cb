#pragma once

#include "fBase.h"

#include <functional>
#include <memory>

class QLineEdit;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QAction;
class QPushButton;

namespace korv {

class DataGrid;
class TForumTopicsFrame;
class TkxForum;
class TkxForumCategory;
class TkxTopicSearchResults;

// The Community page: the forums of a category, the topics of a forum and
// the topics found by a search.
class TForumsPage : public TBasePage {
    Q_OBJECT

public:
    enum TColumn { ForumColumn, DescriptionColumn, TopicCountColumn, PostCountColumn, ForumLockedColumn, ColumnCount };

    Q_INVOKABLE explicit TForumsPage(QWidget *owner);
    ~TForumsPage() override;

    void ShowForumCategory(TkxForumCategory *category);
    void ShowForum(TkxForum *forum);

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;
    void UpdateAppearance() override;
    void Search() override;
    bool CanSearch() override { return true; }

    // Runs the search of the box's text, or cancels the one shown.
    void RunSearch();
    void CancelSearch();

    // A double click on a forum row asks the community category frame to
    // select and open the forum's node (which comes back to ShowForum);
    // without a frame the page opens the forum itself.
    static std::function<bool(TkxForum *forum)> &OpenForumNode();

    TkxForumCategory *CurrentCategory() const { return m_currentCategory; }
    TkxForum *CurrentForum() const { return m_currentForum; }
    TkxTopicSearchResults *SearchResults() const { return m_searchResults.get(); }
    const QString &SearchText() const { return m_searchText; }
    QStackedWidget *PageControl() const { return m_pageControl; }
    QWidget *ForumsSheet() const { return m_forumsSheet; }
    QWidget *TopicsSheet() const { return m_topicsSheet; }
    QWidget *SearchPanel() const { return m_searchPanel; }
    DataGrid *ForumsView() const { return m_forumsView; }
    QStandardItemModel *ForumsModel() const { return m_forumsModel; }
    TForumTopicsFrame *ForumTopicsFrame() const { return m_forumTopicsFrame; }
    QPushButton *NewTopicButton() const { return m_newTopicButton; }
    QLineEdit *SearchEdit() const { return m_searchEdit; }
    QToolButton *SearchButton() const { return m_searchButton; }
    QAction *SearchAction() const { return m_searchAction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowSheet(QWidget *sheet);
    void SheetChanged();
    void ResetSearchBox();
    void UpdateSearchAction();
    void SetSearchColor(const QColor &color);

    TkxForumCategory *m_currentCategory = nullptr;
    TkxForum *m_currentForum = nullptr;
    std::unique_ptr<TkxTopicSearchResults> m_searchResults;
    QString m_searchText;
    bool m_termTyped = false;

    QWidget *m_searchPanel;
    QPushButton *m_newTopicButton;
    QLineEdit *m_searchEdit;
    QToolButton *m_searchButton;
    QAction *m_searchAction;
    QStackedWidget *m_pageControl;
    QWidget *m_forumsSheet;
    QWidget *m_topicsSheet;
    DataGrid *m_forumsView;
    QStandardItemModel *m_forumsModel;
    TForumTopicsFrame *m_forumTopicsFrame;
};

} // namespace korv
