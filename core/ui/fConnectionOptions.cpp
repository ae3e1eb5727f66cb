/*
 * Lets the user choose between the built-in server and another location, with an account for it,
 * and reconnects with that choice. The constructor fills the controls from the server list and the
 * settings, and connects the signals only after that. Later changes run down a chain: a radio
 * button or the server text refills the users, and the user refreshes the password. UserServer
 * serves these steps by turning the current controls into an entry of the server list.
 * ApplyChanges writes the settings, reconnects and then saves the list.
 */
#include "fConnectionOptions.h"
#include "ui_fConnectionOptions.h"

#include "dmApplication.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "kxSessionManager.h"
#include "kxVehicleList.h"
#include "kxServerManager.h"
#include "qelSettings.h"
#include "uProgramTitle.h"
#include "uServerChoice.h"
#include "uServiceLocation.h"
#include "widgets/ImageManifest.h"

#include <QScopeGuard>
#include <QSignalBlocker>

namespace korv {
namespace {

constexpr int ServerImageIndex = 78;
constexpr int AuthenticationImageIndex = 46;
constexpr int BrowseImageIndex = 38;

} // namespace

TConnectionOptionsFrame::TConnectionOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TConnectionOptionsFrame>()),
      m_serverManager(std::make_unique<TkxServerManager>())
{
    m_ui->setupUi(this);
    m_ui->ServerImage->setPixmap(Images48().Pixmap(ServerImageIndex));
    m_ui->AuthenticationImage->setPixmap(Images48().Pixmap(AuthenticationImageIndex));
    m_ui->BrowseButton->setIcon(Images16().Icon(BrowseImageIndex));
    const QString title = ProgramShortTitle();
    m_ui->ServerCaption->setText(m_ui->ServerCaption->text().replace(QStringLiteral("%s"), title));
    m_ui->AuthenticationCaption->setText(m_ui->AuthenticationCaption->text().replace(QStringLiteral("%s"), title));

    // The built-in entry is added before the saved servers are loaded and the box is filled;
    // UserServer later looks for an entry by its BuiltIn flag.
    TkxServerList &servers = *m_serverManager->Servers();
    AddBuiltInServer(servers);
    m_serverManager->Load(QString::fromUtf16(ServersKey));
    ServerChoice::FillServers(m_ui->ServerComboBox, servers, false);

    TqelSettings &settings = *ApplicationContext()->GetSettings();
    const TServiceChoice choice = ReadServiceChoice(settings);
    if (choice.BuiltIn)
        m_ui->DefaultRadioButton->setChecked(true);
    else
        m_ui->OtherRadioButton->setChecked(true);
    {
        const QSignalBlocker blocker(m_ui->ServerComboBox);
        m_ui->ServerComboBox->setEditText(choice.Location);
    }
    EnableServerBox();

    ServerChoice::FillUsers(m_ui->UserComboBox, UserServer());
    const TLastLogin last = ReadLastLogin(settings);
    {
        const QSignalBlocker blocker(m_ui->UserComboBox);
        m_ui->UserComboBox->setEditText(last.UserName);
    }
    ServerChoice::ShowUserPassword(m_ui->UserComboBox, UserServer(), m_ui->SavePasswordCheckBox,
                                   m_ui->PasswordEdit);
    // Comes after ShowUserPassword, which is handed the same edit, so the password of the last
    // login is what stays on show.
    m_ui->PasswordEdit->setText(last.Password);

    connect(m_ui->DefaultRadioButton, &QRadioButton::clicked, this,
            &TConnectionOptionsFrame::DefaultRadioButtonClick);
    connect(m_ui->OtherRadioButton, &QRadioButton::clicked, this, &TConnectionOptionsFrame::DefaultRadioButtonClick);
    connect(m_ui->ServerComboBox, &QComboBox::editTextChanged, this,
            &TConnectionOptionsFrame::ServerComboBoxPropertiesChange);
    connect(m_ui->UserComboBox, &QComboBox::editTextChanged, this,
            &TConnectionOptionsFrame::UserComboBoxPropertiesChange);
    connect(m_ui->BrowseButton, &QToolButton::clicked, this, &TConnectionOptionsFrame::BrowseButtonClick);
    // The snapshot is taken last; taken before the controls are filled, it would make IsModified
    // report a change on an untouched page.
    m_appliedValues = ControlValues();
}

// Defaulted here and not in the header, where the two classes held by unique_ptr are only declared
// and could not be deleted.
TConnectionOptionsFrame::~TConnectionOptionsFrame() = default;

QStringList TConnectionOptionsFrame::ControlValues() const
{
    return {m_ui->OtherRadioButton->isChecked() ? QStringLiteral("other") : QStringLiteral("built-in"),
            m_ui->ServerComboBox->currentText(), m_ui->UserComboBox->currentText(), m_ui->PasswordEdit->text(),
            m_ui->SavePasswordCheckBox->isChecked() ? QStringLiteral("save") : QStringLiteral("ask")};
}

bool TConnectionOptionsFrame::IsModified() const
{
    // Compares with the snapshot, not with a flag set on editing: changing user "a" to "b" gives
    // true, and typing "a" again gives false.
    return ControlValues() != m_appliedValues;
}

// The returned entry belongs to the list of m_serverManager. It is nullptr when no entry is
// flagged built-in, or when the typed location is not in the list; callers hand that on as it is.
TkxServer *TConnectionOptionsFrame::UserServer() const
{
    const TkxServerList &servers = *m_serverManager->Servers();
    if (m_ui->DefaultRadioButton->isChecked()) {
        for (int i = 0; i < servers.Count(); ++i) {
            if (servers.Items(i)->BuiltIn)
                return servers.Items(i);
        }
        return nullptr;
    }
    const int index = IndexOfServer(servers, m_ui->ServerComboBox->currentText());
    return index >= 0 ? servers.Items(index) : nullptr;
}

void TConnectionOptionsFrame::EnableServerBox()
{
    const bool other = m_ui->OtherRadioButton->isChecked();
    m_ui->ServerComboBox->setEnabled(other);
    m_ui->BrowseButton->setEnabled(other);
}

void TConnectionOptionsFrame::DefaultRadioButtonClick()
{
    EnableServerBox();
    ServerComboBoxPropertiesChange();
}

void TConnectionOptionsFrame::BrowseButtonClick()
{
    ServerChoice::BrowseForLibrary(this, m_ui->ServerComboBox);
}

void TConnectionOptionsFrame::ServerComboBoxPropertiesChange()
{
    ServerChoice::FillUsers(m_ui->UserComboBox, UserServer());
    // Called directly because editTextChanged stays silent if the refilled box ends up with the
    // same user text, although the password may differ for the new server.
    UserComboBoxPropertiesChange();
}

void TConnectionOptionsFrame::UserComboBoxPropertiesChange()
{
    ServerChoice::ShowUserPassword(m_ui->UserComboBox, UserServer(), m_ui->SavePasswordCheckBox,
                                   m_ui->PasswordEdit);
}

bool TConnectionOptionsFrame::ApplyChanges()
{
    TkxApplicationContext *context = ApplicationContext();
    TqelSettings &settings = *context->GetSettings();
    const bool other = m_ui->OtherRadioButton->isChecked();
    StoreServiceChoice(settings, !other, m_ui->ServerComboBox->currentText());
    // The reconnect logs in with the account of the page; a password not to
    // be saved is taken out of the settings again before anything stores them.
    StoreLastLogin(settings, m_ui->UserComboBox->currentText(), m_ui->PasswordEdit->text());
    // Runs on every way out, also when Reconnect throws, and so after the login has used the
    // password. It reads the controls at that moment, not when it is declared.
    const auto forgetUnsaved = qScopeGuard([this, &settings] {
        if (!m_ui->SavePasswordCheckBox->isChecked())
            StoreLastLogin(settings, m_ui->UserComboBox->currentText(), QString(), false);
    });

    // Has to be read before Reconnect, or there is no old location left to compare with. If the
    // location stays the same, the vehicle selectors are left alone.
    const QString before = context->GetSessionManager()->Location();
    context->Reconnect();
    // Another server has other vehicles: the selectors start over from it.
    if (TMainForm *form = MainForm(); form && context->GetSessionManager()->Location() != before) {
        if (TApplicationData *data = ApplicationData())
            data->GetVehicleList()->GetMakes()->Clear();
        form->FillMakes();
    }

    TkxServerList &servers = *m_serverManager->Servers();
    // StoreServer comes before the UserServer call below: a location still absent from the list
    // would be looked up as nullptr, and the account would have no server.
    if (other)
        StoreServer(servers, m_ui->ServerComboBox->currentText());
    StoreUser(UserServer(), m_ui->UserComboBox->currentText(), m_ui->PasswordEdit->text(),
                            m_ui->SavePasswordCheckBox->isChecked());
    m_serverManager->Save(QString::fromUtf16(ServersKey));
    m_appliedValues = ControlValues();
    return true;
}

} // namespace korv
