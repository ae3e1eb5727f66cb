#pragma once

// The question mail of the e-mail form: one SMTP send through libcurl,
// upgraded with STARTTLS when the server offers it.

#include "Exception.h"

#include <QString>
#include <QStringList>

namespace korv::chat {

class EChatMailError : public Exception {
public:
    using Exception::Exception;
};

struct TChatMail {
    QString Server;      // host[:port], port 25 when none
    QString Sender;      // the address the user typed
    QString Recipients;  // addresses separated by ";"
    QString Subject;
    QString Body;
};

// An address that can go into a mail header and an SMTP command: one "@",
// no blanks, line breaks, "<" or ">".
bool IsAcceptableAddress(const QString &address);
QStringList SplitRecipients(const QString &recipients);

// Sends the mail; raises EChatMailError saying what failed.
void SendChatMail(const TChatMail &mail);

} // namespace korv::chat
