#pragma once

#include "ROTransportErrors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace korv {

// One synchronous HTTP POST at a time over libcurl. Keeps its connection
// open between posts to the same server. Certificates are verified for https;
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

    QByteArray UserAgent() const { return m_userAgent; }
    void SetUserAgent(const QByteArray &userAgent) { m_userAgent = userAgent; }
    int ConnectTimeoutSeconds() const { return m_connectTimeout; }
    void SetConnectTimeoutSeconds(int seconds) { m_connectTimeout = seconds; }
    // A transfer that stalls (no byte either way) this long is abandoned.
    int StallTimeoutSeconds() const { return m_stallTimeout; }
    void SetStallTimeoutSeconds(int seconds) { m_stallTimeout = seconds; }

    // Raises EROTransportError with what went wrong and where; any HTTP status is
    // a reply, not an error.
    Reply Post(const QString &url, const QByteArray &body,
               const QList<QPair<QByteArray, QByteArray>> &headers);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QByteArray m_userAgent;
    int m_connectTimeout = 30;
    int m_stallTimeout = 300;
};

} // namespace korv
