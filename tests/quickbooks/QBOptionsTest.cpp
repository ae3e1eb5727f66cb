/*
 * Drives the setup wizard, the option frames, the remote connection dialog and the merchant ticket
 * dialogs through their widgets and actions, then checks captions, button states, messages and
 * stored settings. The tests lean on fixture state: m_data sets how QuickBooks responds and counts
 * calls, messages collects the texts shown, and reply answers questions. File browser, URL opener
 * and remote dialog are replaced through hooks that are not tied to one window, so a test installs
 * a hook, acts, and then clears it with an empty function.
 */
#include "QBWindowsFixture.h"

namespace {

QString PageOf(TQuickBooksWizardForm &wizard)
{
    return wizard.ActivePageCaption();
}

// Reads the button and not NextAction, because the two can differ: after a page change the button
// is held disabled for a while although the action is already enabled.
bool NextButtonEnabled(TQuickBooksWizardForm &wizard)
{
    return Control<QPushButton>(wizard, "NextButton")->isEnabled();
}

} // namespace

TEST_F(QBWindowsTest, WizardSkipsStartQuickBooksWhenItRuns)
{
    {
        TQuickBooksWizardForm wizard;
        EXPECT_EQ(PageOf(wizard), "Welcome");
        EXPECT_FALSE(wizard.BackAction()->isEnabled());
        wizard.NextActionExecute();
        EXPECT_EQ(PageOf(wizard), "Verify QuickBooks Company");
        EXPECT_EQ(Control<QLabel>(wizard, "TitleLabel")->text(), "Verify QuickBooks Company");
        wizard.BackActionExecute();
        EXPECT_EQ(PageOf(wizard), "Welcome");
    }
    // The second wizard takes the other branch: Welcome leads to the start page, and Next there
    // only shows a message until QuickBooks is detected. After that it goes on to the file
    // selection, not to the verification page the first wizard saw.
    m_data.running = false;
    TQuickBooksWizardForm wizard;
    wizard.NextActionExecute();
    EXPECT_EQ(PageOf(wizard), "Please Start QuickBooks");
    EXPECT_TRUE(Control<QLabel>(wizard, "StartLabel")->text().contains("share with KORV."));
    wizard.NextActionExecute();
    EXPECT_EQ(PageOf(wizard), "Please Start QuickBooks");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Unable to detect a running copy of QuickBooks."));
    // click() does nothing on a disabled button, so the test enables it by hand and need not wait
    // out the hold that follows a page change. The click only counts a start; the running flag is
    // set separately below.
    Control<QPushButton>(wizard, "StartLaunchButton")->setEnabled(true);
    Control<QPushButton>(wizard, "StartLaunchButton")->click();
    EXPECT_EQ(m_data.starts, 1);
    m_data.running = true;
    wizard.NextActionExecute();
    EXPECT_EQ(PageOf(wizard), "Select Company File");
}

TEST_F(QBWindowsTest, WizardButtonsWaitAfterEachPageChange)
{
    // Must be stored before the wizard is used. With a file already known, NextAction is enabled
    // on the selection page, so a disabled button there can only come from the hold.
    QBFileNameSetting.Set(Settings(), m_file);
    TQuickBooksWizardForm wizard;
    EXPECT_TRUE(NextButtonEnabled(wizard)) << "not held on the first page";
    wizard.NextActionExecute();
    EXPECT_TRUE(wizard.ButtonTimerActive());
    EXPECT_FALSE(NextButtonEnabled(wizard));
    EXPECT_FALSE(Control<QPushButton>(wizard, "VerifyLaunchButton")->isEnabled());
    // Set before the next page change so that its hold uses the new delay, which has to end within
    // the 2000 ms allowed below. It is set on the class, not on this one wizard.
    TQuickBooksWizardForm::SetButtonDelay(50);
    wizard.NextActionExecute(); // the action runs; only its button waits
    EXPECT_EQ(PageOf(wizard), "Select Company File");
    EXPECT_TRUE(wizard.NextAction()->isEnabled()) << "a stored company file counts as chosen";
    EXPECT_FALSE(NextButtonEnabled(wizard));
    // qWaitFor processes events while it polls, which the button timer needs in order to fire; a
    // plain sleep would block it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return NextButtonEnabled(wizard); }, 2000));
}

TEST_F(QBWindowsTest, WizardNeedsAChosenFileAndAsksBeforeClosing)
{
    TQuickBooksWizardForm wizard;
    wizard.NextActionExecute();
    wizard.NextActionExecute();
    EXPECT_EQ(PageOf(wizard), "Select Company File");
    // With no stored file the action itself is disabled, not just its button, so waiting would not
    // help; only choosing a file enables it.
    EXPECT_FALSE(wizard.NextAction()->isEnabled());
    SetQBFileBrowser([this](const QString &filter, const QString &) {
        EXPECT_EQ(filter, "QuickBooks Company Files (*.qbw)");
        return m_file;
    });
    wizard.BrowseCompanyFile();
    SetQBFileBrowser({});
    EXPECT_TRUE(wizard.CompanyFileChosen());
    EXPECT_TRUE(wizard.NextAction()->isEnabled());

    // The window has to be shown first, or the isVisible checks after close() would say nothing.
    // The answer in reply must be set before each close(), since the question is asked inside that
    // call.
    wizard.show();
    reply = mrNo;
    wizard.close();
    EXPECT_TRUE(wizard.isVisible()) << "No keeps the wizard open";
    EXPECT_EQ(messages.last(), "Are you sure you want to cancel the wizard at this time?");
    reply = mrYes;
    wizard.close();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(QBWindowsTest, WizardStoresTheFileOnlyWhenQuickBooksAcceptedIt)
{
    // Declined: back to the file, nothing stored.
    m_data.answer = false;
    // The third Next is the one that opens the file. A refusal returns the wizard to the selection
    // page.
    TQuickBooksWizardForm declined;
    declined.NextActionExecute();
    declined.NextActionExecute();
    SetQBFileBrowser([this](const QString &, const QString &) { return m_file; });
    declined.BrowseCompanyFile();
    declined.NextActionExecute();
    EXPECT_EQ(PageOf(declined), "Select Company File");
    EXPECT_EQ(Stored(QBFileNameSetting), QString());
    // Proves that the file really was tried, so the empty setting above results from the refusal
    // and not from a skipped attempt.
    EXPECT_EQ(m_data.opened, QStringList{m_file});

    // Accepted by the stand-in: "Finished", stored, and Finish renews the connection.
    m_data.answer.reset();
    // A fresh wizard starts from Welcome again. The browser hook installed for the declined one is
    // still active and serves this one too, which is why it is cleared only after the second
    // browse.
    TQuickBooksWizardForm wizard;
    wizard.NextActionExecute();
    wizard.NextActionExecute();
    wizard.BrowseCompanyFile();
    SetQBFileBrowser({});
    wizard.NextActionExecute();
    EXPECT_EQ(PageOf(wizard), "Finished");
    EXPECT_EQ(Control<QPushButton>(wizard, "NextButton")->text(), "Finish");
    // The file is already stored when this page appears, so neither going back nor cancelling is
    // offered any more.
    EXPECT_FALSE(wizard.BackAction()->isEnabled());
    EXPECT_FALSE(wizard.CancelAction()->isEnabled());
    EXPECT_EQ(Stored(QBFileNameSetting), m_file);
    // Counted on both sides of the last Next: storing the file leaves the connection alone, and
    // only Finish resets it.
    EXPECT_EQ(m_data.resets, 0);
    wizard.NextActionExecute();
    EXPECT_EQ(m_data.resets, 1);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(Log().contains("CompanyQueryRq 2.0 2.0"));
}

TEST_F(QBWindowsTest, TimeOutsOnTheirScales)
{
    // The values are milliseconds. 3600000 is an hour, position 2 on the primary scale; 1800000 is
    // thirty minutes, position 2 on the schedule scale. 120000 is two minutes, which matches no
    // step of the secondary scale, so that bar falls back to position 0, five minutes.
    Settings().SetCardinal("PrimaryTimeOut", 3600000);
    Settings().SetCardinal("SecondaryTimeOut", 120000);
    Settings().SetCardinal("ScheduleTimeOut", 1800000);
    TQuickBooksTimeOutOptions frame;
    QSlider *primary = Control<QSlider>(frame, "PrimaryTrackBar");
    QSlider *secondary = Control<QSlider>(frame, "SecondaryTrackBar");
    QSlider *schedule = Control<QSlider>(frame, "ScheduleTrackBar");
    EXPECT_EQ(primary->value(), 2);
    EXPECT_EQ(primary->toolTip(), "Every hour");
    EXPECT_EQ(secondary->value(), 0) << "off the scale";
    EXPECT_EQ(schedule->value(), 2);
    EXPECT_EQ(schedule->toolTip(), "Every thirty minutes");
    // Falling back to position 0 does not count as a change, even though the secondary bar now
    // differs from the stored value.
    EXPECT_FALSE(frame.IsModified()) << "nothing moved yet";
    // Each bar shows its value beside the hint.
    const auto shown = [&frame](const char *label) {
        // A missing or hidden label yields a marker text, so the comparison fails with a readable
        // message instead of a null access. isVisibleTo is used because the frame itself is never
        // shown, and isVisible would then be false for every label.
        const QLabel *value = frame.findChild<QLabel *>(QString::fromLatin1(label));
        return value && value->isVisibleTo(&frame) ? value->text() : QStringLiteral("<not shown>");
    };
    EXPECT_EQ(shown("PrimaryValueLabel"), "Every hour");
    EXPECT_EQ(shown("SecondaryValueLabel"), "Every five minutes");
    EXPECT_EQ(shown("ScheduleValueLabel"), "Every thirty minutes");
    // Position 3 is the "Never" step. It is stored as 2147483647, the largest signed 32-bit value,
    // and not as zero or a missing entry.
    secondary->setValue(3);
    EXPECT_TRUE(frame.IsModified());
    EXPECT_EQ(secondary->toolTip(), "Never (refresh must be pressed after lists are initially populated)");
    EXPECT_EQ(shown("SecondaryValueLabel"), "Never (refresh must be pressed after lists are initially populated)");
    EXPECT_TRUE(frame.ApplyChanges());
    EXPECT_FALSE(frame.IsModified());
    EXPECT_EQ(m_data.timeOutApplies, 1);
    Settings().Clear(false);
    EXPECT_EQ(quint32(Settings().GetInteger("PrimaryTimeOut", 0)), 3600000u);
    EXPECT_EQ(quint32(Settings().GetInteger("SecondaryTimeOut", 0)), 2147483647u);
    EXPECT_EQ(quint32(Settings().GetInteger("ScheduleTimeOut", 0)), 1800000u);

    Settings().SetCardinal("PrimaryTimeOut", 120000);
    TQuickBooksTimeOutOptions again;
    EXPECT_EQ(Control<QSlider>(again, "PrimaryTrackBar")->value(), 0);
    // Applying writes the positions shown, even if no bar was moved. The stored 120000 was
    // displayed at position 0, so 300000, five minutes, replaces it.
    again.ApplyChanges();
    Settings().Clear(false);
    EXPECT_EQ(Settings().GetInteger("PrimaryTimeOut", 0), 300000) << "saved back on the scale";
}

TEST_F(QBWindowsTest, TheEntryFrameHostsOneSubFrameAtATime)
{
    {
        // No company file is stored yet, so only the general panel, where one can be chosen, is
        // enabled.
        TQuickBooksOptions options;
        EXPECT_FALSE(Control<QWidget>(options, "TimeOutsPanel")->isEnabled());
        EXPECT_FALSE(Control<QWidget>(options, "AdvancedPanel")->isEnabled());
        EXPECT_TRUE(Control<QWidget>(options, "GeneralPanel")->isEnabled());
    }
    // Stored before the second frame is built, since the panels' enabled state depends on it.
    QBFileNameSetting.Set(Settings(), m_file);
    TQuickBooksOptions options;
    options.show();
    EXPECT_TRUE(Control<QWidget>(options, "AdvancedPanel")->isEnabled());
    options.ShowOptionsFrame<TQuickBooksTimeOutOptions>();
    EXPECT_FALSE(Control<QWidget>(options, "PanelsWidget")->isVisible());
    options.ShowOptionsFrame<TQuickBooksAdvancedOptions>();
    EXPECT_EQ(m_data.timeOutApplies, 1) << "the replaced frame was applied";
    ASSERT_NE(dynamic_cast<TQuickBooksAdvancedOptions *>(options.SubFrame()), nullptr);
    // The result tells the host whether it may close. With a sub-frame open the call removes it,
    // brings the panels back and returns false; the next call finds no sub-frame and returns true.
    EXPECT_FALSE(options.ApplyChanges()) << "the host stays open";
    EXPECT_EQ(options.SubFrame(), nullptr);
    EXPECT_TRUE(Control<QWidget>(options, "PanelsWidget")->isVisible());
    EXPECT_TRUE(options.ApplyChanges());
}

TEST_F(QBWindowsTest, AdvancedOptionsStoreTheirThreeSettings)
{
    TQuickBooksAdvancedOptions frame;
    EXPECT_TRUE(Control<QCheckBox>(frame, "UpdateMemoCheckBox")->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(frame, "UpdateMemoCheckBox")->isChecked());
    EXPECT_FALSE(frame.IsModified());
    Control<QComboBox>(frame, "PromptComboBox")->setCurrentIndex(2);
    Control<QCheckBox>(frame, "KeepOpenCheckBox")->setChecked(true);
    Control<QCheckBox>(frame, "UpdateMemoCheckBox")->setChecked(false);
    EXPECT_TRUE(frame.IsModified());
    EXPECT_TRUE(frame.ApplyChanges());
    EXPECT_EQ(m_data.applies, 1);
    // The values are read back from the settings and not from the widgets, so the checks cover
    // what was stored; combo index 2 is stored as the number 2.
    Settings().Clear(false);
    EXPECT_EQ(QBPromptSetting.Get(Settings()), 2);
    EXPECT_TRUE(KeepQBOpenSetting.Get(Settings()));
    EXPECT_FALSE(UpdateWorkOrdersSetting.Get(Settings()));

    TQBStandIn::SetHighestVersion(m_file, QStringLiteral("2.1"));
    // A new connection is made after the version limit is set. The frame built on it disables the
    // memo box, while the first frame, built before the limit, had it enabled.
    m_data.connection = TQBConnection();
    m_data.connection.SetConnectionString(Connection());
    TQuickBooksAdvancedOptions old;
    EXPECT_FALSE(Control<QCheckBox>(old, "UpdateMemoCheckBox")->isEnabled()) << "no memos before qbXML 3.0";
}

TEST_F(QBWindowsTest, GeneralOptionsTestTheFileOnApply)
{
    TQuickBooksGeneralOptions frame;
    EXPECT_FALSE(frame.TestAction()->isEnabled());
    EXPECT_EQ(Control<QLabel>(frame, "CompanyFileLabel")->text(), "<No Company File Specified>");
    // With no file chosen, applying succeeds without a test, yet it still resets the connection
    // once.
    EXPECT_TRUE(frame.ApplyChanges()) << "nothing chosen: nothing tested";
    EXPECT_EQ(m_data.resets, 1);

    SetQBFileBrowser([](const QString &, const QString &) { return QStringLiteral("/nowhere/gone.qbw"); });
    frame.BrowseCompanyFile();
    // From here on browsing gives an empty name, as a cancelled file dialog does. The missing path
    // chosen just before remains the one that ApplyChanges tests.
    SetQBFileBrowser([](const QString &, const QString &) { return QString(); });
    EXPECT_TRUE(frame.IsModified());
    // A failed test returns false and leaves the setting empty. Both the missing file and the
    // failed connection are reported.
    EXPECT_FALSE(frame.ApplyChanges());
    EXPECT_TRUE(messages.contains("The file '/nowhere/gone.qbw' does not exist. Please specify a valid company file."));
    EXPECT_TRUE(messages.contains("Unable to connect to the specified QuickBooks company file."));
    EXPECT_EQ(Stored(QBFileNameSetting), QString());

    SetQBFileBrowser([this](const QString &, const QString &) { return m_file; });
    frame.BrowseCompanyFile();
    SetQBFileBrowser({});
    frame.TestActionExecute();
    EXPECT_EQ(messages.last(), "Connection to QuickBooks succeeded.");
    EXPECT_TRUE(frame.ApplyChanges());
    EXPECT_EQ(Stored(QBFileNameSetting), m_file);
    EXPECT_FALSE(frame.IsModified());
}

namespace {

// Fills the remote dialog as a user does and presses OK; returns what the
// dialog answered.
TQuickBooksGeneralOptions::TRemoteDialogRunner Fill(QString host, int port, QString user, QString password,
                                                    QString certificate = QString(), bool *stayed = nullptr)
{
    // Captures by value, so the runner stays usable after Fill has returned. Only the pointer
    // stayed is copied, so the bool it points to must outlive the runner.
    return [=](TRemoteConnectionForm &form) {
        Control<QLineEdit>(form, "LocationEdit")->setText(host);
        Control<QSpinBox>(form, "PortEdit")->setValue(port);
        Control<QLineEdit>(form, "UsernameEdit")->setText(user);
        Control<QLineEdit>(form, "PasswordEdit")->setText(password);
        if (!certificate.isEmpty()) {
            SetQBFileBrowser([certificate](const QString &filter, const QString &) {
                EXPECT_EQ(filter, "Certificate Files (*.cer)");
                return certificate;
            });
            Control<QAbstractButton>(form, "CertBrowseButton")->click();
            SetQBFileBrowser({});
        }
        // accept() may refuse the input and leave the dialog open. result() is then not Accepted,
        // and stayed becomes true; the form is driven directly, without running its event loop.
        form.accept();
        if (stayed)
            *stayed = form.result() != QDialog::Accepted;
        return form.result();
    };
}

// Writes a self-signed certificate and its unencrypted key as stem.cer and stem.key. The address
// is also given as subjectAltName because TLS clients match IP addresses against that entry.
// execute() waits for the process and returns a negative value if it cannot start or crashes, so
// true means that openssl ran and exited with 0.
bool MakeCertificate(const QString &stem)
{
    return QProcess::execute(QStringLiteral("openssl"),
                             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", stem + ".key", "-out",
                              stem + ".cer"}) == 0;
}

} // namespace

TEST_F(QBWindowsTest, ARemoteConnectorWithQuotesInItsUserAndPassword)
{
    // The two empty fields are the certificate and key, so this connector speaks plain http.
    // Start() returns the port, which the dialog has to be given.
    TQBConnector connector({m_file, QStringLiteral("shop'user"), QStringLiteral("pa'ss word"), {}, {}});
    const int port = connector.Start();
    TQuickBooksGeneralOptions frame;

    bool stayed = false;
    // The user and password are the right ones here, so the quote in the host name is the sole
    // reason for refusal. A refused dialog must leave both the frame and the settings untouched.
    TQuickBooksGeneralOptions::SetRemoteDialogRunner(Fill("a'b", port, "shop'user", "pa'ss word", {}, &stayed));
    frame.RemoteActionExecute();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.last(), "The remote computer must be given by its host name or IP address.");
    EXPECT_FALSE(frame.CompanyFileChosen());
    EXPECT_EQ(Stored(QBHostSetting), QString());

    TQuickBooksGeneralOptions::SetRemoteDialogRunner(Fill("127.0.0.1", port, "shop'user", "pa'ss word"));
    frame.RemoteActionExecute();
    TQuickBooksGeneralOptions::SetRemoteDialogRunner({});
    // Values stand in single quotes, and a quote inside one is doubled: shop'user becomes
    // 'shop''user'. The password is left out of this text and kept in its own setting.
    const QString text = QStringLiteral("URL='127.0.0.1:%1' User='shop''user'").arg(port);
    EXPECT_EQ(frame.CompanyFile(), text);
    EXPECT_EQ(Control<QLabel>(frame, "CompanyFileLabel")->text(), text);
    // The stored password must not hold even part of the plain text, and decrypting it must give
    // back the exact original, quote and space included.
    const QString stored = Stored(QBPasswordSetting);
    EXPECT_NE(stored, "pa'ss word");
    EXPECT_FALSE(stored.contains("pa'ss"));
    EXPECT_EQ(DecryptString(stored), "pa'ss word");
    EXPECT_EQ(Stored(QBUsernameSetting), "shop'user");
    Settings().Clear(false);
    EXPECT_EQ(QBPortSetting.Get(Settings()), port);

    EXPECT_TRUE(frame.ApplyChanges()) << "a connector text is tested without a file check";
    EXPECT_EQ(Stored(QBFileNameSetting), text);
    EXPECT_FALSE(Stored(QBFileNameSetting).contains("Password"));

    // The dialog shows what it stored.
    TRemoteConnectionForm form;
    EXPECT_EQ(form.Host(), "127.0.0.1");
    EXPECT_EQ(Control<QLineEdit>(form, "PasswordEdit")->text(), "pa'ss word");
    EXPECT_TRUE(Control<QLineEdit>(form, "CertEdit")->isEnabled());
}

TEST_F(QBWindowsTest, ACertificateMakesTheConnectorHttpsTrustingOnlyIt)
{
    const QString dir = test::Folders().root;
    ASSERT_TRUE(MakeCertificate(dir + "/connector"));
    ASSERT_TRUE(MakeCertificate(dir + "/stranger"));
    TQBConnector connector({m_file, QStringLiteral("clerk"), QStringLiteral("pw"), dir + "/connector.cer",
                            dir + "/connector.key"});
    const int port = connector.Start();

    TQuickBooksGeneralOptions frame;
    TQuickBooksGeneralOptions::SetRemoteDialogRunner(Fill("127.0.0.1", port, "clerk", "pw", dir + "/connector.cer"));
    frame.RemoteActionExecute();
    EXPECT_EQ(frame.CompanyFile(),
              QStringLiteral("URL='127.0.0.1:%1' User='clerk' SSLServerCert='%2/connector.cer'").arg(port).arg(dir));
    EXPECT_EQ(Stored(QBCertificateSetting), dir + "/connector.cer");
    EXPECT_TRUE(frame.ApplyChanges());

    TQuickBooksGeneralOptions::SetRemoteDialogRunner(Fill("127.0.0.1", port, "clerk", "pw", dir + "/stranger.cer"));
    frame.RemoteActionExecute();
    TQuickBooksGeneralOptions::SetRemoteDialogRunner({});
    // The dialog accepts the wrong certificate, and the mismatch shows only when applying
    // connects. That throws, unlike the missing file, for which ApplyChanges returns false.
    EXPECT_THROW(frame.ApplyChanges(), EIBizQB);
    EXPECT_TRUE(Stored(QBFileNameSetting).contains("connector.cer")) << "the old text stays";

    // Without a certificate the same connector is not reached over plain http.
    EXPECT_THROW(m_data.OpenCompanyFile(QBConnectorText("127.0.0.1", port, "clerk", QString())), EIBizQB);
}

TEST_F(QBWindowsTest, MerchantDialogsSaveThePastedTicketEncrypted)
{
    const QString key = QStringLiteral("Software\\Quellton, Inc.\\KORV\\QBMS\\");
    QStringList opened;
    // Records each address in the order of the clicks and returns true, which reports the page as
    // opened.
    SetQBUrlOpener([&](const QString &url) {
        opened << url;
        return true;
    });
    {
        TMerchantConnectionForm form;
        form.SetRegistryKey(key);
        EXPECT_EQ(form.windowTitle(), "QuickBooks Merchant Services Setup");
        QPushButton *save = Control<QPushButton>(form, "SaveButton");
        EXPECT_FALSE(save->isEnabled());
        // The clipboard is filled after the form exists, so the paste button has to reflect its
        // current content. The trailing newline must be gone from the ticket read back below.
        QGuiApplication::clipboard()->setText(QStringLiteral("TGT-7-abcdefg\n"));
        QPushButton *paste = Control<QPushButton>(form, "PasteButton");
        EXPECT_TRUE(paste->isEnabled());
        paste->click();
        EXPECT_TRUE(save->isEnabled());
        save->click();
        EXPECT_EQ(messages.last(), "Your connection ticket was saved.");
        Control<QPushButton>(form, "SignUpButton")->click();
        Control<QPushButton>(form, "SetupButton")->click();
    }
    EXPECT_EQ(ReadMerchantTicket(key, "QBMSConnectionTicket"), "TGT-7-abcdefg");
    {
        TMerchantSessionForm form;
        form.SetRegistryKey(key);
        Control<QPlainTextEdit>(form, "TicketMemo")->setPlainText("V1-3-xyz");
        // Closing leaves the form object alive with its text, so the same form can show first that
        // closing stores nothing and then that saving does.
        Control<QPushButton>(form, "CloseButton")->click();
        EXPECT_EQ(ReadMerchantTicket(key, "QBMSSessionTicket"), QString()) << "closing saves nothing";
        Control<QPushButton>(form, "SaveButton")->click();
        EXPECT_EQ(messages.last(), "Your session ticket was saved.");
        Control<QPushButton>(form, "LoginButton")->click();
    }
    SetQBUrlOpener({});
    EXPECT_EQ(ReadMerchantTicket(key, "QBMSSessionTicket"), "V1-3-xyz");
    // Asserted before indexing. The three entries are sign-up, setup and login, the order in which
    // the buttons were clicked.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].endsWith("/services/merchant_service/"));
    EXPECT_TRUE(opened[1].endsWith("/j/qbn/sdkapp/confirm?serviceid=1002&appid="));
    EXPECT_TRUE(opened[2].endsWith("/j/qbn/sdkapp/sessionauth2?serviceid=1002&appid="));
}

TEST_F(QBWindowsTest, MerchantPagesWithoutAWebBrowserShowTheirAddress)
{
    // Returning false stands for a system where no browser starts; the dialogs must then show the
    // address for copying.
    SetQBUrlOpener([](const QString &) { return false; });
    TMerchantConnectionForm connection;
    TMerchantSessionForm session;
    const struct {
        QWidget *form;
        const char *button;
        QString url;
    } cases[] = {
        {&connection, "SignUpButton", GetMerchantSignUpUrl()},
        {&connection, "SetupButton", GetMerchantConfirmUrl()},
        {&session, "LoginButton", GetMerchantSessionUrl()},
    };
    for (const auto &c : cases) {
        // Cleared on each pass because the whole list is compared: a click must give exactly one
        // message, with the address that belongs to its button.
        messages.clear();
        Control<QPushButton>(*c.form, c.button)->click();
        EXPECT_EQ(messages, QStringList("No web browser could be started. Copy this address into one: " + c.url))
            << c.button;
    }
    SetQBUrlOpener({});
}

