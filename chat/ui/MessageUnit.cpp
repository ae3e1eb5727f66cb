/*
 * Shows one conversation, takes its input and offers remote control. SendButtonClick passes the
 * typed text to the client form, while AddChatLine shows a line and hands the whole text to the
 * log writer. Lines and notices alike reach the panel through AddLine, which sets m_hasLines;
 * SendButtonClick reads that flag to decide whether a "Started on" line goes first. The panel's
 * "tag" property holds the remote control state, 0 for off and 1 for logged in. Until
 * SetClientForm has run, sending and remote control do nothing.
 */
#include "MessageUnit.h"

#include "ChatLog.h"
#include "ChatSettings.h"
#include "RemoteControl.h"
#include "SFRichEdit.h"
#include "fClientForm.h"
#include "VisibleText.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace korv::chat {

QString OneLineName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char32_t c = CharacterAt(name, i);
        if (DrawsNothing(c))
            shown += QChar::ReplacementCharacter;
        else
            shown += QString::fromUcs4(&c, 1);
        // A character past U+FFFF takes two UTF-16 units, so its second unit is skipped: after one
        // at index 3 the next round starts at 5.
        if (c > 0xFFFF)
            ++i;
    }
    return FoldedWhiteSpace(shown);
}

QString ShownName(const QString &fullName)
{
    // Folded before it is measured, so that the limit applies to what is really shown.
    const QString name = OneLineName(fullName);
    if (name.size() <= MaxShownNameLength)
        return name;
    // A cut between the halves of a surrogate pair would leave half a character.
    const qsizetype kept = name.at(MaxShownNameLength - 2).isHighSurrogate() ? MaxShownNameLength - 2
                                                                            : MaxShownNameLength - 1;
    // With the limit of 64, a longer name keeps 63 units and the ellipsis makes 64. If the unit at
    // index 62 is a high surrogate, 62 are kept and the result has 63.
    return name.left(kept) + QChar(0x2026);
}

const QString TMessageFrame::AllowCaption = QStringLiteral("Click here to allow a technician to control your computer");
const QString TMessageFrame::DisableCaption = QStringLiteral("Click here to disable remote control of your computer");

void TAllowControlPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Letting go of the mouse outside the panel calls the click off, as with a button.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

TMessageFrame::TMessageFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MessageFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    ChatRichEdit = new TSFRichEdit(splitter);
    ChatRichEdit->setObjectName(QStringLiteral("ChatRichEdit"));
    ChatRichEdit->setReadOnly(true);
    ChatRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Nothing to undo in what was said; an undo history would keep every line.
    ChatRichEdit->setUndoRedoEnabled(false);
    auto *inputArea = new QWidget(splitter);
    auto *inputLayout = new QHBoxLayout(inputArea);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    MessageRichEdit = new TSFRichEdit(inputArea);
    MessageRichEdit->setObjectName(QStringLiteral("MessageRichEdit"));
    MessageRichEdit->setAcceptRichText(false);
    MessageRichEdit->installEventFilter(this);
    SendButton = new QPushButton(QStringLiteral("&Send"), inputArea);
    SendButton->setObjectName(QStringLiteral("SendButton"));
    SendButton->setMinimumHeight(48);
    inputLayout->addWidget(MessageRichEdit, 1);
    inputLayout->addWidget(SendButton, 0, Qt::AlignTop);
    splitter->addWidget(ChatRichEdit);
    splitter->addWidget(inputArea);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    AllowControlPanel = new TAllowControlPanel(AllowCaption, this);
    AllowControlPanel->setObjectName(QStringLiteral("AllowControlPanel"));
    AllowControlPanel->setCursor(Qt::PointingHandCursor);
    AllowControlPanel->setAutoFillBackground(true);
    AllowControlPanel->setBackgroundRole(QPalette::ToolTipBase);
    AllowControlPanel->setForegroundRole(QPalette::ToolTipText);
    AllowControlPanel->setMargin(6);
    AllowControlPanel->setProperty("tag", 0);
    layout->addWidget(AllowControlPanel);

    connect(SendButton, &QPushButton::clicked, this, &TMessageFrame::SendButtonClick);
    connect(AllowControlPanel, &TAllowControlPanel::clicked, this, &TMessageFrame::AllowControlPanelClick);
    // Keeps the caret, and so the newest line, in view.
    connect(ChatRichEdit, &QTextEdit::textChanged, this, [this] { ChatRichEdit->ensureCursorVisible(); });
}

TMessageFrame::~TMessageFrame()
{
    // Null when no client form was set; otherwise the remote control is deactivated before its
    // object goes away with the frame.
    if (m_remote)
        m_remote->Deactivate();
}

void TMessageFrame::SetPeerName(const QString &name)
{
    m_peer = name;
    m_logFileName = TChatLog::LogFileName(name);
}

// `form` must not be null. The frame owns the remote control object it gets from the form, but
// only watches the form itself through a QPointer.
void TMessageFrame::SetClientForm(TClientForm *form)
{
    m_form = form;
    m_remote = form->CreateRemoteControl();
    m_remote->InboxFolder();  // raises when there is no documents folder
    connect(m_remote.get(), &IRemoteControl::LoggedIn, this, &TMessageFrame::PClientLogIn);
    connect(m_remote.get(), &IRemoteControl::Error, this, &TMessageFrame::PClientError);
    if (!m_remote->Available()) {
        AllowControlPanel->setText(QString::fromUtf16(RemoteControlUnavailableText));
        AllowControlPanel->setCursor(Qt::ArrowCursor);
    }
}

bool TMessageFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MessageRichEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Enter goes on to the editor as a line break. A plain Enter clicks the button
        // instead of calling SendButtonClick, so it does nothing while the button is disabled
        // during a sending.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            SendButton->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TMessageFrame::AddChatLine(const QString &name, const QString &text, bool outgoing)
{
    const QDateTime now = m_form ? m_form->Now() : QDateTime::currentDateTime();
    QTextCharFormat head;
    head.setForeground(outgoing ? QColor(Qt::blue) : QColor(0, 128, 0));
    QTextCharFormat body;
    body.setForeground(QColor(Qt::black));
    // The limit is 65536 units: of a message of 70000, the first 65536 are shown, or 65535 when
    // the last of them is a high surrogate. `shown` counts only when `cut` is true.
    const bool cut = text.size() > MaxShownMessageLength;
    // A cut between the halves of a surrogate pair would leave half a character.
    const qsizetype shown = cut && text.at(MaxShownMessageLength - 1).isHighSurrogate() ? MaxShownMessageLength - 1
                                                                                       : MaxShownMessageLength;
    AddLine(u'[' + now.toString(QStringLiteral("MM/dd/yyyy HH:mm")) + QStringLiteral("] ") + ShownName(name)
                + QStringLiteral(": "),
            head, cut ? text.left(shown) : text, body);
    if (cut)
        AddNotice(QStringLiteral("The message of %1 had %2 characters: only the first %3 are shown. The chat log "
                                 "holds the whole message.")
                      .arg(ShownName(name))
                      .arg(text.size())
                      .arg(shown));
    // The log is chosen by the peer, not by `name`, so the lines of both sides land in the same
    // file.
    if (m_logFileName.isEmpty())
        m_logFileName = TChatLog::LogFileName(m_peer);
    // Gets `text` and not the cut form, as the notice above promises.
    TChatLogWriter::Instance().Append(text, m_logFileName);
    return true;
}

void TMessageFrame::AddNotice(const QString &text)
{
    QTextCharFormat notice;
    notice.setForeground(QColor(Qt::red));
    notice.setFontItalic(true);
    AddLine(QString(), notice, text, notice);
}

void TMessageFrame::AddLine(const QString &head, const QTextCharFormat &headFormat, const QString &text,
                            const QTextCharFormat &textFormat)
{
    QTextCursor cursor(ChatRichEdit->document());
    cursor.movePosition(QTextCursor::End);
    // A new document already has one empty block, which the first line fills. Each later line
    // opens its own block before its text, so no empty line trails at the end.
    if (m_hasLines)
        cursor.insertBlock();
    if (!head.isEmpty())
        cursor.insertText(head, headFormat);
    // A line feed in the text starts a new block too, so a message of three lines counts as three
    // towards MaxConversationLines.
    cursor.insertText(TSFRichEdit::WithLineBreaks(text), textFormat);
    m_hasLines = true;
    // Comes after the insertion, so that the new line is counted and the oldest ones make way for
    // it.
    ChatRichEdit->DropOldestLines(MaxConversationLines, MaxConversationCharacters);
    cursor.movePosition(QTextCursor::End);
    // Puts the visible caret at the end, which is the place ensureCursorVisible then keeps in
    // view.
    ChatRichEdit->setTextCursor(cursor);
}

void TMessageFrame::WriteLogLine(const QString &text, const QString &userId)
{
    TChatLogWriter::Instance().Append(text, TChatLog::LogFileName(userId));
}

void TMessageFrame::SendButtonClick()
{
    // Disabled before processEvents, as a waiting click or Enter handled there could otherwise
    // start a second sending inside this one.
    SendButton->setEnabled(false);
    MessageRichEdit->setEnabled(false);
    QCoreApplication::processEvents();
    // Its destructor runs on each way out, the early returns and an exception included. The input
    // is enabled before setFocus, since a disabled widget takes no focus.
    struct Restore {
        TMessageFrame *frame;
        ~Restore()
        {
            frame->SendButton->setEnabled(true);
            frame->MessageRichEdit->setEnabled(true);
            QCoreApplication::processEvents();
            frame->MessageRichEdit->clear();
            frame->MessageRichEdit->setFocus();
        }
    } restore{this};

    QString text = MessageRichEdit->toPlainText();
    // A message goes out as a single line. Text made only of line breaks becomes empty here and is
    // refused below.
    text.remove(QStringLiteral("\r\n")).remove(u'\n').remove(u'\r').remove(QChar::ParagraphSeparator);
    MessageRichEdit->setPlainText(text);
    if (text.isEmpty()) {
        ShowMessageBox(MessageKind::Information, QStringLiteral("You must enter your message first."), this);
        return;
    }
    if (!m_form)
        return;
    const QString peer = PeerName();
    // Only while the conversation shows nothing yet: the peer first gets a line with the customer
    // id and the start time, then the message itself.
    if (!m_hasLines)
        m_form->SendMessage(peer, u'[' + m_form->GetCustomerId() + QStringLiteral("] Started on: ")
                                      + m_form->Now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    m_form->SendMessage(peer, text);
}

void TMessageFrame::AllowControlPanelClick()
{
    if (!m_remote || !m_remote->Available() || !m_form)
        return;
    // A click while logged in ends the remote control at once, without a question.
    if (AllowControlPanel->property("tag").toInt() != 0) {
        m_remote->Deactivate();
        AllowControlPanel->setProperty("tag", 0);
        AllowControlPanel->setText(AllowCaption);
        return;
    }
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Remote Control"));
    dialog.SetInstruction(QStringLiteral("Please read"));
    dialog.SetContent(QStringLiteral("This will allow a technician from Quellton to both view and control your "
                                     "computer. You will be able to watch, and can disconnect at any time.\n\n"
                                     "Are you sure you want to allow an Quellton technician to remotely control "
                                     "your computer?"),
                      Qt::PlainText);
    dialog.SetCommonButtons(TaskDialogButton::Yes | TaskDialogButton::No);
    dialog.SetMainIcon(TaskDialogIcon::Confirmation);
    // Anything but Yes, closing the dialog included, leaves the remote control off.
    if (dialog.Execute(this).modalResult != mrYes)
        return;
    // Gateway and user name are set before Activate. Caption and "tag" stay as they are here;
    // PClientLogIn changes them once LoggedIn arrives.
    m_remote->SetGateway(TChatSettings::PortalIP(), TChatSettings::PortalPort());
    m_remote->SetUserName(m_form->GetNickname() + u' ' + m_form->GetCustomerId());
    m_remote->Activate();
}

void TMessageFrame::PClientLogIn()
{
    AllowControlPanel->setProperty("tag", 1);
    AllowControlPanel->setText(DisableCaption);
}

void TMessageFrame::PClientError(const QString &message)
{
    ShowMessageBox(MessageKind::Error, message, this);
}

} // namespace korv::chat
