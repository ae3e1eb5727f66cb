#pragma once

#include "ROHTTPClient.h"
#include "ROStreamChannel.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace korv {

// The HTTP channel: one synchronous POST per dispatch to TargetURL (libcurl;
// certificates verified for https). The reply body is read as a message
// whatever the HTTP status, because servers answer faults with an error
// status; only a body that is no message is a transport error.
class TROWinInetHTTPChannel : public TROStreamChannel {
public:
    TROWinInetHTTPChannel();
    ~TROWinInetHTTPChannel() override;

    const QString &TargetURL() const { return m_targetURL; }
    void SetTargetURL(const QString &url) { m_targetURL = url; }

    QByteArray UserAgent() const { return m_client.UserAgent(); }
    void SetUserAgent(const QByteArray &userAgent) { m_client.SetUserAgent(userAgent); }
    TROHTTPClient &Client() { return m_client; }

    // Extra request headers (the SOAP message sets SOAPAction here). Setting
    // a header again replaces its value.
    void SetHeaders(const QByteArray &name, const QByteArray &value);
    QByteArray Header(const QByteArray &name) const;

    // Status of the last reply (0 before the first).
    long LastStatus() const { return m_lastStatus; }

protected:
    void IntDispatch(const QByteArray &request, TROMessage &message) override;

private:
    TROHTTPClient m_client;
    QString m_targetURL;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    long m_lastStatus = 0;
};

} // namespace korv
