#include "fLogin.h"
#include "ui_fLogin.h"

#include "CrashReporter.h"
#include "MachineSettings.h"
#include "kxApplicationContext.h"
#include "kxServerManager.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "uServerChoice.h"
#include "uServiceLocation.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace korv {
namespace {

constexpr int LoginHeaderImageIndex = 46;
constexpr int LoginBrowseImageIndex = 38;

TLoginForm::Answerer &LoginAnswerer()
{
    static TLoginForm::Answerer answerer;
    return answerer;
}

} // namespace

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
    if (IApplicationWindow *window = ApplicationWindow(); window && !window->PopupParent()->isVisible())
        window->RestoreSkin();
    SetVistaFonts(this);
    m_serverManager = std::make_unique<TkxServerManager>();
    SetDialogHeader(m_ui->HeaderPanel, m_ui->HeaderLabel, m_ui->HeaderImage, Images48().Pixmap(LoginHeaderImageIndex));
    m_ui->BrowseButton->setIcon(Images16().Icon(LoginBrowseImageIndex));

    // The reason row under the header, hidden until there is a reason.
    m_reasonRow = new QWidget(this);
    m_reasonRow->setObjectName(QStringLiteral("ReasonPanel"));
    auto *reasonLayout = new QHBoxLayout(m_reasonRow);
    reasonLayout->setContentsMargins(12, 6, 12, 0);
    auto *reasonIcon = new QLabel(m_reasonRow);
    reasonIcon->setPixmap(TaskDialogIconImage(TaskDialogIcon::Warning).pixmap(16, 16));
    reasonLayout->addWidget(reasonIcon, 0, Qt::AlignTop);
    m_reasonLabel = new QLabel(m_reasonRow);
    m_reasonLabel->setObjectName(QStringLiteral("ReasonLabel"));
    m_reasonLabel->setTextFormat(Qt::PlainText);
    // One line that never widens the dialog; the whole text is in the hint.
    m_reasonLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    reasonLayout->addWidget(m_reasonLabel, 1);
    if (auto *mainLayout = qobject_cast<QBoxLayout *>(layout()))
        mainLayout->insertWidget(mainLayout->indexOf(m_ui->HeaderLine) + 1, m_reasonRow);
    m_reasonRow->hide();

    TkxServerList &servers = *m_serverManager->Servers();
    AddBuiltInServer(servers);
    m_serverManager->Load(QString::fromUtf16(ServersKey));
    ServerChoice::FillServers(m_ui->ServerComboBox, servers, true);

    TqelSettings &settings = *ApplicationContext()->GetSettings();
    const TServiceChoice choice = ReadServiceChoice(settings);
    if (choice.BuiltIn)
        m_ui->ServerComboBox->setCurrentIndex(0);
    else
        m_ui->ServerComboBox->setEditText(choice.Location);

    const int index = IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    const TkxServer *server = index >= 0 ? servers.Items(index) : nullptr;
    ServerChoice::FillUsers(m_ui->UserComboBox, server);
    const TLastLogin last = ReadLastLogin(settings);
    if (!last.UserName.isEmpty())
        m_ui->UserComboBox->setEditText(last.UserName);
    ServerChoice::ShowUserPassword(m_ui->UserComboBox, server, m_ui->SavePasswordCheckBox, m_ui->PasswordEdit);
    if (!last.Password.isEmpty())
        m_ui->PasswordEdit->setText(last.Password);

    connect(m_ui->ServerComboBox, &QComboBox::editTextChanged, this, &TLoginForm::ServerComboBoxPropertiesChange);
    connect(m_ui->UserComboBox, &QComboBox::editTextChanged, this, &TLoginForm::UserComboBoxPropertiesChange);
    connect(m_ui->BrowseButton, &QToolButton::clicked, this, &TLoginForm::BrowseButtonClick);
    connect(m_ui->OkButton, &QPushButton::clicked, this, &TLoginForm::OkButtonClick);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &TLoginForm::CancelButtonClick);
}

void TLoginForm::SetReason(const QString &reason)
{
    m_reason = reason.simplified();
    m_reasonRow->setVisible(!m_reason.isEmpty());
    m_reasonLabel->setToolTip(m_reason);
    ShowReason();
}

void TLoginForm::ShowReason()
{
    const int width = m_reasonLabel->width() > 50 ? m_reasonLabel->width() : m_ui->FieldsLayout->sizeHint().width();
    m_reasonLabel->setText(m_reasonLabel->fontMetrics().elidedText(m_reason, Qt::ElideMiddle, width));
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
    ShowReason();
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
            TkxSessionManager *session = ApplicationContext()->GetSessionManager();
            session->SetLocation(builtIn ? GetDefaultServiceLocation() : serverText);
            session->Login(GetApplicationId(), userName, password);
        }

        TqelSettings &settings = *ApplicationContext()->GetSettings();
        StoreServiceChoice(settings, builtIn, serverText);
        StoreLastLogin(settings, userName, password, m_ui->SavePasswordCheckBox->isChecked());

        TkxServerList &servers = *m_serverManager->Servers();
        if (!builtIn)
            StoreServer(servers, serverText);
        const int index = IndexOfServer(servers, serverText);
        StoreUser(index >= 0 ? servers.Items(index) : nullptr, m_ui->UserComboBox->currentText(),
                                m_ui->PasswordEdit->text(), m_ui->SavePasswordCheckBox->isChecked());
        m_serverManager->Save(QString::fromUtf16(ServersKey));
        ApplicationContext()->SaveSettings();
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
    const int index = IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    ServerChoice::FillUsers(m_ui->UserComboBox, index >= 0 ? servers.Items(index) : nullptr);
    UserComboBoxPropertiesChange();
}

void TLoginForm::UserComboBoxPropertiesChange()
{
    const TkxServerList &servers = *m_serverManager->Servers();
    const int index = IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    ServerChoice::ShowUserPassword(m_ui->UserComboBox, index >= 0 ? servers.Items(index) : nullptr,
                                   m_ui->SavePasswordCheckBox, m_ui->PasswordEdit);
}

} // namespace korv
