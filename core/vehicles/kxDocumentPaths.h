#pragma once

// The local copy of a document or image: looked for in a fixed order of
// folders, else downloaded from the content file server into the base folder.

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace korv {

class TkxSessionManager;
class TROHTTPClient;

// The progress window of a large download, made by the user interface; the
// logic unit only drives it.
class IkxDownloadProgress {
public:
    virtual ~IkxDownloadProgress() = default;
    virtual void Show() = 0;   // without waiting
    virtual void SetDetail(const QString &text) = 0;
    // -1 while the size is unknown: the bar only shows that work goes on.
    virtual void SetProgress(int percent) = 0;
    virtual void Close() = 0;
    virtual bool Cancelled() const = 0;
};
using TkxDownloadProgressFactory = std::function<std::unique_ptr<IkxDownloadProgress>()>;

// What the paths find on this machine, replaceable by tests.
struct TkxDocumentPathsSeams {
    // The root folder of a drive letter; "" when the letter has none.
    std::function<QString(QChar letter)> DriveRoot;
    // The date copies are aged against.
    std::function<QDate()> Today;
    // The bytes free for a download in a folder; unset: the file system's.
    std::function<qint64(const QString &folder)> FreeBytes;
};

// What bounds one download from the content file server. A server that
// trickles is cut off by the low-speed limit or the deadline, an endless
// answer by the size (or the free space of the target's disk, when less).
struct TkxDownloadLimits {
    qint64 MaxBytes = qint64(512) * 1024 * 1024;
    int DeadlineSeconds = 30 * 60;
    int LowSpeedBytesPerSecond = 1024;
    int LowSpeedSeconds = 60;
    // A download without a dialog (small or of unknown size) shows one with
    // Cancel once it has run this long.
    int DialogDelayMs = 2000;
};
TkxDocumentPathsSeams &DocumentPathsSeams();

class TkxDocumentPaths {
public:
    enum TKind { ProductDocument, ProductImage, VehicleDocument, VehicleImage };

    TkxDocumentPaths();
    ~TkxDocumentPaths();

    void SetBasePath(const QString &path) { m_basePath = path; }
    QString BasePath() const { return m_basePath; }
    void SetSessionManager(TkxSessionManager *session) { m_sessionManager = session; }
    // "http://host[:port]" without a trailing "/".
    void SetServerAddress(const QString &address) { m_serverAddress = address; }
    void SetProgressFactory(TkxDownloadProgressFactory factory) { m_progressFactory = std::move(factory); }
    void SetLimits(const TkxDownloadLimits &limits) { m_limits = limits; }
    const TkxDownloadLimits &Limits() const { return m_limits; }
    QString ContentDrive() const { return m_contentDrive; }
    QString InstalledFolder(TKind kind) const;

    // The path of a usable copy, downloaded when needed; "" when none could
    // be had. A name that is not a plain file name, a server error and a
    // request while a download runs raise.
    QString GetProductDocumentPath(const QString &fileName) { return GetPath(ProductDocument, fileName); }
    QString GetProductImagePath(const QString &fileName) { return GetPath(ProductImage, fileName); }
    QString GetVehicleDocumentPath(const QString &fileName) { return GetPath(VehicleDocument, fileName); }
    QString GetVehicleImagePath(const QString &fileName) { return GetPath(VehicleImage, fileName); }
    QString GetPath(TKind kind, const QString &fileName);

    // The candidates in the order they are probed (folders that are unknown
    // are left out).
    QStringList Candidates(TKind kind, const QString &fileName) const;
    // True when the whole file arrived in the folder; false when cancelled.
    // Any failure (a limit included) raises with the address; no partial
    // file is left behind.
    bool Download(TKind kind, const QString &fileName, const QString &folder);
    bool Downloading() const { return m_downloading; }

private:
    bool Usable(const QString &path) const;

    QString m_contentDrive;
    QString m_basePath;
    QString m_productDocumentsFolder;
    QString m_productImagesFolder;
    TkxSessionManager *m_sessionManager = nullptr;
    QString m_vehicleDocumentsFolder;
    QString m_vehicleImagesFolder;
    QString m_serverAddress;
    TkxDownloadProgressFactory m_progressFactory;
    TkxDownloadLimits m_limits;
    bool m_downloading = false;
};

} // namespace korv
