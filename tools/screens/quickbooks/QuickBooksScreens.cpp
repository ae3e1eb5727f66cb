// Pictures of the QuickBooks windows.

#include "QBWindowsFixture.h"
#include "ScreenFolder.h"

namespace {

using QuickBooksScreens = QBWindowsTest;

// Every page of the wizard, the option frames and the connection
// dialogs.
TEST_F(QuickBooksScreens, WizardAndOptions)
{
    const QString dir = ScreenFolder();
    // Waiting 150 ms runs the event loop, so the widget is laid out and painted before the grab. A
    // failed save is only an EXPECT, so the later pictures are still taken.
    const auto shoot = [&dir](QWidget &widget, const QString &name) {
        widget.show();
        QTest::qWait(150);
        EXPECT_TRUE(SaveGrab(widget, dir + u'/' + name + QStringLiteral(".png")));
    };
    TQuickBooksWizardForm::SetButtonDelay(0);
    {
        m_data.running = false;
        TQuickBooksWizardForm wizard;
        shoot(wizard, "wizard-1-welcome");
        wizard.NextActionExecute();
        shoot(wizard, "wizard-2-start");
        // The start page came up with running false. Going back and forward again makes the wizard
        // check anew, and with running true it goes on to the verify page.
        m_data.running = true;
        wizard.BackActionExecute();
        wizard.NextActionExecute();
        shoot(wizard, "wizard-3-verify");
        wizard.NextActionExecute();
        // Answers the file question with m_file, so no dialog waits for a user; the empty function
        // removes it right after, as it captures this test.
        SetQBFileBrowser([this](const QString &, const QString &) { return m_file; });
        wizard.BrowseCompanyFile();
        SetQBFileBrowser({});
        shoot(wizard, "wizard-4-company-file");
        m_data.answer = false;
        // The connecting page as it shows while QuickBooks is asked.
        wizard.findChild<QStackedWidget *>("PageControl")->setCurrentIndex(4);
        for (const char *name : {"Step1Image", "Step2Image"}) {
            wizard.findChild<QLabel *>(name)->setPixmap(QIcon::fromTheme("dialog-ok-apply").pixmap(16, 16));
            wizard.findChild<QLabel *>(name)->setVisible(true);
        }
        shoot(wizard, "wizard-5-connecting");
        m_data.answer.reset();
        // The connecting page was set by hand. Back on index 3, the company file page, Next takes
        // the wizard's own way to the finished page.
        wizard.findChild<QStackedWidget *>("PageControl")->setCurrentIndex(3);
        wizard.NextActionExecute();
        shoot(wizard, "wizard-6-finished");
    }
    QBFileNameSetting.Set(Settings(), m_file);
    {
        TQuickBooksOptions options;
        options.resize(520, 420);
        shoot(options, "options-entry");
    }
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TOptionsBaseFrame> frame;
        if (i == 0)
            frame = std::make_unique<TQuickBooksGeneralOptions>();
        else if (i == 1)
            frame = std::make_unique<TQuickBooksTimeOutOptions>();
        else
            frame = std::make_unique<TQuickBooksAdvancedOptions>();
        frame->resize(520, 420);
        // The index picks both class and name: 1 makes the time-out frame and saves
        // options-timeouts.png, so this list must keep the order of the branches above.
        shoot(*frame, QStringList{"options-general", "options-timeouts", "options-advanced"}[i]);
    }
    {
        TRemoteConnectionForm remote;
        shoot(remote, "remote-connection");
        TMerchantConnectionForm connection;
        shoot(connection, "merchant-connection");
        TMerchantSessionForm session;
        shoot(session, "merchant-session");
    }
}

} // namespace
