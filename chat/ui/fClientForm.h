#pragma once

#include "ChatLibrary_Intf.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTime>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;

namespace korv {
enum class MessageKind;
}

namespace korv::chat {

// The most conversations that messages from new senders open; past them a
// new sender's message goes to the "System Messages" panel.
inline constexpr int MaxOpenConversations = 100;
// The most boxes that the server's events ask for which wait while one is
// open (the same message waits once); more notices are dropped, with a log
// line. A forced close is never dropped: it takes the place of the notices
// that wait.
inline constexpr int MaxWaitingEventBoxes = 20;
// The most of a server's reason that a box shows: characters, and lines.
inline constexpr qsizetype MaxShownReasonLength = 500;
inline constexpr int MaxShownReasonLines = 10;
// The longest run without a space that a box's line holds.
inline constexpr qsizetype ReasonWordLength = 40;

// The reason as a box shows it: cut past MaxShownReasonLength characters or
// MaxShownReasonLines lines, with an ellipsis, and breakable where it has
// long runs without a space, so that the box stays within the screen.
QString ShownReason(const QString &reason);

class IRemoteControl;
class TChatSession;
class TMessageFrame;
class TSFRichEdit;

// parlochat's main window: who is online, one tab per conversation, the
// session with the chat service and its events.
class TClientForm : public QMainWindow, public IChatEvents, public IChatServerEvents {
    Q_OBJECT
public:
    explicit TClientForm(QWidget *parent = nullptr);
    ~TClientForm() override;

    // Seams. The clock (log-out time, chat lines); the remote control of a
    // new conversation (none on this system by default); the nickname box.
    std::function<QDateTime()> Clock;
    std::function<std::unique_ptr<IRemoteControl>()> RemoteControlFactory;
    // Opens a folder with the desktop's handler; false when nothing could.
    std::function<bool(const QString &folder)> FolderOpener;
    using NicknameAsker = std::function<std::optional<QString>(QWidget *parent)>;
    static NicknameAsker SetNicknameAsker(NicknameAsker asker);

    QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }
    std::unique_ptr<IRemoteControl> CreateRemoteControl() const;
    TChatSession &Session() { return *m_session; }

    bool LogInToServer();
    bool LogOutFromServer();
    void CheckTimerTimer();
    bool LoggedIn() const;

    QString GetNickname();
    QString GetCustomerId() const;
    QString GetUserType();

    void RebuildUserLists();
    bool IsTechnician(const QString &name) const;
    int OpenConversation(const QString &name);
    void ShowAfterHoursPrompt();
    void ShowEmailForm();
    void OpenSettingsTab();
    void ReceiveMessage(int kind, const QString &sender, bool isPrivate, const QString &text);
    bool SendMessage(const QString &userName, const QString &text);

    // The conversation with this peer (by its whole user id), or null.
    TMessageFrame *ConversationOf(const QString &peer) const;
    int ConversationCount() const;
    bool FirstLook() const { return m_firstLook; }

    // IChatEvents, IChatServerEvents
    void OnLogin(TUserInfo *aUserInfo) override;
    void OnLogout(const QString &aUserID) override;
    void OnSendMessage(const QString &aSenderUserID, const QString &aMessage, bool aIsPrivateMessage) override;
    void OnSystemShutdown(qint32 aShutdownDelay, const QString &aReason) override;
    void OnMandatoryClose(const QString &aClientID, const QString &aReason) override;

    QTabWidget *MainPageControl = nullptr;
    QWidget *TechsTabSheet = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *UsersTabSheet = nullptr;
    QListWidget *TechsListView = nullptr;
    QListWidget *UsersListView = nullptr;
    TSFRichEdit *ChatRzRichEdit = nullptr;
    QLabel *StatusPanel = nullptr;
    QToolButton *StatusBarButton = nullptr;
    QAction *ViewSettingsAction = nullptr;
    QAction *ShowHistoryAction = nullptr;
    QAction *CloseAction = nullptr;
    QAction *AwayAction = nullptr;
    QAction *BackAction = nullptr;
    QAction *ShowAboutAction = nullptr;
    QTimer *CheckTimer = nullptr;
    QSystemTrayIcon *SysTrayIcon = nullptr;

    // Whether minimising hides the window (only with a tray host).
    void SetHideToTray(bool hide);
    bool TrayAvailable() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void CreateActions();
    void FormActivate();
    void ShowError(const QString &message);
    // The two lists from the list of logged users, without the prompt.
    void FillUserLists();
    // A box that the server's events ask for: one at a time, however many
    // events arrive while it is open; `closeAfter` closes the window after it.
    void ShowEventBox(MessageKind kind, const QString &text, bool closeAfter = false);
    // A line of the "System Messages" panel, as plain text.
    void AddSystemLine(const QString &text);
    // A dated line there about the session, with the panel shown.
    void AddSessionLine(const QString &sentence);
    void SetStatusButtonAway(bool away);
    void TechsListViewDblClick(QListWidgetItem *item);
    void MainPageControlCanClose(int index);
    void ShowHistoryActionExecute();
    void ShowAboutActionExecute();
    void SysTrayIconRestoreApp();

    struct EventBox {
        MessageKind Kind;
        QString Text;
        bool CloseAfter = false;
    };
    std::deque<EventBox> m_eventBoxes;  // waiting
    std::optional<EventBox> m_eventBox;  // open

    std::unique_ptr<TChatSession> m_session;
    bool m_firstLook = true;
    bool m_activated = false;
    bool m_closed = false;
    bool m_statusAway = false;
    bool m_hideToTray = false;
    bool m_minimizedToTray = false;
};

} // namespace korv::chat
