/*
 * Writes a report into a folder of its own, zips it and puts the zip on an FTP server through
 * libcurl. SubmitNPDFile runs these steps in order and ends in Upload, which makes two exchanges
 * on one handle: a listing that shows whether the name is already there, then the transfer,
 * preceded by a delete if it is. The curl callbacks set flags in state shared with Upload, which
 * turns them into a false result or an exception. The commands sent collect in one list behind a
 * mutex.
 */
#include "uNPDUpload.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "TransferDeadline.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>

#include <curl/curl.h>
#include <zip.h>

#include <memory>

namespace korv {
namespace {

const QString DataDirectory = QStringLiteral("data.in");

QMutex &CommandsMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &Commands()
{
    static QStringList commands;
    return commands;
}

// Removes the folder on every way out.
class TTemporaryFolder {
public:
    // A new GUID names the folder, so uploads that overlap do not share files. When mkpath fails,
    // the throw leaves the object unconstructed and the destructor does not run.
    TTemporaryFolder() : m_path(IncludeTrailingPathDelimiter(GetTempDir()) + NewGuidString())
    {
        if (!QDir().mkpath(m_path))
            throw Exception(QStringLiteral("The folder \"%1\" could not be created.").arg(QDir::toNativeSeparators(m_path)));
    }
    ~TTemporaryFolder() { QDir(m_path).removeRecursively(); }
    TTemporaryFolder(const TTemporaryFolder &) = delete;
    TTemporaryFolder &operator=(const TTemporaryFolder &) = delete;
    QString File(const QString &name) const { return m_path + u'/' + name; }

private:
    QString m_path;
};

struct TCurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct TSlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

struct TListing {
    QByteArray bytes;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t CollectListing(char *data, size_t size, size_t count, void *target)
{
    auto *listing = static_cast<TListing *>(target);
    const qint64 more = qint64(size * count);
    // Subtracting from the limit avoids an overflowing sum: with a limit of 65536 and 65000 bytes
    // held, 536 more fit and 537 do not.
    if (more > listing->limit - listing->bytes.size()) {
        listing->tooLarge = true;
        // Taking 0 of the delivered bytes makes curl stop with a write error. IsFatal does not
        // hold that code, so Upload tests tooLarge before it.
        return 0;
    }
    listing->bytes.append(data, qsizetype(more));
    return size * count;
}

// Shared by both exchanges of one upload. cancelled stays set once the caller's callback has
// returned false, tooSlow once the low-speed window has refused.
struct TProgressState {
    const TNPDUploadProgress *progress = nullptr;
    TLowSpeedWindow lowSpeed;
    bool cancelled = false;
    bool tooSlow = false;
};

// A non-zero return makes curl abort the exchange. Received and sent bytes are added, so the
// listing and the transfer can be measured in the same way. An empty progress function is not
// called and cancels nothing.
int ReportProgress(void *user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto *state = static_cast<TProgressState *>(user);
    if (!state->lowSpeed.Note(qint64(received) + qint64(sent))) {
        state->tooSlow = true;
        return 1;
    }
    if (!state->cancelled && *state->progress && !(*state->progress)())
        state->cancelled = true;
    return state->cancelled ? 1 : 0;
}

size_t ReadUpload(char *buffer, size_t size, size_t count, void *source)
{
    return static_cast<QFile *>(source)->read(buffer, qint64(size * count));
}

// Records the commands sent, the password masked.
int TraceCommands(CURL *, curl_infotype type, char *data, size_t size, void *)
{
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    const QString text = QString::fromLatin1(data, qsizetype(size)).trimmed();
    QMutexLocker lock(&CommandsMutex());
    // The command word is kept and its argument masked: "PASS abc" is stored as "PASS ****".
    for (const char *secret : {"PASS ", "USER "}) {
        if (text.startsWith(QLatin1StringView(secret), Qt::CaseInsensitive)) {
            Commands() << QLatin1StringView(secret) + QStringLiteral("****");
            return 0;
        }
    }
    Commands() << text;
    return 0;
}

QString CurlMessage(const QString &server, CURLcode code, const char *detail)
{
    const QString reason = detail && *detail ? QString::fromLocal8Bit(detail) : QString::fromLatin1(curl_easy_strerror(code));
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The report server %1 refused the user name or password (%2).").arg(server, reason);
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("The report server %1 refused the folder \"%2\" (%3).").arg(server, DataDirectory, reason);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("The report server %1 could not be reached (%2).").arg(server, reason);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The report server %1 answered too slowly (%2).").arg(server, reason);
    default:
        return QStringLiteral("The report could not be uploaded to %1 (%2).").arg(server, reason);
    }
}

// Failures that end the upload at once, also while listing.
bool IsFatal(CURLcode code)
{
    // Any other code, such as that of a refused NLST, lets Upload go on as if the file were not
    // listed. In the transfer itself every code but CURLE_OK is a failure.
    return code == CURLE_LOGIN_DENIED || code == CURLE_REMOTE_ACCESS_DENIED || code == CURLE_COULDNT_RESOLVE_HOST ||
           code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_USE_SSL_FAILED ||
           code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR;
}

// A colon marks an IPv6 address, which a URL needs in brackets to set it apart from the port:
// "::1" becomes "[::1]", and "host" stays as it is.
QByteArray HostForUrl(const QString &host)
{
    return (host.contains(u':') ? u'[' + host + u']' : host).toUtf8();
}

// False when the progress callback broke the upload off.
bool Upload(const QString &zipPath, const TNPDFtpAccount &account, const TNPDUploadLimits &limits,
            const TNPDUploadProgress &progress)
{
    {
        // Locked in a block of its own, because TraceCommands takes the same non-recursive mutex
        // while curl_easy_perform runs and would wait forever if it were still held.
        QMutexLocker lock(&CommandsMutex());
        Commands().clear();
    }
    const QString name = QFileInfo(zipPath).fileName();
    const QByteArray hostPort = HostForUrl(account.Host) + ':' + QByteArray::number(account.Port);
    const QString server = QString::fromUtf8(hostPort);
    // The trailing slash makes the URL a directory, so the first exchange lists instead of
    // fetching a file.
    const QByteArray base = "ftp://" + hostPort + '/' + QUrl::toPercentEncoding(DataDirectory) + '/';
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw Exception(QStringLiteral("The report could not be uploaded (no FTP client)."));
    CURL *h = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray user = account.Username.toUtf8();
    const QByteArray password = account.Password.toUtf8();
    TProgressState state{&progress, TLowSpeedWindow(limits.LowSpeedBytesPerSecond, limits.LowSpeedSeconds)};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // A null port string selects passive mode; "-" selects active mode with the machine's default
    // address.
    curl_easy_setopt(h, CURLOPT_FTPPORT, account.Passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(limits.ConnectSeconds));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // curl calls the progress function only with NOPROGRESS switched off, and the debug function
    // below only with VERBOSE on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, TraceCommands);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);

    // The deadline holds for both exchanges together.
    QElapsedTimer clock;
    clock.start();
    const auto perform = [&] {
        // Each exchange gets what is left of the whole: with 600 seconds allowed and 4 used by the
        // listing, the transfer gets 596000 ms. At least 1 is passed, because 0 means no limit to
        // curl. A deadline of 0 or less sets no limit.
        if (limits.DeadlineSeconds > 0) {
            const qint64 left = qint64(limits.DeadlineSeconds) * 1000 - clock.elapsed();
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(qMax<qint64>(1, left)));
        }
        // The low-speed limit is our own: each exchange has a window of its own.
        state.lowSpeed.Restart();
        const CURLcode code = curl_easy_perform(h);
        // curl reports a connect time-out under the same code, so the clock decides whether the
        // deadline was the cause. Other time-outs are returned and worded by CurlMessage.
        if (code == CURLE_OPERATION_TIMEDOUT && DeadlineReached(clock, limits.DeadlineSeconds))
            throw Exception(QStringLiteral("The report server %1 did not take the report within %2 seconds.")
                                .arg(server)
                                .arg(limits.DeadlineSeconds));
        if (state.tooSlow)
            throw Exception(QStringLiteral("The report server %1 answered too slowly (less than %2 bytes a second "
                                           "over the last %3 seconds).")
                                .arg(server)
                                .arg(limits.LowSpeedBytesPerSecond)
                                .arg(limits.LowSpeedSeconds));
        return code;
    };

    // The old file of the same name, when the server lists it.
    TListing listing;
    listing.limit = limits.MaxListingBytes;
    const QByteArray nlst = "NLST " + name.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, base.constData());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nlst.constData());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectListing);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
    CURLcode code = perform();
    // The flags are tested before the code: an abort from a callback gives a code that IsFatal
    // does not hold, and the upload would otherwise go on.
    if (state.cancelled)
        return false;
    if (listing.tooLarge)
        throw Exception(QStringLiteral("The report server %1 sent a listing larger than the limit of %2 bytes.")
                            .arg(server)
                            .arg(limits.MaxListingBytes));
    if (IsFatal(code))
        throw Exception(CurlMessage(server, code, error));
    // A server may answer an unknown name with an error or with an empty list; both count as not
    // there, and no DELE is sent.
    const bool listed = code == CURLE_OK && !listing.bytes.trimmed().isEmpty();

    QFile zip(zipPath);
    if (!zip.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The report \"%1\" could not be read.").arg(QDir::toNativeSeparators(zipPath)));
    std::unique_ptr<curl_slist, TSlistDeleter> prequote;
    // The leading star tells curl to carry on when the command fails. curl_slist_append copies the
    // text, so the temporary may go.
    if (listed)
        prequote.reset(curl_slist_append(nullptr, ("*DELE " + name.toUtf8()).constData()));
    const QByteArray url = base + QUrl::toPercentEncoding(name);
    // Clears what a tolerated listing failure left, so that it is not given as the reason for a
    // failed transfer.
    error[0] = 0;
    // The handle is reused with its settings, so the NLST request must be taken back before the
    // transfer.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Prequote commands run after the change into the directory and before STOR, so the bare name
    // is looked up there.
    curl_easy_setopt(h, CURLOPT_PREQUOTE, prequote.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &zip);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(zip.size()));
    code = perform();
    if (state.cancelled)
        return false;
    if (code != CURLE_OK)
        throw Exception(CurlMessage(server, code, error));
    return true;
}

// The returned pointer closes the archive through zip_close, which for a changed archive is also
// the moment its contents are written.
std::unique_ptr<zip_t, int (*)(zip_t *)> OpenZip(const QString &zipPath, int flags)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), flags, &error);
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        const QString message = QString::fromLocal8Bit(zip_error_strerror(&detail));
        zip_error_fini(&detail);
        throw Exception(QStringLiteral("The zip file \"%1\" could not be opened (%2).")
                            .arg(QDir::toNativeSeparators(zipPath), message));
    }
    return {archive, zip_close};
}

} // namespace

// Writes host and port only on success. "[::1]:2121" gives "::1" and 2121, and "host" gives port
// 21. "::1" without brackets has more than one colon and is taken whole as the name. "host:" fails
// because its port is empty.
bool ParseNPDFtpHost(const QString &text, QString &host, int &port)
{
    const QString value = text.trimmed();
    QString name = value;
    int number = 21;
    if (value.startsWith(u'[')) {
        const qsizetype end = value.indexOf(u']');
        if (end < 0)
            return false;
        name = value.mid(1, end - 1);
        const QString rest = value.mid(end + 1);
        if (!rest.isEmpty()) {
            bool ok = false;
            number = rest.startsWith(u':') ? rest.mid(1).toInt(&ok) : 0;
            if (!ok)
                return false;
        }
    } else if (value.count(u':') == 1) {
        bool ok = false;
        name = value.section(u':', 0, 0);
        number = value.section(u':', 1).toInt(&ok);
        if (!ok)
            return false;
    }
    static const QString forbidden = QStringLiteral(" /\\@?#");
    for (QChar c : name)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    if (name.isEmpty() || number < 1 || number > 65535)
        return false;
    host = name;
    port = number;
    return true;
}

void ZipSingleFile(const QString &filePath, const QString &zipPath)
{
    auto archive = OpenZip(zipPath, ZIP_CREATE | ZIP_TRUNCATE);
    // The range from 0 with length -1 runs to the end of the file. libzip reads the file only in
    // zip_close, so it must still exist then.
    zip_source_t *source = zip_source_file(archive.get(), QFile::encodeName(filePath).constData(), 0, -1);
    const QByteArray entry = QFileInfo(filePath).fileName().toUtf8();
    if (!source || zip_file_add(archive.get(), entry.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // zip_file_add takes the source over only when it succeeds, so after a failure it is freed
        // here.
        if (source)
            zip_source_free(source);
        const QString message = QString::fromLocal8Bit(zip_strerror(archive.get()));
        zip_discard(archive.release());
        throw Exception(QStringLiteral("The report could not be zipped (%1).").arg(message));
    }
    // Released so that the result of zip_close can be tested, which the smart pointer would drop.
    // A failed zip_close leaves the archive open, so it is discarded once its message has been
    // read.
    zip_t *raw = archive.release();
    if (zip_close(raw) < 0) {
        const QString message = QString::fromLocal8Bit(zip_strerror(raw));
        zip_discard(raw);
        throw Exception(QStringLiteral("The report could not be zipped (%1).").arg(message));
    }
}

QStringList ZipEntryNames(const QString &zipPath)
{
    auto archive = OpenZip(zipPath, ZIP_RDONLY);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
    return names;
}

QByteArray ZipEntryContents(const QString &zipPath, const QString &name)
{
    auto archive = OpenZip(zipPath, ZIP_RDONLY);
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    if (zip_stat(archive.get(), entry.constData(), 0, &stat) < 0)
        throw Exception(QStringLiteral("The zip file holds no \"%1\".").arg(name));
    zip_file_t *file = zip_fopen(archive.get(), entry.constData(), 0);
    if (!file)
        throw Exception(QStringLiteral("The zip file holds no \"%1\".").arg(name));
    QByteArray contents(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, contents.data(), stat.size);
    zip_fclose(file);
    // A short read or -1 raises, so a partial entry is not returned.
    if (read != zip_int64_t(stat.size))
        throw Exception(QStringLiteral("The entry \"%1\" could not be read.").arg(name));
    return contents;
}

bool SubmitNPDFile(const QString &fileName, const QByteArray &bytes, const TNPDFtpAccount &account,
                   const TNPDUploadLimits &limits, const TNPDUploadProgress &progress)
{
    // Upload has closed its QFile by the time this goes out of scope, which removing the folder
    // needs on Windows.
    const TTemporaryFolder folder;
    const QString textPath = folder.File(fileName);
    QString error;
    if (!WriteFileAtomically(textPath, bytes, &error))
        throw Exception(QStringLiteral("The report could not be written (%1).").arg(error));
    // Only the last suffix is replaced: "SALE12.txt" becomes "SALE12.zip".
    const QString zipPath = folder.File(QFileInfo(fileName).completeBaseName() + QStringLiteral(".zip"));
    ZipSingleFile(textPath, zipPath);
    // Possible only now, because ZipSingleFile has closed the zip and so has read the text.
    QFile::remove(textPath);
    return Upload(zipPath, account, limits, progress);
}

QStringList LastNPDUploadCommands()
{
    QMutexLocker lock(&CommandsMutex());
    return Commands();
}

} // namespace korv
