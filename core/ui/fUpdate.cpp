/*
 * Leads the user through five pages that look for an update, download its setup program and start
 * it. SetCurrentPage drives the wizard: showing a page also runs its work, so the check and the
 * download start when their pages are entered and end by setting the next page from within. While
 * they hold the thread they run pending events, and m_modalResult tells them whether the user has
 * cancelled meanwhile. The download ends by setting m_setupFileName if the setup may be started,
 * or by giving the reason why not, and the Finish button acts on that. Closing goes through done
 * and FormCloseQuery, which ask first and break off a transfer.
 */
#include "fUpdate.h"

#include "ui_fUpdate.h"

#include "AtomicFile.h"
#include "CrashReporter.h"
#include "Exception.h"
#include "MachineSettings.h"
#include "SafePath.h"
#include "dmApplication.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uGridViews.h"
#include "uImageEx.h"
#include "uUpdateCheck.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>

namespace korv {

namespace {

const QString EmptyLine = QStringLiteral("\n\n");

// A long path wraps at its separators, not anywhere in a name: a
// zero-width space after each separator is where a line may break.
QString BreakableAtSeparators(const QString &path)
{
    // For display only: with the added characters the text no longer names the file.
    QString text = path;
    return text.replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
}

// The wizard's own pictures (0 step under way, 1 step done, 2 Next, 3
// Finish) as indexes of the program's image lists.
constexpr int WizardImages[] = {19, 130, 19, 103};
constexpr int StripImageIndex = 24;
constexpr int HelpImageIndex = 28;
constexpr int UpdateWizardHelpContext = 6;

// Indexed by page number, so the order must match the pages of PageControl, as must the rows in
// UpdateActions.
const char *const PageCaptions[] = {"Welcome", "Checking for Updates", "New Updates Available", "Downloading Updates",
                                    "Finished"};

// Shared by all wizards in the program and replaced by SetPauses; zero or less means no wait.
int g_stepPauseMs = 800;
int g_endPauseMs = 500;

TUpdatesForm::Answerer &WizardAnswerer()
{
    static TUpdatesForm::Answerer answerer;
    return answerer;
}

// A button that shows and runs an action: its caption, picture and enabled
// state follow the action, a click triggers it.
void BindButton(QPushButton *button, QAction *action)
{
    const auto follow = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    // The changed signal reports later changes only, so the button takes over the present state
    // here.
    follow();
    // With the button as context the connection ends when the button is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

int DefaultPort(const QUrl &url)
{
    // A port in the address wins: http with :8080 gives 8080, https without a port 443, and
    // another scheme without a port -1.
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

// TWhatsNewBrowser -----------------------------------------------------------

TWhatsNewBrowser::TWhatsNewBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // A click on a link in the notes neither replaces them nor starts a browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrameShape(QFrame::NoFrame);
}

void TWhatsNewBrowser::LoadFromString(const QString &html)
{
    m_html = html;
    // The style sheet is applied while HTML is being parsed, so it has to be set before setHtml.
    // For the same reason SetCSS does not restyle notes that are already shown; they must be
    // loaded again.
    document()->setDefaultStyleSheet(m_css);
    setHtml(html);
}

void TWhatsNewBrowser::SetCSS(const QString &css)
{
    m_css = css;
    // The rich text display has no cursor property of its own, so the style is searched for
    // exactly this text, with its single space, and the viewport's cursor is set instead.
    viewport()->setCursor(css.contains(QLatin1String("cursor: wait")) ? Qt::WaitCursor : Qt::IBeamCursor);
}

QVariant TWhatsNewBrowser::loadResource(int, const QUrl &)
{
    // The notes come from outside: nothing they name is fetched.
    return QVariant();
}

// TUpdatesForm ---------------------------------------------------------------

TUpdatesForm::TUpdatesForm(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TUpdatesForm>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(569, 400);
    m_downloader.SetUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    m_downloader.SetServiceName(QStringLiteral("the update server"));

    m_nextAction = new QAction(QStringLiteral("Next"), this);
    m_nextAction->setObjectName(QStringLiteral("NextAction"));
    m_backAction = new QAction(QStringLiteral("Back"), this);
    m_backAction->setObjectName(QStringLiteral("BackAction"));
    m_cancelAction = new QAction(QStringLiteral("Cancel"), this);
    m_cancelAction->setObjectName(QStringLiteral("CancelAction"));
    BindButton(m_ui->NextButton, m_nextAction);
    // Both buttons run the same action, so the shield button finishes the wizard just as Next does
    // on the last page.
    BindButton(m_ui->UACFinishButton, m_nextAction);
    BindButton(m_ui->BackButton, m_backAction);
    BindButton(m_ui->CancelButton, m_cancelAction);
    connect(m_nextAction, &QAction::triggered, this, [this] { Guarded([this] { NextActionExecute(); }); });
    connect(m_backAction, &QAction::triggered, this, [this] { Guarded([this] { BackActionExecute(); }); });
    connect(m_cancelAction, &QAction::triggered, this, [this] { Guarded([this] { CancelActionExecute(); }); });
    connect(m_ui->HelpButton, &QToolButton::clicked, this, [this] { Guarded([this] { HelpButtonClick(); }); });

    m_whatsNewBrowser1 = new TWhatsNewBrowser(m_ui->WhatsNewHolder1);
    m_whatsNewBrowser1->setObjectName(QStringLiteral("WhatsNewBrowser1"));
    m_ui->WhatsNewHolder1->layout()->addWidget(m_whatsNewBrowser1);
    m_whatsNewBrowser2 = new TWhatsNewBrowser(m_ui->WhatsNewHolder2);
    m_whatsNewBrowser2->setObjectName(QStringLiteral("WhatsNewBrowser2"));
    m_ui->WhatsNewHolder2->layout()->addWidget(m_whatsNewBrowser2);

    for (TImageEx *image : {m_ui->Step1Image, m_ui->Step2Image, m_ui->Step3Image}) {
        image->SetImages(&Images16());
        image->SetTransparent(true);
        image->setVisible(false);
    }
    m_ui->StripImage->setBackgroundRole(QPalette::Dark);
    m_ui->StripImage->setPixmap(Images48().Pixmap(StripImageIndex));
    m_ui->StripImage->setContentsMargins(0, 24, 0, 0);
    m_ui->TitlePanel->setBackgroundRole(QPalette::Base);
    m_ui->TitleImage->setPixmap(Images48().Pixmap(StripImageIndex));
    m_ui->HelpButton->setIcon(Images16().Icon(HelpImageIndex));
    m_ui->UACFinishButton->setIcon(style()->standardIcon(QStyle::SP_VistaShield));
    m_ui->UACFinishButton->hide();

    // Comes last because it opens the first page, which needs the actions, buttons and pictures
    // set up above.
    FormCreate();
}

TUpdatesForm::~TUpdatesForm()
{
    // FormDestroy
    Disconnect();
}

void TUpdatesForm::FormCreate()
{
    SetVistaFonts(this);
    const TMainForm *main = MainForm();
    // Help is offered only where the main window offers it; without a main window the button is
    // hidden.
    const QAction *help = main ? main->Action(QStringLiteral("HelpAction")) : nullptr;
    // Hidden, the help button leaves its place to Cancel.
    m_ui->HelpButton->setVisible(help && help->isVisible());
    ApplyEditStyles(this);
    SetCurrentPage(WelcomeSheet);
}

TUpdatesForm::Answerer TUpdatesForm::SetAnswerer(Answerer answerer)
{
    // Returns the previous answerer, so a caller can put it back afterwards.
    return std::exchange(WizardAnswerer(), std::move(answerer));
}

TUpdatesForm::TVersionSource TUpdatesForm::SetVersionSource(TVersionSource source)
{
    return SetUpdateVersionSource(std::move(source));
}

void TUpdatesForm::SetPauses(int stepPauseMs, int endPauseMs)
{
    g_stepPauseMs = stepPauseMs;
    g_endPauseMs = endPauseMs;
}

void TUpdatesForm::SetTickSource(TTickSource source)
{
    m_tickSource = std::move(source);
}

std::uint32_t TUpdatesForm::Ticks() const
{
    // The count is 32 bits wide and wraps around, so callers use differences between two readings
    // and not the readings themselves.
    return m_tickSource ? m_tickSource() : TkxSessionManager::SystemTickCount();
}

int TUpdatesForm::ShowModal()
{
    int result;
    // An answerer takes the place of the modal loop: it works on the form itself and returns the
    // result.
    if (const Answerer &answerer = WizardAnswerer())
        result = answerer(*this);
    else
        result = exec();
    // The main window goes only once the wizard is closed.
    if (m_closeMainWindow)
        if (TMainForm *main = MainForm())
            main->close();
    return result;
}

void TUpdatesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TUpdatesForm::Guarded(const std::function<void()> &handler)
{
    // Qt does not support exceptions that leave a slot and pass through its event loop, so they
    // end here and go to the crash reporter.
    try {
        handler();
    } catch (...) {
        CrashReporter::Instance().HandleException(std::current_exception());
    }
}

// Pages ------------------------------------------------------------------------

int TUpdatesForm::CurrentPage() const
{
    return m_ui->PageControl->currentIndex();
}

// Does not return until the page's work is done, including the pages that this work moves on to.
// Anything the new page shows must therefore be set before the call.
void TUpdatesForm::SetCurrentPage(int page)
{
    m_ui->PageControl->setCurrentIndex(page);
    PageControlChange();
}

void TUpdatesForm::PageControlChange()
{
    const int page = CurrentPage();
    m_ui->TitleLabel->setText(QString::fromLatin1(PageCaptions[page]));
    UpdateActions();
    if (page == FinishSheet) {
        m_ui->NextButton->setIcon(Images16().Icon(WizardImages[3]));
        m_nextAction->setText(QStringLiteral("Finish"));
        ShowShieldButton();
    } else {
        m_ui->NextButton->setIcon(Images16().Icon(WizardImages[2]));
        m_nextAction->setText(QStringLiteral("Next"));
    }
    // Paints the new page before its work blocks the thread. Clicks are handled here as well, so
    // the state is checked again below.
    QCoreApplication::processEvents();
    // A page change or a confirmed close meanwhile: this page's work is off.
    if (CurrentPage() != page || m_modalResult != mrNone)
        return;
    if (page == CheckingSheet)
        RunCheck();
    else if (page == DownloadingSheet)
        DownloadSetup();
}

void TUpdatesForm::UpdateActions()
{
    // While the check runs no button can be pressed. During the download Cancel can, and its click
    // is handled by the events that DownloaderWork runs.
    static const bool enabled[][3] = {
        // Next, Back, Cancel
        {true, false, true},   // Welcome
        {false, false, false}, // Checking for Updates
        {true, true, true},    // New Updates Available
        {false, false, true},  // Downloading Updates
        {true, false, false},  // Finished
    };
    const int page = CurrentPage();
    m_nextAction->setEnabled(enabled[page][0]);
    m_backAction->setEnabled(enabled[page][1]);
    m_cancelAction->setEnabled(enabled[page][2]);
}

void TUpdatesForm::ShowShieldButton()
{
    // The shield tells a user without administrator rights that starting the setup will ask for
    // them. With no setup to start, the plain Finish button stays.
    if (!IsUserAdmin() && !m_setupFileName.isEmpty() && QFileInfo::exists(m_setupFileName)) {
        m_ui->NextButton->hide();
        m_ui->UACFinishButton->show();
        // Enter must reach the visible button, as NextButton is hidden now.
        m_ui->UACFinishButton->setDefault(true);
    }
}

void TUpdatesForm::NextActionExecute()
{
    if (CurrentPage() != FinishSheet) {
        SetCurrentPage(CurrentPage() + 1);
        return;
    }
    // Set before done, which fills in a result only when there is none yet.
    m_modalResult = mrOk;
    // Looked up again because the file may have gone since the download.
    if (!m_setupFileName.isEmpty() && QFileInfo::exists(m_setupFileName)) {
        try {
            EnsureInstallerService();
        } catch (const std::exception &) {
            // Setups install without it.
        }
        // Only a setup that did start makes ShowModal close the main window; after a failure the
        // user is told where the file is and the program goes on.
        if (OpenWithDesktop(QUrl::fromLocalFile(m_setupFileName)))
            m_closeMainWindow = true;
        else
            ShowMessageBox(MessageKind::Warning,
                           QStringLiteral("The setup program could not be started. It is %1.")
                               .arg(QDir::toNativeSeparators(m_setupFileName)),
                           this);
    } else if (!m_downloadedFileName.isEmpty() && QFileInfo::exists(m_downloadedFileName)) {
        // Not started: the user may look at it and decide.
        const QString folder = QFileInfo(m_downloadedFileName).absolutePath();
        if (!OpenWithDesktop(QUrl::fromLocalFile(folder)))
            ShowMessageBox(MessageKind::Information,
                           QStringLiteral("The folder could not be opened. The downloaded update is %1.")
                               .arg(QDir::toNativeSeparators(m_downloadedFileName)),
                           this);
    }
    done(Accepted);
}

void TUpdatesForm::BackActionExecute()
{
    // Back from the page that offers the update leads to the checking page, and entering that runs
    // the check again.
    if (CurrentPage() > WelcomeSheet)
        SetCurrentPage(CurrentPage() - 1);
}

void TUpdatesForm::CancelActionExecute()
{
    // Set before the question is asked, so a download that is under way finds the cancellation as
    // soon as control returns to it. If the user answers No, done takes it back.
    m_modalResult = mrCancel;
    // A running download is broken off by the close query, while it runs.
    done(Rejected);
}

void TUpdatesForm::done(int result)
{
    // Escape and the title bar's close button arrive here through QDialog, without the Cancel
    // action, so the result is still unset.
    if (m_modalResult == mrNone)
        m_modalResult = result == Accepted ? mrOk : mrCancel;
    if (!FormCloseQuery()) {
        // The user wants to go on. With the result left at mrCancel, a running download would end
        // silently and PageControlChange would skip the next page's work.
        m_modalResult = mrNone;
        return;
    }
    QDialog::done(result);
}

bool TUpdatesForm::FormCloseQuery()
{
    // The last page closes without a question, since nothing is left to cancel there. Elsewhere an
    // answer other than Yes keeps the wizard open and the transfer running.
    if (CurrentPage() != FinishSheet
        && AskMessageBox(MessageKind::Confirmation, QStringLiteral("Are you sure you want to cancel the wizard at this time?"),
                         TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrYes, this)
               != mrYes)
        return false;
    Disconnect();
    return true;
}

void TUpdatesForm::Disconnect()
{
    // Called on closing and again from the destructor, so it must do nothing when no transfer is
    // running.
    if (m_downloader.Downloading())
        m_downloader.Abort();
}

void TUpdatesForm::HelpButtonClick()
{
    ShowHelp();
}

void TUpdatesForm::ShowHelp()
{
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // argument, and not the free function.
    korv::ShowHelp(UpdateWizardHelpContext);
}

// The check ---------------------------------------------------------------------

void TUpdatesForm::FillRequest(kxUpdatesRequest &request)
{
    FillUpdatesRequest(request);
}

void TUpdatesForm::MarkStep(int step, bool underWay)
{
    // Steps count from 1 and the arrays from 0: step 2 is Step2Image and Step2Label at index 1. A
    // step under way is bold with picture 19, and a finished one is plain with picture 130.
    TImageEx *images[] = {m_ui->Step1Image, m_ui->Step2Image, m_ui->Step3Image};
    QLabel *labels[] = {m_ui->Step1Label, m_ui->Step2Label, m_ui->Step3Label};
    images[step - 1]->SetImageIndex(WizardImages[underWay ? 0 : 1]);
    images[step - 1]->setVisible(true);
    QFont font = labels[step - 1]->font();
    font.setBold(underWay);
    labels[step - 1]->setFont(font);
}

void TUpdatesForm::Pause(int ms)
{
    // Blocks the thread and with it all painting, so the callers run pending events first to bring
    // their change on screen.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void TUpdatesForm::RunCheck()
{
    BusyCursorScope busy;
    MarkStep(1, true);
    QCoreApplication::processEvents();
    Pause(g_stepPauseMs);

    TkxApplicationContext *context = ApplicationContext();
    if (!context)
        throw Exception(QStringLiteral("The update check needs the program's data module"));
    // The callback turns step 1 into step 2 from inside the check, because this method has no
    // control until the check returns. An empty result means that there is no update.
    const std::optional<TAvailableUpdate> update =
        RunUpdateCheck(*context->GetSessionManager(), *context->GetSettings(), [this] {
            MarkStep(1, false);
            MarkStep(2, true);
            QCoreApplication::processEvents();
            Pause(g_stepPauseMs);
        });

    MarkStep(2, false);
    MarkStep(3, true);
    QCoreApplication::processEvents();
    Pause(g_stepPauseMs);

    if (update) {
        // ShowUpdateInfo reads the version and the notes, so they are set first, and the page is
        // changed last because that runs events.
        SetDownloadUrl(update->DownloadUrl);
        SetLatestVersion(update->Version);
        SetWhatsNew(update->WhatsNew);
        ShowUpdateInfo();
        SetCurrentPage(StartSheet);
    } else {
        // No file name is set on this path, so Finish just closes the wizard.
        ShowNoUpdates();
        SetCurrentPage(FinishSheet);
    }
}

void TUpdatesForm::ShowUpdateInfo()
{
    // Without notes both frames are hidden and the sentence that refers to them is left out.
    const bool withNotes = !m_whatsNew.isEmpty();
    m_ui->WhatsNewHolder1->setVisible(withNotes);
    m_ui->WhatsNewHolder2->setVisible(withNotes);
    QString text =
        QStringLiteral("There are updates available for your application. The latest version available is %1.")
            .arg(m_latestVersion);
    if (withNotes) {
        text += QStringLiteral("  You can review the changes in recent versions below.");
        m_whatsNewBrowser1->LoadFromString(m_whatsNew);
        m_whatsNewBrowser2->LoadFromString(m_whatsNew);
    }
    text += EmptyLine + QStringLiteral("Click the Next button below to download the latest updates.");
    m_ui->UpdatesLabel->setText(text);
}

void TUpdatesForm::ShowNoUpdates()
{
    m_ui->FinishedLabel->setText(
        QStringLiteral("There are no updates available for your application. The version you are using is the latest version.")
        + EmptyLine + QStringLiteral("Click the Finish button below to exit the wizard."));
}

void TUpdatesForm::ShowAvailableUpdate(const QString &latestVersion, const QString &downloadUrl,
                                       const QString &whatsNew)
{
    // Enters the wizard at the offer, for a caller that already knows of the update; no check is
    // run.
    SetLatestVersion(latestVersion);
    SetDownloadUrl(downloadUrl);
    SetWhatsNew(whatsNew);
    ShowUpdateInfo();
    SetCurrentPage(StartSheet);
}

// The download ------------------------------------------------------------------

QString TUpdatesForm::FormatRemaining(const QString &duration)
{
    // An empty duration reads as "unknown", which is what stands there until the first estimate.
    return QStringLiteral("Estimated time remaining: %1")
        .arg(duration.isEmpty() ? QStringLiteral("unknown") : duration);
}

QString TUpdatesForm::SetupFileNameFor(const QString &folder, const QString &downloadUrl)
{
    // Only the extension of the server's file name is used, and only one
    // that stays a part of a plain file name.
    const QString path = QUrl(downloadUrl).path(QUrl::FullyDecoded);
    // For a path ending in /app-2.1.exe the name is app-2.1.exe and the last dot gives .exe, so
    // the file becomes setup.exe. A name without a dot gives plain setup.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const QString fileName = QStringLiteral("setup") + extension;
    // The path was decoded in full, so a backslash written as %5C appears here as itself and is
    // refused.
    if (extension.contains(u'/') || extension.contains(u'\\') || extension.contains(QLatin1String(".."))
        || !IsSafePathComponent(fileName))
        throw Exception(QStringLiteral("The setup program's address %1 has an unusable file extension").arg(downloadUrl));
    // Joined as they stand, so the folder must end with a separator.
    return folder + fileName;
}

bool TUpdatesForm::IsTrustedOrigin(const QString &url, const QString &origin)
{
    const QUrl address(url);
    const QUrl trusted(origin);
    // An empty origin has no host and matches nothing.
    if (!address.isValid() || !trusted.isValid() || trusted.host().isEmpty())
        return false;
    // Scheme, host and port must agree, while the path does not matter: https without a port
    // equals https with :443 on the same host, but not http. A scheme without a known port gives
    // -1 on both sides, which the last condition refuses.
    return address.scheme().compare(trusted.scheme(), Qt::CaseInsensitive) == 0
           && address.host().compare(trusted.host(), Qt::CaseInsensitive) == 0
           && DefaultPort(address) == DefaultPort(trusted) && DefaultPort(address) > 0;
}

QString TUpdatesForm::UpdateOrigin()
{
    QString fallback;
    try {
        fallback = QStringLiteral("https://") + GetContentHost();
    } catch (const EMachineSettingMissing &) {
        // Without a content host no origin is trusted by default.
    }
    TApplicationData *data = ApplicationData();
    // The setting wins over the content host. If neither exists the result is empty, and a
    // downloaded setup is then kept but not started.
    return data ? data->GetSettings()->GetString(QStringLiteral("UpdateOrigin"), fallback) : fallback;
}

void TUpdatesForm::SetBrowserWaitCursor(bool wait)
{
    try {
        // The notes are loaded again because a new style takes effect only when they are parsed.
        // Errors are swallowed since the destructor of Cleanup calls this too, where an escaping
        // exception would end the program.
        m_whatsNewBrowser2->SetCSS(wait ? QStringLiteral("body { cursor: wait; }") : QString());
        m_whatsNewBrowser2->LoadFromString(m_whatsNew);
    } catch (const std::exception &) {
        // Only the cursor's look depends on it.
    }
}

void TUpdatesForm::DownloadSetup()
{
    // The method has several returns and throws, and the destructor restores both cursors on each
    // of them.
    struct Cleanup {
        TUpdatesForm *form;
        Cleanup(TUpdatesForm *f) : form(f)
        {
            BeginBusyCursor();
            form->SetBrowserWaitCursor(true);
        }
        ~Cleanup()
        {
            EndBusyCursor();
            form->SetBrowserWaitCursor(false);
        }
    } cleanup(this);

    m_ui->ProgressBar->setValue(0);
    m_ui->RemainingLabel->setText(FormatRemaining(QString()));
    TApplicationData *data = ApplicationData();
    if (!data)
        throw Exception(QStringLiteral("The download needs the program's data module"));
    // SetupFileNameFor appends the file name directly, so the slash at the end is needed.
    const QString folder = data->GetCommonFolder() + QStringLiteral("Updates/");
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("The folder %1 cannot be created").arg(folder));
    const QString fileName = SetupFileNameFor(folder, m_downloadUrl);
    // If this download fails, no setup from an earlier one is left under the name.
    QFile::remove(fileName);
    // Both start equal, so the first estimate comes after a full second of transfer.
    m_startTick = m_lastEstimateTick = Ticks();

    // Written under a temporary name and renamed when complete, so that no
    // partial setup program is ever left under the setup's name.
    QSaveFile file(fileName);
    // Without this fallback, open fails when no temporary file can be created, where it could
    // otherwise write straight to the final name.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("The file %1 cannot be created: %2").arg(fileName, file.errorString()));

    TROHTTPClient::DownloadEvents events;
    // These run while Download is still on the stack. The Work handler is what lets a click on
    // Cancel through during the transfer.
    events.Begin = [this](qint64 total) { DownloaderWorkBegin(total); };
    events.Work = [this](qint64 count) { DownloaderWork(count); };
    events.End = [this] { DownloaderWorkEnd(); };
    TROHTTPClient::DownloadReply reply;
    try {
        reply = m_downloader.Download(m_downloadUrl, file, {{"Accept", "text/html, */*"}}, events);
    } catch (const std::exception &) {
        file.cancelWriting();
        // A transfer the user broke off is no error to report.
        if (m_modalResult == mrCancel)
            return;
        throw;
    }
    if (m_modalResult == mrCancel) {
        // Cancelled after the last byte: nothing is kept.
        file.cancelWriting();
        return;
    }
    // An error reply such as 404 can carry a body too, and that must not end up under the setup's
    // name.
    if (reply.Status < 200 || reply.Status > 299) {
        file.cancelWriting();
        throw Exception(QStringLiteral("The download of %1 failed: the server answered with status %2")
                            .arg(m_downloadUrl)
                            .arg(reply.Status));
    }
    // A negative length means the server announced none, so there is nothing to compare; that case
    // is dealt with below by not starting the setup. 900 bytes of an announced 1000 are an error.
    if (reply.ContentLength >= 0 && reply.Received != reply.ContentLength) {
        file.cancelWriting();
        throw Exception(QStringLiteral("The download of %1 is incomplete: %2 of %3 bytes arrived")
                            .arg(m_downloadUrl)
                            .arg(reply.Received)
                            .arg(reply.ContentLength));
    }
    QString reason;
    if (!CommitSaveFile(file, &reason))
        throw Exception(QStringLiteral("The file %1 cannot be written: %2").arg(fileName, reason));

    // Set whether or not the setup may be started, because Finish opens this file's folder when it
    // may not.
    m_downloadedFileName = QFileInfo(fileName).absoluteFilePath();
    const QString origin = UpdateOrigin();
    // The first reason that applies is the one the user reads; an empty reason means the setup may
    // be started.
    if (reply.ContentLength < 0)
        m_notStartedReason = QStringLiteral("the server did not announce its size, so it cannot be known to be complete");
    else if (!IsTrustedOrigin(m_downloadUrl, origin))
        m_notStartedReason = origin.isEmpty()
                                 ? QStringLiteral("no trusted update server is set")
                                 : QStringLiteral("it did not come from the trusted update server %1").arg(origin);
    else
        m_notStartedReason.clear();

    if (m_notStartedReason.isEmpty()) {
        // Has to come before the last page is shown: ShowShieldButton looks at this name there,
        // and NextActionExecute starts the setup by it.
        SetSetupFileName(m_downloadedFileName);
    } else {
        m_ui->FinishedLabel->setText(
            QStringLiteral("Updates for your application have been downloaded to %1, but the setup program will not be "
                           "started because %2.")
                .arg(BreakableAtSeparators(QDir::toNativeSeparators(folder)), m_notStartedReason)
            + EmptyLine + QStringLiteral("Click the Finish button below to open that folder and exit the wizard."));
    }
    SetCurrentPage(FinishSheet);
}

void TUpdatesForm::DownloaderWorkBegin(qint64 total)
{
    m_working = true;
    m_total = total;
    // The bar counts bytes, or kilobytes for sizes past its range.
    m_progressScale = total > std::numeric_limits<int>::max() ? 1024 : 1;
    m_ui->ProgressBar->setValue(0);
    // A total of 3,000,000,000 bytes is past the int limit of 2,147,483,647, so the scale is 1024
    // and the maximum 2,929,687. For 50,000 bytes it is 50,000.
    m_ui->ProgressBar->setMaximum(int(total / m_progressScale));
}

void TUpdatesForm::DownloaderWork(qint64 count)
{
    // Bytes beyond the announced total do not push the bar past its end.
    m_ui->ProgressBar->setValue(int(std::min(count, m_total) / m_progressScale));
    const std::uint32_t now = Ticks();
    // The unsigned difference survives the counter's wrap: from 4,294,967,000 to 1,000 it is 1,296
    // ms. Returning here also skips the event processing below, so a click on Cancel is noticed
    // about once a second.
    if (std::uint32_t(now - m_lastEstimateTick) < 1000)
        return;
    // Nothing received yet: no rate to estimate from.
    if (count > 0) {
        const double elapsed = double(std::uint32_t(now - m_startTick));
        // Assumes the average rate so far continues: 10 MB of 40 MB in 5,000 ms gives 5,000 / 10 *
        // 30 = 15,000 ms. Less than a second is shown as one second.
        double estimate = elapsed / double(count) * double(m_total - count);
        if (estimate < 1000)
            estimate = 1000;
        m_ui->RemainingLabel->setText(FormatRemaining(FormatDuration(qint64(estimate))));
    }
    m_lastEstimateTick = now;
    QCoreApplication::processEvents();
}

void TUpdatesForm::DownloaderWorkEnd()
{
    // After a cancellation the bar stays where it is and there is no pause. Otherwise the full bar
    // is painted and held briefly before the page changes.
    if (m_working && m_modalResult != mrCancel) {
        m_ui->ProgressBar->setValue(m_ui->ProgressBar->maximum());
        QCoreApplication::processEvents();
        Pause(g_endPauseMs);
    }
    m_working = false;
}

} // namespace korv
