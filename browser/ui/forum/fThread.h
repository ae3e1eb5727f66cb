#pragma once

#include <QByteArray>
#include <QFrame>
#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace korv {

class TForumTopicsFrame;
class TkxDiskCache;
class TkxMessageReceiver;
class TkxThread;
class TkxTopic;
class TROHTTPClient;

// The pictures of forum posts: from the disk cache, else downloaded (at
// most 3 redirects, within a time and size limit) and then cached. Only
// http and https addresses with a host are fetched; anything else, a
// failure or bytes that are no picture give nothing, and nothing is cached.
class TForumPictureSource {
public:
    explicit TForumPictureSource(std::function<TkxDiskCache *()> cache);
    ~TForumPictureSource();
    TForumPictureSource(const TForumPictureSource &) = delete;
    TForumPictureSource &operator=(const TForumPictureSource &) = delete;

    // The picture's bytes; empty when there is none.
    QByteArray Fetch(const QUrl &address);

    static constexpr qint64 MaxPictureBytes = 8 * 1024 * 1024;
    static constexpr int MaxSeconds = 20;
    static constexpr int MaxRedirects = 3;

private:
    QByteArray Download(const QUrl &address);

    std::function<TkxDiskCache *()> m_cache;
    std::unique_ptr<TROHTTPClient> m_client;
};

// The HTML view of one post: no scripts, scroll bars or history; its
// pictures come from a TForumPictureSource, and only http, https and mailto
// links open, through the desktop.
class TThreadViewer : public QTextBrowser {
    Q_OBJECT

public:
    TThreadViewer(TForumPictureSource *pictures, QWidget *parent);

    // The height the whole document needs at the present width.
    int DocumentHeight() const;

    QVariant loadResource(int type, const QUrl &name) override;
    static bool CanOpenLink(const QUrl &link);

private:
    TForumPictureSource *m_pictures;
};

// One post of a topic: header (author, date), the rendered post and the
// Edit, Quote and Reply buttons of the topics frame it is bound to.
class TThreadFrame : public QFrame {
    Q_OBJECT

public:
    explicit TThreadFrame(QWidget *owner);
    ~TThreadFrame() override;

    void ShowThread(TkxThread *thread);
    void SetTopic(TkxTopic *topic) { m_topic = topic; }
    // Binds the buttons to the frame's editor and enables them.
    void SetTopicsFrame(TForumTopicsFrame *frame);
    void SetHighlightText(const QString &text) { m_highlightText = text; }

    TkxThread *Thread() const { return m_thread; }
    TkxTopic *Topic() const { return m_topic; }
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);
    TThreadViewer *ThreadViewer() const { return m_viewer; }
    QLabel *AuthorLabel() const { return m_authorLabel; }
    QLabel *PostedLabel() const { return m_postedLabel; }
    QPushButton *EditButton() const { return m_editButton; }
    QPushButton *QuoteButton() const { return m_quoteButton; }
    QPushButton *ReplyButton() const { return m_replyButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The height rule; queued after every resize of the footer.
    void UpdateHeight();

    TkxThread *m_thread = nullptr;
    TkxTopic *m_topic = nullptr;
    TForumTopicsFrame *m_topicsFrame = nullptr;
    QString m_highlightText;
    bool m_expanded = true;
    bool m_heightQueued = false;
    std::unique_ptr<TForumPictureSource> m_pictures;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    QFrame *m_header;
    QToolButton *m_expandButton;
    QLabel *m_authorLabel;
    QLabel *m_postedLabel;
    TThreadViewer *m_viewer;
    QFrame *m_footer;
    QPushButton *m_editButton;
    QPushButton *m_quoteButton;
    QPushButton *m_replyButton;
};

} // namespace korv
