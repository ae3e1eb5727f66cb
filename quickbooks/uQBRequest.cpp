/*
 * Builds qbXML request texts, sends them and takes the answers apart. QBRequestText wraps a
 * request element whose parts come from the helpers for escaping, included fields and date ranges.
 * Answers are read in two ways: QBWalkResponse parses the whole tree through a blocking call and
 * then visits the matches on the caller's thread, while QBReadResponse hands over each record
 * during parsing, inside the blocking call. Both turn a blocking call that could not start into
 * EIBizQB.
 */
#include "uQBRequest.h"

#include "BlockingCall.h"
#include "Exception.h"
#include "XmlTree.h"
#include "qelStringFuncs.h"
#include "ibqComponents.h"
#include "uQBConnection.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace korv {

QString QBEscape(const QString &text)
{
    return XmlEscape(text);
}

QString QBIncludeRetElements(const QStringList &names)
{
    QString xml;
    // Names are inserted unescaped, so they must be plain element names.
    for (const QString &name : names)
        if (!name.contains(u':'))
            xml += QStringLiteral("<IncludeRetElement>") + name + QStringLiteral("</IncludeRetElement>");
    return xml;
}

QString QBRequestText(const QString &piVersion, const QString &requestElement)
{
    // arg() works on the literal alone and the element is appended afterwards, so a "%1" inside
    // user text stays untouched.
    return QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"%1\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">")
               .arg(piVersion) +
           requestElement + QStringLiteral("</QBXMLMsgsRq></QBXML>");
}

QString QBDateRangeFilter(const QString &filter, double fromDate, double toDate)
{
    // With only fromDate set the result holds FromTxnDate alone; with both dates 0 the element
    // comes out empty.
    QString xml = u'<' + filter + u'>';
    if (fromDate > 0)
        xml += QStringLiteral("<FromTxnDate>") + FormatIsoDate(fromDate) + QStringLiteral("</FromTxnDate>");
    if (toDate > 0)
        xml += QStringLiteral("<ToTxnDate>") + FormatIsoDate(toDate) + QStringLiteral("</ToTxnDate>");
    return xml + QStringLiteral("</") + filter + u'>';
}

TQBConnection &QBRequireConnection(TQBConnection *connection)
{
    if (!connection)
        throw Exception(QStringLiteral("The QuickBooks list has no connection."));
    return *connection;
}

QString QBSendRequest(const TQBConnection &connection, const QString &version, const QString &text)
{
    TibqQBObject object;
    object.QBConnectionString = connection.ConnectionString();
    if (!version.isEmpty())
        object.QBXMLVersion = version;
    return object.ProcessQBXMLRequest(text);
}

void QBWalkResponse(const QString &response, const QString &queryRs,
                    const std::function<bool(const QString &)> &accept,
                    const std::function<void(const TXmlNode &)> &visit)
{
    // Reading a long answer blocks as its query does: with a waiter installed
    // it runs off this thread too.
    std::unique_ptr<TXmlNode> document;
    try {
        // The text is captured by value, so the parse owns its input wherever it runs.
        document = RunBlockingCall([response] { return ParseXmlTree(response); });
    } catch (const EBlockingCallNotStarted &e) {
        throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("The answer of QuickBooks could not be read: %1").arg(e.Message()));
    }
    const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
    const TXmlNode *rs = messages ? messages->FirstChild(queryRs) : nullptr;
    if (!rs)
        return;
    // The walk of a long answer lets the waiter in as often as the reading
    // did: the window paints and takes Cancel meanwhile.
    std::function<void()> *wait = BlockingCall::TakeWaiter();
    // Runs on every way out, also when visit throws, so the waiter taken above is given back.
    const auto giveBack = qScopeGuard([wait] { BlockingCall::GiveBackWaiter(wait); });
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < rs->ChildCount(); ++i) {
        if (wait && waited.elapsed() >= BlockingCall::WaitInterval.count()) {
            (*wait)();
            // Restarted after the waiter returns, so the time spent in it does not count towards
            // the next interval.
            waited.restart();
        }
        if (accept(rs->Child(i)->Name()))
            visit(*rs->Child(i));
    }
}

void QBReadResponse(const QString &response, const QString &queryRs, std::function<bool(const QString &)> accept,
                    std::function<void(const TXmlNode &)> read)
{
    // Everything is captured by value or moved in, since an abandoned call can outlast this
    // function and its arguments.
    const auto readAll = [response, queryRs, accept = std::move(accept), read = std::move(read)] {
        // QBXMLMsgsRs, then queryRs, then the children read: the first of each, as the walk takes them.
        ParseXmlTreeHandingOver(response, 4, [&](const std::vector<TXmlNode *> &open, const TXmlNode &element) {
            // Tested at each element handed over, so an abandoned read ends at the next one.
            if (BlockingCall::Abandoned())
                throw EBlockingCallAbandoned();
            // The open elements run from the root down: root, message set, response. Comparing
            // them by pointer with the first match rejects records under a second QBXMLMsgsRs or
            // queryRs. Without a message set the pointer is null, the first comparison fails and
            // nothing dereferences it.
            const TXmlNode *messages = open[0]->FirstChild(QStringLiteral("QBXMLMsgsRs"));
            if (open[1] == messages && open[2] == messages->FirstChild(queryRs) && accept(element.Name()))
                read(element);
        });
    };
    try {
        RunBlockingCall(readAll);
    } catch (const EBlockingCallNotStarted &e) {
        throw EIBizQB(ibq::ErrNoQuickBooks, QStringLiteral("The answer of QuickBooks could not be read: %1").arg(e.Message()));
    }
}

bool QBIsElement(const QString &name, const char *expected)
{
    return name.compare(QLatin1StringView(expected), Qt::CaseInsensitive) == 0;
}

void QBReadRef(const TXmlNode &ref, QString &listId, QString &fullName)
{
    // If a name occurs twice, the last one counts.
    for (int i = 0; i < ref.ChildCount(); ++i) {
        const TXmlNode &c = *ref.Child(i);
        if (QBIsElement(c.Name(), "ListID"))
            listId = c.Text();
        else if (QBIsElement(c.Name(), "FullName"))
            fullName = c.Text();
    }
}

} // namespace korv
