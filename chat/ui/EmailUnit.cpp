/*
 * Checks the address and the question, then sends the mail from the button's handler, with the
 * fields disabled until SendChatMail returns or throws. A refused entry or a failed sending leaves
 * the dialog open with its text, and a sent mail closes it through accept.
 */
#include "EmailUnit.h"

#include "ChatMail.h"
#include "ChatSettings.h"
#include "ui_EmailUnit.h"
#include "widgets/MessageBox.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace korv::chat {

TEmailForm::TEmailForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TEmailForm>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->EmailRzEdit->installEventFilter(this);
    connect(ui->SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
}

TEmailForm::~TEmailForm() = default;

bool TEmailForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the address field moves on to the question. Returning true swallows the key;
    // otherwise the dialog could take it as a press of its default button.
    if (watched == ui->EmailRzEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui->MessageRzMemo->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TEmailForm::SendButtonClick()
{
    const QString address = ui->EmailRzEdit->text().trimmed();
    // Both checks come before anything is disabled, so their early returns have nothing to
    // restore.
    if (!address.contains(u'@') || !IsAcceptableAddress(address)) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("Please specify your email address."), this);
        return false;
    }
    if (ui->MessageRzMemo->toPlainText().trimmed().isEmpty()) {
        ShowMessageBox(MessageKind::Warning, QStringLiteral("Please specify your question or concern."), this);
        return false;
    }
    TChatMail mail;
    mail.Server = TChatSettings::Installation(QString::fromUtf16(SMTPServerSetting));
    mail.Sender = address;
    mail.Recipients = TChatSettings::Installation(QString::fromUtf16(SupportRecipientsSetting));
    mail.Subject = QStringLiteral("Parlo Question");
    mail.Body = ui->MessageRzMemo->toPlainText();

    ui->EmailRzEdit->setEnabled(false);
    ui->MessageRzMemo->setEnabled(false);
    ui->SendPanel->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ui->StatusBar->showMessage(QStringLiteral("Sending Please Wait...."));
    // Lets the disabled fields and the status text be painted before the sending starts. The
    // fields are disabled first, because this call also handles waiting input.
    QCoreApplication::processEvents();
    QString failure;
    try {
        SendChatMail(mail);
    } catch (const Exception &error) {
        // Only kept here and shown further down, once the cursor and the fields are back, so that
        // the error box does not open under the wait cursor.
        failure = error.Message();
    }
    QGuiApplication::restoreOverrideCursor();
    ui->EmailRzEdit->setEnabled(true);
    ui->MessageRzMemo->setEnabled(true);
    ui->SendPanel->setEnabled(true);
    ui->StatusBar->clearMessage();
    if (!failure.isEmpty()) {
        // The question stays in the form for another try.
        ShowMessageBox(MessageKind::Error, failure, this);
        return false;
    }
    ShowMessageBox(MessageKind::Information, QStringLiteral("Your message was sent successfully."), this);
    accept();
    return true;
}

} // namespace korv::chat
