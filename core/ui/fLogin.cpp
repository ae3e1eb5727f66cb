#include "fLogin.h"
#include "ui_fLogin.h"

#include "CrashReporter.h"
#include "MachineSettings.h"
#include "dmApplication.h"
#include "fMain.h"
#include "kxServerManager.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

#include <utility>

namespace korv {
namespace {

constexpr int HeaderImageIndex = 46;
constexpr int BrowseImageIndex = 38;

TLoginForm::Answerer &LoginAnswerer()
{
    static TLoginForm::Answerer answerer;
    return answerer;
}

ServerChoice::TBrowseAnswerer &BrowseAnswerer()
{
    static ServerChoice::TBrowseAnswerer answerer;
    return answerer;
}

// Selects the item equal to the text (without regard to case), else the
// first item.
void SelectItem(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(-1);
    int index = box->findText(text, Qt::MatchFixedString);
    if (index < 0 && box->count() > 0)
        index = 0;
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

namespace ServerChoice {

void AddBuiltInServer(TkxServerList &servers)
{
    servers.AddServer(QString::fromUtf16(BuiltInServerName),
                      QStringLiteral("Built in web service hosted by Quellton, Inc."),
                      TApplicationData::GetDefaultServiceLocation(), true);
}

int IndexOfServer(const TkxServerList &servers, const QString &text)
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < servers.Count(); ++i) {
        if (servers.Items(i)->Location.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < servers.Count(); ++i) {
        if (servers.Items(i)->Name().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void FillServers(QComboBox *box, const TkxServerList &servers, bool includeBuiltIn)
{
    BusyCursorScope busy;
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    for (int i = 0; i < servers.Count(); ++i) {
        const TkxServer *server = servers.Items(i);
        if (server->BuiltIn && !includeBuiltIn)
            continue;
        box->addItem(server->BuiltIn ? server->Name() : server->Location, QVariant::fromValue(quintptr(server)));
    }
    SelectItem(box, text);
    if (box->count() == 0)
        box->setEditText(text);
}

void FillUsers(QComboBox *box, const TkxServer *server)
{
    BusyCursorScope busy;
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    if (!server) {
        box->setEditText(text);
        return;
    }
    const TkxUserList *users = server->Users();
    for (int i = 0; i < users->Count(); ++i)
        box->addItem(users->Items(i)->Name());
    // The box lists its users sorted.
    box->model()->sort(0);
    SelectItem(box, text);
    if (box->count() == 0)
        box->setEditText(text);
}

void ShowUserPassword(const QComboBox *userBox, const TkxServer *server, QCheckBox *savePassword,
                      QLineEdit *password)
{
    const TkxUser *user = nullptr;
    if (server) {
        const int index = server->Users()->IndexOfName(userBox->currentText());
        if (index >= 0 && userBox->findText(userBox->currentText(), Qt::MatchFixedString) >= 0)
            user = server->Users()->Items(index);
    }
    if (user) {
        savePassword->setChecked(user->RememberPassword);
        password->setText(user->Password);
    } else {
        savePassword->setChecked(false);
        password->clear();
    }
}

TBrowseAnswerer SetBrowseAnswerer(TBrowseAnswerer answerer)
{
    return std::exchange(BrowseAnswerer(), std::move(answerer));
}

void BrowseForLibrary(QWidget *parent, QComboBox *serverBox)
{
    QString folder = QFileInfo(serverBox->currentText().trimmed()).absolutePath();
    if (serverBox->currentText().trimmed().isEmpty() || !QDir(folder).exists())
        folder = GetAppDir();
    QString fileName;
    if (const TBrowseAnswerer &answerer = BrowseAnswerer()) {
        fileName = answerer(folder);
    } else {
        QFileDialog dialog(parent, QStringLiteral("Open"), folder,
                           QStringLiteral("Application Extensions (*.dll)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("dll"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = dialog.selectedFiles().first();
    }
    if (!fileName.isEmpty())
        serverBox->setEditText(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
}

void StoreServer(TkxServerList &servers, const QString &text)
{
    const QString location = text.trimmed();
    if (location.isEmpty())
        return;
    const int index = IndexOfServer(servers, location);
    TkxServer *server = index >= 0 ? servers.Items(index) : servers.Add();
    server->SetName(QString(location).replace(u'\\', u'/'));
    server->Location = location;
    server->Description = QStringLiteral("Added by ") + TApplicationData::GetTitle();
}

void StoreUser(TkxServer *server, const QString &userText, const QString &password, bool rememberPassword)
{
    const QString name = userText.trimmed();
    if (name.isEmpty() || !server)
        return;
    const int index = server->Users()->IndexOfName(name);
    TkxUser *user = index >= 0 ? server->Users()->Items(index) : server->Users()->Add();
    user->SetName(name);
    user->Password = password;
    user->RememberPassword = rememberPassword;
}

QString NormalizeServiceLocation(TqelSettings &settings)
{
    const QString defaultLocation = TApplicationData::GetDefaultServiceLocation();
    const QString stored = settings.GetString(QStringLiteral("ServiceLoc"), defaultLocation);
    if (stored.trimmed().compare(defaultLocation, Qt::CaseInsensitive) == 0) {
        settings.SetBoolean(QStringLiteral("DefaultService"), true);
        settings.SetString(QStringLiteral("ServiceLoc"), QString());
    }
    return settings.GetString(QStringLiteral("ServiceLoc"), QString()).trimmed();
}

} // namespace ServerChoice

TLoginForm::TLoginForm(QWidget *popupParent)
    : QDialog(popupParent && popupParent->isVisible() ? popupParent : nullptr),
      m_ui(std::make_unique<Ui::TLoginForm>())
{
    m_ui->setupUi(this);
    // A fixed frame with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

TLoginForm::~TLoginForm() = default;

TLoginForm::Answerer TLoginForm::SetAnswerer(Answerer answerer)
{
    return std::exchange(LoginAnswerer(), std::move(answerer));
}

void TLoginForm::FormCreate()
{
    // Shown before the main window, the dialog takes the stored look first.
    if (TMainForm *form = MainForm(); form && !form->isVisible())
        form->RestoreSkin();
    SetVistaFonts(this);
    m_serverManager = std::make_unique<TkxServerManager>();
    m_ui->HeaderPanel->setBackgroundRole(QPalette::Base);
    QFont headerFont = m_ui->HeaderLabel->font();
    headerFont.setBold(true);
    m_ui->HeaderLabel->setFont(headerFont);
    m_ui->HeaderImage->setPixmap(Images48().Pixmap(HeaderImageIndex));
    m_ui->BrowseButton->setIcon(Images16().Icon(BrowseImageIndex));

    TkxServerList &servers = *m_serverManager->Servers();
    ServerChoice::AddBuiltInServer(servers);
    m_serverManager->Load(QString::fromUtf16(ServersKey));
    ServerChoice::FillServers(m_ui->ServerComboBox, servers, true);

    TqelSettings &settings = *ApplicationData()->GetSettings();
    const QString location = ServerChoice::NormalizeServiceLocation(settings);
    if (settings.GetBoolean(QStringLiteral("DefaultService"), true) || location.isEmpty())
        m_ui->ServerComboBox->setCurrentIndex(0);
    else
        m_ui->ServerComboBox->setEditText(location);

    const int index = ServerChoice::IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    const TkxServer *server = index >= 0 ? servers.Items(index) : nullptr;
    ServerChoice::FillUsers(m_ui->UserComboBox, server);
    const QString lastUser = settings.GetString(QStringLiteral("LastUser"), QString()).trimmed();
    if (!lastUser.isEmpty())
        m_ui->UserComboBox->setEditText(lastUser);
    ServerChoice::ShowUserPassword(m_ui->UserComboBox, server, m_ui->SavePasswordCheckBox, m_ui->PasswordEdit);
    const QString lastPassword = DecryptString(settings.GetString(QStringLiteral("LastPassword"), QString()).trimmed());
    if (!lastPassword.isEmpty())
        m_ui->PasswordEdit->setText(lastPassword);

    connect(m_ui->ServerComboBox, &QComboBox::editTextChanged, this, &TLoginForm::ServerComboBoxPropertiesChange);
    connect(m_ui->UserComboBox, &QComboBox::editTextChanged, this, &TLoginForm::UserComboBoxPropertiesChange);
    connect(m_ui->BrowseButton, &QToolButton::clicked, this, &TLoginForm::BrowseButtonClick);
    connect(m_ui->OkButton, &QPushButton::clicked, this, &TLoginForm::OkButtonClick);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &TLoginForm::CancelButtonClick);
}

int TLoginForm::ShowModal()
{
    if (const Answerer &answerer = LoginAnswerer()) {
        FormActivate();
        return answerer(*this);
    }
    return exec();
}

void TLoginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}

void TLoginForm::FormActivate()
{
    if (!m_ui->UserComboBox->currentText().isEmpty())
        m_ui->PasswordEdit->setFocus();
    else
        m_ui->UserComboBox->setFocus();
}

bool TLoginForm::IsBuiltInText(const QString &text) const
{
    return m_ui->ServerComboBox->count() > 0
        && text.compare(m_ui->ServerComboBox->itemText(0), Qt::CaseInsensitive) == 0;
}

void TLoginForm::OkButtonClick()
{
    const QString serverText = m_ui->ServerComboBox->currentText();
    if (serverText.trimmed().isEmpty()) {
        ShowMessageBox(MessageKind::Information, QStringLiteral("Please select a valid server."), this);
        m_ui->ServerComboBox->setFocus();
        return;
    }
    const bool builtIn = IsBuiltInText(serverText);
    const QString userName = m_ui->UserComboBox->currentText().trimmed();
    const QString password = m_ui->PasswordEdit->text().trimmed();
    try {
        {
            BusyCursorScope busy;
            TkxSessionManager *session = ApplicationData()->GetSessionManager();
            session->SetLocation(builtIn ? TApplicationData::GetDefaultServiceLocation() : serverText);
            session->Login(GetApplicationId(), userName, password);
        }

        TqelSettings &settings = *ApplicationData()->GetSettings();
        if (builtIn) {
            settings.SetBoolean(QStringLiteral("DefaultService"), true);
        } else {
            settings.SetBoolean(QStringLiteral("DefaultService"), false);
            settings.SetString(QStringLiteral("ServiceLoc"), serverText);
        }
        settings.SetString(QStringLiteral("LastUser"), userName);
        settings.SetString(QStringLiteral("LastPassword"), EncryptString(password));

        TkxServerList &servers = *m_serverManager->Servers();
        if (!builtIn)
            ServerChoice::StoreServer(servers, serverText);
        const int index = ServerChoice::IndexOfServer(servers, serverText);
        ServerChoice::StoreUser(index >= 0 ? servers.Items(index) : nullptr, m_ui->UserComboBox->currentText(),
                                m_ui->PasswordEdit->text(), m_ui->SavePasswordCheckBox->isChecked());
        m_serverManager->Save(QString::fromUtf16(ServersKey));
    } catch (...) {
        // A refused login is the user's to read; the dialog stays open for
        // another try.
        CrashReporter::Instance().HandleException(std::current_exception());
        return;
    }
    done(QDialog::Accepted);
}

void TLoginForm::CancelButtonClick()
{
    done(QDialog::Rejected);
}

void TLoginForm::BrowseButtonClick()
{
    ServerChoice::BrowseForLibrary(this, m_ui->ServerComboBox);
}

void TLoginForm::ServerComboBoxPropertiesChange()
{
    const TkxServerList &servers = *m_serverManager->Servers();
    const int index = ServerChoice::IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    ServerChoice::FillUsers(m_ui->UserComboBox, index >= 0 ? servers.Items(index) : nullptr);
    UserComboBoxPropertiesChange();
}

void TLoginForm::UserComboBoxPropertiesChange()
{
    const TkxServerList &servers = *m_serverManager->Servers();
    const int index = ServerChoice::IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    ServerChoice::ShowUserPassword(m_ui->UserComboBox, index >= 0 ? servers.Items(index) : nullptr,
                                   m_ui->SavePasswordCheckBox, m_ui->PasswordEdit);
}

} // namespace korv
