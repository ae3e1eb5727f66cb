#pragma once

#include "ROLimits.h"
#include "ROTransportErrors.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
struct curl_slist;

namespace korv {

// One synchronous HTTP request at a time over libcurl: a POST of a body, or
// a GET into a file with progress. Keeps its connection open between
// requests to the same server. Certificates are verified for https;
// only http and https are allowed, and redirects are not followed (a request
// body is never sent on to another address).
class TROHTTPClient {
public:
    struct Reply {
        long Status = 0;
        QByteArray ContentType;
        QByteArray Body;
    };

    TROHTTPClient();
    ~TROHTTPClient();
    TROHTTPClient(const TROHTTPClient &) = delete;
    TROHTTPClient &operator=(const TROHTTPClient &) = delete;

    // How failures name the peer in their sentences ("the chat service");
    // "the server" when none is set.
    const QString &ServiceName() const { return m_serviceName; }
    void SetServiceName(const QString &name) { m_serviceName = name; }
    QByteArray UserAgent() const { return m_userAgent; }
    void SetUserAgent(const QByteArray &userAgent) { m_userAgent = userAgent; }
    int ConnectTimeoutSeconds() const { return m_connectTimeout; }
    void SetConnectTimeoutSeconds(int seconds) { m_connectTimeout = seconds; }
    // A transfer that stalls (no byte either way) this long is abandoned.
    int StallTimeoutSeconds() const { return m_stallTimeout; }
    void SetStallTimeoutSeconds(int seconds) { m_stallTimeout = seconds; }
    // A post whose whole answer has not arrived this long after it began is
    // abandoned, however steadily bytes trickle in.
    int CallTimeoutSeconds() const { return m_callTimeout; }
    void SetCallTimeoutSeconds(int seconds) { m_callTimeout = seconds; }
    // A post whose answer grows past this many bytes is abandoned.
    qsizetype MaxReplySize() const { return m_maxReplySize; }
    void SetMaxReplySize(qsizetype bytes) { m_maxReplySize = bytes; }
    // With a file, https trusts only the certificates in it (a pinned
    // certificate) instead of the system's authorities. Set it before the
    // first request of the client.
    const QString &TrustedCertificateFile() const { return m_trustedCertificates; }
    void SetTrustedCertificateFile(const QString &fileName) { m_trustedCertificates = fileName; }

    // Raises EROTransportError with a sentence for the user that names the
    // service and its address and says what went wrong (an answer too large
    // or too slow, or one with two lengths, included); any HTTP status is a
    // reply, not an error.
    Reply Post(const QString &url, const QByteArray &body,
               const QList<QPair<QByteArray, QByteArray>> &headers);

    // What a download reports while it runs, on the calling thread:
    // Begin once the reply's headers are in, with the length the server
    // announced (0 when it announced none); Work with the bytes received so
    // far, from libcurl's progress callback, which also runs about once a
    // second while nothing arrives (so a window can be kept alive there);
    // End when the transfer is over, whether it succeeded or not.
    struct DownloadEvents {
        std::function<void(qint64 total)> Begin;
        std::function<void(qint64 received)> Work;
        std::function<void()> End;
    };
    // What bounds one download; 0 leaves a bound off (the client's stall
    // limit then stands for the low-speed limit).
    struct DownloadLimits {
        qint64 MaxBytes = 0;             // a body larger than this is abandoned
        int DeadlineSeconds = 0;         // the whole transfer, however steadily bytes arrive
        int LowSpeedBytesPerSecond = 0;  // slower than this on average ...
        int LowSpeedSeconds = 0;         // ... over the last this long is abandoned
        // When valid, the deadline counts from this clock rather than from
        // the call (a download that goes on through redirects).
        QElapsedTimer DeadlineClock;
    };
    struct DownloadReply {
        long Status = 0;
        qint64 Received = 0;       // bytes written to the target
        qint64 ContentLength = -1; // as announced; -1 when none was
        QString RedirectUrl;       // where a redirect points (not followed)
    };

    // GETs the address into the target (the body whatever the status). The
    // call time-out and the reply size limit of posts do not apply: a
    // download may be large and slow, and is bounded by its own limits.
    // Raises EROTransportError when the transfer fails, runs past a limit
    // (ERODownloadTooLarge for the size), the target cannot be written or
    // Abort was called during it; the target then holds what arrived before.
    DownloadReply Download(const QString &url, QIODevice &target,
                           const QList<QPair<QByteArray, QByteArray>> &headers, const DownloadEvents &events,
                           const DownloadLimits &limits);
    DownloadReply Download(const QString &url, QIODevice &target,
                           const QList<QPair<QByteArray, QByteArray>> &headers, const DownloadEvents &events)
    {
        return Download(url, target, headers, events, DownloadLimits());
    }
    // Breaks off a running download at its next callback (callable from
    // within the events).
    void Abort() { m_aborted = true; }
    bool Downloading() const { return m_downloading; }

private:
    struct Handle;
    void EnsureHandle();
    void SetCommonOptions(const QByteArray &address, curl_slist *headers);

    std::unique_ptr<Handle> m_handle;
    QString m_serviceName;
    QByteArray m_userAgent;
    QString m_trustedCertificates;
    QByteArray m_trustedCertificatesPath;
    int m_connectTimeout = 30;
    int m_stallTimeout = 300;
    int m_callTimeout = 600;
    qsizetype m_maxReplySize = MaxMessageSize;
    bool m_aborted = false;
    bool m_downloading = false;
};

} // namespace korv
