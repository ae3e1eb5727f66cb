/*
 * Collects the store and account details for the NPD report, generates it and uploads it.
 * Submitting checks the input, shows the progress, generates the text, uploads the bytes and only
 * then counts the submission and saves the settings. Everything runs in the caller's thread: the
 * upload polls a callback that handles window events, so clicks can arrive while SubmitButtonClick
 * is still on the stack. The flags m_uploading and m_uploadCancelled keep those clicks from
 * submitting twice or closing the form too early.
 */
#include "fNPDReport.h"
#include "ui_fNPDReport.h"

#include "FormFitter.h"
#include "MachineSettings.h"
#include "StartupChecks.h"
#include "dmScheduling.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationServices.h"
#include "uNPDUpload.h"
#include "uQBNPDReport.h"
#include "uSettingKeys.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>

#include <utility>

namespace korv {
namespace {

const QString HeaderHint = QStringLiteral("Generate a report for submittal to NPD Group");

TNPDReportAnswerer &Answerer()
{
    static TNPDReportAnswerer answerer;
    return answerer;
}

// A missing setting reads the same as a blank one. Callers take "" as not configured; other
// exceptions pass through.
QString OptionalMachineSetting(QStringView name)
{
    try {
        return MachineSetting(name).trimmed();
    } catch (const EMachineSettingMissing &) {
        return QString();
    }
}

// The scheduling data must exist before the form is built, because FormCreate reads its settings
// through here.
TqelSettings &Settings()
{
    return *SchedulingData()->GetSettings();
}

} // namespace

QString NPDFtpHost()
{
    return OptionalMachineSetting(NPDFtpHostSetting);
}

QString NPDWebAddress()
{
    return OptionalMachineSetting(NPDWebAddressSetting);
}

TNPDReportForm::TNPDReportForm(QWidget *parent) : QDialog(parent)
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    FormCreate();
}

// Defined where TaskDialog is a complete type, which the unique_ptr needs in order to delete it.
TNPDReportForm::~TNPDReportForm() = default;

void TNPDReportForm::FormCreate()
{
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    // The Ui object may go at the end of this method: the widgets belong to the form, so the
    // pointers copied from it stay valid.
    Ui::TNPDReportForm ui;
    ui.setupUi(this);
    m_header = ui.HeaderPanel;
    m_storeCount = ui.StoreCountEdit;
    m_storeNumber = ui.StoreNumberEdit;
    m_npdId = ui.NPDIdEdit;
    m_username = ui.UsernameEdit;
    m_password = ui.PasswordEdit;
    m_passive = ui.PassiveCheckbox;
    m_learn = ui.LearnLabel;
    m_submit = ui.SubmitButton;
    m_cancel = ui.CancelButton;
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
    m_learn->installEventFilter(this);
    connect(m_submit, &QPushButton::clicked, this, &TNPDReportForm::SubmitButtonClick);
    connect(m_cancel, &QPushButton::clicked, this, &TNPDReportForm::CancelButtonClick);

    // One dialog serves every attempt made with this form, so each stage sets its buttons and text
    // again before showing it.
    m_progress = std::make_unique<TaskDialog>();
    m_progress->setObjectName(QStringLiteral("ReportDialog"));
    m_progress->SetTitle(QStringLiteral("NPD Report"));
    m_progress->SetInstruction(QStringLiteral("Please wait"));
    m_progress->SetMainIcon(TaskDialogIcon::Information);
    m_progress->SetProgressBar(true, true);
    m_progress->SetTopMost(true);
    m_progress->SetCommonButtons({});
    m_progress->SetAllowCancel(false);

    SetVistaFonts(this);
    QColor accent = palette().color(QPalette::Link);
    // The palette's link colour remains when there are no application services.
    if (IApplicationServices *data = ApplicationServices())
        accent = data->GetAccentColor();
    m_learn->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    // Without the firm's web site there is nothing to learn more from.
    m_learn->setVisible(!NPDWebAddress().isEmpty());

    TqelSettings &settings = Settings();
    m_storeCount->setValue(NPDStoreCountSetting.Get(settings));
    m_storeNumber->setValue(NPDStoreNumberSetting.Get(settings));
    m_npdId->setText(NPDIdSetting.Get(settings));
    // Stored encrypted by SubmitButtonClick; the two sides must change together, or saved accounts
    // become unreadable.
    m_username->setText(DecryptString(NPDUsernameSetting.Get(settings)));
    m_password->setText(DecryptString(NPDPasswordSetting.Get(settings)));
    m_passive->setChecked(NPDPassiveSetting.Get(settings));
    adjustSize();
    // The width is at least 380: a hint of 350 becomes 380, one of 420 stays. The 0 leaves the
    // height to the hint.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

bool TNPDReportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_learn && event->type() == QEvent::MouseButtonRelease)
        LearnLabelClick();
    // The release is passed on rather than swallowed, so the label still gets it.
    return QDialog::eventFilter(watched, event);
}

bool TNPDReportForm::CheckValue(QLineEdit *edit, const QString &name)
{
    // Blanks alone count as empty, but the trimming is for this test only and the edit keeps its
    // text.
    if (!edit->text().trimmed().isEmpty())
        return true;
    ShowMessageBox(MessageKind::Warning, QStringLiteral("Please specify a value for %1.").arg(name), this);
    edit->setFocus();
    return false;
}

void TNPDReportForm::SubmitButtonClick()
{
    // Events handled during an upload could bring a second Submit in here; it is dropped.
    if (m_uploading)
        return;
    // The first empty field stops the chain, so the user sees one warning at a time with the focus
    // on that field.
    if (!CheckValue(m_npdId, QStringLiteral("NPD Id")) || !CheckValue(m_username, QStringLiteral("username")) ||
        !CheckValue(m_password, QStringLiteral("password")))
        return;
    // The id names the file on the firm's server.
    const QString npdId = m_npdId->text().trimmed();
    if (!IsValidNPDId(npdId)) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("The NPD Id may contain only letters and digits."), this);
        m_npdId->setFocus();
        return;
    }
    TNPDFtpAccount account;
    // Fills the account's host and port, and comes before the generation so that no report is
    // built without a server to take it.
    if (!ParseNPDFtpHost(NPDFtpHost(), account.Host, account.Port)) {
        ShowMessageBox(MessageKind::Warning,
                       QStringLiteral("No report server is configured, so the report cannot be submitted. Please "
                                      "contact support."),
                       this);
        return;
    }
    account.Username = m_username->text();
    account.Password = m_password->text();
    account.Passive = m_passive->isChecked();

    TSchedulingData &data = *SchedulingData();
    {
        // The progress goes away on every way out.
        struct CloseProgress {
            TaskDialog &dialog;
            // Runs on a return, on an exception and at the end of the block, so the top-most
            // progress is gone before the closing message appears.
            ~CloseProgress() { dialog.Close(); }
        } closeProgress{*m_progress};
        TQBNPDReport report;
        report.SetConnection(data.GetQBConnection());
        report.SetSessionManager(data.GetSessionManager());
        report.SetStoreNumber(m_storeNumber->value());
        report.SetStoreCount(m_storeCount->value());
        report.SetNPDId(npdId);
        report.SetNow(StartupCheckNow());
        // An earlier attempt that was broken off left the Cancel button on this dialog; generation
        // offers none.
        m_progress->SetCommonButtons({});
        m_progress->SetAllowCancel(false);
        m_progress->SetContent(
            QStringLiteral("Your NPD report for the previous week is being generated. Please wait."), Qt::PlainText);
        m_progress->Show(this);
        // Lets the progress paint before Generate occupies this thread.
        QCoreApplication::processEvents();
        const QString text = report.Generate();
        // After a cancel the form stays open with its fields as typed; nothing is counted or
        // saved.
        if (!Upload(NPDFileName(npdId), NPDFileBytes(text), account))
            return;
    }
    data.AddNPDSubmission();
    // Saved only after the upload went through, so a cancelled attempt leaves the earlier values
    // in place. The id is stored trimmed, the username and password as typed.
    TqelSettings &settings = Settings();
    NPDStoreCountSetting.Set(settings, m_storeCount->value());
    NPDStoreNumberSetting.Set(settings, m_storeNumber->value());
    NPDIdSetting.Set(settings, npdId);
    NPDUsernameSetting.Set(settings, EncryptString(account.Username));
    NPDPasswordSetting.Set(settings, EncryptString(account.Password));
    NPDPassiveSetting.Set(settings, account.Passive);
    if (TMainForm *form = MainForm())
        form->UpdateNpdReportState();
    ShowMessageBox(MessageKind::Information, QStringLiteral("Report submitted successfully. Thank you!"), this);
    accept();
}

// The upload waits on the firm's server, so the window answers meanwhile
// and the progress offers Cancel. False when the user broke it off.
bool TNPDReportForm::Upload(const QString &fileName, const QByteArray &bytes, const TNPDFtpAccount &account)
{
    m_progress->Close();
    m_progress->SetContent(QStringLiteral("Your NPD report for the previous week is being uploaded. Please wait."),
                           Qt::PlainText);
    m_progress->SetCommonButtons(TaskDialogButton::Cancel);
    m_progress->SetAllowCancel(true);
    m_progress->Show(this);
    m_uploading = true;
    // Cleared for each upload, or the cancel of an earlier attempt would end this one at its first
    // poll.
    m_uploadCancelled = false;
    m_submit->setEnabled(false);
    // The dialog outlives the upload, so the connection is kept for Done to cut; otherwise each
    // attempt would add another handler.
    const QMetaObject::Connection cancel = connect(m_progress.get(), &TaskDialog::ButtonClicked, this, [this](int result) {
        if (result == mrCancel)
            m_uploadCancelled = true;
    });
    struct Done {
        TNPDReportForm &form;
        QMetaObject::Connection cancel;
        // Also runs when the upload throws, so Submit is usable again.
        ~Done()
        {
            disconnect(cancel);
            form.m_uploading = false;
            form.m_submit->setEnabled(true);
        }
    } done{*this, cancel};
    // Each poll first handles waiting events, which is how a click on Cancel sets the flag, and
    // then reads it; false tells the upload to stop.
    return SubmitNPDFile(fileName, bytes, account, TNPDUploadLimits(), [this] {
        QCoreApplication::processEvents();
        return !m_uploadCancelled;
    });
}

void TNPDReportForm::CancelButtonClick()
{
    reject();
}

// The Cancel button, Esc and the window's close button all end up here. During an upload the
// request only sets the flag, because Upload still works with the form's members; the form stays
// open and can be closed afterwards.
void TNPDReportForm::reject()
{
    if (m_uploading) {
        m_uploadCancelled = true;
        return;
    }
    QDialog::reject();
}

void TNPDReportForm::LearnLabelClick()
{
    const QString site = NPDWebAddress();
    if (site.isEmpty())
        return;
    // Resolving replaces whatever follows the last slash: a base path of /retail would lose that
    // segment, while /retail/ leads to /retail/corpServlet.
    QUrl url(site.endsWith(u'/') ? site : site + u'/');
    // An address without a scheme, or with one other than these two, opens nothing.
    if (url.scheme() != QLatin1StringView("http") && url.scheme() != QLatin1StringView("https"))
        return;
    url = url.resolved(QUrl(QStringLiteral("corpServlet?nextpage=retailer_s.html")));
    if (TSchedulingData *data = SchedulingData(); data && data->Prompts())
        data->Prompts()->OpenWebPage(url.toString());
}

// Gives back the previous answerer so the caller can restore it. While one is set, RunNPDReport
// hands it the form instead of running the dialog; an empty one brings the dialog back.
TNPDReportAnswerer SetNPDReportAnswerer(TNPDReportAnswerer answerer)
{
    return std::exchange(Answerer(), std::move(answerer));
}

void RunNPDReport()
{
    TMainForm *main = MainForm();
    TNPDReportForm form(main);
    // Used when there is no main window or no such action. An action without the ImageIndex
    // property gives 0, not this value.
    int image = 129;
    if (main)
        if (QAction *action = main->Action(QStringLiteral("NpdReportAction")))
            image = action->property("ImageIndex").toInt();
    form.HeaderPanel()->SetIcon(Images32().Icon(image), 32);
    form.HeaderPanel()->SetCaption(HeaderHint);
    if (const TNPDReportAnswerer &answerer = Answerer())
        answerer(form);
    else
        form.exec();
}

} // namespace korv
