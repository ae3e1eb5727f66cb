/*
 * Sends one serialized request as an HTTP POST and reads the reply body back into the message it
 * was given. The extra headers and the target URL persist from one dispatch to the next, so the
 * URL has to be set before the first one. A reply without a usable message ends in an exception,
 * while the HTTP status stays readable afterwards.
 */
#include "ROWinInetHTTPChannel.h"

#include "ROMessage.h"
#include "ROSOAPMessage.h"

namespace korv {

TROWinInetHTTPChannel::TROWinInetHTTPChannel()
{
    m_client.SetUserAgent(QByteArrayLiteral("RemObjects SDK"));
}

TROWinInetHTTPChannel::~TROWinInetHTTPChannel() = default;

void TROWinInetHTTPChannel::SetHeaders(const QByteArray &name, const QByteArray &value)
{
    // Names match without regard to case, so setting "soapaction" after "SOAPAction" replaces the
    // value and keeps the first spelling.
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

QByteArray TROWinInetHTTPChannel::Header(const QByteArray &name) const
{
    for (const auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void TROWinInetHTTPChannel::IntDispatch(const QByteArray &request, TROMessage &message)
{
    if (m_targetURL.trimmed().isEmpty())
        throw EROTransportError(QStringLiteral("HTTP channel: no target URL"));
    // Work on a copy, so that the Content-Type added for this message does not pile up in
    // m_headers.
    auto headers = m_headers;
    const bool soap = dynamic_cast<TROSOAPMessage *>(&message) != nullptr;
    headers.append({QByteArrayLiteral("Content-Type"),
                    soap ? QByteArrayLiteral("text/xml; charset=utf-8")
                         : QByteArrayLiteral("application/octet-stream")});

    // If Post throws, the status reads 0 rather than that of an earlier reply.
    m_lastStatus = 0;
    const TROHTTPClient::Reply reply = m_client.Post(m_targetURL, request, headers);
    m_lastStatus = reply.Status;
    if (reply.Body.isEmpty())
        throw EROTransportError(QStringLiteral("HTTP channel: %1 answered with status %2 and no message")
                                    .arg(m_targetURL)
                                    .arg(reply.Status));
    try {
        message.ReadFromStream(reply.Body);
    } catch (const EROStreamError &error) {
        // With status 200 the stream error passes on unchanged; with 502 the same error becomes a
        // transport error naming the status.
        if (reply.Status >= 200 && reply.Status < 300)
            throw;
        // An error page of a server or proxy rather than a message.
        throw EROTransportError(QStringLiteral("HTTP channel: %1 answered with status %2 and no message (%3)")
                                    .arg(m_targetURL)
                                    .arg(reply.Status)
                                    .arg(error.Message()));
    }
}

} // namespace korv
