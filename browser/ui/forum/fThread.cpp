/*
 * Shows one forum post as a frame with a header, an HTML viewer as tall as its text, and a footer
 * with Edit, Quote and Reply. ShowThread renders the post into the viewer, whose document asks
 * loadResource for pictures; these come from the disk cache or, failing that, over HTTP. The frame
 * then fixes its height from the laid-out document, and does so again when the footer's size
 * changes. The buttons hand the post to the topics frame, and a message receiver redraws the post
 * when an edit of it is announced.
 */
#include "qelMiscFuncs.h"
#include "fThread.h"

#include "ROHTTPClient.h"
#include "fForumTopics.h"
#include "kxDiskCache.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uForumPost.h"
#include "uSettingKeys.h"
#include "uUnopenedLink.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <exception>

namespace korv {

namespace {

// Guards downloads, redirect targets and clicked links alike. A file: address fails on its scheme,
// and a relative name such as "a.png" fails because it has no scheme at all.
bool ThreadIsWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == u"http" || scheme == u"https") && !address.host().isEmpty();
}

// Decodes the bytes to find out, so an HTML page sent in place of an image is turned down whatever
// its status or name.
bool IsPicture(const QByteArray &bytes)
{
    return !bytes.isEmpty() && !QImage::fromData(bytes).isNull();
}

} // namespace

// --- Pictures ---------------------------------------------------------------------

TForumPictureSource::TForumPictureSource(std::function<TkxDiskCache *()> cache) : m_cache(std::move(cache)) {}

TForumPictureSource::~TForumPictureSource() = default;

// Returns the picture's bytes, or an empty array on any failure. A cached file that can't be
// opened or decoded is passed over and downloaded again, and only bytes that decode are put into
// the cache.
QByteArray TForumPictureSource::Fetch(const QUrl &address)
{
    if (!ThreadIsWebAddress(address))
        return {};
    const QString key = address.toString();
    // Asked for on each call, because the cache may be absent; the download then still works, just
    // without being stored.
    TkxDiskCache *cache = m_cache ? m_cache() : nullptr;
    if (cache) {
        if (const QString path = cache->Get(key); !path.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                if (IsPicture(bytes))
                    return bytes;
            }
        }
    }
    const QByteArray bytes = Download(address);
    if (!IsPicture(bytes))
        return {};
    if (cache) {
        try {
            cache->Put(key, bytes);
            cache->SaveIndex();
        } catch (const std::exception &) {
            // Shown all the same; the next request downloads it again.
        }
    }
    return bytes;
}

// Fetches one address and returns only when the transfer has ended. The client is created on first
// use and kept for later pictures.
QByteArray TForumPictureSource::Download(const QUrl &address)
{
    if (!m_client) {
        m_client = std::make_unique<TROHTTPClient>();
        m_client->SetUserAgent("Mozilla/3.0 (compatible; Indy Library)");
        m_client->SetConnectTimeoutSeconds(MaxSeconds);
        m_client->SetStallTimeoutSeconds(MaxSeconds);
    }
    QElapsedTimer clock;
    // Started once, outside the loop, so the time limit checked below covers all redirects
    // together.
    clock.start();
    QUrl url = address;
    // The first request counts as 0, so MaxRedirects redirects are followed and one more gives up:
    // with a limit of 2, at most three requests are sent.
    for (int redirects = 0;; ++redirects) {
        // A new buffer for each request keeps the body of a redirect reply out of the picture's
        // bytes.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TROHTTPClient::DownloadEvents events;
        // The stall timeout does not end a transfer that keeps trickling in, so size and total
        // time are checked as data arrives. The clock counts milliseconds, hence the factor of
        // 1000.
        events.Work = [&](qint64 received) {
            if (received > MaxPictureBytes || clock.elapsed() > MaxSeconds * 1000)
                m_client->Abort();
        };
        TROHTTPClient::DownloadReply reply;
        try {
            reply = m_client->Download(url.toString(QUrl::FullyEncoded), buffer, {{"Accept", "text/html, */*"}},
                                       events);
        } catch (const std::exception &) {
            return {};
        }
        if (reply.Status >= 300 && reply.Status < 400 && !reply.RedirectUrl.isEmpty()) {
            // Resolved against the address just requested, so a relative target such as "/b.png"
            // stays on the current host. The result has to pass the web address test again.
            const QUrl next = url.resolved(QUrl(reply.RedirectUrl));
            if (redirects >= MaxRedirects || !ThreadIsWebAddress(next))
                return {};
            url = next;
            continue;
        }
        if (reply.Status != 200 || bytes.size() > MaxPictureBytes)
            return {};
        return bytes;
    }
}

// --- Viewer -----------------------------------------------------------------------

TThreadViewer::TThreadViewer(TForumPictureSource *pictures, QWidget *parent)
    : QTextBrowser(parent), m_pictures(pictures)
{
    setObjectName(QStringLiteral("ThreadViewer"));
    // Otherwise the browser would load a clicked link in place of the post. anchorClicked is still
    // emitted, and the handler below decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // No scroll bars are needed, as the frame makes the viewer as tall as its document.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setUndoRedoEnabled(false);
    document()->setDocumentMargin(8);
    document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    setBackgroundRole(QPalette::Base);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (CanOpenLink(link))
            OpenLinkOrShowAddress(link, this);
    });
}

// Allows mail links on top of web addresses; a click on any other scheme does nothing.
bool TThreadViewer::CanOpenLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    return link.isValid() && (ThreadIsWebAddress(link) || scheme == u"mailto");
}

QVariant TThreadViewer::loadResource(int type, const QUrl &name)
{
    // Whatever is not answered here the document would look for on the
    // disk, so every request gets an answer, if an empty one.
    if (type == QTextDocument::ImageResource) {
        QImage picture;
        if (m_pictures)
            picture = QImage::fromData(m_pictures->Fetch(name));
        if (picture.isNull()) {
            // One transparent pixel stands in for a picture that failed, so the document gets a
            // valid image that can't be seen.
            picture = QImage(1, 1, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
        }
        return picture;
    }
    // A blank is a non-null answer, yet adds nothing when read as a style sheet.
    return QString(u' ');
}

int TThreadViewer::DocumentHeight() const
{
    QTextDocument *doc = document();
    // The height depends on where lines wrap, so the width is set first. Before the first layout
    // the viewport may have no width, and the widget's own is used.
    doc->setTextWidth(viewport()->width() > 0 ? viewport()->width() : width());
    // Rounded up so the last line is not cut: 100.2 becomes 101, plus the frame on both sides.
    return qCeil(doc->size().height()) + 2 * frameWidth();
}

// --- One post ---------------------------------------------------------------------

TThreadFrame::TThreadFrame(QWidget *owner)
    : QFrame(owner), m_pictures(std::make_unique<TForumPictureSource>([] {
          IApplicationServices *data = ApplicationServices();
          return data ? data->GetDiskCache() : nullptr;
      })),
      m_receiver(std::make_unique<TkxMessageReceiver>())
{
    setObjectName(QString());
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("HeaderPanel"));
    m_header->setFixedHeight(24);
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Button);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    m_expandButton = new QToolButton(m_header);
    m_expandButton->setObjectName(QStringLiteral("ExpandButton"));
    m_expandButton->setArrowType(Qt::DownArrow);
    m_expandButton->setAutoRaise(true);
    m_authorLabel = new QLabel(m_header);
    m_authorLabel->setObjectName(QStringLiteral("AuthorLabel"));
    QFont bold = m_authorLabel->font();
    bold.setBold(true);
    m_authorLabel->setFont(bold);
    m_postedLabel = new QLabel(m_header);
    m_postedLabel->setObjectName(QStringLiteral("PostedLabel"));
    headerLayout->addWidget(m_expandButton);
    headerLayout->addWidget(m_authorLabel);
    headerLayout->addSpacing(12);
    headerLayout->addWidget(m_postedLabel);
    headerLayout->addStretch();
    layout->addWidget(m_header);

    m_viewer = new TThreadViewer(m_pictures.get(), this);
    layout->addWidget(m_viewer, 1);

    m_footer = new QFrame(this);
    m_footer->setObjectName(QStringLiteral("FooterPanel"));
    m_footer->setFixedHeight(24);
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(4, 0, 4, 2);
    footerLayout->addStretch();
    auto button = [this, footerLayout](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, m_footer);
        b->setObjectName(QLatin1String(name));
        // The buttons stay disabled until SetTopicsFrame supplies a frame to act on.
        b->setEnabled(false);
        footerLayout->addWidget(b);
        return b;
    };
    m_editButton = button("EditButton", QStringLiteral("Edit"));
    m_quoteButton = button("QuoteButton", QStringLiteral("Quote"));
    m_replyButton = button("ReplyButton", QStringLiteral("Reply"));
    layout->addWidget(m_footer);

    connect(m_expandButton, &QToolButton::clicked, this, [this] { SetExpanded(!m_expanded); });
    // A double click on the header or on either label toggles the post. The filter consumes the
    // event, so a click on a label does not reach the header and toggle twice.
    for (QWidget *w : {static_cast<QWidget *>(m_header), static_cast<QWidget *>(m_authorLabel),
                       static_cast<QWidget *>(m_postedLabel)})
        w->installEventFilter(this);
    m_footer->installEventFilter(this);

    connect(m_editButton, &QPushButton::clicked, this, [this] {
        if (m_topicsFrame && m_thread)
            m_topicsFrame->EditPost(m_thread);
    });
    connect(m_quoteButton, &QPushButton::clicked, this, [this] {
        if (m_topicsFrame && m_thread)
            m_topicsFrame->QuotePost(m_topic, m_thread);
    });
    connect(m_replyButton, &QPushButton::clicked, this, [this] {
        if (m_topicsFrame && m_topic)
            m_topicsFrame->Reply(m_topic);
    });

    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        if (code != ForumPostEditedCode)
            return;
        TkxThread *post = MessageObject<TkxThread>(code, object);
        // Compared by id, since the message may carry another object for the same post. ShowThread
        // then keeps that object's pointer.
        if (post && m_thread && post->ThreadId == m_thread->ThreadId)
            ShowThread(post);
    };
    if (IApplicationServices *data = ApplicationServices())
        data->GetMessageDispatcher()->AddReceiver(m_receiver.get());
}

TThreadFrame::~TThreadFrame() = default;

// Keeps the pointer without owning it. Null only clears the pointer and leaves the last text on
// screen; Edit and Quote then do nothing.
void TThreadFrame::ShowThread(TkxThread *thread)
{
    m_thread = thread;
    if (!thread)
        return;
    m_authorLabel->setText(thread->Author);
    m_postedLabel->setText(QStringLiteral("Posted on ") + thread->CreateDate);
    QString site = ForumSiteAddressSetting.Default;
    IApplicationServices *data = ApplicationServices();
    if (data)
        site = ForumSiteAddressSetting.Get(*data->GetSettings());
    m_viewer->setHtml(RenderPost(*thread, m_highlightText, site));
    bool own = false;
    if (data) {
        // Edit shows only for the user's own posts: there must be a login result, its author id
        // must match, and the session must still be logged in.
        if (kxLoginResult19 *login = data->GetSessionManager()->LoginResult())
            own = login->ForumAuthorId == thread->AuthorId && data->GetSessionManager()->LoggedIn();
    }
    m_editButton->setVisible(own);
    UpdateHeight();
}

void TThreadFrame::SetTopicsFrame(TForumTopicsFrame *frame)
{
    m_topicsFrame = frame;
    for (QPushButton *b : {m_editButton, m_quoteButton, m_replyButton})
        b->setEnabled(frame != nullptr);
}

void TThreadFrame::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    m_expandButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_viewer->setVisible(expanded);
    m_footer->setVisible(expanded);
    UpdateHeight();
}

void TThreadFrame::UpdateHeight()
{
    // Cleared first, so that a resize caused by the new height can queue another update.
    m_heightQueued = false;
    if (!m_expanded) {
        // Collapsed, only the header remains: 24 + 9 = 33 pixels. Expanded, a viewer of 200 gives
        // 200 + 24 + 24 + 20 = 268.
        setFixedHeight(m_header->height() + 9);
        return;
    }
    const int viewerHeight = m_viewer->DocumentHeight();
    m_viewer->setFixedHeight(viewerHeight);
    setFixedHeight(viewerHeight + m_header->height() + m_footer->height() + 20);
}

bool TThreadFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_footer && event->type() == QEvent::Resize) {
        // The document's height follows the width once the layout settled.
        if (!m_heightQueued) {
            m_heightQueued = true;
            // Runs from the event loop, and is dropped if the frame is gone by then. If the post
            // was collapsed meanwhile, only the flag is cleared.
            QMetaObject::invokeMethod(
                this, [this] { if (m_expanded) UpdateHeight(); else m_heightQueued = false; }, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched != m_footer) {
        SetExpanded(!m_expanded);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace korv
