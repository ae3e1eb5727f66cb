/*
 * Sends one plain-text question mail by SMTP through libcurl. SendChatMail() checks sender,
 * recipients and server first, because they go unencoded into headers, envelope and URL. It then
 * builds the whole message in memory, and libcurl pulls it piece by piece through ReadUpload().
 * The call blocks until the transfer ends or times out, and a refused input or failed transfer is
 * raised as EChatMailError.
 */
#include "ChatMail.h"

#include "TransferFailure.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace korv::chat {

namespace {

struct Upload {
    QByteArray data;
    qsizetype sent = 0;
};

// libcurl calls this until it returns 0, which marks the end of the message. With 100000 bytes and
// a 65536-byte buffer the calls return 65536, 34464 and 0.
size_t ReadUpload(char *buffer, size_t size, size_t count, void *context)
{
    auto *upload = static_cast<Upload *>(context);
    const size_t left = size_t(upload->data.size() - upload->sent);
    const size_t chunk = std::min(left, size * count);
    std::memcpy(buffer, upload->data.constData() + upload->sent, chunk);
    upload->sent += qsizetype(chunk);
    return chunk;
}

// Reduces every kind of line break to "\n" before expanding it. Expanding directly would turn an
// existing "\r\n" into "\r\r\n".
QByteArray CrLf(const QString &text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return normal.replace(u'\n', QStringLiteral("\r\n")).toUtf8();
}

// A line break in the text is below 0x20 and forces the Base64 form, so it cannot begin another
// header line. "é" becomes "=?UTF-8?B?w6k=?=".
QByteArray HeaderText(const QString &text)
{
    // Only printable ASCII goes into a header as it stands.
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    return plain ? text.toLatin1() : "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

} // namespace

// Tests just what would break a header or command, not whether the address is well formed
// otherwise or exists. An empty string fails on the "@" count.
bool IsAcceptableAddress(const QString &address)
{
    if (address.count(u'@') != 1 || address.startsWith(u'@') || address.endsWith(u'@'))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>')
            return false;
    }
    return true;
}

// " one ; ; two;" gives "one" and "two", so an empty list means that nothing but blanks and
// separators was configured.
QStringList SplitRecipients(const QString &recipients)
{
    QStringList list;
    for (const QString &part : recipients.split(u';', Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            list << address;
    }
    return list;
}

void SendChatMail(const TChatMail &mail)
{
    if (!IsAcceptableAddress(mail.Sender))
        throw EChatMailError(QStringLiteral("\"%1\" is not an e-mail address that can be used.").arg(mail.Sender));
    const QStringList recipients = SplitRecipients(mail.Recipients);
    if (recipients.isEmpty())
        throw EChatMailError(QStringLiteral("No support recipient is configured for the e-mail form."));
    // Every recipient is checked before a connection is made, so one bad entry stops the mail for
    // all of them.
    for (const QString &recipient : recipients) {
        if (!IsAcceptableAddress(recipient))
            throw EChatMailError(QStringLiteral("The support recipient \"%1\" is not an e-mail address.").arg(recipient));
    }
    const QString server = mail.Server.trimmed();
    if (server.isEmpty() || server.contains(u'/') || server.contains(u'@') || server.contains(u' '))
        throw EChatMailError(QStringLiteral("The mail server \"%1\" is not a host with an optional port.").arg(server));

    Upload upload;
    // The C locale keeps day and month names in English, as mail dates require. The fixed "+0000"
    // is right because the time is taken in UTC.
    upload.data = "Date: "
                  + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
                  + " +0000"
                  + "\r\nFrom: <" + mail.Sender.toUtf8() + ">\r\nTo: ";
    for (qsizetype i = 0; i < recipients.size(); ++i)
        upload.data += (i ? ", <" : "<") + recipients[i].toUtf8() + ">";
    upload.data += "\r\nSubject: " + HeaderText(mail.Subject)
                   + "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@parlochat>"
                   + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8"
                   + "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + CrLf(mail.Body) + "\r\n";

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw EChatMailError(QStringLiteral("The mail could not be prepared."));
    curl_slist *rcpt = nullptr;
    for (const QString &recipient : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + recipient.toUtf8() + ">").constData());
    // libcurl does not copy the recipient list, so this owner, like upload and error, has to
    // outlive curl_easy_perform().
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptOwner(rcpt, &curl_slist_free_all);

    const QByteArray url = "smtp://" + server.toUtf8();
    const QByteArray from = "<" + mail.Sender.toUtf8() + ">";
    char error[CURL_ERROR_SIZE] = {};
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 120L);
    // Keeps libcurl from using signals for its time-outs, which is needed in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        const TTransferPeer peer{QStringLiteral("the mail server"),
                                 TTransferPeer::AddressOf(QUrl(QString::fromUtf8(url)))};
        // HadConnection() is given the handle, so the sentence is built before curl_easy_cleanup
        // runs on leaving the function.
        throw EChatMailError(QStringLiteral("Your question could not be sent. ")
                             + TransferFailureSentence(peer, code, QString::fromUtf8(error), HadConnection(h)));
    }
}

} // namespace korv::chat
