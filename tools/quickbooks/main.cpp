// korv-quickbooks: the QuickBooks stand-in by hand.
//   korv-quickbooks seed <file>            write the demo company into a new company file
//   korv-quickbooks connector --file <company> --user <u> --password <p> [--port <n>]
//                   [--cert <pem> --key <pem>]
//                                          serve it to the remote form on 127.0.0.1 until interrupted
//   korv-quickbooks send [--connection <text>] [--version <v>] [<request file>]
//                                          send a qbXML request (a file, or the demo's customer
//                                          query) through korv's transport and print the answer;
//                                          without --connection, the current user's "QBFileName"

#include "QBConnector.h"
#include "QBStandIn.h"
#include "Registry.h"
#include "XmlTree.h"
#include "ibqErrors.h"
#include "ibqTransport.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

// qPrintable's temporary byte array lives until the end of the full expression, so the pointer
// handed to fputs stays valid for the call.
void Print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
}

// Returns the exit code 2, so callers can write "return Usage();" and a wrong command line stays
// distinct from a korv::Exception, which ends in 1.
int Usage()
{
    Print(stderr, QStringLiteral("usage: korv-quickbooks seed <file>\n"
                                 "       korv-quickbooks connector --file <company> --user <u> --password <p> "
                                 "[--port <n>] [--cert <pem> --key <pem>]\n"
                                 "       korv-quickbooks send [--connection <text>] [--version <v>] [<request file>]"));
    return 2;
}

// Options "--name value"; the words that are no option in order.
bool ReadOptions(const QStringList &args, QMap<QString, QString> &options, QStringList &words)
{
    // With "--port 8080 a.xml" the option port gets "8080", the extra ++i steps over that value,
    // and "a.xml" becomes a word. An option given twice keeps its last value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A lone "-" has only one dash, so it lands in the words, where Send takes it as standard
        // input.
        if (args[i].startsWith(QStringLiteral("--"))) {
            // An option at the very end has no value to take, which makes the whole command line
            // invalid.
            if (i + 1 >= args.size())
                return false;
            options.insert(args[i].mid(2), args[i + 1]);
            ++i;
        } else {
            words << args[i];
        }
    }
    return true;
}

int Connector(const QMap<QString, QString> &options)
{
    korv::testsvc::TQBConnector::Options o;
    o.CompanyFile = options.value(QStringLiteral("file"));
    o.User = options.value(QStringLiteral("user"));
    o.Password = options.value(QStringLiteral("password"));
    o.CertificateFile = options.value(QStringLiteral("cert"));
    o.KeyFile = options.value(QStringLiteral("key"));
    // Certificate and key go together: the comparison of the two isEmpty() results is true when
    // just one of them is given.
    if (o.CompanyFile.isEmpty() || o.User.isEmpty() || o.CertificateFile.isEmpty() != o.KeyFile.isEmpty())
        return Usage();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the connector is built and started: threads inherit the signal mask of the
    // thread that creates them. Unblocked, SIGINT or SIGTERM would by default end the process
    // before sigwait could take it, and Stop() would not run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    korv::testsvc::TQBConnector connector(o);
    // The address printed below uses the port Start returns, not the one asked for; without
    // --port, 0 is passed.
    const int port = connector.Start(options.value(QStringLiteral("port"), QStringLiteral("0")).toInt());
    Print(stdout, QStringLiteral("connector for %1 on %2://127.0.0.1:%3/qbxml")
                      .arg(o.CompanyFile, o.CertificateFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
                      .arg(port));
    // Into a pipe or file stdout is block buffered, so without the flush a waiting script would
    // not see the address while sigwait blocks.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    connector.Stop();
    return 0;
}

// The local form the back office builds from the user's "QBFileName".
QString UserConnection()
{
    korv::TRegistry reg(korv::HKEY_CURRENT_USER);
    QString file;
    // A key that cannot be opened leaves the name empty and so ends in the same exception as an
    // empty value.
    if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quellton, Inc.\\KORV\\")))
        file = reg.ReadString(QStringLiteral("QBFileName"));
    if (file.isEmpty())
        throw korv::Exception(QStringLiteral("No company file is set up: \"QBFileName\" is empty (korv-setup --sample-user "
                                             "sets the demo company)."));
    // Such a value is a connection text of its own and would make no sense wrapped as a
    // CompanyFile below.
    if (file.contains(QStringLiteral("URL="), Qt::CaseInsensitive))
        throw korv::Exception(QStringLiteral("\"QBFileName\" names a remote connector; give --connection with its password."));
    QString quoted = file;
    // The name stands between double quotes in the connection text, so a quote inside it is
    // doubled: a"b becomes a""b.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("ApplicationName = \"KORV\" CompanyFile = \"%1\" DelayAfterClose = \"1000\"").arg(quoted);
}

int Send(const QMap<QString, QString> &options, const QStringList &words)
{
    const QString connection = options.value(QStringLiteral("connection"), QString());
    const QString version = options.value(QStringLiteral("version"), QStringLiteral("13.0"));
    QString request;
    bool listCustomers = false;
    // Without a request file the built-in query is sent, and the flag makes the answer come out as
    // a list of names instead of raw XML.
    if (words.isEmpty()) {
        listCustomers = true;
        request = QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"%1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                                 "<CustomerQueryRq><ActiveStatus>All</ActiveStatus><IncludeRetElement>FullName"
                                 "</IncludeRetElement></CustomerQueryRq></QBXMLMsgsRq></QBXML>")
                      .arg(version);
    } else {
        QFile file(words.first());
        // "-" reads the request from standard input; any other word is opened as a file name.
        if (!(words.first() == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly)))
            throw korv::Exception(QStringLiteral("Cannot read \"%1\".").arg(words.first()));
        request = QString::fromUtf8(file.readAll());
    }
    // The registry is read only when no connection was given, so --connection works without a
    // company file set up. The version goes to the transport in both cases, but a request from a
    // file keeps the version written in its own text.
    const QString answer =
        korv::ibqTransport::Send(connection.isEmpty() ? UserConnection() : connection, version, request);
    if (!listCustomers) {
        Print(stdout, answer);
        return 0;
    }
    const auto document = korv::ParseXmlTree(answer);
    const korv::TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
    // If either element is absent from the answer, rs stays null, the loop prints nothing and the
    // exit code is still 0.
    const korv::TXmlNode *rs = messages ? messages->FirstChild(QStringLiteral("CustomerQueryRs")) : nullptr;
    for (int i = 0; rs && i < rs->ChildCount(); ++i)
        Print(stdout, rs->Child(i)->ChildText(QStringLiteral("FullName")));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so the first entry is the command and the rest go to ReadOptions.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    QMap<QString, QString> options;
    QStringList words;
    if (!ReadOptions(args.mid(1), options, words))
        return Usage();
    try {
        const QString command = args.first();
        // A command with the wrong number of words matches no branch and falls through to Usage()
        // at the end; seed also accepts no options.
        if (command == QStringLiteral("seed") && words.size() == 1 && options.isEmpty()) {
            korv::testsvc::TQBStandIn::SeedDemoCompany(words.first());
            Print(stdout, QStringLiteral("korv-quickbooks: wrote the demo company to %1").arg(words.first()));
            return 0;
        }
        if (command == QStringLiteral("connector") && words.isEmpty())
            return Connector(options);
        if (command == QStringLiteral("send") && words.size() <= 1)
            return Send(options, words);
        return Usage();
    } catch (const korv::Exception &e) {
        Print(stderr, QStringLiteral("korv-quickbooks: %1").arg(e.Message()));
        return 1;
    }
}
