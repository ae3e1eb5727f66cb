#pragma once

#include <QMap>
#include <QByteArray>
#include <QString>

#include <functional>

namespace korv {

// A connection string of the integrator: Key = "value" or Key='value' pairs
// separated by blanks; keys without regard to case; a doubled quote inside
// a value stands for one. Raises EIBizQB (650) on text it cannot read.
class TibqConnectionString {
public:
    explicit TibqConnectionString(const QString &text);

    QString Value(const QString &key) const { return m_values.value(key.toLower()); }
    bool Has(const QString &key) const { return m_values.contains(key.toLower()); }
    // The remote form names a URL; the local one a company file.
    bool IsRemote() const { return Has(QStringLiteral("URL")); }

private:
    QMap<QString, QString> m_values;
};

// The integrator's one transport: sends a qbXML text at a qbXML version
// over a connection and gives the answer text. Local connections
// (CompanyFile = "...") are served by the stand-in's server library named
// by the machine-wide setting "QuickBooksStandIn"; remote ones
// (URL='host:port' User='...' Password='...') by a POST to the remote
// connector with basic authentication, over https trusting only
// SSLServerCert when it names a certificate. Raises EIBizQB with the code
// QuickBooks or the connection gave.
namespace ibqTransport {

QString Send(const QString &connection, const QString &version, const QString &text);
// Holds and lets go of a kept connection (local form only).
void OpenConnection(const QString &connection);
void CloseConnection(const QString &connection);

// Test seam: serves the local form in this process instead of the library
// (the framed request in, the framed reply out); an empty function restores
// the library.
using TLocalServer = std::function<QByteArray(const QByteArray &frame)>;
void SetLocalServer(TLocalServer server);
// How many exchanges wait for another to end before they run.
int ExchangesWaitingForTheirTurn();

} // namespace ibqTransport

} // namespace korv
