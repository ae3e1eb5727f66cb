/*
 * Provides the shared behaviour of dialogs that store a ticket. A derived dialog creates its own
 * controls and hands them to Bind, which connects them; from then on changes to the text or the
 * clipboard update the buttons. The registry key has to be set before anything is saved.
 */
#include "uQBMerchantTicketForm.h"

#include "FormFitter.h"
#include "uQBCCAuthorize.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korv {

TMerchantTicketForm::TMerchantTicketForm(QWidget *parent, QString valueName, QString savedMessage)
    : QDialog(parent), m_valueName(std::move(valueName)), m_savedMessage(std::move(savedMessage))
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
}

void TMerchantTicketForm::Bind(QWidget *header, QPlainTextEdit *ticket, QPushButton *paste, QPushButton *save,
                               QPushButton *close)
{
    // The pointers must be set before UpdateActions runs, as it uses them unchecked.
    header->setBackgroundRole(QPalette::Base);
    m_ticket = ticket;
    m_paste = paste;
    m_save = save;
    save->setDefault(true);
    connect(paste, &QPushButton::clicked, this, &TMerchantTicketForm::PasteActionExecute);
    connect(save, &QPushButton::clicked, this, &TMerchantTicketForm::SaveActionExecute);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ticket, &QPlainTextEdit::textChanged, this, &TMerchantTicketForm::UpdateActions);
    // The clipboard outlives the dialog; Qt drops this connection when the dialog is destroyed.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMerchantTicketForm::UpdateActions);
    UpdateActions();
}

// Only Save ignores surrounding blanks: a clipboard holding just a line break enables Paste, yet
// pasting it leaves Save disabled.
void TMerchantTicketForm::UpdateActions()
{
    m_paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    m_save->setEnabled(!m_ticket->toPlainText().trimmed().isEmpty());
}

void TMerchantTicketForm::PasteActionExecute()
{
    // Replaces the whole text, and the resulting textChanged signal refreshes Save.
    m_ticket->setPlainText(QGuiApplication::clipboard()->text());
}

void TMerchantTicketForm::SaveTicket()
{
    // A pasted ticket often brings a line break along.
    SaveMerchantTicket(m_registryKey, m_valueName, m_ticket->toPlainText().trimmed());
}

void TMerchantTicketForm::SaveActionExecute()
{
    if (m_ticket->toPlainText().trimmed().isEmpty())
        return;
    SaveTicket();
    ShowMessageBox(MessageKind::Information, m_savedMessage, this);
}

} // namespace korv
