#pragma once

// Packing and sending the weekly sales report: the text file in a folder of
// its own under the temporary folder, zipped, and the zip put into the
// firm's "data.in" directory by FTP.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace korv {

struct TNPDFtpAccount {
    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
};

// What bounds one upload: a server that answers too slowly, takes too long
// over the whole upload or sends a listing without end is given up on.
struct TNPDUploadLimits {
    int ConnectSeconds = 30;
    int LowSpeedBytesPerSecond = 1024;
    int LowSpeedSeconds = 60;
    int DeadlineSeconds = 10 * 60;
    qint64 MaxListingBytes = 64 * 1024;
};

// Called while the upload runs, about once a second and more often while
// bytes move; false breaks the upload off.
using TNPDUploadProgress = std::function<bool()>;

// "host", "host:port" or "[v6 address]:port"; false for an empty or broken
// text (a port outside 1 to 65535, blanks, a path).
bool ParseNPDFtpHost(const QString &text, QString &host, int &port);

// Writes the bytes as fileName into a new folder under the temporary folder,
// zips them into the ".zip" of the same name (one entry under the bare
// name) and uploads the zip: login, CWD "data.in", NLST of the zip's name
// and DELE when it is listed (failures of both ignored), STOR, QUIT, on one
// connection; TLS when the server offers it. The folder is removed on every
// way out. Raises with a message for the user on failure; the password goes
// into no message, the server's address does. False when the progress
// callback broke the upload off.
bool SubmitNPDFile(const QString &fileName, const QByteArray &bytes, const TNPDFtpAccount &account,
                   const TNPDUploadLimits &limits = {}, const TNPDUploadProgress &progress = {});

// Zips one file into a new zip under its bare name; raises on failure.
void ZipSingleFile(const QString &filePath, const QString &zipPath);
// The bare names of a zip's entries; raises when it cannot be read.
QStringList ZipEntryNames(const QString &zipPath);
// The contents of one entry; raises when it is missing.
QByteArray ZipEntryContents(const QString &zipPath, const QString &name);

// The FTP commands of the last upload as sent, the user name and password
// masked (tests).
QStringList LastNPDUploadCommands();

} // namespace korv
