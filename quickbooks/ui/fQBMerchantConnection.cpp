/*
 * Builds the connection-ticket dialog on a shared ticket form: the base gets the setting name and
 * the saved message, then the widgets to work with, while this class adds the two buttons that
 * open web pages.
 */
#include "fQBMerchantConnection.h"
#include "ui_fQBMerchantConnection.h"

#include "qelVistaFuncs.h"
#include "uQBCCAuthorize.h"
#include "uQBConst.h"
#include "uQBShell.h"

#include <QIcon>

namespace korv {

TMerchantConnectionForm::TMerchantConnectionForm(QWidget *parent)
    : TMerchantTicketForm(parent, QString::fromUtf16(QBMSConnectionTicketValue),
                          QStringLiteral("Your connection ticket was saved.")),
      m_ui(std::make_unique<Ui::TMerchantConnectionForm>())
{
    m_ui->setupUi(this);
    SetVistaFonts(this);
    m_ui->HeaderImage->setPixmap(QIcon::fromTheme(QStringLiteral("wallet-open")).pixmap(48, 48));
    // Bind needs setupUi to have run, since the widgets don't exist while the base constructor
    // runs.
    Bind(m_ui->HeaderPanel, m_ui->TicketMemo, m_ui->PasteButton, m_ui->SaveButton, m_ui->CloseButton);
    connect(m_ui->SignUpButton, &QPushButton::clicked, this, [this] { QBOpenUrl(GetMerchantSignUpUrl(), this); });
    connect(m_ui->SetupButton, &QPushButton::clicked, this, [this] { QBOpenUrl(GetMerchantConfirmUrl(), this); });
}

TMerchantConnectionForm::~TMerchantConnectionForm() = default;

} // namespace korv
