/*
 * Builds the session-ticket dialog, passing its setting name and saved message to the shared
 * ticket form and adding the button that opens the sign-in page. The widgets can be bound only
 * once setupUi has created them.
 */
#include "fQBMerchantSession.h"
#include "ui_fQBMerchantSession.h"

#include "uQBCCAuthorize.h"
#include "uQBConst.h"
#include "uQBShell.h"

#include <QIcon>

namespace korv {

TMerchantSessionForm::TMerchantSessionForm(QWidget *parent)
    : TMerchantTicketForm(parent, QString::fromUtf16(QBMSSessionTicketValue),
                          QStringLiteral("Your session ticket was saved.")),
      m_ui(std::make_unique<Ui::TMerchantSessionForm>())
{
    m_ui->setupUi(this);
    m_ui->HeaderImage->setPixmap(QIcon::fromTheme(QStringLiteral("wallet-open")).pixmap(48, 48));
    Bind(m_ui->HeaderPanel, m_ui->TicketMemo, m_ui->PasteButton, m_ui->SaveButton, m_ui->CloseButton);
    connect(m_ui->LoginButton, &QPushButton::clicked, this, [this] { QBOpenUrl(GetMerchantSessionUrl(), this); });
}

TMerchantSessionForm::~TMerchantSessionForm() = default;

} // namespace korv
