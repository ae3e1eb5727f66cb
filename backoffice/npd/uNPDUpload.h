#pragma once

// Packing and sending the weekly sales report: the text file in a folder of
// its own under the temporary folder, zipped, and the zip put into the
// firm's "data.in" directory by FTP.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korv {

struct TNPDFtpAccount {
    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
};

// "host", "host:port" or "[v6 address]:port"; false for an empty or broken
// text (a port outside 1 to 65535, blanks, a path).
bool ParseNPDFtpHost(const QString &text, QString &host, int &port);

// Writes the bytes as fileName into a new folder under the temporary folder,
// zips them into the ".zip" of the same name (one entry under the bare
// name) and uploads the zip: login, CWD "data.in", NLST of the zip's name
// and DELE when it is listed (failures of both ignored), STOR, QUIT, on one
// connection; TLS when the server offers it. The folder is removed on every
// way out. Raises with a message for the user on failure; the password goes
// into no message.
void SubmitNPDFile(const QString &fileName, const QByteArray &bytes, const TNPDFtpAccount &account);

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
