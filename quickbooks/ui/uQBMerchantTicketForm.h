#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace korv {

// What the merchant setup and sign-in dialogs share: a ticket box that
// "Paste" fills from the clipboard and "Save" stores, encrypted, under the
// dialog's key as its ticket value.
class TMerchantTicketForm : public QDialog {
    Q_OBJECT

public:
    void SetRegistryKey(const QString &key) { m_registryKey = key; }
    // Stores the ticket box's text; nothing when the key cannot be written.
    void SaveTicket();

protected:
    TMerchantTicketForm(QWidget *parent, QString valueName, QString savedMessage);
    // Binds the dialog's own controls; the header gets the page colour.
    void Bind(QWidget *header, QPlainTextEdit *ticket, QPushButton *paste, QPushButton *save, QPushButton *close);

private:
    void UpdateActions();
    void PasteActionExecute();
    void SaveActionExecute();

    QString m_registryKey;
    QString m_valueName;
    QString m_savedMessage;
    QPlainTextEdit *m_ticket = nullptr;
    QPushButton *m_paste = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace korv
