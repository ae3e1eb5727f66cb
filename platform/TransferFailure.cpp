/*
 * Turns a libcurl failure, or an answer that came too late or cannot be used, into one English
 * sentence built from the peer's service and address. The main path takes the code, curl's text
 * and whether a connection was made, and tests for a mail server's refusal first, then for a TLS
 * failure, then for single codes. Nothing is kept between calls except a compiled pattern.
 * HadConnection reads a finished handle to supply the flag that tells the two kinds of time-out
 * apart.
 */
#include "TransferFailure.h"

#include <QRegularExpression>

#include <curl/curl.h>

namespace korv {

namespace {

// Never empty, which Named relies on when it changes the first character. Sentences that name the
// service in their middle use this form, with its small letter.
QString ServiceOf(const TTransferPeer &peer)
{
    return peer.Service.isEmpty() ? QStringLiteral("the server") : peer.Service;
}

// "The chat service at 127.0.0.1:8099", to begin a sentence.
QString Named(const TTransferPeer &peer)
{
    QString named = ServiceOf(peer);
    // Indexing is valid because ServiceOf puts "the server" in place of an empty name.
    named[0] = named[0].toUpper();
    return peer.Address.isEmpty() ? named : named + QStringLiteral(" at ") + peer.Address;
}

// Groups the codes that share the "No secure connection" sentence. A code left out here falls
// through to the switch in TransferFailureSentence, and at worst to its general sentence.
bool IsTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

QString TTransferPeer::AddressOf(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    const int port = url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0  ? 443
                              : url.scheme().compare(u"smtp", Qt::CaseInsensitive) == 0 ? 25
                                                                                         : 80);
    // QUrl returns an IPv6 host without its brackets. They are put back so that the port stays
    // distinct: "::1" with 8099 becomes "[::1]:8099".
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    // Without a host there is nothing to join a port to, so the URL itself is shown, less any user
    // name and password, since the result ends up in a message.
    return host.isEmpty() ? url.toString(QUrl::RemoveUserInfo) : QStringLiteral("%1:%2").arg(shownHost).arg(port);
}

QString TransferFailureSentence(const TTransferPeer &peer, int curlCode, const QString &curlText, bool connected)
{
    const auto code = static_cast<CURLcode>(curlCode);
    const QString named = Named(peer);
    // The transfer's own error text says more than the code's general description, which serves
    // only when that text is empty.
    const QString detail = curlText.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : curlText;
    // An SMTP server's refusal of the sender, a recipient or the mail.
    static const QRegularExpression smtpRefusal(QStringLiteral(R"(^(MAIL|RCPT|DATA) failed: (\d+))"));
    // Tested before the code, because the text tells which mail command was refused. "RCPT failed:
    // 550" captures "RCPT" and "550", and so reads as a recipient's address refused with answer
    // 550.
    if (const QRegularExpressionMatch refusal = smtpRefusal.match(detail); refusal.hasMatch()) {
        const QString step = refusal.captured(1) == u"MAIL" ? QStringLiteral("the sender's address")
                             : refusal.captured(1) == u"RCPT" ? QStringLiteral("a recipient's address")
                                                              : QStringLiteral("the mail");
        // One call with several arguments fills all places in a single pass, so a percent sign and
        // digit inside a name are not taken for a place. The longer sentences below do the same.
        return QStringLiteral("%1 refused %2 (it answered %3). Check the addresses, or ask the mail server's "
                              "administrator.")
            .arg(named, step, refusal.captured(2));
    }
    if (IsTlsFailure(code)) {
        // Certificate problems and a server without encryption get their own reasons; the
        // remaining TLS codes share the last one.
        const QString why = code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE
                                    || code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH
                                ? QStringLiteral("its certificate is not one this computer trusts")
                            : code == CURLE_USE_SSL_FAILED ? QStringLiteral("it does not offer encryption")
                                                           : QStringLiteral("the encryption could not be agreed");
        return QStringLiteral("No secure connection to %1 could be made: %2 (%3). Nothing was sent. Check the "
                              "address, or ask the service's administrator.")
            .arg(ServiceOf(peer) + (peer.Address.isEmpty() ? QString() : QStringLiteral(" at ") + peer.Address),
                 why, detail);
    }
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("%1 could not be reached: nothing answers there. Check that it runs and that its "
                              "address is right, then try again.")
            .arg(named);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("%1 could not be reached: no computer of that name is known. Check the address and "
                              "this computer's network connection, then try again.")
            .arg(named);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("%1 could not be reached: the proxy server's name is not known. Check the proxy "
                              "settings and the network connection.")
            .arg(named);
    case CURLE_OPERATION_TIMEDOUT:
        // The same code covers both waits, so only the caller's flag decides between them.
        return connected ? QStringLiteral("%1 stopped answering before its answer was complete. Try again later.")
                               .arg(named)
                         : QStringLiteral("%1 could not be reached: it did not answer the connection in time. Check "
                                          "this computer's network connection and the address, then try again.")
                               .arg(named);
    // However the connection was lost, the user can do the same thing about it, so these codes
    // share a sentence.
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("The connection to %1 broke off before its answer was complete. Try again.")
            .arg(ServiceOf(peer) + (peer.Address.isEmpty() ? QString() : QStringLiteral(" at ") + peer.Address));
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("The address of %1, \"%2\", cannot be used (%3).").arg(ServiceOf(peer), peer.Address,
                                                                                       detail);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("%1 refused the user name or password.").arg(named);
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("%1 answered in a way that cannot be read (%2).").arg(named, detail);
    default:
        return QStringLiteral("The exchange with %1 failed (%2). Try again.")
            .arg(ServiceOf(peer) + (peer.Address.isEmpty() ? QString() : QStringLiteral(" at ") + peer.Address),
                 detail);
    }
}

// Call this before the handle is cleaned up, as the figures are read from it. Either figure is
// enough: a reused connection may show no connect time, yet request bytes prove that it was there.
bool HadConnection(void *curlHandle)
{
    // curl_easy_getinfo writes through untyped pointers, so each type must match what its option
    // expects. Starting from zero makes a failed query count as no connection.
    long requestBytes = 0;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curlHandle, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(curlHandle, CURLINFO_CONNECT_TIME_T, &connectTime);
    return requestBytes > 0 || connectTime > 0;
}

QString UnusableAnswerSentence(const TTransferPeer &peer, const QString &reason)
{
    // The reason follows a colon and gets the full stop here, so it should start small and bring
    // no stop of its own.
    return QStringLiteral("%1 sent an answer that cannot be taken: %2.").arg(Named(peer), reason);
}

QString NoAnswerInTimeSentence(const TTransferPeer &peer, int seconds)
{
    return QStringLiteral("%1 did not send its whole answer within %2 seconds. Try again later.")
        .arg(Named(peer))
        .arg(seconds);
}

} // namespace korv
