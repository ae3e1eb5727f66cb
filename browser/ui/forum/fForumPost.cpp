/*
 * Edits and sends one forum post at a time. A Start method stores the objects the post belongs to
 * and calls Switch, which fills the widgets and sets the mode; Save checks the input and picks the
 * sending method by that mode. Each sending method calls the forum service, puts the answer into
 * the forum model and then dispatches a message, so that receivers find the model already up to
 * date. The forum, topic and thread pointers are not owned and must stay valid from Start until
 * Save returns.
 */
#include "fForumPost.h"

#include "Exception.h"
#include "kxCommon_Intf.h"
#include "kxForumStructure.h"
#include "kxForums_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uForumPost.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/ReadableColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace korv {

namespace {

// Sending cannot go on without a session, so missing services raise here. Dispatch does nothing in
// the same case, since by then the post is already stored.
TkxSessionManager &Session()
{
    IApplicationServices *data = ApplicationServices();
    if (!data)
        throw Exception(QStringLiteral("The forum editor has no data module"));
    return *data->GetSessionManager();
}

template <class T>
void Dispatch(int code, T *object)
{
    if (IApplicationServices *data = ApplicationServices())
        data->GetMessageDispatcher()->Dispatch(code, object, nullptr);
}

} // namespace

TForumPostFrame::TForumPostFrame(QWidget *owner) : TBasePage(owner)
{
    setObjectName(QStringLiteral("ForumPostFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("PostHeaderPanel"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 4, 4, 4);
    headerLayout->addWidget(new QLabel(QStringLiteral("Subject:"), header));
    m_subjectEdit = new QLineEdit(header);
    m_subjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    // A reply shows its topic's subject, not to be changed but read.
    KeepDisabledTextReadable(m_subjectEdit);
    headerLayout->addWidget(m_subjectEdit, 1);
    m_closeButton = new QToolButton(header);
    m_closeButton->setObjectName(QStringLiteral("PostCloseButton"));
    // The close picture of the other frames' close buttons (image 0 of the lists is Print).
    m_closeButton->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    m_closeButton->setText(QStringLiteral("Close"));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAutoRaise(true);
    headerLayout->addWidget(m_closeButton);
    layout->addWidget(header);

    m_postMemo = new QPlainTextEdit(this);
    m_postMemo->setObjectName(QStringLiteral("PostMemo"));
    layout->addWidget(m_postMemo, 1);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("BottomBar"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 4, 4, 4);
    m_saveButton = new QPushButton(QStringLiteral("Post Topic"), bottom);
    m_saveButton->setObjectName(QStringLiteral("SaveButton"));
    bottomLayout->addWidget(m_saveButton);
    bottomLayout->addStretch();
    layout->addWidget(bottom);
}

TForumPostFrame::~TForumPostFrame() = default;

// The common end of all Start methods. Mode and button change together, so the caption names what
// Save will do. subjectEnabled decides three things: whether the subject can be typed, where the
// focus goes, and whether Save checks the subject.
void TForumPostFrame::Switch(TMode mode, const QString &subject, bool subjectEnabled, const QString &text,
                             const QString &caption, int image, int width)
{
    m_mode = mode;
    m_saveButton->setText(caption);
    m_saveButton->setIcon(Images16().Icon(image));
    m_saveButton->setFixedWidth(width);
    m_subjectEdit->setText(subject);
    m_subjectEdit->setEnabled(subjectEnabled);
    m_postMemo->setPlainText(text);
    // Setting the text puts the cursor at its start. At the end, the user types below a quotation
    // and not in front of it.
    m_postMemo->moveCursor(QTextCursor::End);
    if (subjectEnabled)
        m_subjectEdit->setFocus();
    else
        m_postMemo->setFocus();
}

void TForumPostFrame::StartNewTopic(TkxForum *forum)
{
    // Each Start method sets all three pointers and clears those its mode has no use for, so no
    // target of an earlier post remains.
    m_forum = forum;
    m_thread = nullptr;
    m_topic = nullptr;
    if (!forum) {
        Switch(TMode::None, QString(), false, QString(), QStringLiteral("Post Topic"), 73, 93);
        return;
    }
    Switch(TMode::NewTopic, QString(), true, QString(), QStringLiteral("Post Topic"), 73, 93);
}

// Subjects arrive encoded; the box shows them as text, so that sending
// encodes them once again and not twice.
void TForumPostFrame::StartEdit(TkxThread *thread)
{
    m_forum = nullptr;
    m_topic = nullptr;
    m_thread = thread;
    if (!thread) {
        Switch(TMode::None, QString(), false, QString(), QStringLiteral("Save Changes"), 75, 109);
        return;
    }
    Switch(TMode::Edit, DecodeHtmlEntities(thread->Subject), false, PostToPlainText(thread->Body), QStringLiteral("Save Changes"), 75, 109);
}

void TForumPostFrame::StartQuote(TkxTopic *topic, TkxThread *thread)
{
    m_forum = nullptr;
    m_topic = topic;
    // The quoted post only fills the editor here; sending a quotation reads m_topic.
    m_thread = thread;
    if (!topic || !thread) {
        Switch(TMode::None, QString(), false, QString(), QStringLiteral("Post Quote"), 73, 93);
        return;
    }
    // Author user1 and the text Hi give [QUOTE=user1]Hi[/QUOTE] and an empty line to write after.
    // Both values go in with one arg call, so a %1 or %2 inside the author's name or the text
    // stays as it is.
    const QString text = QStringLiteral("[QUOTE=%1]%2[/QUOTE]\r\n\r\n").arg(thread->Author, PostToPlainText(thread->Body));
    Switch(TMode::Quote, DecodeHtmlEntities(thread->Subject), false, text, QStringLiteral("Post Quote"), 73, 93);
}

void TForumPostFrame::StartReply(TkxTopic *topic)
{
    m_forum = nullptr;
    m_thread = nullptr;
    m_topic = topic;
    if (!topic) {
        Switch(TMode::None, QString(), false, QString(), QStringLiteral("Post Reply"), 73, 93);
        return;
    }
    Switch(TMode::Reply, DecodeHtmlEntities(topic->Subject), false, QString(), QStringLiteral("Post Reply"), 73, 93);
}

bool TForumPostFrame::Save()
{
    if (m_mode == TMode::None)
        return false;
    // A disabled subject is not checked: the user could not correct it, so an empty one from the
    // service must not block a reply, a quotation or an edit.
    if (m_subjectEdit->isEnabled() && m_subjectEdit->text().trimmed().isEmpty()) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("Please specify a valid subject for your post."), this);
        m_subjectEdit->setFocus();
        return false;
    }
    if (m_postMemo->toPlainText().trimmed().isEmpty()) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("Please specify a valid message for your post."), this);
        m_postMemo->setFocus();
        return false;
    }
    // A quotation is sent like a reply, because the quoted text is already part of the message
    // box.
    switch (m_mode) {
    case TMode::NewTopic: PostNewTopic(); break;
    case TMode::Edit: SaveEdit(); break;
    case TMode::Quote:
    case TMode::Reply: PostReply(); break;
    case TMode::None: break;
    }
    // Reached only when the sending method returned normally; its exceptions pass through to the
    // caller.
    return true;
}

namespace {

// The subject must arrive encoded, while the text is converted to HTML here. The signature is
// requested for edits as well as for new posts.
std::unique_ptr<kxForumThreadChange> MakeChange(const QString &subject, const QString &text)
{
    auto change = std::make_unique<kxForumThreadChange>();
    change->Subject = subject;
    change->Body = BodyToHtml(text);
    change->ShowSignature = true;
    return change;
}

} // namespace

void TForumPostFrame::PostNewTopic()
{
    QString subject = ForumHtmlEncode(m_subjectEdit->text());
    if (m_addVehicleToSubject) {
        kxVehicle2 *vehicle = BrowserState()->GetCurrentVehicle();
        // Make A, model B, year 2012 and the subject Brakes give "[A B 2012] Brakes". The typed
        // subject goes in with the last arg call, so a percent marker in it is not filled by the
        // vehicle's values.
        subject = QStringLiteral("[%1 %2 %3] %4")
                      .arg(vehicle->GetMake()->Make, vehicle->GetModel()->Model)
                      .arg(vehicle->Year)
                      .arg(subject);
    }
    const auto change = MakeChange(subject, m_postMemo->toPlainText());
    std::unique_ptr<kxForumThread> answer;
    {
        // The block ends the service call before the model changes and before receivers run.
        TkxServiceCall<CokxForumServices> call(Session());
        call->AddTopic(call.SessionId(), m_forum->ForumId(), change.get(), answer);
    }
    // A call that returns without a post counts as failed, and the model is still untouched at
    // this point.
    if (!answer)
        throw Exception(QStringLiteral("The forum service answered no post"));
    // The service answers with a post and not a topic, so the topic is put together here: id,
    // author and date from the answer, the forum from m_forum, and the rest as for a topic without
    // replies.
    TkxTopic *topic = m_forum->Topics().Add();
    topic->SetTopicId(answer->TopicId);
    topic->ForumId = m_forum->ForumId();
    topic->Forum = m_forum->Forum;
    topic->Subject = subject;
    topic->Author = answer->Author;
    topic->NumViews = 1;
    topic->NumReplies = 0;
    topic->CreateDate = answer->CreateDate;
    // The only post is also the last one. The topic grid sorts by this date, so it must not stay
    // empty.
    topic->LastPostDate = answer->CreateDate;
    topic->Locked = false;
    topic->Moved = false;
    topic->Sticky = false;
    topic->PollId = -1;
    topic->Priority = 0;
    // With its first post in place the topic is not empty, so showing it does not load its posts
    // from the service.
    TkxThread *post = topic->Threads().Add();
    post->AssignFromService(*answer);
    // The payload lives on the stack: receivers may keep the topic and the post, which belong to
    // the model, but not the address of the payload.
    TForumTopicChange payload{topic, post};
    Dispatch(ForumTopicAddedCode, &payload);
}

void TForumPostFrame::SaveEdit()
{
    const auto change = MakeChange(ForumHtmlEncode(m_subjectEdit->text()), m_postMemo->toPlainText());
    std::unique_ptr<kxForumThread> answer;
    {
        TkxServiceCall<CokxForumServices> call(Session());
        call->EditThread(call.SessionId(), m_thread->ThreadId, change.get(), answer);
    }
    if (!answer)
        throw Exception(QStringLiteral("The forum service answered no post"));
    // The thread is changed in place, so frames holding a pointer to it keep the same object.
    m_thread->AssignFromService(*answer);
    Dispatch(ForumPostEditedCode, m_thread);
}

void TForumPostFrame::PostReply()
{
    // The subject goes out without a vehicle prefix even when m_addVehicleToSubject is set; only
    // PostNewTopic looks at that flag.
    const auto change = MakeChange(ForumHtmlEncode(m_subjectEdit->text()), m_postMemo->toPlainText());
    std::unique_ptr<kxForumThread> answer;
    {
        TkxServiceCall<CokxForumServices> call(Session());
        call->ReplyTopic(call.SessionId(), m_topic->TopicId(), change.get(), answer);
    }
    if (!answer)
        throw Exception(QStringLiteral("The forum service answered no post"));
    // The topic stays as it was shown (its subject, replies and last post):
    // the list is not read again for one post.
    TkxThread *post = m_topic->Threads().Add();
    post->AssignFromService(*answer);
    // The post must be filled from the answer before this, because the topics frame compares its
    // TopicId with the topic it shows.
    Dispatch(ForumPostAddedCode, post);
}

} // namespace korv
