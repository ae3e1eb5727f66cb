/*
 * Fills the about box once, in the constructor, from the version macro, the current date and an
 * installation setting that holds the link's address. A click on the link label comes in through
 * the event filter. DrennikLinkLblClick then reads the address again and hands it to a temporary
 * TSFRichEdit, which decides whether it is opened.
 */
#include "About.h"

#include "ChatImages.h"
#include "ChatLog.h"
#include "ChatSettings.h"
#include "SFRichEdit.h"
#include "ui_About.h"

#include <QDate>
#include <QEvent>

namespace korv::chat {

QString GetFileVersionText()
{
    return QStringLiteral(PARLOCHAT_VERSION);
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutForm>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf16(ProgramTitle));
    ui->Picture->setPixmap(ChatImage(0).pixmap(64, 64));
    ui->ProductLabel->setText(QStringLiteral("Live Chat"));
    ui->AboutVersionLbl->setText(QStringLiteral("Version: ") + GetFileVersionText());
    ui->NoticeLabel->setText(QStringLiteral("Copyright \u00A9 Quellton, Inc. All rights reserved. %1")
                                 .arg(QDate::currentDate().year()));
    const QString url = TChatSettings::Installation(QString::fromUtf16(AboutURLSetting));
    // The label reads its text as rich text, so the address is escaped. The "#" is only a
    // placeholder that gives the look of a link, as the event filter handles the click. Without an
    // address the label stays blank.
    ui->DrennikLinkLbl->setText(url.isEmpty() ? QString() : QStringLiteral("<a href=\"#\">%1</a>").arg(url.toHtmlEscaped()));
    ui->DrennikLinkLbl->installEventFilter(this);
    ui->ContactMemo->setPlainText(QStringLiteral("Questions while no technician is online: use the e-mail form, "
                                                 "and a technician answers as soon as possible."));
    connect(ui->cxButton1, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutForm::~TAboutForm() = default;

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DrennikLinkLbl && event->type() == QEvent::MouseButtonRelease)
        DrennikLinkLblClick();
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::DrennikLinkLblClick()
{
    const QString url = TChatSettings::Installation(QString::fromUtf16(AboutURLSetting));
    // Through the same door as the conversation links: http and https only.
    TSFRichEdit opener;
    // An empty address gives no valid target there, so a click on the blank label opens nothing.
    opener.DoURLClick(url);
}

} // namespace korv::chat
