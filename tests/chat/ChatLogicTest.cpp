// parlochat's settings, log files, mail and single instance.

#include "ChatLog.h"
#include "ChatMail.h"
#include "ChatSettings.h"
#include "ChatTestSupport.h"
#include "Exception.h"
#include "RemoteControl.h"
#include "Registry.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

using namespace korv;
using namespace korv::chat;
using namespace Qt::Literals::StringLiterals;

namespace {

// Save has to check the whole record before it writes the first value; a check made field by field
// while writing would leave a half changed set behind.
TEST(ChatSettingsTest, ABadValueWritesNothingAndAGoodSaveWritesEverything)
{
    // The settings key must be absent at the start, or the check that nothing was written would
    // find an old one.
    test::ClearChatUserSettings();
    TChatUserSettings settings{u"Alice"_s, u"6:05 PM"_s, u"Back soon"_s, u"gateway.example"_s, u"3000"_s, true};
    // No number, text, and numbers outside 1 to 65535 are all refused.
    for (const QString &port : {u""_s, u"abc"_s, u"0"_s, u"70000"_s, u"-1"_s}) {
        settings.PortalPort = port;
        EXPECT_THROW(TChatSettings::Save(settings), EChatSettingsError) << port.toStdString();
    }
    // The port is made good again, so that the nickname alone causes the next exceptions. The name
    // "User" is refused just like an empty one.
    settings.PortalPort = u"3000"_s;
    for (const QString &nickname : {u""_s, u"User"_s}) {
        settings.UserID = nickname;
        EXPECT_THROW(TChatSettings::Save(settings), EChatSettingsError);
    }
    EXPECT_FALSE(TRegistry().KeyExists(u"\\"_s + QString::fromUtf16(ChatSettingsKey))) << "nothing was written";

    settings.UserID = u"Alice"_s;
    // Differs from the 3000 used in the failed attempts, so the value read back can only come from
    // this save.
    settings.PortalPort = u"4000"_s;
    TChatSettings::Save(settings);
    EXPECT_EQ(TChatSettings::UserID(), u"Alice"_s);
    EXPECT_EQ(TChatSettings::LogoutTime(), u"6:05 PM"_s);
    EXPECT_EQ(TChatSettings::Response(), u"Back soon"_s);
    EXPECT_EQ(TChatSettings::PortalIP(), u"gateway.example"_s);
    EXPECT_EQ(TChatSettings::PortalPort(), 4000);
    EXPECT_TRUE(TChatSettings::HideToTray());
}

TEST(ChatSettingsTest, ChatServiceAddressKeepsPort8099AndBinUnlessThePortIsGiven)
{
    test::SetChatInstallation(QString::fromUtf16(ChatHostSetting), u"chat.example.com"_s);
    EXPECT_EQ(TChatSettings::ChatServiceURL(), u"http://chat.example.com:8099/bin"_s);
    // A port in the setting replaces 8099, while the path stays /bin.
    test::SetChatInstallation(QString::fromUtf16(ChatHostSetting), u"127.0.0.1:9000"_s);
    EXPECT_EQ(TChatSettings::ChatServiceURL(), u"http://127.0.0.1:9000/bin"_s);
    // Refused are an empty host, a full address with its scheme, and a port above 65535. None of
    // them falls back to a default address.
    for (const QString &bad : {u""_s, u"http://x/"_s, u"host:99999"_s}) {
        test::SetChatInstallation(QString::fromUtf16(ChatHostSetting), bad);
        EXPECT_THROW(TChatSettings::ChatServiceURL(), EChatSettingsError) << bad.toStdString();
    }
    EXPECT_EQ(TChatSettings::CustomerId(), u"DEZEZADE"_s);
}

TEST(ChatSettingsTest, LogoutIsDueAfterTheStoredTimeOfDay)
{
    struct Case {
        QString setting;
        QTime now;
        bool due;
    };
    // The time itself is not yet due, but one second past it is: 18:05:00 against 6:05 PM gives
    // false, 18:05:01 against 18:05 gives true. Both clock styles are read, with "pm" in either
    // case. An empty or unreadable setting never logs anybody out.
    const Case cases[] = {
        {u"6:05 PM"_s, QTime(18, 5), false},
        {u"6:05 PM"_s, QTime(18, 6), true},
        {u"6:05 pm"_s, QTime(23, 59), true},
        {u"6:05 PM"_s, QTime(9, 0), false},
        {u"18:05"_s, QTime(18, 5, 1), true},
        {u""_s, QTime(23, 59), false},
        {u"soon"_s, QTime(23, 59), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsLogoutDue(c.setting, c.now), c.due) << c.setting.toStdString() << " " << c.now.toString().toStdString();
}

TEST(ChatLogTest, PeerNamesStayInsideTheLogFolderAndNeverShareAFile)
{
    // A leading dot, separators, colons and control characters become a percent sign and two hex
    // digits; a dot further in stays. The percent sign is escaped too, which keeps "100%" and
    // "100%25" apart: they become "100%25" and "100%2525".
    const std::pair<QString, QString> names[] = {
        {u"Sam"_s, u"Sam.log"_s},
        {u"..\\x"_s, u"%2E.%5Cx.log"_s},
        {u"a/b"_s, u"a%2Fb.log"_s},
        {u"c:d"_s, u"c%3Ad.log"_s},
        {u"100%"_s, u"100%25.log"_s},
        {u"100%25"_s, u"100%2525.log"_s},
        {u"tab\there"_s, u"tab%09here.log"_s},
        {u".hidden"_s, u"%2Ehidden.log"_s},
        {u"a.b"_s, u"a.b.log"_s},
    };
    for (const auto &[peer, file] : names)
        EXPECT_EQ(TChatLog::LogFileName(peer), file) << peer.toStdString();

    const QString folder = TChatLog::ChatLogFolder();
    EXPECT_TRUE(folder.endsWith(u"/Quellton, Inc/Quellton Live Chat/ChatLogs/"_s)) << folder.toStdString();
    // Two lines for one peer, to show that the second is appended and that each gets its own line
    // feed.
    TChatLog::WriteLogLine(u"first"_s, u"..\\x"_s);
    TChatLog::WriteLogLine(u"second"_s, u"..\\x"_s);
    QFile log(folder + u"%2E.%5Cx.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "first\nsecond\n");
    // Hidden files are listed as well, so a name that kept its leading dot would be noticed. The
    // list is exact, so the folder has to hold no other log when the test starts.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"%2E.%5Cx.log"_s});
}

// A peer's name too long for a file name still gets a log of its own.
TEST(ChatLogTest, AnOverlongPeerNameGetsACutFileNameOfItsOwn)
{
    const QString longName(8 * 1024 * 1024, u'n');
    // Shares its first 300 characters with the long name, so cutting alone would give both the
    // same file. The cut name has to carry something that depends on the rest.
    const QString other = longName.left(300) + u"other"_s;
    const QString file = TChatLog::LogFileName(longName);
    // 255 bytes is the usual limit for a file name on Linux. It counts UTF-8 bytes and not
    // characters: the 300 Chinese characters below would take 900.
    EXPECT_LE(file.toUtf8().size(), 255);
    EXPECT_TRUE(file.startsWith(u"nnnnnnnn"_s));
    EXPECT_NE(file, TChatLog::LogFileName(other));
    EXPECT_LE(TChatLog::LogFileName(QString(300, QChar(0x4E2D))).toUtf8().size(), 255) << "three bytes a character";
    TChatLog::WriteLogLine(u"hello"_s, longName);
    QFile log(TChatLog::ChatLogFolder() + file);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "hello\n");
}

// A log stops at its bound: the line that crosses it is cut and a note
// follows, once.
TEST(ChatLogTest, ALogIsCutAtItsBoundWithANote)
{
    // Returns the bound in force before. It is put back ahead of the assertions, so that a failing
    // one cannot leave later tests with 100 bytes.
    const qint64 previous = TChatLog::SetMaxLogBytes(100);
    const QString line(39, u'x');  // 40 bytes with its line feed
    for (int i = 0; i < 5; ++i)
        TChatLog::WriteLogLine(line, u"Chatty"_s);
    TChatLog::SetMaxLogBytes(previous);
    QFile log(TChatLog::ChatLogFolder() + u"Chatty.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Two lines take 80 of the 100 bytes, so 20 characters of the third still fit. A line feed and
    // the note follow beyond the bound, and the fourth and fifth lines add nothing. The note says
    // 0 MiB because 100 bytes is less than one whole MiB.
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              line + u'\n' + line + u'\n' + QString(20, u'x') + u'\n'
                  + u"[This chat log reached its limit of 0 MiB here: later messages are not kept in it.]\n"_s);
}

// A full disk is told once, not with every message, until a line is written
// again.
TEST(ChatLogTest, AFullDiskIsToldOnce)
{
    const QString full = TChatLog::ChatLogFolder() + TChatLog::LogFileName(u"Full"_s);
    // On Linux each write to /dev/full fails with "no space left". The link has to exist before
    // the first line is written, so that the log opens the device instead of a new file.
    ASSERT_TRUE(QFile::link(u"/dev/full"_s, full));
    const auto write = [](const QString &peer) -> QString {
        try {
            TChatLog::WriteLogLine(u"hello"_s, peer);
            // Means only that no exception came; for the full log the line is still not stored.
            return u"written"_s;
        } catch (const Exception &error) {
            return error.Message();
        }
    };
    EXPECT_TRUE(write(u"Full"_s).startsWith(u"The disk is full: the chat log "_s));
    EXPECT_EQ(write(u"Full"_s), u"written"_s) << "said once";
    // This log is an ordinary file, so the write succeeds and the next failure counts as news
    // again.
    EXPECT_EQ(write(u"Room"_s), u"written"_s);
    EXPECT_TRUE(write(u"Full"_s).startsWith(u"The disk is full"_s)) << "said again after a line was written";
}

TEST(ChatMailTest, OneSendReachesTheServerWithSubjectSenderAndRecipients)
{
    test::SmtpServer smtp;
    // Needs Python with aiosmtpd on the machine; the test stops here when the server cannot start.
    ASSERT_TRUE(smtp.Started()) << "python3 -m aiosmtpd (package python3-aiosmtpd) did not start";
    // Several recipients are separated by semicolons. The body has a line holding a single dot,
    // which ends a message in SMTP, so the sender has to double it for the text after it to
    // arrive.
    TChatMail mail{u"127.0.0.1:%1"_s.arg(smtp.Port()), u"pat@shop.example"_s,
                   u"help@quellton.example; desk@quellton.example"_s, u"Parlo Question"_s,
                   u"My remote starter\nwill not pair.\n.\nStill there?"_s};
    SendChatMail(mail);
    ASSERT_TRUE(test::WaitFor([&] { return smtp.Messages().size() == 1; }));
    const QString message = smtp.Messages().front();
    EXPECT_TRUE(message.contains(u"Subject: Parlo Question"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"X-MailFrom: pat@shop.example"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"X-RcptTo: help@quellton.example, desk@quellton.example"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"will not pair.\n.\nStill there?"_s)) << "a lone dot survives";

    // A line break in the sender would begin an SMTP command of its own. The others hold a space,
    // bring their own angle brackets or lack the @ sign.
    for (const QString &sender : {u"pat@shop.example\r\nRCPT TO:<x@y>"_s, u"pat @shop.example"_s, u"<pat@shop.example>"_s,
                                  u"pat.shop.example"_s}) {
        mail.Sender = sender;
        EXPECT_THROW(SendChatMail(mail), EChatMailError) << sender.toStdString();
    }
    // The sender is valid again, so the next exception comes from the server address, where no
    // mail server is expected to answer.
    mail.Sender = u"pat@shop.example"_s;
    mail.Server = u"127.0.0.1:1"_s;
    EXPECT_THROW(SendChatMail(mail), EChatMailError);
    // Still the one message from the start, so no refused mail got through in part.
    EXPECT_EQ(smtp.Messages().size(), 1);
}

TEST(SingleInstanceTest, TheSecondClaimFailsAndAStaleSocketIsTakenOver)
{
    {
        // The block ends the first claim before the stale file is made; with it still held, the
        // last claim would have to fail.
        TSingleInstance first;
        ASSERT_TRUE(first.Claim());
        TSingleInstance second;
        EXPECT_FALSE(second.Claim());
    }
    // A crash leaves the socket file behind.
    QFile stale(TSingleInstance::SocketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    TSingleInstance again;
    EXPECT_TRUE(again.Claim());
}

TEST(SingleInstanceTest, ASecondStartOfTheProgramEndsAtOnce)
{
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(QStringLiteral(PARLOCHAT_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // A started process has not necessarily made its claim yet. Without this wait the second start
    // could win, and the first would be the one to end.
    ASSERT_TRUE(test::WaitFor([] { return QFileInfo::exists(TSingleInstance::SocketPath()); }, 10000));

    QProcess second;
    second.start(QStringLiteral(PARLOCHAT_PROGRAM), {});
    EXPECT_TRUE(second.waitForFinished(5000)) << "the second start did not end";
    // Giving way to the running program counts as success, so the exit code is 0 and not an error.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Killed outright, the program cannot remove its socket file; a later claim has to take it
    // over as in the test above.
    first.kill();
    first.waitForFinished(3000);
}

// parlochat ended by a signal logs out as when its window closes, so that
// it gets in again at once; one killed outright is logged out by the
// service once it has missed its polls, and gets in again then.
TEST(StopSignalsTest, ParlochatEndedBySignalLogsOutAndGetsInAgain)
{
    testsvc::TChatServiceLimits limits;
    // Short, so that the service drops the killed program well within the 10 seconds the test
    // waits for it.
    limits.IdleLogout = std::chrono::seconds(2);
    test::ChatServiceHost host(limits);
    test::ClearChatUserSettings();
    TChatSettings::SetUserID(u"Pat"_s);
    // True only once the service lists Pat and nobody else. A signal sent earlier could hit a
    // program that has not logged in and has nothing to log out from.
    const auto start = [&](QProcess &program) {
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(QStringLiteral(PARLOCHAT_PROGRAM), {});
        return program.waitForStarted(5000)
               && test::WaitFor([&] { return host.Service().LoggedUserIds() == QStringList{u"Pat"_s}; }, 30000);
    };
    int logouts = 0;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        QProcess program;
        ASSERT_TRUE(start(program)) << program.readAllStandardError().toStdString();
        ::kill(pid_t(program.processId()), number);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // The count has to be up by one as soon as the process has ended, with no waiting here for
        // the service to notice.
        EXPECT_EQ(host.Service().LogoutCount(), ++logouts) << "by the program, not for missed polls";
        EXPECT_TRUE(host.Service().LoggedUserIds().isEmpty());
    }
    QProcess killed;
    ASSERT_TRUE(start(killed));
    killed.kill();
    killed.waitForFinished(5000);
    // Nothing was sent on the way out, so the name stays logged in until the idle limit passes.
    // Only then can the next start use it.
    EXPECT_TRUE(test::WaitFor([&] { return host.Service().LoggedUserIds().isEmpty(); }, 10000));
    QProcess again;
    EXPECT_TRUE(start(again)) << "after the service missed the killed one's polls";
    // One more than the three ended by signal: the logout the service made for the killed program.
    EXPECT_EQ(host.Service().LogoutCount(), logouts + 1);
    // Sends SIGTERM on Unix, so the last program also logs out in the ordinary way before the
    // service goes.
    again.terminate();
    again.waitForFinished(20000);
}

TEST(RemoteControlTest, FilesFromThePeerLandInTheInboxOnly)
{
    TUnavailableRemoteControl remote;
    const QString inbox = remote.InboxFolder();
    const QString written = remote.StoreIncomingFile(u"notes.txt"_s, "hello");
    // Compares whole folder paths, so a file stored in a folder below the inbox would fail as
    // well.
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(inbox).absoluteFilePath());
    // A name must be a plain file name: parent paths, absolute paths and the empty name throw. So
    // does a backslash, though Linux would allow it within a name.
    for (const QString &name : {u"../escape.txt"_s, u".."_s, u"/etc/passwd"_s, u"a\\b"_s, u""_s})
        EXPECT_THROW(remote.StoreIncomingFile(name, "x"), std::invalid_argument) << name.toStdString();
}

} // namespace
