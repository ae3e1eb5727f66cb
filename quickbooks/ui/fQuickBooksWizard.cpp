/*
 * Runs a modal sequence of pages that ends with a tested and stored company file. The welcome page
 * leads to the verify page when QuickBooks runs and to the start page when it does not; both go on
 * to file selection, then to the connection attempt and the finish page. SetActivePage passes a
 * page change to PageControlChange, which refreshes title and buttons and, on the progress page,
 * runs the connection at once in the same call. Two flags drive the buttons: m_fileChosen for the
 * file page and m_buttonsHeld for the pause after a page change.
 */
#include "fQuickBooksWizard.h"
#include "FormFitter.h"
#include "ui_fQuickBooksWizard.h"

#include "Exception.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uProgramTitle.h"
#include "uQBSchedulingServices.h"
#include "uQBShell.h"
#include "uSettingKeys.h"
#include "widgets/MessageBox.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QThread>

namespace korv {
namespace {

// Both delays are in milliseconds and shared by all wizards in the process.
int g_buttonDelay = 3500;
int g_stepWait = 800;

// Display text only: CompanyFile returns an empty string while m_fileChosen is false, so this text
// is not taken for a path.
const QString WizardNoCompanyFile = QStringLiteral("<No Company File Specified>");


QIcon StepIcon(bool working)
{
    return QIcon::fromTheme(working ? QStringLiteral("view-refresh") : QStringLiteral("dialog-ok-apply"));
}

} // namespace

// A wizard already open uses the new delay from its next page change, because PageControlChange
// reads it again.
void TQuickBooksWizardForm::SetButtonDelay(int milliseconds)
{
    g_buttonDelay = milliseconds;
}

// Zero or a negative value skips the waits in RunConnectionSteps altogether.
void TQuickBooksWizardForm::SetStepWait(int milliseconds)
{
    g_stepWait = milliseconds;
}

TQuickBooksWizardForm::TQuickBooksWizardForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TQuickBooksWizardForm>())
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(569, 400);
    SetVistaFonts(this);
    m_ui->TitlePanel->setBackgroundRole(QPalette::Base);
    m_ui->TitleImage->setPixmap(QIcon::fromTheme(QStringLiteral("tools-wizard")).pixmap(48, 48));

    // The buttons do their work through these actions, and a disabled QAction ignores trigger, so
    // the state set in UpdateActions governs both. The actions are children of the dialog and are
    // deleted with it.
    m_next = new QAction(QStringLiteral("Next"), this);
    m_next->setObjectName(QStringLiteral("NextAction"));
    m_back = new QAction(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("BackAction"));
    m_cancel = new QAction(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelAction"));
    m_launch = new QAction(QStringLiteral("Launch QuickBooks"), this);
    m_launch->setObjectName(QStringLiteral("LaunchAction"));
    connect(m_next, &QAction::triggered, this, &TQuickBooksWizardForm::NextActionExecute);
    connect(m_back, &QAction::triggered, this, &TQuickBooksWizardForm::BackActionExecute);
    connect(m_cancel, &QAction::triggered, this, &TQuickBooksWizardForm::reject);
    connect(m_launch, &QAction::triggered, this, &TQuickBooksWizardForm::LaunchActionExecute);
    connect(m_ui->NextButton, &QPushButton::clicked, m_next, &QAction::trigger);
    connect(m_ui->BackButton, &QPushButton::clicked, m_back, &QAction::trigger);
    connect(m_ui->CancelButton, &QPushButton::clicked, m_cancel, &QAction::trigger);
    connect(m_ui->StartLaunchButton, &QPushButton::clicked, m_launch, &QAction::trigger);
    connect(m_ui->VerifyLaunchButton, &QPushButton::clicked, m_launch, &QAction::trigger);
    connect(m_ui->BrowseButton, &QToolButton::clicked, this, &TQuickBooksWizardForm::BrowseCompanyFile);
    connect(m_ui->HelpButton, &QPushButton::clicked, this, [this] { ShowHelp(GetHelpContext()); });
    m_ui->NextButton->setLayoutDirection(Qt::RightToLeft); // the image right of the text

    // Help only where the program offers it.
    TMainForm *mainForm = MainForm();
    // Without a main form or without that action, help is null and the button stays hidden.
    const QAction *help = mainForm ? mainForm->Action(QStringLiteral("HelpAction")) : nullptr;
    m_ui->HelpButton->setVisible(help && help->isVisible());

    InsertApplicationName();
    m_ui->BrowseButton->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    for (QLabel *image : {m_ui->Step1Image, m_ui->Step2Image, m_ui->Step3Image})
        image->setVisible(false);
    // Set directly rather than through SetActivePage, so PageControlChange does not run here; the
    // title, icon, actions and timer are therefore set up below.
    m_ui->PageControl->setCurrentWidget(m_ui->WelcomeSheet);
    LoadCompanyFile();

    m_buttonTimer.setSingleShot(true);
    m_buttonTimer.setInterval(g_buttonDelay);
    connect(&m_buttonTimer, &QTimer::timeout, this, &TQuickBooksWizardForm::ButtonTimerTimer);
    m_ui->TitleLabel->setText(ActivePageCaption());
    m_ui->NextButton->setIcon(QIcon::fromTheme(QStringLiteral("go-next")));
    UpdateActions();
    // Nothing is held on the opening page, since m_buttonsHeld is still false; this timeout merely
    // refreshes the buttons.
    m_buttonTimer.start();
}

TQuickBooksWizardForm::~TQuickBooksWizardForm() = default;

// Fills the page texts with the program's name. The labels get their complete text from here, so a
// change made to them in the form is overwritten.
void TQuickBooksWizardForm::InsertApplicationName()
{
    // The brackets are escaped to match literally, and case is ignored, so "[application]" would
    // be replaced too.
    static const QRegularExpression placeholder(QStringLiteral("\\[Application\\]"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString name = MenuText(ProgramShortTitle());
    const struct {
        QLabel *label;
        const char *text;
    } texts[] = {
        {m_ui->WelcomeLabel,
         "This wizard will guide you through the steps necessary to setup the integration between the scheduler and "
         "QuickBooks.\n\nYou may navigate through the pages in this wizard by clicking the Back and Next buttons below.  "
         "Click Cancel at any time to exit the wizard.\n"},
        {m_ui->StartLabel,
         "Integration with QuickBooks requires QuickBooks 2004 or newer, Premier or Enterprise Edition, and must be the "
         "US edition of the software.\n\nBefore beginning, QuickBooks must be open. Make sure you select and open the "
         "same company file when launching QuickBooks that you want to share with [Application].\n\nClick the button "
         "below to launch QuickBooks. Please do not click Next until QuickBooks is open and ready to use with no dialogs "
         "or popup messages visible.\n\nWhen ready to select a company file, click Next."},
        {m_ui->VerifyLabel,
         "Integration with QuickBooks requires QuickBooks 2004 or newer, Premier or Enterprise Edition, and must be the "
         "US edition of the software.\n\nIt appears as though QuickBooks is already running, which is required for "
         "setup. Please ensure the currently open company file is the company file you would like to share with "
         "[Application]. If needed, use the File menu in QuickBooks to change the open company file.\n\nPlease do not "
         "click Next until QuickBooks is open to the correct company and ready to use with no dialogs or popup messages "
         "visible.\n\nWhen ready to select a company file, click Next."},
        {m_ui->CompanyDescLabel,
         "You must now select your company file. This should be the same file you selected when opening QuickBooks. "
         "Click the button below to browse for your company file.\n\nOnce you have selected your company file, click "
         "Next to test the connection to QuickBooks. This may display a dialog within QuickBooks, asking for your "
         "permission for [Application] to connect to QuickBooks. Please ensure you select to always allow [Application] "
         "to access QuickBooks."},
        {m_ui->ProgressLabel,
         "Please wait while the application attempts to connect to your QuickBooks company file. QuickBooks should be "
         "open at this time.\n\nIf QuickBooks prompts you to allow [Application] to connect, please ensure you select to "
         "always allow the connection."},
        {m_ui->FinishedLabel,
         "The QuickBooks Setup Wizard has completed successfully. The scheduling functionality in [Application] is now "
         "able to integrate with your QuickBooks data. These options, and more, are available under the Scheduling "
         "Options in the Tools menu.\n\n\nClick the Finish button below to exit the wizard."},
    };
    // A text without the placeholder, such as the welcome text, passes through unchanged.
    for (const auto &t : texts)
        t.label->setText(QString::fromUtf8(t.text).replace(placeholder, name));
}

// Keeps the label, the flag and the "tag" property in step. The label is also where the path is
// stored, for CompanyFile reads it back from there. The buttons are not refreshed here, so the
// caller must see to UpdateActions, as the constructor and BrowseCompanyFile do.
void TQuickBooksWizardForm::SetChosenFile(const QString &file, bool chosen)
{
    m_ui->CompanyFileLabel->setText(chosen ? file : WizardNoCompanyFile);
    m_fileChosen = chosen;
    m_ui->CompanyFileLabel->setProperty("tag", chosen ? 1 : 0);
}

// A file stored earlier counts as chosen, which lets the user pass the file page without browsing
// again.
void TQuickBooksWizardForm::LoadCompanyFile()
{
    const QString file = QBFileNameSetting.Get(*ApplicationContext()->GetSettings());
    SetChosenFile(file, !file.isEmpty());
    m_startFolder = QBCompanyFileStartFolder();
}

QString TQuickBooksWizardForm::CompanyFile() const
{
    return m_fileChosen ? m_ui->CompanyFileLabel->text() : QString();
}

QWidget *TQuickBooksWizardForm::ActivePage() const
{
    return m_ui->PageControl->currentWidget();
}

QString TQuickBooksWizardForm::ActivePageCaption() const
{
    const QWidget *page = ActivePage();
    if (page == m_ui->WelcomeSheet)
        return QStringLiteral("Welcome");
    if (page == m_ui->StartQuickBooksSheet)
        return QStringLiteral("Please Start QuickBooks");
    if (page == m_ui->VerifyCompanySheet)
        return QStringLiteral("Verify QuickBooks Company");
    if (page == m_ui->CompanyFileSheet)
        return QStringLiteral("Select Company File");
    if (page == m_ui->ProgressSheet)
        return QStringLiteral("Connecting to QuickBooks");
    // Reached for the finish page, and for any page not tested above.
    return QStringLiteral("Finished");
}

void TQuickBooksWizardForm::BrowseCompanyFile()
{
    const QString file = QBBrowseCompanyFile(this, CompanyFile(), m_startFolder,
                                             QStringLiteral("An installation of QuickBooks was not detected. Contact "
                                                            "yourprogram vendor if you feel you've reached this message "
                                                            "in error."));
    // An empty result means that no file was picked, for example because the user cancelled; the
    // earlier choice then stays.
    if (!file.isEmpty())
        SetChosenFile(file, true);
    UpdateActions();
}

// Shows one step as running (refresh icon, bold label) or as done (tick icon, normal label). Steps
// count from 1, so step 3 uses index 2; the number is not checked, and a value outside 1 to 3
// would read past the arrays.
void TQuickBooksWizardForm::ShowStep(int step, bool working)
{
    QLabel *images[] = {m_ui->Step1Image, m_ui->Step2Image, m_ui->Step3Image};
    QLabel *labels[] = {m_ui->Step1Label, m_ui->Step2Label, m_ui->Step3Label};
    images[step - 1]->setPixmap(StepIcon(working).pixmap(16, 16));
    images[step - 1]->setVisible(true);
    QFont font = labels[step - 1]->font();
    font.setBold(working);
    labels[step - 1]->setFont(font);
    // The work that follows blocks the event loop, so the new state must be painted now.
    if (working)
        QApplication::processEvents();
}

// Works through the three steps on the GUI thread and then moves to the next page itself. Only
// step 2 does the connecting; step 3 stores the file if it was accepted, and the waits give the
// user time to see each step.
bool TQuickBooksWizardForm::RunConnectionSteps()
{
    bool connected = false;
    {
        // The inner block ends the life of this object before the page changes below.
        BusyCursorScope busy;
        const auto wait = [] {
            if (g_stepWait > 0)
                QThread::msleep(static_cast<unsigned long>(g_stepWait));
        };
        ShowStep(1, true);
        wait();
        ShowStep(1, false);
        ShowStep(2, true);
        wait();
        // A declined explanation of QuickBooks' refusal leaves the file unaccepted.
        connected = RequireQBSchedulingData().OpenCompanyFile(CompanyFile());
        ShowStep(2, false);
        ShowStep(3, true);
        wait();
        // A refused file is not stored, so the setting keeps its earlier value.
        if (connected)
            SaveCompanyFile();
        ShowStep(3, false);
    }
    if (connected) {
        SetActivePage(m_ui->FinishSheet);
    } else {
        // Hides the icons so that another attempt starts with a clean list. The chosen file is
        // kept, and the user can retry it or browse for another.
        for (QLabel *image : {m_ui->Step1Image, m_ui->Step2Image, m_ui->Step3Image})
            image->setVisible(false);
        SetActivePage(m_ui->CompanyFileSheet);
    }
    return connected;
}

void TQuickBooksWizardForm::SaveCompanyFile()
{
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    QBFileNameSetting.Set(settings, CompanyFile());
    settings.Save();
}

// Changes the page and runs everything that belongs to the change. For the progress page it
// returns after the connection attempt, when the finish or file page is already showing.
void TQuickBooksWizardForm::SetActivePage(QWidget *page)
{
    // Staying on the same page must not restart the pause or the connection.
    if (m_ui->PageControl->currentWidget() == page)
        return;
    m_ui->PageControl->setCurrentWidget(page);
    PageControlChange();
}

// Carries out what a new page needs. RunConnectionSteps changes the page again and so re-enters
// this method; it has to stay the last step, or the outer call would go on working with a page
// that is no longer shown.
void TQuickBooksWizardForm::PageControlChange()
{
    m_buttonTimer.stop();
    if (ActivePage() != m_ui->WelcomeSheet) {
        // Must be set before UpdateActions below, which reads it to disable Next and the launch
        // buttons.
        m_buttonsHeld = true;
        m_buttonTimer.setInterval(g_buttonDelay);
        m_buttonTimer.start();
    }
    m_ui->TitleLabel->setText(ActivePageCaption());
    UpdateActions();
    const bool finished = ActivePage() == m_ui->FinishSheet;
    m_ui->NextButton->setText(finished ? QStringLiteral("Finish") : QStringLiteral("Next"));
    m_ui->NextButton->setIcon(QIcon::fromTheme(finished ? QStringLiteral("dialog-ok") : QStringLiteral("go-next")));
    // Paints the new page before the connection blocks the event loop. UpdateActions has run by
    // then, so on the progress page Next, Back and Cancel are already disabled while pending
    // clicks are handled.
    QApplication::processEvents();
    if (ActivePage() == m_ui->ProgressSheet)
        RunConnectionSteps();
}

// Ends the pause. Next becomes usable only if its action is enabled too: on the file page with no
// file chosen it stays disabled.
void TQuickBooksWizardForm::ButtonTimerTimer()
{
    m_buttonTimer.stop();
    m_buttonsHeld = false;
    UpdateActions();
}

// Derives the state of actions and buttons from the page and the two flags, so it can be called at
// any time. The progress page disables Next, Back and Cancel; the finish page leaves only Next,
// then labelled "Finish". The pause affects the Next and launch buttons but not the actions, nor
// Back and Cancel.
void TQuickBooksWizardForm::UpdateActions()
{
    const QWidget *page = ActivePage();
    const bool progress = page == m_ui->ProgressSheet;
    const bool finished = page == m_ui->FinishSheet;
    m_next->setEnabled(page == m_ui->CompanyFileSheet ? m_fileChosen : !progress);
    m_back->setEnabled(page != m_ui->WelcomeSheet && !progress && !finished);
    m_cancel->setEnabled(!progress && !finished);
    m_ui->NextButton->setEnabled(m_next->isEnabled() && !m_buttonsHeld);
    m_ui->BackButton->setEnabled(m_back->isEnabled());
    m_ui->CancelButton->setEnabled(m_cancel->isEnabled());
    m_ui->StartLaunchButton->setEnabled(!m_buttonsHeld);
    m_ui->VerifyLaunchButton->setEnabled(!m_buttonsHeld);
}

void TQuickBooksWizardForm::NextActionExecute()
{
    // Refreshed first so that a direct call obeys the same page rules as a click. The pause is not
    // tested here, as it lies on the button alone.
    UpdateActions();
    if (!m_next->isEnabled())
        return;
    QWidget *page = ActivePage();
    // The start page cannot be left forwards until QuickBooks is detected; otherwise the user
    // stays there and can try again.
    if (page == m_ui->StartQuickBooksSheet && !RequireQBSchedulingData().IsQuickBooksRunning()) {
        ShowMessageBox(MessageKind::Warning,
                       QStringLiteral("Unable to detect a running copy of QuickBooks. If youfeel you have reached the "
                                      "message in error, contact yourprogram vendor."),
                       this);
        return;
    }
    if (page == m_ui->WelcomeSheet) {
        SetActivePage(RequireQBSchedulingData().IsQuickBooksRunning() ? m_ui->VerifyCompanySheet : m_ui->StartQuickBooksSheet);
    } else if (page == m_ui->StartQuickBooksSheet) {
        // Named directly, because the start and verify pages are alternatives and this route
        // leaves out the verify page.
        SetActivePage(m_ui->CompanyFileSheet);
    } else if (page == m_ui->FinishSheet) {
        RequireQBSchedulingData().ResetQBConnection();
        // Ends the dialog without passing through reject, so no cancel question appears.
        done(QDialog::Accepted);
    } else {
        // Remaining here are the verify and file pages, which rely on the order of the pages in
        // the form.
        SetActivePage(m_ui->PageControl->widget(m_ui->PageControl->currentIndex() + 1));
    }
}

void TQuickBooksWizardForm::BackActionExecute()
{
    UpdateActions();
    if (!m_back->isEnabled())
        return;
    // The welcome page leads straight to the verify page, so going back names it instead of
    // relying on the page order. Other pages step back by index, as no record is kept of the route
    // taken.
    if (ActivePage() == m_ui->VerifyCompanySheet)
        SetActivePage(m_ui->WelcomeSheet);
    else
        SetActivePage(m_ui->PageControl->widget(m_ui->PageControl->currentIndex() - 1));
}

// Serves both launch buttons and leaves the page as it is; Next on the start page checks for the
// running program.
void TQuickBooksWizardForm::LaunchActionExecute()
{
    RequireQBSchedulingData().StartQuickBooks();
}

bool TQuickBooksWizardForm::FormCloseQuery()
{
    if (ActivePage() == m_ui->FinishSheet)
        return true;
    return AskMessageBox(MessageKind::Confirmation,
                         QStringLiteral("Are you sure you want to cancel the wizard at this time?"),
                         TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNo, this) == mrYes;
}

// Escape and the window's close button arrive here as well as the Cancel action, since QDialog
// routes them to reject. When the user declines, the dialog stays open, because Qt ignores a close
// event that leaves it visible.
void TQuickBooksWizardForm::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

} // namespace korv
