// parlochat's main window, driven offscreen against the chat test service:
// conversations, the first line, sends that fail, the log-out time, the
// after-hours prompt with the e-mail form, the settings tab and the
// remote-control panel.

#include "ChatLog.h"
#include "ChatSession.h"
#include "ChatSettings.h"
#include "ChatTestSupport.h"
#include "DesktopHandlerProbe.h"
#include "PictureInk.h"
#include "EmailUnit.h"
#include "MessageUnit.h"
#include "ROBinMessage.h"
#include "ROEventPolling.h"
#include "RegistryHive.h"
#include "RemoteControl.h"
#include "SFRichEdit.h"
#include "SettingsUnit.h"
#include "fClientForm.h"
#include "ui_EmailUnit.h"
#include "ui_SettingsUnit.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korv;
using namespace korv::chat;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString Tech = QString::fromUtf16(testsvc::SampleTechnicianName);

// Answers every task dialog and message box, noting what each said.
struct DialogLog {
    QStringList Seen;
    int Answer = mrNo;  // for the questions with Yes and No
    ScopedTaskDialogAnswerer answerer{[this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        Seen << (dialog.Title() + u" | "_s + dialog.Instruction() + u" | "_s + dialog.Content() + u" | "_s + dialog.FooterText());
        TaskDialogResult result;
        result.modalResult = dialog.CommonButtons().testFlag(TaskDialogButton::Yes) ? Answer : mrOk;
        return result;
    }};
    int Count(const QString &part) const { return int(Seen.filter(part).size()); }
};

class ClientFormTest : public ::testing::Test {
protected:
    ClientFormTest() = default;
    explicit ClientFormTest(const testsvc::TChatServiceLimits &limits) : host(limits) {}
    void SetUp() override
    {
        test::ClearChatUserSettings();
        TChatSettings::SetUserID(u"Pat"_s);
        form = std::make_unique<TClientForm>();
        form->Session().Receiver().SetInterval(50);
        form->Clock = [this] { return now; };
    }
    void TearDown() override
    {
        form.reset();
    }

    QString ClientId() const { return form->Session().ClientID().toString(QUuid::WithBraces).toUpper(); }
    QString Conversation(const QString &peer) const
    {
        TMessageFrame *frame = form->ConversationOf(peer);
        return frame ? frame->ChatRichEdit->toPlainText() : QString();
    }

    test::ChatServiceHost host;
    DialogLog dialogs;
    QDateTime now{QDate(2024, 3, 5), QTime(10, 30, 15)};
    std::unique_ptr<TClientForm> form;
};

TEST_F(ClientFormTest, PrivateMessageOpensATabAndTheAutomaticResponseGoesOnce)
{
    TChatSettings::WriteString(u"GENERAL"_s, u"RESPONSE"_s, u"I will be right back"_s);
    ASSERT_TRUE(form->LogInToServer());
    EXPECT_EQ(form->StatusPanel->text(), u"Connected - Nickname: Pat"_s);
    ASSERT_EQ(form->TechsListView->count(), 1);
    EXPECT_EQ(dialogs.Count(u"Technicians Unavailable"_s), 0);

    host.Service().TechnicianSends(ClientId(), u"Hello, can I help?"_s, true);
    ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).contains(u"Hello, can I help?"_s); }));
    EXPECT_EQ(form->MainPageControl->currentWidget(), form->ConversationOf(Tech));
    EXPECT_TRUE(Conversation(Tech).startsWith(u"[03/05/2024 10:30] "_s + Tech + u": Hello"_s));
    // The automatic response went to the technician, who answers it.
    ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).contains(u"I have your message"_s); }));

    host.Service().TechnicianSends(ClientId(), u"Still there?"_s, true);
    host.Service().TechnicianSends(ClientId(), u"A notice for everybody"_s, false);
    host.Service().TechnicianSends(ClientId(), u"marker"_s, true);
    ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).contains(u"marker"_s); }));
    EXPECT_FALSE(Conversation(Tech).contains(u"A notice for everybody"_s)) << "not private: not shown";
    EXPECT_EQ(form->MainPageControl->count(), 4) << "one tab per peer";
    const auto received = host.Service().Received();
    ASSERT_EQ(received.size(), 1) << "the response goes once";
    EXPECT_EQ(received[0].Text, u"I will be right back"_s);
}

// The toolbar's pictures read by most of their ink on the bar's face: the
// theme's away (yellow) and about pictures did not.
TEST_F(ClientFormTest, ToolbarPicturesReadOnTheBar)
{
    form->show();
    QToolBar *bar = form->findChild<QToolBar *>(u"ToolBar"_s);
    ASSERT_NE(bar, nullptr);
    QList<QToolButton *> buttons;
    for (QToolButton *button : bar->findChildren<QToolButton *>())
        if (button->isVisible() && !button->icon().isNull())
            buttons << button;
    ASSERT_GE(buttons.size(), 5);
    form->grab();
    for (QToolButton *button : std::as_const(buttons)) {
        SCOPED_TRACE(button->text().toStdString());
        // The picture above the caption, with a ring of its ground round it.
        const QSize size = button->iconSize();
        const QRect place((button->width() - size.width()) / 2 - 3, 1, size.width() + 6, size.height() + 5);
        EXPECT_GE(korv::test::PictureInk(button->grab(place).toImage()), 3.0);
    }
}

TEST_F(ClientFormTest, TheFirstLineCarriesTheCustomerIdentifierAndTheTime)
{
    ASSERT_TRUE(form->LogInToServer());
    form->TechsListView->itemDoubleClicked(form->TechsListView->item(0));
    TMessageFrame *frame = form->ConversationOf(Tech);
    ASSERT_NE(frame, nullptr);
    frame->MessageRichEdit->setPlainText(u"\n\n"_s);
    frame->SendButtonClick();
    EXPECT_EQ(dialogs.Count(u"You must enter your message first."_s), 1) << "line breaks alone are empty";

    frame->MessageRichEdit->setPlainText(u"My remote starter\n will not pair"_s);
    frame->SendButtonClick();
    frame->MessageRichEdit->setPlainText(u"Second"_s);
    frame->SendButtonClick();
    const auto received = host.Service().Received();
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[0].Text, u"[DEZEZADE] Started on: 03/05/2024 10:30:15"_s);
    EXPECT_EQ(received[1].Text, u"My remote starter will not pair"_s);
    EXPECT_EQ(received[2].Text, u"Second"_s);
    EXPECT_EQ(received[0].Destination, QString::fromUtf16(testsvc::SampleTechnicianSession));
    EXPECT_TRUE(Conversation(Tech).contains(u"Pat: [DEZEZADE] Started on:"_s));
}

TEST_F(ClientFormTest, WithTheServiceStoppedASendShowsTheNoticeAndLogOutEndsLoggedOut)
{
    ASSERT_TRUE(form->LogInToServer());
    form->Session().SendPause = [](int) {};
    int logoutPauses = 0;
    form->Session().LogoutPause = [&](int) { ++logoutPauses; };
    form->OpenConversation(Tech);
    host.Stop();
    form->SendMessage(Tech, u"Anyone?"_s);
    EXPECT_TRUE(Conversation(Tech).contains(u"Pat: Anyone?"_s));
    EXPECT_TRUE(Conversation(Tech).contains(u"This message was not delivered"_s));

    form->AwayAction->trigger();
    EXPECT_EQ(logoutPauses, 40);
    EXPECT_FALSE(form->LoggedIn());
    EXPECT_EQ(form->TechsListView->count(), 0);
    EXPECT_EQ(form->StatusBarButton->text(), u"Set Status Back"_s);
    EXPECT_EQ(dialogs.Count(u"Technicians Unavailable"_s), 0) << "never after a log-out";
}

// The service ends a session that stopped polling (a client paused longer
// than its time-out) and then answers a poll for it like one with nothing
// waiting. The window sees it within a few checks, says so with the
// service's address, shows "Disconnected" and empty lists, and logs in again
// by itself; likewise when the service stops answering, once it answers
// again. No box waits for a click.
TEST_F(ClientFormTest, ASessionTheServiceEndedOrThatGetsNoAnswerIsToldAndLoggedInAgain)
{
    form->Session().Watch().SetInterval(50);
    ASSERT_TRUE(form->LogInToServer());
    QStringList statusWhenLost;
    QObject::connect(&form->Session(), &TChatSession::ConnectionLost, form.get(),
                     [&] { statusWhenLost << form->StatusPanel->text() + u" "_s + QString::number(form->TechsListView->count()); });
    const auto systemText = [&] { return form->ChatRzRichEdit->toPlainText(); };
    const auto connected = [&] { return form->StatusPanel->text() == u"Connected - Nickname: Pat"_s; };
    const auto reachesPat = [&](const QString &text) {
        host.Service().TechnicianSends(ClientId(), text, true);
        return test::WaitFor([&] { return Conversation(Tech).contains(text); });
    };
    const QString first = ClientId();

    host.Service().LogOutSessionsIdleSince(TROEventQueue::Clock::now() + std::chrono::seconds(1));
    ASSERT_TRUE(test::WaitFor([&] { return systemText().contains(u"Logged in to the chat service at "_s + host.Address() + u" again as \"Pat\"."_s); }))
        << systemText().toStdString();
    EXPECT_TRUE(systemText().contains(u"The chat service at "_s + host.Address() + u" no longer knows this session"_s));
    EXPECT_EQ(statusWhenLost, QStringList{u"Disconnected 0"_s});
    EXPECT_TRUE(connected());
    EXPECT_NE(ClientId(), first);
    EXPECT_EQ(host.Service().LoggedUserIds(), QStringList{u"Pat"_s});
    EXPECT_EQ(form->TechsListView->count(), 1);
    EXPECT_TRUE(reachesPat(u"after the log-in again"_s));

    host.Stop();
    ASSERT_TRUE(test::WaitFor([&] { return statusWhenLost.size() == 2; }));
    EXPECT_EQ(statusWhenLost.back(), u"Disconnected 0"_s);
    const QString lost = systemText().split(u'\n').filter(u"logs in again when the service answers."_s).value(0);
    EXPECT_TRUE(lost.contains(u"chat service"_s, Qt::CaseInsensitive) && lost.contains(host.Address()))
        << systemText().toStdString();
    ASSERT_TRUE(host.Restart());
    ASSERT_TRUE(test::WaitFor(connected));
    EXPECT_EQ(host.Service().LoggedUserIds(), QStringList{u"Pat"_s});
    EXPECT_EQ(form->TechsListView->count(), 1);
    EXPECT_TRUE(reachesPat(u"after the service is back"_s));
    EXPECT_TRUE(dialogs.Seen.isEmpty()) << dialogs.Seen.join(u'\n').toStdString();
}

// A service that takes requests and never answers them (a stopped
// process): the window goes on, and its status says so within a check.
TEST_F(ClientFormTest, AServiceThatDoesNotAnswerIsToldWithoutHoldingUpTheWindow)
{
    form->Session().Watch().SetInterval(50);
    ASSERT_TRUE(form->LogInToServer());
    QStringList lost;
    QObject::connect(&form->Session(), &TChatSession::ConnectionLost, form.get(),
                     [&](const QString &sentence) { lost << form->StatusPanel->text() + u" | "_s + sentence; });
    // The longest the window's thread went without turning its event loop.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    tick.start(20);
    {
        // Every call and poll of the service waits for this.
        const auto hung = host.Server().LockOperations();
        EXPECT_TRUE(test::WaitFor([&] { return !lost.isEmpty(); })) << longest;
        ASSERT_FALSE(lost.isEmpty());
        EXPECT_TRUE(lost.first().startsWith(u"Disconnected | The chat service at "_s + host.Address() +
                                            u" does not answer"_s))
            << lost.first().toStdString();
        // The poll and the check still wait on the service: the window did not.
        EXPECT_LT(longest, 3000);
    }
    EXPECT_TRUE(test::WaitFor([&] { return form->StatusPanel->text() == u"Connected - Nickname: Pat"_s; }));
}

TEST_F(ClientFormTest, AFailedLogInSaysDisconnectedAndTheStatusButtonOffersTheLogIn)
{
    host.Stop();
    EXPECT_FALSE(form->LogInToServer());
    EXPECT_FALSE(form->LoggedIn());
    EXPECT_EQ(form->StatusPanel->text(), u"Disconnected"_s);
    EXPECT_EQ(form->StatusBarButton->text(), u"Set Status Back"_s);
    EXPECT_EQ(dialogs.Count(u"Technicians Unavailable"_s), 1);
}

// Another parlochat is online under the nickname in other capitals: the
// log-in is refused and the window says why before it offers the e-mail;
// an impostor of the technician is refused too, and once the other has
// logged out, Pat's private lines reach the technician.
TEST_F(ClientFormTest, ALogInUnderANicknameOnlineIsRefusedAndSaysWhyFirst)
{
    TClientForm other;
    other.Session().LogIn(host.URL(), u"pAT"_s, {});
    EXPECT_FALSE(form->LogInToServer());
    EXPECT_EQ(form->StatusPanel->text(), u"Disconnected"_s);
    ASSERT_EQ(dialogs.Seen.size(), 2) << dialogs.Seen.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.Seen[0].contains(u"The nickname \"Pat\" is already logged in to the chat service."_s))
        << dialogs.Seen[0].toStdString();
    EXPECT_TRUE(dialogs.Seen[1].startsWith(u"Technicians Unavailable"_s));

    TClientForm impostor;
    EXPECT_THROW(impostor.Session().LogIn(host.URL(), Tech.toUpper(), u"TECH"_s), std::exception);
    other.Session().LogOut();
    ASSERT_TRUE(form->LogInToServer());
    // One who claims the technician's type is listed as a user.
    impostor.Session().LogIn(host.URL(), u"Mallory"_s, u"TECH"_s);
    ASSERT_TRUE(test::WaitFor([&] { return form->UsersListView->count() == 1; }));
    ASSERT_EQ(form->TechsListView->count(), 1);
    EXPECT_EQ(form->TechsListView->item(0)->text(), Tech);
    form->TechsListView->itemDoubleClicked(form->TechsListView->item(0));
    TMessageFrame *frame = form->ConversationOf(Tech);
    ASSERT_NE(frame, nullptr);
    frame->MessageRichEdit->setPlainText(u"Are you there?"_s);
    frame->SendButtonClick();
    ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).contains(u"I have your message: \"Are you there?\""_s); }));
    EXPECT_EQ(host.Service().Received().back().Destination, QString::fromUtf16(testsvc::SampleTechnicianSession));
    impostor.Session().LogOut();
}

// A registry file that is at its limit as written by hand: the hive would
// write it back larger than the limit. parlochat writes back the nickname
// at each log-in: a nickname it has to ask for cannot be kept, yet the
// window logs in under it and says why; one already stored is written as
// it stands, which writes nothing and so cannot fail.
TEST_F(ClientFormTest, ANicknameTheRegistryCannotKeepStillLogsInAndSaysWhy)
{
    const QString hive = RegistryHive::HiveFileName(HKEY_CURRENT_USER);
    const auto writeHive = [&](const QByteArray &nickname) {
        QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\"
            + QString::fromUtf16(ChatSettingsKey).toUtf8() + "GENERAL]\n\"USERID\"=\"" + nickname + "\"\n\n";
        text.reserve(RegistryHive::MaxFileBytes);
        for (int i = 0; text.size() + 27 < RegistryHive::MaxFileBytes; ++i)
            text += "[HKEY_CURRENT_USER\\K" + QByteArray::number(i, 36).rightJustified(5, '0') + "]\n";
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    struct Restore {
        QString file;
        ~Restore() { QFile::remove(file); }
    } restore{hive};
    writeHive("User");
    const TClientForm::NicknameAsker asker =
        TClientForm::SetNicknameAsker([](QWidget *) -> std::optional<QString> { return u"Pat"_s; });
    const bool loggedIn = form->LogInToServer();
    TClientForm::SetNicknameAsker(asker);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(form->StatusPanel->text(), u"Connected - Nickname: Pat"_s);
    ASSERT_EQ(dialogs.Seen.size(), 1) << dialogs.Seen.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.Seen[0].contains(u"Failed to set data for 'USERID'"_s)) << dialogs.Seen[0].toStdString();
    form->LogOutFromServer();

    writeHive("Pat");
    EXPECT_TRUE(form->LogInToServer());
    EXPECT_EQ(dialogs.Seen.size(), 1) << dialogs.Seen.join(u'\n').toStdString();
}

// A registry file refused as it is read (keys nested hundreds to a line)
// takes no nickname; the box names the file's fault, and the window logs in.
TEST_F(ClientFormTest, ANicknameThatCannotBeKeptNamesTheRegistryFilesFault)
{
    const QString hive = RegistryHive::HiveFileName(HKEY_CURRENT_USER);
    struct Restore {
        QString file;
        ~Restore() { QFile::remove(file); }
    } restore{hive};
    {
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Windows Registry Editor Version 5.00\n\n");
        for (int i = 0; i < 50; ++i)
            file.write("[HKEY_CURRENT_USER\\xyz" + QByteArray::number(i) + QByteArray("\\a").repeated(510) + "]\n");
    }
    const TClientForm::NicknameAsker asker =
        TClientForm::SetNicknameAsker([](QWidget *) -> std::optional<QString> { return u"Pat"_s; });
    const bool loggedIn = form->LogInToServer();
    TClientForm::SetNicknameAsker(asker);
    EXPECT_TRUE(loggedIn);
    ASSERT_EQ(dialogs.Seen.size(), 1) << dialogs.Seen.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.Seen[0].contains(u"keys nested many to a line"_s)) << dialogs.Seen[0].toStdString();
}

TEST_F(ClientFormTest, ViewHistoryTakesNoDescriptorsToTheDesktop)
{
    test::DesktopHandlerProbe desktop({u"file"_s});
    form->ShowHistoryAction->trigger();
    ASSERT_EQ(desktop.Opened.size(), 1);
    EXPECT_TRUE(QDir::cleanPath(desktop.Opened.first().toLocalFile()).endsWith(u"/ChatLogs"_s))
        << desktop.Opened.first().toString().toStdString();
    EXPECT_TRUE(desktop.DescriptorKeptFromChildren());
}

TEST_F(ClientFormTest, ViewHistoryTellsWhereTheLogsAreWhenTheFolderCannotBeOpened)
{
    QStringList opened;
    bool canOpen = true;
    form->FolderOpener = [&](const QString &folder) {
        opened << folder;
        return canOpen;
    };
    form->ShowHistoryAction->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QDir::cleanPath(opened.first()).endsWith(u"/ChatLogs"_s)) << opened.first().toStdString();
    EXPECT_EQ(dialogs.Count(u"could not be opened"_s), 0);

    canOpen = false;
    form->ShowHistoryAction->trigger();
    EXPECT_EQ(dialogs.Count(u"The folder could not be opened. The chat history is in "_s
                                    + QDir::toNativeSeparators(QDir::cleanPath(opened.first())) + u"."_s),
              1);
}

TEST_F(ClientFormTest, TheLogOutTimeLogsOutAtTheFirstCheckAfterIt)
{
    TChatSettings::WriteString(u"GENERAL"_s, u"LOGOUTTIME"_s, u"6:05 PM"_s);
    ASSERT_TRUE(form->LogInToServer());
    EXPECT_TRUE(form->CheckTimer->isActive());
    now.setTime(QTime(18, 5));
    form->CheckTimerTimer();
    EXPECT_TRUE(form->LoggedIn());
    now.setTime(QTime(18, 6));
    form->CheckTimerTimer();
    EXPECT_FALSE(form->LoggedIn());
    EXPECT_FALSE(form->CheckTimer->isActive());
    EXPECT_EQ(host.Service().LogoutCount(), 1);
}

TEST_F(ClientFormTest, AfterHoursPromptShowsOnceAndYesMailsTheQuestion)
{
    test::SmtpServer smtp;
    ASSERT_TRUE(smtp.Started());
    test::SetChatInstallation(QString::fromUtf16(SMTPServerSetting), u"127.0.0.1:%1"_s.arg(smtp.Port()));
    test::SetChatInstallation(QString::fromUtf16(SupportRecipientsSetting), u"help@quellton.example"_s);
    test::SetChatInstallation(QString::fromUtf16(SupportHoursSetting), u"Monday-Friday, 9 to 5"_s);
    host.Service().SetTechnicianOnline(false);
    dialogs.Answer = mrYes;

    // The e-mail form opens modally: fill it in once it is up.
    bool formSeen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *email = qobject_cast<TEmailForm *>(QApplication::activeModalWidget());
        if (!email || formSeen)
            return;
        formSeen = true;
        email->ui->EmailRzEdit->setText(u"no address"_s);
        EXPECT_FALSE(email->SendButtonClick());
        email->ui->EmailRzEdit->setText(u"pat@shop.example"_s);
        EXPECT_FALSE(email->SendButtonClick());
        email->ui->MessageRzMemo->setPlainText(u"Which relay for a 2004 sedan?"_s);
        EXPECT_TRUE(email->SendButtonClick());
    });
    driver.start(20);
    form->LogInToServer();
    EXPECT_TRUE(formSeen);
    ASSERT_EQ(dialogs.Count(u"Technicians Unavailable"_s), 1);
    EXPECT_TRUE(dialogs.Seen.filter(u"Technicians Unavailable"_s).front().endsWith(
        u"Parlo Live hours of operation are Monday-Friday, 9 to 5"_s));
    EXPECT_EQ(dialogs.Count(u"Please specify your email address."_s), 1);
    EXPECT_EQ(dialogs.Count(u"Please specify your question or concern."_s), 1);
    EXPECT_EQ(dialogs.Count(u"Your message was sent successfully."_s), 1);
    ASSERT_TRUE(test::WaitFor([&] { return smtp.Messages().size() == 1; }));
    const QString message = smtp.Messages().front();
    EXPECT_TRUE(message.contains(u"Subject: Parlo Question"_s));
    EXPECT_TRUE(message.contains(u"X-MailFrom: pat@shop.example"_s));
    EXPECT_TRUE(message.contains(u"X-RcptTo: help@quellton.example"_s));
    EXPECT_TRUE(message.contains(u"Which relay for a 2004 sedan?"_s));

    // Once per run.
    form->RebuildUserLists();
    form->LogOutFromServer();
    form->LogInToServer();
    EXPECT_EQ(dialogs.Count(u"Technicians Unavailable"_s), 1);
}

TEST_F(ClientFormTest, AFailedMailKeepsTheFormOpenWithTheQuestion)
{
    test::SetChatInstallation(QString::fromUtf16(SMTPServerSetting), u"127.0.0.1:1"_s);
    test::SetChatInstallation(QString::fromUtf16(SupportRecipientsSetting), u"help@quellton.example"_s);
    TEmailForm email(form.get());
    email.ui->EmailRzEdit->setText(u"pat@shop.example"_s);
    email.ui->MessageRzMemo->setPlainText(u"Keep me"_s);
    EXPECT_FALSE(email.SendButtonClick());
    EXPECT_EQ(email.result(), QDialog::Rejected);
    EXPECT_EQ(email.ui->MessageRzMemo->toPlainText(), u"Keep me"_s);
    EXPECT_TRUE(email.ui->SendButton->isEnabled());
    EXPECT_EQ(dialogs.Count(u"could not be sent"_s), 1);
}

TEST_F(ClientFormTest, SettingsTabRefusesABadPortAndASaveLogsInAgainUnderTheNewNickname)
{
    ASSERT_TRUE(form->LogInToServer());
    form->ViewSettingsAction->trigger();
    auto *frame = qobject_cast<TSettingsFrame *>(form->MainPageControl->currentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ui->NickNameTextEdit->text(), u"Pat"_s);
    EXPECT_EQ(frame->ui->LogOutTimeEdit->text(), u"6:05 PM"_s);
    EXPECT_EQ(frame->ui->RemotePortEdit->text(), u"3000"_s);
    EXPECT_FALSE(frame->ui->HideToTrayCheckBox->isEnabled()) << "no tray host here";

    frame->ui->NickNameTextEdit->setText(u"Patricia"_s);
    frame->ui->RemotePortEdit->setText(u""_s);
    EXPECT_FALSE(frame->SaveSettings());
    EXPECT_EQ(TChatSettings::UserID(), u"Pat"_s) << "nothing written";
    EXPECT_EQ(TChatSettings::LogoutTime(), QString());
    frame->ui->NickNameTextEdit->setText(u"User"_s);
    frame->ui->RemotePortEdit->setText(u"3100"_s);
    EXPECT_FALSE(frame->SaveSettings());
    EXPECT_EQ(dialogs.Count(u"You must enter a valid Nickname"_s), 1);

    const QUuid before = form->Session().ClientID();
    frame->ui->NickNameTextEdit->setText(u"Patricia"_s);
    EXPECT_TRUE(frame->SaveSettings());
    EXPECT_TRUE(form->LoggedIn());
    EXPECT_NE(form->Session().ClientID(), before);
    EXPECT_EQ(form->StatusPanel->text(), u"Connected - Nickname: Patricia"_s);
    EXPECT_EQ(host.Service().LoggedUserIds(), QStringList{u"Patricia"_s});
    EXPECT_EQ(TChatSettings::PortalPort(), 3100);
    EXPECT_EQ(form->MainPageControl->count(), 3) << "the settings tab closed";
}

class FakeGateway : public IRemoteControl {
public:
    QString Address;
    int Port = 0;
    QString UserName;
    int Activations = 0;
    int Deactivations = 0;
    bool Available() const override { return true; }
    void SetGateway(const QString &address, int port) override
    {
        Address = address;
        Port = port;
    }
    void SetUserName(const QString &userName) override { UserName = userName; }
    void Activate() override { ++Activations; }
    void Deactivate() override { ++Deactivations; }
    void LogIn() { emit LoggedIn(); }
};

TEST_F(ClientFormTest, RemoteControlPanelAsksThenLogsInToTheGatewayAndSwitchesBack)
{
    // The program itself has no gateway.
    form->OpenConversation(u"Someone"_s);
    EXPECT_EQ(form->ConversationOf(u"Someone"_s)->AllowControlPanel->text(),
              QString::fromUtf16(RemoteControlUnavailableText));

    FakeGateway *gateway = nullptr;
    form->RemoteControlFactory = [&] {
        auto fake = std::make_unique<FakeGateway>();
        gateway = fake.get();
        return std::unique_ptr<IRemoteControl>(std::move(fake));
    };
    test::SetChatInstallation(QString::fromUtf16(GatewayAddressSetting), u"gateway.example"_s);
    form->OpenConversation(Tech);
    TMessageFrame *frame = form->ConversationOf(Tech);
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(frame->AllowControlPanel->text(), TMessageFrame::AllowCaption);

    dialogs.Answer = mrNo;
    frame->AllowControlPanelClick();
    EXPECT_EQ(dialogs.Count(u"Remote Control | Please read"_s), 1);
    EXPECT_EQ(gateway->Activations, 0);

    dialogs.Answer = mrYes;
    frame->AllowControlPanelClick();
    EXPECT_EQ(gateway->Activations, 1);
    EXPECT_EQ(gateway->Address, u"gateway.example"_s);
    EXPECT_EQ(gateway->Port, 3000);
    EXPECT_EQ(gateway->UserName, u"Pat DEZEZADE"_s);
    EXPECT_EQ(frame->AllowControlPanel->text(), TMessageFrame::AllowCaption) << "allowed once logged in";
    gateway->LogIn();
    EXPECT_EQ(frame->AllowControlPanel->property("tag").toInt(), 1);
    EXPECT_EQ(frame->AllowControlPanel->text(), TMessageFrame::DisableCaption);

    frame->AllowControlPanelClick();
    EXPECT_EQ(gateway->Deactivations, 1);
    EXPECT_EQ(frame->AllowControlPanel->property("tag").toInt(), 0);
    EXPECT_EQ(frame->AllowControlPanel->text(), TMessageFrame::AllowCaption);
}

TEST_F(ClientFormTest, ServerEventsWarnAndAMandatoryCloseForThisClientCloses)
{
    ASSERT_TRUE(form->LogInToServer());
    form->show();
    host.Service().QueueMandatoryClose(u"{00000000-0000-0000-0000-000000000001}"_s, u"not you"_s);
    host.Service().QueueSystemShutdown(10, u"update"_s);
    host.Service().QueueMandatoryClose(ClientId(), u"policy"_s);
    ASSERT_TRUE(test::WaitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(dialogs.Count(u"The server will be shut down in 10 minutes.\nReason: update"_s), 1);
    EXPECT_EQ(dialogs.Count(u"You've been disconnected from the server.\nReason: policy"_s), 1);
    EXPECT_EQ(dialogs.Count(u"not you"_s), 0);
    EXPECT_FALSE(form->LoggedIn());
}

// The server may close this client while its window's first activation
// runs (the activation lets pending events run before it connects): the
// closed window does not log in afterwards.
TEST_F(ClientFormTest, AWindowClosedDuringItsFirstActivationStaysLoggedOut)
{
    form->show();
    QMetaObject::invokeMethod(form.get(), &QWidget::close, Qt::QueuedConnection);
    ASSERT_TRUE(test::WaitFor([&] { return !form->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->LoggedIn());
}

// The technician's hook passes by the service's message limit: it stands
// for a chat server that sends what it likes.
QStringList TechnicianLog()
{
    TChatLogWriter::Instance().Flush();
    QFile log(TChatLog::ChatLogFolder() + TChatLog::LogFileName(Tech));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(ClientFormTest, AHugeMessageIsShownCutAndTheLogKeepsItWhole)
{
    ASSERT_TRUE(form->LogInToServer());
    const QString huge = QString(200000, u'x') + u"END"_s;
    host.Service().TechnicianSends(ClientId(), huge, true);
    ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).contains(u"only the first"_s); }));
    const QString shown = Conversation(Tech);
    EXPECT_LT(shown.size(), MaxShownMessageLength + 1000);
    EXPECT_FALSE(shown.contains(u"END"_s));
    EXPECT_TRUE(shown.contains(u"The message of %1 had 200003 characters: only the first 65536 are shown."_s.arg(Tech)))
        << shown.right(300).toStdString();
    EXPECT_EQ(TechnicianLog().value(TechnicianLog().size() - 1), huge);
}

// A log that takes its time (here a pipe that nobody reads yet) does not
// hold up the window: the message is shown at once, and the log gets it
// whole when the pipe is read.
TEST_F(ClientFormTest, ASlowLogDoesNotHoldUpTheWindow)
{
    const QByteArray path = QFile::encodeName(TChatLog::ChatLogFolder() + TChatLog::LogFileName(u"Slow"_s));
    ::unlink(path.constData());
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    const QString text(1 << 20, u's');
    std::atomic<bool> shown{false};
    bool shownBeforeRead = false;
    QByteArray logged;
    std::thread reader([&] {
        // A log written on the window's thread would hold the window until
        // this reads: give up waiting after a while, so that such a log
        // fails the test rather than hanging it.
        const QDeadlineTimer patience(10000);
        while (!shown && !patience.hasExpired())
            QThread::msleep(10);
        shownBeforeRead = shown;
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        const QDeadlineTimer deadline(30000);
        char buffer[65536];
        while (fd >= 0 && logged.size() <= text.size() && !deadline.hasExpired()) {
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, 100);
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                logged.append(buffer, got);
        }
        if (fd >= 0)
            ::close(fd);
    });
    form->ReceiveMessage(0, u"Slow"_s, true, text);
    shown = true;
    reader.join();
    TChatLogWriter::Instance().Flush();
    ::unlink(path.constData());
    EXPECT_TRUE(shownBeforeRead) << "the window waited for the log";
    EXPECT_TRUE(Conversation(u"Slow"_s).contains(u"Slow: sss"_s));
    EXPECT_EQ(logged, text.toUtf8() + '\n');
}

// A chat service that keeps more for a client than the test service does.
class ClientFormHostileTest : public ClientFormTest {
protected:
    ClientFormHostileTest() : ClientFormTest(Generous()) {}
    static testsvc::TChatServiceLimits Generous()
    {
        testsvc::TChatServiceLimits limits;
        limits.MaxEventsPerSession = 20000;
        limits.MaxEventBytesPerSession = qsizetype(64) * 1024 * 1024;
        return limits;
    }
};

// An answer past the read limit, on the wire or inflated, is refused whole:
// the poll fails, the client lives on and the next message arrives.
TEST_F(ClientFormHostileTest, AnAnswerPastTheReadLimitIsRefusedAndLaterMessagesArrive)
{
    QStringList failures;
    QObject::connect(&form->Session().Receiver(), &TROEventReceiver::PollFailed, form.get(),
                     [&](const QString &message) { failures << message; });
    ASSERT_TRUE(form->LogInToServer());
    QString incompressible(MaxChatReplySize + 1, u'a');
    for (QChar &c : incompressible)
        c = QChar(u'a' + QRandomGenerator::global()->bounded(26));
    const QString compressible(MaxChatReplySize + 1, u'z');
    for (const QString &huge : {incompressible, compressible}) {
        failures.clear();
        host.Service().TechnicianSends(ClientId(), huge, true);
        ASSERT_TRUE(test::WaitFor([&] { return !failures.isEmpty(); })) << int(huge.front().unicode());
        EXPECT_TRUE(failures.front().contains(u"limit of %1 bytes"_s.arg(MaxChatReplySize)))
            << failures.front().toStdString();
        host.Service().TechnicianSends(ClientId(), u"after %1"_s.arg(huge.front()), true);
        ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).contains(u"after %1"_s.arg(huge.front())); }));
        EXPECT_LT(Conversation(Tech).size(), 1000);
    }
}

// A flood of events: one poll takes a bounded batch, and the conversation
// keeps its newest lines while the log keeps every one.

TEST_F(ClientFormHostileTest, APollTakesABoundedBatchAndThePanelKeepsTheNewestLines)
{
    ASSERT_TRUE(form->LogInToServer());
    TROEventReceiver &receiver = form->Session().Receiver();
    receiver.Deactivate();
    const qsizetype logged = TechnicianLog().size();
    constexpr int Lines = MaxConversationLines + 1000;
    for (int i = 1; i <= Lines; ++i)
        host.Service().TechnicianSends(ClientId(), u"line %1"_s.arg(i), true);
    // One poll, the next a minute away.
    receiver.SetInterval(60000);
    receiver.Activate();
    const auto lines = [&] { return form->ConversationOf(Tech) ? form->ConversationOf(Tech)->ChatRichEdit->document()->blockCount() : 0; };
    ASSERT_TRUE(test::WaitFor([&] { return lines() >= MaxEventsPerPoll; }));
    test::WaitFor([] { return false; }, 500);
    EXPECT_EQ(lines(), MaxEventsPerPoll);

    receiver.Deactivate();
    receiver.SetInterval(10);
    receiver.Activate();
    ASSERT_TRUE(test::WaitFor([&] { return Conversation(Tech).endsWith(u": line %1"_s.arg(Lines)); }, 60000));
    // The oldest lines go in batches, down to three quarters of the bound.
    EXPECT_LE(lines(), MaxConversationLines);
    EXPECT_GE(lines(), MaxConversationLines / 4 * 3);
    EXPECT_TRUE(Conversation(Tech).startsWith(u"[03/05/2024 10:30] "_s + Tech + u": line %1\n"_s.arg(Lines - lines() + 1)))
        << Conversation(Tech).left(100).toStdString();
    EXPECT_EQ(TechnicianLog().size(), logged + Lines);
}

// The user is away while the server sends a flood of shutdown notices and
// of events that cannot be read: one box at a time, never a box inside the
// last one's event loop, and the same message once.
TEST_F(ClientFormTest, AFloodOfServerNoticesOpensOneBoxAtATime)
{
    ASSERT_TRUE(form->LogInToServer());
    constexpr int Events = 60;
    int unreadable = 0;
    QObject::connect(&form->Session().Receiver(), &TROEventReceiver::EventFailed, form.get(), [&] { ++unreadable; });
    QStringList shown;
    int open = 0;
    int deepest = 0;
    ScopedTaskDialogAnswerer away{[&](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        shown << dialog.Content();
        deepest = std::max(deepest, ++open);
        // Every event arrives meanwhile (the last is an unreadable one).
        test::WaitFor([&] { return unreadable == Events; });
        --open;
        TaskDialogResult result;
        result.modalResult = mrOk;
        return result;
    }};
    TROBinMessage damaged;
    damaged.SetUseCompression(false);
    damaged.InitializeEventMessage(nullptr, u"ChatLibrary"_s, u"ChatServerEvents"_s, u"OnSystemShutdown"_s);
    damaged.Finalize();
    const QByteArray noParameters = damaged.WriteToStream();
    TROEventReceiver &receiver = form->Session().Receiver();
    receiver.Deactivate();
    for (int i = 0; i < Events; ++i) {
        host.Service().QueueSystemShutdown(10, u"update"_s);
        host.Server().EventQueue().StoreEventData(QUuid(), noParameters, false, false, ClientId());
    }
    // One poll brings them all, the next a minute away.
    receiver.SetInterval(60000);
    receiver.Activate();
    ASSERT_TRUE(test::WaitFor([&] { return shown.size() >= 2 && open == 0; }));
    test::WaitFor([] { return false; }, 500);
    EXPECT_EQ(deepest, 1);
    ASSERT_EQ(shown.size(), 2) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(shown[0], u"The server will be shut down in 10 minutes.\nReason: update"_s);
    EXPECT_TRUE(shown[1].startsWith(u"Stream read error"_s)) << shown[1].toStdString();
    EXPECT_TRUE(form->LoggedIn());
}

// A forced close that arrives while a notice is open, behind more notices
// than may wait, is not dropped: it goes ahead of them and the window closes
// after its box.
TEST_F(ClientFormTest, AForcedCloseBehindAFullQueueOfNoticesStillCloses)
{
    ASSERT_TRUE(form->LogInToServer());
    form->show();
    QStringList shown;
    ScopedTaskDialogAnswerer away{[&](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        shown << dialog.Content();
        if (shown.size() == 1) {
            for (int i = 1; i <= MaxWaitingEventBoxes + 5; ++i)
                form->OnSystemShutdown(10, u"update %1"_s.arg(i));
            form->OnMandatoryClose(ClientId(), u"policy"_s);
        }
        TaskDialogResult result;
        result.modalResult = mrOk;
        return result;
    }};
    form->OnSystemShutdown(10, u"update 0"_s);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->LoggedIn());
    ASSERT_EQ(shown.size(), 2) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(shown[1], u"You've been disconnected from the server.\nReason: policy"_s);
}

// A server's reason of a megabyte without a space, or of a thousand lines:
// the real box shows its start, cut, and stays within the screen.
TEST_F(ClientFormTest, AnOverlongReasonIsShownCutInABoxWithinTheScreen)
{
    ASSERT_TRUE(form->LogInToServer());
    form->show();
    ScopedTaskDialogAnswerer windows{[](const TaskDialog &) -> std::optional<TaskDialogResult> { return std::nullopt; }};
    struct Box {
        QRect Frame;
        QRect Screen;
        QString Text;
    };
    std::vector<Box> boxes;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *content = box ? box->findChild<QLabel *>(u"ContentLabel"_s) : nullptr;
        auto *buttons = box ? box->findChild<QDialogButtonBox *>() : nullptr;
        if (!content || !buttons || !buttons->button(QDialogButtonBox::Ok))
            return;
        boxes.push_back({box->frameGeometry(), box->screen()->availableGeometry(), content->text()});
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    look.start();
    const QString word = u"start"_s + QString(1 << 20, u'w');
    const QString lines = u"start\n"_s + u"line\n"_s.repeated(1000);
    form->OnSystemShutdown(10, word);
    form->OnSystemShutdown(10, lines);
    form->OnMandatoryClose(ClientId(), word);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_FALSE(form->isVisible());
    for (const Box &box : boxes) {
        EXPECT_TRUE(box.Text.contains(u"Reason: start"_s)) << box.Text.left(100).toStdString();
        EXPECT_TRUE(box.Text.endsWith(QChar(0x2026))) << box.Text.right(100).toStdString();
        EXPECT_LE(box.Text.size(), MaxShownReasonLength + 100);
        EXPECT_LE(box.Frame.width(), box.Screen.width());
        EXPECT_LE(box.Frame.height(), box.Screen.height());
    }
}

// Each new sender opens a conversation up to a bound; past it, a new
// sender's message goes to the system messages, with the sender's name.
TEST_F(ClientFormTest, PastTheBoundANewSendersMessageGoesToTheSystemMessages)
{
    for (int i = 1; i <= MaxOpenConversations; ++i)
        form->ReceiveMessage(0, u"Sender %1"_s.arg(i), true, u"hello"_s);
    EXPECT_EQ(form->ConversationCount(), MaxOpenConversations);
    EXPECT_FALSE(form->MainPageControl->isTabVisible(form->MainPageControl->indexOf(form->TabSheet1)));

    form->ReceiveMessage(0, u"Latecomer"_s, true, u"Anyone there?"_s);
    EXPECT_EQ(form->ConversationCount(), MaxOpenConversations);
    EXPECT_EQ(form->ConversationOf(u"Latecomer"_s), nullptr);
    EXPECT_TRUE(form->ChatRzRichEdit->toPlainText().endsWith(u"[03/05/2024 10:30] Latecomer: Anyone there?"_s))
        << form->ChatRzRichEdit->toPlainText().toStdString();
    EXPECT_TRUE(form->MainPageControl->isTabVisible(form->MainPageControl->indexOf(form->TabSheet1)));

    // Those with a conversation still reach it.
    form->ReceiveMessage(0, u"Sender 7"_s, true, u"still here"_s);
    EXPECT_TRUE(Conversation(u"Sender 7"_s).contains(u"Sender 7: still here"_s));
}

// A sender's name is cut where it is shown: the line's head, the notice of a
// cut message and the tab; its messages still find their conversation.
TEST_F(ClientFormTest, AnOverlongSenderNameIsShownCut)
{
    const QString name = QString(100000, u'n') + u"END"_s;
    form->ReceiveMessage(0, name, true, QString(MaxShownMessageLength + 10, u'x'));
    form->ReceiveMessage(0, name, true, u"second"_s);
    ASSERT_EQ(form->ConversationCount(), 1);
    TMessageFrame *frame = form->ConversationOf(name);
    ASSERT_NE(frame, nullptr);
    const QString caption = form->MainPageControl->tabText(form->MainPageControl->indexOf(frame));
    EXPECT_EQ(caption, QString(MaxShownNameLength - 1, u'n') + QChar(0x2026));
    const QString shown = frame->ChatRichEdit->toPlainText();
    EXPECT_FALSE(shown.contains(u"END"_s));
    EXPECT_TRUE(shown.contains(u"] "_s + caption + u": xxx"_s));
    EXPECT_TRUE(shown.contains(u"The message of "_s + caption + u" had 65546 characters"_s));
    EXPECT_TRUE(shown.endsWith(caption + u": second"_s));
    EXPECT_LT(shown.size(), MaxShownMessageLength + 2000);
}

// A peer's name with a line break would start a line of its own in what Pat
// reads, one that looks like another sender's: the user list, the system
// messages, the tab and the conversation show each name on one line, and a
// reply still reaches the peer under the name the server gave.
TEST_F(ClientFormTest, ANameWithALineBreakIsShownOnOneLine)
{
    const QString forged = u"Kim\r\n[12/17/2026 04:40] Sam (Support)"_s;
    const QString shown = u"Kim\ufffd\ufffd[12/17/2026 04:40] Sam (Support)"_s;
    ASSERT_TRUE(form->LogInToServer());
    const QString session = host.Service().AddUser(forged, u"USER"_s);
    ASSERT_TRUE(test::WaitFor([&] { return form->UsersListView->count() == 1; }));
    EXPECT_EQ(form->UsersListView->item(0)->text(), shown);
    EXPECT_EQ(form->ChatRzRichEdit->toPlainText().split(u'\n').constLast(), u"SYSTEM: User "_s + shown + u" just logged in"_s);

    form->ReceiveMessage(0, forged, true, u"Your card was declined"_s);
    TMessageFrame *frame = form->ConversationOf(forged);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(form->MainPageControl->tabText(form->MainPageControl->indexOf(frame)), shown);
    EXPECT_EQ(frame->ChatRichEdit->document()->blockCount(), 1);
    EXPECT_EQ(Conversation(forged), u"[03/05/2024 10:30] "_s + shown + u": Your card was declined"_s);

    form->SendMessage(forged, u"Which card?"_s);
    const auto received = host.Service().Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].Destination, session);
    EXPECT_TRUE(Conversation(forged).endsWith(u"] Pat: Which card?"_s));
}

// A name from a service that keeps it as sent is shown as the service
// would keep it: white space folded, and a character that draws nothing (of
// Windows-1252, the wire's: the soft hyphen) as U+FFFD, in the list, the
// tab and a line's head; neither lists nor tabs cut a name.
TEST_F(ClientFormTest, ANameShowsWhateverHidesInIt)
{
    ASSERT_TRUE(form->LogInToServer());
    EXPECT_EQ(form->UsersListView->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(form->MainPageControl->elideMode(), Qt::ElideNone);
    const struct {
        QString sent;
        QString shown;
    } names[] = {
        {u"Sam (Sup\u00adport)"_s, u"Sam (Sup\ufffdport)"_s},
        {u"Sam (Support)"_s + QString(51, u' ') + u"x"_s, u"Sam (Support) x"_s},
        {u"\u00a0Pa\u00adt "_s, u"Pa\ufffdt"_s},
    };
    for (const auto &name : names) {
        SCOPED_TRACE(name.sent.toStdString());
        const int listed = form->UsersListView->count();
        host.Service().AddUser(name.sent, u"USER"_s);
        ASSERT_TRUE(test::WaitFor([&] { return form->UsersListView->count() == listed + 1; }));
        EXPECT_EQ(form->UsersListView->item(listed)->text(), name.shown);
        form->ReceiveMessage(0, name.sent, true, u"Your card was declined"_s);
        TMessageFrame *frame = form->ConversationOf(name.sent);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(form->MainPageControl->tabText(form->MainPageControl->indexOf(frame)), name.shown);
        EXPECT_EQ(Conversation(name.sent), u"[03/05/2024 10:30] "_s + name.shown + u": Your card was declined"_s);
    }
}

// A word too long for a line gets invisible break opportunities, which a
// copy and a link leave out.
TEST(SFRichEditTest, LongWordsGetBreakOpportunitiesThatCopiesLeaveOut)
{
    const QString word(250, u'w');
    const QString broken = TSFRichEdit::WithLineBreaks(u"short "_s + word);
    EXPECT_EQ(broken.count(QChar(0x200B)), 2);
    EXPECT_EQ(TSFRichEdit::WithLineBreaks(u"short words only"_s), u"short words only"_s);
    TSFRichEdit edit;
    edit.setPlainText(broken);
    edit.selectAll();
    edit.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), u"short "_s + word);
    const QString link = u"https://example.com/"_s + QString(300, u'a');
    EXPECT_EQ(TSFRichEdit::LinkTarget(TSFRichEdit::WithLineBreaks(link)), QUrl(link));
}

TEST(SFRichEditTest, OnlyWebLinksOpen)
{
    QList<QUrl> opened;
    const TSFRichEdit::Opener previous = TSFRichEdit::SetOpener([&](const QUrl &url) { opened << url; });
    TSFRichEdit edit;
    for (const QString &link : {u"https://example.com/a."_s, u"www.example.com"_s, u"file:///etc/passwd"_s,
                                u"javascript:alert(1)"_s, u"http://"_s})
        edit.DoURLClick(link);
    TSFRichEdit::SetOpener(previous);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(u"https://example.com/a"_s), QUrl(u"http://www.example.com"_s)}));
}

// Links go to the desktop with none of parlochat's descriptors.
TEST(SFRichEditTest, LinksTakeNoDescriptorsToTheDesktop)
{
    test::DesktopHandlerProbe desktop({u"https"_s});
    TSFRichEdit edit;
    edit.DoURLClick(u"https://example.com/a"_s);
    EXPECT_EQ(desktop.Opened, QList<QUrl>({QUrl(u"https://example.com/a"_s)}));
    EXPECT_TRUE(desktop.DescriptorKeptFromChildren());
}

} // namespace
