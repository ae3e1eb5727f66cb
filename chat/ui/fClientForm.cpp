/*
 * Runs the main window of the chat client and keeps its tabs, status bar and user lists in step
 * with the session it owns. Logging in or out, and events about other users, change the session's
 * list of users first; the two list widgets are then refilled from it. An incoming private message
 * goes to the tab of its sender, opening one if needed, and outgoing text is addressed by looking
 * the user up in those list widgets. Three fixed tabs hold indexes 0 to 2, and the code that walks
 * conversations starts at 3. Boxes asked for by events pass through one queue.
 */
#include "fClientForm.h"

#include "About.h"
#include "ChatImages.h"
#include "widgets/ReadableColor.h"
#include "ChatLog.h"
#include "ChatSession.h"
#include "ChatSettings.h"
#include "EmailUnit.h"
#include "MessageUnit.h"
#include "RemoteControl.h"
#include "SFRichEdit.h"
#include "SettingsUnit.h"
#include "widgets/DesktopOpen.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace korv::chat {

namespace {

// A user list item's user id as the server sent it; its text is the id as shown.
constexpr int UserIdRole = Qt::UserRole + 1;

// Holds the asker in a function-local static and returns it by reference, so that SetNicknameAsker
// can replace it in place. The default asker answers nullopt when its box is cancelled and the
// typed text, which may be empty, when it is accepted.
TClientForm::NicknameAsker &CurrentNicknameAsker()
{
    static TClientForm::NicknameAsker asker = [](QWidget *parent) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("User Nickname required"));
        dialog.setLabelText(QStringLiteral("Enter Nickname"));
        dialog.setInputMode(QInputDialog::TextInput);
        // Wide enough for the window manager to show the whole title, which
        // it gets with the program's name after it. The dialog's layout sizes
        // it from its contents, so the edit carries the width.
        QString shown = dialog.windowTitle();
        const QString program = QGuiApplication::applicationDisplayName();
        if (!program.isEmpty() && !shown.endsWith(program))
            shown += QStringLiteral(" \u2014 ") + program;
        QFont title = dialog.font();
        title.setBold(true);
        // The edit is the dialog's own child and has to be looked up; if none is found the box
        // still opens, at its natural width.
        if (auto *edit = dialog.findChild<QLineEdit *>())
            edit->setMinimumWidth(QFontMetrics(title).horizontalAdvance(shown) + 120);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    return asker;
}

// The hourglass for the time of a scope.
struct WaitCursor {
    // Override cursors form a stack, so scopes may nest: SendMessage holds one while LogInToServer
    // takes another, and each destructor pops its own.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away the one of an enclosing scope.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The program's own exceptions carry their message as a QString; the text of other exceptions is
// read as UTF-8.
QString ErrorText(const std::exception &error)
{
    if (auto *korvError = dynamic_cast<const Exception *>(&error))
        return korvError->Message();
    return QString::fromUtf8(error.what());
}

QListWidget *NewListView(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(32, 32));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A name too wide scrolls; cut, it could read as another's.
    list->setTextElideMode(Qt::ElideNone);
    return list;
}

} // namespace

QString ShownReason(const QString &reason)
{
    qsizetype end = std::min(reason.size(), MaxShownReasonLength);
    // Counting starts at one line, so the tenth line break makes eleven and moves the end back to
    // just before it: ten lines stay. Lowering `end` also stops the loop.
    for (qsizetype i = 0, lines = 1; i < end; ++i) {
        if (reason.at(i) == u'\n' && ++lines > MaxShownReasonLines)
            end = i;
    }
    // Text within both limits is returned whole, without an ellipsis: 500 characters with nine
    // line breaks pass, 501 characters are cut to 500. An empty reason leaves here too, so `end -
    // 1` below is a valid index.
    if (end == reason.size())
        return TSFRichEdit::WithLineBreaks(reason, ReasonWordLength);
    // A cut between the halves of a surrogate pair would leave half a character.
    if (reason.at(end - 1).isHighSurrogate())
        --end;
    return TSFRichEdit::WithLineBreaks(reason.left(end), ReasonWordLength) + QChar(0x2026);
}

// Returns the asker that was in force, so that a caller can put it back afterwards.
TClientForm::NicknameAsker TClientForm::SetNicknameAsker(NicknameAsker asker)
{
    NicknameAsker previous = std::move(CurrentNicknameAsker());
    CurrentNicknameAsker() = std::move(asker);
    return previous;
}

// Builds the three fixed tabs in an order the rest of the class relies on: technicians at 0,
// system messages at 1, users at 2. A fixed tab added or moved means changing the loops that start
// at 3, the destructor and the visibility calls below.
TClientForm::TClientForm(QWidget *parent) : QMainWindow(parent), m_session(std::make_unique<TChatSession>(*this))
{
    setObjectName(QStringLiteral("ClientForm"));
    setWindowTitle(QString::fromUtf16(ProgramTitle));
    setWindowIcon(ChatImage(0));
    setMinimumSize(475, 350);
    resize(640, 480);

    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MainPageControl->setTabsClosable(true);
    // Tabs dragged by the user could put a conversation below index 3, where the searches do not
    // look.
    MainPageControl->setMovable(false);
    MainPageControl->setDocumentMode(true);
    // Tabs keep their whole names and scroll when they do not fit.
    MainPageControl->setElideMode(Qt::ElideNone);
    MainPageControl->setUsesScrollButtons(true);

    TechsTabSheet = new QWidget;
    TechsTabSheet->setObjectName(QStringLiteral("TechsTabSheet"));
    auto *techsLayout = new QVBoxLayout(TechsTabSheet);
    TechsListView = NewListView(QStringLiteral("TechsListView"), TechsTabSheet);
    techsLayout->addWidget(TechsListView);
    auto *picture = new QLabel(TechsTabSheet);
    picture->setPixmap(ChatImage(0).pixmap(48, 48));
    picture->setAlignment(Qt::AlignRight);
    techsLayout->addWidget(picture);
    MainPageControl->addTab(TechsTabSheet, ChatImage(0), QStringLiteral("Support Techs"));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *systemLayout = new QVBoxLayout(TabSheet1);
    ChatRzRichEdit = new TSFRichEdit(TabSheet1);
    ChatRzRichEdit->setObjectName(QStringLiteral("ChatRzRichEdit"));
    ChatRzRichEdit->setReadOnly(true);
    ChatRzRichEdit->setUndoRedoEnabled(false);
    systemLayout->addWidget(ChatRzRichEdit);
    MainPageControl->addTab(TabSheet1, QStringLiteral("System Messages"));
    // Hiding a tab leaves its index taken, so the numbering holds. AddSessionLine shows this one,
    // and so does ReceiveMessage when too many conversations are open.
    MainPageControl->setTabVisible(1, false);

    UsersTabSheet = new QWidget;
    UsersTabSheet->setObjectName(QStringLiteral("UsersTabSheet"));
    auto *usersLayout = new QVBoxLayout(UsersTabSheet);
    UsersListView = NewListView(QStringLiteral("UsersListView"), UsersTabSheet);
    usersLayout->addWidget(UsersListView);
    MainPageControl->addTab(UsersTabSheet, QStringLiteral("All Users"));
    // Stays hidden until GetUserType finds that the local user is a technician.
    MainPageControl->setTabVisible(2, false);
    // The fixed tabs have no close button.
    for (int i = 0; i < 3; ++i)
        MainPageControl->tabBar()->setTabButton(i, QTabBar::RightSide, nullptr);
    setCentralWidget(MainPageControl);

    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->addWidget(StatusPanel, 1);

    CheckTimer = new QTimer(this);
    // One minute, in milliseconds. The timer is not started here: a successful log-in starts it
    // and a log-out stops it.
    CheckTimer->setInterval(60000);
    connect(CheckTimer, &QTimer::timeout, this, &TClientForm::CheckTimerTimer);

    CreateActions();

    connect(TechsListView, &QListWidget::itemDoubleClicked, this, &TClientForm::TechsListViewDblClick);
    connect(UsersListView, &QListWidget::itemDoubleClicked, this, &TClientForm::TechsListViewDblClick);
    connect(MainPageControl, &QTabWidget::tabCloseRequested, this, &TClientForm::MainPageControlCanClose);
    connect(&m_session->Receiver(), &TROEventReceiver::EventFailed, this,
            [this](const QString &message) { ShowEventBox(MessageKind::Error, message); });
    // The session lost and found again by itself: told in the status bar and
    // the "System Messages" panel, never in a box that waits for a click.
    connect(m_session.get(), &TChatSession::ConnectionLost, this, [this](const QString &sentence) {
        // FillUserLists is used here rather than RebuildUserLists, because the latter can open the
        // after-hours prompt, which waits for a click.
        StatusPanel->setText(QStringLiteral("Disconnected"));
        SetStatusButtonAway(false);
        FillUserLists();
        AddSessionLine(sentence);
    });
    connect(m_session.get(), &TChatSession::ConnectionBack, this, [this](const QString &sentence) {
        StatusPanel->setText(QStringLiteral("Connected - Nickname: ") + m_session->Nickname());
        SetStatusButtonAway(true);
        FillUserLists();
        AddSessionLine(sentence);
    });
    connect(m_session.get(), &TChatSession::ReconnectFailed, this, &TClientForm::AddSessionLine);
    // A log line that could not be written is told here, like a failed event.
    TChatLogWriter::Instance().SetFailureHandler([this](const QString &message) {
        // Queued, so that the box opens from this window's event loop and not inside the log
        // writer's call, whichever thread that call comes from.
        QMetaObject::invokeMethod(
            this, [this, message] { ShowEventBox(MessageKind::Error, message); }, Qt::QueuedConnection);
    });

    // Without a tray SysTrayIcon stays null; code that uses the pointer later checks it first.
    if (TrayAvailable()) {
        SysTrayIcon = new QSystemTrayIcon(ChatImage(0), this);
        connect(SysTrayIcon, &QSystemTrayIcon::activated, this, &TClientForm::SysTrayIconRestoreApp);
    }
    // FormCreate
    MainPageControl->setCurrentWidget(TechsTabSheet);
    // Has to follow the creation of the icon: SetHideToTray refuses the option while there is
    // none.
    SetHideToTray(TChatSettings::HideToTray());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The failure handler captures this window, so it is taken away before anything is torn down. The
// session is a member and is destroyed before the base class deletes its child widgets; pages left
// to the base class would therefore outlive it.
TClientForm::~TClientForm()
{
    TChatLogWriter::Instance().SetFailureHandler(nullptr);
    TChatLogWriter::Instance().Flush();
    // The conversations go before the session they talk through.
    while (MainPageControl->count() > 3) {
        QWidget *page = MainPageControl->widget(3);
        // Removing a tab does not delete its page, hence the delete below. The next page moves
        // down to index 3, so the index stays the same through the loop.
        MainPageControl->removeTab(3);
        delete page;
    }
}

// Menu, tool bar and status button share the same actions. The status button is a plain tool
// button rather than an action's own, since a single button switches between logging out and
// logging in.
void TClientForm::CreateActions()
{
    ViewSettingsAction = new QAction(ChatImage(2), QStringLiteral("View Settings"), this);
    ShowHistoryAction = new QAction(ChatImage(3), QStringLiteral("View History"), this);
    CloseAction = new QAction(ChatImage(4), QStringLiteral("&Close"), this);
    AwayAction = new QAction(ChatImage(5), QStringLiteral("Set Status Away"), this);
    BackAction = new QAction(ChatImage(6), QStringLiteral("Set Status Back"), this);
    ShowAboutAction = new QAction(ChatImage(7), QStringLiteral("&About"), this);
    ViewSettingsAction->setObjectName(QStringLiteral("ViewSettingsAction"));
    ShowHistoryAction->setObjectName(QStringLiteral("ShowHistoryAction"));
    CloseAction->setObjectName(QStringLiteral("CloseAction"));
    AwayAction->setObjectName(QStringLiteral("AwayAction"));
    BackAction->setObjectName(QStringLiteral("BackAction"));
    ShowAboutAction->setObjectName(QStringLiteral("ShowAboutAction"));

    connect(ViewSettingsAction, &QAction::triggered, this, &TClientForm::OpenSettingsTab);
    connect(ShowHistoryAction, &QAction::triggered, this, &TClientForm::ShowHistoryActionExecute);
    connect(CloseAction, &QAction::triggered, this, &QWidget::close);
    connect(AwayAction, &QAction::triggered, this, [this] { LogOutFromServer(); });
    connect(BackAction, &QAction::triggered, this, [this] { LogInToServer(); });
    connect(ShowAboutAction, &QAction::triggered, this, &TClientForm::ShowAboutActionExecute);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(ViewSettingsAction);
    file->addAction(ShowHistoryAction);
    QMenu *status = file->addMenu(QStringLiteral("Status"));
    status->addAction(AwayAction);
    status->addAction(BackAction);
    file->addSeparator();
    file->addAction(CloseAction);
    menuBar()->addMenu(QStringLiteral("&Help"))->addAction(ShowAboutAction);

    QToolBar *bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addAction(ViewSettingsAction);
    bar->addAction(ShowHistoryAction);
    StatusBarButton = new QToolButton(bar);
    StatusBarButton->setObjectName(QStringLiteral("StatusBarButton"));
    StatusBarButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    StatusBarButton->setIconSize(QSize(32, 32));
    StatusBarButton->setText(QStringLiteral("Set Status Away"));
    StatusBarButton->setIcon(ChatImage(5));
    bar->addWidget(StatusBarButton);
    bar->addAction(CloseAction);
    bar->addAction(ShowAboutAction);
    // The theme's status pictures are light colours (a yellow, a green) that
    // all but vanish on the bar's light face: each is kept readable on the
    // ground painted under it.
    for (QToolButton *button : bar->findChildren<QToolButton *>())
        KeepPictureReadable(button);
    // Without the away action on it, the button logs in.
    connect(StatusBarButton, &QToolButton::clicked, this, [this] {
        if (m_statusAway)
            LogOutFromServer();
        else
            LogInToServer();
    });
}

// Sets what the next click does together with the text and picture that announce it, so the two
// cannot part. True, set after a log-in, offers the log-out; false offers the log-in.
void TClientForm::SetStatusButtonAway(bool away)
{
    m_statusAway = away;
    QAction *action = away ? AwayAction : BackAction;
    StatusBarButton->setText(action->text());
    StatusBarButton->setIcon(action->icon());
}

// The caller owns the result and gets an object in either case, as long as an installed factory
// returns one: without a factory it is the implementation for a system that has no remote control.
std::unique_ptr<IRemoteControl> TClientForm::CreateRemoteControl() const
{
    if (RemoteControlFactory)
        return RemoteControlFactory();
    return std::make_unique<TUnavailableRemoteControl>();
}

bool TClientForm::LoggedIn() const
{
    return m_session->LoggedIn();
}

void TClientForm::ShowError(const QString &message)
{
    ShowMessageBox(MessageKind::Error, message, this);
}

// The first call shows its box and then drains the queue. ShowMessageBox runs an event loop, so
// further calls arrive while it is still on the stack; they find m_eventBox set, add to the queue
// and return. The outer loop shows them one after another.
void TClientForm::ShowEventBox(MessageKind kind, const QString &text, bool closeAfter)
{
    // Events go on arriving while a box waits for its OK: each box of theirs
    // opened in the one before would grow the stack without end.
    const auto same = [&](const EventBox &box) { return box.Kind == kind && box.Text == text; };
    if (m_eventBox) {
        // Compares with the open box and with the waiting ones, by kind and text; `closeAfter`
        // takes no part in the comparison.
        if (same(*m_eventBox) || std::any_of(m_eventBoxes.begin(), m_eventBoxes.end(), same))
            return;
        // The window closes after it: the notices still waiting would be
        // dropped then in any case.
        if (closeAfter)
            m_eventBoxes.clear();
        // A forced close has just emptied the queue and so passes this test. With 20 boxes
        // waiting, a further notice goes to the log, shortened to 200 characters.
        if (qsizetype(m_eventBoxes.size()) >= MaxWaitingEventBoxes) {
            qWarning("parlochat: %d messages wait to be shown; one more is dropped: %s", MaxWaitingEventBoxes,
                     qPrintable(text.left(200)));
            return;
        }
        m_eventBoxes.push_back({kind, text, closeAfter});
        return;
    }
    m_eventBoxes.push_back({kind, text, closeAfter});
    // Clears the state on every way out, an exception included. If m_eventBox stayed set, later
    // calls would queue their boxes with nobody left to show them.
    struct Done {
        TClientForm *form;
        ~Done()
        {
            form->m_eventBox.reset();
            form->m_eventBoxes.clear();
        }
    } done{this};
    while (!m_eventBoxes.empty()) {
        // Moved out of the queue before it is shown, so that the queue can change freely while the
        // box is open.
        m_eventBox = std::move(m_eventBoxes.front());
        m_eventBoxes.pop_front();
        ShowMessageBox(m_eventBox->Kind, m_eventBox->Text, this);
        if (m_eventBox->CloseAfter) {
            // Emptied before closing, so that notices which came in behind the forced close are
            // not shown over a closing window.
            m_eventBoxes.clear();
            close();
        }
    }
}

void TClientForm::AddSystemLine(const QString &text)
{
    // A cursor of its own on the document leaves the user's selection and caret in the panel
    // alone.
    QTextCursor cursor(ChatRzRichEdit->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has its first block; starting another would leave a blank line at
    // the top.
    if (!ChatRzRichEdit->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(TSFRichEdit::WithLineBreaks(text.left(MaxShownMessageLength)), QTextCharFormat());
    // Bounded like a conversation: a flood of log-ins cannot make it grow.
    ChatRzRichEdit->DropOldestLines(MaxConversationLines, MaxConversationCharacters);
}

// Unlike AddSystemLine, this also brings the tab into the tab bar, though it does not switch to
// it. Notices about other users logging in or out leave the tab as it is.
void TClientForm::AddSessionLine(const QString &sentence)
{
    AddSystemLine(u'[' + Now().toString(QStringLiteral("MM/dd/yyyy HH:mm")) + QStringLiteral("] ") + sentence);
    MainPageControl->setTabVisible(MainPageControl->indexOf(TabSheet1), true);
}

// Reads the settings, asks for a nickname if none is usable, and opens the session. An exception
// from any of these steps ends in the same disconnected state. Its text is kept in `failure`, so
// that the box opens after the hourglass scope has ended.
bool TClientForm::LogInToServer()
{
    bool done = false;
    QString failure;
    {
        WaitCursor wait;
        try {
            const QString url = TChatSettings::ChatServiceURL();
            // This also reveals the "All Users" tab for a technician, so it takes effect even if
            // the log-in then fails.
            const QString userType = GetUserType();
            const QString nickname = GetNickname();
            m_session->LogIn(url, nickname, userType);
            StatusPanel->setText(QStringLiteral("Connected - Nickname: ") + nickname);
            SetStatusButtonAway(true);
            CheckTimer->start();
            done = true;
        } catch (const std::exception &error) {
            failure = ErrorText(error);
            // Not connected: the status says so and the button offers the log in it runs.
            StatusPanel->setText(QStringLiteral("Disconnected"));
            SetStatusButtonAway(false);
        }
    }
    if (done) {
        RebuildUserLists();
        return true;
    }
    // The failure is told first: the prompt about no technician being
    // listed, which a failed log-in also brings, comes after it.
    FillUserLists();
    // The lists are refilled before this box opens, so the window behind it no longer shows users
    // of an earlier session.
    ShowError(failure);
    if (TechsListView->count() == 0)
        ShowAfterHoursPrompt();
    return false;
}

bool TClientForm::LogOutFromServer()
{
    // Cleared before the lists are rebuilt: a log-out can leave the technicians' list empty, and
    // that must not bring the after-hours prompt.
    m_firstLook = false;
    {
        WaitCursor wait;
        m_session->LogOut();
        SetStatusButtonAway(false);
        CheckTimer->stop();
        StatusPanel->setText(QStringLiteral("Disconnected"));
    }
    RebuildUserLists();
    return false;
}

// Runs once a minute between log-in and log-out. Time comes from Now(), so an installed Clock
// governs it; the log-out stops the timer, and the next log-in starts it again.
void TClientForm::CheckTimerTimer()
{
    if (IsLogoutDue(TChatSettings::LogoutTime(), Now().time()))
        LogOutFromServer();
}

void TClientForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Coming back from the tray shows the window again; without this flag each return would run
    // the first activation, and with it a log-in.
    if (!m_activated) {
        m_activated = true;
        // After the window is up, as its first activation.
        QTimer::singleShot(0, this, &TClientForm::FormActivate);
    }
}

void TClientForm::FormActivate()
{
    StatusPanel->setText(QStringLiteral("Connecting to chat server..."));
    // Lets the text above be painted before the log-in begins.
    QCoreApplication::processEvents();
    // The events just run may have closed the window (the server closing
    // this client): it stays logged out.
    if (m_closed)
        return;
    // Those same events may also have logged in already, for example through the status button.
    if (!LoggedIn())
        LogInToServer();
    MainPageControl->setCurrentIndex(0);
}

void TClientForm::closeEvent(QCloseEvent *event)
{
    if (LoggedIn())
        LogOutFromServer();
    // The conversations' logs are whole when the window is gone.
    TChatLogWriter::Instance().Flush();
    QMainWindow::closeEvent(event);
    // Read by FormActivate, which may still be on the stack below this call. An ignored close
    // leaves the window usable, so the flag follows what the event says.
    m_closed = event->isAccepted();
}

// A valid stored nickname is taken without a question. Otherwise the box comes back until
// IsValidNickname accepts the answer, a cancelled box counting as an empty nickname.
QString TClientForm::GetNickname()
{
    QString nickname = TChatSettings::UserID();
    while (!TChatSettings::IsValidNickname(nickname)) {
        const NicknameAsker &ask = CurrentNicknameAsker();
        nickname = ask ? ask(this).value_or(QString()) : QString();
    }
    // A write the registry refuses leaves the nickname in use for this
    // session; the user learns why it was not kept.
    try {
        TChatSettings::SetUserID(nickname);
    } catch (const std::exception &error) {
        ShowError(ErrorText(error));
    }
    return nickname;
}

QString TClientForm::GetCustomerId() const
{
    return TChatSettings::CustomerId();
}

// More than a getter: for a technician it shows the "All Users" tab, and nothing here hides the
// tab again if the type changes later.
QString TClientForm::GetUserType()
{
    const QString type = TChatSettings::UserType();
    if (TChatSettings::IsTechnicianType(type))
        MainPageControl->setTabVisible(MainPageControl->indexOf(UsersTabSheet), true);
    return type;
}

// Rebuilds the lists and, when no technician is listed, offers the email prompt. That prompt
// limits itself through m_firstLook, so this can be called on every change of the user list.
void TClientForm::RebuildUserLists()
{
    FillUserLists();
    if (TechsListView->count() == 0)
        ShowAfterHoursPrompt();
}

void TClientForm::FillUserLists()
{
    {
        WaitCursor wait;
        TechsListView->clear();
        UsersListView->clear();
        const TUserInfoArray *users = m_session->Users();
        // The session may have no list at all, in which case both widgets simply stay empty.
        for (int i = 0; users && i < users->Count(); ++i) {
            const TUserInfo *user = users->GetItems(i);
            const bool tech = TChatSettings::IsTechnicianType(user->UserType);
            auto *item = new QListWidgetItem(ChatImage(tech ? 0 : 1), OneLineName(user->UserID));
            // Two ids travel with the item: the session id, to which SendMessage addresses its
            // text, and the user id, by which conversations are matched. The visible text is
            // shaped for display and must not be used for either.
            item->setData(Qt::UserRole, user->SessionID);
            item->setData(UserIdRole, user->UserID);
            (tech ? TechsListView : UsersListView)->addItem(item);
        }
    }
}

// A user missing from the session's list counts as no technician.
bool TClientForm::IsTechnician(const QString &name) const
{
    const TUserInfo *user = m_session->FindUser(name);
    return user && TChatSettings::IsTechnicianType(user->UserType);
}

// Does not look for an existing tab: callers search first, otherwise the same peer would get two.
// The page keeps the whole user id as its peer name, while the tab shows a form of it made for
// display.
int TClientForm::OpenConversation(const QString &name)
{
    auto *frame = new TMessageFrame;
    frame->SetPeerName(name);
    const int index = MainPageControl->addTab(frame, ChatImage(IsTechnician(name) ? 0 : 1), ShownName(name));
    frame->SetClientForm(this);
    MainPageControl->setCurrentIndex(index);
    frame->MessageRichEdit->setFocus();
    // Depends on the type of the local user, not of the peer: a technician does not see the panel.
    frame->AllowControlPanel->setVisible(!TChatSettings::IsTechnicianType(TChatSettings::UserType()));
    return index;
}

TMessageFrame *TClientForm::ConversationOf(const QString &peer) const
{
    for (int i = 3; i < MainPageControl->count(); ++i) {
        // Settings tabs share the range from index 3 on, so the cast is what tells a conversation
        // from them.
        auto *frame = qobject_cast<TMessageFrame *>(MainPageControl->widget(i));
        if (frame && frame->PeerName() == peer)
            return frame;
    }
    return nullptr;
}

// Settings tabs are left out: with the three fixed tabs, one settings tab and two conversations
// the answer is 2.
int TClientForm::ConversationCount() const
{
    int count = 0;
    for (int i = 3; i < MainPageControl->count(); ++i)
        count += qobject_cast<TMessageFrame *>(MainPageControl->widget(i)) ? 1 : 0;
    return count;
}

void TClientForm::ShowAfterHoursPrompt()
{
    if (!m_firstLook)
        return;
    // Cleared before the dialog opens, because its event loop can deliver a log-in or log-out
    // event that rebuilds the lists and leads back here.
    m_firstLook = false;
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Technicians Unavailable"));
    dialog.SetInstruction(QStringLiteral("Technicians are currently unavailable"));
    dialog.SetContent(QStringLiteral("The technician you are attempting to chat with is either currently unavailable "
                                     "or you have reached us after hours. \nWould you like to email your question or "
                                     "concern and a technician will return your correspondence as soon as possible?"),
                      Qt::PlainText);
    dialog.SetCommonButtons(TaskDialogButton::Yes | TaskDialogButton::No);
    dialog.SetMainIcon(TaskDialogIcon::Confirmation);
    const QString hours = TChatSettings::Installation(QString::fromUtf16(SupportHoursSetting));
    // Without configured hours the dialog has no footer.
    if (!hours.isEmpty())
        dialog.SetFooter(QStringLiteral("Parlo Live hours of operation are ") + hours, TaskDialogIcon::Information);
    if (dialog.Execute(this).modalResult == mrYes)
        ShowEmailForm();
}

void TClientForm::ShowEmailForm()
{
    TEmailForm form(this);
    form.exec();
}

// The page is added behind the fixed tabs, among the conversations, which is why the loops over
// those check the type of each page.
void TClientForm::OpenSettingsTab()
{
    auto *frame = new TSettingsFrame(this);
    const int index = MainPageControl->addTab(frame, ChatImage(2), QStringLiteral("Settings"));
    frame->LoadSettings();
    MainPageControl->setCurrentIndex(index);
}

// Kind 1 is a system notice and goes to the panel; any other kind is a user's message and is
// dropped unless private. A known sender's text goes to the open tab, which comes to the front. A
// new sender gets a tab and, if one is set, the automatic response.
void TClientForm::ReceiveMessage(int kind, const QString &sender, bool isPrivate, const QString &text)
{
    if (kind == 1) {
        AddSystemLine(QStringLiteral("SYSTEM: ") + text);
        return;
    }
    if (!isPrivate)
        return;
    // Restored before the text is delivered, so the tab that gets it comes up in a visible window.
    if (m_minimizedToTray) {
        SysTrayIconRestoreApp();
        QApplication::beep();
    }
    bool found = false;
    for (int i = 3; i < MainPageControl->count(); ++i) {
        auto *frame = qobject_cast<TMessageFrame *>(MainPageControl->widget(i));
        if (frame && frame->PeerName() == sender) {
            frame->AddChatLine(sender, text, false);
            MainPageControl->setCurrentIndex(i);
            found = true;
        }
    }
    if (found)
        return;
    // Reached by senders without a tab, so conversations already open go on receiving at the
    // limit. With 100 open, the next new sender's text becomes a dated line in the panel and no
    // automatic response is sent.
    if (ConversationCount() >= MaxOpenConversations) {
        AddSystemLine(u'[' + Now().toString(QStringLiteral("MM/dd/yyyy HH:mm")) + QStringLiteral("] ")
                      + ShownName(sender) + QStringLiteral(": ") + text);
        MainPageControl->setTabVisible(MainPageControl->indexOf(TabSheet1), true);
        return;
    }
    const int index = OpenConversation(sender);
    static_cast<TMessageFrame *>(MainPageControl->widget(index))->AddChatLine(sender, text, false);
    // Sent when a message has opened a tab, not for later messages in it. This keeps two clients
    // with automatic responses from answering each other forever: the response arrives at a tab
    // that is already open.
    const QString response = TChatSettings::Response();
    if (!response.isEmpty())
        SendMessage(sender, response);
}

// Logs in first if needed, since that also refills the lists searched below. The name is the whole
// user id, matched against the id stored with each item and not against its visible text.
bool TClientForm::SendMessage(const QString &userName, const QString &text)
{
    WaitCursor wait;
    if (!LoggedIn() && !LogInToServer())
        return false;
    QString destination;
    bool matched = false;
    // `matched` ends the search in both lists, so the first hit decides, with the users' list
    // ahead of the technicians'.
    for (QListWidget *list : {UsersListView, TechsListView}) {
        for (int i = 0; !matched && i < list->count(); ++i) {
            if (list->item(i)->data(UserIdRole).toString() == userName) {
                destination = list->item(i)->data(Qt::UserRole).toString();
                matched = true;
            }
        }
    }
    if (!matched) {
        if (auto *frame = qobject_cast<TMessageFrame *>(MainPageControl->currentWidget()))
            frame->AddChatLine(userName, QStringLiteral("This user is no longer online..."), true);
        return false;
    }
    // The text is added to the conversation whether or not it was delivered, and a notice after it
    // gives the reason for a failure, so what the user typed is not lost.
    const bool delivered = m_session->Send(destination, text);
    for (int i = 3; i < MainPageControl->count(); ++i) {
        auto *frame = qobject_cast<TMessageFrame *>(MainPageControl->widget(i));
        if (frame && frame->PeerName() == userName) {
            frame->AddChatLine(m_session->Nickname(), text, true);
            if (!delivered)
                frame->AddNotice(QStringLiteral("This message was not delivered: ") + m_session->SendFailure());
        }
    }
    return false;
}

// Serves both lists. An open conversation is brought to the front with its input focused; a new
// one is opened only when none matches the item's whole user id.
void TClientForm::TechsListViewDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    bool matched = false;
    for (int i = 3; i < MainPageControl->count(); ++i) {
        auto *frame = qobject_cast<TMessageFrame *>(MainPageControl->widget(i));
        if (frame && frame->PeerName() == item->data(UserIdRole).toString()) {
            MainPageControl->setCurrentIndex(i);
            frame->MessageRichEdit->setFocus();
            matched = true;
        }
    }
    if (!matched)
        OpenConversation(item->data(UserIdRole).toString());
}

// The index must be that of an existing tab. Fixed pages are compared by pointer and stay, even if
// a request for them arrives.
void TClientForm::MainPageControlCanClose(int index)
{
    QWidget *page = MainPageControl->widget(index);
    if (page == TechsTabSheet || page == UsersTabSheet || page == TabSheet1)
        return;
    MainPageControl->removeTab(index);
    // removeTab leaves the page alive. Deleting it later lets a handler of that page which is
    // still running return before its object goes.
    page->deleteLater();
}

// An installed FolderOpener takes the place of the desktop's handler. If the folder cannot be
// opened, the box names its path so that the user can go there by hand.
void TClientForm::ShowHistoryActionExecute()
{
    const QString folder = TChatLog::ChatLogFolder();
    const bool opened = FolderOpener ? FolderOpener(folder) : OpenWithDesktop(QUrl::fromLocalFile(folder));
    if (!opened)
        ShowMessageBox(MessageKind::Information,
                       QStringLiteral("The folder could not be opened. The chat history is in %1.")
                           .arg(QDir::toNativeSeparators(QDir::cleanPath(folder))),
                       this);
}

void TClientForm::ShowAboutActionExecute()
{
    auto *about = new TAboutForm(this);
    // Qt deletes the dialog once it is closed, so the pointer must not be used after exec()
    // returns.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->exec();
}

void TClientForm::OnLogin(TUserInfo *aUserInfo)
{
    if (!aUserInfo)
        return;
    ReceiveMessage(1, QString(), false, QStringLiteral("User ") + OneLineName(aUserInfo->UserID) + QStringLiteral(" just logged in"));
    // Added to the session before the rebuild, because the lists are filled from there.
    m_session->AddUser(*aUserInfo);
    RebuildUserLists();
}

void TClientForm::OnLogout(const QString &aUserID)
{
    ReceiveMessage(1, QString(), false, QStringLiteral("User ") + OneLineName(aUserID) + QStringLiteral(" logged out"));
    // The line above is written in any case, but the lists are rebuilt only if the session really
    // held this user. If the last technician leaves, the rebuild may bring the after-hours prompt.
    if (m_session->RemoveUser(aUserID))
        RebuildUserLists();
}

// Kind 0 marks a user's message, so one that is not private ends in ReceiveMessage without a
// trace.
void TClientForm::OnSendMessage(const QString &aSenderUserID, const QString &aMessage, bool aIsPrivateMessage)
{
    ReceiveMessage(0, aSenderUserID, aIsPrivateMessage, aMessage);
}

// The reason is filled in last, so a "%1" in the server's text appears as it is and is not taken
// for a place to fill.
void TClientForm::OnSystemShutdown(qint32 aShutdownDelay, const QString &aReason)
{
    ShowEventBox(MessageKind::Warning,
                 QStringLiteral("The server will be shut down in %1 minutes.\nReason: %2")
                     .arg(aShutdownDelay)
                     .arg(ShownReason(aReason)));
}

void TClientForm::OnMandatoryClose(const QString &aClientID, const QString &aReason)
{
    // The comparison is exact, so the id has to arrive in braces and upper case. A close meant for
    // another client is ignored.
    if (aClientID != m_session->ClientID().toString(QUuid::WithBraces).toUpper())
        return;
    ShowEventBox(MessageKind::Warning, QStringLiteral("You've been disconnected from the server.\nReason: ") + ShownReason(aReason),
                 true);
}

bool TClientForm::TrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TClientForm::SetHideToTray(bool hide)
{
    // Hiding needs the icon as the way back: without one, a window hidden on minimising would
    // leave the user nothing to click.
    m_hideToTray = hide && SysTrayIcon;
    if (SysTrayIcon)
        SysTrayIcon->setVisible(m_hideToTray);
}

void TClientForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_hideToTray && isMinimized()) {
        m_minimizedToTray = true;
        // Hidden from the event loop, once the handling of the state change is over. The flag
        // above tells ReceiveMessage to bring the window back and beep.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

// Runs on a click on the tray icon and when a private message arrives. showNormal both shows the
// hidden window and ends its minimised state.
void TClientForm::SysTrayIconRestoreApp()
{
    m_minimizedToTray = false;
    showNormal();
    raise();
    activateWindow();
    if (SysTrayIcon)
        SysTrayIcon->setIcon(ChatImage(0));
}

} // namespace korv::chat
