#include "ROHTTPClient.h"

#include <curl/curl.h>

#include <cstring>

namespace korv {

namespace {

void InitCurlOnce()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw EROTransportError(QStringLiteral("HTTP support could not be initialised"));
}

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *reply = static_cast<TROHTTPClient::Reply *>(user);
    reply->Body.append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

struct TROHTTPClient::Handle {
    CURL *curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

TROHTTPClient::TROHTTPClient() = default;
TROHTTPClient::~TROHTTPClient() = default;

TROHTTPClient::Reply TROHTTPClient::Post(const QString &url, const QByteArray &body,
                                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    InitCurlOnce();
    if (!m_handle) {
        auto handle = std::make_unique<Handle>();
        handle->curl = curl_easy_init();
        if (!handle->curl)
            throw EROTransportError(QStringLiteral("HTTP support could not be initialised"));
        m_handle = std::move(handle);
    }
    CURL *curl = m_handle->curl;
    // Keep the connection cache, drop every option of the previous post.
    curl_easy_reset(curl);

    const QByteArray target = url.toUtf8();
    Reply reply;
    curl_slist *list = nullptr;
    for (const auto &header : headers)
        list = curl_slist_append(list, (header.first + ": " + header.second).constData());
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curl_slist_append(list, "Expect:");

    m_handle->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->error);
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_stallTimeout));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);

    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(list);
    if (rc != CURLE_OK) {
        const QString detail = m_handle->error[0] ? QString::fromUtf8(m_handle->error)
                                                  : QString::fromUtf8(curl_easy_strerror(rc));
        // A failed transfer may leave a half-used connection behind.
        m_handle.reset();
        throw EROTransportError(QStringLiteral("HTTP request to %1 failed: %2").arg(url, detail));
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    const char *contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        reply.ContentType = QByteArray(contentType);
    return reply;
}

} // namespace korv
