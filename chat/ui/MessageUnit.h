#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QSplitter;
class QTextCharFormat;

namespace korv::chat {

// The longest message a conversation shows: the rest is cut, with a note
// (the chat log keeps the whole message).
inline constexpr qsizetype MaxShownMessageLength = 64 * 1024;
// What a conversation's panel keeps: the oldest lines make way.
inline constexpr int MaxConversationLines = 5000;
inline constexpr int MaxConversationCharacters = 2 * 1024 * 1024;
// The longest sender name shown (in a line's head, a notice, a tab's
// caption); a longer one is cut, with an ellipsis.
inline constexpr qsizetype MaxShownNameLength = 64;

// A peer's name as the chat service keeps it (white space folded), with each
// character that draws nothing shown as U+FFFD: a name can neither break a
// line nor start one of its own, nor hide a part of itself.
QString OneLineName(const QString &name);
// The name as shown: on one line, cut past MaxShownNameLength.
QString ShownName(const QString &name);

class IRemoteControl;
class TClientForm;
class TSFRichEdit;

// The panel along the bottom of a conversation, clicked like a button.
class TAllowControlPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// One conversation: what was said, the input with its Send button, and the
// panel that lets a technician control this computer.
class TMessageFrame : public QWidget {
    Q_OBJECT
public:
    explicit TMessageFrame(QWidget *parent = nullptr);
    ~TMessageFrame() override;

    void SetClientForm(TClientForm *form);
    // The peer, by its whole user id (the tab shows it cut).
    void SetPeerName(const QString &name);
    QString PeerName() const { return m_peer; }

    // "[MM/DD/YYYY HH:MM] name: " in blue (outgoing) or green (incoming),
    // the text in black, and the text alone into the peer's log. A text past
    // MaxShownMessageLength is shown cut, with a notice.
    bool AddChatLine(const QString &name, const QString &text, bool outgoing);
    // A notice in the conversation that goes to no log.
    void AddNotice(const QString &text);
    // Hands the line to the log writer (TChatLogWriter).
    static void WriteLogLine(const QString &text, const QString &userId);

    void SendButtonClick();
    void AllowControlPanelClick();

    TSFRichEdit *ChatRichEdit = nullptr;
    TSFRichEdit *MessageRichEdit = nullptr;
    QPushButton *SendButton = nullptr;
    TAllowControlPanel *AllowControlPanel = nullptr;

    static const QString AllowCaption;
    static const QString DisableCaption;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PClientLogIn();
    void PClientError(const QString &message);
    void AddLine(const QString &head, const QTextCharFormat &headFormat, const QString &text,
                 const QTextCharFormat &textFormat);

    QPointer<TClientForm> m_form;
    QString m_peer;
    QString m_logFileName;  // of the peer's log, worked out once
    std::unique_ptr<IRemoteControl> m_remote;
    bool m_hasLines = false;
};

} // namespace korv::chat
