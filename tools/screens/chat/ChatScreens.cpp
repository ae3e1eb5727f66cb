// Pictures of parlochat's windows in its own look (Fusion with readable
// controls and the standard palette, whatever skin korv's screens are taken
// in): the nickname question at the
// log-in, the main window with a conversation, the settings tab, the mail
// form and the about box, logged in to the chat test service.

#include "ChatTestSupport.h"
#include "ScreenFolder.h"

#include "About.h"
#include "ChatSession.h"
#include "ChatSettings.h"
#include "EmailUnit.h"
#include "MessageUnit.h"
#include "SettingsUnit.h"
#include "fClientForm.h"
#include "widgets/IconTheme.h"
#include "widgets/ReadableControlsStyle.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <memory>

namespace korv::test {
namespace {

using namespace Qt::StringLiterals;
using namespace korv::chat;

class ChatScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // parlochat takes no skin of korv's: its screens are of its own look.
        qunsetenv("KORV_SCREEN_SKIN");
        QApplication::setStyle(new ReadableControlsStyle);
        const QPalette own = QApplication::style()->standardPalette();
        FollowPaletteWithIconTheme(own);
        QApplication::setPalette(own);
        qApp->setStyleSheet(QString());
        ClearChatUserSettings();
    }
    void TearDown() override { form.reset(); }

    void MakeForm(const QString &nickname)
    {
        if (!nickname.isEmpty())
            TChatSettings::SetUserID(nickname);
        form = std::make_unique<TClientForm>();
        form->resize(760, 560);
    }

    QString Shot(const QString &name) const { return ScreenFolder() + u"/chat-"_s + name + u".png"_s; }

    ChatServiceHost host;
    // A question the chat asks on its own (technicians away) is answered No.
    ScopedTaskDialogAnswerer answerer{[](const TaskDialog &) -> std::optional<TaskDialogResult> {
        return TaskDialogResult{mrNo};
    }};
    std::unique_ptr<TClientForm> form;
};

// With no nickname kept, logging in asks for one.
TEST_F(ChatScreens, TheNicknameQuestion)
{
    MakeForm({});
    int asked = 0;
    bool answering = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || answering)
            return;
        answering = true;
        if (asked++ == 0) {
            QTest::qWait(100);
            EXPECT_TRUE(SaveScreenGrab(Shot(u"nickname"_s)));
        }
        if (auto *edit = dialog->findChild<QLineEdit *>())
            edit->setText(u"Pat"_s);
        dialog->accept();
        answering = false;
    });
    answer.start(50);
    // The window's first activation logs in, and asks.
    form->show();
    EXPECT_TRUE(WaitFor([&] { return asked > 0 && form->LoggedIn(); }));
    answer.stop();
}

// The main window logged in, with a technician's message in a tab of its own.
TEST_F(ChatScreens, TheMainWindowWithAConversation)
{
    MakeForm(u"Pat"_s);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->LoggedIn(); }));
    const QString client = form->Session().ClientID().toString(QUuid::WithBraces).toUpper();
    host.Service().TechnicianSends(client, u"Hello, can I help?"_s, true);
    ASSERT_TRUE(WaitFor([&] { return form->ConversationCount() > 0; }));
    QTest::qWait(200);
    ExpectShown<TClientForm, TMessageFrame>(form.get());
    EXPECT_TRUE(SaveGrab(form, Shot(u"conversation"_s)));
    form->MainPageControl->setCurrentIndex(0);
    QTest::qWait(100);
    EXPECT_TRUE(SaveGrab(form, Shot(u"technicians"_s)));
}

TEST_F(ChatScreens, TheSettingsTab)
{
    MakeForm(u"Pat"_s);
    form->show();
    // Opened once the first activation has logged in.
    ASSERT_TRUE(WaitFor([&] { return form->LoggedIn(); }));
    form->OpenSettingsTab();
    QTest::qWait(200);
    ExpectShown<TSettingsFrame>(form.get());
    EXPECT_TRUE(SaveGrab(form, Shot(u"settings"_s)));
}

TEST_F(ChatScreens, TheMailForm)
{
    MakeForm(u"Pat"_s);
    form->show();
    TEmailForm mail(form.get());
    mail.show();
    QTest::qWait(200);
    ExpectShown<TEmailForm>(&mail);
    EXPECT_TRUE(SaveScreenGrab(Shot(u"mail"_s)));
}

TEST_F(ChatScreens, TheAboutBox)
{
    MakeForm(u"Pat"_s);
    form->show();
    TAboutForm about(form.get());
    about.show();
    QTest::qWait(200);
    ExpectShown<TAboutForm>(&about);
    EXPECT_TRUE(SaveScreenGrab(Shot(u"about"_s)));
}

} // namespace
} // namespace korv::test
