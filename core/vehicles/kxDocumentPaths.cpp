/*
 * Finds a document or image of a product or vehicle in local folders and fetches it from the
 * server when no usable copy turns up. The constructor probes the drives and the installed content
 * package; Candidates joins the results into an ordered list of paths, and GetPath returns the
 * first that passes Usable. Failing that, Download writes the file below the base path. Download
 * handles events while it runs, so m_downloading turns away a call arriving in the middle.
 * Cancelling yields an empty path, a failed transfer an exception.
 */
#include "kxDocumentPaths.h"

#include "AtomicFile.h"
#include "DateTime.h"
#include "Exception.h"
#include "ROHTTPClient.h"
#include "ROTransportErrors.h"
#include "SafePath.h"
#include "WindowsFacts.h"
#include "qelMiscFuncs.h"
#include "qelMsiFuncs.h"
#include "qelStringFuncs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUrl>

namespace korv {

namespace {

const char UserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; SLCC1; .NET CLR 2.0.50727; Media Center PC "
                         "5.0; .NET CLR 3.0.04506; .NET CLR 1.1.4322)";
constexpr qint64 DialogThreshold = 524288;
constexpr int StaleDays = 90;
// The sixth redirect in a row raises: the count starts at 0 and is tested before a redirect is
// followed.
constexpr int MaxRedirects = 5;

// The content package and its components, tried in this order.
const char *const ProductCodes[] = {"{3E0C6B1A-7D42-4C8E-9F15-2A6B8D0E4C71}", "{9B7F2D4E-1A36-4F08-8C5D-E6A1B3C7D902}",
                                    "{C51A8E3F-6B2D-47A9-B0E4-8D3F1C6A5E27}"};
// Rows follow the order of the folders array in the constructor. LocalFolders and ServerPaths are
// indexed by the same kind, so a reordering must touch all of them and TKind.
const char *const ComponentIds[4][3] = {
    {"{1F4A7C2E-8B3D-4E6F-A091-5C2D7E8F3A14}", "{6D2B9E4A-3C7F-4A18-B5E2-9F1C4D6A8B30}",
     "{A83E5F1C-2D6B-4C97-8E4A-1B7D3F9C2E56}"},
    {"{4C9E2A7F-5B1D-4F3A-9C68-D2E7A1B5F049}", "{E17B3D5A-9F2C-4B86-A4D1-6C8E2F0B7A93}",
     "{2B6F8D1E-4A9C-4E57-B3F2-7D1A5C9E6B08}"},
    {"{8E3A1C6F-7D4B-4A29-9E5C-3F8B2D6A1C75}", "{5A9D4F2B-1E7C-4B63-8A0F-C4E9B7D2A516}",
     "{D64C2E8A-3B5F-4D19-A7E1-2C9F6B4D8E30}"},
    {"{7B1E5A9C-4D2F-4E83-B6A0-9D3C7F1E5B24}", "{F29A6C3E-8B1D-4A75-9C4E-5E2B8D7F3A61}",
     "{0C8F4B2D-6E9A-4D31-A5B7-1F6E3C9A2D85}"},
};
const char *const LocalFolders[] = {"Documents/Product/", "Images/Product/", "Documents/Vehicle/", "Images/Vehicle/"};
const char *const ServerPaths[] = {"/Documents/Product/", "/Images/Product/", "/Documents/Vehicle/", "/Images/Vehicle/"};
const char ContentFolder1[] = "Documents/Common/Solvane Technologies, Inc./";
const char ContentFolder2[] = "Documents/Program Files/Common Files/Solvane Technologies, Inc./";

} // namespace

// One set of hooks for the whole process. An empty Today or FreeBytes falls back to the system's
// answer; an empty DriveRoot skips the drive search, so set it before constructing the object.
TkxDocumentPathsSeams &DocumentPathsSeams()
{
    static TkxDocumentPathsSeams seams;
    return seams;
}

TkxDocumentPaths::TkxDocumentPaths()
{
    // A content disc or network drive holding the content folders; fixed
    // disks never count.
    const auto &driveRoot = DocumentPathsSeams().DriveRoot;
    for (char16_t c = u'C'; c <= u'Z' && driveRoot; ++c) {
        const QChar letter(c);
        const int type = GetDriveTypeOf(letter);
        if ((type != DRIVE_REMOTE && type != DRIVE_CDROM) || !IsDriveReady(letter))
            continue;
        const QString root = IncludeTrailingPathDelimiter(driveRoot(letter));
        if (root.isEmpty())
            continue;
        if (QDir(root + QLatin1String(ContentFolder1)).exists() || QDir(root + QLatin1String(ContentFolder2)).exists()) {
            m_contentDrive = root;
            break;
        }
    }
    // The installed content package: the first product installed decides.
    try {
        for (const char *product : ProductCodes) {
            const QString code = QLatin1String(product);
            if (MsiQueryProductState(code) != INSTALLSTATE_DEFAULT)
                continue;
            QString *folders[] = {&m_productDocumentsFolder, &m_productImagesFolder, &m_vehicleDocumentsFolder,
                                  &m_vehicleImagesFolder};
            for (int kind = 0; kind < 4; ++kind) {
                for (const char *component : ComponentIds[kind]) {
                    *folders[kind] = GetMsiComponentFolder(code, QLatin1String(component));
                    if (!folders[kind]->isEmpty())
                        break;
                }
            }
            // Leaves the loop even if some folders stayed empty, so the folders of two packages do
            // not mix. Candidates leaves an empty one out.
            break;
        }
    } catch (const std::exception &) {
        // Installer probing fails silently; what was found is kept.
    }
    m_basePath = GetAppDir();
}

TkxDocumentPaths::~TkxDocumentPaths() = default;

QString TkxDocumentPaths::InstalledFolder(TKind kind) const
{
    switch (kind) {
    case ProductDocument: return m_productDocumentsFolder;
    case ProductImage: return m_productImagesFolder;
    case VehicleDocument: return m_vehicleDocumentsFolder;
    case VehicleImage: return m_vehicleImagesFolder;
    }
    return {};
}

// Earlier paths win. The base path leads because Download writes there, so a fetched file is the
// first one examined next time.
QStringList TkxDocumentPaths::Candidates(TKind kind, const QString &fileName) const
{
    const QString sub = QLatin1String(LocalFolders[kind]);
    QStringList result;
    result << JoinSafePath(m_basePath + sub, fileName) << JoinSafePath(GetAppDir() + sub, fileName);
    if (!InstalledFolder(kind).isEmpty())
        result << JoinSafePath(InstalledFolder(kind), fileName);
    result << JoinSafePath(GetProgramFilesDir() + QStringLiteral("Common Files/Solvane Technologies, Inc/") + sub, fileName);
    if (!m_contentDrive.isEmpty()) {
        result << JoinSafePath(m_contentDrive + QLatin1String(ContentFolder1) + sub, fileName)
               << JoinSafePath(m_contentDrive + QLatin1String(ContentFolder2) + sub, fileName);
    }
    return result;
}

bool TkxDocumentPaths::Usable(const QString &path) const
{
    if (GetFileSizeOf(path) <= 0)
        return false;
    const auto &today = DocumentPathsSeams().Today;
    const TDateTime midnight = ToDate(today ? today() : QDate::currentDate());
    // Age counts from the creation date. A file created on 1 March at 10:00 reaches its limit on
    // 30 May at 10:00; midnight of 30 May is still before that, midnight of 31 May is not, so it
    // is usable through 30 May.
    return midnight <= GetFileCreationDate(path) + StaleDays;
}

QString TkxDocumentPaths::GetPath(TKind kind, const QString &fileName)
{
    if (m_downloading)
        throw Exception(QStringLiteral("\"%1\" cannot be fetched while another file is being downloaded.").arg(fileName));
    // Refused before any path is formed.
    if (!IsSafePathComponent(fileName))
        throw Exception(QStringLiteral("The file name \"%1\" is not a plain file name.").arg(fileName));
    const QStringList candidates = Candidates(kind, fileName);
    for (const QString &candidate : candidates) {
        if (Usable(candidate))
            return candidate;
    }
    const QString folder = m_basePath + QLatin1String(LocalFolders[kind]);
    // A copy rejected as too old is not handed out as a substitute: after a cancelled download the
    // result is empty.
    return Download(kind, fileName, folder) ? JoinSafePath(folder, fileName) : QString();
}

// Returns false for a folder that cannot be created and for a cancelled download; other failures
// raise. GetPath's checks are repeated here.
bool TkxDocumentPaths::Download(TKind kind, const QString &fileName, const QString &folder)
{
    if (m_downloading)
        throw Exception(QStringLiteral("\"%1\" cannot be fetched while another file is being downloaded.").arg(fileName));
    if (!IsSafePathComponent(fileName))
        throw Exception(QStringLiteral("The file name \"%1\" is not a plain file name.").arg(fileName));
    if (!QDir().mkpath(folder))
        return false;
    const QString target = JoinSafePath(folder, fileName);
    // Encoding keeps characters such as "#" or "?" part of the name instead of ending the path: "a
    // b#1.pdf" becomes "a%20b%231.pdf".
    const QString address = m_serverAddress + QLatin1String(ServerPaths[kind]) +
                            QString::fromLatin1(QUrl::toPercentEncoding(fileName));

    m_downloading = true;
    // Clears the flag on every way out, exceptions included. Declared before the file, the client
    // and the dialog, it is destroyed after them, so the flag stays set until they are gone.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_downloading};
    BusyCursorScope busy;

    // Written aside and renamed over the old copy only when whole.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("\"%1\" could not be written: %2").arg(target, file.errorString()));

    // The size limit, or the room on the target's disk when that is less.
    const auto &freeBytes = DocumentPathsSeams().FreeBytes;
    const QStorageInfo storage(folder);
    const qint64 free = freeBytes ? freeBytes(folder) : (storage.isValid() ? storage.bytesAvailable() : -1);
    TROHTTPClient::DownloadLimits limits;
    limits.MaxBytes = m_limits.MaxBytes;
    limits.DeadlineSeconds = m_limits.DeadlineSeconds;
    limits.LowSpeedBytesPerSecond = m_limits.LowSpeedBytesPerSecond;
    limits.LowSpeedSeconds = m_limits.LowSpeedSeconds;
    // With a limit of 100 MB and 30 MB free, MaxBytes becomes 30 MB; with 200 MB free the limit
    // stands. A limit of 0 or less counts as none, and a negative free means unknown.
    const bool diskBound = free >= 0 && (limits.MaxBytes <= 0 || free < limits.MaxBytes);
    const auto noRoom = [&] {
        return Exception(QStringLiteral("Download of %1 failed: the file is larger than the %2 bytes free in \"%3\".")
                             .arg(address)
                             .arg(free)
                             .arg(QDir::toNativeSeparators(folder)));
    };
    // Must come before the assignment below, since a MaxBytes of 0 would read as no limit.
    if (diskBound && free <= 0)
        throw noRoom();
    if (diskBound)
        limits.MaxBytes = free;

    TROHTTPClient client;
    client.SetServiceName(QStringLiteral("the document server"));
    client.SetUserAgent(UserAgent);
    std::unique_ptr<IkxDownloadProgress> progress;
    qint64 size = 0;
    QElapsedTimer started;
    QElapsedTimer lastUpdate;
    bool cancelled = false;
    const auto showProgress = [&] {
        progress = m_progressFactory();
        progress->SetDetail(QStringLiteral("Time remaining: %1").arg(QStringLiteral("Calculating...")));
        progress->SetProgress(size > 0 ? 0 : -1);
        progress->Show();
    };
    TROHTTPClient::DownloadEvents events;
    events.Begin = [&](qint64 total) {
        size = total;
        started.start();
        if (size > DialogThreshold && m_progressFactory)
            showProgress();
    };
    events.Work = [&](qint64 received) {
        if (!progress) {
            // Small or of unknown size: a dialog with Cancel all the same
            // once it turns out large or slow.
            if (!m_progressFactory || (received <= DialogThreshold && started.elapsed() < m_limits.DialogDelayMs))
                return;
            showProgress();
        }
        // Lets a click on Cancel arrive before it is asked for. Other events are handled too,
        // which is how a second GetPath could start here.
        QCoreApplication::processEvents();
        if (progress->Cancelled()) {
            // Set before Abort, so that the download counts as cancelled whether the client then
            // returns or raises.
            cancelled = true;
            client.Abort();
            return;
        }
        // Nothing received yet leaves the estimate at "Calculating...".
        if (received <= 0 || (lastUpdate.isValid() && lastUpdate.elapsed() < 500))
            return;
        if (size > 0 && received <= size) {
            // Time so far per byte, times the bytes left: 2 MB of 8 MB after 5 seconds gives 5 / 2
            // * 6 = 15 seconds. Dividing as double keeps the fraction; the result is at least one
            // second.
            const qint64 remaining =
                qMax<qint64>(1000, qint64(double(started.elapsed()) / double(received) * double(size - received)));
            progress->SetDetail(QStringLiteral("Time remaining: %1").arg(FormatDuration(remaining)));
            progress->SetProgress(int(double(received) / double(size) * 100));
        } else {
            progress->SetDetail(QStringLiteral("Received so far: %1 KB").arg(received / 1024));
        }
        lastUpdate.start();
        QCoreApplication::processEvents();
    };
    events.End = [&] {
        if (progress && !cancelled) {
            progress->SetProgress(100);
            QCoreApplication::processEvents();
        }
    };
    const QList<QPair<QByteArray, QByteArray>> headers{{"Referer", m_serverAddress.toUtf8()}};
    TROHTTPClient::DownloadReply reply;
    // After cancelWriting the temporary file is dropped and an existing target stays as it was.
    const auto abandon = [&] {
        if (progress)
            progress->Close();
        file.cancelWriting();
    };
    try {
        // Redirects are followed a few times, to http or https only; the
        // body of a redirect is not kept.
        QString url = address;
        // The deadline holds for the whole download, redirects included.
        limits.DeadlineClock.start();
        for (int redirects = 0;; ++redirects) {
            reply = client.Download(url, file, headers, events, limits);
            // A 3xx reply without an address ends the loop as a final answer and fails at the
            // status check below.
            const bool redirected = reply.Status >= 300 && reply.Status < 400 && !reply.RedirectUrl.isEmpty();
            if (!redirected || cancelled)
                break;
            const QUrl next(reply.RedirectUrl);
            if (redirects >= MaxRedirects || (next.scheme() != u"http" && next.scheme() != u"https"))
                throw Exception(QStringLiteral("The content server sent %1 elsewhere too often or to an address "
                                               "that is not http or https.")
                                    .arg(address));
            // The body of the redirect may already be in the file. resize alone does not move the
            // write position, so both steps are needed for the next reply to start at 0.
            if (!file.seek(0) || !file.resize(0))
                throw Exception(QStringLiteral("\"%1\" could not be written: %2").arg(target, file.errorString()));
            url = reply.RedirectUrl;
        }
    } catch (const ERODownloadTooLarge &) {
        abandon();
        // Names the disk as the cause only if its free space set the limit; otherwise the client's
        // own exception goes on.
        if (diskBound)
            throw noRoom();
        throw;
    } catch (const std::exception &) {
        abandon();
        if (cancelled)
            return false;
        throw;
    }
    if (progress)
        progress->Close();
    if (cancelled) {
        file.cancelWriting();
        return false;
    }
    // Keeps the body of an error page, say of a 404, from being stored as the document.
    if (reply.Status < 200 || reply.Status > 299) {
        file.cancelWriting();
        throw Exception(QStringLiteral("The content server answered %1 for %2.").arg(reply.Status).arg(address));
    }
    // A negative ContentLength leaves the check out, as there is nothing to compare with. With
    // 1000 bytes announced, 999 received raise.
    if (reply.ContentLength >= 0 && reply.Received < reply.ContentLength) {
        file.cancelWriting();
        throw Exception(QStringLiteral("%1 arrived incomplete (%2 of %3 bytes).")
                            .arg(address)
                            .arg(reply.Received)
                            .arg(reply.ContentLength));
    }
    QString reason;
    // Up to here an existing target has not been touched: this commit puts the new file in its
    // place.
    if (!CommitSaveFile(file, &reason))
        throw Exception(QStringLiteral("\"%1\" could not be written: %2").arg(target, reason));
    return true;
}

} // namespace korv
