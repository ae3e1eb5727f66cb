#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korv::testsvc {

// One request to the QuickBooks stand-in, as the transport frames it
// (docs/quickbooks.md): the company file, the application, the qbXML version
// of the connection and the qbXML text. Action "open" and "close" hold and
// let go of a kept connection; an empty one sends the text.
struct TQBStandInRequest {
    QString CompanyFile;
    QString Application;
    QString Version;
    QString Action;
    QString Text;
};

// Error 0: Text is the qbXML answer. Otherwise the connection-level code
// (751, 611, 608, 602 or an injected one) and its message in Text.
struct TQBStandInReply {
    int Error = 0;
    QString Text;
};

// The stand-in of the QuickBooks desktop program: answers qbXML requests
// from a company file, which is a SQLite database (".qbw") seeded from SQL
// fixtures. The file also holds the stand-in's own settings (highest
// version, allowed applications, open dialog, injected errors, objects open
// in QuickBooks) and the request log, so every host of the same file (in
// process, server library, connector) behaves alike and a test can steer
// and read it.
class TQBStandIn {
public:
    // Serves one request; never raises (a broken file becomes an error reply).
    static TQBStandInReply Serve(const TQBStandInRequest &request);

    // Writes the demo company into a new file; refuses an existing one. The
    // company is built in a hidden file beside it and renamed into place, so
    // a run cut short never leaves a half-written company under the name.
    static void SeedDemoCompany(const QString &fileName);
    // What keeps a file from being a whole demo company: "" when it opens,
    // passes SQLite's check and holds the stand-in's tables and settings and
    // every list entry and transaction of the demo company (the stand-in
    // changes those but never deletes them); the reason otherwise.
    static QString DemoCompanyProblem(const QString &fileName);
    // Moves a damaged company file out of the way under a dated name
    // (SetFileAside), with SQLite's journal files beside it, which belong to
    // it. Returns the new name, or "" and fills *error.
    static QString SetCompanyAside(const QString &fileName, QString *error = nullptr);
    // Runs a script of SQL statements against the company file.
    static void RunSql(const QString &fileName, const QString &script);

    // Settings of a company file.
    static void SetHighestVersion(const QString &fileName, const QString &version);
    static void SetAllowEveryApplication(const QString &fileName, bool allow);
    static void SetDialogOpen(const QString &fileName, bool open);
    static void SetEmployeeAccess(const QString &fileName, bool allowed);
    // The next requests of that kind (a request element such as
    // "CustomerQueryRq", or "open") fail with the code; 0 removes it.
    static void InjectError(const QString &fileName, const QString &kind, int code, const QString &message);
    // The next requests of that kind are carried out but their reply is
    // lost: the caller gets the error; 0 removes it.
    static void InjectLostReply(const QString &fileName, const QString &kind, int code, const QString &message);
    // An object (ListID or TxnID) that a QuickBooks window holds open.
    static void SetEditedInQuickBooks(const QString &fileName, const QString &id, bool edited);

    // The request log: "kind version textVersion" per request, oldest first.
    static QStringList RequestLog(const QString &fileName);
    static void ClearRequestLog(const QString &fileName);

    // Forgets the kept connection of this process, and closes the company
    // files held open between requests.
    static void ResetKeptConnection();
    // Closes the company files held open between requests (a host that
    // stops lets go of its file).
    static void CloseIdleConnections();

    // The frame of docs/quickbooks.md, as the server library and the
    // connector read requests and write replies. A frame that cannot be
    // read gives a request with an empty company file.
    static TQBStandInRequest DecodeRequest(const QByteArray &frame);
    static QByteArray EncodeReply(const TQBStandInReply &reply);
};

} // namespace korv::testsvc
