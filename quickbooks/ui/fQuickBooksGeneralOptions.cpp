/*
 * Lets the user pick a company file or a remote connector text, test it and save it. Browsing and
 * the remote dialog both end in SetChosenFile, which keeps the choice in the label and in
 * m_fileChosen; the settings stay untouched until ApplyChanges has connected with it. Testing goes
 * through RefuseMissingFile first, so QuickBooks is not asked to open a path that doesn't exist.
 */
#include "fQuickBooksGeneralOptions.h"
#include "ui_fQuickBooksGeneralOptions.h"

#include "Exception.h"
#include "fRemoteConnection.h"
#include "kxApplicationContext.h"
#include "uQBConnectorText.h"
#include "uQBSchedulingServices.h"
#include "uQBShell.h"
#include "uSettingKeys.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <utility>

namespace korv {
namespace {

const QString NoCompanyFile = QStringLiteral("<No Company File Specified>");

// A function-local static, created on first use and shared by all frames. While it is empty, the
// remote dialog runs with its own exec().
TQuickBooksGeneralOptions::TRemoteDialogRunner &RemoteDialogRunner()
{
    static TQuickBooksGeneralOptions::TRemoteDialogRunner runner;
    return runner;
}


// Case is ignored, so "Url=x" counts as a connector text, and the match may be anywhere in the
// text.
bool IsConnectorText(const QString &text)
{
    return text.toUpper().contains(QStringLiteral("URL="));
}

} // namespace

TQuickBooksGeneralOptions::TRemoteDialogRunner
TQuickBooksGeneralOptions::SetRemoteDialogRunner(TRemoteDialogRunner runner)
{
    // Hands back the previous runner, so a caller can put it back afterwards.
    return std::exchange(RemoteDialogRunner(), std::move(runner));
}

TQuickBooksGeneralOptions::TQuickBooksGeneralOptions(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TQuickBooksGeneralOptions>())
{
    m_ui->setupUi(this);
    m_ui->HeaderPanel->setBackgroundRole(QPalette::Base);
    m_ui->HeaderImage->setPixmap(QIcon::fromTheme(QStringLiteral("folder-open")).pixmap(48, 48));
    m_ui->BrowseButton->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    m_testAction = new QAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("Test Connection"), this);
    m_testAction->setObjectName(QStringLiteral("TestAction"));
    m_testAction->setToolTip(QStringLiteral("Test Connection"));
    m_remoteAction = new QAction(QStringLiteral("Remote"), this);
    m_remoteAction->setObjectName(QStringLiteral("RemoteAction"));
    m_remoteAction->setToolTip(QStringLiteral("Connect remotely to QuickBooks"));
    m_ui->ConnectButton->setDefaultAction(m_testAction);
    m_ui->ConnectButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_ui->RemoteButton, &QPushButton::clicked, m_remoteAction, &QAction::trigger);
    connect(m_testAction, &QAction::triggered, this, &TQuickBooksGeneralOptions::TestActionExecute);
    connect(m_remoteAction, &QAction::triggered, this, &TQuickBooksGeneralOptions::RemoteActionExecute);
    connect(m_ui->BrowseButton, &QToolButton::clicked, this, &TQuickBooksGeneralOptions::BrowseCompanyFile);
    // Comes last because SetChosenFile uses m_testAction, which has no value until it is created
    // above.
    LoadSettings();
}

TQuickBooksGeneralOptions::~TQuickBooksGeneralOptions() = default;

// Keeps the flag, the label and the test action in step; change the choice only through here. With
// chosen false, `file` is ignored and the placeholder is shown.
void TQuickBooksGeneralOptions::SetChosenFile(const QString &file, bool chosen)
{
    m_fileChosen = chosen;
    m_ui->CompanyFileLabel->setText(chosen ? file : NoCompanyFile);
    m_ui->CompanyFileLabel->setProperty("tag", chosen ? 1 : 0);
    m_testAction->setEnabled(chosen);
}

void TQuickBooksGeneralOptions::LoadSettings()
{
    const QString file = QBFileNameSetting.Get(*ApplicationContext()->GetSettings());
    SetChosenFile(file, !file.isEmpty());
    m_startFolder = QBCompanyFileStartFolder();
}

QString TQuickBooksGeneralOptions::CompanyFile() const
{
    // The label is the only store of the chosen text. The flag keeps its placeholder from being
    // taken for a path.
    return m_fileChosen ? m_ui->CompanyFileLabel->text() : QString();
}

// Case differences don't count: "C:\Books\A.qbw" against a stored "c:\books\a.qbw" is unmodified.
// With nothing chosen there is nothing to save, so the answer is false.
bool TQuickBooksGeneralOptions::IsModified() const
{
    return m_fileChosen &&
           CompanyFile().compare(QBFileNameSetting.Get(*ApplicationContext()->GetSettings()), Qt::CaseInsensitive) != 0;
}

void TQuickBooksGeneralOptions::BrowseCompanyFile()
{
    const QString file = QBBrowseCompanyFile(this, CompanyFile(), m_startFolder,
                                             QStringLiteral("An installation of QuickBooks was not detected. Contact "
                                                            "your program vendor if you feel you've reached this "
                                                            "message in error."));
    // An empty answer keeps the earlier choice.
    if (!file.isEmpty())
        SetChosenFile(file, true);
}

bool TQuickBooksGeneralOptions::RefuseMissingFile()
{
    const QString text = CompanyFile();
    // An empty text is refused too, as it names no file. A connector text passes without any check
    // that its host answers.
    if (QFileInfo(text).isFile() || IsConnectorText(text))
        return false;
    ShowMessageBox(MessageKind::Error,
                   QStringLiteral("The file '%1' does not exist. Please specify a valid company file.").arg(text), this);
    BrowseCompanyFile();
    // True even when the user has just picked a good file: the caller stops, and the new choice is
    // tried only on the next attempt.
    return true;
}

bool TQuickBooksGeneralOptions::TestConnection()
{
    if (RefuseMissingFile())
        return false;
    return RequireQBSchedulingData().OpenCompanyFile(CompanyFile());
}

void TQuickBooksGeneralOptions::TestActionExecute()
{
    // Checked here before TestConnection checks again, so that a refusal ends with its own
    // message.
    if (!m_fileChosen || RefuseMissingFile())
        return;
    if (TestConnection())
        ShowMessageBox(MessageKind::Information, QStringLiteral("Connection to QuickBooks succeeded."), this);
}

void TQuickBooksGeneralOptions::RemoteActionExecute()
{
    TRemoteConnectionForm form(this);
    const int result = RemoteDialogRunner() ? RemoteDialogRunner()(form) : form.exec();
    if (result != QDialog::Accepted)
        return;
    // The password stays in "QBPassword"; the connection-string builder adds it.
    SetChosenFile(QBConnectorText(form.Host(), form.Port(), form.Username(), form.Certificate()), true);
}

// A failed connection returns false with the settings unchanged. With nothing chosen, nothing is
// tested or saved, but the connection is still reset and the result is true.
bool TQuickBooksGeneralOptions::ApplyChanges()
{
    if (m_fileChosen) {
        if (!TestConnection()) {
            ShowMessageBox(MessageKind::Error, QStringLiteral("Unable to connect to the specified QuickBooks company file."),
                           this);
            return false;
        }
        TqelSettings &settings = *ApplicationContext()->GetSettings();
        QBFileNameSetting.Set(settings, CompanyFile());
        settings.Save();
    }
    // Done after the save, so the new file name is already stored when the connection is reset.
    RequireQBSchedulingData().ResetQBConnection();
    return true;
}

} // namespace korv
