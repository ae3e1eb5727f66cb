/*
 * Runs blocking HTTP posts and downloads on one libcurl handle that is reused while requests
 * succeed. Each request resets the handle's options, sets the common ones and its own, then lets
 * curl_easy_perform call back into the static functions here with a state struct on the caller's
 * stack. A callback can stop a transfer only by its return value, so it first notes the reason in
 * that struct, and the request turns the note into the text of the exception afterwards. A failed
 * transfer discards the handle, and EnsureHandle makes a new one for the next request.
 */
#include "ROHTTPClient.h"

#include "AtomicFile.h"
#include "BlockingCall.h"
#include "TransferDeadline.h"
#include "TransferFailure.h"

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace korv {

namespace {

void InitCurlOnce()
{
    // The static runs curl_global_init a single time, even with several threads arriving together.
    // A failure is remembered too, so later calls throw again without another attempt.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw EROTransportError(QStringLiteral("HTTP support could not be initialised"));
}

struct PostState {
    TROHTTPClient::Reply *reply = nullptr;
    qsizetype maxSize = 0;
    bool tooLarge = false;
};

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<PostState *>(user);
    const qsizetype bytes = qsizetype(size * count);
    // Subtracting from the limit avoids the overflow that adding to the size could bring. With a
    // limit of 100 and 90 bytes held, a block of 10 fits and one of 11 is refused whole. Returning
    // 0 makes curl fail with a general write error, so tooLarge keeps the real reason.
    if (bytes > state->maxSize - state->reply->Body.size()) {
        state->tooLarge = true;
        return 0;
    }
    state->reply->Body.append(data, bytes);
    return size * count;
}

// The header lines an exchange may bring, trailers after a chunked body
// included: as much as curl takes of an answer's headers. curl bounds those
// itself, but keeps every trailer line.
constexpr qsizetype MaxHeaderBytes = 300 * 1024;

// Counts the Content-Length headers of the answer (the last one's, after
// any interim "100 Continue"): with two, which length is true cannot be
// told, so such an answer is refused. Counts the bytes of all header lines
// too, which no status line sets back.
struct HeaderCheck {
    int contentLengths = 0;
    bool duplicateLength = false;
    qsizetype bytes = 0;
    bool tooLarge = false;
};

size_t CheckHeader(char *data, size_t size, size_t count, void *user)
{
    auto *check = static_cast<HeaderCheck *>(user);
    const QByteArrayView line(data, qsizetype(size * count));
    check->bytes += line.size();
    if (check->bytes > MaxHeaderBytes) {
        check->tooLarge = true;
        return 0;
    }
    // libcurl hands over one complete header line per call. A status line starts a new answer, so
    // the length count begins again there. "Content-Length:" is 15 characters, hence the
    // comparison of the first 15 in any letter case; the second such line within one answer stops
    // the transfer, even if both give the same length.
    if (line.startsWith("HTTP/"))
        check->contentLengths = 0;
    else if (line.size() > 15 && QByteArrayView(line.first(15)).compare("Content-Length:", Qt::CaseInsensitive) == 0
             && ++check->contentLengths > 1) {
        check->duplicateLength = true;
        return 0;
    }
    return size * count;
}

// A post breaks off once its caller no longer waits for it (a cancelled
// search's query): libcurl asks at least once a second, also while nothing
// arrives.
// A post gives up when its caller no longer waits, or its worker thread
// has been asked to end.
int PostProgress(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero result ends the transfer. Post has no sentence of its own for this case, so it is
    // worded by TransferFailureSentence.
    return BlockingCall::Abandoned() || QThread::currentThread()->isInterruptionRequested() ? 1 : 0;
}

const QString DuplicateLengthDetail = QStringLiteral("it has more than one Content-Length header");
const QString HeadersTooLargeDetail =
    QStringLiteral("its header and trailer lines take more than %1 bytes").arg(MaxHeaderBytes);

} // namespace

// Owns the curl handle together with the error buffer that curl writes into. The buffer must stay
// at one address as long as the handle uses it, which is why both live in one heap object; moving
// the unique_ptr does not move them.
struct TROHTTPClient::Handle {
    CURL *curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// Handle type, which the header just declares.
TROHTTPClient::TROHTTPClient() = default;
TROHTTPClient::~TROHTTPClient() = default;

TROHTTPClient::Reply TROHTTPClient::Post(const QString &url, const QByteArray &body,
                                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    EnsureHandle();
    CURL *curl = m_handle->curl;
    // Keep the connection cache, drop every option of the previous post.
    curl_easy_reset(curl);

    const QByteArray target = url.toUtf8();
    Reply reply;
    PostState state{&reply, m_maxReplySize};
    curl_slist *list = nullptr;
    // curl_slist_append copies the text, so the temporary string may go at the end of the
    // statement.
    for (const auto &header : headers)
        list = curl_slist_append(list, (header.first + ": " + header.second).constData());
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curl_slist_append(list, "Expect:");

    SetCommonOptions(target, list);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the body, so the body must stay unchanged until
    // the transfer ends. The explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    HeaderCheck headerCheck;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CheckHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headerCheck);
    // An announced length past the limit is refused before the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxReplySize));
    // Zero or less sets no call time-out. The default of 600 seconds becomes 600000 ms.
    if (m_callTimeout > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_callTimeout) * 1000);
    // Progress callbacks are off by default; without this line PostProgress would not run and a
    // post could not be broken off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &PostProgress);

    QElapsedTimer clock;
    clock.start();
    const CURLcode rc = curl_easy_perform(curl);
    // The handle refers to this list rather than to a copy, so it can be freed only after the
    // transfer. The pointer left in the handle is dropped by the reset that opens the next
    // request.
    curl_slist_free_all(list);
    if (rc != CURLE_OK) {
        const TTransferPeer peer{m_serviceName, TTransferPeer::AddressOf(QUrl(url))};
        QString sentence;
        // The notes of the callbacks are tested before the curl code, because a callback that
        // stops the transfer gives just a general code. The size limit has two sources: WriteBody
        // while data arrives, and curl itself for an announced length.
        if (headerCheck.duplicateLength)
            sentence = UnusableAnswerSentence(peer, DuplicateLengthDetail);
        else if (headerCheck.tooLarge)
            sentence = UnusableAnswerSentence(peer, HeadersTooLargeDetail);
        else if (state.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            sentence = UnusableAnswerSentence(peer, QStringLiteral("it is larger than the limit of %1 bytes")
                                                        .arg(m_maxReplySize));
        // The stall limit times out too; only the call time-out takes this long.
        else if (rc == CURLE_OPERATION_TIMEDOUT && DeadlineReached(clock, m_callTimeout))
            sentence = NoAnswerInTimeSentence(peer, m_callTimeout);
        else
            sentence = TransferFailureSentence(peer, rc, QString::fromUtf8(m_handle->error), HadConnection(curl));
        // A failed transfer may leave a half-used connection behind.
        m_handle.reset();
        // The sentence has to be complete before the handle goes, since it uses the error buffer
        // and the connection details held there.
        throw EROTransportError(sentence);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    const char *contentType = nullptr;
    // The string belongs to the curl handle and is null when the answer had no such header, hence
    // the test and the copy.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        reply.ContentType = QByteArray(contentType);
    return reply;
}

// What every request sets: address, headers, timeouts and verified TLS;
// only http and https are followed.
void TROHTTPClient::SetCommonOptions(const QByteArray &address, curl_slist *headers)
{
    CURL *curl = m_handle->curl;
    // curl may leave the buffer untouched when it has no text for a failure, so old text must not
    // remain in it.
    m_handle->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->error);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
    // Fewer than 1 byte a second over the stall time counts as a stall. curl reports it with the
    // same code as an overall time-out, so both request methods consult a clock to tell them
    // apart.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_stallTimeout));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_trustedCertificates.isEmpty()) {
        m_trustedCertificatesPath = QFile::encodeName(m_trustedCertificates);
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_trustedCertificatesPath.constData());
        // Clearing the certificate directory matters as much as setting the file: a default
        // directory would otherwise still add its authorities.
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }
}

void TROHTTPClient::EnsureHandle()
{
    InitCurlOnce();
    if (m_handle)
        return;
    // The new handle is stored only once curl_easy_init has succeeded, so a non-null m_handle
    // always has a usable curl pointer.
    auto handle = std::make_unique<Handle>();
    handle->curl = curl_easy_init();
    if (!handle->curl)
        throw EROTransportError(QStringLiteral("HTTP support could not be initialised"));
    m_handle = std::move(handle);
}

namespace {

// Shared by the two download callbacks and Download itself. The aborted pointer leads to the
// client's own flag, so an Abort made inside an event is seen here. received counts just the
// blocks for which WriteAll succeeded.
struct DownloadState {
    CURL *curl = nullptr;
    QIODevice *target = nullptr;
    const TROHTTPClient::DownloadEvents *events = nullptr;
    const bool *aborted = nullptr;
    qint64 maxBytes = 0;
    TLowSpeedWindow *lowSpeed = nullptr;
    bool tooSlow = false;
    bool begun = false;
    bool writeFailed = false;
    bool tooLarge = false;
    qint64 received = 0;

    // Fires Begin at most once, at the first block of the body or, for an answer without one,
    // after the transfer. curl gives -1 for an unknown length, which is passed on as 0.
    void EnsureBegun()
    {
        if (begun)
            return;
        begun = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (events->Begin)
            events->Begin(length > 0 ? qint64(length) : 0);
    }
};

size_t WriteToTarget(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<DownloadState *>(user);
    if (*state->aborted)
        return 0;
    state->EnsureBegun();
    const qint64 bytes = qint64(size * count);
    // With a limit of 1000 and 900 bytes received, a block of 100 is written and one of 101 is
    // refused without writing part of it. A limit of 0 skips the test.
    if (state->maxBytes > 0 && bytes > state->maxBytes - state->received) {
        state->tooLarge = true;
        return 0;
    }
    if (!WriteAll(*state->target, data, bytes)) {
        state->writeFailed = true;
        return 0;
    }
    state->received += bytes;
    return size * count;
}

int DownloadProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *state = static_cast<DownloadState *>(user);
    if (*state->aborted)
        return 1;
    // The window is given the running total, not the size of the last block, and is fed even while
    // nothing arrives, so that silence counts as slowness.
    if (!state->lowSpeed->Note(state->received)) {
        state->tooSlow = true;
        return 1;
    }
    if (state->begun && state->events->Work)
        state->events->Work(state->received);
    // Read again because Work may just have called Abort.
    return *state->aborted ? 1 : 0;
}

} // namespace

TROHTTPClient::DownloadReply TROHTTPClient::Download(const QString &url, QIODevice &target,
                                                     const QList<QPair<QByteArray, QByteArray>> &headers,
                                                     const DownloadEvents &events, const DownloadLimits &limits)
{
    EnsureHandle();
    CURL *curl = m_handle->curl;
    curl_easy_reset(curl);

    const QByteArray address = url.toUtf8();
    curl_slist *list = nullptr;
    for (const auto &header : headers)
        list = curl_slist_append(list, (header.first + ": " + header.second).constData());

    // Clears an Abort left from earlier, so one made before this call has no effect on it.
    m_aborted = false;
    DownloadState state;
    state.curl = curl;
    state.target = &target;
    state.events = &events;
    state.aborted = &m_aborted;
    state.maxBytes = limits.MaxBytes;
    // The low-speed limit is our own (curl's is left at the stall limit).
    TLowSpeedWindow lowSpeed(limits.LowSpeedBytesPerSecond, limits.LowSpeedSeconds);
    state.lowSpeed = &lowSpeed;
    HeaderCheck headerCheck;

    SetCommonOptions(address, list);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CheckHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headerCheck);
    // A valid clock from the caller keeps its start, so several downloads can share one deadline.
    // The same clock later tells the deadline from a stall.
    QElapsedTimer clock = limits.DeadlineClock;
    if (!clock.isValid())
        clock.start();
    if (limits.DeadlineSeconds > 0) {
        // With a deadline of 60 seconds and 45 already gone, curl gets 15000 ms. A deadline
        // already passed gives 1 ms, because 0 would mean no time-out to curl.
        const qint64 left = qint64(limits.DeadlineSeconds) * 1000 - clock.elapsed();
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(qMax<qint64>(1, left)));
    }
    // An announced length past the limit is refused before the body comes.
    if (limits.MaxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.MaxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToTarget);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &DownloadProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    // The destructor does the closing work on both return and throw. It clears m_downloading
    // before End runs, so End sees the download as over. End must not throw: an exception leaving
    // a destructor ends the program.
    struct Finish {
        TROHTTPClient *client;
        curl_slist *list;
        const DownloadEvents &events;
        ~Finish()
        {
            curl_slist_free_all(list);
            client->m_downloading = false;
            if (events.End)
                events.End();
        }
    } finish{this, list, events};
    m_downloading = true;

    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        const TTransferPeer peer{m_serviceName, TTransferPeer::AddressOf(QUrl(url))};
        QString detail;
        const bool tooLarge = state.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
        // The first matching reason wins, and an abort by the caller comes before the others. It
        // also keeps the exception a plain EROTransportError below, even if the size limit was hit
        // as well.
        if (m_aborted)
            detail = QStringLiteral("the transfer was broken off");
        else if (headerCheck.duplicateLength)
            detail = QStringLiteral("the answer has more than one Content-Length header");
        else if (headerCheck.tooLarge)
            detail = QStringLiteral("the answer's header and trailer lines take more than %1 bytes").arg(MaxHeaderBytes);
        else if (state.tooSlow)
            detail = QStringLiteral("less than %1 bytes a second arrived over the last %2 seconds")
                         .arg(limits.LowSpeedBytesPerSecond)
                         .arg(limits.LowSpeedSeconds);
        else if (tooLarge)
            detail = QStringLiteral("the file is larger than the limit of %1 bytes").arg(limits.MaxBytes);
        // The stall limit times out too; only the deadline takes this long.
        else if (rc == CURLE_OPERATION_TIMEDOUT && DeadlineReached(clock, limits.DeadlineSeconds))
            detail = QStringLiteral("it was not complete within %1 seconds").arg(limits.DeadlineSeconds);
        else if (state.writeFailed)
            detail = QStringLiteral("the file could not be written (%1)").arg(target.errorString());
        // Both values go into one arg call, which fills the places in a single pass. With chained
        // calls, a "%2F" in the address would be taken for the place of the second value.
        const QString message =
            detail.isEmpty()
                ? QStringLiteral("The download of %1 failed. %2")
                      .arg(url, TransferFailureSentence(peer, rc, QString::fromUtf8(m_handle->error), HadConnection(curl)))
                : QStringLiteral("The download of %1 failed: %2.").arg(url, detail);
        m_handle.reset();
        if (tooLarge && !m_aborted)
            throw ERODownloadTooLarge(message);
        throw EROTransportError(message);
    }
    // An answer without a body never reaches WriteToTarget, so Begin is fired here for it;
    // otherwise this does nothing.
    state.EnsureBegun();
    DownloadReply reply;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        reply.ContentLength = qint64(length);
    reply.Received = state.received;
    // Since following redirects is not switched on, curl only reports where it would have gone.
    // The string belongs to the handle and is therefore copied.
    char *redirect = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
        reply.RedirectUrl = QString::fromUtf8(redirect);
    return reply;
}

} // namespace korv
