#pragma once

// A failed transfer (HTTP or SMTP, through libcurl) said as a sentence a
// user understands: which service, where it was sought, what went wrong in
// plain words and what to do, with libcurl's own words after it in brackets
// only where no plain sentence fits.

#include <QString>
#include <QUrl>

namespace korv {

// Who was called and where, as the sentences name them.
struct TTransferPeer {
    QString Service;  // "the chat service"; "the server" when empty
    QString Address;  // "127.0.0.1:8099"

    // The address of a URL as host:port, with its scheme's port when it
    // names none.
    static QString AddressOf(const QUrl &url);
};

// The sentence for a failure that libcurl reported with the code (a
// CURLcode) and its error text. `connected` tells a time-out that ended the
// wait for an answer from one that ended the wait for a connection; a
// protocol's refusal (an SMTP reply code in the text) is told as one.
QString TransferFailureSentence(const TTransferPeer &peer, int curlCode, const QString &curlText, bool connected);

// Whether the failed transfer of the libcurl handle (a CURL *) had its
// connection, so that a time-out ended the wait for an answer.
bool HadConnection(void *curlHandle);

// The sentence for an answer that arrived but cannot be taken, for the
// reason given ("it is larger than the limit of 100000 bytes").
QString UnusableAnswerSentence(const TTransferPeer &peer, const QString &reason);

// The sentence for an answer that did not come whole within the time.
QString NoAnswerInTimeSentence(const TTransferPeer &peer, int seconds);

} // namespace korv
