/*
 * Edits the user's chat settings in a tab of the main form. The constructor leaves the values
 * alone, so LoadSettings has to be called to fill the fields. SaveSettings stores them in one go,
 * then closes the tab and logs in anew, while cxButton2Click closes the tab without saving.
 */
#include "SettingsUnit.h"

#include "ChatSettings.h"
#include "fClientForm.h"
#include "ui_SettingsUnit.h"
#include "widgets/MessageBox.h"
#include "widgets/TypedDateEdit.h"

#include <QRegularExpressionValidator>
#include <QTabWidget>

namespace korv::chat {

TSettingsFrame::TSettingsFrame(TClientForm *form) : QWidget(form), ui(std::make_unique<Ui::TSettingsFrame>()), m_form(form)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("SettingsFrame"));
    ui->RemotePortEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d+)")), ui->RemotePortEdit));
    // Without a tray host there is nothing to hide to.
    ui->HideToTrayCheckBox->setEnabled(form->TrayAvailable());
    TakeTypedHalfOfDay(ui->LogOutTimeEdit);
    connect(ui->cxButton1, &QPushButton::clicked, this, &TSettingsFrame::cxButton1Click);
    connect(ui->cxButton2, &QPushButton::clicked, this, &TSettingsFrame::cxButton2Click);
}

TSettingsFrame::~TSettingsFrame() = default;

void TSettingsFrame::LoadSettings()
{
    ui->NickNameTextEdit->setText(m_form->GetNickname());
    const QString general = QString::fromUtf16(GeneralSection);
    const QString portal = QString::fromUtf16(PortalSection);
    const QString time = TChatSettings::ReadString(general, QStringLiteral("LOGOUTTIME"), QString::fromUtf16(DefaultLogoutTimeText));
    // A stored time that cannot be read falls back to the default. DefaultLogoutTimeText itself
    // must parse: it is parsed and dereferenced on each load, even when the stored time is fine.
    ui->LogOutTimeEdit->setTime(ParseLogoutTime(time).value_or(*ParseLogoutTime(QString::fromUtf16(DefaultLogoutTimeText))));
    ui->ResponseMemo->setPlainText(TChatSettings::Response());
    ui->RemoteIPEdit->setText(TChatSettings::PortalIP());
    ui->RemotePortEdit->setText(QString::number(TChatSettings::ReadInteger(portal, QStringLiteral("PORT"), DefaultPortalPort)));
    ui->HideToTrayCheckBox->setChecked(TChatSettings::HideToTray());
}

bool TSettingsFrame::SaveSettings()
{
    TChatUserSettings settings;
    settings.UserID = ui->NickNameTextEdit->text();
    settings.LogoutTime = ui->LogOutTimeEdit->text();
    settings.Response = ui->ResponseMemo->toPlainText();
    settings.PortalIP = ui->RemoteIPEdit->text();
    settings.PortalPort = ui->RemotePortEdit->text();
    settings.HideToTray = ui->HideToTrayCheckBox->isChecked();
    try {
        // A refusal arrives as an exception; the tab then stays open with what was typed, and the
        // login is left alone.
        TChatSettings::Save(settings);
    } catch (const EChatSettingsError &error) {
        ShowMessageBox(MessageKind::Warning, error.Message(), this);
        return false;
    }
    m_form->SetHideToTray(settings.HideToTray);
    // Held in a local, so that nothing after deleteLater needs a member of this frame.
    TClientForm *form = m_form;
    QTabWidget *tabs = form->MainPageControl;
    tabs->removeTab(tabs->indexOf(this));
    deleteLater();
    // Comes after Save, so that the new login can use the stored values.
    form->LogOutFromServer();
    form->LogInToServer();
    return true;
}

void TSettingsFrame::cxButton2Click()
{
    m_form->MainPageControl->removeTab(m_form->MainPageControl->indexOf(this));
    // removeTab does not delete the page. The deletion waits for the event loop because this runs
    // inside the click of a button that belongs to the frame.
    deleteLater();
}

} // namespace korv::chat
