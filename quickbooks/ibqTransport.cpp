/*
 * Sends framed request texts to QuickBooks and hands back the body of the answer. The connection
 * text is split into pairs first: one with a URL key goes out as an HTTP POST, any other goes to a
 * function set in this process or, without one, to a library. Both routes share the frame format,
 * the reply reader and one lock, so exchanges from different threads run one after another.
 * Transport failures and error replies alike reach the caller as EIBizQB with a code.
 */
#include "ibqTransport.h"

#include "BlockingCall.h"
#include "MachineSettings.h"
#include "RODLLLibrary.h"
#include "ROHTTPClient.h"
#include "ROTransportErrors.h"
#include "ibqErrors.h"

#include <QFile>
#include <QScopeGuard>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

namespace korv {

// Reads the text in one pass, with i as the next unread character. For example, URL='pc1:80'
// User='O''Hara' gives url = pc1:80 and user = O'Hara. An empty text is accepted and holds no
// pairs, so it counts as a local connection.
TibqConnectionString::TibqConnectionString(const QString &text)
{
    // Throws on each call, so the code after a check can rely on what was checked.
    const auto refuse = [](const QString &why) {
        throw EIBizQB(ibq::ErrBadConnection, QStringLiteral("The connection string cannot be read: %1").arg(why));
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && text.at(i) != u'=' && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        while (i < n && text.at(i).isSpace())
            ++i;
        // The end of the text is tested before text.at(i), which must not be called past the last
        // character.
        if (key.isEmpty() || i >= n || text.at(i) != u'=')
            refuse(QStringLiteral("a key without \"=\" near position %1").arg(keyStart + 1));
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n || (text.at(i) != u'"' && text.at(i) != u'\''))
            refuse(QStringLiteral("the value of %1 is not quoted").arg(key));
        const QChar quote = text.at(i++);
        QString value;
        bool closed = false;
        while (i < n) {
            if (text.at(i) == quote) {
                // Two quotes in a row stand for one and the value goes on. A quote at the very end
                // of the text has no neighbour and therefore closes the value.
                if (i + 1 < n && text.at(i + 1) == quote) {
                    value += quote;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            value += text.at(i++);
        }
        if (!closed)
            refuse(QStringLiteral("the value of %1 has no closing quote").arg(key));
        // A key given twice keeps its last value. Keys are lowered here and again in Value and
        // Has, and both sides must keep doing so for lookups to match.
        m_values.insert(key.toLower(), value);
    }
}

namespace ibqTransport {
namespace {

QString StandInLibrary()
{
    // A missing setting leaves the name empty, so it ends in the same error as a file that does
    // not exist.
    QString file;
    try {
        file = MachineSetting(QuickBooksStandInSetting);
    } catch (const EMachineSettingMissing &) {
    }
    if (file.isEmpty() || !QFile::exists(file))
        throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks is not installed on this computer."));
    return file;
}

// The frame the stand-in reads (docs/quickbooks.md).
QByteArray Frame(const TibqConnectionString &connection, const QString &version, const QString &action,
                 const QString &text)
{
    // Header lines come first, then an empty line, then the request text unchanged. A line break
    // inside a header value becomes a blank, as it would otherwise start a new header or end the
    // headers early.
    QString frame = QStringLiteral("QBSTANDIN 1\n");
    const auto header = [&frame](const QString &name, const QString &value) {
        QString clean = value;
        clean.replace(u'\n', u' ');
        frame += name + QStringLiteral(": ") + clean + u'\n';
    };
    header(QStringLiteral("Company"), connection.Value(QStringLiteral("CompanyFile")));
    header(QStringLiteral("Application"), connection.Value(QStringLiteral("ApplicationName")));
    header(QStringLiteral("Version"), version);
    header(QStringLiteral("Action"), action);
    return (frame + u'\n' + text).toUtf8();
}

QString Unframe(const QByteArray &reply)
{
    // The first line is the status and the rest is the body; a reply without a line break is all
    // status. "ERROR 500", then "500: Not found" on the next line, raises code 500 with the
    // message "Not found".
    const qsizetype eol = reply.indexOf('\n');
    const QByteArray status = eol < 0 ? reply : reply.left(eol);
    const QString body = eol < 0 ? QString() : QString::fromUtf8(reply.mid(eol + 1));
    if (status == "OK")
        return body;
    if (status.startsWith("ERROR ")) {
        const int code = status.mid(6).toInt();
        QString message = body;
        // The code travels on its own in the exception, so a copy of it at the start of the
        // message is cut off.
        const QString prefix = QString::number(code) + QStringLiteral(": ");
        if (message.startsWith(prefix))
            message = message.mid(prefix.size());
        throw EIBizQB(code, message);
    }
    throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks gave an answer that cannot be read."));
}

TLocalServer &LocalServer()
{
    // Built at first use and returned by reference, so that SetLocalServer can assign to it.
    static TLocalServer server;
    return server;
}

// One exchange at a time, as the integrator's session takes them, whatever
// their form: an exchange may run on a thread of its own while the calling
// thread handles events, and a request made from those events waits for it;
// one made inside an exchange, on its own thread, goes through.
std::recursive_timed_mutex OneExchange;
std::atomic<int> WaitingForTheirTurn = 0;

// The exchange owns what it uses: a cancelled one is left to finish unseen,
// and one cancelled before its turn came never runs.
template <class F>
auto Exchange(F exchange)
{
    try {
        return RunBlockingCall([exchange = std::move(exchange)] {
            // The first try does not wait, so an exchange that finds the lock free is never
            // counted as waiting. The lock is held until exchange() returns or throws.
            std::unique_lock lock(OneExchange, std::try_to_lock);
            if (!lock) {
                ++WaitingForTheirTurn;
                // Lowers the count both when the lock is won and when the wait is given up, in
                // each case before the exchange itself runs.
                const auto waited = qScopeGuard([] { --WaitingForTheirTurn; });
                // Waits in short steps instead of blocking, because an abandoned call must notice
                // that and leave the queue.
                while (!lock.try_lock_for(BlockingCall::WaitInterval))
                    if (BlockingCall::Abandoned())
                        throw EBlockingCallAbandoned();
            }
            // The call may have been abandoned just as the lock was won; after this check the
            // request goes out.
            if (BlockingCall::Abandoned())
                throw EBlockingCallAbandoned();
            return exchange();
        });
    } catch (const EBlockingCallNotStarted &e) {
        throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks could not be reached: %1").arg(e.Message()));
    }
}

QString SendLocal(const TibqConnectionString &connection, const QString &version, const QString &action,
                  const QString &text)
{
    const QByteArray frame = Frame(connection, version, action, text);
    // The function is copied into the exchange, so replacing it meanwhile does not disturb a
    // running call. An empty function tests false and leads on to the library.
    if (const TLocalServer server = LocalServer())
        return Unframe(Exchange([server, frame] { return server(frame); }));
    // One library per process, loaded once and kept, as a library location
    // is; never unloaded, as a call may still run in it when the program exits.
    static TRODLLLibrary *const library = new TRODLLLibrary;
    // Looked up for every request, so a changed setting takes effect with the next one. A missing
    // file is reported here, before waiting for a turn.
    const QString file = StandInLibrary();
    try {
        return Unframe(Exchange([file, frame] {
            // Naming the file and calling it happen under the same lock, so no other exchange can
            // switch the library in between.
            library->SetFileName(file);
            return library->Call(frame);
        }));
    } catch (const EROTransportError &e) {
        throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("QuickBooks could not be reached: %1").arg(e.Message()));
    }
}

QString SendRemote(const TibqConnectionString &connection, const QString &version, const QString &text)
{
    const QString certificate = connection.Value(QStringLiteral("SSLServerCert"));
    const QString address = connection.Value(QStringLiteral("URL")).trimmed();
    const QUrl url(QStringLiteral("%1://%2/qbxml").arg(certificate.isEmpty() ? QStringLiteral("http")
                                                                            : QStringLiteral("https"),
                                                       address));
    // A slash is refused because it would move the rest of the address into the path; this also
    // turns away an address pasted with its scheme.
    if (address.isEmpty() || address.contains(u'/') || !url.isValid() || url.host().isEmpty())
        throw EIBizQB(ibq::ErrBadConnection, QStringLiteral("The remote connector address \"%1\" is not host:port.")
                                                 .arg(address));
    // Shared with the exchange, which may outlive this function when the call is abandoned.
    const auto client = std::make_shared<TROHTTPClient>();
    client->SetServiceName(QStringLiteral("the remote connector"));
    // A missing or non-numeric Timeout reads as 0, and then the client keeps its own limits. A
    // positive value sets both the connect and the stall limit.
    const int timeout = connection.Value(QStringLiteral("Timeout")).toInt();
    if (timeout > 0) {
        client->SetConnectTimeoutSeconds(timeout);
        client->SetStallTimeoutSeconds(timeout);
    }
    if (!certificate.isEmpty()) {
        if (!QFile::exists(certificate))
            throw EIBizQB(ibq::ErrBadConnection, QStringLiteral("The certificate file \"%1\" does not exist.").arg(certificate));
        client->SetTrustedCertificateFile(certificate);
    }
    // Basic authentication wants user:password joined by a colon and encoded as Base64, here from
    // UTF-8.
    const QByteArray credentials = (connection.Value(QStringLiteral("User")) + u':' +
                                    connection.Value(QStringLiteral("Password")))
                                       .toUtf8()
                                       .toBase64();
    TROHTTPClient::Reply reply;
    try {
        const QByteArray frame = Frame(connection, version, QString(), text);
        reply = Exchange([client, target = url.toString(), frame, credentials] {
            return client->Post(target, frame,
                                {{"Content-Type", "text/plain; charset=utf-8"}, {"Authorization", "Basic " + credentials}});
        });
    } catch (const EROTransportError &e) {
        throw EIBizQB(ibq::ErrNoQuickBooks, e.Message());
    }
    // Tested before the general status check, so that a refused login keeps a code of its own.
    // Only the body of a 200 answer is read as a frame.
    if (reply.Status == 401)
        throw EIBizQB(ibq::ErrLoginRefused, QStringLiteral("The remote connector refused the user name or password."));
    if (reply.Status != 200)
        throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("The remote connector answered with HTTP status %1.").arg(reply.Status));
    return Unframe(reply.Body);
}

} // namespace

void SetLocalServer(TLocalServer server)
{
    LocalServer() = std::move(server);
}

int ExchangesWaitingForTheirTurn()
{
    return WaitingForTheirTurn;
}

// The text is parsed anew for each request, so an unreadable one raises before anything is sent.
QString Send(const QString &connection, const QString &version, const QString &text)
{
    const TibqConnectionString parsed(connection);
    return parsed.IsRemote() ? SendRemote(parsed, version, text) : SendLocal(parsed, version, QString(), text);
}

void OpenConnection(const QString &connection)
{
    // Parsed for the remote form too, so an unreadable text raises here although a remote
    // connection has nothing to open.
    const TibqConnectionString parsed(connection);
    if (!parsed.IsRemote())
        SendLocal(parsed, QString(), QStringLiteral("open"), QString());
}

// An error reply raises here as it does for any request, so a caller that is cleaning up must be
// ready for an exception.
void CloseConnection(const QString &connection)
{
    const TibqConnectionString parsed(connection);
    if (!parsed.IsRemote())
        SendLocal(parsed, QString(), QStringLiteral("close"), QString());
}

} // namespace ibqTransport
} // namespace korv
