/*
 * Edits the stored settings for a remote QuickBooks connection. The constructor loads them into
 * the controls, the getters read the controls back, and accept checks host and certificate before
 * SaveSettings writes the whole set. Cancelling leaves the settings untouched, since nothing is
 * written before accept.
 */
#include "fRemoteConnection.h"
#include "FormFitter.h"
#include "ui_fRemoteConnection.h"

#include "kxApplicationContext.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uQBConnectorText.h"
#include "uQBShell.h"
#include "uSettingKeys.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace korv {

TRemoteConnectionForm::TRemoteConnectionForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TRemoteConnectionForm>())
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetVistaFonts(this);
    m_ui->HeaderPanel->setBackgroundRole(QPalette::Base);
    m_ui->HeaderImage->setPixmap(QIcon::fromTheme(QStringLiteral("network-connect")).pixmap(48, 48));
    m_ui->CertBrowseButton->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    connect(m_ui->OKButton, &QPushButton::clicked, this, &TRemoteConnectionForm::accept);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &TRemoteConnectionForm::reject);
    connect(m_ui->CertBrowseButton, &QToolButton::clicked, this, &TRemoteConnectionForm::BrowseCertificate);
    LoadSettings();
    // Takes the larger value in each direction: a hint of 380 by 300 gives 440 by 300, while a
    // wider hint is kept.
    setFixedSize(sizeHint().expandedTo(QSize(440, 0)));
}

TRemoteConnectionForm::~TRemoteConnectionForm() = default;

QString TRemoteConnectionForm::Host() const
{
    // Both the check in accept and the stored setting use this trimmed text, so a pasted " server
    // " becomes "server".
    return m_ui->LocationEdit->text().trimmed();
}

int TRemoteConnectionForm::Port() const
{
    return m_ui->PortEdit->value();
}

QString TRemoteConnectionForm::Username() const
{
    return m_ui->UsernameEdit->text();
}

QString TRemoteConnectionForm::Certificate() const
{
    return m_ui->CertEdit->text();
}

void TRemoteConnectionForm::LoadSettings()
{
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    m_ui->LocationEdit->setText(QBHostSetting.Get(settings));
    m_ui->PortEdit->setValue(QBPortSetting.Get(settings));
    m_ui->UsernameEdit->setText(QBUsernameSetting.Get(settings));
    // The setting holds the encrypted form; SaveSettings applies the matching EncryptString.
    m_ui->PasswordEdit->setText(DecryptString(QBPasswordSetting.Get(settings)));
    m_ui->CertEdit->setText(QBCertificateSetting.Get(settings));
}

// Writes the controls as they stand, without checking them; accept does the checks first.
void TRemoteConnectionForm::SaveSettings()
{
    TqelSettings &settings = *ApplicationContext()->GetSettings();
    QBHostSetting.Set(settings, Host());
    QBPortSetting.Set(settings, Port());
    QBUsernameSetting.Set(settings, Username());
    QBPasswordSetting.Set(settings, EncryptString(m_ui->PasswordEdit->text()));
    QBCertificateSetting.Set(settings, Certificate());
    settings.Save();
}

void TRemoteConnectionForm::BrowseCertificate()
{
    const QString file = QBBrowseForFile(this, QStringLiteral("cer"), QStringLiteral("Certificate Files (*.cer)"),
                                         Certificate());
    // An empty result leaves the present certificate path in place.
    if (!file.isEmpty())
        m_ui->CertEdit->setText(QDir::toNativeSeparators(file));
}

// Both checks come before saving, so a refused entry changes no setting. Returning without
// QDialog::accept is what keeps the dialog open.
void TRemoteConnectionForm::accept()
{
    if (!IsValidRemoteHost(Host())) {
        ShowMessageBox(MessageKind::Error,
                       QStringLiteral("The remote computer must be given by its host name or IP address."), this);
        m_ui->LocationEdit->setFocus();
        return;
    }
    // An empty path is allowed and means no certificate is named. A path to a folder is refused,
    // because isFile requires a file.
    if (!Certificate().isEmpty() && !QFileInfo(Certificate()).isFile()) {
        ShowMessageBox(MessageKind::Error,
                       QStringLiteral("The certificate file '%1' does not exist.").arg(Certificate()), this);
        return;
    }
    SaveSettings();
    QDialog::accept();
}

} // namespace korv
